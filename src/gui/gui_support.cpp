/*
 * Implements the helpers that the header declares. Text conversion goes through Cp1252ToUtf8 and
 * Utf8ToCp1252. RunOffGuiThread pairs a std::thread with a local QEventLoop. RunGuarded and
 * ShowMessageBox route errors to the log and to message boxes.
 */
#include "gui/gui_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QWidget>
#include <atomic>
#include <thread>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

QString ToQt(const std::string& cp1252) {
  return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

std::string FromQt(const QString& text) {
  return Utf8ToCp1252(text.toStdString());
}

QString Tr(const char* english) {
  return ToQt(Translate(english));
}

QString TrArg(const char* english, const QString& a1) {
  QString text = Tr(english);
  // Only the first "%s" is replaced by a1. A translation without one comes back unchanged.
  const qsizetype at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) text.replace(at, 2, a1);
  return text;
}

void KeepTextReadable(QWidget* edit) {
  QPalette palette = edit->palette();
  // The disabled text colour is copied from the active one. The other colours keep their disabled
  // look.
  palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
  edit->setPalette(palette);
}

bool IsGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  // Before a QCoreApplication exists, no thread counts as the GUI thread.
  return app && QThread::currentThread() == app->thread();
}

void RunOffGuiThread(const std::function<void()>& work) {
  std::exception_ptr error;
  std::atomic<bool> done{false};
  QEventLoop loop;
  // The worker captures error, done and loop by reference. The join below keeps them alive until
  // the worker has finished.
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // Queued: quits the loop once it runs, also when it has not started yet.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    done = true;
  });
  // If the work finished before this check, no loop is started. If it finishes later, the queued
  // quit ends exec.
  if (!done) loop.exec();
  worker.join();
  if (error) std::rethrow_exception(error);
}

void RunGuarded(const char* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    LogError(sender, e.what());
    // Without an installed display, the error is only logged.
    if (ErrorSystem().OnDisplay) ErrorSystem().OnDisplay(e.what(), mlError);
  }
}

int ShowMessageBox(const std::string& text, THnxMessageLevel level) {
  return CallOnGuiThread([&]() -> int {
    // An open modal dialog is preferred as the parent, so the box stacks above it instead of
    // behind it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    const QString title = QApplication::applicationDisplayName();
    QString message = ToQt(text);
    // "\r\n" is replaced before single "\r", so a Windows line end becomes one line break rather
    // than two.
    message.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    switch (level) {
      case mlConfirmation:
        // Only confirmations distinguish answers (mrYes or mrNo). Every other level returns mrOk.
        // Levels not listed, such as mlError, show a critical box.
        return QMessageBox::question(parent, title, message) == QMessageBox::Yes ? mrYes : mrNo;
      case mlWarning:
        QMessageBox::warning(parent, title, message);
        break;
      case mlInformation:
        QMessageBox::information(parent, title, message);
        break;
      default:
        QMessageBox::critical(parent, title, message);
        break;
    }
    return mrOk;
  });
}

}  // namespace hnx
