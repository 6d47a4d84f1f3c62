#pragma once
// The save of an order of the order entry screen, without the screen: the
// checks that refuse it before anything is written, what each line is
// served against free (or accounting) stock and the sales restrictions, the
// minimum order value, the block for pending discount requests, and the
// transaction that writes it all together. The screen reads its controls
// into these values, shows the refusals and writes its datasets when the
// transaction asks it to.
//
// Credit, the representative's flexible balance and the customer discount
// grant are checked again inside the transaction after the customer's row is
// locked: two workstations saving orders of one customer at once are then
// checked one after the other, the second seeing what the first saved.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kv {

// --- checks before the transaction

// The collection type's term range holds the plan's average term; raises
// "Cobrança inválida para esse plano de pagamento" otherwise.
void ValidaCobrancaPlano(int cobranca, int plano);

// Why the order cannot be saved in the target status: a new order never
// starts invoiced; a changed one cannot become invoiced, nor be saved once
// RecusaPedidoIndisponivel refuses it (the session's company and user).
// Empty when it can.
QString RecusaStatusGravacao(bool novo, const QString &alvo, const QString &statusCarregado, int pedido,
                             bool alteraMapeado);
// The stored part of it: the one rule of every writer of an order
// (RecusaPedidoCarregado: the stored status is no longer the one the screen
// loaded, or the order is closed, or another user holds it, each named),
// then an order in separation for a user who may not alter such orders.
// The order's row stays locked until the caller's transaction ends. Empty
// when it is still open to the change.
QString RecusaPedidoIndisponivel(int empresa, int pedido, const QString &statusCarregado, bool alteraMapeado);

// An index may be applied only under an operation of the stored kind "G"
// (no index, 0 or less, is always fine).
bool IndicePermitido(const Decimal &indice, int operacao);

// What the credit and flexible-balance check needs of the screen.
struct CreditoFlexPedido {
    int pedido = 0;
    int empresa = 0;
    int cliente = 0;
    int rca = 0;
    int plano = 0;
    int cobranca = 0;
    QString alvo;          // the target status
    QString tipoOperacao;  // opnfsta of the order's operation
    Decimal subTotal;      // table value less the discount, as shown
    Decimal desconto;      // pvvldesc as it will be saved
    // The flexible balance is looked at only for a line priced without a
    // quantity discount and outside promotions, for a customer and a
    // representative that work with it, and a product that counts.
    bool semDescontoQtdeNemPromocao = false;
    bool clienteCalculaFlex = false;
    bool rcaUsaFlex = false;
    int produtoAtual = 0;
    // The credit limit is not looked at: the user holds the special
    // discount authorisation, or the order asked for an authorisation of
    // its value in this save (it is then held by that request).
    bool limiteLiberado = false;
};
struct RecusaCreditoFlex {
    QString mensagem;      // empty: passed
    bool flex = false;     // the refusal is the flexible balance's
    bool conferiuFlex = false;
    Decimal saldoFlex;     // the balance read again, when it was
};
// The credit still available to the order's customer when it is saved: his
// available limit with the orders still being typed (this one among them)
// not counted, since only saved orders hold credit.
Decimal LimiteDisponivelGravacao(int cliente);
// Credit, then the flexible balance, as the save checks them (nothing when
// the order does not reserve stock for the target, the plan is cash or the
// collection is money).
RecusaCreditoFlex VerificaCreditoEFlex(const CreditoFlexPedido &p);

// --- inside the transaction

// Locks the customer's row until the transaction ends: every save of one
// customer's order passes here first.
void TravaClientePedido(int cliente);
// The customer discount grant of the order may still be used: a grant used
// ("U") by another order refuses the save. `descontoDoPedido` is the grant
// the order was already saved with, which stays usable by it. Locks the
// grant's row. Empty when fine.
QString RecusaDescontoConcedido(int desconto, int descontoDoPedido);

// One line of the order as the save serves it.
struct ItemAtendimento {
    int sequencia = 0;  // pviseq
    int produto = 0;
    int embalagem = 0;  // pviuvecod
    Decimal quantidade; // pviqtde
    Decimal valorVenda; // pvivlven
    Decimal valorFinalUnitario;
    // What the save decides.
    Decimal atendida;   // pviqtdeate
    Decimal carregada;  // pviqtdeatecar
    Decimal valorTotal; // pvivltotal
    Decimal valorFinal;
    bool cortado = false;
};
struct ContextoAtendimento {
    int pedido = 0;
    int empresa = 0;
    int cliente = 0;
    QString tipoOperacao;       // opnfsta; "C" serves from the accounting stock
    QString statusCarregado;
    QString alvo;
    bool travaEstoque = false;  // conftravaprodutosemestoque
    bool travaEstoqueContabil = false;
    Decimal frete;
    Decimal seguro;
    // What the stored lines served counts unless the stored order was a
    // quote saved now in another status (the counter's rule); otherwise any
    // change of status serves every line again from nothing.
    bool atendidoSoZeraOrcamento = false;
};
struct TotaisAtendimento {
    Decimal pedido;    // pvvltotal: ordered value and freight
    Decimal atendido;  // pvvltotalate: served value and freight
    Decimal carregado; // pvvltotalatecar: loaded value, freight and insurance
    bool cortou = false;       // a sales restriction cut a line
    bool cortouEstoque = false; // the stock served a line less than ordered
};
// What a line that asks for `pedida` packages, of which it already holds
// `servida`, is served when it asks more than it holds and `disponivel`
// packages (free stock, or the accounting stock for the accounting kind) do
// not cover the rest: what it holds and what is there; with nothing there,
// what it holds under the lock on products without stock (`trava`) and all
// it asks without it. The accounting stock never serves more than is asked.
Decimal AtendidaEmFalta(const Decimal &pedida, const Decimal &servida, const Decimal &disponivel, bool contabil,
                        bool trava);
// Serves every line against stock and the sales restrictions, writing the
// stored line's quantity or served quantity at once (by the line's own key),
// and sums the order. Runs in the caller's transaction.
TotaisAtendimento CalculaQuantidadesAtendidas(const ContextoAtendimento &c, std::vector<ItemAtendimento> &itens);
// The information shown once when lines were cut.
QString MensagemCorteRestricao();

// The customer's minimum order value when the company holds sale orders to
// it (sale operation types and conf_usavalminped_desk); 0 when the rule does
// not apply.
Decimal ValorMinimoPedido(int cliente, int empresa, const QString &tipoNotaOperacao);
QString MensagemValorMinimo(const Decimal &minimo);
QString PerguntaValorMinimo(const Decimal &total, const Decimal &minimo);

// An order-level or line request of the order still unanswered or refused.
bool PedidoAguardaAutorizacao(int pedido);
// The representative's supervisor (0 when none).
int SupervisorRCA(int rca);

// The order as its transaction writes it.
struct GravacaoPedido {
    int pedido = 0;
    int empresa = 0;
    int cliente = 0;
    int rca = 0;
    QString alvo;
    // A change of a stored order: its status is read again under its lock,
    // so that a mapping or invoice made meanwhile is not written over.
    bool novo = false;
    bool alteraMapeado = false;
    bool usaAutorizacaoDesconto = false;
    bool usaBloqueioSeparacao = false; // conf_usa_bloq_pv
    // The customer's minimum order value is checked, and the save switches
    // the customer's automatic block on (the order entry screen's rules).
    bool verificaValorMinimo = true;
    bool marcaBloqueioAutomatico = true;
    Decimal valorTotalExtra;           // ST, IPI and insurance of "Vl. Total"
    QString tipoNotaOperacao;          // opnftopnfcod
    int desconto = 0;                  // pvdescpvcod
    int descontoDoPedido = 0;
    CreditoFlexPedido credito;
    ContextoAtendimento atendimento;
    std::vector<ItemAtendimento> itens;
    // The observations as shown and as they were read (a screen without
    // the cash-desk one leaves the last pair empty).
    QString observacoes[4];
    QString observacoesCarregadas[4];

    // What the transaction decided.
    TotaisAtendimento totais;
    QString status;     // pvsta: the target, or "AB" when blocked for separation
    QString situacao;   // pvsit
    QString bloqueio;   // pvbloq ("" when left as it was)
    int supervisor = 0;
    int requisicaoValorMinimo = 0;
    bool bloqueouAutorizacao = false;
};
// What the transaction asks of its caller.
struct PassosGravacao {
    // A refusal found under the lock, handed over once the transaction is
    // rolled back: raised by the caller with its field (credit on the
    // total, flexible balance on the discount).
    std::function<void(const RecusaCreditoFlex &)> recusaCredito;
    std::function<bool(const QString &pergunta)> confirma;
    std::function<void(const QString &informacao)> informa;
    // Writes the header, the lines and the instalments as decided.
    std::function<void(const GravacaoPedido &)> aplica;
};
// Observation columns in the order of GravacaoPedido::observacoes.
extern const char *const ColunasObservacaoPedido[4];

// The save's transaction, owned by `dono`: the authorisation block, the
// separation block, the supervisor and the situation decided; the customer
// and the order locked, a changed order's stored status and the answers to
// its discount requests read under those locks,
// credit, flexible balance and grant checked again, the grant used and the
// customer's automatic block switched on; then the stock rows of the
// order's products locked in product order, the lines served (a stored
// line written only where it changes), the minimum value, the caller's
// writes, the changed observations, the order released, the freight spread
// by the server and the reservations of the products the order held or
// holds recounted; committed, or rolled back entirely and the error raised. No question waits with anything locked: the separation
// block is asked before the transaction, and an order found below the
// minimum with the authorisation in use rolls back, asks, and is saved
// again with the answer; the information on cut lines comes after the end.
void GravaPedido(GravacaoPedido &g, const PassosGravacao &passos, const void *dono);

// One negotiated instalment of an order as its page shows it.
struct ParcelaNegociadaPV {
    QVariant parcela, cobranca;
    Decimal valor;
    QVariant vencimento;
};
// Writes the order's negotiated instalments as the page shows them, inside
// the caller's transaction: the order's rows are replaced, since renumbered
// instalments would meet their old numbers if written one by one.
void GravaParcelasNegociadasPV(int pedido, const std::vector<ParcelaNegociadaPV> &parcelas);

} // namespace kv
