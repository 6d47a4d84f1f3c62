/*
 * Lists a basket's products from cesta_item with a mark column, lets the dialog mark or unmark
 * them, and turns each marked product into an item row of the order being entered, reached through
 * ICestaPedido. Removing an earlier basket walks the item rows whose pvi_cesta_id is above zero
 * and takes their weight, value and count back out of the order before deleting each one. Adding
 * checks the basket code, the number of baskets and that at least one product is marked, asks
 * before replacing, then fills each row from the packaging (uve) and cost (est) rows of the
 * session's company.
 */
#include "sales/baskets/InclusaoCesta.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/RotinasPedido.h"

namespace {

using kv::Decimal;
using kv::Rounding;

// chk is 'X' in every row, so the list opens with all products marked; :0 is the basket code, and
// the rows come ordered by product, then packaging.
const char *const kSQLProdutos = R"(select Cast('X' as char(1)) as chk,
  ci_pro_id,
  cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,
  ci_sseg_id,
  ci_qtde
from cesta_item
join pro on ci_cesta_id=:0 and ci_pro_id=procod
join seg on prosegcod=segcod
join marcas on promarcascod=marcascod
join sseg on ci_sseg_id=ssegcod
order by ci_pro_id, ci_sseg_id)";

const char *const kSQLPesoBruto = R"(select uvepesob from uve where uveestempparcod=:0 and uveestprocod=:1 and uvessegcod=:2)";

// The three columns are read by position (multiple, unit, gross weight), so their order here must
// match the reads that follow the lookup.
const char *const kSQLEmbalagem =
    R"(Select uvemult,uveun,uvepesob from uve where uveestempparcod = :0 and uveestprocod = :1 and uvessegcod = :2 )";

// The five costs are copied by position into pvivcre, pvivcfi, pvivcme, pvivcmf and pvivccb, so
// the column order must stay in step with that array.
const char *const kSQLCustos = R"(select estcre,estcfi,estcme,estcmf,estccb from est where estprocod=:0 and estempparcod=:1)";

TField *campo(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

Decimal decimal(TDataSet &ds, const char *nome)
{
    return campo(ds, nome)->AsDecimal();
}

// The order row takes the dialog's changes in whatever editing state the
// form left it; a browsing row is put into edit first.
void editaPedido(TDataSet &pedido)
{
    if (pedido.State() != dsEdit && pedido.State() != dsInsert)
        pedido.Edit();
}

bool marcado(TDataSet &produtos)
{
    // Only an exact "X" counts as marked; " " or any other text is unmarked.
    return campo(produtos, "chk")->AsString() == QLatin1String("X");
}

// A positive whole number typed in the edit, 0 otherwise.
int inteiroPositivo(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Examples: " 3 " gives 3; "0", "-2" and "abc" give 0, which callers treat as nothing typed.
    return ok && n > 0 ? n : 0;
}

} // namespace

namespace kv {

void PreparaProdutosCesta(TQuery &produtos)
{
    // Closed before the statement changes; cached updates keep each Edit/Post of chk in the
    // dataset only.
    produtos.Close();
    produtos.SetName(QStringLiteral("QCesta"));
    produtos.SetDatabase(vuzov);
    produtos.SetCachedUpdates(true);
    produtos.SQL.SetText(QString::fromLatin1(kSQLProdutos));
}

void AbreProdutosCesta(TQuery &produtos, const QString &cesta)
{
    bool ok = false;
    const int codigo = cesta.trimmed().toInt(&ok);
    produtos.Close();
    // Text that does not read as a number binds 0 instead of failing.
    produtos.Params[0].SetValue(ok ? codigo : 0);
    produtos.Open();
    const struct {
        const char *nome, *rotulo;
    } rotulos[] = {{"ci_pro_id", "Produto"}, {"prodes", "."}, {"ci_sseg_id", "Embalagem"}, {"ci_qtde", "Qtde"}};
    for (const auto &r : rotulos)
        campo(produtos, r.nome)->SetDisplayLabel(QString::fromLatin1(r.rotulo));
}

void MarcaProdutosCesta(TDataSet &produtos, const QString &marca)
{
    if (!produtos.Active())
        return;
    // Each row is put into edit and posted on its own; the final First returns the grid to the
    // top.
    for (produtos.First(); !produtos.Eof(); produtos.Next()) {
        produtos.Edit();
        campo(produtos, "chk")->SetAsString(marca);
        produtos.Post();
    }
    produtos.First();
}

void AlternaMarcaProdutoCesta(TDataSet &produtos)
{
    if (!produtos.Active() || produtos.IsEmpty())
        return;
    // Toggles between "X" and " ", so any unexpected mark becomes "X".
    const QString nova = marcado(produtos) ? QStringLiteral(" ") : QStringLiteral("X");
    produtos.Edit();
    campo(produtos, "chk")->SetAsString(nova);
    produtos.Post();
}

void RemoveCestaLancada(ICestaPedido &pedido)
{
    TDataSet &pv = pedido.PedidoCesta();
    TDataSet &itens = pedido.ItensCesta();
    editaPedido(pv);
    itens.First();
    while (!itens.Eof()) {
        // Rows typed by hand (pvi_cesta_id 0 or below) are stepped over and kept; only basket rows
        // are removed.
        if (campo(itens, "pvi_cesta_id")->AsInteger() <= 0) {
            itens.Next();
            continue;
        }
        const Decimal quantidade = decimal(itens, "pviqtde");
        const Decimal pesoBruto = ValorDecimal(RetornaValor(
            QString::fromLatin1(kSQLPesoBruto),
            QVariantList{campo(itens, "pvipvempparcod")->AsInteger(), campo(itens, "pviprocod")->AsInteger(),
                         campo(itens, "pviuvessegcod")->AsInteger()}));
        // Both terms are rounded to 4 places, half to even, before subtracting: a total of
        // 12.34567 becomes 12.3457, 3 × 1.23456 = 3.70368 becomes 3.7037, and the new total is
        // 8.6420.
        pedido.DefinePesoTotal(pedido.PesoTotal().round(4, Rounding::HalfEven)
                               - (quantidade * pesoBruto).round(4, Rounding::HalfEven));
        pedido.MostraPesoTotal();
        // The order total drops by the row's pvivvate times its quantity.
        campo(pv, "pvvt")->SetAsDecimal(decimal(pv, "pvvt") - decimal(itens, "pvivvate") * quantidade);
        // Deleting leaves the cursor on the row that followed, which is
        // examined in its turn.
        itens.Delete();
        campo(pv, "pvqtdetitens")->SetAsDecimal(decimal(pv, "pvqtdetitens") - Decimal(1));
    }
}

bool IncluiCestaNoPedido(ICestaPedido &pedido, TDataSet &produtos, const QString &cesta, const QString &quantidade,
                         FocoCesta *foco)
{
    FocoCesta vazio = FocoCesta::Nenhum;
    // A null foco is redirected to a local, so the rest can assign without checking; it is reset
    // to Nenhum before any check.
    FocoCesta &f = foco ? *foco : vazio;
    f = FocoCesta::Nenhum;
    const int codigo = inteiroPositivo(cesta);
    if (codigo == 0) {
        Mensagem(QStringLiteral("Escolha uma cesta."), 8);
        f = FocoCesta::Cesta;
        return false;
    }
    const int cestas = inteiroPositivo(quantidade);
    if (cestas == 0) {
        Mensagem(QStringLiteral("Informe quantas cestas deseja incluir."), 8);
        f = FocoCesta::Quantidade;
        return false;
    }
    bool algumMarcado = false;
    // Stops at the first marked row; the adding loop restarts from First anyway.
    if (produtos.Active())
        for (produtos.First(); !produtos.Eof() && !algumMarcado; produtos.Next())
            algumMarcado = marcado(produtos);
    if (!algumMarcado) {
        Mensagem(QStringLiteral("Marque os produtos que compõem a cesta."), 8);
        return false;
    }
    if (pedido.CestaLancada() >= 1) {
        // Any answer other than 6 leaves the order and the earlier basket untouched.
        if (Mensagem(QStringLiteral("Uma Cesta já foi lançada deseja substituir?"), 16) != 6)
            return false;
        RemoveCestaLancada(pedido);
    }

    TDataSet &pv = pedido.PedidoCesta();
    TDataSet &itens = pedido.ItensCesta();
    editaPedido(pv);
    for (produtos.First(); !produtos.Eof(); produtos.Next()) {
        if (!marcado(produtos))
            continue;
        const int produto = campo(produtos, "ci_pro_id")->AsInteger();
        const int embalagem = campo(produtos, "ci_sseg_id")->AsInteger();
        // The row is inserted before the lookups and posted only after every field and the order's
        // totals are set.
        itens.Insert();
        const QVariantList uve =
            RetornaValor(QString::fromLatin1(kSQLEmbalagem), QVariantList{CodigoEmpresa, produto, embalagem}).toList();
        // The multiple is cut to a whole number: 12.7 becomes 12.
        const Decimal multiplo = ValorDecimal(uve.value(0)).truncate(0);
        const QString unidade = uve.value(1).toString();
        const Decimal pesoBruto = ValorDecimal(uve.value(2));
        // Example: 4 baskets of a product with ci_qtde 2.5 give a quantity of 10.
        const Decimal qtde = Decimal(cestas) * decimal(produtos, "ci_qtde");
        campo(itens, "pviprocod")->SetAsInteger(produto);
        campo(itens, "pviuvessegcod")->SetAsInteger(embalagem);
        // Basket items enter with no sale value, so the order total is not raised here.
        campo(itens, "pvivv")->SetAsDecimal(Decimal());
        campo(itens, "pvivvate")->SetAsDecimal(Decimal());
        campo(itens, "pviuveun")->SetAsString(unidade);
        campo(itens, "pviuvemult")->SetAsDecimal(multiplo);
        campo(itens, "pviqtde")->SetAsDecimal(qtde);
        campo(itens, "pvi_cesta_id")->SetAsInteger(codigo);
        const QVariantList custos =
            RetornaValor(QString::fromLatin1(kSQLCustos), QVariantList{produto, CodigoEmpresa}).toList();
        const char *colunas[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
        for (int i = 0; i < 5; ++i)
            campo(itens, colunas[i])->SetAsDecimal(ValorDecimal(custos.value(i)).round(2, Rounding::HalfEven));
        // The added weight is not rounded here, unlike the subtraction in RemoveCestaLancada.
        pedido.DefinePesoTotal(pedido.PesoTotal() + qtde * pesoBruto);
        campo(pv, "pvqtdetitens")->SetAsDecimal(decimal(pv, "pvqtdetitens") + Decimal(1));
        pedido.MostraPesoTotal();
        itens.Post();
    }
    // Records the basket's code in the order form and, in pv_qtde_cestas, how many baskets were
    // added.
    pedido.DefineCestaLancada(codigo);
    campo(pv, "pv_qtde_cestas")->SetAsInteger(cestas);
    return true;
}

} // namespace kv
