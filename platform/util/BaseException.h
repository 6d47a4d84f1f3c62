#pragma once
// Root of the exceptions raised by the utility layer and the libraries built
// on it: a standard exception carrying the Portuguese message the user sees.

#include <QByteArray>
#include <QString>

#include <exception>

namespace kv {

class BaseException : public std::exception
{
public:
    explicit BaseException(const QString &message);
    ~BaseException() override;

    const QString &message() const noexcept { return m_message; }
    // UTF-8 form of the message, for code that only knows std::exception.
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not convert to the number, date or time asked for.
class EConvertError : public BaseException
{
public:
    using BaseException::BaseException;
};

// A quotient whose divisor is zero, where the computation has no guard of
// its own: it reaches the caller instead of an infinity or a made-up value.
class EZeroDivide : public BaseException
{
public:
    EZeroDivide() : BaseException(QStringLiteral("Floating point division by zero")) {}
    using BaseException::BaseException;
};

// Zero divided by zero: the quotient has no value at all.
class EInvalidOp : public BaseException
{
public:
    EInvalidOp() : BaseException(QStringLiteral("Invalid floating point operation")) {}
    using BaseException::BaseException;
};

} // namespace kv
