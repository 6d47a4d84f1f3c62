#pragma once
// The statements of the basket order's two searches, without their
// windows: the order list by status, customer, seller, loading and invoice
// (a seller-user sees only his own orders when the company says so), and
// the product list priced by the order's terms. Every typed code and the
// terms are bound; ":0" is the typed pattern the grid binds.

#include <QString>

class TQuery;

namespace kv {

struct FiltroBuscaPedidoCesta {
    bool venda = true, orcamento = false, separando = true, noCaixa = true, faturado = false;
    int cliente = 0, vendedor = 0, carregamento = 0, nota = 0;
};

// The seller a user is restricted to: his own code when the company does
// not let sellers see other sellers' orders and he is one; 0 otherwise.
int VendedorRestritoBuscaPedidoCesta(int usuario);

// The order list; its parameters are bound by LigaBuscaPedidoCesta.
QString SqlBuscaPedidoCesta(const FiltroBuscaPedidoCesta &f, int vendedorRestrito);
void LigaBuscaPedidoCesta(TQuery &q, const FiltroBuscaPedidoCesta &f, int vendedorRestrito);

// The check by code and the lookup of the search's filter fields.
QString SqlClienteBuscaPedidoCesta(bool porCodigo);
QString SqlVendedorBuscaPedidoCesta(bool porCodigo);
QString SqlCarregamentoBuscaPedidoCesta(bool porCodigo);

// The terms the products are priced by: the order's.
struct TermosBuscaProdutoCesta {
    int rca = 0, cliente = 0, plano = 0, cobranca = 0;
    QString clausulaRCA; // the seller's product-list join, or empty
};
QString SqlBuscaProdutoCesta(const TermosBuscaProdutoCesta &t);
void LigaBuscaProdutoCesta(TQuery &q, const TermosBuscaProdutoCesta &t);

} // namespace kv
