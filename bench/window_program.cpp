// The windowed program's benchmarks.
//
//   window_bench [wires]      default: 100000
//
// Start-up: the time from the start of a process to the first paint of its
// window, for the windowed program (its whole start: settings database, task
// module, main window and dialogs) and for an empty Qt window of the same
// size (empty_window_bench); the median of several starts each.
//
// Conversion: the example's scheme on a generated wire list of that many wires
// in the example's format, once as the command-line mode runs it and once in
// the window (worker thread, progress in the window); wall-clock time of the
// conversion, median of three runs each, every run in a child process with a
// fresh data directory.
//
// Both run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/app_tasks.h"
#include "conversion/setup.h"
#include "foundation/hnx_cmdline.h"
#include "foundation/hnx_errorsystem.h"
#include "gui/main_window.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string selfPath, emptyWindowPath, examplesDir;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e9 + now.tv_nsec;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A data directory with the example settings; the example machine writes to out.
void PrepareData(const std::string& work) {
  fs::create_directories(work + "/data");
  std::ofstream(work + "/data/hnx.ini") << "[harnex]\r\nLanguageID=2057\r\nJustInstalled=0\r\n";
  setenv("HNX_DATABASEPATH", (work + "/data").c_str(), 1);
  setenv("HNX_COMMON_DIR", (work + "/common").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", (work + "/desktop").c_str(), 1);
  if (fs::exists(work + "/data/hnx.sqb")) return;
  // The first start creates the database; then the example settings go in.
  const pid_t child = fork();
  if (child == 0) {
    hnx::ErrorSystem().OnDisplay = hnx::TAppTasks::NoGuiDisplay;
    { hnx::TProgramSetup setup("hnx"); hnx::TAppTasks tasks(setup); }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string sql = ReadAll(examplesDir + "/example-settings.sql");
  for (size_t at; (at = sql.find("@OUTDIR@")) != std::string::npos;) sql.replace(at, 8, work + "/out/");
  std::ofstream(work + "/settings.sql") << sql;
  const std::string command = "sqlite3 '" + work + "/data/hnx.sqb' < '" + work + "/settings.sql'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "window_bench: sqlite3 failed (bash scripts/install-deps.sh)\n");
    std::exit(1);
  }
}

// Runs a program and answers the number it printed (milliseconds to the first paint).
double StartupOf(const std::string& program, const std::vector<std::string>& args) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) std::exit(1);
  const double t0 = Now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    setenv("HNX_BENCH_T0", std::to_string(t0).c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeFd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
    std::fprintf(stderr, "window_bench: %s failed: %s\n", program.c_str(), output.c_str());
    std::exit(1);
  }
  return std::atof(output.c_str());
}

// The child of the start-up measurement: the windowed program, which ends at
// the first paint of its main window.
int StartupChild(int argc, char** argv) {
  hnx::TWindowedOptions options;
  options.ProgramName = "hnx";
  options.Shown = [](hnx::TMainForm& form) {
    struct TFirstPaint : QObject {
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done) {
          done = true;
          const double t0 = std::atof(std::getenv("HNX_BENCH_T0"));
          std::printf("%.1f\n", (Now() - t0) / 1e6);
          std::fflush(stdout);
          QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
      }
      bool done = false;
    };
    auto* filter = new TFirstPaint;
    filter->setParent(&form);
    form.installEventFilter(filter);
  };
  return hnx::RunWindowedProgram(argc, argv, options);
}

// The example's columns; lengths, strips and texts vary.
void GenerateList(const std::string& path, long wires) {
  const std::string example = ReadAll(examplesDir + "/kabelliste.csv");
  std::ofstream out(path, std::ios::binary);
  out << example.substr(0, example.find('\n') + 1);
  static const char* const materials[] = {"FLRY-0,35-SW", "FLRY-0,5-RT", "FLRY-0,75-BL",
                                          "FLRY-1,5-GN", "FLRY-2,5-WS"};
  static const char* const sections[] = {"0,35", "0,5", "0,75", "1,5", "2,5"};
  static const char* const colours[] = {"sw", "rt", "bl", "gn", "ws"};
  char line[512];
  for (long i = 1; i <= wires; ++i) {
    const int m = i % 5;
    const int n = std::snprintf(line, sizeof line,
                                "A%05ld;%ld;Leitung %ld;%s;FLRY-B;%s;%s;%ld,%ld;%ld;%ld;;;X%ld:%ld;Y%ld:%ld;%ld\r\n",
                                i / 37, i, i, materials[m], sections[m], colours[m],
                                200 + (i * 7) % 3000, i % 10, (i % 9) + 3, (i % 61) + 2, i % 40,
                                i % 12, i % 30, i % 8, (i % 3) + 1);
    out.write(line, n);
  }
}

enum class TRun { CommandLine, Window, WindowStopped };

// One conversion in a child process; answers its seconds (for a stopped run:
// the seconds from the click on Stop to the end of the conversion).
double ConversionChild(TRun mode, const std::string& list, const std::string& work) {
  const bool windowed = mode != TRun::CommandLine;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFd[0]);
    PrepareData(work);
    double seconds = -1;
    long written = 0;
    if (windowed) {
      int argc = 1;
      char name[] = "window_bench";
      char* argv[] = {name, nullptr};
      QApplication app(argc, argv);
      hnx::ErrorSystem().OnDisplay = hnx::TAppTasks::NoGuiDisplay;
      hnx::TProgramSetup setup("hnx");
      hnx::TAppTasks tasks(setup);
      tasks.Interactive = true;
      tasks.SelectMachine("Kappa 240");
      hnx::TMainForm form(tasks);
      form.show();
      QApplication::processEvents();
      tasks.Hooks.ShowSchemeDialog = [](hnx::TAppTasks&, std::string&, int32_t&) { return true; };
      tasks.SetSourceFile(list);
      form.SourceFileChosen();
      Clock::time_point stopAt{};
      if (mode == TRun::WindowStopped)
        QTimer::singleShot(300, [&] {
          stopAt = Clock::now();
          form.acStopConvert->trigger();
        });
      const Clock::time_point t0 = Clock::now();
      form.btStartConvertClick();
      const Clock::time_point end = Clock::now();
      seconds = std::chrono::duration<double>(end - (mode == TRun::WindowStopped ? stopAt : t0)).count();
      written = mode == TRun::WindowStopped
                    ? (tasks.ConverterFor().Statistics().Phase == hnx::cpCancelled ? 1 : 0)
                    : tasks.ConverterFor().Statistics().WrittenWires;
      if (mode == TRun::WindowStopped && stopAt == Clock::time_point{}) seconds = -1;
    } else {
      hnx::ErrorSystem().OnDisplay = hnx::TAppTasks::NoGuiDisplay;
      const std::string import = "-import=" + list;
      char* argv[] = {const_cast<char*>("hnx"), const_cast<char*>("-nogui"),
                      const_cast<char*>("-machine=Kappa 240"), const_cast<char*>(import.c_str()),
                      const_cast<char*>("-schema=Beispiel"), nullptr};
      hnx::SetCommandLine(5, argv);
      hnx::TProgramSetup setup("hnx");
      hnx::TAppTasks tasks(setup);
      const Clock::time_point t0 = Clock::now();
      tasks.RunCommandLine();
      seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      written = tasks.ConverterFor().Statistics().WrittenWires;
    }
    const std::string result = std::to_string(seconds) + " " + std::to_string(written) + "\n";
    (void)!write(pipeFd[1], result.data(), result.size());
    _exit(0);
  }
  close(pipeFd[1]);
  std::string output;
  char buffer[128];
  for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeFd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = 0;
  long written = 0;
  std::istringstream(output) >> seconds >> written;
  if (!WIFEXITED(status) || seconds <= 0 || (mode == TRun::WindowStopped && written != 1)) {
    std::fprintf(stderr, "window_bench: conversion child failed\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  selfPath = fs::canonical("/proc/self/exe").string();
  emptyWindowPath = (fs::path(selfPath).parent_path() / "empty_window_bench").string();
  examplesDir = HNX_EXAMPLES_DIR;
  if (argc > 1 && std::string(argv[1]) == "--startup-child") return StartupChild(argc, argv);
  const long wires = argc > 1 ? std::atol(argv[1]) : 100000;

  const std::string work = (fs::temp_directory_path() / ("hnx-window-bench-" + std::to_string(getpid()))).string();
  fs::create_directories(work);
  PrepareData(work + "/startup");

  constexpr int kStarts = 9;
  std::vector<double> program, empty;
  for (int i = 0; i < kStarts; ++i) {
    empty.push_back(StartupOf(emptyWindowPath, {}));
    program.push_back(StartupOf(selfPath, {"--startup-child"}));
  }
  const double programMs = Median(program), emptyMs = Median(empty);
  std::printf("start-up to the first painted window (median of %d): windowed program %.1f ms, "
              "empty Qt window %.1f ms, ratio %.2f (goal: at most 2)\n",
              kStarts, programMs, emptyMs, programMs / emptyMs);
  std::fflush(stdout);

  const std::string list = work + "/liste.csv";
  GenerateList(list, wires);
  std::vector<double> nogui, window, stop;
  for (int run = 0; run < 3; ++run) {
    const std::string n = std::to_string(run);
    nogui.push_back(ConversionChild(TRun::CommandLine, list, work + "/nogui" + n));
    window.push_back(ConversionChild(TRun::Window, list, work + "/window" + n));
    stop.push_back(ConversionChild(TRun::WindowStopped, list, work + "/stop" + n));
  }
  const double noguiS = Median(nogui), windowS = Median(window);
  std::printf("converting %ld wires (median of 3): command-line mode %.3f s, in the window %.3f s, "
              "window %+.1f %% (goal: at most +10 %%)\n",
              wires, noguiS, windowS, (windowS / noguiS - 1) * 100);
  std::printf("Stop 0.3 s into the conversion of %ld wires: ended %.1f ms after the click (median of "
              "3; goal: at most 200 ms)\n",
              wires, Median(stop) * 1000);
  fs::remove_all(work);
  return 0;
}
