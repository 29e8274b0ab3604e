// Small pieces every form of the windowed program uses: text conversion at
// the edge between the core (Windows-1252) and Qt, translation of the forms'
// texts, the hand-over of work between the window's thread and a worker, and
// the application's exception handler.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/hnx_errorsystem.h"

class QWidget;

namespace hnx {

// Windows-1252 text of the core <-> QString. Characters Windows-1252 lacks
// become "?".
QString ToQt(const std::string& cp1252);
std::string FromQt(const QString& text);
// An English original through the catalogue of the current language.
QString Tr(const char* english);
// The translated text with every "%s" (in order) replaced by the arguments.
QString TrArg(const char* english, const QString& a1);

// A disabled edit that shows a value: its text stays as readable as an
// enabled one's (the toolkit greys it out otherwise).
void KeepTextReadable(QWidget* edit);

// True on the thread that runs the window loop.
bool IsGuiThread();

// Runs f on the window's thread and returns its result; from the window's
// thread itself f runs at once. From a worker the call waits until the window
// thread has run f (which may show a modal dialog); an exception of f is
// raised again in the caller's thread.
template <class F>
auto CallOnGuiThread(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (IsGuiThread()) return f();
  std::exception_ptr error;
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            f();
          } catch (...) {
            error = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<R> result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            result.emplace(f());
          } catch (...) {
            error = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

// Runs work on a worker thread while the window loop goes on (the window
// repaints and takes clicks); returns when the work has ended and raises its
// exception, if any, here. Call it from the window's thread only; the work
// brings its questions to the window with CallOnGuiThread.
void RunOffGuiThread(const std::function<void()>& work);

// The application's exception handler around one user action: the silent
// abort passes quietly, any other exception is logged against the sender and
// shown in the exception box (through the error system's display).
void RunGuarded(const char* sender, const std::function<void()>& action);

// The error system's display as message boxes (confirmations ask Yes/No);
// safe from any thread. Installed by the windowed program.
int ShowMessageBox(const std::string& text, THnxMessageLevel level);

}  // namespace hnx
