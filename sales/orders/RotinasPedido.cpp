#include "sales/orders/RotinasPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

QString ExpressaoEstoqueDisponivel()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ");
}

void MarcaRefazerConfiguracao()
{
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'S'"));
}

namespace kv {

void RefazTabelasPrecoSePreciso()
{
    if (ExisteRegistro(
            QStringLiteral("select 1 from conf where confempparcod = :0 and conf_precisa_refazer = 'S'"),
            CodigoEmpresa))
        RefazTabelasPreco();
}

void RefazTabelasPreco()
{
    ExecutaSQL(QStringLiteral("select f_refazer_tabelas_preco(:0)"), CodigoEmpresa);
}

} // namespace kv
