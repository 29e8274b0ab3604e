// The yardstick of the start-up benchmark: an empty Qt window of the main
// window's size. Prints the milliseconds from the start time the parent
// passed (HNX_BENCH_T0, CLOCK_MONOTONIC in nanoseconds) to its first paint.
#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double MillisecondsSinceStart() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double t0 = std::atof(std::getenv("HNX_BENCH_T0") ? std::getenv("HNX_BENCH_T0") : "0");
  return ((now.tv_sec * 1e9 + now.tv_nsec) - t0) / 1e6;
}

class TEmptyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (painted_) return;
    painted_ = true;
    std::printf("%.1f\n", MillisecondsSinceStart());
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TEmptyWindow window;
  window.resize(778, 600);
  window.show();
  return app.exec();
}
