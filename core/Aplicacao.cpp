/*
 * Keeps one process-wide handler, together with the address of whoever installed it, and sends
 * exceptions that nobody caught to it. Application::notify catches whatever an event delivery
 * throws and passes it to handleException, which sorts it: aborts are dropped, dialog-script
 * failures are raised again, standard exceptions go to the handler or to stderr, and anything else
 * is wrapped as a runtime_error first.
 */
#include "core/Aplicacao.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"

#include <cstdio>
#include <stdexcept>

namespace kv {

namespace aplicacao {

struct Tratador {
    ExceptionHandler handler;
    const void *owner = nullptr;
};

Tratador &tratador()
{
    // A function-local static is built on first use, so the handler does not depend on the order
    // in which globals are built.
    static Tratador t;
    return t;
}

void paraStderr(const char *what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace aplicacao

void setExceptionHandler(ExceptionHandler handler, const void *owner)
{
    aplicacao::tratador() = {std::move(handler), owner};
}

void clearExceptionHandler(const void *owner)
{
    // An owner whose handler was already replaced clears nothing, so the newer handler stays.
    if (aplicacao::tratador().owner == owner)
        aplicacao::tratador() = {};
}

bool hasExceptionHandler()
{
    return bool(aplicacao::tratador().handler);
}

void handleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
    } catch (const ModalScriptError &) {
        throw;
    } catch (const std::exception &e) {
        // A copy: the handler may replace itself while it runs.
        const ExceptionHandler handler = aplicacao::tratador().handler;
        if (!handler) {
            aplicacao::paraStderr(e.what());
            return;
        }
        try {
            handler(e);
        } catch (const ModalScriptError &) {
            throw;
        } catch (const std::exception &inner) {
            // Nothing is left to show it: the handler itself could not.
            aplicacao::paraStderr(e.what());
            aplicacao::paraStderr(inner.what());
        }
    } catch (...) {
        // A non-standard exception re-enters as a runtime_error, so it takes the same
        // handler-or-stderr path.
        handleException(std::make_exception_ptr(std::runtime_error("Unknown exception")));
    }
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

} // namespace kv
