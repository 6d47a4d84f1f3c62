#pragma once
// An amount moved from one cash register or bank account to another: a
// debit movement of type "TR" on the source and a credit one on the
// destination, each naming the other register as its document number,
// written in one transaction. Paid with an own cheque of the source
// account, the cheque is recorded too and the account's last cheque number
// becomes its number. The two halves are not linked to each other: each is
// reversed on its own. Window-less: the transfer screen fills it.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

namespace kv {

struct TransferenciaCaixa {
    int origem = 0;
    int destino = 0;
    int contaDebito = 0;
    int contaCredito = 0;
    Decimal valor;
    QDateTime conciliacaoDebito;
    QDateTime conciliacaoCredito;
    QString observacaoDebito;
    QString observacaoCredito;
    // Paid with an own cheque of the source account.
    bool cheque = false;
    QString numeroCheque;
    QString agencia;
    QString contaCorrente;
    QString emitente;
};

// A transfer's day on or before the last closing of its source or of its
// destination (the cash settlement's transfers too).
const QString &MensagemEnvioFechado();
const QString &MensagemDestinoFechado();

// The field a refusal points at.
enum class CampoTransferencia { Nenhum, Origem, ConciliacaoDebito, Destino, ConciliacaoCredito, ContaCredito,
                                ContaDebito, Valor, NumeroCheque };

struct RecusaTransferencia {
    QString mensagem;  // empty: nothing refused
    CampoTransferencia campo = CampoTransferencia::Nenhum;
};

// The checks before writing, in the screen's order: a source, open on the
// debit day; a destination, open on the credit day; two distinct
// registers; both accounts; a value above zero; by cheque, its number.
RecusaTransferencia ConfereTransferencia(const TransferenciaCaixa &t);

// True when the collection type is of kind cheque: the transfer is then
// paid with an own cheque.
bool CobrancaChequeTransferencia(int cobranca);

// "Deb.Transf-Cx.Dest:" / "Cred.Transf-Cx.Orig:" followed by the other
// register's code: the default remarks and the history texts.
QString ObservacaoDebitoTransferencia(int destino);
QString ObservacaoCreditoTransferencia(int origem);

// Writes the transfer in one transaction owned by `dono`. Under the locks of
// both registers (lower code first) their days are checked again, so a
// closing made meanwhile refuses the transfer with the screen's message. On
// failure everything (cheque, counter, both movements) is rolled back and
// the error raised again. The cheque's key, 0 without cheque.
int GravaTransferencia(const TransferenciaCaixa &t, const void *dono);

} // namespace kv
