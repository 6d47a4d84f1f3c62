#pragma once
// The one place where exceptions that nobody caught end: the handler of the
// application. Until the main form exists it is the central data module's
// translator; the main form then puts its own in its place.
//
// kv::Application routes every exception that leaves an event handler (a slot,
// a key or paint handler...) to the handler instead of letting it unwind
// through Qt's event loop. Code that catches an exception only to report it
// calls kv::handleException(std::current_exception()).

#include <QApplication>

#include <exception>
#include <functional>

namespace kv {

using ExceptionHandler = std::function<void(const std::exception &)>;

// Installs the handler; `owner` identifies who installed it, so that it can
// remove it again without removing a newer one.
void setExceptionHandler(ExceptionHandler handler, const void *owner = nullptr);
// Removes the handler when `owner` installed the current one.
void clearExceptionHandler(const void *owner);
bool hasExceptionHandler();

// Shows the exception through the handler. The silent abort (EAbort) shows
// nothing; with no handler, or when the handler itself fails, the message
// goes to stderr. A test's failed dialog script (kv::ModalScriptError) is
// raised again so that the test fails.
void handleException(std::exception_ptr error);

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kv
