/*
 * Checks and prepares a telesales order before it is posted, writes everything that follows the
 * post, and builds the report of what could not be served. AntesGravarPedidoApoio runs first. It
 * resets the focus, validates the order, and locks the customer, order and stock rows. It then
 * fills the served quantities through AtendeItensApoio and the derived fields, and draws a new
 * order's code last. GravaPedidoApoio then applies the order and writes the history, item keys,
 * commission rates, reservations and memos, and CortesPedidoApoio reads the saved result. One
 * EstadoGravacaoApoio carries the form's inputs in and the focus, insert flag and shown status
 * back out, and every refusal throws, leaving the rollback to the caller.
 */
#include "sales/telesales/GravacaoPedidoApoio.h"

#include "core/RecusaGravacao.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QVariantList>

#include <algorithm>
#include <vector>

namespace gravacaopedidoapoio {

using kv::Decimal;

// Looks a field up on the dataset's current record by its Latin-1 name; the helpers below read the
// current row, while valorLinhaApo reads a row by number without moving the cursor.
TField *campoApo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

int inteiroApo(TDataSet *ds, const char *nome)
{
    return campoApo(ds, nome)->AsInteger();
}

Decimal decimalApo(TDataSet *ds, const char *nome)
{
    return campoApo(ds, nome)->AsDecimal();
}

// Rows are numbered from 1 here, as in the loops that call it, which run up to RecordCount.
Decimal valorLinhaApo(const TDataSet *itens, int r, const char *nome)
{
    return kv::ValorDecimal(itens->ValueAt(r, itens->FieldByName(QString::fromLatin1(nome))));
}

// A line's amount in cents, halves to even, so that the order's total is
// the sum of its lines.
Decimal emCentavosApo(const Decimal &quantidade, const Decimal &unitario)
{
    // Example: 3 × 1.115 = 3.345 gives 3.34 and 1 × 2.335 gives 2.34, since an exact half goes to
    // the even last cent.
    return (quantidade * unitario).round(2, kv::Rounding::HalfEven);
}

// A refusal inside the attendance save's transaction: raised with its kind
// of box, shown by the attendance save once it has rolled back, so that no
// row stays locked while the attendant reads it.
[[noreturn]] void recusaApo(kv::EstadoGravacaoApoio &e, const QString &mensagem, quint8 tipo,
                         kv::FocoGravacaoApoio foco = kv::FocoGravacaoApoio::Nenhum)
{
    // The focus is stored before the throw so the caller can still read it in e after catching the
    // refusal.
    e.foco = foco;
    throw kv::RecusaGravacao(mensagem, tipo);
}

// Trimmed status AA, MP, MT or FN; GravaPedidoApoio uses it for commission rates and reservations,
// and CortesPedidoApoio uses it to decide whether a report is due.
bool statusAprovadoApo(const QString &status)
{
    const QString s = status.trimmed();
    return s == QLatin1String("AA") || s == QLatin1String("MP") || s == QLatin1String("MT")
           || s == QLatin1String("FN");
}


// Products of every item row, plus those of the order's earlier reservations when a list is
// present, so stock held by lines removed in this change is locked and given back too; the merged
// list feeds both the stock lock and AtendimentoEstoque.
std::vector<int> produtosItensApo(const TDataSet *itens, const kv::EstadoGravacaoApoio &e)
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

// Compares the order's total pvvt with the customer's minimum: at a minimum of 100.00, a total of
// 99.99 is refused and exactly 100.00 passes.
void valorMinimoPedidoApo(kv::EstadoGravacaoApoio &e, TDataSet *pv)
{
    const Decimal minimo = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select cli_valorminped from cli where cliparcod =:0"), inteiroApo(pv, "pvcliparcod")));
    if (decimalApo(pv, "pvvt") < minimo)
        recusaApo(e,
               QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , "
                              "definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido atual:")
                   + minimo.format(u"#,##0.00") + QLatin1Char('.'),
               4);
}

// Cheap checks come first, then the locks, then the served quantities, then the credit checks on
// the served value, then the derived fields, and the new order code comes last, so any refusal
// before that point draws no code.
void antesGravarApo(TDataSource *fontePedido, TDataSource *fonteItens, kv::EstadoGravacaoApoio &e)
{
    TDataSet *pv = fontePedido->DataSet();
    TDataSet *itens = fonteItens->DataSet();
    // Read before any field is changed; it selects the availability checks, the remote-code check,
    // the group defaults and the drawing of a code.
    const bool inserindo = pv->State() == dsInsert;
    const int cliente = inteiroApo(pv, "pvcliparcod");
    const int representante = inteiroApo(pv, "pvparcod");
    const int plano = inteiroApo(pv, "pvppcod");
    const int empresa = inteiroApo(pv, "pvempparcod");

    // A bonus discount that is no number is refused before anything is
    // locked or written.
    if (!kv::TextoNumerico(e.descontoBonificacao))
        recusaApo(e, ValorInvalidoCampo(QStringLiteral("Desc. Valor de Bon.")), 4);
    // The chosen situação goes into pvsta first; later steps may still replace it with MP or RE.
    campoApo(pv, "pvsta")->SetAsString(e.situacao);
    // e.operacao is dereferenced here and further on, so the caller must provide an operation
    // record.
    CarregaOperacao(inteiroApo(pv, "pvopnfcod"), *e.operacao);
    const QString tipo = e.operacao->status.trimmed();

    // The main and alternative RCA are compared as integer codes.
    if (representante == inteiroApo(pv, "pvrcaaltparcod"))
        recusaApo(e, QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."), 4);
    // Only orders in these editable statuses of this company may be changed; this first read takes
    // no lock and is repeated with "for update" once the customer is locked.
    const QString sqlAberto = QStringLiteral("Select pvcod from pv where pvcod=:0 and (pvsta in "
                                             "('NC','AP','CA','AA','MP')) and pvempparcod=:1");
    const QVariantList chave{inteiroApo(pv, "pvcod"), empresa};
    if (!inserindo && !ExisteRegistro(sqlAberto, chave))
        recusaApo(e, QStringLiteral("Este pedido não mais está disponível para alteração."), 4);
    // An order in separation stays there, accepted and approved: only its
    // own routines take it out of separation.
    if (!inserindo && e.statusAnterior.trimmed() == QLatin1String("MP")) {
        // Example: on an order that was MP, choosing AA keeps pvsta at MP, and any other choice is
        // refused.
        if (e.situacao.trimmed() != QLatin1String("AA"))
            recusaApo(e, QStringLiteral("Este pedido não mais está disponível para alteração."), 4);
        campoApo(pv, "pvsta")->SetAsString(QStringLiteral("MP"));
    }
    if (itens->IsEmpty())
        recusaApo(e, QStringLiteral("Um Pedido deve ter ao menos um Item lançado."), 8);
    // The entry line refuses these; the save does too, whatever filled the items.
    for (int r = 1; r <= itens->RecordCount(); ++r) {
        // Zero or negative quantities are refused; negative prices are refused, but a price of
        // zero passes.
        if (valorLinhaApo(itens, r, "pviqtde") <= Decimal())
            recusaApo(e, QStringLiteral("A quantidade deve ser maior que zero!"), 4);
        if (valorLinhaApo(itens, r, "pvivvate") < Decimal() || valorLinhaApo(itens, r, "pvivv") < Decimal())
            recusaApo(e, QStringLiteral("Informe o valor ou o desconto do produto."), 4);
    }
    // On false the save ends through Abort() rather than a RecusaGravacao, so no focus is recorded
    // for this case.
    if (!ValidaValorMinimoBoleto(e.operacao->geraCPR, inteiroApo(pv, "pvtccod"), cliente, plano,
                                     decimalApo(pv, "pvvt"), decimalApo(pv, "pvvtate")))
        Abort();
    if (!PermiteVendaCPF(e.documentoCliente, inteiroApo(pv, "pvopnfcod")))
        recusaApo(e,
               QStringLiteral("Essa operação de nota fiscal não permite venda para cliente CPF.\r\n"
                              "Esse pedido não pode ser gravado nessa situação.\r\n"
                              "Para mais detalhes consulte a rotina de manutenção de operação de vendas de "
                              "mercadoria."),
               4);
    // The question about the customer's maximum plan was asked before the
    // attendance save began its transaction. The rows are locked now: the
    // customer's (his credit), the order's (an invoicing or loading
    // meanwhile either came first and the change is refused, or waits) and
    // the stock rows of the products, in product order, before free stock
    // is read.
    RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
    // The order's status may have changed between the unlocked check and this one; this locked
    // read decides, and it holds the row until the transaction ends.
    if (!inserindo && !ExisteRegistro(sqlAberto + QStringLiteral(" for update"), chave))
        recusaApo(e, QStringLiteral("Este pedido não mais está disponível para alteração."), 4);
    // Decided from the operation's status and the chosen situação, not from pvsta, which may have
    // been forced back to MP above.
    const bool reserva = PedidoReservaEstoque(tipo, e.situacao);
    // Stock rows are locked only when the order reserves stock; otherwise free stock is not read
    // under a lock.
    if (reserva)
        kv::TravaEstoqueProdutos(CodigoEmpresa, produtosItensApo(itens, e));
    // Must follow the locks: it reads free stock and writes each item's served quantity together
    // with the order's served count and value, which the credit checks below use.
    kv::AtendeItensApoio(pv, itens, e);

    if (inserindo) {
        const QString remoto = campoApo(pv, "pvcodrem")->AsString().trimmed();
        // Only a new order with a customer and a non-blank remote code is checked; orders in
        // status EX do not count as duplicates.
        if (cliente > 0 && !remoto.isEmpty()
            && ExisteRegistro(QStringLiteral("select pvcliparcod,pvcodrem from pv where pvcliparcod=:0 and "
                                             "pvcodrem=:1 and pvsta <> 'EX' and pvempparcod =:2 "),
                              QVariantList{cliente, remoto, empresa}))
            recusaApo(e, QStringLiteral("Código Remoto já cadastrado."), 8);
    }
    const int colunaPlano = RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano).toInt();
    campoApo(pv, "pvclpcod")->SetAsInteger(colunaPlano);
    // A special column for this customer, plan and book replaces the served column and sets the
    // extension; otherwise the served column equals the plan's column.
    const TColunaProrrogacao especial = ColunaEProrrogacaoPlano(cliente, plano, e.livro);
    if (especial.clpcod != 0) {
        campoApo(pv, "pvclpcodate")->SetAsInteger(especial.clpcod);
        campoApo(pv, "pvclippprorrog")->SetAsInteger(especial.prorrog);
    } else {
        campoApo(pv, "pvclpcodate")->SetAsInteger(colunaPlano);
    }

    // Read after AtendeItensApoio has written it, so this is the value actually served.
    const Decimal atendido = decimalApo(pv, "pvvtate");
    if (reserva) {
        // The order's own earlier value is counted by the server only while
        // it held credit: it is given back for the comparison.
        const Decimal proprio =
            !inserindo && StatusReservaEstoque(e.statusAnterior)
                ? kv::ValorDecimal(campoApo(pv, "pvvtate")->OldValue())
                : Decimal();
        // Only plans with an average term above zero are checked against the credit limit.
        if (PrazoMedioPP(plano) > 0 && atendido > LimiteDisponivel(cliente, 0) + proprio)
            recusaApo(e, QStringLiteral("Valor ultrapassa o limite de crédito disponível."), 4,
                   kv::FocoGravacaoApoio::ValorAtendido);
        // Per-boleto expense times the plan's number of instalments: 2.50 × 4 = 10.00, so a boleto
        // order served at 8.00 is refused.
        const Decimal despesa =
            kv::ValorDecimal(RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod=:0"), cliente))
            * Decimal(NumeroParcelasPlano(plano));
        if (despesa > Decimal()
            && RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), inteiroApo(pv, "pvtccod"))
                       .toString()
                       .trimmed()
                   == QLatin1String("BO")
            && atendido < despesa)
            recusaApo(e, QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto."), 4,
                   kv::FocoGravacaoApoio::Cobranca);
        // The retail and approval saves' rule of the seller's debit.
        const Decimal diferenca = kv::SaldoDebitoCreditoItens(itens);
        // The seller's balance is checked only when the items' balance is negative and the
        // company's setting is "S".
        if (diferenca < Decimal()
            && TextoConfiguracao("conf_critica_deb_cred", CodigoEmpresa) == QLatin1String("S")) {
            // The seller's balance counts his other open orders: held like
            // the customer's credit.
            RetornaValor(QStringLiteral("select rcaparcod from rca where rcaparcod = :0 for update"), representante);
            const Decimal disponivel =
                kv::ValorDecimal(RetornaValor(QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                                              QVariantList{CodigoEmpresa, representante, QStringLiteral("PCC")}));
            // Example: an item balance of −30 against 20 available gives −10, which is refused.
            if (diferenca + disponivel < Decimal())
                recusaApo(e, QStringLiteral("Valor ultrapassa o limite de débito/crédito disponível do vendedor."), 4);
        }
    }
    // This applies only on entering a reserving status from one that did not hold stock: with at
    // least one item served the CPF billing limit is checked, and with none the status becomes RE.
    if (!StatusReservaEstoque(e.statusAnterior) && reserva) {
        if (decimalApo(pv, "pvqtdetitensate") > Decimal()) {
            if (!ValidaLimiteFaturamentoCPF(tipo, cliente, CodigoEmpresa, atendido))
                Abort();
        } else {
            campoApo(pv, "pvsta")->SetAsString(QStringLiteral("RE"));
        }
        if (e.mostraSituacao)
            e.mostraSituacao(campoApo(pv, "pvsta")->AsString());
    }
    const Decimal maximo = kv::ValorDecimal(
        RetornaValor(QStringLiteral("select confpercdescpv from conf where confempparcod = :0"), CodigoEmpresa));
    // descontoBonificacao was already checked as numeric at the start, so this conversion works on
    // a number.
    if (TextoParaValor(e.descontoBonificacao) > maximo)
        recusaApo(e,
               QStringLiteral("Esse desconto não é permitido devido ao percentual máximo de desconto no pedido "
                              "configurado na tela de parâmentros."),
               4);
    if (!kv::DescontoDentroMargemRCA(itens, representante))
        recusaApo(e, QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste esse R.C.A. ."), 4);
    if (TextoConfiguracao("conf_usavalminped_desk", CodigoEmpresa) == QLatin1String("S"))
        valorMinimoPedidoApo(e, pv);
    // A null discount is stored as 0.
    if (campoApo(pv, "pvdesc")->IsNull())
        campoApo(pv, "pvdesc")->SetAsInteger(0);
    if (inserindo) {
        // A missing customer row leaves the list empty, and value() then gives 0 for both groups.
        const QVariantList grupos =
            RetornaValor(QStringLiteral("select cli_av_codigo,cli_cg_codigo from cli where cliparcod=:0"), cliente)
                .toList();
        // The attendance save may have set them already (a prospect moved
        // to area 2); otherwise the customer's.
        if (campoApo(pv, "pv_av_codigo")->IsNull() || inteiroApo(pv, "pv_av_codigo") == 0)
            campoApo(pv, "pv_av_codigo")->SetAsInteger(grupos.value(0).toInt());
        if (campoApo(pv, "pv_cg_codigo")->IsNull() || inteiroApo(pv, "pv_cg_codigo") == 0)
            campoApo(pv, "pv_cg_codigo")->SetAsInteger(grupos.value(1).toInt());
        // Drawn after every check, inside the save: an abandoned save leaves
        // a gap, never a duplicate.
        campoApo(pv, "pvcod")->SetAsInteger(kv::NovoCodigoPedidoEmpresa(empresa));
        campoApo(pv, "pvsupparcod")
            ->SetAsInteger(
                RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod=:0"), representante).toInt());
    }
    // Runs after pvcod is drawn, since pvcod and pvempparcod are the key it is given.
    ValidaEGeraSQL(fontePedido, QStringLiteral("pv"), QStringList{QStringLiteral("pvcod"), QStringLiteral("pvempparcod")});
    // GravaPedidoApoio relies on this flag rather than on the dataset's state after the post.
    e.inserindo = inserindo;
}

// Stamps the end time on the open row of that status, where the end is still null; the status is
// placed into the statement text, and every caller here passes a literal.
void fechaAbertoApo(int empresa, int pedido, const char *status)
{
    ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() Where pvspvempparcod = :0 and pvspvcod = :1 and "
                              "pvspvsta = '%1' and pvsdhf is null")
                   .arg(QLatin1String(status)),
               QVariantList{empresa, pedido});
}

// Inserts an open history row with the current user's employee code, the start time now() and the
// order's charge type and plan.
void abreApo(int empresa, int pedido, const char *status, const QString &texto, int cobranca, int plano)
{
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,pvspvtccod,"
                              "pvspvppcod) Values (:0,:1,:2,'%1',now(),:3,:4,:5)")
                   .arg(QLatin1String(status)),
               QVariantList{empresa, pedido, FuncionarioUsuario().toInt(), texto, cobranca, plano});
}

bool temHistoricoApo(int empresa, int pedido, const char *status)
{
    return ExisteRegistro(QStringLiteral("Select pvspvcod from pvs where pvspvcod=:0 and pvspvempparcod=:1 and "
                                         "pvspvsta='%1'")
                              .arg(QLatin1String(status)),
                          QVariantList{pedido, empresa});
}

// An earlier step of the chain: its open row closed, or a row written (and
// left open) when the order never had one.
void passoAnteriorApo(int empresa, int pedido, const char *status, const QString &texto, int cobranca, int plano)
{
    if (temHistoricoApo(empresa, pedido, status))
        fechaAbertoApo(empresa, pedido, status);
    else
        abreApo(empresa, pedido, status, texto, cobranca, plano);
}

// Puts each row in edit, runs the step and posts it, with display controls turned off; on any
// exception the controls are turned back on and the error is rethrown; the cursor ends at Eof.
template <typename Passo>
void percorreItensApo(TDataSet *itens, Passo passo)
{
    itens->DisableControls();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            itens->Edit();
            passo();
            itens->Post();
        }
    } catch (...) {
        itens->EnableControls();
        throw;
    }
    itens->EnableControls();
}

}  // namespace gravacaopedidoapoio

using namespace gravacaopedidoapoio;

namespace kv {

// Reserving orders serve what stock allows, possibly part of a line, and count lines served above
// zero; operations of kind "C" use Exata and count every line with a positive ordered quantity;
// any other case serves 0 and counts nothing.
void AtendeItensApoio(TDataSet *pedido, TDataSet *itens, const EstadoGravacaoApoio &e)
{
    const QString tipo = e.operacao->status.trimmed();
    const QString status = campoApo(pedido, "pvsta")->AsString().trimmed();
    const bool reserva = PedidoReservaEstoque(tipo, status);
    // The stock as it is now, under the save's locks, with what the stored
    // order holds given back to it: each line takes what the earlier lines
    // of this save left.
    AtendimentoEstoque estoque(CodigoEmpresa, produtosItensApo(itens, e), reserva ? inteiroApo(pedido, "pvcod") : 0);
    int atendidos = 0;
    Decimal valor;
    percorreItensApo(itens, [&] {
        const int produto = inteiroApo(itens, "pviprocod");
        const int segmento = inteiroApo(itens, "pviuvessegcod");
        const Decimal pedida = decimalApo(itens, "pviqtde");
        Decimal atendida;
        bool conta = false;
        if (reserva) {
            atendida = estoque.Atende(produto, segmento, pedida, decimalApo(itens, "pviuvemult"));
            conta = atendida > Decimal();
        } else if (tipo == QLatin1String("C")) {
            atendida = estoque.Exata(produto, segmento, pedida, decimalApo(itens, "pviuvemult"));
            conta = pedida > Decimal();
        }
        campoApo(itens, "pviqtdeate")->SetAsDecimal(atendida);
        campoApo(itens, "pviqtdeatecar")->SetAsDecimal(atendida);
        if (conta)
            ++atendidos;
        // The value is the sum of per-line rounded cents; a line served at 0 adds nothing.
        valor += emCentavosApo(atendida, decimalApo(itens, "pvivvate"));
    });
    // antesGravarApo reads this count right afterwards to tell a served first approval from an RE.
    campoApo(pedido, "pvqtdetitensate")->SetAsInteger(atendidos);
    campoApo(pedido, "pvvtate")->SetAsDecimal(valor);
    campoApo(pedido, "pvvtatecar")->SetAsDecimal(valor);
}

void AntesGravarPedidoApoio(TDataSource *pedido, TDataSource *itens, EstadoGravacaoApoio &e)
{
    // Reset before the checks, so a save that passes returns with no focus.
    e.foco = FocoGravacaoApoio::Nenhum;
    antesGravarApo(pedido, itens, e);
}

// Statuses outside NC, AP, CA and AA write no history. Example: an order entering AA with an open
// AP row and no CA row gets AP closed, a CA row written and left open, and a new open AA row.
void HistoricoStatusApoio(int empresa, int pedido, const QString &status, int cobranca, int plano)
{
    const QString s = status.trimmed();
    if (s == QLatin1String("NC")) {
        fechaAbertoApo(empresa, pedido, "AP");
        abreApo(empresa, pedido, "NC", QStringLiteral("Pedido Não Confirmado. (Orcamento)"), cobranca, plano);
    } else if (s == QLatin1String("AP")) {
        passoAnteriorApo(empresa, pedido, "NC", QStringLiteral("Pedido Não Confirmado. (Orcamento)"), cobranca, plano);
        abreApo(empresa, pedido, "AP", QStringLiteral("Pedido Pendente"), cobranca, plano);
    } else if (s == QLatin1String("CA")) {
        // Going to CA closes any open AA row first, covering an order sent back from approval.
        fechaAbertoApo(empresa, pedido, "AA");
        passoAnteriorApo(empresa, pedido, "AP", QStringLiteral("Pedido Pendente"), cobranca, plano);
        abreApo(empresa, pedido, "CA", QStringLiteral("Credito Analisado"), cobranca, plano);
    } else if (s == QLatin1String("AA")) {
        passoAnteriorApo(empresa, pedido, "AP", QStringLiteral("Pedido Pendente"), cobranca, plano);
        passoAnteriorApo(empresa, pedido, "CA", QStringLiteral("Crédito Analisado"), cobranca, plano);
        abreApo(empresa, pedido, "AA", QStringLiteral("Aceito Aprovado"), cobranca, plano);
    }
}

// Applies the order first so its key is final, then writes the history, the item keys, rates and
// reservations, applies the items, recounts the reservations, writes the memos, marks the customer
// and releases the order.
void GravaPedidoApoio(TDataSource *fontePedido, TDataSource *fonteItens, EstadoGravacaoApoio &e)
{
    TDataSet *pv = fontePedido->DataSet();
    TDataSet *itens = fonteItens->DataSet();
    // The remote code lies in a text column, which the generated statements
    // leave to the screen: written here when it changed.
    const TField *remoto = pv->FindField(QStringLiteral("pvcodrem"));
    // Compared before the order's updates are applied.
    const bool remotoMudou = remoto && remoto->Value() != remoto->OldValue();
    pv->ApplyUpdates();
    // For a new order this is the code drawn in antesGravarApo.
    const int codigo = inteiroApo(pv, "pvcod");
    const int empresa = inteiroApo(pv, "pvempparcod");
    const QString status = campoApo(pv, "pvsta")->AsString().trimmed();
    if (remotoMudou)
        ExecutaSQL(QStringLiteral("update pv set pvcodrem = :0 where pvcod = :1 and pvempparcod = :2"),
                   QVariantList{remoto->Value(), codigo, empresa});
    // History is written only for a new order or a change of status.
    if (e.inserindo || e.statusAnterior.trimmed() != status)
        HistoricoStatusApoio(empresa, codigo, status, inteiroApo(pv, "pvtccod"), inteiroApo(pv, "pvppcod"));
    if (e.inserindo)
        percorreItensApo(itens, [&] {
            campoApo(itens, "pvipvcod")->SetAsInteger(codigo);
            campoApo(itens, "pvipvempparcod")->SetAsInteger(empresa);
        });
    if (statusAprovadoApo(status)) {
        // Per-item reservations are made only for new orders whose operation is not "C", and only
        // for items served above zero; a change goes through AtualizaReservaEstoquePedido below.
        const bool reserva = e.inserindo && e.operacao->status.trimmed() != QLatin1String("C");
        percorreItensApo(itens, [&] {
            TaxasComissaoItemPV(pv, itens);
            if (reserva && decimalApo(itens, "pviqtdeate") > Decimal())
                ReservaItemPV(itens);
        });
    }
    if (!e.inserindo) {
        // A shared empty list stands in when the state has no reservations, since the call takes a
        // reference.
        static const TListaReserva semReservas;
        AtualizaReservaEstoquePedido(e.reservas ? *e.reservas : semReservas, fontePedido, fonteItens,
                                     e.statusOperacaoAnterior, e.operacao->status, e.statusAnterior);
        if (e.itensAnteriores)
            GravaListaItensPedido(*e.itensAnteriores, fonteItens);
    }
    // Items are applied only after their keys, rates and reservations have been set above.
    if (itens->UpdatesPending())
        itens->ApplyUpdates();
    // For a change the earlier reservations are passed so products that were dropped are recounted
    // too.
    RecontaReservaPedidoGravado(empresa, codigo, e.inserindo ? nullptr : e.reservas);
    static const char *const colunas[] = {"pvobs", "pvobspv", "pvobsmap", "pvdadoscob"};
    // Example: with no remembered texts, each non-empty memo is compared with an empty string and
    // written, while an empty one is skipped.
    for (int i = 0; i < 4; ++i) {
        const QString lido = e.memosLidos ? (*e.memosLidos)[i] : QString();
        if (e.memos[i] == lido)
            continue;
        ExecutaSQL(QStringLiteral("update pv set %1 = :0 where pvcod = :1 and pvempparcod = :2")
                       .arg(QLatin1String(colunas[i])),
                   QVariantList{e.memos[i], codigo, empresa});
    }
    // Every save sets the customer's automatic block flag to 'S'.
    ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), inteiroApo(pv, "pvcliparcod"));
    // The in-use mark goes with the save: a workstation that dies right
    // after the commit leaves nobody holding the order, and a rollback
    // gives it back to this attendant.
    LiberaPedidoDoUsuario(codigo, FuncionarioUsuario().toInt());
}

// Returns an empty result for orders that are neither approved nor RE; otherwise it lists the cut
// items and shows the report only when the total exceeds the served value.
ResultadoGravacaoPV CortesPedidoApoio(TDataSet *pedido, TDataSet *itens)
{
    ResultadoGravacaoPV r;
    const QString status = campoApo(pedido, "pvsta")->AsString().trimmed();
    // A refused order ("RE") shows what it could not serve too: announcing
    // success would hide that nothing was served.
    if (!statusAprovadoApo(status) && status != QLatin1String("RE"))
        return r;
    const Decimal atendido = decimalApo(pedido, "pvvtate");
    // When nothing was served, a "Pedido Recusado." line goes at the top, between blank lines.
    if (atendido <= Decimal())
        r.cortes << QString() << QStringLiteral("Pedido Recusado.") << QString();
    itens->DisableControls();
    try {
        for (itens->First(); !itens->Eof(); itens->Next())
            if (decimalApo(itens, "pviqtdeate").round(0, Rounding::HalfEven) != decimalApo(itens, "pviqtde"))
                AnotaCorteItem(r.cortes, itens, QStringLiteral("ProDes"));
    } catch (...) {
        itens->EnableControls();
        throw;
    }
    itens->EnableControls();
    // If the total does not exceed the served value, nothing was cut in value and the whole list,
    // any refusal line included, is dropped.
    if (decimalApo(pedido, "pvvt") > atendido) {
        r.cortes << QString()
                 << Alinha(QStringLiteral("Valor Atendido : "), 30, QStringLiteral("e"), false)
                        + Alinha(atendido.format(u"#,##0.00"), 25, QStringLiteral("e"), false);
        r.mostraCortes = true;
    } else {
        r.cortes.clear();
    }
    return r;
}

}  // namespace kv
