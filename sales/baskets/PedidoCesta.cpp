/*
 * The basket sales order's arithmetic and look-ups: the row discount and unit value, the order
 * discount spread over the rows' sale prices, a basket row split into priced items, the price of a
 * packaging from f_preco with its stock, and the statements and checks of the header fields.
 * Amounts go to cents with halves to even through centavosPC. Both the split and the discount
 * round each value to cents first and then hand what is left to a single row or item, whose price
 * then gets enough decimals from PrecoDoValorCesta to give its value back. Look-ups run in the
 * current company (CodigoEmpresa).
 */
#include "sales/baskets/PedidoCesta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

#include <QVariantList>

namespace kv {

namespace {

// Halves go to the even cent: 2.345 becomes 2.34 and 2.355 becomes 2.36.
Decimal centavosPC(const Decimal &v)
{
    return v.round(2, Rounding::HalfEven);
}

Decimal valorPC(const QVariant &v)
{
    return ValorDecimal(v);
}

} // namespace

Decimal ValorDescontoCesta(const LinhaCestaPedido &l)
{
    // Negative when the sale price is above the table price.
    return l.vltab - l.vlven;
}

std::optional<Decimal> PercDescCesta(const LinhaCestaPedido &l)
{
    // The percentage is taken against the sale price, e.g. table 110.00 and sale 100.00 give
    // 10.00; a sale price of 0 or below would be a divisor of zero, so no percentage.
    if (l.vlven <= Decimal())
        return std::nullopt;
    return centavosPC(ValorDescontoCesta(l) / l.vlven * Decimal(100));
}

Decimal ValorUnitarioCesta(const LinhaCestaPedido &l)
{
    // E.g. 30.00 for a packaging of 12 gives 2.50; a multiple of 0 or below leaves the packaging's
    // price as it is.
    return l.mult > Decimal() ? centavosPC(l.vlven / l.mult) : l.vlven;
}

Decimal DescontoAplicadoCesta(const Decimal &valorProduto, const Decimal &valorVenda)
{
    // E.g. product 50.00 sold at 45.00 gives 10.00, sold at 55.00 gives -10.00; a product without
    // value gives 0 rather than dividing by it.
    if (valorProduto <= Decimal())
        return Decimal();
    return centavosPC((valorProduto - valorVenda) * Decimal(100) / valorProduto);
}

Decimal VendaDoDescontoCesta(const Decimal &valorProduto, const Decimal &descontoAplicado)
{
    // The inverse of DescontoAplicadoCesta: 50.00 with 10 gives 45.00, with -10 gives 55.00.
    return centavosPC(valorProduto * (Decimal(1) - descontoAplicado / Decimal(100)));
}

QString RecusaAumentoCesta(const Decimal &descontoAplicado, const Decimal &valorProduto, const Decimal &percDescLivro,
                           const Decimal &percAumLivro)
{
    // Only an increase (a negative discount) larger than the book's increase percentage is
    // refused: -15 against 10 refuses, -8 passes, and any discount passes here.
    if (descontoAplicado >= Decimal() || descontoAplicado.abs() <= percAumLivro)
        return {};
    // E.g. product 50.00 with book discount 5 and increase 10 shows a minimum of 47.50 and a
    // maximum of 55.00.
    const Decimal minimo = centavosPC(valorProduto * (Decimal(1) - percDescLivro / Decimal(100)));
    const Decimal maximo = centavosPC(valorProduto * (percAumLivro / Decimal(100) + Decimal(1)));
    return QStringLiteral("Aumento não permitido.\r\nVl. Min. : ") + minimo.format(u"#,##0.00")
           + QStringLiteral("\r\nVl. Max. : ") + maximo.format(u"#,##0.00");
}

Decimal PrecoDoValorCesta(const Decimal &valor, const Decimal &qtde)
{
    // The invoice takes quantity × price to cents: the price keeps the
    // decimals that give this value back.
    Decimal preco;
    // The first number of decimals whose product rounds back to the value wins: 100.00 over 300
    // fails at 4 (0.3333 × 300 = 99.99) and passes at 5 (0.33333 × 300 = 99.999, 100.00). If none
    // up to 10 does, the 10-decimal quotient is returned.
    for (int casas = 4; casas <= 10; ++casas) {
        preco = valor.divide(qtde, casas);
        if (centavosPC(qtde * preco) == valor)
            break;
    }
    return preco;
}

void RateiaLinhaCesta(const Decimal &valorLinha, QList<ItemRateioCesta> &itens)
{
    // The items' table value, Σ quantity × table price, is the base each item's share of the row
    // value is scaled by.
    Decimal tabela;
    for (const ItemRateioCesta &i : itens)
        tabela += i.qtde * i.vltab;
    Decimal soma;
    for (ItemRateioCesta &i : itens) {
        // E.g. one item of quantity 3 and table price 10.00 with a row value of 20.00: 10 × 20 ÷
        // 30 gives 6.67 and a value of 20.01, leaving -0.01. A zero table value prices every item
        // at 0, so the whole row value becomes the leftover.
        i.vlven = tabela > Decimal() ? centavosPC(i.vltab * valorLinha / tabela) : Decimal();
        i.vltotal = centavosPC(i.qtde * i.vlven);
        soma += i.vltotal;
    }
    const Decimal resto = valorLinha - soma;
    if (resto.isZero())
        return;
    // In the example the item takes 20.01 - 0.01 = 20.00 and its price becomes 6.6667. An item of
    // no quantity cannot derive a price, and one whose value would fall below 0 cannot take a
    // negative leftover.
    for (ItemRateioCesta &i : itens) {
        if (i.qtde <= Decimal() || i.vltotal + resto < Decimal())
            continue;
        i.vltotal += resto;
        i.vlven = PrecoDoValorCesta(i.vltotal, i.qtde);
        return;
    }
    // Reached only with a leftover other than zero and no item able to take it, e.g. every item of
    // quantity 0; nothing above has been undone, so the items keep the prices just set.
    throw Exception(QStringLiteral("Os itens da cesta não somam o valor da cesta: nenhum item com quantidade "
                                   "para receber a diferença de ")
                    + resto.format(u"#,##0.00") + QStringLiteral("."));
}

Decimal ValorLinhaCesta(const LinhaCestaPedido &l)
{
    // E.g. 3 × 6.6667 = 20.0001 gives 20.00, which is why a price may keep more than two decimals.
    return centavosPC(l.qtde * l.vlven);
}

TotaisCesta TotalizaCestas(const QList<LinhaCestaPedido> &linhas)
{
    TotaisCesta t;
    // Every row counts as fully served, so the served total equals the subtotal; volumes adds
    // quantities whatever the packaging.
    for (const LinhaCestaPedido &l : linhas) {
        const Decimal valor = ValorLinhaCesta(l);
        t.subtotal += valor;
        t.atendido += valor;
        t.volumes += l.qtde;
    }
    return t;
}

namespace {

// Every row's price becomes its table price less the percentage; when the
// rows no longer add up to the order's total, the first row's value takes
// the difference and its price the decimals that give that value back, so
// that the rows' values (what the items are priced from) add up to the
// total to the cent.
void espalhaDescontoPC(QList<LinhaCestaPedido> &linhas, const Decimal &percentual, const Decimal &vltotal)
{
    Decimal soma;
    for (LinhaCestaPedido &l : linhas) {
        // E.g. table 40.00 less 12.5% gives 35.00; the price comes from the table price, so
        // applying a discount twice does not compound it.
        l.vlven = centavosPC(l.vltab - l.vltab * percentual / Decimal(100));
        soma += ValorLinhaCesta(l);
    }
    // E.g. two rows of quantity 1 and table 0.05 at 50%: each price 0.025 goes to 0.02, the sum
    // 0.04 misses the total 0.05, and the first row's price becomes 0.0300. A first row of
    // quantity 0 or below takes no difference, and the rows may then not add up.
    if (!linhas.isEmpty() && soma != vltotal && linhas.first().qtde > Decimal()) {
        LinhaCestaPedido &primeira = linhas.first();
        primeira.vlven = PrecoDoValorCesta(ValorLinhaCesta(primeira) + vltotal - soma, primeira.qtde);
    }
}

} // namespace

DescontoPedidoCesta AplicaDescontoPercentualCesta(QList<LinhaCestaPedido> &linhas, const Decimal &subtotal,
                                                  const Decimal &percentual)
{
    DescontoPedidoCesta d;
    // No rows give an empty result with no refusal text, and nothing changes.
    if (linhas.isEmpty())
        return d;
    if (percentual >= Decimal(100)) {
        d.recusa = QStringLiteral("Só é possível conceder um desconto menor que 100%");
        return d;
    }
    if (percentual < Decimal()) {
        d.recusa = QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido");
        return d;
    }
    d.percentual = percentual;
    // E.g. subtotal 200.00 at 7.5% gives a discount of 15.00 and a total of 185.00.
    d.vldesc = centavosPC(percentual * subtotal / Decimal(100));
    d.vltotal = subtotal - d.vldesc;
    espalhaDescontoPC(linhas, percentual, d.vltotal);
    return d;
}

DescontoPedidoCesta AplicaDescontoValorCesta(QList<LinhaCestaPedido> &linhas, const Decimal &subtotal,
                                             const Decimal &valor)
{
    DescontoPedidoCesta d;
    if (linhas.isEmpty()) {
        d.recusa = QStringLiteral("Não há nenhum valor a ser descontado");
        return d;
    }
    // A negative value would raise the order: refused like a discount that
    // takes the whole value.
    if (subtotal <= valor || valor < Decimal()) {
        d.recusa = QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido");
        return d;
    }
    d.vldesc = centavosPC(valor);
    // E.g. 10.00 off 30.00 shows 33.33, while the rows are priced at the unrounded 33.333…% so
    // that their values come to 20.00.
    d.percentual = centavosPC(d.vldesc / subtotal * Decimal(100));
    d.vltotal = subtotal - d.vldesc;
    espalhaDescontoPC(linhas, d.vldesc / subtotal * Decimal(100), d.vltotal);
    return d;
}

std::optional<PrecoCestaPedido> PrecoProdutoCesta(int livro, int rca, int cliente, int plano, int cobranca,
                                                  int produto, int embalagem)
{
    // Every term is bound; the available column is the stock less blocked, reserved, divergent and
    // pending quantities, expressed in packagings by dividing by the multiple, and 0 when the
    // stock row gives none.
    auto q = AbreConsulta(
        QStringLiteral(R"(select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab, fprpromcod, fprmens,
 coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-coalesce(estqtdediverg,0)-coalesce(estqtdepend,0)),0)/uvemult as estqtdedisp,
 uvedivunit, uvemult, estcustocompra, estcustoreal, fprvltab, appsigla
 from pro
 join est on estprocod = procod and estempparcod = cast(:0 as integer)
 join uve on uveprocod = procod and uvedispven = 'S'
 left join app on estappcod = appcod
 join f_preco(cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), cast(:4 as integer), cast(:5 as integer)) as preco
   on procod = fprprocod and uvecod = fprembcod
 where fprprocod = :6 and fprembcod = :7)"),
        QVariantList{CodigoEmpresa, livro, rca, cliente, plano, cobranca, produto, embalagem});
    // No row when the book does not price this packaging, the packaging is not sellable or the
    // product has no stock row in the company.
    if (q->Eof())
        return std::nullopt;
    QVariantList v;
    for (int i = 0; i < q->FieldCount(); ++i)
        v << q->Fields()[i]->Value();
    PrecoCestaPedido p;
    // Columns 0 and 2 are rounded to cents in the statement; column 12 is the same table price
    // unrounded.
    p.vltabArredondado = valorPC(v.value(0));
    p.percDescTab = valorPC(v.value(1));
    p.vlvenArredondado = valorPC(v.value(2));
    p.percDesc = valorPC(v.value(3));
    p.percAum = valorPC(v.value(4));
    p.promocao = v.value(5).toInt();
    p.mensagem = v.value(6).toString();
    p.estoqueDisponivel = valorPC(v.value(7));
    p.divUnit = valorPC(v.value(8));
    p.mult = valorPC(v.value(9));
    p.custoCompra = valorPC(v.value(10));
    p.custoReal = valorPC(v.value(11));
    p.vltab = valorPC(v.value(12));
    p.appsigla = v.value(13).toString().trimmed();
    return p;
}

ProdutoCesta ProcuraProdutoCesta(const QString &modo, const QString &texto, const QString &clausulaRCA)
{
    // The typed text is a parameter in every mode; by code it must be a number.
    QString condicao = QStringLiteral("procod = cast(:0 as integer)");
    // Set only for a barcode, so that the packaging count covers just that barcode.
    QString barras;
    if (modo == QLatin1String("Ref.")) {
        condicao = QStringLiteral("proref = Cast(:0 as VarChar(254)) ");
    } else if (modo == QLatin1String("C.B.")) {
        condicao = QStringLiteral("uvecodbar= Cast(:0 as VarChar(254)) ");
        barras = QStringLiteral(" and u2.uvecodbar = Cast(:0 as VarChar(254))");
    } else {
        // Any mode other than "Ref." and "C.B." is a search by code: the statement casts the text
        // to integer, so text that is not a whole number gives an empty product (code 0) without
        // querying.
        bool ok = false;
        texto.toInt(&ok);
        if (!ok)
            return {};
    }
    // The company code, the representative's join text and the condition go into the statement as
    // text; only the typed value is bound, twice in a list when the barcode condition uses it a
    // second time. Only the first match is read.
    auto q = AbreConsulta(
        QStringLiteral("select prodes, uvecod, uvedes, (select count(*) from uve u2 where u2.uveprocod = procod and "
                       "u2.uvedispven = 'S'%1) as qtde, procod, proembmaster, uveun from pro join uve on uveprocod = "
                       "procod and uvedispven = 'S' join est on estprocod = procod and estempparcod = %2 and "
                       "estdispven = 'S' %3 where %4 limit 1")
            .arg(barras)
            .arg(CodigoEmpresa)
            .arg(clausulaRCA, condicao),
        barras.isEmpty() ? QVariant(texto) : QVariant(QVariantList{texto, texto}));
    ProdutoCesta p;
    // No match leaves the product at 0, which is how callers see "not found".
    if (q->Eof())
        return p;
    p.descricao = q->Fields()[0]->AsString();
    p.embalagem = q->Fields()[1]->AsInteger();
    p.embalagemDes = q->Fields()[2]->AsString();
    p.embalagens = q->Fields()[3]->AsInteger();
    p.produto = q->Fields()[4]->AsInteger();
    p.master = q->Fields()[5]->AsString();
    p.unidade = q->Fields()[6]->AsString();
    return p;
}

ProdutoCesta ProdutoEmbalagemCesta(int produto, int embalagem)
{
    // The product and packaging are kept as given even when no row is found; the descriptions are
    // then empty.
    const QVariantList v = RetornaValor(QStringLiteral("select prodes,uvedes,uveun,proembmaster from pro join uve on "
                                                       "uveprocod = procod where uvecod=:0 and procod=:1"),
                                        QVariantList{embalagem, produto})
                               .toList();
    ProdutoCesta p;
    p.produto = produto;
    p.embalagem = embalagem;
    p.descricao = v.value(0).toString();
    p.embalagemDes = v.value(1).toString();
    p.unidade = v.value(2).toString();
    p.master = v.value(3).toString();
    return p;
}

Decimal PesoBrutoEmbalagemCesta(int produto, int embalagem)
{
    return valorPC(RetornaValor(QStringLiteral("select uvepesobruto from uve where uveprocod=:0 and uvecod=:1"),
                                QVariantList{produto, embalagem}));
}

QString DescricaoProdutoCesta(int produto)
{
    return RetornaValor(QStringLiteral("select prodes from pro where procod=:0 "), produto).toString();
}

QString RecusaEntradaCesta(const EntradaCesta &e, const QList<LinhaCestaPedido> &linhas)
{
    // The checks run in this order and the first failure is the answer.
    if (e.produto <= 0)
        return QStringLiteral("Informe o produto.");
    if (e.embalagem <= 0)
        return QStringLiteral("Informe a embalagem de venda.");
    if (e.valorProduto <= Decimal())
        return QStringLiteral("Este produto está sem valor para venda. Escolha outro produto.");
    if (e.vendaVazia && e.descontoVazio)
        return QStringLiteral("Informe o valor ou o desconto do produto.");
    const QString aumento = RecusaAumentoCesta(e.descontoAplicado, e.valorProduto, e.percDescLivro, e.percAumLivro);
    if (!aumento.isEmpty())
        return aumento;
    // The stock lock applies only to an operation kind other than "C" and only when the
    // configuration asks for it.
    if (e.tipoOperacao.trimmed() != QLatin1String("C") && e.quantidade > e.estoque && e.travaSemEstoque)
        return QStringLiteral("Essa quantidade é maior que a quantidade disponivel.");
    if (!e.quantidadeFracionada && e.quantidadeTemVirgula)
        return QStringLiteral("O sistema está configurado para utilizar somente quantidades inteiras.\r\n"
                              "Não é permitido inserir valores fracionados!\r\n"
                              "Se você deseja trabalhar com quantidades fracionadas vá em: \r\n"
                              "Parâmetros -> Parâmetros, na aba Pedidos de venda e marque a opção "
                              "\"usar quantidade fracionada.\" ");
    if (e.quantidade <= Decimal())
        return QStringLiteral("A quantidade deve ser maior que zero!");
    // Without cuts, a product needs positive stock that covers the quantity, whatever the
    // operation kind.
    if (!e.usaCortes) {
        if (e.estoque <= Decimal())
            return QStringLiteral("Este produto precisa ter estoque!");
        if (e.estoque < e.quantidade)
            return QStringLiteral("Estoque insuficiente!");
    }
    // Only one basket per order: any row of another product or packaging refuses, while a repeat
    // of the same product and packaging passes.
    for (const LinhaCestaPedido &l : linhas)
        if (l.produto != e.produto || l.embalagem != e.embalagem)
            return QStringLiteral("O pedido cesta Básica pode possuir apenas uma cesta.");
    return {};
}

// --- header

SqlCampoCesta SqlRCACesta(int cliente)
{
    // Without a customer, any active representative; with one, its main representative and its
    // alternatives from clirca, labelled PRINCIPAL and ALTERNATIVO. The customer code is written
    // into the text and the typed value is bound as :0.
    if (cliente <= 0)
        return {QStringLiteral("select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod"),
                QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CNPJCPF from par join rca on "
                               "cast(pardes as varchar(254)) like :0 and parsit='A' and rcaparcod=parcod order by "
                               "pardes")};
    const QString c = QString::number(cliente);
    const QString uniao =
        QStringLiteral("select rcaparcod, pardes, parcnpjcpf, 'PRINCIPAL' as sta from cli join rca on "
                       "rcaparcod = clircaparcod join par on parcod = rcaparcod and parsit = 'A' where cliparcod = %1 "
                       "union select rcaparcod, pardes, parcnpjcpf, 'ALTERNATIVO' from clirca join rca on "
                       "rcaparcod = clircarcaparcod join par on parcod = rcaparcod and parsit = 'A' where "
                       "clircacliparcod = %1")
            .arg(c);
    return {QStringLiteral("select pardes, parcnpjcpf as CNPJ_CPF, sta from (%1) r where rcaparcod = :0").arg(uniao),
            QStringLiteral("select rcaparcod, pardes as Descrição, parcnpjcpf as CNPJ_CPF, sta from (%1) r where "
                           "cast(pardes as varchar(254)) like :0 order by pardes")
                .arg(uniao)};
}

SqlCampoCesta SqlClienteCesta(int rca)
{
    // Without a representative, any active customer; with one, the customers linked to it directly
    // or through clirca.
    if (rca <= 0)
        return {QStringLiteral("select pardes from par join cli on cliparcod = parcod and parsit='A' where "
                               "cliparcod = :0"),
                QStringLiteral("select cliparcod, pardes as Descrição, parcnpjcpf as CNPJCPF, parfan as Fantasia, "
                               "mundes as Municipio, cliruaent as Logradouro, clibaient as Bairro, clibloq from par "
                               "join cli on cliparcod = parcod and parsit='A' left join mun on muncod=parmuncod where "
                               "cast(pardes as varchar(254)) like :0 order by pardes")};
    const QString uniao =
        QStringLiteral("select cliparcod, pardes, parcnpjcpf, parfan, clibloq from cli join par on parcod = cliparcod "
                       "and parsit = 'A' where clircaparcod = %1 union select cliparcod, pardes, parcnpjcpf, parfan, "
                       "clibloq from clirca join cli on cliparcod = clircacliparcod join par on parcod = cliparcod "
                       "and parsit = 'A' where clircarcaparcod = %1")
            .arg(rca);
    return {QStringLiteral("select pardes from (%1) c where cliparcod = :0").arg(uniao),
            QStringLiteral("select distinct(cliparcod), pardes as Descrição, parcnpjcpf as CNPJCPF, parfan as "
                           "Fantasia, clibloq from (%1) c where cast(pardes as varchar(254)) like :0 order by pardes")
                .arg(uniao)};
}

SqlCampoCesta SqlPlanoCesta(int cliente)
{
    // Plans available whose average term fits the customer's term; a missing term counts as 0 on
    // both sides.
    const QString planos =
        QStringLiteral("from plpg where plpgdisp = 'S' and coalesce(plpgpzmedio,0) <= (select coalesce(clipz,0) from "
                       "cli where cliparcod = %1)")
            .arg(cliente);
    return {QStringLiteral("select plpgdes %1 and plpgcod = :0").arg(planos),
            QStringLiteral("select plpgcod, plpgdes as Descrição %1 and cast(plpgdes as varchar(254)) like :0 order "
                           "by plpgdes")
                .arg(planos)};
}

SqlCampoCesta SqlCobrancaCesta(int cliente)
{
    // The customer's commercial collection types, in its sequence; a boleto type only when the
    // company has a boleto registered for it (tbebolcod above 0).
    const QString tipos =
        QStringLiteral("from clitc join tc on clitctccod = tccod where clitccliparcod = %1 and tccom = 'S' and "
                       "(coalesce(tctdoc,'') <> 'BO' or exists (select 1 from tbe where tbetccod = tccod and "
                       "tbeempparcod = %2 and tbebolcod > 0))")
            .arg(cliente)
            .arg(CodigoEmpresa);
    return {QStringLiteral("select tcdes as Descrição %1 and tccod = :0 order by clitcseq").arg(tipos),
            QStringLiteral("select clitctccod, tcdes as Descrição %1 and cast(tcdes as varchar(254)) like :0 order "
                           "by clitcseq")
                .arg(tipos)};
}

SqlCampoCesta SqlOperacaoCesta(bool possuiCesta, const QString &tipoOperacao, const QString &sufixo)
{
    // The accepted statuses come from FiltroStatusOperacaoPedido for the operation kind and
    // whether the basket row exists; the search is ordered by its second column, the description.
    const QString lista = FiltroStatusOperacaoPedido(tipoOperacao, possuiCesta, 0);
    const QString descricao = QStringLiteral("cast(opnfdes || ' - ' || opnfsta as varchar(254))");
    const QString de = QStringLiteral("from opnf join eol on eolopnfcod = opnfcod and eolempparcod = %1 where "
                                      "opnfsit = 'A' and opnfsta in %2 and opnfnat = 'S' ")
                           .arg(CodigoEmpresa)
                           .arg(lista);
    return {QStringLiteral("select %1 as Descrição %2 and opnfcod = :0 %3").arg(descricao, de, sufixo),
            QStringLiteral("select opnfcod, %1 as Descrição %2 and %1 like :0 %3 order by 2").arg(descricao, de, sufixo)};
}

QString ClausulaProdutosRCACesta(int rca)
{
    // A representative without a product list has no restriction, so the product search joins
    // nothing.
    if (!ExisteRegistro(QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"), rca))
        return {};
    return QStringLiteral("join rcapro on rcaproprocod = procod                and rcaprorcaparcod = ")
           + QString::number(rca);
}

ClienteCesta LeClienteCesta(int cliente)
{
    ClienteCesta c;
    const ClientePedido p = LeClientePedido(cliente);
    c.documento = p.documento;
    c.fantasia = p.fantasia;
    c.plano = p.plano;
    c.planoDes = p.planoDescricao;
    c.negociacao = p.negociacao.trimmed() == QLatin1String("S");
    // Pending only when the automatic block is set and a financial pending reason is found; the
    // plain block flag marks the customer blocked only when it is not already pending.
    if (p.bloqueioAutomatico.trimmed() == QLatin1String("S")) {
        c.motivo = PendenciaFinanceiraCliente(cliente, DiasAtrasoEmpresa(CodigoEmpresa), true);
        if (!c.motivo.isEmpty())
            c.situacao = ClienteCesta::Pendente;
    }
    if (c.situacao == ClienteCesta::Livre && p.bloqueado.trimmed() == QLatin1String("S"))
        c.situacao = ClienteCesta::Bloqueado;
    // The customer's first collection type, as registered.
    const QVariantList tc = RetornaValor(QStringLiteral("select clitctccod, tcdes from clitc join tc on clitctccod = "
                                                        "tccod where clitccliparcod = :0 and clitcseq = 1"),
                                         cliente)
                                .toList();
    c.cobranca = tc.value(0).toInt();
    c.cobrancaDes = tc.value(1).toString();
    c.limite = valorPC(RetornaValor(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente));
    // The limit as registered beside what LimiteDisponivel gives for the customer.
    c.disponivel = LimiteDisponivel(cliente, 0);
    return c;
}

QString AvisoMinimoBoletoCesta(int cobranca, int cliente, int plano)
{
    // Collection types other than boleto give no notice.
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca).toString().trimmed()
        != QLatin1String("BO"))
        return {};
    // The boleto expense of the customer for each instalment of the plan.
    const Decimal minimo =
        valorPC(RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod=:0"), cliente))
        * Decimal(NumeroParcelasPlanoPagamento(plano));
    // E.g. an expense of 2.50 over a plan of 3 instalments shows 7.50; no expense gives no notice.
    return minimo > Decimal() ? TextoMinimoBoleto(minimo) : QString();
}

} // namespace kv
