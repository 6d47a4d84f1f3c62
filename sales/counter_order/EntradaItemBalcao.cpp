/*
 * Adapts the order entry's item row to the counter order. It adds a calculated debit/credit column
 * to the items dataset, computes the line's final value with the server's ST, and can route the
 * product search through a screen-supplied dialog. It also runs the counter's item checks in a
 * fixed order: required fields, discount and increase limits, and store stock locks. ValidaItem
 * stores the typed quantity in m_quantidade, which VerificaEstoqueDisponivel and
 * ValidaTravaEstoque read later. The two lock checks differ in their sources: VerificaTravaEstoque
 * uses the header's pvsta and the conf flags as they are now, while ValidaTravaEstoque uses
 * StatusGravado and Pedido.Config.
 */
#include "sales/counter_order/EntradaItemBalcao.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/DescontoConcedido.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TPoliticaPVI.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"

#include <algorithm>

namespace kv {

namespace {

// Any text that is not a whole number, including an empty one, reads 0.
int codigoProduto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The base configuration runs first, so its fields exist before the column is added. The field is
// added only when missing, so calling this twice adds no duplicate.
void EntradaItemBalcao::ConfiguraItensBalcao(TQuery &itens, TUpdateSQL &atualizacao)
{
    ConfiguraItens(itens, atualizacao);
    TField *f = itens.FindField(QStringLiteral("vldebcred"));
    if (!f)
        f = itens.AddField(QStringLiteral("vldebcred"), ftFloat, fkCalculated);
    f->SetDisplayLabel(QStringLiteral("Vl Déb/Créd"));
    f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The earlier handler is captured and called first so that the base's calculated fields are
    // still filled. Assigning the lambda alone would drop them.
    const auto linha = itens.OnCalcFields;
    itens.OnCalcFields = [linha](TDataSet *d) {
        if (linha)
            linha(d);
        const auto v = [d](const char *c) { return d->FieldByName(QString::fromLatin1(c))->AsDecimal(); };
        // Example: loaded 3, table value 10.00, sale value 9.50 gives 30.00 − 28.50 = 1.50.
        const Decimal carregada = v("pviqtdeatecar");
        d->FieldByName(QStringLiteral("vldebcred"))->SetAsDecimal(carregada * v("pvivltab") - carregada * v("pvivlven"));
    };
}

void EntradaItemBalcao::CalculaImpostosItem()
{
    // When the typed fields do not read cleanly, the final value stays as it was.
    if (!DigitadosLegiveis())
        return;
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

bool EntradaItemBalcao::BuscaProduto(const QString &campo, const QString &texto)
{
    if (!AbreBusca)
        return EntradaItemPV::BuscaProduto(campo, texto);
    // This is cleared before the dialog opens. The query is passed only when a row was taken and
    // the search module exists; otherwise nullptr is passed. The second argument says whether any
    // text was typed.
    m_precoDaBusca = false;
    const bool escolhido = AbreBusca(campo, texto);
    return TomaProdutoDaBusca(escolhido && DMPVBalcaoBuscaPro ? &DMPVBalcaoBuscaPro->QueryPro : nullptr,
                              !texto.isEmpty());
}

void EntradaItemBalcao::SaiValorVenda()
{
    if (!DigitadosLegiveis())
        return;
    // With no product, or with a product value of 0 or less, leaving the field changes nothing.
    if (Entrada.ProCod.trimmed().isEmpty() || TextoParaValor(Entrada.VlProduto) <= Decimal())
        return;
    // An emptied sale value becomes "0" so the base's exit handler recomputes from a number.
    if (Entrada.VlVenda.trimmed().isEmpty())
        Entrada.VlVenda = QStringLiteral("0");
    EditVlVendaExit(true);
}

void EntradaItemBalcao::SaiPercentualAplicado()
{
    if (!DigitadosLegiveis())
        return;
    if (Entrada.ProCod.trimmed().isEmpty() || TextoParaValor(Entrada.VlProduto) <= Decimal())
        return;
    if (Entrada.PercDescAplicado.trimmed().isEmpty())
        Entrada.PercDescAplicado = QStringLiteral("0");
    EditPercDescAplicadoKeyUp(true);
    // The final value is recomputed here after the percentage has set the sale value.
    CalculaImpostosItem();
}

namespace {

const QString kLoja1 = QStringLiteral("Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).");
const QString kLoja2 = QStringLiteral("Estoque Loja II insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).");

// The store-lock refusal of the operation's kind for a quantity; empty when
// none. Both stores failing under 'GC' give the store-2 text.
QString recusaLojas(const QString &tipo, const Decimal &quantidade, const Decimal &loja1, const Decimal &loja2,
                    bool trava1, bool trava2)
{
    // A lock counts only when it is on. Example: quantity 5 with store 1 at 3 and its lock on
    // gives falta1.
    const bool falta1 = trava1 && quantidade > loja1;
    const bool falta2 = trava2 && loja2 < quantidade;
    if (tipo == QLatin1String("C"))
        return falta2 ? kLoja2 : QString();
    if (tipo == QLatin1String("G"))
        return falta1 ? kLoja1 : QString();
    // Under 'GC' store 2 is tested first. Example: quantity 5, store 1 at 3, store 2 at 10, both
    // locks on: only falta1 holds, so the store-1 text is returned.
    if (tipo == QLatin1String("GC"))
        return falta2 ? kLoja2 : falta1 ? kLoja1 : QString();
    return QString();
}

} // namespace

bool EntradaItemBalcao::ValidaItem()
{
    // The request code is cleared before each validation.
    m_requisicao = 0;
    ConfereDigitados();
    const struct {
        const QString &texto;
        const char *mensagem;
        CampoPedidoPV campo;
    } obrigatorios[] = {
        {Entrada.ProCod, "Informe o produto.", CampoPedidoPV::ProCod},
        // The packaging's and the product value's edits are read-only: the
        // product's takes the focus.
        {Entrada.UVECod, "Informe a embalagem de venda.", CampoPedidoPV::ProCod},
        {Entrada.VlProduto, "Este produto está sem valor para venda. Escolha outro produto.", CampoPedidoPV::ProCod},
        {Entrada.VlVenda, "Informe o valor ou o desconto do produto.", CampoPedidoPV::VlVenda},
    };
    // Each text must read above 0; otherwise the check raises with its message and the field to
    // focus. An unreadable product code reads 0 and fails the same way.
    for (const auto &e : obrigatorios)
        if (TextoParaValor(e.texto) <= Decimal())
            throw ErroCampoPV(QString::fromUtf8(e.mensagem), e.campo);

    SequenciaDoItem();
    if (Entrada.PercDescAplicado.trimmed().isEmpty())
        Entrada.PercDescAplicado = QStringLiteral("0");
    // Kept for VerificaEstoqueDisponivel and ValidaTravaEstoque, which read this value rather than
    // the typed text.
    m_quantidade = TextoParaValor(Entrada.Qtde);

    // Without the special authorisation, the order's authorisation setting and the user's answer
    // of 6 lead to a request. Any other answer, or the setting off, raises with the limits
    // detailed.
    if (DescontoNaoPermitido() && !AutorizaDescontoEspecial) {
        if (Pedido.Config.UsaAutorizacaoDesconto
            && Mensagem(QStringLiteral("Não é possível inserir este item com o desconto informado.\r\nGostaria de "
                                       "solicitar uma autorização de desconto para esse produto?"),
                        16)
                   == 6)
            SolicitaAutorizacaoItem();
        else
            throw Exception(QStringLiteral("Desconto não permitido.\r\n") + DetalheDesconto());
    }
    // The increase limit is checked whether or not the discount was authorised.
    if (AumentoNaoPermitido())
        throw ErroCampoPV(QStringLiteral("Aumento não permitido.\r\n") + DetalheDesconto(),
                          CampoPedidoPV::PercDescAplicado);
    // The locks are checked first against the quantity less the reserved stock, and later
    // (ValidaTravaEstoque) against the whole quantity.
    const QString trava = VerificaTravaEstoque();
    if (trava != QLatin1String("OK"))
        throw Exception(trava);
    // Steps 7 to 10: an empty quantity reads 0; whole packages; above 0; the
    // stock the operation moves.
    VerificaQuantidade();
    VerificaSaldoFlexivel();
    ValidaTravaEstoque();
    return true;
}

bool EntradaItemBalcao::DescontoNaoPermitido()
{
    const Decimal p = aplicado();
    // A band code below 1, including an unreadable one, means no quantity-discount band.
    if (codigoProduto(Entrada.DescQtdeCod) < 1) {
        if (TextoParaValor(Entrada.PercDesc) >= p)
            return false;
        const DescontoConcedido d =
            DescontoConcedidoPedido(Pedido.Inteiro("pvcliparcod"), Pedido.Inteiro("pvrcaparcod"),
                                    Pedido.Inteiro("pvplpgcod"), Pedido.Empresa(), Pedido.Codigo());
        // A grant allows the discount only when its code is above 0 and the applied rate does not
        // exceed it. Example: permitted 5, applied 8, grant 10: allowed, and the grant's code is
        // written to the order row.
        if (d.codigo > 0 && p <= d.percentual) {
            Pedido.Define("pvdescpvcod", d.codigo);
            return false;
        }
        return true;
    }
    const Decimal quantidade = TextoParaValor(Entrada.Qtde);
    const FaixaDescontoPV *f = faixa(quantidade);
    // A band code with no band for this quantity is reported and refused.
    if (!f) {
        Mensagem(QStringLiteral("Promoção Desconto por Quantidade informado, mas dados não foram encontrados."), 4);
        return true;
    }
    if (f->taxa >= p)
        return false;
    Mensagem(QStringLiteral("\r\nPromoção Desconto por Quantidade.\r\nDesconto informado maior que o desconto da "
                            "promoção para essa quatidade.\r\nDesconto informado   : ")
                 + Entrada.PercDescAplicado + QStringLiteral("\r\nQuantidade informada : ") + TextoNumero(quantidade)
                 + QStringLiteral("\r\nDesc/Qtde : de ") + TextoNumero(f->de) + QStringLiteral(" à ")
                 + TextoNumero(f->ate) + QStringLiteral(" ") + TextoNumero(f->taxa)
                 + QStringLiteral("% de desconto."),
             4);
    return true;
}

bool EntradaItemBalcao::AumentoNaoPermitido() const
{
    const Decimal p = aplicado();
    // A negative applied rate is an increase. Example: applied −7 with PercAum 5 is refused; −5 is
    // allowed.
    return p < Decimal() && p.abs() > TextoParaValor(Entrada.PercAum);
}

QString EntradaItemBalcao::DetalheDesconto() const
{
    const Decimal permitido = TextoParaValor(Entrada.PercDesc);
    const Decimal produto = TextoParaValor(Entrada.VlProduto);
    const Decimal aumento = TextoParaValor(Entrada.PercAum);
    const QString fim = QStringLiteral("\r\n");
    return fim + QStringLiteral("%Desc.Permitido: ") + TextoFormatado(permitido, "#,##0.00") + fim
           + QStringLiteral("%Desc.Aplicado : ") + TextoFormatado(aplicado(), "#,##0.00") + fim
           + QStringLiteral("Vl.Produto : ") + TextoFormatado(produto, "#,##0.00") + fim + QStringLiteral("Vl.Venda : ")
           + TextoFormatado(TextoParaValor(Entrada.VlVenda), "#,##0.00") + fim + QStringLiteral("Vl.Mín : ")
           + TextoFormatado(produto * (Decimal(1) - permitido / Decimal(100)), "#,##0.00") + fim
           + QStringLiteral("Vl.Máx : ") + TextoFormatado(produto * (Decimal(1) + aumento / Decimal(100)), "#,##0.00");
}

QString EntradaItemBalcao::VerificaTravaEstoque() const
{
    // The header row's current status is tested here, not StatusGravado.
    if (Pedido.Texto("pvsta") == QLatin1String("AP"))
        return QStringLiteral("OK");
    // The locks as the company has them now.
    const QVariantList travas =
        RetornaValor(QStringLiteral("select conftravaprodutosemestoque, conftravaprodutosemestoquecont from conf "
                                    "where confempparcod = :0"),
                     Pedido.Empresa())
            .toList();
    // Example: quantity 10 with 4 reserved compares 6 against the stores. A flag counts only when
    // it reads exactly "S" after trimming.
    const QString recusa = recusaLojas(
        Pedido.Config.TipoEstoque.trimmed(),
        TextoParaValor(Entrada.Qtde) - TextoParaValor(Entrada.EstoqueReservado),
        TextoParaValor(Entrada.EstoqueGerencial), TextoParaValor(Entrada.EstoqueContabil),
        travas.value(0).toString().trimmed() == QLatin1String("S"),
        travas.value(1).toString().trimmed() == QLatin1String("S"));
    return recusa.isEmpty() ? QStringLiteral("OK") : recusa;
}

void EntradaItemBalcao::VerificaEstoqueDisponivel()
{
    const ConfiguracaoPV &c = Pedido.Config;
    // Orders that may be cut skip the availability check.
    if (c.UsaCortes)
        return;
    const QString tipo = c.TipoEstoque.trimmed();
    const Decimal loja1 = TextoParaValor(Entrada.EstoqueGerencial);
    const Decimal loja2 = TextoParaValor(Entrada.EstoqueContabil);
    // Any kind other than 'C', 'G' or 'GC' gives 0 here, so the next check always raises for it.
    // Example: 'GC' with stores at 8 and 5 gives 5; a quantity of 6 then raises "Estoque
    // insuficiente!".
    const Decimal disponivel = tipo == QLatin1String("C")    ? loja2
                               : tipo == QLatin1String("G")  ? loja1
                               : tipo == QLatin1String("GC") ? std::min(loja1, loja2)
                                                             : Decimal();
    if (disponivel <= Decimal())
        throw ErroCampoPV(QStringLiteral("Este produto precisa ter estoque!"), CampoPedidoPV::Qtde);
    if (disponivel < m_quantidade)
        throw ErroCampoPV(QStringLiteral("Estoque insuficiente!"), CampoPedidoPV::Qtde);
}

void EntradaItemBalcao::VerificaEstoqueLinha()
{
    // Order: locks net of reserved stock, then availability, then locks on the whole quantity. The
    // first refusal stops the rest.
    const QString trava = VerificaTravaEstoque();
    if (trava != QLatin1String("OK"))
        throw Exception(trava);
    VerificaEstoqueDisponivel();
    ValidaTravaEstoque();
}

void EntradaItemBalcao::ValidaTravaEstoque() const
{
    // Compares the stored status, so a row saved as a quote skips this check even if the header
    // has since changed.
    if (StatusGravado.trimmed() == QLatin1String("AP"))
        return;
    const ConfiguracaoPV &c = Pedido.Config;
    const QString recusa =
        recusaLojas(c.TipoEstoque.trimmed(), m_quantidade, TextoParaValor(Entrada.EstoqueGerencial),
                    TextoParaValor(Entrada.EstoqueContabil), c.TravaProdutoSemEstoque, c.TravaProdutoSemEstoqueCont);
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

} // namespace kv
