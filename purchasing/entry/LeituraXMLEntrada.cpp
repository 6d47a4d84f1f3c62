/*
 * Helpers shared by the readings of a supplier's note. They scale the note's fixed decimals to the
 * program's decimal, keep the note's times without their offset, refuse a file holding a document
 * type declaration, and look up the entry CFOP in cfop_reverso.
 */
#include "purchasing/entry/LeituraXMLEntrada.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "dfe/core/DecimalFixo.h"
#include "platform/db/Exceptions.h"

#include <QFile>
#include <QVariantList>

namespace kv::xmlnota {

// Multiplying the raw units by 10^6 moves them from four decimals to ten, so a raw 25000 (2,5)
// becomes 25000000000.
Decimal dec(const DecimalFixo &v)
{
    // Ten decimals held against the note's four.
    return Decimal::fromUnits(static_cast<__int128>(v.bruto()) * 1000000);
}

QString curto(const Decimal &v)
{
    // Only the dot changes, so "2.5" becomes "2,5".
    return v.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QDateTime relogioDaNota(const QDateTime &dh)
{
    if (!dh.isValid())
        return QDateTime();
    // The result is rebuilt from the date and time alone, which drops the offset and keeps the
    // reading as written.
    return QDateTime(dh.date(), dh.time());
}

bool semData(const QDateTime &dh)
{
    return !dh.isValid() || dh.date() <= QDate(1899, 12, 30);
}

void recusaDeclaracaoTipo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    // The whole file is read and searched for the bytes "<!DOCTYPE" anywhere in it.
    if (f.readAll().contains("<!DOCTYPE"))
        throw Exception(QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos "
                                       "fiscais não a usam."));
}

int cfopEntrada(int empresa, int fornecedor, const QString &cfop)
{
    // A blank CFOP is sent as 0, and no matching row gives 0.
    return RetornaValor(QStringLiteral("select cfoprevcfopcodreverso from cfop_reverso where cfoprevempparcod =:0 and "
                                       "      cfoprevforparcod =:1 and       cfoprevcfopcod =:2 "),
                        QVariantList{empresa, fornecedor, cfop.trimmed().isEmpty() ? 0 : StrToInt(cfop.trimmed())})
        .toInt();
}

} // namespace kv::xmlnota
