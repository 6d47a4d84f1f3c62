#pragma once
// The rules of a cash movement posted by hand: which movements may be
// altered, the direction its management account gives it, and its save.

#include <QDate>
#include <QString>

class TQuery;

namespace kv {

// What the alteration rules read of a movement.
struct LancamentoManual {
    int empresa = 0;
    int caixa = 0;
    QString sigla;  // of its movement type
    // A document's money, or money its counter-postings gave back
    // (DonoDoMovimento): a write-off's reversal undoes it, not this screen.
    bool deDocumento = false;
    bool conciliado = false;
    QDate conciliacao;
};

// Raises "Data de Conciliação não permitida. Caixa fechado." when the day
// of `conciliacao` is on or before the day of the register's last closing
// in the company.
void ConfereConciliacaoAberta(int empresa, int caixa, const QDate &conciliacao);

// Why the movement may not be altered, in the order the screen refuses: a
// transfer between registers ("TR", linked to its other half or not), a
// closed reconciliation day, a movement of a payable or receivable, a
// reconciled movement. Empty when it may be. `caixaTravado` says whether
// the refusal is the document's, which also locks the register field.
QString RecusaAlteracao(const LancamentoManual &lancamento, bool *caixaTravado = nullptr);

// 'C' for an account of revenue ('R') or credit movement ('E'), 'D' for any
// other.
QString TipoPelaConta(int conta);

// Saves the movement posted in `query` (cached updates; the row already
// posted) in one transaction owned by `dono`: under the locks of the
// movement (when stored) and of the registers involved, its stored state is
// read again (a movement reversed or reconciled meanwhile, a document's, or
// on a day closed meanwhile, whether its old day or its new one, is refused
// with the screen's messages), the row is applied, one closed history row "Lancamento
// no Caixa" is written with the workstation's clock, and the remark is
// written when `observacaoAlterada`. On failure everything is rolled back
// and the error raised again; the row stays pending for another try.
void GravaLancamentoManual(TQuery &query, const void *dono, const QString &observacao, bool observacaoAlterada);

} // namespace kv
