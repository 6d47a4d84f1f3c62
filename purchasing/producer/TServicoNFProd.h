#pragma once
// The rural-producer invoice without its window: the totals of the header,
// the save and the deletion.
//
// The save checks the header, recomputes its totals from the items, draws
// the number and series of the operation (in a statement of its own, before
// the transaction: a save refused or failing afterwards leaves that number
// used), computes each item's real cost for an operation that computes
// costs, and then writes in one transaction the header, the items with
// their effect on the product's stock row, the instalments with the
// payable, its instalments and one document per invoice instalment, the
// status-history row and the observation. A failure rolls everything back,
// raises the server's message and leaves the datasets as they were, to be
// corrected and saved again.
//
// The deletion locks the invoice's row and reads its status again inside
// its transaction: two workstations deleting the same invoice reverse its
// stock and documents once, the second being refused as already deleted;
// an invoice released by the entry update meanwhile keeps its blocked
// quantity, and is refused to users whose function may not delete it.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TDMNFProd;
class TDataSet;

namespace kv {

inline const char *const MensagemExclusaoNFProd = "Ocorreu erro ao tentar excluir nota.";

// The header's totals from its items (no rounding), as the save writes them.
void TotalizaNotaProdutor(TDataSet &nota, TDataSet &itens);

// The real cost per base unit of the current item: the goods entry's cost
// policy over the item's values; no value when the item has no units or the
// policy gives nothing above zero.
std::optional<Decimal> CustoRealItemProdutor(TDataSet &nota, TDataSet &itens);

} // namespace kv

class TServicoNFProd
{
public:
    explicit TServicoNFProd(TDMNFProd *dm);

    TDMNFProd *const DM;
    // The observation typed and the one last loaded or saved (written only
    // when they differ).
    QString Observacao, ObservacaoCarregada;

    // The new header being inserted. Every refusal and failure is raised;
    // the header stays in insert (or edit) mode when a check refuses it.
    void Gravar();
    // The deletion of the stored invoice `nfcod`. Raises "Esta Nota Fiscal já
    // foi excluída!" or "Esta Nota Fiscal já foi atualizada!" when the
    // locked row refuses it, and the failure message after rolling back.
    void ExcluirNota(int nfcod);

private:
    void conferir();
    void numerar();
    void prepararItens(int nfcod);
    void lancarEstoqueItem(const QDateTime &momento);
    void lancarPagar(const QDateTime &momento);
};
