/*
 * Gathers the telesales form's order helpers: defaults for a new order, the search query by access
 * level, discount percentages, the default RCA, the plan and boleto warnings, and repricing. It
 * also covers item entry (context, loading, validation, writing), stock simulation and the
 * justification prerequisites. Most of these work on the order or item dataset passed in and
 * return text that is empty when there is nothing to report. The item-entry helpers share a
 * ContextoItemPV built from the order's current fields.
 */
#include "sales/telesales/PedidoApoio.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "sales/orders/BuscaPedidoVarejo.h"
#include "sales/orders/ChecagemPedido.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

#include <algorithm>

namespace kv {

// Status NC and code 0 until the save draws a code; the totals, price columns, extension, freight
// and insurance start at zero.
void NovoPedidoApoio(TDataSet &pedido, int empresa, const QDateTime &agora)
{
    const auto f = [&pedido](const char *nome) { return pedido.FieldByName(QString::fromLatin1(nome)); };
    f("pvca")->SetAsString(QStringLiteral("CC"));
    f("pvcod")->SetAsInteger(0);
    f("pvopnfcod")->SetAsInteger(213);
    f("pvempparcod")->SetAsInteger(empresa);
    for (const char *zero : {"pvvt", "pvqtdetitens", "pvqtdetitensate", "pvvtate"})
        f(zero)->SetAsInteger(0);
    f("pvclpcod")->SetAsInteger(0);
    f("pvclpcodate")->SetAsInteger(0);
    f("pvsta")->SetAsString(QStringLiteral("NC"));
    f("pvdprog")->SetAsDateTime(agora);
    f("pvdlanc")->SetAsDateTime(agora);
    f("pvclippprorrog")->SetAsInteger(0);
    f("pvacompanhamento")->SetAsString(QStringLiteral("N"));
    f("pvfrete")->SetAsInteger(0);
    f("pv_seguro")->SetAsInteger(0);
}

// Each level sees two statuses; an unknown level returns empty text and adds no status filter.
QString FiltroStatusBuscaApoio(const QString &nivel)
{
    if (nivel == QLatin1String("OR"))
        return QStringLiteral("pvsta in ('NC','AP') ");
    if (nivel == QLatin1String("AC"))
        return QStringLiteral("pvsta in ('AP','CA') ");
    if (nivel == QLatin1String("AP"))
        return QStringLiteral("pvsta in ('CA','AA') ");
    return QString();
}

// The filter sits in the ON clause of the seller join. Example: level "OR" and company 5 give "...
// on pvsta in ('NC','AP')  and pvparcod=ven.parcod ... and pvempparcod=5 order by pvcod", with :0
// as a LIKE pattern on the code cast to text.
QString SQLBuscaPedidoApoio(const QString &nivel, int empresa)
{
    const QString filtro = FiltroStatusBuscaApoio(nivel);
    return QStringLiteral("select pvcod,pvempparcod,cli.pardes as Cliente,cli.parfan as Fantasia,ven.pardes as RCA,"
                          "pvsta,pvvt as Valor,pvdlanc as Lancamento from pv join par as ven on ")
           + (filtro.isEmpty() ? QString() : filtro + QStringLiteral(" and "))
           + QStringLiteral("pvparcod=ven.parcod join par as cli on pvcliparcod=cli.parcod where cast(pvcod as "
                            "varchar(254)) like :0 and pvempparcod=")
           + QString::number(empresa) + QStringLiteral(" order by pvcod");
}

// A table value of zero or less gives "0,00"; approved statuses measure the served value, and the
// others the ordered value.
QString PercentualDescontoApoio(const QString &status, const Decimal &valor, const Decimal &valorAtendido,
                                const Decimal &valorTabela)
{
    if (valorTabela <= Decimal())
        return QStringLiteral("0,00");
    const bool atendido = status == QLatin1String("AA") || status == QLatin1String("MP")
                          || status == QLatin1String("MT") || status == QLatin1String("FN");
    return PercentualDescontoBuscaPV(atendido ? valorAtendido : valor, valorTabela);
}

// The product join is narrowed only for an RCA that has rows in rcapro; otherwise the current join
// is returned unchanged.
QString JuncaoProdutosRCAApoio(int rca, const QString &atual)
{
    if (!ExisteRegistro(QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"), rca))
        return atual;
    return QStringLiteral("join rcapro on rcaproprocod = procod and rcaprouvessegcod = uvessegcod and rcaprorcaparcod = ")
           + QString::number(rca);
}

bool ClienteComprouAntesDoMes(int parceiro, const QDate &hoje, int empresa)
{
    // The cutoff is day 1 of the given month, so only sales invoices not in status EX dated
    // earlier count.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    return ExisteRegistro(QStringLiteral("select nfnum from nf join opnf on opnftopnfcod='VE' and opnfcod=nfopnfcod and "
                                         "(nfsta<>'EX') and nfparcod=:0 and nfdemi<:1 and nfempparcod =:2 limit 1"),
                          QVariantList{parceiro, inicio, empresa});
}

RCAPedidoApoio RCAPadraoPedidoApoio(int parceiro, int usuario, int empresa, const QDate &hoje)
{
    // A customer who bought before this month keeps his registered RCA; otherwise the current user
    // is proposed.
    const int escolhido =
        ClienteComprouAntesDoMes(parceiro, hoje, empresa)
            ? RetornaValor(QStringLiteral("select clircaparcod from cli where cliparcod=:0"), parceiro).toInt()
            : usuario;
    const QVariantList linha =
        RetornaValor(QStringLiteral("select parcod,pardes from par join rca on parcod=:0 and rcaparcod=parcod"),
                     escolhido)
            .toList();
    RCAPedidoApoio r;
    // If the chosen code is not an RCA, the result keeps its default, empty values.
    if (linha.size() == 2) {
        r.codigo = linha.at(0).toInt();
        r.nome = linha.at(1).toString();
    }
    return r;
}

// Returns the message of the first failing check, or empty text when the plan is accepted.
QString RecusaPlanoApoio(int plano, int cliente)
{
    if (!ValidaPrazoMaximoCredito(plano, cliente))
        return QStringLiteral("Prazo maior que o permitido.");
    if (!PlanoAVistaOuComLimite(plano, cliente, 0))
        return QStringLiteral("Sem crédito disponível para compra.");
    return QString();
}

RepriceApoio RecalculaPrecosItensApoio(TDataSet *itens, const QString &canal, int cliente, int livro, int rca,
                                       int plano)
{
    RepriceApoio r;
    // The total comes from repricing; the table value is the sum of quantity × pvivv. Example: a
    // table value of 200 and a total of 180 give a discount of 20 and 10%. The cursor is returned
    // to the first row.
    r.total = RecalculaPrecosPlanoItens(itens, canal, cliente, livro, rca, plano);
    itens->First();
    while (!itens->Eof()) {
        r.tabela += itens->FieldByName(QStringLiteral("pviqtde"))->AsDecimal()
                    * itens->FieldByName(QStringLiteral("pvivv"))->AsDecimal();
        itens->Next();
    }
    itens->First();
    r.desconto = r.tabela - r.total;
    // An order whose items have no table value has no discount percentage.
    if (r.tabela.sign() > 0)
        r.percentual = r.desconto / r.tabela * Decimal(100);
    return r;
}

QString AvisoMinimoBoletoApoio(int cobranca, int plano, int cliente)
{
    // Only charge types of document BO with a positive minimum produce the notice.
    if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca).toString().trimmed()
        != QLatin1String("BO"))
        return QString();
    const Decimal minimo = MinimoBoletoPV(plano, cliente);
    if (minimo.sign() <= 0)
        return QString();
    return TextoMinimoBoleto(minimo);
}

// --- item entry

ContextoItemPV ContextoItemApoio(TDataSet *pedido, const QString &canal, int livro, const Decimal &descontoRCAPedido,
                                 const Decimal &descontoRCAUsuario, const QString &statusOperacao,
                                 const QString &tipoOperacao, const TListaReserva *reservas,
                                 TListaDisponivel *disponiveis)
{
    const auto inteiro = [pedido](const char *nome) {
        return pedido->FieldByName(QString::fromLatin1(nome))->AsInteger();
    };
    ContextoItemPV c;
    c.aprovacao = true;
    // The attendance says nothing about the stock while a product loads.
    c.situacaoAprovada = false;
    c.canal = canal;
    c.cliente = inteiro("pvcliparcod");
    c.plano = inteiro("pvppcod");
    c.livro = livro;
    c.representante = inteiro("pvparcod");
    c.funcionario = CodigoUsuario;
    c.descontoCategoriaRCAPedido = descontoRCAPedido;
    c.descontoCategoriaRCAUsuario = descontoRCAUsuario;
    c.tipoOperacao = statusOperacao;
    c.tipoOperacaoCodigo = tipoOperacao;
    c.statusPedido = pedido->FieldByName(QStringLiteral("pvsta"))->AsString();
    c.reservas = reservas;
    c.disponiveis = disponiveis;
    return c;
}

void CarregaProdutoApoio(TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c)
{
    // Nothing is loaded until both the product and the package are filled.
    if (e.EditCodPro.trimmed().isEmpty() || e.EditEmb.trimmed().isEmpty())
        return;
    CarregaProdutoPV(e, s, c);
    // The approval screen shows the book price beside the promotional one;
    // the attendance sells at the one price, the promotion's when there is one.
    e.EditValor = e.EditVunvend;
    e.EditDesconto = Decimal().format(u"#0.00");
}

bool DescontoAcimaDoLimiteApoio(const TextosItemPV &e, const ContextoItemPV &c)
{
    // A positive per-user limit replaces every other limit. Example: with no user limit, a line
    // limit of 5 and categories of 3 and 7, the limit is 7, so 8 is refused.
    const Decimal desconto = TextoParaValor(e.EditDesconto);
    const Decimal doUsuario = ValorDecimal(
        RetornaValor(QStringLiteral("select usu_desconto from usu where usufunparcod=:0"), c.funcionario));
    if (doUsuario > Decimal())
        return desconto > doUsuario;
    return desconto
           > std::max({TextoParaValor(e.EditDesc), c.descontoCategoriaRCAPedido, c.descontoCategoriaRCAUsuario});
}

bool ValidaItemDigitadoApoio(TextosItemPV &e, const ContextoItemPV &c, int empresaPedido, FocoItemPV *foco)
{
    FocoItemPV nenhum;
    // The caller may pass no focus; a local one then takes the writes.
    FocoItemPV &f = foco ? *foco : nenhum;
    f = FocoItemPV::Nenhum;
    const auto recusa = [&f](const char *mensagem, quint8 tipo, FocoItemPV onde) {
        Mensagem(QString::fromUtf8(mensagem), tipo);
        f = onde;
        return false;
    };
    const struct {
        const QString &texto;
        const char *campo;
        FocoItemPV foco;
    } digitados[] = {{e.EditVunvend, "Valor Venda", FocoItemPV::Vendido},
                     {e.EditDesconto, "Desc. %", FocoItemPV::Desconto},
                     {e.EditQtde, "Quantidade", FocoItemPV::Quantidade}};
    // The three typed values must be numeric before any other check runs; the first that is not
    // sets its focus.
    for (const auto &d : digitados)
        if (!TextoNumerico(d.texto)) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(d.campo)), 4);
            f = d.foco;
            return false;
        }
    if (e.EditCodPro.trimmed().isEmpty())
        return recusa("Informe o produto.", 4, FocoItemPV::Produto);
    if (e.EditEmb.trimmed().isEmpty())
        return recusa("Informe a embalagem de venda.", 4, FocoItemPV::Nenhum);
    if (TextoParaValor(e.EditVUn) <= Decimal())
        return recusa("Este produto está sem valor para venda. Escolha outro produto.", 4, FocoItemPV::Produto);
    // Both empty is refused; after that, each empty one becomes "0" before the quantity and
    // discount checks.
    if (e.EditVunvend.isEmpty() && e.EditDesconto.isEmpty())
        return recusa("Informe o valor ou o desconto do produto.", 4, FocoItemPV::Vendido);
    if (e.EditDesconto.isEmpty())
        e.EditDesconto = QStringLiteral("0");
    if (e.EditQtde.isEmpty())
        e.EditQtde = QStringLiteral("0");
    if (TextoParaValor(e.EditQtde) <= Decimal())
        return recusa("A quantidade deve ser maior que zero!", 8, FocoItemPV::Quantidade);
    if (DescontoAcimaDoLimiteApoio(e, c))
        return recusa("Desconto não permitido.", 4, FocoItemPV::Desconto);
    const int produto = TextoParaValor(e.EditCodPro).toInt();
    // The product must have a commission configured for this RCA's category in the order's
    // company.
    if (!ExisteRegistro(QStringLiteral("Select crceperccom from rca join crce on rcaparcod=:0 and crcecrcod=rcacrcod "
                                       "join est on estprocod=:1 and crcececod=estcecod and crceempparcod=:2"),
                        QVariantList{c.representante, produto, empresaPedido}))
        return recusa("Este produto não pode ser vendido enquanto não se configurar a comissão para a categoria "
                      "deste R.C.A. e deste produto!",
                      8, FocoItemPV::Produto);
    const QVariantList tributacao =
        RetornaValor(QStringLiteral("select estgtcode,estgtcodi from est where estprocod=:0 and estempparcod=:1"),
                     QVariantList{produto, empresaPedido})
            .toList();
    // Both tax codes must be non-zero; a missing stock row gives 0 and is refused.
    if (tributacao.value(0).toInt() == 0 || tributacao.value(1).toInt() == 0)
        return recusa("Este produto não pode ser vendido enquanto não se configurar sua TRIBUTAÇÃO!", 8,
                      FocoItemPV::Produto);
    return true;
}

void GravaItemDigitadoApoio(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s,
                            const ContextoItemPV &c, const QString &bonificacao)
{
    // The bonus quantity is stored on the row just posted; blank text stores zero.
    GravaItemPV(pedido, itens, e, s, c);
    // The approval screen's row has no bonus quantity; the row just posted
    // is still the current one.
    itens->Edit();
    itens->FieldByName(QStringLiteral("pvi_qtde_bon"))
        ->SetAsDecimal(bonificacao.trimmed().isEmpty() ? Decimal() : TextoParaValor(bonificacao));
    itens->Post();
}

// --- stock simulation

QString RecusaSimulacaoApoio(bool editando, const QString &statusOperacao, const QString &statusPedido)
{
    // Simulation is refused while the order is being edited, or once it reserves stock.
    if (editando)
        return QStringLiteral("Não é possivel simular a movimentação de estoque para um pedido que está sendo "
                              "inserido ou alterado!");
    if (PedidoReservaEstoque(statusOperacao, statusPedido))
        return QStringLiteral("Não é possível simular a movimentação de estoque para pedidos que já foram aprovados");
    return QString();
}

void SimulaEstoqueApoio(TDataSet *itens, const QString &statusOperacao, const QString &tipoOperacao,
                        const QString &statusPedido, const TListaReserva &reservas, TListaDisponivel &disponiveis)
{
    const auto valor = [itens](const char *nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
    itens->DisableControls();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const int produto = valor("pviprocod")->AsInteger();
        const int segmento = valor("pviuvessegcod")->AsInteger();
        // The product's free quantity is floored at zero before the item's availability is
        // computed.
        const Decimal disponivel = QtdeDisponivelItem(
            statusOperacao, statusPedido, reservas, disponiveis, produto, segmento, valor("pviuvemult")->AsDecimal(),
            std::max(Decimal(), QtdeDisponivelProduto(statusOperacao, tipoOperacao, produto, segmento)));
        const Decimal pedida = valor("pviqtde")->AsDecimal();
        itens->Edit();
        // Served is the lesser of the ordered and available quantities: 10 ordered with 6
        // available shows 6.
        valor("pviqtdeate")->SetAsDecimal(pedida > disponivel ? disponivel : pedida);
        itens->Post();
    }
    itens->First();
    itens->EnableControls();
}

// Sets every item's served quantity back to 0 and returns the cursor to the first row.
void DesfazSimulacaoApoio(TDataSet *itens)
{
    itens->DisableControls();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->Edit();
        itens->FieldByName(QStringLiteral("pviqtdeate"))->SetAsInteger(0);
        itens->Post();
    }
    itens->First();
    itens->EnableControls();
}

// Returns the first missing selection, checked in this order, or empty text when all are present.
QString RecusaJustificativaApoio(int rca, int cliente, int plano, const QString &produto, const QString &embalagem)
{
    if (rca <= 0)
        return QStringLiteral("Selecione o RCA.");
    if (cliente <= 0)
        return QStringLiteral("Selecione o Cliente.");
    if (plano <= 0)
        return QStringLiteral("Selecione o plano de pagamento.");
    if (produto.trimmed().isEmpty())
        return QStringLiteral("Selecione o Produto.");
    if (embalagem.trimmed().isEmpty())
        return QStringLiteral("Selecione a Embalagem.");
    return QString();
}

} // namespace kv
