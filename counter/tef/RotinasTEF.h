#pragma once
// Small helpers shared by the TEF component and its back-ends.

#include "platform/util/BaseException.h"

#include <QString>

#include <exception>
#include <utility>

namespace kv::tef {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString MsgErroImpressao = QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?");

// The message the user sees of any exception.
inline QString mensagemDe(const std::exception &e)
{
    if (const auto *b = dynamic_cast<const kv::BaseException *>(&e))
        return b->message();
    return QString::fromLocal8Bit(e.what());
}

// Runs at the end of a scope, also when it is left by an exception.
template <class F>
class AoSair
{
public:
    explicit AoSair(F f) : m_f(std::move(f)) {}
    ~AoSair() { m_f(); }
    AoSair(const AoSair &) = delete;
    AoSair &operator=(const AoSair &) = delete;

private:
    F m_f;
};

} // namespace kv::tef
