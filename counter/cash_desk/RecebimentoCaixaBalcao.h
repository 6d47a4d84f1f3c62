#pragma once
// The receipt of one counter order at the card-payment cash desk, without
// its window: the order's header, the operation written before the
// invoicing, the invoicing by the server under the order's lock, the invoice
// row the NF-e module is given, the result blocks of the NF-e progress log,
// the hand-off of the order to the point-of-sale station, and the payment
// lines that settle the invoice's open instalments into the cashier's cash
// register.
//
// Payment lines live only in the cache of QueryDoc until the settlement
// writes them, all at once, through the receivables services.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "sales/orders/MarcacaoParcelas.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// The fixed operations of the receipt's three invoicing buttons.
enum OperacaoRecebimento { opRecebimentoNF = 211, opRecebimentoNFe = 213, opRecebimentoCupom = 214 };

// The order's header as the receipt shows it.
struct PedidoRecebimento {
    QString pedido, cliente, vendedor, plano;
};
PedidoRecebimento LePedidoRecebimento(int pedido, int empresa);

// Why a cash desk may not take the order now (empty when it may): a clerk
// other than the user has it open, or it waits for a discount's answer.
// Read under the order's row lock.
QString RecusaFaturamentoCaixa(int empresa, int pedido);

// The operation of the button pressed written to the order; the fiscal
// coupon's also hands the order to the point-of-sale station ('EP')
// through the one status change, which recounts its products. An order no
// longer waiting at the cash desk ('MP'), one a clerk has open and one on
// hold for a discount are refused, with nothing written.
void GravaOperacaoRecebimento(int pedido, int empresa, int operacao);

// The invoice made of the order.
struct NotaRecebimento {
    int nfcod = 0;
    int nfnum = 0;
};
// The order invoiced by the server in one transaction, under the lock of its
// rows, refused like the hand-over when a clerk has it open or it is on
// hold: a second cash desk receiving the same order waits and then gets the
// server's refusal, raised as "Erro no Faturamento do Pedido: <order> -
// <text>", having written nothing.
NotaRecebimento FaturaPedidoRecebimento(int pedido, int empresa);

// The statement of the one invoice handed to the NF-e module, for the
// invoice and the company.
QString SQLNotaNFeRecebimento(int nfcod, int empresa);
// The authorisation protocol stored for the invoice (empty without one).
QString ProtocoloNFeRecebimento(int nfcod);

// The log lines of an NF-e result: the block coloured by the status word
// ("confirmada" green, "denegada" #FF9933, any other red), its labels
// padded as given.
QStringList BlocoResultadoNFe(const QStringList &rotulos, const QString &numero, const QString &chave,
                              const QString &situacao, const QString &motivo);
QString CorSituacaoNFe(const QString &situacao);

// The hand-off of the order to the point-of-sale station: "i!" sent, then
// lines read until "fim", `linhasMaximas` lines without it, or
// `leiturasVazias` reads that brought no text (each waiting at most
// `leitura` ms). Every non-empty line goes to
// `linha`. A port that is no whole number, a refused connection or one the
// station closes raise; true when "fim" came. The waits are settings so
// tests take milliseconds.
struct EsperasPDV {
    int conexao = 5000;
    int leitura = 2000;
    int leiturasVazias = 1000;
    // Lines taken from a station that never says "fim": one that keeps
    // talking does not hold the cash desk.
    int linhasMaximas = 1000;
};
bool EnviaPedidoPDV(const QString &host, const QString &porta, const std::function<void(const QString &)> &linha,
                    const EsperasPDV &esperas = {});

// RESTA and TROCO of a receivable of `total` with `pago` settled.
struct RestaTroco {
    Decimal resta, troco;
};
RestaTroco CalculaRestaTroco(const Decimal &total, const Decimal &pago);

// A payment line as typed in the line panel.
struct LinhaCobranca {
    QString vencimento; // "dd/mm/yyyy" as in the masked edit
    int cobranca = 0;
    Decimal valor;
    QString banco, agencia, conta, numero;
};

class RecebimentoCaixaBalcao : public MarcacaoParcelas
{
public:
    RecebimentoCaixaBalcao();
    ~RecebimentoCaixaBalcao();
    RecebimentoCaixaBalcao(const RecebimentoCaixaBalcao &) = delete;
    RecebimentoCaixaBalcao &operator=(const RecebimentoCaixaBalcao &) = delete;

    // The open instalments of the invoice's receivable, with the mark.
    TQuery QueryCPRPG;
    TUpdateSQL USCPRPG;
    TDataSource DSCPRPG;
    // The payment lines of this receipt (new documents, cached).
    TQuery QueryDoc;
    TUpdateSQL USDoc;
    TDataSource DsDoc;
    // The documents that settled the invoice's instalments.
    TQuery QueryDocEF;
    TDataSource DsDocEF;

    // The payment lines' total.
    Decimal TotalLinhas;

    // The receivable's total and what its settled documents came to.
    static Decimal TotalReceber(int nfcod, int empresa);
    static Decimal TotalPago(int nfcod, int empresa);

    // Both lists reopened for the invoice (marks, lines and totals back to
    // nothing) and the settled documents.
    void Abre(int nfcod, int empresa);
    void AbreEfetivados(int nfcod, int empresa);
    bool SemParcelas() const;

    // The first open instalment marked (when nothing is marked yet) and
    // current: the line it proposes.
    void MarcaPrimeira();
    QDate VencimentoAtual() const;
    QString BancoAtual() const;

    // The line appended to the cache from the current marked instalment;
    // a due date that is no date is refused before anything is appended.
    // False when the lines now cover the marked instalments (the caller
    // settles), true when more is to be paid.
    bool IncluiDocumento(const LinhaCobranca &linha);
    // What the marked instalments still lack (may be negative).
    Decimal Falta() const { return Total - TotalLinhas; }
    // The marked instalments settled with the lines into the cash register,
    // with the loading of the current marked instalment. A failure removes
    // the line appended last and raises.
    void Efetiva(int caixa);
    // The current line removed from the cache; card lines are refused with
    // "Não é possível excluir um documento pago com TEF.".
    void ExcluiDocumento();
    bool DocumentoCartao() const;
    void RemoveUltimoDocumento();

private:
    void excluiAtual();
};

} // namespace kv
