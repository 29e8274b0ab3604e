// The migration program's window: one button that runs the migration once.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace hnx {

namespace migration {
class TAppDatabaseConverter;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(const std::string& dataDirectory, QWidget* parent = nullptr);
  ~TForm1() override;

 private slots:
  // Runs the migration and disables the button, also when the run fails; the
  // line below the button then says what the run did.
  void Button1Click();

 private:
  QPushButton* Button1 = nullptr;
  QLabel* Result = nullptr;
  std::unique_ptr<migration::TAppDatabaseConverter> converter_;
};

// True when a window can be shown (a display or a chosen Qt platform).
bool DisplayAvailable();
// Shows the window until it is closed; answers the exit code.
int RunMigrationWindow(int& argc, char** argv);

}  // namespace hnx
