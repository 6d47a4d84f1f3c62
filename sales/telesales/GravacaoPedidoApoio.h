#pragma once
// The order of a telesales attendance as the attendance save posts it,
// without the window: the checks and settings before the post (status of
// "Situação", representatives, limits, served quantities, price column,
// key of a new order) and the writing after it (the order and its items,
// the status history of the chain NC, AP, CA, AA, commission rates, stock
// reservations, the snapshot of removed lines, the four memos) and the cuts
// report of what could not be served.
//
// Both run inside the attendance save's transaction and never end it: a
// refusal is raised as a kv::RecusaGravacao (its message and kind of box),
// any other error with its own message, and the attendance save rolls
// everything back before it shows either.
//
// Before free stock is read, the customer's row and then the stock rows of
// the order's products (in product order) are locked: of two attendants
// serving the last units at once, the second waits and then serves what the
// first left, and both reservations are added with relative updates. The
// save then brings the reservation of the order's products, now and before
// the change, to its recount (RecontaReservaPedidoGravado).

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TDataSet;
class TDataSource;

namespace kv {

// The edit a refusal leaves the focus in.
enum class FocoGravacaoApoio { Nenhum, ValorAtendido, Cobranca };

// The order's four memos, in the order pvobs ("Observação p/ Nota
// Fiscal"), pvobspv (comment), pvobsmap (mapping), pvdadoscob ("Dados para
// a Cobrança").
using MemosPedidoApoio = std::array<QString, 4>;

struct EstadoGravacaoApoio {
    // The leading code of the "Situação" item ("NC", "AP", "CA", "AA").
    QString situacao;
    // The form's operation record, loaded again from the order.
    DadosOperacao *operacao = nullptr;
    // Kept when the change started (empty for a new order).
    QString statusAnterior, statusOperacaoAnterior;
    TListaReserva *reservas = nullptr;
    TListaDisponivel *disponiveis = nullptr;
    TListaItensPedido *itensAnteriores = nullptr;
    // The customer's price book and his document as the customer tab shows it.
    int livro = 0;
    QString documentoCliente;
    // The text of "Desc. Valor de Bon." of the entry line.
    QString descontoBonificacao;
    // The memo texts shown and those remembered when the order was loaded
    // (these take the written texts).
    MemosPedidoApoio memos;
    MemosPedidoApoio *memosLidos = nullptr;

    // --- given back
    FocoGravacaoApoio foco = FocoGravacaoApoio::Nenhum;
    // The post is an insert.
    bool inserindo = false;
    // The status the checks left ("RE" for a first approval with nothing
    // served): "Situação" shows its item.
    std::function<void(const QString &status)> mostraSituacao;
};

// Served quantities of every item (pviqtdeate, pviqtdeatecar) by the
// operation's kind and the order's status, and the order's served count and
// value (pvqtdetitensate, pvvtate, pvvtatecar).
void AtendeItensApoio(TDataSet *pedido, TDataSet *itens, const EstadoGravacaoApoio &e);

// The checks and settings before the order is posted, in the attendance
// save's transaction. A refusal sets `foco` and raises a
// kv::RecusaGravacao.
void AntesGravarPedidoApoio(TDataSource *pedido, TDataSource *itens, EstadoGravacaoApoio &e);

// The status history of an order entering `status`: the chain's earlier
// rows closed, or written open when the order never had them.
void HistoricoStatusApoio(int empresa, int pedido, const QString &status, int cobranca, int plano);

// The writing after the post, in the attendance save's transaction: the
// order, its history, the items' keys and commission rates, the
// reservations, the removed lines, the memos, the customer's automatic
// block and the freeing of the order's in-use mark. Errors reach the
// caller; the caches stay pending until CommitUpdates after the commit.
void GravaPedidoApoio(TDataSource *pedido, TDataSource *itens, EstadoGravacaoApoio &e);

// The cuts report of the saved order: the memo's lines and whether it is
// shown (otherwise "Pedido Gravado com Sucesso" is announced).
ResultadoGravacaoPV CortesPedidoApoio(TDataSet *pedido, TDataSet *itens);

}  // namespace kv
