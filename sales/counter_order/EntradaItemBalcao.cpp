#include "sales/counter_order/EntradaItemBalcao.h"

#include "core/RotinasNumero.h"
#include "sales/counter_order/TPoliticaPVI.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"

namespace kv {

namespace {

int codigoProduto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

void EntradaItemBalcao::CalculaImpostosItem()
{
    TPoliticaPVI p;
    p.ValorVenda = TextoParaValor(Entrada.VlVenda);
    p.ValorTabela = TextoParaValor(Entrada.VlProduto);
    p.DivisorUnidade = Preco.uvedivunit;
    p.Quantidade = TextoParaValor(Entrada.Qtde);
    // Line value and quantity go to the server as bound values.
    p.ValorST = RetornaST(Pedido.Empresa(), Pedido.Config.LivroPreco, codigoProduto(Entrada.ProCod),
                          (p.ValorVenda * p.Quantidade).round(4, Rounding::HalfEven),
                          p.Quantidade.round(4, Rounding::HalfEven))
                    .valor;
    Entrada.PviVlFinal = TextoFormatado(p.ValorFinal(), "#,##0.00");
}

void EntradaItemBalcao::SaiValorVenda()
{
    if (Entrada.ProCod.trimmed().isEmpty() || TextoParaValor(Entrada.VlProduto) <= Decimal())
        return;
    if (Entrada.VlVenda.trimmed().isEmpty())
        Entrada.VlVenda = QStringLiteral("0");
    EditVlVendaExit(true);
}

void EntradaItemBalcao::SaiPercentualAplicado()
{
    if (Entrada.ProCod.trimmed().isEmpty() || TextoParaValor(Entrada.VlProduto) <= Decimal())
        return;
    if (Entrada.PercDescAplicado.trimmed().isEmpty())
        Entrada.PercDescAplicado = QStringLiteral("0");
    EditPercDescAplicadoKeyUp(true);
    CalculaImpostosItem();
}

} // namespace kv
