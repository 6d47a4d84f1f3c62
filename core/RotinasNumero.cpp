/*
 * Reads typed text as exact decimals or integers, truncates and rounds amounts, and splits an
 * amount into instalments. Parsing goes through kv::LeNumeroDigitado or kv::LeInteiroDigitado;
 * blank text is tested first, so it never reaches them and never raises. The kv:: field readers
 * raise EValorInvalido with the ValorInvalidoCampo message, and the two-argument TextoParaValor
 * turns their empty result into a default Decimal.
 */
#include "core/RotinasNumero.h"

#include "platform/db/NumeroDigitado.h"
#include "platform/util/BaseException.h"

#include <algorithm>
#include <limits>

using kv::Decimal;

int StrToInt(const QString &texto)
{
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return valor;
}

QString ValorInvalidoCampo(const QString &campo)
{
    return kv::MensagemValorInvalido(campo);
}

Decimal Trunca2(const Decimal &valor)
{
    return valor.truncate(2);
}

Decimal TruncaDecimais(int decimais, const Decimal &valor)
{
    // A negative count is treated as 0 and one above Decimal::Scale as Scale, so the call never
    // asks for an impossible precision.
    return valor.truncate(std::clamp(decimais, 0, Decimal::Scale));
}

Decimal Arredonda2(const Decimal &valor)
{
    return valor.round(2, kv::Rounding::HalfAwayFromZero);
}

int ParteInteira(const Decimal &valor)
{
    const Decimal inteiro = valor.truncate(0);
    // The range check comes before toInt, so 3000000000.7 truncates to 3000000000 and returns 0
    // instead of being converted.
    if (inteiro > Decimal(std::numeric_limits<int>::max())
        || inteiro < Decimal(std::numeric_limits<int>::min()))
        return 0;
    return inteiro.toInt();
}

Decimal TextoParaValor(const QString &texto)
{
    Decimal valor;
    if (texto.trimmed().isEmpty())
        return valor;
    if (!kv::LeNumeroDigitado(texto, &valor))
        throw kv::EValorInvalido(QStringLiteral("Valor inválido: \"") + texto.trimmed() + QStringLiteral("\"."));
    return valor;
}

Decimal TextoParaValor(const QString &texto, const QString &campo)
{
    // An empty field gives std::nullopt, which becomes a default Decimal; a non-number raises with
    // the field named, not the text.
    return kv::NumeroDoCampo(texto, campo).value_or(Decimal());
}

int TextoParaInteiro(const QString &texto)
{
    int valor = 0;
    if (!texto.trimmed().isEmpty() && !kv::LeInteiroDigitado(texto, &valor))
        throw kv::EValorInvalido(QStringLiteral("Valor inválido: \"") + texto.trimmed() + QStringLiteral("\"."));
    return valor;
}

std::vector<Decimal> DivideParcelas(const Decimal &valor, int partes)
{
    std::vector<Decimal> parcelas;
    if (partes <= 0)
        return parcelas;
    // With -10 in 3 parts, each part is -3.33 toward zero. The product is -9.99, so the -0.01 left
    // over goes to the first part, which becomes -3.34. The parts always add back to the value,
    // and one part is the whole value.
    const Decimal parte = valor.divide(Decimal(partes), 2, kv::Rounding::TowardZero);
    parcelas.assign(size_t(partes), parte);
    parcelas[0] += valor - parte.multiply(Decimal(partes));
    return parcelas;
}

namespace kv {

std::optional<Decimal> NumeroDoCampo(const QString &texto, const QString &campo)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    Decimal valor;
    if (!LeNumeroDigitado(texto, &valor))
        throw EValorInvalido(ValorInvalidoCampo(campo));
    return valor;
}

std::optional<int> InteiroDoCampo(const QString &texto, const QString &campo)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    int valor = 0;
    if (!LeInteiroDigitado(texto, &valor))
        throw EValorInvalido(ValorInvalidoCampo(campo));
    return valor;
}

bool TextoNumerico(const QString &texto)
{
    Decimal valor;
    // The check short-circuits, so blank text is true without parsing; the parsed value is thrown
    // away.
    return texto.trimmed().isEmpty() || LeNumeroDigitado(texto, &valor);
}

} // namespace kv
