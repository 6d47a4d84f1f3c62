#pragma once
// Storing and deleting an entry received against a purchase order, without
// the window. The save writes, in one transaction, the header, the other
// expenses with their payables, the items with the stock and cost of their
// products and the suggested sale price, the instalments with the entry's
// payable, the status history, the order's received quantities and its
// closing, and the lots. The deletion undoes all of it in one transaction.
//
// The order is closed by one conditional statement run first in the save's
// transaction and decided by its row count: two workstations receiving the
// same order at once, the second waits for the first and is refused once it
// commits, with nothing written. The deletion locks the entry's row first,
// so the second of two workstations deleting the same entry finds it gone
// and reverses nothing.

#include "core/RotinasDominio.h"
#include "purchasing/orders/EntradaPedidoCompra.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace kv {

// The order line as the save writes its received quantity back.
struct LinhaRecebida {
    int produto = 0;   // pciprocod
    int embalagem = 0; // pciuvessegcod
    Decimal recebida;  // pciqtdeent (0 when empty)
    Decimal valor;     // pciprcompra
};

struct GravacaoEntradaPedido {
    // The header's columns as the screen holds them (nf); empty ones are
    // left to the table's defaults.
    QVariantMap Cabecalho;
    std::vector<QVariantMap> Itens;    // nfi
    std::vector<ParcelaNota> Parcelas; // nfpg
    std::vector<QVariantMap> Despesas; // nfod
    std::vector<LinhaRecebida> LinhasPedido;
    int Pedido = 0;
    // What the order was as stored when the screen read it
    // (f_pedido_compra_versao): an order altered since is refused. Empty:
    // not compared.
    QString VersaoPedido;
    DadosOperacao Operacao;
    bool ControleLote = false;
    LotesEntradaPedido Lotes;
    // The capture report, stored without its html/body wrapper.
    QString Html;
};

struct EntradaGravada {
    int nfcod = 0;
    int numero = 0;
    QString serie;
};

// The refusal of a save whose order is no longer open.
QString MensagemPedidoNaoAberto(int pedido);
// The refusal of a save whose order was altered since the screen read it.
QString MensagemPedidoAlterado(int pedido);

// The `est` assignments of one item as the save posts it (status and type
// of the operation, whether it updates the cost): column -> expression over
// the bound quantity ":q" and the item's cost ":c". Empty: nothing to post.
QStringList PartesEstoqueItem(const DadosOperacao &operacao);

// The whole save in one transaction; raises after rolling back (the
// server's message, or the order refusal), leaving nothing written.
EntradaGravada GravaEntradaPedido(const GravacaoEntradaPedido &g);

// --- deletion

struct ChaveEntradaPedido {
    int numero = 0;
    QString serie;
    int parceiro = 0;
    int empresa = 0;
};

// The deletion's refusal by the entry's status: an entry already updated
// ('SA' and the like) only for employee function 1 or 16. Empty when the
// user may go on.
QString ConfereExclusaoAtualizada(const QString &statusEntrada, int funcionario);
// The stock of each item of an operation of status 'G' or 'GC' is still
// available to take back; the five lines of the refusal otherwise. Runs the
// recomputation of blocked stock first.
QString ConfereEstoqueExclusaoPedido(const ChaveEntradaPedido &chave, const DadosOperacao &operacao);

// The deletion in one transaction: stock and costs, lots, payables of the
// entry and of its expenses, instalments, items, history, header, the
// order back to 'AA'. Raises after rolling back.
void ExcluiEntradaPedido(const ChaveEntradaPedido &chave, int pedido);

} // namespace kv
