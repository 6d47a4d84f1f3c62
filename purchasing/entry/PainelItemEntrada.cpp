/*
 * Holds the text fields of the item panel and the rules that read them. It clears the panel,
 * rounds amounts to two decimals, turns typed text into decimals, and formats decimals for
 * display.
 */
#include "purchasing/entry/PainelItemEntrada.h"

#include "core/RotinasNumero.h"
#include "platform/db/NumeroDigitado.h"

namespace kv {

void PainelItemEntrada::Limpa(bool mantemMultiplicador)
{
    // The multiplier is saved before the reset, because the assignment empties it.
    const QString mult = Mult;
    *this = PainelItemEntrada();
    if (mantemMultiplicador)
        Mult = mult;
}

Decimal ArredondaEntrada(const Decimal &valor)
{
    // Half even: 2,345 becomes 2,34 and 2,355 becomes 2,36.
    return valor.round(2, Rounding::HalfEven);
}

std::optional<Decimal> NumeroDigitado(const QString &texto, const QString &rotulo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    Decimal d;
    // The text that fails is the trimmed one, and the refusal is a plain Exception naming the
    // label.
    if (!kv::LeNumeroDigitado(t, &d))
        throw Exception(ValorInvalidoCampo(rotulo));
    return d;
}

Decimal ValorDigitado(const QString &texto, const QString &rotulo)
{
    return NumeroDigitado(texto, rotulo).value_or(Decimal());
}

QString TextoValor(const Decimal &valor)
{
    return valor.format(u"#0.00");
}

QString TextoMilhar(const Decimal &valor)
{
    return valor.format(u"#,##0.00");
}

} // namespace kv
