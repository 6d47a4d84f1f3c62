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

// Runs at the end of a scope, also when it is left by an exception. A
// failure of its own while another exception is on its way is dropped: the
// first failure is the one the caller sees.
template <class F>
class AoSair
{
public:
    explicit AoSair(F f) : m_f(std::move(f)), m_excecoes(std::uncaught_exceptions()) {}
    ~AoSair() noexcept(false)
    {
        if (std::uncaught_exceptions() <= m_excecoes) {
            m_f();
            return;
        }
        try {
            m_f();
        } catch (...) {
            // See above.
        }
    }
    AoSair(const AoSair &) = delete;
    AoSair &operator=(const AoSair &) = delete;

private:
    F m_f;
    int m_excecoes;
};

} // namespace kv::tef
