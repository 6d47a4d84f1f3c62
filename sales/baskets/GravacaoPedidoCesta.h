#pragma once
// The save of a basket sales order without its window. In one transaction
// of the program's transaction controller it locks the customer's row (and,
// for an alteration, the order's, asking the one rule of every writer of an
// order, RecusaPedidoCarregado: still in the status loaded, open, not held
// by another user; for an order made from a production order,
// that order's, which must still be produced and whose lines must still hold
// the baskets sold), checks the header under those locks, locks the stock
// rows of the products its items leave and take (in product order), gives a
// new order its code from pv_pvcod_seq, writes the header (its total the sum
// of the items written; a screen total that differs is refused) and the
// basket row, replaces the order's items (ItensPedidoCesta), moves a changed
// status through the one status change (MudaStatusPedido), sets the
// customer's automatic blocking, writes the changed observations and has the
// server recount those products' reservations. A refusal or any error
// leaves the database as it was and the order as the screen holds it.
//
// Two workstations saving orders of one customer at once: the second waits
// on the customer's row and then counts the first order in his credit. Two
// selling one production order: the second waits on its row and then finds
// it taken.

#include "platform/db/Exceptions.h"
#include "sales/baskets/PedidoCesta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// A refusal of the save; `campo` names the header field it concerns
// ("pvtccod", "pvvltotal"), empty for the order as a whole.
class ERecusaPedidoCesta : public Exception
{
public:
    ERecusaPedidoCesta(const QString &mensagem, const QString &campo = {}) : Exception(mensagem), m_campo(campo) {}
    QString Campo() const { return m_campo; }

private:
    QString m_campo;
};

struct ObservacoesPedidoCesta {
    QString pedido, mapa, nota; // pvobsped, pvobsmapa, pvobsnf
};

// The order as the screen holds it.
struct PedidoCestaGravacao {
    int codigo = 0;            // 0: a new order
    QString status = QStringLiteral("AA");
    // pvsta as the order was loaded (CarregaPedidoCesta): an alteration is
    // saved only while the stored order is still in it.
    QString statusCarregado;
    int rca = 0, cliente = 0, plano = 0, cobranca = 0, operacao = 213;
    QDate programado;
    QString pedidoCliente;
    QString bloqueado = QStringLiteral("N");
    QString tipoFrete = QStringLiteral("C");
    Decimal frete, seguro, indice;
    Decimal vltotal, vldesc;   // after the order discount
    Decimal percDesc;          // the discount percentage the totals panel shows
    int producao = 0;          // pvcbopcod: the production order sold, 0 none
    QList<LinhaCestaPedido> cestas;
    ObservacoesPedidoCesta observacoes;
};

// One component of a basket row as its source gives it: the basket
// register (prices from the customer's book), the production order's
// materials, or the row itself for a product that is not a basket.
struct ComponentePedidoCesta {
    int produto = 0, embalagem = 0;
    QString descricao, embalagemDes, unidade;
    Decimal mult, qtdePorCesta, vltab, vlven, custoCompra, custoReal;
    Decimal vlvenLivro, percDescLivro; // as the source lists them
    Decimal qtdePedido, vltotal;       // as an order item (ItensPedidoCesta)
    Decimal qtdeAtendida, vltotalAtendido; // as the save serves it
};
// The components the screen lists for a basket row.
QList<ComponentePedidoCesta> ComponentesPedidoCesta(const PedidoCestaGravacao &p, const LinhaCestaPedido &l);
// The order items a basket row becomes at the save, adding up to the row's
// value to the cent. A basket of the register explodes into its components,
// priced by RateiaLinhaCesta from their book's table prices; a row sold from
// a production order, whose entry already turned the raw materials into
// baskets in stock, is one item of the basket itself; a product that is not
// a basket is its own item. Every item carries the row's product in
// pvicbprocod.
QList<ComponentePedidoCesta> ItensPedidoCesta(const PedidoCestaGravacao &p, const LinhaCestaPedido &l);

// An order as the screen shows it once loaded; false when there is none.
struct PedidoCestaCarregado {
    PedidoCestaGravacao pedido;
    QString rcaDes, clienteDes, documento, fantasia, cobrancaDes, planoDes, operacaoDes, resposta;
    Decimal limite, subtotal;
    int livro = 0;
    QString livroDes;
};
bool CarregaPedidoCesta(int codigo, PedidoCestaCarregado &c);

// The action text of the exploded items.
QString AcaoItemPedidoCesta();

// Saves the order; `lembradas` are the observations as last loaded or saved
// (only those that changed are written; they are updated after the commit).
// Returns the order's code. `dono` owns the transaction; inside another
// owner's transaction the save joins it. Refusals raise ERecusaPedidoCesta.
// Where the company refuses to sell without stock, a reserving order's
// rows are served only as far as the stock free under the save's locks
// goes (a basket as far as its scarcest component): `faltas` then names
// each row served less than ordered and the component that cut it.
int GravaPedidoCesta(const PedidoCestaGravacao &p, ObservacoesPedidoCesta &lembradas, const void *dono,
                     QStringList *faltas = nullptr);

} // namespace kv
