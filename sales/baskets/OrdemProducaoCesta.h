#pragma once
// Basket production orders without a window: the reservation of the
// components while an order is open, its save (insertion or alteration) and
// its deletion, each in one transaction under the order's row lock and the
// components' stock rows, locked in product order; the production entry and
// its cancellation, which move components and baskets through the stock
// functions of the server. Every change of an order recounts the
// reservations of the products it touches inside its own transaction, by the
// server's one rule (f_tratar_reserva for those products): no reservation is
// moved by a relative update.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv {

// A basket line of an order: the basket, how many are planned and, once
// entered, how many were produced.
struct LinhaOPCesta {
    int cesta = 0;
    Decimal qtde;
    Decimal qtdeate;
};

struct OrdemProducaoCesta {
    int cod = 0;  // 0 while new
    QString obs;
    QList<LinhaOPCesta> linhas;
    // An alteration's lines as the screen loaded them (basket and planned
    // quantity): the save finds them stored or refuses, writing nothing.
    std::optional<QList<LinhaOPCesta>> lidas;
};

// One component of a basket line: (basket, planned baskets, component,
// quantity per basket). Its amount is planned × per basket.
struct ConsumoOPCesta {
    int cesta = 0;
    Decimal qtdeLinha;
    int componente = 0;
    Decimal qtdePorCesta;
    Decimal quantidade() const { return qtdeLinha * qtdePorCesta; }
};

// The consumption of an order as stored: one entry per raw-material row.
QList<ConsumoOPCesta> ConsumoOrdemProducaoCesta(int opcod);

// The stock available of a product in the current company, in stock units.
Decimal DisponivelEstoqueCesta(int produto);

// The refusal of a component short of stock, in the screen's wording.
QString TextoEstoqueInsuficienteCesta(const QString &prodes, const Decimal &disponivel, const Decimal &necessario);

// The screen's check of a line being added: every component of `cesta`
// needs planned × per basket, against its availability plus this basket's
// own earlier entry less every entry of the component in `lancadas` (lines
// entered since the last save). Returns the first refusal, or empty.
QString RecusaEstoqueLinhaCesta(int cesta, const Decimal &qtde, const QList<ConsumoOPCesta> &lancadas);

QString OPNaoAltera();          // a produced (or deleted) order
QString OPAlteradaPorOutro();   // lines changed by another workstation since the load
QString OPExcluiProduzida();
QString OPExcluiExcluida();
QString OPSemItens();

// Inside the caller's transaction: the stock rows of the products locked in
// product order (taken before the first write), and their reservations
// brought to what every order and production order of the company holds
// (after the writes, before the commit).
void TravaEstoqueCesta(const QList<int> &produtos);
void RecontaReservaCesta(const QList<int> &produtos);
// After that recount, under the same locks: a component whose need grew
// from `antes` to `depois` (the order's raw materials before and after the
// change) and whose free stock is now below zero refuses the change with
// TextoEstoqueInsuficienteCesta (what it could take, what it needs).
void RecusaEstoqueCurtoCesta(const QList<ConsumoOPCesta> &antes, const QList<ConsumoOPCesta> &depois);
QString OPNaoAbertaEntrada();  // an entry of an order no longer open

// Saves the order in one transaction. A new one draws its number from
// op_opcod_seq, is written open and copies each basket's composition into
// opimp; an existing one, locked and refused unless open, keeps the raw
// materials of its kept lines at their new quantities, drops the removed
// lines with theirs and copies the added lines' compositions. The
// components' stock rows are locked, their reservations recounted, and a
// component whose reservation grew and whose free stock fell below zero
// refuses the save. Refuses an order without lines or with a quantity not
// above 0. Returns the number.
int GravaOrdemProducaoCesta(OrdemProducaoCesta &op);

// Deletes the order: status 'EX' and its components' reservations
// recounted, in one transaction under the order's lock; returns the refusal
// of an order no longer open, or empty.
QString ExcluiOrdemProducaoCesta(int opcod);

// The header text of the production entry, written into its movements.
QString RotinaEntradaProducaoCesta();

// The checks of an entry before anything is written, in the screen's order:
// a line produced 0 or less names its product and packaging; a line
// produced above what was planned is refused. Empty when they pass.
QString RecusaEntradaProducaoCesta(int opcod, const QList<LinhaOPCesta> &produzidas);

// The production entry, in one transaction under the order's lock (refused
// unless the order is still open): status 'PD', for every line the
// components out by the planned quantity and the baskets in by the produced
// one, the basket's real cost from its components, the produced quantities,
// and the reservations of the components and baskets recounted. `produzidas`
// gives each line's produced quantity by basket.
void EntradaProducaoCesta(int opcod, const QList<LinhaOPCesta> &produzidas);

// Cancels the entry of a produced order, in one transaction under the
// order's lock and the baskets' and components' stock rows: refused when the
// order is not produced, when a sales order not deleted refers to it or when
// a basket's available stock is below its produced quantity; otherwise the
// baskets out, the order reopened with nothing produced, the components back
// in and reserved again. Returns the refusal or empty.
QString CancelaEntradaProducaoCesta(int opcod);

// The filters of the list of orders ("Relação"): the launch date between
// two days unless any date goes, a status ("Todos" for every one), the
// order's code and its proposal as typed (empty: not filtered), and the
// sort column (0 launch date, 1 code, 2 proposal, 3 status), descending
// unless `crescente`.
struct FiltroRelacaoOPCesta {
    bool qualquerData = false;
    QDate de, ate;
    QString status = QStringLiteral("Todos");
    QString codigo, proposta;
    int ordem = 0;
    bool crescente = false;
};

// The list of the current company's orders with the creating employee's
// name, and its values in the order of the statement's parameters. The
// typed code and proposal are bound; a text that is not a whole number is
// refused naming its field.
QString SQLRelacaoOPCesta(const FiltroRelacaoOPCesta &filtro, QVariantList *valores);
// The basket lines of a listed order (:0 the order) with the sale value of
// their raw materials, and the raw materials of one line (:0 the order, :1
// the basket).
QString SQLRelacaoLinhasOPCesta();
QString SQLRelacaoItensOPCesta();

} // namespace kv
