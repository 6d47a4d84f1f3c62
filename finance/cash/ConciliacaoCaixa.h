#pragma once
// The reconciliation of cash movements, each command in one transaction:
// reconciling movements as checked, undoing their reconciliation, and
// reconciling them against a bank-statement line (cxmvofx).
//
// A command changes only movements still in the state the screen listed
// them in (in effect, and not reconciled or reconciled): one conditional
// update whose count of rows decides; when another workstation changed one
// of them meanwhile nothing of the command stays written and it raises
// MensagemConciliacaoAlterada(). Each command first locks its registers as
// a posting does (FechamentoCaixa.h), lower code first, so a closing of the
// register waits for it and then sees the movements as it left them.

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// A movement by its key, and the register it was listed on.
struct MovimentoConciliacao {
    int movimento = 0;
    int empresa = 0;
    int caixa = 0;
};

// "Some of the movements changed meanwhile; nothing was written."
QString MensagemConciliacaoAlterada();

// Reconciled as checked at `momento` by the employee `usuario`, in one
// transaction owned by `dono`. The reconciliation day stays.
void ConciliaMovimentos(const void *dono, const QList<MovimentoConciliacao> &movimentos, const QDateTime &momento,
                        int usuario);

// The reconciliation undone (time, user and statement line cleared) in one
// transaction owned by `dono`; the reconciliation day stays.
void DesconciliaMovimentos(const void *dono, const QList<MovimentoConciliacao> &movimentos);

// Reconciled against the bank-statement line `linha` of register `caixa`,
// in one transaction owned by `dono`: time `momento` (the workstation's
// clock) and employee `usuario`, the line's code, and the line's posting
// day as the movements' reconciliation day. Moving a movement onto or off a
// closed day would change a closed balance: when the line's day or a
// movement's current day is on or before the register's last closing of
// the movement's company, it raises "Data de Conciliação não permitida.
// Caixa fechado." and nothing is written. A line that does not exist, or
// belongs to another register, raises MensagemConciliacaoAlterada().
void ConciliaComExtrato(const void *dono, const QList<MovimentoConciliacao> &movimentos, int linha,
                        const QDateTime &momento, int usuario);

} // namespace kv
