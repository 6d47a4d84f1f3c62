/*
 * Builds the invoice-picking statement line by line and binds every value through one helper. The
 * text therefore carries only placeholders, and the parameter list grows in the same order. The
 * fixed parts come first. Date, number and loading filters are appended only when the filter asks
 * for them.
 */
#include "core/NotasParaIncluir.h"

#include <QStringList>

namespace kv {

ConsultaNotasIncluir SqlNotasIncluir(const FiltroNotasIncluir &f)
{
    ConsultaNotasIncluir c;
    // Appends the value and returns its placeholder by position: the first call gives ":0", the
    // next ":1".
    auto valor = [&c](const QVariant &v) {
        c.parametros << v;
        return QStringLiteral(":%1").arg(c.parametros.size() - 1);
    };
    // Starting with 0 keeps the array from being empty: ligadas {12, 15} binds "{0,12,15}", which
    // the statement casts to integer[].
    QStringList ligadas{QStringLiteral("0")};
    for (const int nf : f.ligadas)
        ligadas << QString::number(nf);
    const bool gerencial = f.statusOperacao.trimmed() == QLatin1String("G");
    // Elements of a braced list are evaluated left to right, so the array is :0, the customer :1
    // and the company :2.
    QStringList l{
        QStringLiteral("select  nfcod,nfnum,nfserie,nfdtemi,nfparcod,pardes,nfempparcod,nfvl"),
        QStringLiteral("        ,nfe_infprot_nprot,nfechave,cast('' as varchar(1)) as check "),
        QStringLiteral("        ,cast(case when nfcod = any(cast(") + valor(QStringLiteral("{") + ligadas.join(u',') + u'}')
            + QStringLiteral(" as integer[])) then 'S' else 'N' end as varchar(1)) as jaSelecionada "),
        QStringLiteral("from nf"),
        QStringLiteral("join opnf on opnfcod = nfopnfcod"),
        QStringLiteral("join par on parcod = nfparcod"),
        QStringLiteral("          and nfparcod = ") + valor(f.cliente),
        QStringLiteral("left join nfe on nfenfcod = nfcod"),
        gerencial ? QStringLiteral("where opnfsta in ('G')") : QStringLiteral("where opnfsta in ('GC','C')"),
        QStringLiteral("      and nfempparcod = ") + valor(f.empresa),
        QStringLiteral("      and opnfnat = 'S' "),
        QStringLiteral("      and nftipoemissao = 'P' "),
    };
    // Non-managerial documents also need an authorisation protocol and must have no voiding or
    // denial protocol.
    if (!gerencial)
        l << QStringLiteral("and not(nfe_infprot_nprot is null) ") << QStringLiteral("and length(nfe_infprot_nprot) > 0  ")
          << QStringLiteral("and (nfe_infinut_nprot = '' or nfe_infinut_nprot is null )")
          << QStringLiteral("and (nfe_infdeneg_nprot = '' or nfe_infdeneg_nprot is null )");
    l << QStringLiteral("and nfsta <> 'EX'");
    if (f.semServico)
        l << QStringLiteral("and nfservcod is null");
    if (!f.qualquerData) {
        static const char *const colunas[] = {"nfdtemi", "nfcadhorario", "nfdtsai"};
        // A tipoData outside 0 to 2 filters by the emission date.
        const int i = f.tipoData >= 0 && f.tipoData < 3 ? f.tipoData : 0;
        // Named before the line is built, so the values keep the order of the text.
        const QString de = valor(f.de.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
        const QString ate = valor(f.ate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
        // The bounds span whole days: March is 2024-03-01 00:00:00 to 2024-03-31 23:59:59.
        l << QStringLiteral("and cast(") + QLatin1String(colunas[i]) + QStringLiteral(" as date) between cast(") + de
                 + QStringLiteral(" as timestamp) and cast(") + ate + QStringLiteral(" as timestamp)");
    }
    // A number bound of 0 or below adds no condition.
    if (f.numeroDe > 0)
        l << QStringLiteral("and nfnum >= ") + valor(f.numeroDe);
    if (f.numeroAte > 0)
        l << QStringLiteral("and nfnum <= ") + valor(f.numeroAte);
    if (f.carregamento)
        l << QStringLiteral("and nfcarcod = ") + valor(*f.carregamento);
    c.sql = l.join(u'\n');
    return c;
}

} // namespace kv
