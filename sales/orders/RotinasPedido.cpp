/*
 * Builds the SQL fragments for free stock that callers paste into their queries, reads one
 * configuration column of a company, and turns a database value into a Decimal.
 */
#include "sales/orders/RotinasPedido.h"

#include "core/SqlHelpers.h"

QString ExpressaoEstoqueDisponivel()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ");
}

QString ExpressaoEstoqueDisponivelUnidades()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) ");
}

// Unlike the two expressions above, estqtdepend is not subtracted here, so pending units still
// count as free.
QString ExpressaoEstoqueDisponivelSemPendente()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdediverg)) ");
}

void MarcaRefazerConfiguracao()
{
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'S'"));
}

QString TextoConfiguracao(const char *coluna, int empresa)
{
    // The column name is pasted into the statement text, while the company goes in as a bound
    // parameter; trimming drops the padding of fixed-width values.
    return RetornaValor(QStringLiteral("select %1 from conf where confempparcod = :0").arg(QLatin1String(coluna)),
                        empresa)
        .toString()
        .trimmed();
}

namespace kv {

Decimal ValorDecimal(const QVariant &valor)
{
    Decimal d;
    Decimal::fromVariant(valor, &d);
    return d;
}

}  // namespace kv
