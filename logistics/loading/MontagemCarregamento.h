#pragma once
// The rules of the loading assembly from orders, apart from its screen: the
// statements of the candidate orders and of the order tree, the loading's
// totals, the capacity questions, the driver check, and the save's work on
// the orders (attach, release, the availability test under lock, the driver
// block and the invoiced loading).

#include "logistics/loading/ArvoreCarregamento.h"
#include "platform/db/Exceptions.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

class TDataSet;

namespace kv {

// An order of a loading: its code and company.
using ChavePedido = std::pair<int, int>;

// The cut question asked before a loading is saved, over the marked orders:
// the items whose served quantity differs from the ordered one are shown
// and the save goes on only on "&Sim" (true); without such items, at once.
// The question reads the current company's orders only.
bool ConfirmaCortes(const std::vector<ChavePedido> &pedidos);

// The four filter lists of a new loading (comma-separated codes, empty for
// none).
struct FiltroCarregamento {
    QString empresas;
    QString vendedores;
    QString grupos;
    QString operacoes;
};

// With the company's blind check per order, only orders whose operation is
// of status 'C' or that the check released may be loaded; otherwise a
// single blank.
QString ClausulaConfCega(int empresa);
// The orders the filter offers for a new loading (pvcod, pvsta, pvbloq).
// A filter list holding anything but codes and commas is refused.
QString SqlPedidosCandidatos(const FiltroCarregamento &filtro, const QString &confCega);
// The order query of the tree: the loading's own orders while browsing;
// while inserting or editing, the free orders of the filter together with
// the loading's own orders (so that an edit can also take orders off it).
QString SqlPedidosArvore(bool editando, int carregamento, const FiltroCarregamento &filtro, const QString &confCega);
// The rows of the order query, in its order.
std::vector<PedidoArvore> LePedidosArvore(TDataSet *consulta);

// The totals of a saved loading from its orders; the net weight apart. The
// gross weight typed on an order stands for its items' weight unless
// `pesoDigitado` is off.
TotaisCarregamento TotaisCarregamentoBanco(int carregamento, int empresa, Decimal *pesoLiquido = nullptr,
                                           bool pesoDigitado = true);

// The question asked before saving when the loading's weight (or volume)
// lies more than 10 % off the capacity typed; empty when nothing is asked
// (an empty capacity box, a capacity of 0, a share within 90 % to 110 %).
QString PerguntaCapacidade(bool peso, const Decimal &total, const QString &capacidade);
// The information naming the orders found taken ("O pedido ..." for one,
// "Os pedidos ..." for several).
QString MensagemIndisponiveis(const QStringList &codigos);
// The order may still join a loading: its status is the one the company's
// configuration loads, it is not blocked, in no loading, released by the
// blind check where that applies, and no other user's live session has it
// open (the logged user's may).
bool PedidoDisponivel(int pvcod, int empresa, const QString &confCega);
// Why an order may not join a loading, for the refusal's message: "Pedido
// <code>: " and who has it open, or its status, loading and block.
QString MotivoPedidoIndisponivel(int pvcod, int empresa);

// The driver check of a loading: empty when the driver may stay, otherwise
// the warning (settlements pending with the automatic block, or a driving
// licence expired or not recorded).
QString RecusaMotorista(int motorista, int diasBloqueio);

// Orders taken by another loading while this one was assembled.
// Inside the caller's transaction: locks the loading's row and gives why a
// screen that loaded it in `status` may no longer write it (empty when it
// may): it is gone, or another workstation moved it (mapped, invoiced,
// excluded, dispatched) since.
QString RecusaCarregamentoCarregado(int carregamento, int empresa, const QString &status);

class EPedidosIndisponiveis : public Exception
{
public:
    explicit EPedidosIndisponiveis(std::vector<ChavePedido> pedidos);
    const std::vector<ChavePedido> &Pedidos() const { return m_pedidos; }

private:
    std::vector<ChavePedido> m_pedidos;
};

// A release refused: another user has the order open. The message names
// the order and him.
class ERecusaLiberacaoPedido : public Exception
{
public:
    using Exception::Exception;
};

// Locks the stock rows of the orders' products, company by company and in
// product order, as every save locks them: a route that moves several
// orders' statuses takes them all before the first recount.
void TravaEstoquePedidos(std::vector<ChavePedido> pedidos);

// Inside the caller's transaction: the order becomes 'MT' through the one
// status change (its reservation recounted), only from `de`, unblocked and
// not held by another user than `usuario`; otherwise EPedidosIndisponiveis
// names it and why, with nothing written.
void MontaPedido(int pvcod, int empresa, const QString &de, int usuario);
// Inside the caller's transaction, the order's row locked and tested
// (PedidoDisponivel): under the configuration 'A' or 'M' the order is
// assembled (MontaPedido, from 'AA' or 'MP', by the logged user) and then
// takes the loading and its value to serve; under 'F' it takes the loading
// only.
void VinculaPedido(int carregamento, int pvcod, int empresa);
// Takes the order off the loading inside the caller's transaction, its row
// locked: what the loading did is undone through the one status change
// (an 'MT' order, or one the loading's map made 'MP', goes back to
// `status`, its reservation recounted; another user's live hold refuses it
// with ERecusaLiberacaoPedido and nothing is written), any other order
// (excluded or invoiced meanwhile) keeps its status. Then it loses the
// loading (`guardaOrigem`: kept in pvcarcodorig), and an invoiced order's
// invoices lose it too. False, with nothing written, when the order is no
// longer on that loading.
bool RetiraPedidoDoCarregamento(int carregamento, int pvcod, int empresa, const QString &status, bool guardaOrigem);
// The assembly screen's release: back to 'MP' under the configuration 'M',
// 'AA' under any other.
void LiberaPedido(int carregamento, int pvcod, int empresa);

// An order node as the save sees it.
struct SituacaoPedido {
    int pvcod = 0;
    int empresa = 0;
    int carregamento = 0;  // pvcarcod when the tree was built
    int marca = MarcaDesmarcado;
};

// The save's work after the loading row is written, inside the caller's
// transaction: a new loading takes its number; the orders new to it and
// those it lets go are locked, then their products' stock rows, and the new
// ones tested again (EPedidosIndisponiveis names those taken meanwhile or
// open at another clerk's screen, and why); a new loading attaches its
// marked orders, an edited one
// attaches the newly marked and releases the unmarked of its own; a driver
// with settlements pending is blocked; with orders loaded after invoicing
// the loading becomes 'FT' and its orders' invoices carry it, its driver and
// its vehicle. Returns the loading's number (0 when editing).
int GravaPedidosCarregamento(int carregamento, int empresa, bool inserindo, const std::vector<SituacaoPedido> &pedidos,
                             const QString &confCega, int motorista, int diasBloqueio);

} // namespace kv
