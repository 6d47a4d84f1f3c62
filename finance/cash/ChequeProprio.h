#pragma once
// The company's own cheques (table cheque): paying open payables with one
// cheque drawn on a bank account, and cancelling such a payment. A paid
// document carries the cheque's number, bank, agency and account (docnum,
// docbancod, docag, doccc) under a collection type of kind 'CH' and waits
// in 'AC' ("Aguardando Compensação") for the payables write-off; it is tied
// to the cheque that paid it by a link (chequedoc), and documents paid
// before links were kept by those data (DocumentosDoCheque). Nothing is posted to the cash
// book here. Window-less: the payment and cancellation screens call it.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv {

struct ChequeProprio {
    int id = 0;              // cheq_id; 0 until drawn from seq_cheque
    QDateTime lancamento;    // cheq_dlanc
    int funcionario = 0;     // cheq_funparcod
    QString numero;          // cheq_numero, digits
    Decimal valor;           // cheq_valor
    int banco = 0;           // cheq_ban_id
    QString agencia;         // cheq_agencia
    QString contaCorrente;   // cheq_ccorr
    QString emitente;        // cheq_emitente
    QString nominal;         // cheq_nominal
    Decimal juros;           // cheq_juros
};

// A payable marked for the payment: its key and face value.
struct DocumentoCheque {
    int empresa = 0;
    int codigo = 0;
    Decimal valor;
};

// The interest a cheque of `valor` carries over documents totalling
// `total`: the excess, or 0 when the cheque is not above the total.
Decimal JurosCheque(const Decimal &valor, const Decimal &total);
// The cheque less its interest pays exactly the documents, both rounded to
// cents (halves to even).
bool ChequeConfereDocumentos(const Decimal &valor, const Decimal &juros, const Decimal &total);

// The stored cheque, or nothing when there is none with that key.
std::optional<ChequeProprio> CarregaCheque(int id);

// Which payables a stored cheque paid, as a condition over `doc` with its
// values bound in order: those linked to the cheque; for a cheque paid
// before links were kept, those carrying its number, bank, agency and
// account that no link claims, and, when another such cheque has the same
// number on the account (`repartido`), only those paid after it was issued
// and before any later one of that number.
struct FiltroDocumentosCheque {
    QString condicao;
    QVariantList valores;
    bool ligado = false;
    bool repartido = false;
};
FiltroDocumentosCheque DocumentosDoCheque(const ChequeProprio &c);

// The documents' list of a stored cheque (its statement in `condicao`):
// the payables it paid as DocumentosDoCheque finds them, neither
// renegotiated nor deleted. Columns as the payment screen lists them, all
// marked.
FiltroDocumentosCheque SqlDocumentosCheque(const ChequeProprio &c);

// The checks before the payment, in the screen's order; the first refusal
// (a warning), or empty. `caixa` is the account code as typed; its bank is
// written into the cheque.
QString RecusaCheque(ChequeProprio &cheque, const QString &caixa);

// Stores the payment in one transaction: the cheque row (its key drawn
// first when 0, so that a retry after a failure stores it once), the
// account's last-cheque counter raised to the cheque's number (never
// lowered), and each
// document moved to 'AC' with the cheque's data, its share of the interest
// (in proportion to its value, unrounded) added to its value and kept as
// its interest, and one history row. A document is paid only while it is
// still open (not 'AC', 'BA', 'RN' or 'EX' and without a write-off date):
// one that another workstation paid or wrote off meanwhile refuses the
// whole payment, naming it. Under the account's row lock, a number already
// issued on the account (same bank, agency and account) is refused: "O
// cheque número N já foi emitido nesta conta.". On failure everything is rolled back and the
// error raised again.
void GravaPagamentoCheque(ChequeProprio &cheque, int caixa, const std::vector<DocumentoCheque> &documentos);

// Cancels the payment of a stored cheque in one transaction: every payable
// in 'AC' that carries its number, bank, agency and account goes back to
// its newest status other than 'AC' (its status time with it; 'LA' at its
// posting time when it has none), loses the cheque's data and its interest
// share, and its 'AC' history rows; the cheque row is deleted. The
// account's counter is left as it is. A cheque already gone, or one of
// whose documents was written off, renegotiated or deleted meanwhile, is
// refused. On failure everything is rolled back and the error raised.
void CancelaCheque(int id);

} // namespace kv
