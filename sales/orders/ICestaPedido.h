#pragma once
// The order a basket is added to. The add-basket dialog belongs to the
// baskets subsystem, which sits above the orders: each order form hands the
// dialog this view of its order through the hook below, which the baskets
// subsystem sets at the program's start.

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "platform/db/Decimal.h"

#include <functional>

class TDataSet;

class ICestaPedido
{
public:
    virtual ~ICestaPedido() = default;
    // The order row (pv) and its item rows (pvi), as the form keeps them:
    // the dialog inserts, posts and deletes item rows there, and the form
    // writes or discards them with the order.
    virtual TDataSet &PedidoCesta() = 0;
    virtual TDataSet &ItensCesta() = 0;
    // The order's running gross weight.
    virtual kv::Decimal PesoTotal() const = 0;
    virtual void DefinePesoTotal(const kv::Decimal &peso) = 0;
    // The basket already added to this order, 0 when none.
    virtual int CestaLancada() const = 0;
    virtual void DefineCestaLancada(int cesta) = 0;
    // Shows the weight in the form's status bar ("PESO TOTAL: ...").
    virtual void MostraPesoTotal() = 0;
};

namespace kv {

// Opens the add-basket dialog over the order; unset until the baskets
// subsystem registers it.
inline std::function<void(ICestaPedido &pedido)> AbreCestaPedido;

// The basket button of the order forms: the dialog, or the plain message
// that it is not available in this version.
inline void IncluiCestaPedido(ICestaPedido &pedido)
{
    if (!AbreCestaPedido) {
        Mensagem(RotinaIndisponivel(QStringLiteral("Incluir Cesta")), 4);
        return;
    }
    AbreCestaPedido(pedido);
}

} // namespace kv
