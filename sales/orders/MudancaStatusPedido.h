#pragma once
// The one way an order's status changes when the change may take stock in
// or out of its reservation (exclusion, reversal, finalisation and its
// undoing, the answer to a discount request, abandoning an order being
// typed, and invoicing and its cancellation): the status is written by one
// conditional statement whose row count decides, and the reservations of
// the order's products are brought, in the same transaction, to what every
// order then holds. Nothing else of the order is written here; the caller
// writes its own columns and history in the same transaction once the
// change went through.
//
// Locks are taken in the order every save takes them: a caller that locks
// the customer's row does so before calling; then the order's row (by the
// status statement), then the stock rows of its products in product order.

#include <QString>
#include <QStringList>

namespace kv {

struct MudancaStatusPedido {
    int empresa = 0;
    int pedido = 0;
    // The new pvsta.
    QString status;
    // Statuses the order may not be in ("FT", "EX" ...); it is left as it is.
    QStringList recusados;
    // When not empty, the only statuses the order may be in.
    QStringList exigidos;
    // Refused while the order waits for a discount authorisation (pvbloq
    // 'S'): it may not be handed on until a manager answers.
    bool recusaBloqueado = false;
    // When positive, the user who changes it: refused while another user
    // with a live session holds the order's in-use mark (his own mark, or
    // one left by a session that is gone, does not stop him).
    int usuario = 0;
    // The user takes the order's in-use mark with the change, and keeps it
    // until he gives it back (LiberaPedidoDoUsuario): the other steps of
    // his work on the order (the invoicing of a finalised order) are then
    // his alone. A crash leaves a mark of a dead session, which holds
    // nothing.
    bool tomaMarca = false;
};

struct ResultadoMudancaStatus {
    bool mudou = false;
    // When refused, what was found after the refusal: whether the order
    // exists, its status and who holds it (0 when nobody who counts).
    bool existe = false;
    QString status;
    int titular = 0;
};

// Runs in the caller's transaction when one is open, otherwise in one of its
// own; a database error rolls its own transaction back and is raised.
ResultadoMudancaStatus MudaStatusPedido(const MudancaStatusPedido &m);

// The holder's name, for the messages that name who holds an order.
QString NomeTitularPedido(int titular);

}  // namespace kv
