#include "sales/orders/GravacaoPedidoVarejo.h"

#include "core/Mensagem.h"
#include "core/RecusaGravacao.h"
#include "core/RotinasBematech.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

#include <QVariantList>

#include <vector>

namespace gravacaopedidovarejo {

using kv::Decimal;

TField *campoPV(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

Decimal decimalPV(TDataSet *ds, const char *nome)
{
    return campoPV(ds, nome)->AsDecimal();
}

// The value of a field in the item row r, without moving the cursor.
Decimal valorLinha(const TDataSet *itens, int r, const char *nome)
{
    return kv::ValorDecimal(itens->ValueAt(r, itens->FieldByName(QString::fromLatin1(nome))));
}

// A line's amount: quantity times unit value, in cents (halves to even).
Decimal emCentavos(const Decimal &quantidade, const Decimal &unitario)
{
    return (quantidade * unitario).round(2, kv::Rounding::HalfEven);
}

// A refusal: its message and the edit to focus. The message is shown once
// the transaction is rolled back, so that nothing stays locked while the
// user reads it; then the post stops silently.
[[noreturn]] void recusa(kv::EstadoGravacaoPV &e, const QString &mensagem, quint8 tipo,
                         kv::FocoGravacaoPV foco = kv::FocoGravacaoPV::Nenhum)
{
    e.foco = foco;
    throw kv::RecusaGravacao(mensagem, tipo);
}

const QString kCodigoRemotoCadastrado = QStringLiteral("Código Remoto já cadastrado.");

// Another live order of the customer has the remote code.
bool codigoRemotoEmUso(int cliente, const QString &codigoRemoto)
{
    return cliente > 0 && !codigoRemoto.trimmed().isEmpty()
           && ExisteRegistro(QStringLiteral("select pvcliparcod,pvcodrem from pv where pvcliparcod=:0 and pvcodrem=:1 "
                                            "and pvsta <> 'EX'"),
                             QVariantList{cliente, codigoRemoto.trimmed()});
}

void valorMinimoPedido(kv::EstadoGravacaoPV &e, TDataSet *pv)
{
    const Decimal minimo = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select cli_valorminped from cli where cliparcod =:0"), campoPV(pv, "pvcliparcod")->AsInteger()));
    if (decimalPV(pv, "pvvt") < minimo)
        recusa(e,
               QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , "
                              "definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido atual:")
                   + minimo.format(u"#,##0.00") + QLatin1Char('.'),
               4);
}

void finalStatus(kv::EstadoGravacaoPV &e, TDataSet *pv)
{
    if (e.situacao == 1) {
        campoPV(pv, "pvsta")->SetAsString(QStringLiteral("AP"));
    } else if (e.aprovacao && e.situacao == 2) {
        campoPV(pv, "pvsta")->SetAsString(QStringLiteral("RJ"));
    } else if (decimalPV(pv, "pvqtdetitensate") > Decimal()) {
        ValidaLimiteFaturamentoCPF(e.operacao->status, campoPV(pv, "pvcliparcod")->AsInteger(), CodigoEmpresa,
                                   decimalPV(pv, "pvvtate"));
        campoPV(pv, "pvsta")->SetAsString(QStringLiteral("AA"));
    } else {
        campoPV(pv, "pvsta")->SetAsString(QStringLiteral("RE"));
    }
}

// The products of the items and of the reservation snapshot: what the save
// may serve, move or release.
std::vector<int> produtosGravacao(const TDataSet *itens, const kv::EstadoGravacaoPV &e)
{
    std::vector<int> produtos;
    const TField *produto = itens->FieldByName(QStringLiteral("pviprocod"));
    for (int r = 1; r <= itens->RecordCount(); ++r)
        produtos.push_back(itens->ValueAt(r, produto).toInt());
    if (e.reservas)
        for (const auto &i : e.reservas->itens)
            produtos.push_back(i.produto);
    return kv::UneProdutos(produtos, {});
}

}  // namespace gravacaopedidovarejo

namespace kv {

using namespace gravacaopedidovarejo;

TotaisItensPV AtualizaTotaisPedidoPV(TDataSet *pedido, TDataSet *itens)
{
    // Totals are sums of the lines in cents, so that the lines add up to
    // them and every amount stored has two decimals.
    Decimal vt, vtate, vtatecar, desconto, bruto;
    for (int r = 1; r <= itens->RecordCount(); ++r) {
        const Decimal vv = valorLinha(itens, r, "pvivv");
        const Decimal vvate = valorLinha(itens, r, "pvivvate");
        const Decimal qtdeate = valorLinha(itens, r, "pviqtdeate");
        vt += emCentavos(valorLinha(itens, r, "pviqtde"), vvate);
        vtate += emCentavos(qtdeate, vvate);
        vtatecar += emCentavos(valorLinha(itens, r, "pviqtdeatecar"), vvate);
        if (vvate < vv)
            desconto += emCentavos(qtdeate, vv) - emCentavos(qtdeate, vvate);
        bruto += emCentavos(qtdeate, vv);
    }
    campoPV(pedido, "pvvt")->SetAsDecimal(vt);
    campoPV(pedido, "pvvtate")->SetAsDecimal(vtate);
    campoPV(pedido, "pvvtatecar")->SetAsDecimal(vtatecar);
    campoPV(pedido, "pvdesc")->SetAsDecimal(desconto);
    TotaisItensPV t;
    if (bruto > Decimal()) {
        t.Edit11 = bruto.format(u"#,##0.00");
        t.Edit10 = (desconto * Decimal(100) / bruto).format(u"#,##0.00");
    } else {
        t.Edit11 = t.Edit10 = QStringLiteral("0,00");
    }
    return t;
}

Decimal SaldoDebitoCreditoItens(TDataSet *itens)
{
    Decimal saldo;
    for (int r = 1; r <= itens->RecordCount(); ++r)
        saldo += valorLinha(itens, r, "pvivvate") - valorLinha(itens, r, "pvivv");
    return saldo;
}

bool DescontoDentroMargemRCA(TDataSet *itens, int representante)
{
    Decimal liquido, bruto;
    for (int r = 1; r <= itens->RecordCount(); ++r) {
        liquido += valorLinha(itens, r, "pvivvate");
        bruto += valorLinha(itens, r, "pvivv");
    }
    const Decimal percentual = liquido > Decimal() ? (bruto - liquido) / liquido * Decimal(100) : Decimal();
    const Decimal margem = ValorDecimal(
        RetornaValor(QStringLiteral("select rcamargempedido from rca where rcaparcod =:0"), representante));
    return percentual <= margem;
}

bool CodigoRemotoLivre(int cliente, const QString &codigoRemoto)
{
    if (!codigoRemotoEmUso(cliente, codigoRemoto))
        return true;
    Mensagem(kCodigoRemotoCadastrado, 8);
    return false;
}

void CalculaAtendimentoPedidoPV(TDataSet *pedido, TDataSet *itens, const EstadoGravacaoPV &e)
{
    const QString tipo = e.operacao->status.trimmed();
    const QString status = campoPV(pedido, "pvsta")->AsString();
    const bool reserva = PedidoReservaEstoque(tipo, status);
    // The stock as it is now, under the save's locks, with what the stored
    // order holds given back to it: each line takes what the earlier lines
    // of this save left (the availability the screen listed while the user
    // typed is not read again). Without the check of stock a line is served
    // what it asks, by the same whole-unit rule.
    const bool confereEstoque = reserva && (e.aprovacao || e.travaSemEstoque);
    std::vector<int> produtos;
    for (int r = 1; r <= itens->RecordCount(); ++r)
        produtos.push_back(itens->ValueAt(r, campoPV(itens, "pviprocod")).toInt());
    AtendimentoEstoque estoque(CodigoEmpresa, UneProdutos(produtos, {}),
                               confereEstoque ? campoPV(pedido, "pvcod")->AsInteger() : 0);
    int atendidos = 0;
    Decimal valor;
    itens->DisableControls();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const int produto = campoPV(itens, "pviprocod")->AsInteger();
            const int segmento = campoPV(itens, "pviuvessegcod")->AsInteger();
            const Decimal pedida = decimalPV(itens, "pviqtde");
            const Decimal multiplicador = decimalPV(itens, "pviuvemult");
            Decimal atendida;
            bool conta = false;
            if (reserva) {
                if (!confereEstoque) {
                    atendida = estoque.Exata(produto, segmento, pedida, multiplicador);
                    conta = true;
                } else {
                    atendida = estoque.Atende(produto, segmento, pedida, multiplicador);
                    conta = atendida > Decimal();
                }
            } else if (tipo != QLatin1String("C")) {
                atendida = Decimal();
            } else {
                atendida = estoque.Exata(produto, segmento, pedida, multiplicador);
                conta = pedida > Decimal();
            }
            itens->Edit();
            campoPV(itens, "pviqtdeate")->SetAsDecimal(atendida);
            campoPV(itens, "pviqtdeatecar")->SetAsDecimal(atendida);
            itens->Post();
            if (conta)
                ++atendidos;
            valor += emCentavos(atendida, decimalPV(itens, "pvivvate"));
        }
    } catch (...) {
        itens->EnableControls();
        throw;
    }
    itens->EnableControls();
    campoPV(pedido, "pvqtdetitensate")->SetAsInteger(atendidos);
    campoPV(pedido, "pvvtate")->SetAsDecimal(valor);
    campoPV(pedido, "pvvtatecar")->SetAsDecimal(valor);
}

namespace {

// What reads nothing another workstation may be changing, with the
// questions and the fiscal printer's serial number: run before the save's
// transaction, so that nothing is held while the user answers or the
// printer replies.
void antesDaTransacaoPV(TDataSource *fontePedido, TDataSource *fonteItens, EstadoGravacaoPV &e)
{
    TDataSet *pv = fontePedido->DataSet();
    TDataSet *itens = fonteItens->DataSet();
    const int cliente = campoPV(pv, "pvcliparcod")->AsInteger();
    const int representante = campoPV(pv, "pvparcod")->AsInteger();
    const int plano = campoPV(pv, "pvppcod")->AsInteger();

    // 1, 2: the preliminary status and the operation as the order has it now.
    // An order in separation stays there, approved: only its own routines
    // take it out of separation, and the screen says so before anything is
    // locked.
    if (e.statusAnterior.trimmed() == QLatin1String("MP") && e.situacao != 0)
        recusa(e, QStringLiteral("Este pedido não mais está disponível para alteração."), 4);
    campoPV(pv, "pvsta")->SetAsString(e.statusAnterior.trimmed() == QLatin1String("MP") ? QStringLiteral("MP")
                                      : e.situacao == 1                                  ? QStringLiteral("AP")
                                      : (e.aprovacao && e.situacao == 2)                 ? QStringLiteral("RJ")
                                                                                         : QStringLiteral("AA"));
    CarregaOperacao(campoPV(pv, "pvopnfcod")->AsInteger(), *e.operacao);

    if (representante == campoPV(pv, "pvrcaaltparcod")->AsInteger())
        recusa(e, QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."), 4);
    if (itens->IsEmpty())
        recusa(e, QStringLiteral("Um Pedido deve ter ao menos um Item lançado."), 8);
    if (!e.aprovacao || e.cupomFiscal) {
        if (!e.aprovacao)
            valorMinimoPedido(e, pv);
        // An empty programmed date is refused as well.
        const QDateTime programado = campoPV(pv, "pvdprog")->AsDateTime();
        if (!programado.isValid() || DataHoraServidor().date() > programado.date())
            recusa(e, QStringLiteral("A data de programação de um pedido deve ser igual ou posterior à data de hoje."),
                   8);
    } else if (!ConfirmaPlanoMaximoCliente(plano, PlanoMaximoCliente(cliente))) {
        Abort();
    }
    if (e.exigeUF && campoPV(pv, "pvufmf")->AsString().trimmed().isEmpty())
        recusa(e, QStringLiteral("Na Venda Manifesto deve ser informado a UF."), 8);
    if (!e.aprovacao && cliente == RetornaValor(QStringLiteral("select conf_cli_pvvarejo from conf where "
                                                               "confempparcod =:0"),
                                                CodigoEmpresa)
                                       .toInt()
        && TextoConfiguracao("conf_apel_obrig_pvvarejo", CodigoEmpresa) == QLatin1String("S")
        && campoPV(pv, "pv_apelido")->AsString().trimmed().isEmpty())
        recusa(e, QStringLiteral("É necessário informar o apelido do cliente."), 8, FocoGravacaoPV::Apelido);

    if (!e.aprovacao && e.operacao->especie.trimmed() == QLatin1String("CF")) {
        if (SoDigitos(campoPV(pv, "pv_cnpjcpf_ecf")->AsString()).isEmpty()
            && Mensagem(QStringLiteral("Deseja informar o CNPJ/CPF do cliente."), 16) == 6) {
            e.foco = FocoGravacaoPV::DocumentoECF;
            Abort();
        }
        QString serie(15, u' ');
        const int retorno = e.numeroSerieECF ? e.numeroSerieECF(serie) : NumeroSerieBematech(serie);
        if (!VerificaRetornoBematech(retorno))
            Abort();
        campoPV(pv, "pv_numserieecf")->SetAsString(serie);
    }
}

void antesGravarPedidoPV(TDataSource *fontePedido, TDataSource *fonteItens, EstadoGravacaoPV &e)
{
    TDataSet *pv = fontePedido->DataSet();
    TDataSet *itens = fonteItens->DataSet();
    const bool aprovado = e.situacao == 0;
    const int cliente = campoPV(pv, "pvcliparcod")->AsInteger();
    const int representante = campoPV(pv, "pvparcod")->AsInteger();
    const int plano = campoPV(pv, "pvppcod")->AsInteger();

    // The plan's columns, which need no lock.
    const int colunaPlano = RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano).toInt();
    campoPV(pv, "pvclpcod")->SetAsInteger(colunaPlano);
    const TColunaProrrogacao especial = ColunaEProrrogacaoPlano(cliente, plano, e.livro);
    if (especial.clpcod != 0) {
        campoPV(pv, "pvclpcodate")->SetAsInteger(especial.clpcod);
        campoPV(pv, "pvclippprorrog")->SetAsInteger(especial.prorrog);
    } else {
        campoPV(pv, "pvclpcodate")->SetAsInteger(colunaPlano);
    }

    // The customer's row is held until the save ends: an order of his saved
    // meanwhile by another workstation is counted once it is committed. It
    // is taken first, before the order's and the stock's, as every save of
    // an order takes them.
    RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
    // The order's row is held from this check to the end of the save: an
    // invoicing or loading that moves it meanwhile either came first, and the
    // change is refused, or waits for the save. The one rule of every writer
    // of an order (still in the status the screen loaded, open, not held by
    // another user), then the statuses these screens alter.
    if (pv->State() == dsEdit) {
        const QString indisponivel = QStringLiteral("Este pedido não mais está disponível para alteração.");
        const QString motivo = RecusaPedidoCarregado(PedidoCarregado{campoPV(pv, "pvempparcod")->AsInteger(),
                                                                     campoPV(pv, "pvcod")->AsInteger(),
                                                                     e.statusAnterior, CodigoUsuario},
                                                     indisponivel);
        if (!motivo.isEmpty())
            recusa(e, motivo, 4);
        if (!QStringList{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP")}.contains(
                e.statusAnterior.trimmed()))
            recusa(e, indisponivel, 4);
    }

    // Every product the save may serve or release is held before free stock
    // is read: a second save taking the last units waits for this one and
    // then serves only what it left. Lines served as ordered read no stock:
    // their rows are taken last, before the post moves the reservations.
    const std::vector<int> produtos = produtosGravacao(itens, e);
    const bool leEstoque = PedidoReservaEstoque(e.operacao->status, campoPV(pv, "pvsta")->AsString())
                           && (e.aprovacao || e.travaSemEstoque);
    if (leEstoque)
        TravaEstoqueProdutos(CodigoEmpresa, produtos);
    CalculaAtendimentoPedidoPV(pv, itens, e);
    if (!e.aprovacao)
        e.totais = AtualizaTotaisPedidoPV(pv, itens);

    // Under the customer's lock, so that two workstations approving orders of the
    // customer with one remote code cannot both find it free.
    if (e.aprovacao && pv->State() == dsInsert && codigoRemotoEmUso(cliente, campoPV(pv, "pvcodrem")->AsString()))
        recusa(e, kCodigoRemotoCadastrado, 8);
    if (aprovado) {
        // The order's own earlier value is given back only when it held
        // credit: the server counts no pending or refused order.
        const Decimal proprio = StatusReservaEstoque(e.statusAnterior) ? e.valorAtendidoAnterior : Decimal();
        if (PrazoMedioPP(plano) > 0 && decimalPV(pv, "pvvtate") > LimiteDisponivel(cliente, 0) + proprio)
            recusa(e, QStringLiteral("Valor ultrapassa o limite de crédito disponível."), 4,
                   FocoGravacaoPV::ValorAtendido);
        if (!e.aprovacao) {
            ValidaValorMinimoBoleto(e.operacao->geraCPR, campoPV(pv, "pvtccod")->AsInteger(), cliente, plano,
                                    decimalPV(pv, "pvvt"), decimalPV(pv, "pvvtate"));
        } else {
            const Decimal minimo = MinimoBoletoPV(plano, cliente);
            if (minimo > Decimal()
                && RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"),
                                campoPV(pv, "pvtccod")->AsInteger())
                           .toString()
                           .trimmed()
                       == QLatin1String("BO")
                && decimalPV(pv, "pvvtate") < minimo)
                recusa(e, QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto."), 4,
                       FocoGravacaoPV::Cobranca);
        }
        if (!e.aprovacao || e.cupomFiscal) {
            const Decimal saldo = SaldoDebitoCreditoItens(itens);
            if (saldo < Decimal() && TextoConfiguracao("conf_critica_deb_cred", CodigoEmpresa) == QLatin1String("S")) {
                // The seller's balance counts his other open orders: held
                // like the customer's credit.
                RetornaValor(QStringLiteral("select rcaparcod from rca where rcaparcod = :0 for update"),
                             representante);
                const Decimal disponivel = ValorDecimal(RetornaValor(
                    QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                    QVariantList{CodigoEmpresa, representante, QStringLiteral("PCC")}));
                if (saldo + disponivel < Decimal())
                    recusa(e, QStringLiteral("Valor ultrapassa o limite de débito/crédito disponível do vendedor."),
                           4);
            }
        }
        if (!PermiteVendaCPF(e.documentoCliente, campoPV(pv, "pvopnfcod")->AsInteger()))
            recusa(e,
                   QStringLiteral("Essa operação de nota fiscal não permite venda para cliente CPF.\r\n")
                       + (e.aprovacao ? QStringLiteral("Esse pedido não pode ser aprovado nessa situação.\r\n")
                                      : QStringLiteral("Esse pedido não pode ser gravado nessa situação.\r\n"))
                       + QStringLiteral("Para mais detalhes consulte a rotina de manutenção de operação de vendas de "
                                        "mercadoria."),
                   4);
    }
    if (!StatusReservaEstoque(e.statusAnterior))
        finalStatus(e, pv);
    if (e.aprovacao && !e.cupomFiscal) {
        if (!DescontoDentroMargemRCA(itens, representante))
            recusa(e, QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste esse R.C.A. ."), 4);
        if (TextoConfiguracao("conf_usavalminped_desk", CodigoEmpresa) == QLatin1String("S"))
            valorMinimoPedido(e, pv);
    }
    if (campoPV(pv, "pvdesc")->IsNull())
        campoPV(pv, "pvdesc")->SetAsInteger(0);
    if (pv->State() == dsInsert) {
        const QVariantList grupos = RetornaValor(QStringLiteral("select cli_av_codigo,cli_cg_codigo from cli where "
                                                                "cliparcod=:0"),
                                                 cliente)
                                        .toList();
        campoPV(pv, "pv_av_codigo")->SetAsInteger(grupos.value(0).toInt());
        campoPV(pv, "pv_cg_codigo")->SetAsInteger(grupos.value(1).toInt());
        e.codigoGerado = NovoCodigoPedidoEmpresa(campoPV(pv, "pvempparcod")->AsInteger());
        campoPV(pv, "pvcod")->SetAsInteger(e.codigoGerado);
        campoPV(pv, "pvsupparcod")
            ->SetAsInteger(RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod=:0"),
                                        representante)
                               .toInt());
    }
    ValidaEGeraSQL(fontePedido, QStringLiteral("pv"), QStringList{QStringLiteral("pvcod"), QStringLiteral("pvempparcod")});
    if (!leEstoque)
        TravaEstoqueProdutos(CodigoEmpresa, produtos);
    e.inserindo = pv->State() == dsInsert;
}

}  // namespace

void AntesGravarPedidoPV(TDataSource *pedido, TDataSource *itens, EstadoGravacaoPV &e)
{
    e.foco = FocoGravacaoPV::Nenhum;
    e.codigoGerado = 0;
    try {
        antesDaTransacaoPV(pedido, itens, e);
    } catch (const RecusaGravacao &r) {
        MostraRecusa(r);
    }
    TControleTransacao::IniciarTransacao(e.dono);
    try {
        antesGravarPedidoPV(pedido, itens, e);
    } catch (const RecusaGravacao &r) {
        // The refusals of the checks this save calls (the CPF invoicing
        // limit, a required field) as well as its own.
        TControleTransacao::DesfazerTransacao(e.dono);
        MostraRecusa(r);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(e.dono);
        throw;
    }
}

}  // namespace kv
