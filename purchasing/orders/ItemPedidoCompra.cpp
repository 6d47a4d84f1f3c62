/*
 * Keeps the cached lines of a purchase order (`QueryPCI`) and the header totals (`QueryPC`) in
 * step. `GravarItem` checks an item, then either finds the line with the same product and
 * packaging or appends a new one, writes its columns, and adds its contribution to the totals.
 * `RemoverItem` takes the current line's contribution out and deletes the line. Both put the
 * header into edit first, so the totals can be changed. The other functions convert quantities,
 * compute a line's costs through `TPoliticaCusto`, and compare a new figure with the current one.
 */
#include "purchasing/orders/ItemPedidoCompra.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/TDMPC.h"

#include <QVariantList>

namespace itempedidocompra {

using kv::Decimal;

TField *campo(const TDataSet &ds, const QString &nome)
{
    return ds.FieldByName(nome);
}

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// The header totals and the line columns whose supplier-packaging value ×
// quantity each adds to it.
struct Total {
    const char *cabecalho;
    const char *linha;
};
constexpr Total kTotais[] = {
    {"pcvltotal", "pcivl"},           {"pcvlfrete", "pcivlfrete"},       {"pcvlipi", "pcivlipi"},
    {"pcvlst", "pcivlst"},            {"pcvloutrasdesp", "pcivloutrasdesp"}, {"pcvldespforn", "pcivloutrasdespforn"},
    {"pcvldesc", "pcivldesc"},        {"pcvlicms", "pcivlcredicms"},     {"pcvlpiscofins", "pcivlcredpiscofins"},
};

// What the current line adds to the header (sinal 1) or takes out (-1).
void contribui(TDMPC &dm, int sinal)
{
    TQuery &pc = dm.QueryPC;
    TQuery &pci = dm.QueryPCI;
    const Decimal quantidade = campo(pci, "pciqtde")->AsDecimal();
    for (const Total &t : kTotais) {
        // Each part is rounded to cents before it touches the total, so taking a line out
        // subtracts exactly what adding it put in, as long as its columns have not changed in
        // between. For example, 10.005 × 3 = 30.015, which half-even rounding makes 30.02.
        const Decimal parte = campo(pci, t.linha)->AsDecimal().multiply(quantidade, 2, kv::Rounding::HalfEven);
        TField *total = campo(pc, t.cabecalho);
        total->SetAsDecimal(sinal > 0 ? total->AsDecimal() + parte : total->AsDecimal() - parte);
    }
    TField *peso = campo(pc, "pesototal");
    const Decimal pesoLinha = campo(pci, "pesototal")->AsDecimal();
    // The line's `pesototal` is already weight × quantity, so it is not multiplied or rounded
    // again.
    peso->SetAsDecimal(sinal > 0 ? peso->AsDecimal() + pesoLinha : peso->AsDecimal() - pesoLinha);
}

void editaCabecalho(TDMPC &dm)
{
    // `Edit` is called only when `dm.Editando()` is false.
    if (!dm.Editando())
        dm.QueryPC.Edit();
}

} // namespace itempedidocompra

namespace kv {

const char *SufixoCusto(CustoItemPedido custo)
{
    static const char *const sufixos[] = {"frete", "ipi",      "st",       "outrasdesp",
                                          "outrasdespforn", "desc", "credicms", "credpiscofins"};
    // The array is indexed by the enum, so its order must match `CustoItemPedido` and the
    // `pciperc`/`pcivlun`/`pcivl` columns.
    return sufixos[custo];
}

Decimal QuantidadeFornecedor(const Decimal &unidades, const Decimal &mult)
{
    const Decimal m = mult.sign() > 0 ? mult : Decimal(1);
    // For example, 30 units with a multiplier of 12 give 2.5, which half-even rounding makes 2.
    return unidades.divide(m, 0, Rounding::HalfEven);
}

Decimal QuantidadeUnitaria(const Decimal &quantidade, const Decimal &mult)
{
    return quantidade.multiply(mult, 0, Rounding::HalfEven);
}

CustosItem CalculaCustosItem(const ItemPedido &item, bool aproveitaCredICMS)
{
    TPoliticaCusto politica(0, 0);
    // With quantity and multiplier 1, the policy works on single product-packaging values, so both
    // costs come out per product packaging.
    politica.Qtde = 1;
    politica.Mult = 1;
    politica.VlCompra = item.valorEmbalagem;
    politica.VlFrete = item.custos[Frete].valorEmbalagem;
    politica.VlIPI = item.custos[IPI].valorEmbalagem;
    politica.VlST = item.custos[ST].valorEmbalagem;
    politica.VlOutrasDesp = item.custos[OutrasDesp].valorEmbalagem;
    politica.VlOutrasDespForn = item.custos[DespForn].valorEmbalagem;
    politica.VlDesc = item.custos[Desconto].valorEmbalagem;
    politica.SetVlCredICMS(item.custos[CredICMS].valorEmbalagem);
    politica.SetVlCredPisCofins(item.custos[CredPisCofins].valorEmbalagem);
    politica.SetAproveitaCredICMS(aproveitaCredICMS);
    // The PIS/COFINS credit is always taken; only the ICMS credit follows the argument.
    politica.SetAproveitaCredPisCofins(true);
    return {politica.CustoCompra(), politica.CustoContabil()};
}

Diferenca MostrarDiferenca(const Decimal &novo, const Decimal &atual, TColor corAcima, TColor corAbaixo)
{
    const auto percentual = [](const Decimal &parte, const Decimal &base) {
        // The percentage is scaled by 100 at full scale before the two-decimal division, so the
        // rounding happens once.
        return parte.multiply(Decimal(100), Decimal::Scale, Rounding::HalfEven)
            .divide(base, 2, Rounding::HalfEven);
    };
    // For example, new 120 against current 100 gives 20 × 100 / 120 = 16.67 in `corAcima`. New 80
    // against 100 gives 20.00 in `corAbaixo`.
    if (novo > atual && novo.sign() > 0)
        return {percentual(novo - atual, novo), corAcima};
    if (novo < atual && atual.sign() > 0)
        return {percentual(atual - novo, atual), corAbaixo};
    return {Decimal(), clBlack};
}

void GravarItem(TDMPC &dm, const ItemPedido &item)
{
    using itempedidocompra::campo;
    TQuery &pci = dm.QueryPCI;
    // A line of nothing, or of less than nothing, is no order: its total
    // would go into the order's and its instalments.
    if (item.quantidade.sign() <= 0)
        throw Exception(QStringLiteral("A quantidade deve ser maior que zero."));
    if (item.valorFornecedor.sign() < 0 || item.valorEmbalagem.sign() < 0)
        throw Exception(QStringLiteral("O valor de compra não pode ser negativo."));
    // The server's moment is read once, so the user and time columns agree.
    const QDateTime agora = DataHoraServidor();
    itempedidocompra::editaCabecalho(dm);
    // If a line exists, its old contribution is removed while its columns still hold the previous
    // values, before they are overwritten.
    if (pci.Locate(QStringLiteral("pciprocod;pciuvecod"), QVariantList{item.produto, item.embalagem})) {
        itempedidocompra::contribui(dm, -1);
        pci.Edit();
        campo(pci, "pcialtusuparcod")->SetAsInteger(CodigoUsuario);
        campo(pci, "pcialthorario")->SetAsDateTime(agora);
    } else {
        pci.Append();
        campo(pci, "pcicadusuparcod")->SetAsInteger(CodigoUsuario);
        campo(pci, "pcicadhorario")->SetAsDateTime(agora);
    }
    campo(pci, "pciprocod")->SetAsInteger(item.produto);
    campo(pci, "prodes")->SetAsString(item.descricao);
    campo(pci, "pciuvecod")->SetAsInteger(item.embalagem);
    campo(pci, "pciuvedes")->SetAsString(item.embalagemDes.left(60));
    campo(pci, "pciuveun")->SetAsString(item.unidade.left(10));
    campo(pci, "pciuvemult")->SetAsDecimal(item.mult);
    // The same multiplier is written as the packaging multiplier and the entry multiplier.
    campo(pci, "pcimultentr")->SetAsDecimal(item.mult);
    campo(pci, "pciqtde")->SetAsDecimal(item.quantidade);
    campo(pci, "pcivlun")->SetAsDecimal(item.valorEmbalagem);
    campo(pci, "pcivl")->SetAsDecimal(item.valorFornecedor);
    for (int c = 0; c < NumCustosItem; ++c) {
        const QString sufixo = QString::fromLatin1(SufixoCusto(CustoItemPedido(c)));
        const CustoLinha &custo = item.custos[size_t(c)];
        campo(pci, QStringLiteral("pciperc") + sufixo)->SetAsDecimal(custo.percentual);
        campo(pci, QStringLiteral("pcivlun") + sufixo)->SetAsDecimal(custo.valorEmbalagem);
        campo(pci, QStringLiteral("pcivl") + sufixo)->SetAsDecimal(custo.valorFornecedor);
    }
    campo(pci, "pcicustocompra")->SetAsDecimal(item.custoCompra);
    campo(pci, "pcicustoreal")->SetAsDecimal(item.custoContabil);
    campo(pci, "pcivlvensug")->SetAsDecimal(item.valorFornecedor);
    // For example, 3 × 10.00 × 5% gives 150 / 100 = 1.50.
    campo(pci, "pcivlipitotal")
        ->SetAsDecimal((item.quantidade * item.valorFornecedor * item.custos[IPI].percentual)
                           .divide(Decimal(100), 2, Rounding::HalfEven));
    // This is the gross weight of one product packaging. The line weight is quantity × multiplier
    // × this, so 2 × 12 × 0.5 = 12.
    const Decimal peso = DecimalDe(RetornaValor(QStringLiteral("select uvepesobruto from uve where uveprocod = :0 and uvecod = :1"),
                     QVariantList{item.produto, item.embalagem}));
    campo(pci, "pesototal")->SetAsDecimal(item.quantidade * item.mult * peso);
    pci.Post();
    // The contribution is added from the posted values, mirroring the removal above.
    itempedidocompra::contribui(dm, 1);
}

void RemoverItem(TDMPC &dm)
{
    TQuery &pci = dm.QueryPCI;
    // With no open or non-empty lines there is no current line, so the totals are left unchanged.
    if (!pci.Active() || pci.IsEmpty())
        return;
    itempedidocompra::editaCabecalho(dm);
    // The contribution is taken out while the cursor is still on the line being deleted.
    itempedidocompra::contribui(dm, -1);
    pci.Delete();
}

} // namespace kv
