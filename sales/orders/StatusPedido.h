#pragma once
// The vocabulary of the sales order: the situation the order screens show,
// the status codes that hold stock, the SQL lists the screens paste into
// their statements, the order numbers, the status history and the in-use
// mark that keeps two users from changing one order at once.

#include <QString>

// Situation of an order as the order and counter-sale screens show it; stored
// as its text in pv.pvsit.
enum TStatusPedido { spDigitando = 0, spAprovado = 1, spBloqueado = 2 };

// "DIGITANDO", "APROVADO", "BLOQUEADO"; any other value gives "".
QString StatusPedidoToStr(int situacao);
// The inverse, without regard to case; "" and unknown texts give 0.
int StrToStatusPedido(const QString &texto);
// 0 for an empty status (a new order), 2 for "AP", 1 for any other status.
int ClassificaStatusPedido(const QString &status);
// True for the statuses that hold a reservation: "AA", "AB", "MP", "MT", "FN".
bool StatusReservaEstoque(const QString &status);
// An order reserves stock when its status does and its operation is not of
// the accounting stock only (kind "C").
bool PedidoReservaEstoque(const QString &tipoOperacao, const QString &status);
// " ('AA','FN','MT','MP','AB') ", pasted after "pvsta in".
QString FiltroStatusPedidoAberto();
// The operation kinds an order may move to: " ('C','GC') " once an order
// under a kind "C" operation has items, " ('G','GC','C') " otherwise. The
// partner does not change the answer.
QString FiltroStatusOperacaoPedido(const QString &tipoOperacao, bool possuiItens, int parceiro);
// True when nobody holds the in-use mark of the session company's order of
// that code (a mark left by a session that is gone holds nothing).
bool PedidoLivre(int codigo);

namespace kv {

// Takes the in-use mark of the company's order for `usuario`, in one
// conditional statement: true once the mark is
// his. With `aceitaPropria` a mark he already holds passes too; without it
// any live holder refuses. A mark left by a user whose session is gone (a
// workstation that crashed holding it) is taken as a free one, so a crash
// never locks an order for good. Two users asking at once cannot both get
// it: the second statement waits for the first and then finds the mark
// taken. When refused, `titular` (when given) receives who holds it, read
// after the refusal (0 when the order does not exist or was freed
// meanwhile).
// Each company numbers its orders: another company's order of the same
// number is neither marked nor named.
bool MarcaPedidoEmUso(int empresa, int codigo, int usuario, bool aceitaPropria, int *titular = nullptr);
// Gives the session company's order of that code back when the user holds
// it; another user's mark, and another company's order, stay.
void LiberaPedidoDoUsuario(int pedido, int usuario);

// A new order code of the order entry screen and the counter sale: the
// global sequence, unique across companies.
int NovoCodigoPedido();
// A new order code of the retail and approval screens: the company's own
// sequence seq_pv<company>.
int NovoCodigoPedidoEmpresa(int empresa);

// Moves the order's status history from `statusAnterior` to `statusNovo`:
// closes the open period of the old status (when there is one) and opens the
// new one with the acting user, the collection type and the payment plan of
// the order at that moment, at the server's clock. Runs in the caller's
// transaction.
void RegistraStatusPedido(int empresa, int pedido, const QString &statusAnterior, const QString &statusNovo,
                          const QString &observacao, int usuario, int cobranca, int plano);

}  // namespace kv
