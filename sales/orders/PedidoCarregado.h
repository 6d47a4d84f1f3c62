#pragma once
// The one answer to "may this user still write this order, from the status
// his screen or list loaded?", asked by every save of an order and every
// writer of its status or of its other columns outside the save (a line
// typed, a discount spread over the lines, a return to the seller, the
// cashier's corrections, the hand-over to separation, the basket order's
// map): its row is locked, its stored status compared with the one loaded,
// and the write refused, with nothing written, when another workstation
// moved it meanwhile, when it was invoiced, excluded, handed to the
// point-of-sale station or taken to the cash desk, or when another user's
// live session holds it. The refusal says which status the order is in and,
// where the order's history or its last change records it, who put it
// there; or who holds it.
//
// The status itself changes only through MudaStatusPedido, whose refusals
// MotivoRecusaMudanca words the same way.

#include "platform/db/Exceptions.h"

#include <QString>

#include <functional>

namespace kv {

// An order as a screen or list loaded it.
struct PedidoCarregado {
    int empresa = 0;
    int pedido = 0;
    // pvsta as loaded.
    QString status;
    // When positive, the user who writes: refused while another user with a
    // live session holds the order's in-use mark (his own mark, or one left
    // by a session that is gone, does not stop him).
    int usuario = 0;
};

// The refusal of a write to an order no longer as it was loaded.
class EPedidoIndisponivel : public Exception
{
public:
    using Exception::Exception;
};

// "Este pedido não está mais disponível para alteração."
QString MensagemPedidoIndisponivel();

// "Este pedido não pode ser alterado pois já está sendo pelo usuário :<name>!"
QString MensagemPedidoEmUso(const QString &titular);

// Inside the caller's transaction: locks the order's row until the
// transaction ends and gives why it may not be written (empty when it may):
// the order is gone, its stored status differs from the loaded one or is
// 'FT', 'EX', 'EP' or 'CX', or (with a user) another user holds it.
// `indisponivel`: the screen's own words for an order no longer open to it
// (MensagemPedidoIndisponivel() when empty).
QString RecusaPedidoCarregado(const PedidoCarregado &p, const QString &indisponivel = QString());

// The check, then `escreve`, in one transaction (the caller's when one is
// open, else one of its own): a refusal raises EPedidoIndisponivel with
// nothing written; an error in `escreve` rolls back what it wrote.
void AlteraPedidoCarregado(const PedidoCarregado &p, const std::function<void()> &escreve);

struct ResultadoMudancaStatus;
// Why MudaStatusPedido left the order as it was, worded as
// RecusaPedidoCarregado words it: another user's live hold names him (when
// `usuario` is not that user), an order that is not there is no longer
// available, any other refusal gives the status it is in and who put it
// there.
QString MotivoRecusaMudanca(const ResultadoMudancaStatus &r, int empresa, int pedido, int usuario);

// The name of the user other than `usuario` whose live session holds the
// order's in-use mark; empty when none. Locks nothing: call it under the
// lock of the order's row.
QString TitularPedidoEmUso(int empresa, int pedido, int usuario);

} // namespace kv
