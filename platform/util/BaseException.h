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

} // namespace kv
