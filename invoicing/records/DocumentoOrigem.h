#pragma once
// The source of a document made from another invoice (a customer return,
// a future delivery, a complement, a supplier return, the reversal of a
// cancellation), locked and checked inside the derived save's transaction:
// still there, not cancelled, and still covering what the derived document
// takes from it. The derived save calls it first, so a source cancelled or
// consumed by another workstation meanwhile is seen, and nothing is
// written. And the lock order of the saves that move stock and number.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

#include <vector>

namespace kv {

enum class DocumentoDerivado {
    DevolucaoCliente,     // a customer return of a sale (nfdevolnfcod)
    EntregaFutura,        // a delivery of a future-delivery sale (nfvendfutnfcod)
    Complemento,          // a complement of an invoice (nfdevolnfcod)
    DevolucaoFornecedor,  // a return to the supplier of a goods entry
};

// One line the derived document takes from its source (product and
// packaging of the source's line, in that line's packagings).
struct QuantidadeDerivada {
    int produto = 0;
    int embalagem = 0;
    Decimal qtde;
};

// Locks the source invoice's row (in the caller's transaction) and requires
// it live: found, not cancelled ('EX'), and, for a customer return or a
// delivery, each line covering the quantity asked with what the live
// documents of the same kind left of it. `excluida` is a derived invoice
// left out of that count (the one being reversed). Raises Exception with
// the message for the user.
void ExigeOrigemViva(int origem, DocumentoDerivado tipo, const QList<QuantidadeDerivada> &quantidades = {},
                     int excluida = 0);

// The messages of the refusals above.
QString MensagemOrigemCancelada(int numero, const QString &serie);
QString MensagemRestanteDevolucao();
QString MensagemRestanteEntrega();

// The lock order of every save that moves stock and draws an invoice
// number (f_trava_estoque_numeracao): the products' batch rows, their stock
// rows in product order, then, when `numera`, the numbering lock. Called
// before the save's first stock movement and before its number is drawn.
void TravaEstoqueNumeracao(int empresa, std::vector<int> produtos, bool numera);

// Whether the operation reaches a layout with a sequence in the company, so
// that NumeraNotaFiscal (core/NumeracaoNotaFiscal.h) would number it: the
// server's f_layout_numeracao_nf, the question the invoicing and f_seqnf
// ask too; read only, nothing drawn. A save that numbers inside its transaction asks this
// before the transaction, to refuse with its own message.
bool TemNumeracaoNotaFiscal(int empresa, int operacao);

} // namespace kv
