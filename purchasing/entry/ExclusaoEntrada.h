#pragma once
// The deletion of a goods entry without its window. The entry is not
// removed: it becomes 'EX', and what it set in motion is reversed in one
// transaction (stock and pending stock, quantities on order and blocked, the
// product's last-entry data, the lots, its payables with their documents,
// its expense rows and its blind count).
//
// The transaction first locks the entry's row and reads its status again, so
// two workstations deleting the same entry at once reverse it once: the
// second waits for the first and is refused as already deleted.

#include "core/RotinasDominio.h"

#include <QString>

#include <functional>

namespace kv {

inline const char *const MensagemEntradaJaExcluida = "Esta Nota Fiscal já foi excluída!";
inline const char *const MensagemEntradaJaAtualizada = "Esta Nota Fiscal já foi atualizada!";

// The status of the entry as stored now.
QString StatusEntrada(int nfcod);
// The current user may delete a released entry (employee function 1 or 16).
bool PodeExcluirEntradaAtualizada(int funcionario);
inline const char *const MensagemEntradaFinanceiroAlterado =
    "Não é possível excluir esta nota fiscal pois o financeiro já foi alterado.";
inline const char *const MensagemEntradaDesagregada =
    "Não é possível excluir esta nota fiscal pois ela já foi desagregada: seus produtos principais já saíram do "
    "estoque e os cortes entraram no lugar deles.\r\nDesagregação: ";
inline const char *const MensagemEntradaComDevolucao =
    "Não é possível excluir esta nota fiscal pois ela tem devolução ao fornecedor.\r\nDevolução: ";

// The refusal of an operation of status 'G' or 'GC' whose entry's stock is
// no longer free (the five lines); empty when every product's units are
// free. `bloqueada`: the entry is not released yet, its units leave the
// blocked stock it posted, which must still hold them. Inside a transaction
// the stock rows stay locked.
QString ConfereEstoqueExclusao(int nfcod, const DadosOperacao &operacao, int empresa, bool bloqueada = false);
// Whether an entry can still be undone, inside the deletion's transaction
// after its own row is locked: every document of the payables the
// deletion takes (PagarDaEntrada) locked and still open ('LA'; a cancelled
// one holds no money), not disaggregated (its principal products already
// left the stock for their cuts, which undoing the lines would not take
// out), no live return to the supplier pointing at it, and,
// when `saiEstoque`, its units still free under the locked stock rows.
// Raises the refusal.
void ConfereDesfazEntrada(int nfcod, int empresa, const DadosOperacao &operacao, const QString &status,
                          bool saiEstoque);
// The refusal of an entry on a received freight bill; empty when none.
QString ConfereConhecimentoExclusao(int conhecimento, int empresa);

struct ExclusaoEntrada {
    int nfcod = 0;
    int empresa = 0;
    int numero = 0;
    int parceiro = 0;
    QString Rotina;          // the screen's title, the movements' routine text
    DadosOperacao Operacao;  // the entry's operation, loaded again
    bool MovimentaEstoque = true; // the operation moved stock at the save
    // The status the screen's checks were made against (the user's function
    // and second question for a released entry): the deletion is refused
    // when the entry is no longer in it. Empty: no such checks were made.
    QString StatusConferido;
};

inline const char *const MensagemEntradaStatusAlterado =
    "A situação da Nota Fiscal foi alterada em outra estação. Consulte-a novamente.";

// The entry screen's checks before a deletion, in its order: an entry
// already deleted; for a released one (status other than 'NA') the user's
// function, the question `confirma` (false ends quietly with EAbort), stock
// still free where the deletion takes it out, and no freight bill holding
// it (`conhecimento`); and only entries typed from the partner's invoice
// (`tipoEmissao` 'T') are deleted here. A refusal raises Exception.
void ConfereExclusaoTelaEntrada(const ExclusaoEntrada &e, const QString &status, const QString &tipoEmissao,
                                int conhecimento, int usuario, const std::function<bool(const QString &)> &confirma);

// An entry's lot rows are in the company's lot stock from the moment they
// are written: the save that writes them puts them in ('E'), the lot
// maintenance moves what it changes, the deletion takes them out ('S').
// Moves every lot row of the entry (its pending quantities too), inside the
// caller's transaction.
void MovimentaLotesEntrada(int nfcod, int empresa, int numero, const QString &status, const QString &natureza,
                           const QString &rotina, const QString &historico);
// The batch stock the entry brought in, taken out again (its pending batch
// quantities too); inside the deletion's transaction.
void BaixaLotesEntrada(const ExclusaoEntrada &e);
// The payables of the entry (PagarDaEntrada: its own and its other
// expenses'), with their instalments and their documents' links, history
// and documents; inside the deletion's transaction.
void ExcluiPagarNota(int nfcod, int empresa);

// The deletion proper, in its own transaction (the caller's when it owns
// one). Raises the engine's message after rolling back, and "Esta Nota
// Fiscal já foi excluída!" when the entry is 'EX' once its row is locked.
void ExcluiEntrada(const ExclusaoEntrada &e);

} // namespace kv
