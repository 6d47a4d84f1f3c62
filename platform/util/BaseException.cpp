/*
 * The UTF-8 copy is made once, so what() returns a pointer that lives as long as the exception.
 */
#include "platform/util/BaseException.h"

namespace kv {

BaseException::BaseException(const QString &message)
    : m_message(message), m_utf8(message.toUtf8())
{
}

BaseException::~BaseException() = default;

const char *BaseException::what() const noexcept
{
    return m_utf8.constData();
}

} // namespace kv
