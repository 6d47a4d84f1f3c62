#pragma once
// What every reversal of a cash movement checks, inside its transaction:
// the movement is locked first, so that two workstations reversing it at
// once are served one after the other and the second finds it reversed; a
// movement no longer in effect ('B') or reconciled on a day its register's
// closing covers is refused. And the bulk reversal of the reversal screen,
// one movement at a time.

#include <QDate>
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
// company) reaches its day, and "Exclusão Rejeitada. O movimento pertence ao
// documento N: estorne-o pela baixa do documento." when a document's
// write-off, advance or settlement posted it.
MovimentoEstornavel MovimentoParaEstorno(int empresa, int movimento);

// Reverses the current company's movements one by one, each in a
// transaction of its own (owned by `dono`) with its history row; a movement
// refused or failing is left as it was, with "<code>: <reason>" in
// `recusas`, and the others go on. Returns how many were reversed.
int EstornaLancamentos(const void *dono, const QList<int> &movimentos, QStringList &recusas);

} // namespace kv
