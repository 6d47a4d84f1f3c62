/*
 * Builds the pieces of the invoice batch sheet: the report layout to use, the company's four
 * header lines, the place-and-date line and the search query for the company's outgoing invoices.
 * Each function stands alone and reads the database at most once.
 */
#include "stock/ControleLote.h"

#include "core/Documentos.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QLocale>

namespace kv {

QString ArquivoControleLote(int itens)
{
    // The item count picks the layout: 12 items give the short one, 13 or more the long one.
    return itens > 12 ? QStringLiteral("CtrlLote2.RAV") : QStringLiteral("CtrlLote.RAV");
}

QStringList LinhasEmpresaControleLote(int empresa)
{
    const auto q = AbreConsulta(QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,parcep,"
                                               "parfone,parfax from par join mun on parcod=:0 and parmuncod=muncod"),
                                empresa);
    // An unknown company, or one whose city row is missing from the join, still yields four lines,
    // all empty, so callers can index all four.
    if (q->IsEmpty())
        return {QString(), QString(), QString(), QString()};
    // Reads the current row's i-th column as text, in the select's column order.
    auto c = [&](int i) { return q->Fields()[i]->AsString(); };
    return {c(0), QStringLiteral("CNPJ:") + FormataCNPJCPF(c(1)) + QStringLiteral("  Inscr.Est.:") + c(2),
            c(3) + QStringLiteral(", ") + c(4) + QStringLiteral(", ") + c(5) + QStringLiteral("-") + c(6),
            c(7) + QStringLiteral(" Fone: ") + c(8) + QStringLiteral(", Fax: ") + c(9)};
}

QString DataControleLote(const QDateTime &data, const QString &cidade)
{
    // The month name is always in Brazilian Portuguese, whatever the system locale, and the day
    // always has two digits.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return cidade + QStringLiteral(", ") + data.toString(QStringLiteral("dd")) + QStringLiteral(" de ")
        + br.monthName(data.date().month()) + QStringLiteral(" de ") + data.toString(QStringLiteral("yyyy"));
}

// The company code is written into the text, and :0 is the LIKE pattern the caller binds. Only
// invoices of operations with nature 'S' are listed, ordered by number.
QString SqlBuscaControleLote(int empresa)
{
    // nfnum is an integer: LIKE compares its text.
    return QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,pardes,nfdlan,nfvc from nf join par on "
                          "cast(nfnum as text) like :0 and nfempparcod=")
        + QString::number(empresa)
        + QStringLiteral(" and parcod=nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='S' order by nfnum");
}

} // namespace kv
