#pragma once
// The stock counts of the current company, without a window: the opening of
// a full or rotating count, the header of the count shown with its product
// and batch lists and their quantity rules, and the closing that applies the
// differences to stock. The count control screen shows these datasets and
// calls these steps; tests drive them directly.
//
// Opening and closing each run in one transaction. The opening inserts the
// count under the database's one-open-count-per-company index, so of two
// workstations opening at once the second is told to finish the open count;
// the closing first moves the count out of "AB" with one conditional update,
// so a count closed on two workstations at once applies its differences
// once.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "stock/FiltrosContagem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace kv {

// The title of the count control screen, also the title text of the stock
// movements its closing records.
extern const char *const TituloControleContagem;
// The refusal of a second open count of a company.
extern const char *const ContagemJaAberta;

// The warnings that keep a count from opening, in the order they are shown;
// empty when it may open. A rotating count is refused only while another
// count of the company is open; a full count also while orders are in
// progress, stock awaits the entry update or stock is divergent.
QStringList AvisosAberturaContagem(int empresa, bool rotativo);

// Opens a count in one transaction and returns its key. Raises (nothing
// written) when the filters name an unknown code, when no product with a
// principal supplier passes them, or when another count of the company is
// open, also one opened by another workstation a moment before.
int AbreContagem(int empresa, int usuario, bool rotativo, const FiltrosContagem &filtros);
// The writes of the opening, inside the caller's transaction.
int InsereContagem(int empresa, int usuario, bool rotativo, const FiltrosContagem &filtros);

// What a closing came to.
enum class FimContagem {
    Interrompida,  // refused or declined before anything was written
    Aberta,        // a divergence question declined or a failure: still "AB"
    NaoAplicada,   // "FN"
    Aplicada       // "FA"
};

class ControleContagem
{
public:
    ControleContagem();
    ~ControleContagem();
    ControleContagem(const ControleContagem &) = delete;
    ControleContagem &operator=(const ControleContagem &) = delete;

    // The header of the count shown ("Contagem", "Data de Abertura",
    // "Usuário que Liberou", "Situação", "Ultima Contagem").
    TQuery QCtrl;
    TDataSource DSCtrl;
    // The product and batch lists, cached; an edited row is written at once.
    TQuery QItemInv;
    TUpdateSQL UsItemInv;
    TDataSource DsItemInv;
    TQuery QLoteInv;
    TUpdateSQL UpdateSQL1;
    TDataSource DsLoteInv;

    // The filters the lists are built with (those of the screen).
    FiltrosContagem Filtros;

    // Told after the header was reopened and the lists rebuilt.
    std::function<void()> OnListas;

    // The company's open count, 0 when none.
    static int ContagemAberta(int empresa);

    // Shows the count of the current company (0: none) and rebuilds the
    // lists when it exists.
    void Mostra(int contagem);
    // The count shown (0 when none) and whether it is open.
    int Contagem() const;
    bool Aberta() const;
    bool Rotativa() const;
    // Rebuilds both lists for the count shown.
    void MontaConsultas();

    // The warnings of AvisosAberturaContagem, each shown; true when none.
    bool ValidaAbertura(bool rotativo);
    // Checks, opens and shows the count; false (each warning shown) when it
    // may not open. Errors of the opening reach the caller.
    bool Abre(bool rotativo);

    // The closing with its questions ("Zerar Estoque" zero-fills the
    // products not counted), in one transaction; a failure is shown as a
    // warning and leaves the count open.
    FimContagem Finaliza(bool zerar);
    // The writes of the closing after its questions, inside the caller's
    // transaction: the status ("FA" or "FN") moved out of "AB" by one
    // conditional update (raises when the count is no longer open), then for
    // "FA" the stock rows of the products to move locked in product order,
    // their snapshot written, and the products and batches applied.
    void GravaFechamento(const QString &status, bool zerar, const QDateTime &momento);

    // The product/batch consistency check (its warning shown when false).
    bool ConfereLotes();
    bool ContagensProdutosIguais();
    bool ContagensLotesIguais();
    // The zero-fill of the products not counted ("Zerar Estoque") and a
    // movement per difference, in list order.
    void AplicaProdutos(bool zerar);
    void AplicaLotes();
    void LancaMovimento(int produto, const kv::Decimal &diferenca);
    void LancaMovimentoContabil(int produto, const kv::Decimal &diferenca);
    void LancaMovimentoLote(int produto, int lote, const kv::Decimal &diferenca);

    // The report parameters of the count shown and the filters, for the
    // report runner (P_USU is added by the runner's entry itself).
    void ImprimeInventario();
    void ImprimeListaProdutos();

private:
    // While the steps walk the lists, the batch list shows every batch
    // instead of following the product.
    class SemSeguirProduto
    {
    public:
        explicit SemSeguirProduto(ControleContagem &c);
        ~SemSeguirProduto();

    private:
        ControleContagem &m_c;
    };

    void QItemInvBeforePost(TDataSet *DataSet);
    void QLoteInvBeforePost(TDataSet *DataSet);
    void filtraLotes();
    void lanca(int produto, const kv::Decimal &diferenca, const char *especie);
    // The product's main packaging: code, description, unit.
    QVariantList embalagem(int produto) const;
    void imprime(const char *relatorio);
    void abreCabecalho(int contagem, int empresa);
    int m_produtoLotes = 0;
    bool m_filtraLotes = true;
    bool m_seguirProduto = true;
};

} // namespace kv
