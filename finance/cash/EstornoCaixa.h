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

#include <vector>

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
// company) reaches its day, and "Exclusão Rejeitada. O movimento pertence ao
// documento N: estorne-o pela baixa do documento." when a document's
// write-off, advance or settlement posted it.
MovimentoEstornavel MovimentoParaEstorno(int empresa, int movimento);

// The condition, on the movement aliased `m`, that leaves transfers out: a
// transfer keeps its other half's movement code in cxmvdoccod, and both
// numbers start at 1, so a transfer half may carry any document's code.
QString ForaTransferencia(const QString &m = QStringLiteral("m"));

// A document's own cash movements: those naming it in cxmvdoccod, transfers
// left out; oldest first, each locked. `vivos`: only those in effect ('B').
struct MovimentoDocumento {
    int codigo = 0;
    int caixa = 0;
    QString status;
    QString sigla;   // of its movement type
    bool legado = false;
    QDateTime conciliacao;
};
std::vector<MovimentoDocumento> MovimentosDoDocumento(int empresa, int documento, bool vivos);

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

// Every live movement of the document (MovimentosDoDocumento) reversed by
// EstornaMovimentoCaixa, inside the caller's transaction; how many.
int EstornaMovimentosDoDocumento(int empresa, int documento, const QString &observacao);

// Reverses the current company's movements one by one, each in a
// transaction of its own (owned by `dono`) with its history row; a movement
// refused or failing is left as it was, with "<code>: <reason>" in
// `recusas`, and the others go on. Returns how many were reversed.
int EstornaLancamentos(const void *dono, const QList<int> &movimentos, QStringList &recusas);

} // namespace kv
