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
    return QStringLiteral("Valor inválido para o campo \"") + campo + QStringLiteral("\".");
}

Decimal Trunca2(const Decimal &valor)
{
    return valor.truncate(2);
}

Decimal TruncaDecimais(int decimais, const Decimal &valor)
{
    return valor.truncate(std::clamp(decimais, 0, Decimal::Scale));
}

Decimal Arredonda2(const Decimal &valor)
{
    return valor.round(2, kv::Rounding::HalfAwayFromZero);
}

int ParteInteira(const Decimal &valor)
{
    const Decimal inteiro = valor.truncate(0);
    if (inteiro > Decimal(std::numeric_limits<int>::max())
        || inteiro < Decimal(std::numeric_limits<int>::min()))
        return 0;
    return inteiro.toInt();
}

Decimal TextoParaValor(const QString &texto)
{
    QString s;
    for (const QChar c : texto)
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-')
            s += c;
    Decimal valor;
    if (s.isEmpty() || !kv::LeNumeroDigitado(s, &valor))
        return Decimal();
    return valor;
}

std::vector<Decimal> DivideParcelas(const Decimal &valor, int partes)
{
    std::vector<Decimal> parcelas;
    if (partes <= 0)
        return parcelas;
    const Decimal parte = valor.divide(Decimal(partes), 2, kv::Rounding::TowardZero);
    parcelas.assign(size_t(partes), parte);
    parcelas[0] += valor - parte.multiply(Decimal(partes));
    return parcelas;
}
