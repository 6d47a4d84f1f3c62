#pragma once
// The import invoice without its window: a new invoice, the edit of one not
// numbered yet, the save and the deletion.
//
// The save checks the header, its expenses, instalments and totals before
// anything is written, numbers the invoice through its operation, prepares
// the items' costs, and then in one transaction writes the header, the
// price suggestions, each item with its stock posting, the expense
// documents with their payables, the NF-e row, the invoice's payable with
// its instalments and documents, and lets the server recompute the blocked
// stock. A failure rolls everything back and leaves the datasets' caches
// pending, to be corrected and saved again; the caches are committed only
// after the commit. A stored invoice not numbered yet is locked before it
// is written, so two workstations saving it at once number it once.
//
// The deletion locks the invoice's row and reads its status again inside
// its transaction, so two workstations deleting the same invoice reverse
// its stock and payables once: the second is refused as already deleted.

#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TDMImportacao;

namespace kv {

inline const char *const MensagemImportacaoNaoAlteravel = "Não é possível alterar essa Nota Fiscal";
inline const char *const MensagemImportacaoPropria =
    "Não é possível excluir uma nota impressa em próprio formulário nessa rotina.";

} // namespace kv

class TServicoNFImportacao
{
public:
    // The origin text (the screen's title) goes with every stock movement.
    TServicoNFImportacao(const QString &origem, TDMImportacao *dm);

    const QString Origem;
    TDMImportacao *const DM;
    // "Now" of the save's checks and postings: the server's clock, in the
    // session's zone.
    std::function<QDateTime()> Agora = [] { return DataHoraServidor(); };

    // A new header with its defaults.
    void Novo();
    // Refuses a numbered invoice; otherwise the header goes into edit mode.
    void Alterar();
    // Saves the invoice with the management account and cost centre of its
    // payable, and the observation typed when one is given (written in the
    // same transaction). Every refusal is raised (those that name a header
    // field as TExcecaoDataSet), before anything is written.
    void Gravar(int conta, int centroCusto, const std::optional<QString> &observacao = std::nullopt);
    // Deletes the current invoice and shows any refusal or failure as a
    // warning.
    void Excluir();
    // The deletion proper, raising what Excluir shows.
    void ExcluirNota();

    // The stock posting of the current item inside the save's transaction,
    // only when the operation moves stock (OperacaoPostaEstoque, as the
    // entry's save, release and deletion ask).
    void LancarEstoqueItem(const QDateTime &agora);

private:
    void conferirItens();
    void prepararItens();
    void lancarSugestoes();
    void lancarDespesas(const QDateTime &agora, int conta, int centroCusto);
    void lancarContasPagar(const QDateTime &agora, int conta, int centroCusto);
    void travarEstoque();
    void estornarItens(const QString &status);
    // The last-entry assignments that deleting the invoice gives the current
    // item's product.
    QString restaurarUltimaEntrada(QVariantList &valores);
};
