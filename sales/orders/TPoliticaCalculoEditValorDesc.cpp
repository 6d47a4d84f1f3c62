/*
 * Records what the sale value and percentage edits hold when the user enters them, by chaining
 * onto their existing OnEnter handlers. Later it compares each edit's current text with that
 * record to tell which of the two the user really changed.
 */
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"

#include "core/RotinasNumero.h"
#include "platform/ui/StdCtrls.h"

namespace {

std::optional<kv::Decimal> naEntrada(const QString &texto)
{
    // A non-numeric text gives nullopt, and nullopt differs from any value, so any later numeric
    // text counts as changed.
    return kv::TextoNumerico(texto) ? std::optional(TextoParaValor(texto)) : std::nullopt;
}

} // namespace

TPoliticaCalculoEditValorDesc::TPoliticaCalculoEditValorDesc(kv::EditBase *base, kv::EditBase *valor,
                                                             kv::EditBase *percentual)
    : QObject(valor), m_base(base), m_valor(valor), m_percentual(percentual),
      m_entradaValorAnterior(valor->OnEnter), m_entradaPercentualAnterior(percentual->OnEnter)
{
    // The handler the edit had before runs first, so the screen's own entry behaviour happens
    // before the snapshot is taken.
    m_valor->OnEnter = [this](TObject *s) {
        if (m_entradaValorAnterior)
            m_entradaValorAnterior(s);
        m_valorNaEntrada = naEntrada(m_valor->Text());
    };
    m_percentual->OnEnter = [this](TObject *s) {
        if (m_entradaPercentualAnterior)
            m_entradaPercentualAnterior(s);
        m_percentualNaEntrada = naEntrada(m_percentual->Text());
    };
}

bool TPoliticaCalculoEditValorDesc::alterado(kv::EditBase *edit, const std::optional<kv::Decimal> &naEntrada)
{
    if (edit->Text().isEmpty())
        edit->SetText(QStringLiteral("0"));
    if (!kv::TextoNumerico(edit->Text()))
        return false;
    // With a base of 100 and "10" on entry, leaving "10" gives false and typing "12" gives true. A
    // base of 0 gives false whatever was typed.
    return TextoParaValor(m_base->Text()) > kv::Decimal() && TextoParaValor(edit->Text()) != naEntrada;
}

bool TPoliticaCalculoEditValorDesc::ValorAlterado()
{
    return alterado(m_valor, m_valorNaEntrada);
}

bool TPoliticaCalculoEditValorDesc::PercentualAlterado()
{
    return alterado(m_percentual, m_percentualNaEntrada);
}
