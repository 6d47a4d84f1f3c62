#pragma once
// Small helpers shared by the TEF component and its back-ends.

#include "platform/db/Decimal.h"
#include "platform/util/BaseException.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <utility>

namespace kv::tef {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString Imprimindo = QStringLiteral("IMPRIMINDO...");
inline const QString MsgImpressoraNaoResponde = QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?");
inline const QString MsgErroImpressao = QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?");

// An amount of a payment command in cents, halves to the even cent: done
// once where the command starts, so the request, the checks and the coupon
// all carry the same figure (10.005 is 10.00, 10.015 is 10.02).
inline kv::Decimal ArredondaCentavos(const kv::Decimal &valor)
{
    return valor.round(2, kv::Rounding::HalfEven);
}

// The amount as a whole number of cents, by the same rule.
inline qint64 EmCentavos(const kv::Decimal &valor)
{
    return valor.multiply(kv::Decimal(100), 0, kv::Rounding::HalfEven).toInt64();
}

// Strips one leading and one trailing double quote (receipt lines of the
// exchange files).
inline QString semAspas(QString s)
{
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    if (s.endsWith(u'"'))
        s.chop(1);
    return s;
}

// Every CR LF, lone CR and lone LF ends a line; a break at the end adds no
// empty line.
inline QStringList linhasDe(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    if (linhas.size() > 1 && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// The entry point `nome` of a client library, loading the library from
// `pasta` and `arquivo` at the first need; null when the library cannot be
// loaded or lacks it (the caller names the missing entry point).
inline void *RotinaSobDemanda(std::unique_ptr<kv::BibliotecaDinamica> &biblioteca, const QString &pasta,
                              const QString &arquivo, const char *nome)
{
    if (!biblioteca) {
        try {
            biblioteca = std::make_unique<kv::BibliotecaDinamica>(pasta, arquivo);
        } catch (const std::exception &) {
            // A library that cannot be loaded lacks every entry point.
            return nullptr;
        }
    }
    return biblioteca->Rotina(nome);
}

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
