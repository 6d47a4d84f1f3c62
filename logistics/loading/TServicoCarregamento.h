#pragma once
// The deletion of a loading: refused once it has gone too far, otherwise
// marked 'EX' with its reason and user, and its orders (and their invoices)
// released to be loaded again. The deletion-reason dialog runs it for the
// assembly screen and the loading-by-order screen.

namespace kv {

// The message of a loading that may no longer be deleted.
extern const char *const kExclusaoCarregamentoRecusada;
// The company deletes loadings whose separation map was printed
// (conf.confexccarmap 'S').
bool ExcluiCarregamentoMapeado(int empresa);

} // namespace kv

class TServicoCarregamento
{
public:
    // The loading and its company (the current company).
    TServicoCarregamento(int carregamento, int empresa);

    // Raises kExclusaoCarregamentoRecusada for a loading already invoiced
    // (or mapped, unless the company lets mapped loadings be deleted),
    // before any write; otherwise, in one transaction (joining an outer
    // owner's), marks the loading and releases its orders, keeping the
    // loading they came from (RetiraPedidoDoCarregamento): an assembled
    // order goes back, through the one status change, to the status its
    // company loads from ('AA', 'MP'; else 'AB' or 'AA' by the blocking
    // setting), an order excluded or invoiced meanwhile keeps its status,
    // and an order another user has open refuses the deletion
    // ("Exclusão Cancelada! Pedido <code>: " and who holds it). The
    // loading row is locked and its status tested again inside the
    // transaction, so a loading another workstation dispatched, invoiced or
    // deleted meanwhile is refused with the same message. Any failure rolls
    // everything back and is raised again.
    void Excluir(int motivo);

private:
    int m_carregamento;
    int m_empresa;
};

namespace kv {

// The deletion with a reason of the loading screens ("formcar",
// "formcarpv").
void RegistraExclusaoCarregamento();

} // namespace kv
