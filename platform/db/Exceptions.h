#pragma once
// The exceptions of the program. `Exception` is the base every layer above the
// utilities raises: it carries the Portuguese (or, for the class library's own
// messages, English) text the user sees; the translator of the central data
// module matches those texts. It derives from the utility layer's root, so a
// single catch of kv::BaseException sees every error of the program.

#include "platform/util/BaseException.h"

#include <QString>

class Exception : public kv::BaseException
{
public:
    explicit Exception(const QString &message) : kv::BaseException(message) {}

    QString Message() const { return message(); }
};

// The silent abort: handlers that show errors let it pass without a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    using Exception::Exception;
};

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

// Errors of the data-access layer itself (fields, datasets, parameters).
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

// Errors reported by the database server or the connection, with the
// five-character SQLSTATE when the server gave one (empty otherwise).
class EDBEngineError : public EDatabaseError
{
public:
    EDBEngineError(const QString &message, const QString &sqlState = {})
        : EDatabaseError(message), m_sqlState(sqlState) {}

    QString SqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

// An index outside a list (parameters, fields).
class EListError : public Exception
{
public:
    using Exception::Exception;
};
