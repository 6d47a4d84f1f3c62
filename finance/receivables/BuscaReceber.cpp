/*
 * Builds the receivables search statement and rebuilds it for a grid column. SqlBuscaReceber
 * resets the parameter list to the search pattern and appends each filter value through parametro,
 * so each mark's number is its position in that list. digitos checks typed numbers before they are
 * bound. AlteraSQL hands the finished text to the shared search rebuilder.
 */
#include "finance/receivables/BuscaReceber.h"

#include "core/FormBusca.h"
#include "core/RotinasNumero.h"
#include "platform/db/Exceptions.h"

#include <QStringList>

namespace {

// The next positional parameter of the statement being built.
QString parametro(QVariantList &parametros, const QVariant &valor)
{
    parametros << valor;
    return QStringLiteral(":") + QString::number(parametros.size() - 1);
}

// A typed number as the server would have read it unquoted: digits only,
// leading zeros dropped.
QString digitos(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    for (const QChar c : t)
        if (!c.isDigit())
            throw Exception(ValorInvalidoCampo(campo));
    qsizetype i = 0;
    // Keeps at least one character. Example: '007' gives '7' and '000' gives '0', while ' 12a' is
    // refused, naming the field.
    while (i + 1 < t.size() && t[i] == u'0')
        ++i;
    return t.mid(i);
}

} // namespace

namespace kv {

QString SqlBuscaReceber(const FiltroBuscaReceber &f, QVariantList &parametros)
{
    // The list is replaced, not extended, so :0 is always the search pattern, '%' by default.
    parametros = {QStringLiteral("%")};
    QString sql = QStringLiteral(
        "select\tdistinct cprcod,cprempparcod,cast(cprdocnum||case when coalesce(cprpgparc,'')='' then '' else "
        "cast('-'||coalesce(cprpgparc,'') as varchar) end as varchar(20)) as cprdocnum,cprdocserie, "
        "cprdlan,cprparcod,pardes as Razao,parfan as fantasia,round(cprvt,2) as Valor_total,round(cprpgv,2) as "
        "Valor_parcela,cprpgdvenc,cprpgnn as NossoNumero,cast(cprobs as varchar(250)) as cprobs,cpr_notafiscal,"
        "cprpgtccod,tcdes "
        "from cpr join par on   cprparcod           = parcod and cprtipo in ('CRC','CRO','CRV') "
        "join cprpg on cprcod              = cprpgcprcod and cprpgcprempparcod   = cprempparcod and cprpgsta <>'X' "
        "join tc on cprpgtccod = tccod "
        "where cast(cprcod as varchar(254)) like :0 ");
    if (!f.QualquerData) {
        // One after the other: the marks are bound in the order they appear.
        const QString de = parametro(parametros, f.De);
        const QString ate = parametro(parametros, f.Ate);
        sql += QStringLiteral("and (Cast(%1 as date) between %2 and %3) ")
                   .arg(f.PorLancamento ? QStringLiteral("cprdlan") : QStringLiteral("cprpgdvenc"), de, ate);
    }
    // Each text filter applies only when it is non-blank and passes through digitos, so a
    // non-number throws before any statement is returned.
    if (!f.Nota.trimmed().isEmpty())
        sql += QStringLiteral("and cpr_notafiscal = cast(%1 as varchar) ")
                   .arg(parametro(parametros, digitos(f.Nota, QStringLiteral("Nota"))));
    if (!f.NumDoc.trimmed().isEmpty())
        sql += QStringLiteral(" and cprdocnum = cast(%1 as numeric) ")
                   .arg(parametro(parametros, digitos(f.NumDoc, QStringLiteral("Num.Doc."))));
    if (!f.NossoNumero.trimmed().isEmpty())
        sql += QStringLiteral(" and cprpgnn = cast(%1 as varchar) ")
                   .arg(parametro(parametros, digitos(f.NossoNumero, QStringLiteral("N.Número"))));
    // The value is rounded to 4 places and sent as text cast to numeric.
    if (f.Valor)
        sql += QStringLiteral(" and cprpgv = cast(%1 as numeric) ")
                   .arg(parametro(parametros, f.Valor->round(4).toString()));
    // A company, partner or user of 0 means no filter on that column.
    if (f.Empresa)
        sql += QStringLiteral(" and cprempparcod = %1 ").arg(parametro(parametros, f.Empresa));
    if (f.Parceiro)
        sql += QStringLiteral(" and cprparcod = %1 ").arg(parametro(parametros, f.Parceiro));
    // The codes travel as one comma-joined parameter, e.g. 3 and 7 as '3,7', which the server
    // splits into an integer array.
    if (!f.Cobrancas.isEmpty()) {
        QStringList codigos;
        for (int c : f.Cobrancas)
            codigos << QString::number(c);
        sql += QStringLiteral(" and cprpgtccod = any(cast(string_to_array(%1, ',') as integer[])) ")
                   .arg(parametro(parametros, codigos.join(QLatin1Char(','))));
    }
    if (f.Usuario)
        sql += QStringLiteral(" and cprfunparcod = %1 ").arg(parametro(parametros, f.Usuario));
    // Newest titles first, capped at 200 rows.
    return sql + QStringLiteral("order by  cprcod desc limit 200 ");
}

QString AlteraSQL(const QString &texto, const QString &campo, bool descendente)
{
    // An empty field leaves the statement unchanged.
    if (campo.isEmpty())
        return texto;
    return ReconstroiBusca(texto, campo, ReconstrucaoBusca::DigitacaoL2L4, descendente);
}

} // namespace kv
