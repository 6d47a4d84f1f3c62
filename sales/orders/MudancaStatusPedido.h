#pragma once
// The one way an order's status changes outside its save (exclusion,
// reversal, the hand-over to separation, the loadings, the finalisation,
// the cash desks, the answer to a discount request, abandoning an order
// being typed, and invoicing and its cancellation): under the order's row
// lock the stored status is compared with the one the caller loaded, the
// move is looked up in the table of moves (pvstamov, in the database: each
// move allowed from each status and which routine makes it, whether it may
// take an order on a loading or one waiting for a discount answer, and the
// right it needs), another user's live hold refuses it, and the status is
// written with the order's products recounted in the same transaction. The
// database refuses, by a trigger on pv.pvsta, any move the table does not
// name for the routine the writer names, so no writer can drift from it.
// Nothing else of the order is written here; the caller writes its own
// columns and history in the same transaction once the change went through.
//
// Locks are taken in the order every save takes them: a caller that locks
// the customer's row does so before calling; then the order's row, then the
// stock rows of its products in product order.

#include <QString>

namespace kv {

// Who makes the move; each names its rows of the table of moves.
enum class RotinaStatusPedido {
    Gravacao,        // the order's save and a screen's status choice
    Estorno,         // "Voltar Pedidos"
    Exclusao,        // the exclusion of an order
    ExclusaoBalcao,  // the counter order's exclusion, with its counter loading
    Abandono,        // an order being typed, never saved, given up
    Mapa,            // the hand-over to separation (maps, counter, baskets)
    Separacao,       // the separation's confirmation and its "Devolver"
    Carregamento,    // a loading's assembly, release and divergences
    Finalizacao,     // the retail finalisation and its undoing
    Caixa,           // the cash desks and the point-of-sale station
    Desconto,        // the answer to a discount request
    Faturamento,     // the invoicing
    Cancelamento     // an invoice's cancellation and its undoing
};

// The routine's name in the table of moves and in kv.pvsta_rotina.
QString NomeRotinaStatus(RotinaStatusPedido rotina);

struct MudancaStatusPedido {
    int empresa = 0;
    int pedido = 0;
    // pvsta as the caller's screen or list loaded it; the order is left as
    // it is when the stored one differs. Empty only for a caller that
    // loaded no status (the deletion dialog, an invoice being cancelled):
    // the stored one is then the one judged.
    QString statusCarregado;
    // The new pvsta.
    QString status;
    RotinaStatusPedido rotina = RotinaStatusPedido::Gravacao;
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

// Why a change was refused.
enum class RecusaStatusPedido {
    Nenhuma,
    Inexistente,   // no such order
    Alterado,      // its stored status is not the one loaded
    EmUso,         // another user's live session holds it
    Movimento,     // the table has no such move for the routine
    Carregamento,  // it is on a loading and the move may not take it
    Bloqueado,     // it waits for a discount answer
    Privilegio     // the user lacks the right the move needs
};

struct ResultadoMudancaStatus {
    bool mudou = false;
    RecusaStatusPedido recusa = RecusaStatusPedido::Nenhuma;
    // When refused, what was found under the lock: whether the order
    // exists, its status, its loading and who holds it (0 when nobody who
    // counts).
    bool existe = false;
    QString status;
    int carregamento = 0;
    int titular = 0;
    // The refusal in the user's words (empty when it moved).
    QString motivo;
};

// Runs in the caller's transaction when one is open, otherwise in one of its
// own; a database error rolls its own transaction back and is raised.
ResultadoMudancaStatus MudaStatusPedido(const MudancaStatusPedido &m);

// The holder's name, for the messages that name who holds an order.
QString NomeTitularPedido(int titular);

}  // namespace kv
