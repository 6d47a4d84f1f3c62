#pragma once
// The production orders of the current company as the production-order
// screen keeps them, without a window: the order shown with its items and
// their raw materials, the raw-material list of the product being included
// with what each run needs and what is available, the inclusion and removal
// of items and of reprocessing raw materials, and the save, deletion and
// printing of the order. The screen fills its controls from these datasets
// and calls these steps; tests drive them directly.
//
// Two workstations: the save of an altered order, the deletion and the
// production entry take the company's stock lock first and then the order's
// row, so none waits for another in a circle; the save and the deletion
// read the order's status again under that lock (an order produced
// meanwhile is refused and nothing is written), and the deletion and the
// printing move the status only from the statuses they expect, decided by
// the row count.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

extern const char *const OrdemIndisponivelAlteracao;
extern const char *const OrdemJaProduzida;
extern const char *const OrdemJaExcluida;
// The refusal of the deletion of an open order with runs entered or lost.
extern const char *const OrdemComEntrada;
extern const char *const PerguntaReimpressao;
extern const char *const RelatorioOrdemProducao;

// A refusal of the inclusion of an item, naming the field to go back to.
class RecusaItemOrdem : public Exception
{
public:
    enum Campo { Nenhum, Produto, Quantidade };
    RecusaItemOrdem(const QString &mensagem, Campo campo) : Exception(mensagem), m_campo(campo) {}
    Campo campo() const { return m_campo; }

private:
    Campo m_campo;
};

// The stock figures of a product in its entry packaging.
struct FigurasProduto {
    Decimal estoque, reservada, bloqueada, disponivel;
    // Finished units per run: the composition's, 1 when it has none.
    Decimal acabado;
};

// An item as typed on the include tab.
struct ItemDigitado {
    int produto = 0;
    QString descricao, embalagem, referencia;
    std::optional<Decimal> acabado;
    Decimal quantidade;
    // Runs already produced of an item being altered.
    Decimal atendida;
};

// A reprocessing raw material chosen in its dialog.
struct MateriaPrimaReprocesso {
    int codigo = 0;
    QString descricao, referencia, embalagem;
    Decimal disponivel;
    Decimal equivalente;
    std::optional<Decimal> custoCompra;
};

// The refusal of the deletion of an order in that status; empty when it may
// be deleted.
QString RecusaExclusaoOrdem(const QString &status, bool comEntrada);
// Deletes the order: status 'EX' and the company's reservations recomputed,
// in one transaction under the company's stock lock. Raises the refusal of
// its status when it is no longer open (produced or deleted meanwhile), or
// OrdemComEntrada while runs of it are entered or lost: its entry has to be
// reversed first, or its stock would stay posted behind a deleted order.
void ExcluiOrdemProducao(int ordem, int empresa);

class OrdemProducao
{
public:
    OrdemProducao();
    ~OrdemProducao();
    OrdemProducao(const OrdemProducao &) = delete;
    OrdemProducao &operator=(const OrdemProducao &) = delete;

    TQuery QueryOP;
    TUpdateSQL UsOP;
    TDataSource DsOP;
    TQuery QueryOPI;
    TUpdateSQL UsOPI;
    TDataSource DsOPI;
    // The raw materials of the product on the include tab; never written.
    TQuery QueryProMP;
    TDataSource DsProMP;
    // The raw materials of every item, shown for the current item only.
    TQuery QOpiMp;
    TUpdateSQL UsOpiMp;
    TDataSource DsOpiMp;

    // The observation as last read or written, and the creator's name.
    QString Observacao;
    QString NomeFuncionario;
    // Told after an order was shown (read, saved, cancelled).
    std::function<void()> OnMostra;

    int Ordem() const;
    bool Editando() const;
    int QuantidadeItens() const;

    void Novo();
    // Shows the order of the company (0: none).
    void Mostra(int ordem);
    // Puts the shown order into alteration; raises when it is produced or
    // deleted.
    void Altera();
    // Drops every unsaved change and shows the order again.
    void Cancela();

    // The stock figures of the product in the packaging, and its raw
    // materials listed (with the reprocessing ones of its item).
    FigurasProduto CarregaProduto(int produto, int embalagem);
    void FechaProduto();
    int ProdutoCarregado() const { return m_produto; }
    // The runs typed: the list's needed and available quantities follow.
    void DefineExecucoes(const Decimal &execucoes);
    // Checks and, while the order is edited, writes the item with its raw
    // materials; raises RecusaItemOrdem. False when not editing.
    bool IncluiItem(const ItemDigitado &item);
    // Raises when the item has produced runs.
    void ConfereExclusaoItem() const;
    void ExcluiItem(int produto);
    bool ExisteItem(int produto);
    bool NaComposicao(int materiaPrima);
    void AdicionaReprocesso(const MateriaPrimaReprocesso &mp);
    void ExcluiReprocesso(int materiaPrima);
    // QOpiMp shows the item's raw materials.
    void FiltraItem(int produto);

    // What the item's raw material has left for it: the stock available,
    // plus what the order as stored reserves of it (a composition raw
    // material's free stock holds that reservation), less what the order's
    // other items consume of it.
    Decimal Disponivel(int produto, int materiaPrima, const Decimal &estoqueDisponivel, bool composicao = true) const;

    // Saves the order in one transaction (see the top of the file). A
    // refusal or failure leaves nothing written and the order in edit with
    // its changes, to be saved again.
    void Grava(const QString &observacao);
    // The deletion with its refusals and confirmation; true when deleted.
    bool Exclui();
    // The print with its reprint question; true when printed.
    bool Imprime();

private:
    struct Consumo {
        int produto;
        int materiaPrima;
        Decimal execucoes;
        Decimal equivalente;
    };
    struct Retrato {
        int produto;
        Decimal execucoes;
        int materiaPrima;
        Decimal equivalente;
    };

    void QueryOPNewRecord(TDataSet *DataSet);
    void QueryOPBeforeEdit(TDataSet *DataSet);
    void QueryOPBeforePost(TDataSet *DataSet);
    void QueryOPAfterScroll(TDataSet *DataSet);
    void QueryOPAfterCancel(TDataSet *DataSet);
    void QueryProMPCalcFields(TDataSet *DataSet);
    void QOpiMpCalcFields(TDataSet *DataSet);
    void registraConsumo(int produto, int materiaPrima, const Decimal &execucoes, const Decimal &equivalente);
    void zeraConsumo(int produto);
    void limpaListas();
    void apagaMateriasPrimasItem(int produto);
    void numeraLinhas(int ordem);
    void calculaCustos();
    void gravaItensCusto(int ordem, bool nova);
    void conferePendentes(bool nova, int ordem);

    std::vector<Consumo> m_consumo;
    std::vector<Retrato> m_retrato;
    QHash<int, Decimal> m_reservadoOrdem; // per raw material, what the stored order reserves
    int m_produto = 0;
    Decimal m_execucoes;
    Decimal m_acabado;
    int m_itemFiltro = 0;
    bool m_nova = false;
    bool m_retomando = false;
};

} // namespace kv
