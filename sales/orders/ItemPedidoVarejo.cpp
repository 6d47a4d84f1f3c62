/*
 * Works one item entry of the retail, approval and fiscal coupon order screens, held as typed
 * texts in TextosItemPV. VerificaItemExistentePV finds a row of the same product and packaging
 * and, at the user's choice, loads it for a change or deletes it; CarregaProdutoPV fills stock,
 * prices and discount from the product's packaging, and the other recomputations keep sale price,
 * discount and unit value in step. ValidaItemPV checks the entry, and GravaItemPV writes or
 * rewrites the row and moves the order's weight, item count and, on approval, its value.
 * EstadoItemPV carries the packaging data loaded between these calls, ContextoItemPV the order's
 * settings.
 */
#include "sales/orders/ItemPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldType.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

#include <algorithm>

namespace itempedidovarejo {

using kv::Decimal;

// Every typed text in this file is turned into a number here.
Decimal valorDe(const QString &texto)
{
    return TextoParaValor(texto);
}

// A field's number as a plain text with the decimal comma (12,5; 3).
QString textoSimples(const Decimal &v)
{
    QString t = v.toString();
    t.replace(u'.', u',');
    return t;
}

// Field access by Latin-1 name; decimal and define read and write through AsDecimal and
// SetAsDecimal.
TField *campo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

Decimal decimal(TDataSet *ds, const char *nome)
{
    return campo(ds, nome)->AsDecimal();
}

void define(TDataSet *ds, const char *nome, const Decimal &v)
{
    campo(ds, nome)->SetAsDecimal(v);
}

// The percentage the sale price takes off the list price; 0 without a list
// price (a product without price would otherwise divide by zero while it is
// loaded, before the checks can refuse it).
Decimal percentualDesconto(const Decimal &lista, const Decimal &venda)
{
    if (lista <= Decimal())
        return Decimal();
    // List 50,00 and sale 40,00 give (50 − 40) × 100 / 50 = 20; a sale above the list gives a
    // negative percentage.
    return (lista - venda) * Decimal(100) / lista;
}

// The sale value, the discount and the quantity as typed are numbers (or
// empty): the recomputations while the user types skip a text that is not,
// and the item check refuses it.
bool digitadosLegiveis(const kv::TextosItemPV &e)
{
    return kv::TextoNumerico(e.EditVunvend) && kv::TextoNumerico(e.EditDesconto) && kv::TextoNumerico(e.EditQtde);
}

}  // namespace itempedidovarejo

namespace kv {

using namespace itempedidovarejo;

// A new item row takes the order's company and code as its keys and starts with nothing served and
// no basket.
void NovoItemPV(TDataSet *pedido, TDataSet *itens)
{
    campo(itens, "pvipvempparcod")->SetAsInteger(campo(pedido, "pvempparcod")->AsInteger());
    campo(itens, "pvipvcod")->SetAsInteger(campo(pedido, "pvcod")->AsInteger());
    for (const char *nome : {"pviqtdeate", "pviqtdeatecar", "pvi_cesta_id"})
        campo(itens, nome)->SetAsInteger(0);
}

// ProDes and proref are texts of up to 254 characters, the others floats; CalculaCamposItemPV
// fills them for each row.
void CamposCalculadosItensPV(TDataSet *itens)
{
    itens->AddField(QStringLiteral("ProDes"), ftString, fkCalculated, 254);
    itens->AddField(QStringLiteral("proref"), ftString, fkCalculated, 254);
    for (const char *nome : {"ValorTotal", "VlTotalAte", "ValorUnit", "Desconto", "DescontoPerc", "PesoUnit",
                             "PesoTotal"})
        itens->AddField(QString::fromLatin1(nome), ftFloat, fkCalculated);
}

// Each call runs two queries for the current row. For quantity 3, pvivvate 12,00, pviuvemult 6 and
// pvivv 15,00: ValorTotal 36,00, ValorUnit 2,00, Desconto 3,00 and DescontoPerc 20,00.
void CalculaCamposItemPV(TDataSet *itens)
{
    const int produto = campo(itens, "pviprocod")->AsInteger();
    // The description joins segment, brand and subsegment of the product in the row's packaging.
    campo(itens, "ProDes")
        ->SetAsString(RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                                                  "from pro join seg on prosegcod=segcod join marcas on "
                                                  "promarcascod=marcascod join uve on procod=uveestprocod join sseg "
                                                  "on uvessegcod=ssegcod where procod=:0 and uvessegcod=:1"),
                                   QVariantList{produto, campo(itens, "pviuvessegcod")->AsInteger()})
                          .toString());
    campo(itens, "proref")
        ->SetAsString(RetornaValor(QStringLiteral("select proref from pro where procod=:0"), produto).toString());
    const Decimal vv = decimal(itens, "pvivv");
    const Decimal vvate = decimal(itens, "pvivvate");
    const Decimal mult = decimal(itens, "pviuvemult");
    define(itens, "ValorTotal", decimal(itens, "pviqtde") * vvate);
    // VlTotalAte values the served quantity at the same sale price.
    define(itens, "VlTotalAte", decimal(itens, "pviqtdeate") * vvate);
    // A multiple or list price of zero or less gives 0 instead of a division.
    define(itens, "ValorUnit", mult > Decimal() ? Arredonda2(vvate / mult) : Decimal());
    define(itens, "Desconto", Arredonda2(vv - vvate));
    define(itens, "DescontoPerc", vv > Decimal() ? Arredonda2((vv - vvate) / vv * Decimal(100)) : Decimal());
}

// The stock, unit-value and basket texts belong to the retail entry only; the approval screen
// leaves them as they are.
void LimpaEntradaPV(TextosItemPV &e, bool aprovacao)
{
    for (QString *t : {&e.EditCodPro, &e.EditProDes, &e.EditEmb, &e.EditVUn, &e.EditPromocao, &e.EditValor,
                       &e.EditDesc, &e.Editaum, &e.EditVunvend, &e.EditDesconto, &e.EditQtde})
        t->clear();
    if (!aprovacao) {
        e.EditEstoque.clear();
        e.Edit_Vl_Unidade_div.clear();
        e.EditCesta.clear();
    }
}

bool CarregaProdutoPV(TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c)
{
    // Without product or packaging there is nothing to load, and that is not a refusal.
    if (e.EditCodPro.trimmed().isEmpty() || e.EditEmb.trimmed().isEmpty())
        return true;
    const int produto = valorDe(e.EditCodPro).toInt();
    const int segmento = valorDe(e.EditEmb).toInt();
    const QString mascara = c.aprovacao ? QStringLiteral("#0.00") : QStringLiteral("#0.0000");

    // One row of the packaging with its stock: multiple, unit, quantity available for the
    // operation's type (:0, :1), gross weight, the book's product discount and addition, divisor
    // and promotion code. :2 is the company, :3 the product, :4 the packaging; the book and the
    // promotion join are spliced into the text.
    const QVariantList linha =
        RetornaValor(QStringLiteral("Select uvemult,uveun,f_qtdedisp(uveestprocod,uvessegcod,uveestempparcod,:0,:1),"
                                    "uvepesob,       tp_desconto_produto,tp_acrescimo_produto,uvediv,popcod from uve  "
                                    "    join est on uveestempparcod = :2 and                  uveestprocod = :3 and   "
                                    "               uvessegcod = :4 and                  uveestempparcod = estempparcod "
                                    "and                  estprocod = uveestprocod      join pro on procod = estprocod "
                                    "     left join tabelas_preco on tp_lp_codigo=")
                         + QString::number(c.livro) + QStringLiteral(" and tp_pro_codigo=estprocod ")
                         + MontaJoinPromocao(c.canal, QString::number(c.plano), QString::number(c.cliente),
                                             QString::number(c.representante), QString::number(c.livro),
                                             QString::number(c.cobranca)),
                     QVariantList{c.tipoOperacao.trimmed(), c.tipoOperacaoCodigo.trimmed(), CodigoEmpresa, produto,
                                  segmento})
            .toList();
    // Columns past the row's end, all of them when no row is found, read as null variants.
    auto coluna = [&](int i) { return i < linha.size() ? linha.at(i) : QVariant(); };
    s.uvemult = ValorDecimal(coluna(0));
    // The unit keeps its first two characters, as preencheItemVarejo also stores it.
    s.uveun = coluna(1).toString().left(2);
    s.uvepesob = ValorDecimal(coluna(3));
    s.uvediv = ValorDecimal(coluna(6));

    // A negative availability counts as 0; with a non-zero multiple and both lists it is then
    // adjusted by the reservations and availabilities of this entry.
    s.disponivel = std::max(Decimal(), ValorDecimal(coluna(2)));
    if (!s.uvemult.isZero() && c.reservas && c.disponiveis)
        s.disponivel = QtdeDisponivelItem(c.tipoOperacao, c.statusPedido, *c.reservas, *c.disponiveis, produto,
                                          segmento, s.uvemult, s.disponivel);
    e.EditEstoque = TextoQuantidade(s.disponivel);

    // The stock check applies only to operation types other than C on an approved situation, and
    // only when the shown stock reads zero.
    if (c.tipoOperacao.trimmed() != QLatin1String("C") && c.situacaoAprovada && valorDe(e.EditEstoque).isZero()) {
        // A positive computed stock whose text reads zero is only reported.
        if (s.disponivel > Decimal()) {
            Mensagem(QStringLiteral("Existe no estoque! ") + s.disponivel.format(u"#,##0")
                         + QStringLiteral(" unidades deste produto."),
                     8);
        } else {
            Mensagem(QStringLiteral("Não existe estoque deste produto."), 4);
            // The approval screen reads the lock from the company's configuration at each load;
            // the retail screen takes it from its context.
            const bool trava =
                c.aprovacao ? RetornaValor(QStringLiteral("select conftravaprodutosemestoque from conf where "
                                                          "confempparcod = :0"),
                                           CodigoEmpresa)
                                      .toString()
                                      .trimmed()
                                  == QLatin1String("S")
                            : c.travaSemEstoque;
            // Under the lock the whole entry is cleared and false tells the caller the product was
            // not loaded.
            if (trava) {
                for (QString *t : {&e.EditCodPro, &e.EditEmb, &e.EditEstoque, &e.EditVUn, &e.EditPromocao,
                                   &e.EditValor, &e.EditDesc, &e.Editaum, &e.EditVunvend, &e.EditDesconto,
                                   &e.EditQtde})
                    t->clear();
                if (!c.aprovacao) {
                    e.EditCesta.clear();
                    e.Edit_Vl_Unidade_div.clear();
                }
                return false;
            }
        }
    }

    // The retail screen keeps the stored prices of an item being changed.
    if (c.aprovacao || s.novoItem) {
        // VerificaItemExistentePV sets novoItem false when a retail item is changed, which skips
        // this block.
        const int colunaPlano = ColunaPrecoPlano(c.cliente, c.plano);
        // A product without a price shows 0, which the item check refuses.
        const Decimal lista = PrecoItemPedido(c.canal, c.cliente, c.livro, !c.aprovacao, c.representante, c.plano,
                                              segmento, produto, colunaPlano, c.cobranca)
                                  .value_or(Decimal());
        e.EditValor = lista.format(mascara);
        // The list and sale prices come from the same lookup, differing only in its fourth
        // argument; either is 0 when the lookup returns nothing.
        Decimal venda = PrecoItemPedido(c.canal, c.cliente, c.livro, true, c.representante, c.plano, segmento,
                                        produto, colunaPlano, c.cobranca)
                            .value_or(Decimal());
        if (c.aprovacao) {
            e.EditDesconto = Decimal().format(mascara);
        } else if (c.sugereDesconto && c.clienteUsaDescontoPedido) {
            // The customer's order discount is taken off the sale price: 10 on 20,0000 gives
            // 18,0000.
            venda = (Decimal(100) - c.descontoPedidoCliente) / Decimal(100) * venda;
            e.EditDesconto = c.descontoPedidoCliente.format(mascara);
        } else {
            e.EditDesconto = Decimal().format(mascara);
        }
        e.EditVunvend = venda.format(c.aprovacao ? u"#0.00" : u"#,##0.0000");
        if (e.EditVunvend.isEmpty())
            e.EditVunvend = QStringLiteral("0");
        // Whatever branch ran, the discount shown is recomputed from the two formatted prices:
        // list 20,0000 and sale 18,0000 show 10,00.
        e.EditDesconto = percentualDesconto(valorDe(e.EditValor), valorDe(e.EditVunvend)).format(u"#0.00");
    }
    // An empty quantity becomes 1; a typed one is kept.
    if (e.EditQtde.trimmed().isEmpty())
        e.EditQtde = QStringLiteral("1");
    e.EditPromocao = coluna(7).toString();
    e.EditDesc = ValorDecimal(coluna(4)).format(mascara);
    e.Editaum = ValorDecimal(coluna(5)).format(mascara);
    // On the retail screen the entry counts as a new item from here, so the next load prices it
    // again.
    if (!c.aprovacao)
        s.novoItem = true;
    // A promotional price cannot be changed.
    e.precoEditavel = valorDe(e.EditPromocao) < Decimal(1);
    CalculaValorUnidadePV(e, s, c.aprovacao);
    return true;
}

void CalculaValorUnidadePV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao, bool soVUn)
{
    // Nothing changes without a positive divisor or with an unreadable typed number.
    if (s.uvediv <= Decimal() || !digitadosLegiveis(e))
        return;
    // Sale 12,00 with divisor 6 shows 2,00 (approval) or 2,0000; with soVUn only the shown value
    // changes, not Edit_Vl_Unidade_div, which preencheItemVarejo stores as pvivunit.
    const Decimal unidade = valorDe(e.EditVunvend) / s.uvediv;
    e.EditVUn = unidade.format(aprovacao ? u"#0.00" : u"#0.0000");
    if (!aprovacao && !soVUn)
        e.Edit_Vl_Unidade_div = unidade.format(u"#0.0000");
}

void SaiValorVendaPV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao)
{
    const Decimal lista = valorDe(e.EditValor);
    // Runs only with a product and a positive list price, so the percentage never divides by zero.
    if (e.EditCodPro.trimmed().isEmpty() || lista <= Decimal() || !digitadosLegiveis(e))
        return;
    // An emptied sale value becomes 0, which is a discount of 100.
    if (e.EditVunvend.trimmed().isEmpty())
        e.EditVunvend = QStringLiteral("0");
    e.EditDesconto =
        percentualDesconto(lista, valorDe(e.EditVunvend)).format(aprovacao ? u"#0.00" : u"#0.0000");
    // Only the shown unit value follows the new sale value here.
    CalculaValorUnidadePV(e, s, aprovacao, true);
}

void SaiDescontoItemPV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao)
{
    const Decimal lista = valorDe(e.EditValor);
    if (e.EditCodPro.trimmed().isEmpty() || lista <= Decimal() || !digitadosLegiveis(e))
        return;
    if (e.EditDesconto.trimmed().isEmpty())
        e.EditDesconto = QStringLiteral("0");
    // List 20,00 with 10 of discount gives 20 × 0,9 = 18,00.
    const Decimal venda = lista * (Decimal(1) - valorDe(e.EditDesconto) / Decimal(100));
    e.EditVunvend = venda.format(aprovacao ? u"#0.00" : u"#0.0000");
    // Only the approval screen recomputes the unit value when the discount changes here.
    if (aprovacao)
        CalculaValorUnidadePV(e, s, aprovacao);
}

void RecalculaPrecoDescontoPV(TextosItemPV &e, const EstadoItemPV &s, bool precoDoDesconto)
{
    if (!digitadosLegiveis(e))
        return;
    // Read with default 1, and 1 for a list price of 0 too, which would
    // otherwise divide by zero while the user types.
    Decimal lista = e.EditValor.trimmed().isEmpty() ? Decimal(1) : valorDe(e.EditValor);
    if (lista.isZero())
        lista = Decimal(1);
    // With precoDoDesconto the sale follows the discount (list 20, discount 15 gives 17,0000);
    // otherwise the discount follows the sale (sale 17 gives (17 / 20 − 1) × −100 = 15,0000).
    if (precoDoDesconto)
        e.EditVunvend = (lista - valorDe(e.EditDesconto) * lista / Decimal(100)).format(u"#,##0.0000");
    else
        e.EditDesconto = ((valorDe(e.EditVunvend) / lista - Decimal(1)) * Decimal(-100)).format(u"#,##0.0000");
    // Called as retail, so Edit_Vl_Unidade_div follows as well.
    CalculaValorUnidadePV(e, s, false);
}

// For the fiscal coupon, limits of 5, 8, 0, 10 and 3 allow up to 10: 10,00 passes and 10,01 is
// refused.
bool DescontoExcedeLimitePV(const TextosItemPV &e, const ContextoItemPV &c)
{
    // The fiscal coupon screen: the largest of the five limits, the
    // customer's plan and the customer's own among them (a special plan
    // does not replace the others), and a promotion is no exception.
    if (c.cupomFiscal)
        return valorDe(e.EditDesconto)
               > std::max({DescontoProdutoLivro(c.livro, valorDe(e.EditCodPro).toInt()), c.descontoCategoriaRCAPedido,
                           c.descontoCategoriaRCAUsuario, c.descontoPlanoCliente, c.descontoPedidoCliente});
    // On the approval screen any promotion code lets the discount through.
    if (!valorDe(e.EditPromocao).isZero())
        return false;
    // The same limits as the retail screen, without the customer's own
    // order discount.
    return !DescontoItemPermitido(c.cliente, c.plano, c.livro, valorDe(e.EditCodPro).toInt(), valorDe(e.EditDesconto),
                                  c.descontoPlanoCliente, c.descontoCategoriaRCAPedido,
                                  c.descontoCategoriaRCAUsuario, Decimal(), false);
}

// The checks run in a fixed order and stop at the first refusal, which shows its message and sets
// the focus; a null `foco` sends it to a local. An empty discount or quantity is rewritten as 0 in
// the texts, so a refusal can still leave them changed.
bool ValidaItemPV(TextosItemPV &e, const ContextoItemPV &c, FocoItemPV *foco)
{
    FocoItemPV dummy;
    FocoItemPV &f = foco ? *foco : dummy;
    f = FocoItemPV::Nenhum;
    auto recusa = [&](const QString &mensagem, quint8 tipo, FocoItemPV onde) {
        Mensagem(mensagem, tipo);
        f = onde;
        return false;
    };
    const bool varejo = !c.aprovacao;
    const struct {
        const QString &texto;
        const char *campo;
        FocoItemPV foco;
    } digitados[] = {{e.EditVunvend, c.aprovacao ? "Valor Unitário Venda" : "Valor Venda", FocoItemPV::Vendido},
                     {e.EditDesconto, "Desconto (%)", FocoItemPV::Desconto},
                     {e.EditQtde, "Quantidade", FocoItemPV::Quantidade}};
    // The number checks come first, so every later read of these three texts is of a number or an
    // empty text.
    for (const auto &d : digitados)
        if (!TextoNumerico(d.texto))
            return recusa(ValorInvalidoCampo(QString::fromUtf8(d.campo)), 4, d.foco);
    if (e.EditCodPro.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o produto."), 4, FocoItemPV::Produto);
    if (e.EditEmb.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a embalagem de venda."), 4, FocoItemPV::Nenhum);
    // The retail screen refuses any list price of 0 or less; the approval screen only the exact
    // text 0,00.
    if (varejo ? valorDe(e.EditValor) <= Decimal() : e.EditValor == QLatin1String("0,00"))
        return recusa(QStringLiteral("Este produto está sem valor para venda. Escolha outro produto."), 4,
                      FocoItemPV::Produto);
    if (e.EditVunvend.isEmpty() && e.EditDesconto.isEmpty())
        return recusa(QStringLiteral("Informe o valor ou o desconto do produto."), 4, FocoItemPV::Vendido);
    if (e.EditDesconto.isEmpty())
        e.EditDesconto = QStringLiteral("0");
    // The retail screen also counts the customer's own order discount; the others go through
    // DescontoExcedeLimitePV.
    const bool descontoRecusado =
        varejo ? !DescontoItemPermitido(c.cliente, c.plano, c.livro, valorDe(e.EditCodPro).toInt(),
                                        valorDe(e.EditDesconto), c.descontoPlanoCliente,
                                        c.descontoCategoriaRCAPedido, c.descontoCategoriaRCAUsuario,
                                        c.descontoPedidoCliente, c.clienteUsaDescontoPedido)
               : DescontoExcedeLimitePV(e, c);
    if (descontoRecusado)
        return recusa(QStringLiteral("Desconto não permitido."), 4, FocoItemPV::Desconto);
    if (e.EditQtde.isEmpty())
        e.EditQtde = QStringLiteral("0");
    const Decimal quantidade = valorDe(e.EditQtde);
    if (quantidade <= Decimal())
        return recusa(varejo ? QStringLiteral("Informe a quantidade deve ser maior que zero!")
                             : QStringLiteral("A quantidade deve ser maior que zero!"),
                      8, FocoItemPV::Quantidade);
    if (varejo) {
        // A fraction is detected by a comma in the typed text.
        if (!c.quantidadeFracionada && e.EditQtde.contains(u','))
            return recusa(QStringLiteral("O sistema está configurado para utilizar somente quantidades inteiras.\r\n"
                                         "Não é permitido inserir valores fracionados!\r\n"
                                         "Se você deseja trabalhar com quantidades fracionadas vá em: \r\n"
                                         "Parâmetros -> Parâmetros, na aba Pedidos de venda e marque a opção "
                                         "\"usar quantidade fracionada.\" "),
                          4, FocoItemPV::Quantidade);
        if (valorDe(e.EditQtde) <= Decimal())
            return recusa(QStringLiteral("Informe o estoque deste produto!"), 8, FocoItemPV::Quantidade);
        // The retail stock lock compares with the stock shown when the product was loaded.
        if (c.travaSemEstoque && quantidade > valorDe(e.EditEstoque))
            return recusa(QStringLiteral("Estoque insuficiente!"), 8, FocoItemPV::Quantidade);
    } else if (c.cupomFiscal) {
        // Whatever the stock lock says.
        const Decimal estoque = valorDe(e.EditEstoque);
        if (estoque <= Decimal())
            return recusa(QStringLiteral("Este produto precisa ter estoque!"), 8, FocoItemPV::Quantidade);
        // A quantity equal to the stock passes: stock 5 allows 5 and refuses 6.
        if (estoque < quantidade)
            return recusa(QStringLiteral("Estoque insuficiente!"), 8, FocoItemPV::Quantidade);
    }
    const int produto = valorDe(e.EditCodPro).toInt();
    // A commission row must exist for the representative's category and the product's category in
    // the current company.
    if (!ExisteRegistro(QStringLiteral("Select crceperccom from rca join crce on rcaparcod=:0 and crcecrcod=rcacrcod "
                                       "join est on estprocod=:1 and crcececod=estcecod and crceempparcod=:2"),
                        QVariantList{c.representante, produto, CodigoEmpresa}))
        return recusa(QStringLiteral("Este produto não pode ser vendido enquanto não se configurar a comissão para a "
                                     "categoria deste R.C.A. e deste produto!"),
                      8, FocoItemPV::Produto);
    const QVariantList tributacao =
        RetornaValor(QStringLiteral("select estgtcode,estgtcodi from est where estprocod=:0 and estempparcod=:1"),
                     QVariantList{produto, CodigoEmpresa})
            .toList();
    // Both tax codes of the product's stock row must be present and non-zero; no stock row refuses
    // as well.
    if (tributacao.size() < 2 || tributacao.at(0).toInt() == 0 || tributacao.at(1).toInt() == 0)
        return recusa(QStringLiteral("Este produto não pode ser vendido enquanto não se configurar sua TRIBUTAÇÃO!"),
                      8, FocoItemPV::Produto);
    if (varejo || c.cupomFiscal) {
        const int cesta = valorDe(e.EditCesta).toInt();
        // A basket code other than 0 must be the basket already added to the order.
        if (cesta > 0 && cesta != c.cestaLancada)
            return recusa(QStringLiteral("Esta cesta não está lançada!"), 8, FocoItemPV::Cesta);
    }
    return true;
}


// Fills the current item row, which the caller has put in edit or insert, from the typed texts;
// the approval screen writes only the common columns and the costs.
static void preencheItemVarejo(TDataSet *itens, const TextosItemPV &e, const EstadoItemPV &s, const ContextoItemPV &c)
{
    const int produto = valorDe(e.EditCodPro).toInt();
    const int segmento = valorDe(e.EditEmb).toInt();
    const Decimal lista = valorDe(e.EditValor);
    const Decimal venda = valorDe(e.EditVunvend);
    Decimal quantidade = valorDe(e.EditQtde);
    // Without fractional quantities the retail quantity is truncated: 2,7 becomes 2.
    if (!c.aprovacao && !c.quantidadeFracionada)
        quantidade = quantidade.truncate(0);

    campo(itens, "pviprocod")->SetAsInteger(produto);
    campo(itens, "pviuvessegcod")->SetAsInteger(segmento);
    define(itens, "pvivv", lista);
    define(itens, "pvivvate", venda);
    define(itens, "pvi_val_vendido", venda);
    campo(itens, "pvipopcod")->SetAsInteger(valorDe(e.EditPromocao).toInt());
    campo(itens, "pviuveun")->SetAsString(s.uveun.left(2));
    define(itens, "pviuvemult", s.uvemult);
    define(itens, "pviqtde", quantidade);
    // The fiscal coupon screen serves the whole quantity and records the basket, as the retail
    // screen does below.
    if (c.cupomFiscal) {
        define(itens, "pviqtdeate", quantidade);
        campo(itens, "pvi_cesta_id")->SetAsInteger(valorDe(e.EditCesta).toInt());
    }
    if (!c.aprovacao) {
        define(itens, "pvivunit", valorDe(e.Edit_Vl_Unidade_div));
        define(itens, "pviqtdeate", quantidade);
        campo(itens, "pvi_cesta_id")->SetAsInteger(valorDe(e.EditCesta).toInt());
        campo(itens, "pviprodes")->SetAsString(e.EditProDes);
        campo(itens, "pviproref")
            ->SetAsString(RetornaValor(QStringLiteral("select proref from pro where procod=:0"), produto).toString());
        // pvivt and pvivtate multiply by the quantity, pvivdesc does not: list 20, sale 18 and
        // quantity 3 give 60, 54, 2 and 10 %.
        define(itens, "pvivt", lista * quantidade);
        define(itens, "pvivtate", venda * quantidade);
        define(itens, "pvivdesc", lista - venda);
        define(itens, "pvipercdesc", percentualDesconto(lista, venda));
        // The weight is the packaging's gross weight in the row's own company times the quantity.
        const Decimal pesoBruto =
            ValorDecimal(RetornaValor(QStringLiteral("select uvepesob from uve where uveestempparcod=:0 and "
                                                     "uveestprocod=:1 and uvessegcod=:2"),
                                      QVariantList{campo(itens, "pvipvempparcod")->AsInteger(), produto, segmento}));
        define(itens, "pvipesob", pesoBruto * quantidade);
        campo(itens, "pvifunparcod")->SetAsInteger(c.funcionario);
        campo(itens, "pvi_ca")->SetAsString(c.canal);
    }
    // The unit costs of the moment of the sale (GravaCustosItem).
    const QVariantList custos =
        RetornaValor(QStringLiteral("select estcre,estcfi,estcme,estcmf,estccb from est where estprocod=:0 and "
                                    "estempparcod=:1"),
                     QVariantList{produto, CodigoEmpresa})
            .toList();
    const char *colunas[] = {"pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"};
    // Missing cost columns read as null; each cost is rounded to two decimals, halves to even.
    for (int i = 0; i < 5; ++i)
        define(itens, colunas[i], ValorDecimal(i < custos.size() ? custos.at(i) : QVariant()).round(2, Rounding::HalfEven));
}


void GravaItemPV(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c)
{
    const int produto = valorDe(e.EditCodPro).toInt();
    const int segmento = valorDe(e.EditEmb).toInt();
    // Locate moves the cursor onto an existing row of the same product and packaging, so Edit
    // below rewrites it instead of adding a duplicate.
    const bool achou = itens->Locate(QStringLiteral("pviprocod;pviuvessegcod"), QVariantList{produto, segmento});
    const Decimal quantidadeDigitadaTexto = valorDe(e.EditQtde);
    if (!c.aprovacao) {
        if (achou) {
            // The old row's weight comes off before the refill and the new one goes on after it:
            // 40 on the order with 10 replaced by 15 ends at 45.
            define(pedido, "pvpesob", decimal(pedido, "pvpesob") - decimal(itens, "pvipesob"));
            itens->Edit();
            preencheItemVarejo(itens, e, s, c);
        } else {
            itens->Insert();
            preencheItemVarejo(itens, e, s, c);
            // The item count grows only on an insert.
            define(pedido, "pvqtdetitens", decimal(pedido, "pvqtdetitens") + Decimal(1));
        }
        define(pedido, "pvpesob", decimal(pedido, "pvpesob") + decimal(itens, "pvipesob"));
    } else if (achou) {
        // The approval screen moves the order's value and its own weight by the old and new row
        // the same way.
        s.pesoPedido -= decimal(itens, "pviqtde") * s.uvepesob;
        define(pedido, "pvvt", decimal(pedido, "pvvt") - decimal(itens, "pviqtde") * decimal(itens, "pvivvate"));
        itens->Edit();
        preencheItemVarejo(itens, e, s, c);
        define(pedido, "pvvt", decimal(pedido, "pvvt") + decimal(itens, "pviqtde") * decimal(itens, "pvivvate"));
        s.pesoPedido += quantidadeDigitadaTexto * s.uvepesob;
    } else {
        itens->Insert();
        preencheItemVarejo(itens, e, s, c);
        s.pesoPedido += decimal(itens, "pviqtde") * s.uvepesob;
        define(pedido, "pvqtdetitens", decimal(pedido, "pvqtdetitens") + Decimal(1));
        define(pedido, "pvvt", decimal(pedido, "pvvt") + valorDe(e.EditVunvend) * quantidadeDigitadaTexto);
    }
    // The shown stock and the row's quantity and multiple are recorded in the availability list.
    if (c.disponiveis)
        RegistraDisponivel(*c.disponiveis, produto, segmento, valorDe(e.EditEstoque), decimal(itens, "pviqtde"),
                           decimal(itens, "pviuvemult"));
    // The row is posted before the entry is cleared, so a failing post keeps the typed texts.
    itens->Post();
    LimpaEntradaPV(e, c.aprovacao);
}

TotaisItensPV TotalizaPedidoPV(TDataSet *pedido, TDataSet *itens, bool sobreVendido)
{
    // Rows of quantity 2 at 10,00 listed and 9,00 sold and quantity 1 at 5,00 both give a gross of
    // 25,00 and a net of 23,00, so pvvt 23,00 and pvdesc 2,00.
    Decimal bruto, liquido;
    TField *qtde = campo(itens, "pviqtde");
    TField *vv = campo(itens, "pvivv");
    TField *vvate = campo(itens, "pvivvate");
    for (int r = 1; r <= itens->RecordCount(); ++r) {
        const Decimal q = ValorDecimal(itens->ValueAt(r, qtde));
        bruto += q * ValorDecimal(itens->ValueAt(r, vv));
        liquido += q * ValorDecimal(itens->ValueAt(r, vvate));
    }
    TotaisItensPV t;
    define(pedido, "pvvt", liquido);
    t.Edit11 = bruto.format(u"#,#0.00");
    // Without a net value the discount is zeroed and no percentage is given.
    if (liquido.isZero()) {
        define(pedido, "pvdesc", Decimal());
        return t;
    }
    define(pedido, "pvdesc", bruto - liquido);
    // With sobreVendido the percentage is over the net value: 2 / 23 × 100 = 8,70.
    if (sobreVendido) {
        t.Edit10 = textoSimples(Arredonda2(decimal(pedido, "pvdesc") / liquido * Decimal(100)));
        return t;
    }
    // Items without list price: no percentage rather than a division by zero.
    const Decimal brutoMostrado = valorDe(t.Edit11);
    const Decimal p =
        brutoMostrado.isZero() ? Decimal() : (decimal(pedido, "pvdesc") / brutoMostrado * Decimal(100)).round(2);
    t.Edit10 = p.format(u"#,##0.00");
    return t;
}

ItemExistentePV VerificaItemExistentePV(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s,
                                        const ContextoItemPV &c, TotaisItensPV *totais)
{
    if (e.EditCodPro.trimmed().isEmpty())
        return ItemExistentePV::Novo;
    const int produto = valorDe(e.EditCodPro).toInt();
    const int segmento = valorDe(e.EditEmb).toInt();
    // A product and packaging not on the order is new; the retail screen marks it so that loading
    // prices it.
    if (!itens->Locate(QStringLiteral("pviprocod;pviuvessegcod"), QVariantList{produto, segmento})) {
        if (!c.aprovacao)
            s.novoItem = true;
        return ItemExistentePV::Novo;
    }
    // The user chooses to change, delete or cancel; any answer other than mrAlterar or mrExcluir
    // counts as a cancel and clears the entry.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        const Decimal vv = decimal(itens, "pvivv");
        const Decimal vvate = decimal(itens, "pvivvate");
        e.EditEmb = campo(itens, "pviuvessegcod")->AsString();
        e.EditVUn = textoSimples(decimal(itens, "pvivunit"));
        e.EditPromocao = campo(itens, "pvipopcod")->AsString();
        e.EditQtde = textoSimples(decimal(itens, "pviqtde"));
        if (c.aprovacao) {
            // The loading that follows prices the product from the book
            // again: only the packaging and the quantity survive.
            e.EditValor = vv.format(u"#0.00");
            e.EditVunvend = vvate.format(u"#0.00");
            e.EditDesconto = percentualDesconto(vv, vvate).format(u"#0.00");
            return ItemExistentePV::Alterar;
        }
        // The divisor is read again for the retail screen, from the current company's packaging.
        s.uvediv = ValorDecimal(RetornaValor(QStringLiteral("select uvediv from uve where uveestempparcod=:0 and "
                                                            "uveestprocod =:1 and uvessegcod =:2"),
                                             QVariantList{CodigoEmpresa, produto, segmento}));
        // Without a positive divisor the unit value is the sale price itself.
        e.Edit_Vl_Unidade_div = (s.uvediv > Decimal() ? vvate / s.uvediv : vvate).format(u"#,##0.0000");
        e.EditValor = vv.format(u"#,##0.0000");
        e.EditVunvend = textoSimples(vvate);
        // The discount is the stored per-unit discount over the list price: 2 on 20 shows 10,0000.
        e.EditDesconto = (vv.isZero() ? Decimal() : decimal(itens, "pvivdesc") / vv * Decimal(100)).format(u"#,##0.0000");
        e.EditCesta = campo(itens, "pvi_cesta_id")->AsString();
        // novoItem false keeps the loading that follows from repricing the item.
        s.novoItem = false;
        s.alterando = true;
        return ItemExistentePV::Alterar;
    }
    if (escolha == QLatin1String("mrExcluir")) {
        const Decimal quantidade = decimal(itens, "pviqtde");
        if (!c.aprovacao) {
            // Both weights are rounded to four decimals before the subtraction.
            define(pedido, "pvpesob", decimal(pedido, "pvpesob").round(4) - decimal(itens, "pvipesob").round(4));
        } else {
            const Decimal pesoBruto =
                ValorDecimal(RetornaValor(QStringLiteral("select uvepesob from uve where uveestempparcod=:0 and "
                                                         "uveestprocod=:1 and uvessegcod=:2"),
                                          QVariantList{campo(itens, "pvipvempparcod")->AsInteger(), produto, segmento}));
            // The approval screen takes the weight from the packaging again, as quantity times
            // gross weight.
            s.pesoPedido = s.pesoPedido.round(4) - (quantidade * pesoBruto).round(4);
        }
        // The order's value loses the row's quantity times its sale price before the row is
        // deleted.
        define(pedido, "pvvt", decimal(pedido, "pvvt") - quantidade * decimal(itens, "pvivvate"));
        if (c.disponiveis)
            ZeraDisponivel(*c.disponiveis, produto, segmento);
        itens->Delete();
        define(pedido, "pvqtdetitens", decimal(pedido, "pvqtdetitens") - Decimal(1));
        if (!c.aprovacao) {
            // The served totals replace what TotalizaPedido set.
            TotalizaPedidoPV(pedido, itens);
            const TotaisItensPV t = AtualizaTotaisPedidoPV(pedido, itens);
            // totais may be null when the caller does not need the panel.
            if (totais)
                *totais = t;
        }
        LimpaEntradaPV(e, c.aprovacao);
        return ItemExistentePV::Excluido;
    }
    // A cancel leaves the order untouched but clears the entry.
    LimpaEntradaPV(e, c.aprovacao);
    return ItemExistentePV::Cancelado;
}

}  // namespace kv
