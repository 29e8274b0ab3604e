// Helpers of the windowed program's tests: answering modal dialogs that the
// code under test opens, and a task module over the example settings.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/app_tasks.h"
#include "conversion/setup.h"
#include "foundation/hnx_errorsystem.h"
#include "settings/app_datamanager.h"
#include "test_support.h"
#include "conversion/example_db.h"
#include "platform/env_guard.h"

namespace hnx::test {

// Waits (processing events) until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return true;
}

// Acts on every modal dialog that shows while it lives (also a dialog that is
// shown again): the action runs from the dialog's own event loop, so it also
// works while the code under test waits in exec(). Actions do not nest: a
// dialog that an action opens is left to another answerer.
// Only for the dialog of that object name; other dialogs are left alone.
struct ForDialog {
  ForDialog(const char* dialogName, std::function<void(QWidget*)> act)
      : name(dialogName), action(std::move(act)) {}
  const char* name;
  std::function<void(QWidget*)> action;
};

class ModalAnswer : public QObject {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> action) : action_(std::move(action)) {
    qApp->installEventFilter(this);
  }
  // Count() then counts the showings of that dialog only.
  explicit ModalAnswer(ForDialog only) : ModalAnswer(std::move(only.action)) { only_ = only.name; }
  ~ModalAnswer() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog && dialog->isModal()) {
        QPointer<QDialog> target(dialog);
        QTimer::singleShot(0, this, [this, target] {
          if (!target || !target->isVisible() || busy_) return;
          if (only_ && target->objectName() != QLatin1String(only_)) return;
          busy_ = true;
          ++count_;
          auto act = action_;
          act(target);
          busy_ = false;
        });
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> action_;
  const char* only_ = nullptr;
  int count_ = 0;
  bool busy_ = false;
};

// Clicks the button of that object name in every modal dialog that opens.
inline std::function<void(QWidget*)> Click(const char* buttonName) {
  return [buttonName](QWidget* dialog) {
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName << " in " << dialog->objectName().toStdString();
    button->click();
  };
}

// Records what the error system shows instead of showing it; confirmations
// answer `confirm`.
class RecordedMessages {
 public:
  RecordedMessages() {
    saved_ = ErrorSystem().OnDisplay;
    ErrorSystem().OnDisplay = [this](const std::string& text, THnxMessageLevel level) {
      shown.emplace_back(level, text);
      return level == mlConfirmation ? confirm : mrOk;
    };
  }
  ~RecordedMessages() { ErrorSystem().OnDisplay = saved_; }
  bool Contains(const std::string& part) const {
    for (const auto& entry : shown)
      if (entry.second.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::pair<int, std::string>> shown;
  int confirm = mrNo;

 private:
  THnxErrorSystem::TDisplayCallback saved_;
};

// A task module over a fresh data directory with the example settings; the
// example machine writes to out.
class ExampleTasks {
 public:
  ExampleTasks() {
    data = root / "data";
    out = root.str() + "/out/";
    env.Set("HNX_DATABASEPATH", data);
    env.Set("XDG_DESKTOP_DIR", root / "desktop");
    test::WriteFile(data + "/hnx.ini", "[harnex]\r\nLanguageID=2057\r\nJustInstalled=0\r\n");
    Create();  // creates the database
    tasks.reset();
    test::ApplyExampleSettings(data + "/hnx.sqb", out);
    Create();
    tasks->Interactive = true;
    tasks->SelectMachine("Kappa 240");
  }
  ~ExampleTasks() {
    tasks.reset();
    setup.reset();
  }
  void Create() {
    if (!setup) setup = std::make_unique<TProgramSetup>("hnx");
    tasks = std::make_unique<TAppTasks>(*setup);
  }
  std::string CopyExample(const std::string& name = "kabelliste.csv") {
    const std::string file = root / name;
    test::WriteFile(file, test::ReadFile(test::ExamplePath("kabelliste.csv")));
    return file;
  }

  TempDir root;
  EnvGuard env;
  RecordedMessages messages;
  std::string data, out;
  std::unique_ptr<TProgramSetup> setup;
  std::unique_ptr<TAppTasks> tasks;
};

}  // namespace hnx::test
