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

QString ExpressaoEstoqueDisponivelSemPendente()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdediverg)) ");
}

void MarcaRefazerConfiguracao()
{
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'S'"));
}

namespace kv {

Decimal ValorDecimal(const QVariant &valor)
{
    Decimal d;
    Decimal::fromVariant(valor, &d);
    return d;
}

}  // namespace kv
