#pragma once
// What every reversal of a cash movement checks, inside its transaction:
// the movement is locked first, so that two workstations reversing it at
// once are served one after the other and the second finds it reversed; a
// movement no longer in effect ('B') or reconciled on a day its register's
// closing covers is refused. And the bulk reversal of the reversal screen,
// one movement at a time.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct MovimentoEstornavel {
    int caixa = 0;
    // The day the movement counts on: its reconciliation day (its posting
    // day when it has none).
    QDate dia;
    QString status;
};

// Locks the movement (inside the caller's transaction) and reads it. Raises
// "Exclusão Rejeitada. Movimento não encontrado." when there is none.
MovimentoEstornavel BloqueiaMovimentoCaixa(int empresa, int movimento);
// BloqueiaMovimentoCaixa, then the refusals: "Exclusão Rejeitada. Movimento
// já estornado." when it is not in effect, "Exclusão Rejeitada. Caixa
// fechado." when its register's last closing (in the register's own
// company) reaches its day, "Exclusão Rejeitada. O movimento pertence ao
// documento N: estorne-o pela baixa do documento." when it is a document's
// (DonoDoMovimento), and "Exclusão Rejeitada. Movimento já estornado pelos
// lançamentos N, M." when counter-postings gave back its money (a grouped
// payment whose documents were reversed).
MovimentoEstornavel MovimentoParaEstorno(int empresa, int movimento);

// How a reversal writes the movement's history.
struct ModoEstornoCaixa {
    int motivo = 0;           // cxmvtmecod, when above 0
    QDateTime momento;        // the server's now when null
    bool estornoEmAberto = false; // the 'X' row left open (the bulk screen's)
};

// THE reversal of one cash movement, inside the caller's transaction: the
// movement must still be in effect ('B'), decided by the row count of one
// conditional update ("Exclusão Rejeitada. Movimento já estornado."
// otherwise); it turns 'X' stamped with the user, its intervals in effect
// (the open ones and those of status 'B') end at the moment and an 'X' row
// with `observacao` follows, closed at once unless the mode says otherwise.
// The closed-day rule is the database's, as for every movement. Every
// reversal of a movement writes through this: the cash screens after their
// own refusals, a document's reversal and the cancellation of a counter
// sale.
void EstornaMovimentoCaixa(int empresa, int movimento, const QString &observacao,
                           const ModoEstornoCaixa &modo = {});

// What of the document still counts in the cash reversed by
// EstornaMovimentoCaixa, inside the caller's transaction, for the deletion
// of an instalment and the alteration of a voucher: each live movement
// naming it, with the counter-postings that gave back part of it. A
// movement given back whole stays as it is, with its counter-postings, and
// so do a counter-posting of the document's and a grouped payment (its
// other documents' money). How many were reversed.
int EstornaMovimentosDoDocumento(int empresa, int documento, const QString &observacao);

// The other half of a transfer between registers: the one the movement
// names as its pair, or, for a movement of the transfer type, the one its
// document code names (older transfers). 0 when there is none or it does
// not exist.
int OutraMetadeTransferencia(int empresa, int movimento);
// Reverses the movement and, when it is half of a transfer, the other half
// still in effect, inside the caller's transaction: both are locked lower
// code first and both pass MovimentoParaEstorno, or nothing is written.
// The other half's remark names the first movement. Returns the other
// half's code when it was reversed, else 0.
int EstornaComTransferencia(int empresa, int movimento, const QString &observacao, const ModoEstornoCaixa &modo);

// Reverses the current company's movements one by one, each in a
// transaction of its own (owned by `dono`) with its history row; a movement
// refused or failing is left as it was, with "<code>: <reason>" in
// `recusas`, and the others go on. Returns how many were reversed.
int EstornaLancamentos(const void *dono, const QList<int> &movimentos, QStringList &recusas);

} // namespace kv
