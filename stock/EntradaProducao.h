#pragma once
// The production entry of the current company without a window: an open
// production order chosen for entry, with its items (the runs produced now,
// the accumulated loss and the unit cost of each) and the batches of the
// items under batch control; the checks, the save that posts the entry, the
// reversal of a produced order and the print. The screen fills its grid and
// batch panel from these datasets and calls these steps; tests drive them
// directly.
//
// The save and the reversal run in one transaction each, taking the
// company's stock lock first and then the order's row, the order that the
// order's alteration and deletion keep. Under them the save reads the
// order's status and runs again, and checks what was typed against those:
// two workstations entering the same order post each run once, the second
// being refused by the same checks as a user who typed too much. Quantities
// are exact decimals: runs of 0,1 and 0,2 complete a plan of 0,3.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

#include <functional>
#include <vector>

namespace kv {

// The title of the entry, which its stock movements carry as their routine.
extern const char *const TituloEntradaProducao;
extern const char *const RelatorioEntradaProducao;  // "ENTRADA_PRODUCAO"
extern const char *const OrdemJaEstornada;
// The refusal of a save whose order is no longer open (produced, reversed
// into another entry or deleted on another workstation meanwhile).
extern const char *const OrdemIndisponivelEntrada;

class EntradaProducao
{
public:
    EntradaProducao();
    ~EntradaProducao();
    EntradaProducao(const EntradaProducao &) = delete;
    EntradaProducao &operator=(const EntradaProducao &) = delete;

    // The order of the company: "select * from op where opcod=:0 and
    // opempparcod=:1"; read only.
    TQuery QueryOP;
    TDataSource DsOP;
    // The order's items with their cost per finished unit, the figures
    // stored when they were read, the runs produced now (`qtde`) and the
    // calculated `qtdeRestante` and `QtdeCompleta`; edits stay here until
    // the save.
    TQuery QueryOPI;
    TDataSource DsOPI;
    // The order's batches with the runs of this entry (`qtde`), shown for
    // the current item only.
    TQuery QOPILote;
    TDataSource DSOPILote;

    // The entry observation as last read or written, and the order's
    // creator.
    QString Observacao;
    QString NomeFuncionario;
    // Told after an order was shown (chosen, saved, given up, reversed).
    std::function<void()> OnMostra;

    int Ordem() const;
    // Between choosing an order and saving or giving it up.
    bool Entrando() const { return m_entrando; }

    // Shows the company's order (0: none) for browsing.
    void Mostra(int ordem);
    // The order chosen for entry: shown, and the entry begins. Raises when
    // it is not open.
    void Escolhe(int ordem);
    // Back to browsing, the order and its items closed.
    void Desiste();

    // The batches follow the current item of QueryOPI.
    void FiltraLotes();
    // The description of the batch when it is one of the current item's
    // product; empty otherwise.
    QString DescricaoLote(int lote) const;
    bool ExisteLote(int lote);
    // The batch of the current item receives `qtde` runs of this entry (a
    // batch already listed takes the new figure). Raises when the batch is
    // not one of the item's product or the quantity is not positive.
    void LancaLote(int lote, const Decimal &qtde);
    void ExcluiLote(int lote);
    // The calculator's result: the current item's runs produced now.
    void DefineProduzida(const Decimal &qtde);

    // The checks before any write, each raising with the message of the
    // first offending item.
    void Confere();
    // The checks, the confirmation and the save in one transaction; false
    // when the user declined. A refusal or failure leaves nothing written
    // and the entry open with what was typed.
    bool Grava(const QString &observacao);
    // The reversal of the produced order shown, with its question; true
    // when reversed.
    bool Estorna();
    void Imprime();

private:
    struct Item;
    void QueryOPAfterScroll(TDataSet *DataSet);
    void QueryOPICalcFields(TDataSet *DataSet);
    std::vector<Item> itensDigitados();
    void grava(std::vector<Item> &itens, const QString &observacao);

    bool m_entrando = false;
    int m_itemLotes = 0;
};

// A condition over the row of `op` in a statement: the order's entry can be
// reversed, since it is produced ('PD') or, still open, has runs entered or
// lost by a partial entry.
QString CondicaoOPEstornavel();
bool OrdemProducaoEstornavel(int ordem, int empresa);

// The reversal of an order of the company in one transaction: only while
// CondicaoOPEstornavel holds (decided by the row count, else raises
// OrdemJaEstornada); a produced order goes back to 'AA', an open one keeps
// its status; and what the entries posted is posted back:
// the finished units of the produced runs out of stock, the raw materials
// of the produced and lost runs into it, the batches' units out of them;
// the runs, losses and batch quantities are reset and the reservations
// recomputed. Costs stay as they are.
void EstornaEntradaProducao(int ordem, int empresa);

} // namespace kv
