#pragma once
// The day-by-day closing of a cash register and its reversal, and the lock
// a posting takes on the register it posts to.
//
// Closings and postings meet on the register's row: a closing run (and its
// reversal) locks it for update, a posting locks it for key share, each
// inside its own transaction, and each reads the register's last closing
// again once it holds the lock. So a posting made while a closing of its day
// runs waits for the closing and is then refused, and a closing that starts
// while a posting is being written waits for it and then sees it; two
// closings of one register run one after the other, and the second finds
// the days closed. Key share does not stop another posting, and it keeps a
// register from being deleted under a posting.
//
// Every closing here is the register's own company's (cx.cxempparcod),
// whichever company's session runs it, as the closed-day rule of the
// movements (the trigger on cxmv, db/130-cash.sql) reads them.

#include <QDate>
#include <QString>

namespace kv {

// The day before the first day a closing run would close: the register's
// last closing in its own company; for a register never closed, the
// day before its first movement in effect; an invalid date when it has
// neither.
QDate UltimoDiaFechado(int caixa);

// The refusal of a closing from `de` (that day included) to `ate` while a
// movement in effect of the register on those days is not reconciled,
// naming their document numbers; empty when every one is.
QString PendenciasConciliacao(int caixa, const QDate &de, const QDate &ate);

// Closes the register day by day after its last closing up to `alvo`, in
// one transaction owned by `dono`: each day gets a closing row with the
// register's balance at its end (the last closing's balance, moved by the
// movements in effect reconciled on each day, money in where the
// movement's management account is revenue or a credit movement and money
// out otherwise; each day's movements are summed to the cent, halves to
// even). Under the register's lock the last closing and the movements'
// reconciliation are read again: a day closed meanwhile raises "Os
// movimentos desta data já foram fechados neste caixa!", a movement left
// unreconciled raises PendenciasConciliacao's refusal. A register with no
// closing and no movement closes only `alvo`, from a balance of 0. Any
// failure rolls back every row of the run and raises again.
void GerarFechamento(const void *dono, int caixa, const QDate &alvo);

// Whether the register's own company has a closing of it on or after the
// day.
bool HaFechamentoAPartirDe(int caixa, const QDate &dia);

// Reopens the register from `dia` on, in one transaction owned by `dono`:
// the register's own company's closings of it on and after the day are
// copied into the closing history, with the current user as reverser and
// the server's time, and removed. Raises "Não há estorno para ser
// realizado!" when there is none (also when another workstation removed
// them meanwhile).
void EstornaFechamentos(const void *dono, int caixa, const QDate &dia);

// Inside the caller's transaction: locks the register's row for key share,
// as a posting does, so that a closing of the register waits for the
// caller's transaction; a register that does not exist (deleted by another
// workstation) raises "Código "Caixa" inexistente!".
void TravaCaixaCompartilhado(int caixa);

// Inside the caller's transaction: locks the register's row for key share
// (for no key update when `exclusivo`, so that two such writers of one
// register run one after the other while postings go on) and raises
// `fechado` when `dia` is on or before the register's last closing in its own
// company; a register that does not exist (deleted by another workstation)
// raises "Código "Caixa" inexistente!".
void TravaCaixaParaLancamento(int caixa, const QDate &dia, const QString &fechado,
                              bool exclusivo = false);

// The message of an amount's day on a closed register, where the posting's
// reconciliation day counts.
QString MensagemConciliacaoFechada();

} // namespace kv
