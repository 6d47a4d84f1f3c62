#pragma once
// What the retail and approval order screens do once the before-post step
// has accepted an order, without their window: in the save's transaction
// (opened by the before-post step with the customer's row locked) the
// cached order and items are written, with the status history, the items'
// commission rates, the reservations of a new approved order or the moved
// reservations of a changed one, the observation and the freeing of the
// user's in-use mark on the order (so that a workstation dying right after
// the commit leaves the order free); then the result is shown (the cuts
// memo), the caches and snapshots are released, the retail screen
// finalises an approved order and the customer is updated.
//
// A new order's reservation reads the free stock after locking the item's
// `est` row, so of two orders taking the last units at once the second sees
// what the first left and logs the excess in aux_info_est.
//
// A failure inside the transaction rolls everything back and shows the
// error; the cached changes, the snapshots and the in-use mark stay, and the
// order goes back to insert or edit state, so the user's input is kept for
// another attempt and nothing is finalised.

#include "core/RotinasDominio.h"
#include "sales/orders/ReservaEstoque.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TDataSource;

namespace kv {

// The result display of a save: the cuts memo's lines and whether it is
// shown; when it is not, the screen announces "Pedido gravado com sucesso."
// (retail in its status bar, approval as an information message).
struct ResultadoGravacaoPV {
    QStringList cortes;
    bool mostraCortes = false;
};

// What the processing after the post reads of the screen.
struct EstadoPosGravacaoPV {
    bool aprovacao = false;
    // The fiscal coupon screen: the approval screen's history, the retail
    // screen's customer update inside the save and its finalisation.
    bool cupomFiscal = false;
    // Owner of the save's transaction (the screen).
    const void *dono = nullptr;
    // The item of RGSituacao: 0 approved, 1 pending, 2 rejected (approval).
    int situacao = 0;
    // Kept by the before-post step: the post was an insert.
    bool inserindo = false;
    // The current operation record (kind and type).
    const DadosOperacao *operacao = nullptr;
    // Kept when the change started.
    QString statusAnterior, tipoOperacaoAnterior;
    TListaReserva *reservas = nullptr;
    TListaDisponivel *disponiveis = nullptr;
    // Retail: the line snapshot.
    TListaItensPedido *itensAnteriores = nullptr;
    // The observation memo's text and the text remembered when the order was
    // loaded.
    QString observacao;
    QString *observacaoCarregada = nullptr;
    // The item's description: "pviprodes" (retail) or the calculated
    // "ProDes" (approval).
    QString campoDescricao = QStringLiteral("pviprodes");

    // The screen's parts: the result display (retail also disables its Save
    // button) and, retail, the finalisation of an order saved "AA".
    std::function<void(const ResultadoGravacaoPV &)> mostraResultado;
    std::function<void()> finaliza;
};

// The whole step after the post (QueryPVAfterPost). True when the order was
// written.
bool ProcessaGravacaoPedidoPV(TDataSource *pedido, TDataSource *itens, EstadoPosGravacaoPV &e);

// The observation, written only when it differs from the remembered text,
// which then takes it. True when written.
bool GravaObservacaoPedido(const QString &texto, QString &lembrado, int pedido, int empresa);

// The cuts memo of a saved order (its served and ordered quantities).
ResultadoGravacaoPV MostraResultadoGravacao(TDataSet *pedido, TDataSet *itens, int situacao,
                                            const QString &campoDescricao);
// The current item's commission rates: the representative's and the
// alternative representative's by product category (crce) and the
// representative's by collection type (crtc); a missing rate is 0.
void TaxasComissaoItemPV(TDataSet *pedido, TDataSet *itens);
// A new order's reservation of the current item's served quantity, after
// locking its stock row; a reservation beyond the free stock is logged in
// aux_info_est and made all the same.
void ReservaItemPV(TDataSet *itens);

// After a failed write, the order posted into its cache goes back to insert
// or edit with the values the user left, without the screen's handlers.
void RetomaEdicaoPedidoPV(TDataSet *pedido, bool inserindo);

// Adds the current item's line to the memo, after the heading when the memo
// is still empty.
void AnotaCorteItem(QStringList &memo, TDataSet *itens, const QString &campoDescricao);

} // namespace kv
