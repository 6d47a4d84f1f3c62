#include "sales/orders/RotinasPedido.h"

#include "core/SqlHelpers.h"

QString ExpressaoEstoqueDisponivel()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ");
}

void MarcaRefazerConfiguracao()
{
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'S'"));
}
