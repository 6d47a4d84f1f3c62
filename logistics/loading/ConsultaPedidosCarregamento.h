#pragma once
// The statements of the orders-for-loading query: the company's orders under
// the chosen filters, totalled per route, per locality of a route and per
// order of a locality. Every order counts once in each total (its served
// value once, its weight and item count over its own items), items and
// packagings are joined within the order's company, and every typed code or
// text reaches the server as a bound parameter.

#include "sales/orders/ConsultaPedido.h"

#include <QDate>
#include <QString>

namespace kv {

struct FiltroPedidosCarregamento {
    // Typed codes; empty (or no digit) when not given.
    QString cliente, rca, rcaAlternativo, operacao, rota, carregamento;
    // The order's nickname, matched anywhere in pv_apelido.
    QString apelido;
    bool qualquerData = false;
    QDate de, ate;
    // The product and its packaging: the order list keeps only orders that
    // hold that item (their totals still cover every item).
    QString produto, embalagem;
    // 0 "Maior ou igual a :", 1 "Inferior a   :", 2 "Entre :".
    int tipoValor = 0;
    QString valor1, valor2;
    // 0 "Dt. Lançamento", 1 "Dt. Emissão", 2 "Dt. Saída", 3 "Parceiro",
    // 4 "Carregamento".
    int ordenacao = 0;
    bool crescente = true;
    // 0 "Todas", 1 "GC e C", 2 "GC e G", 3 "G e C", 4 "G", 5 "GC", 6 "C".
    int operacoes = 0;
    // 0 "Todos", then AA, AP, AC, EX, FN, FT, RE, RJ.
    int status = 1;
    // 0 "Todos", 1 "Original", 2 "Convertida".
    int embalagens = 0;
};

// The routes with their totals: valor, rotacod, rotades, peso,
// qtde_pedidos, qtde_clientes, qtde_itens.
SqlComParametros SqlRotasCarregamento(int empresa, const FiltroPedidosCarregamento &filtro);
// The localities of a route (parameter 0, bound by the caller): valor,
// loccod, locdes and the same totals.
SqlComParametros SqlLocalidadesCarregamento(int empresa, const FiltroPedidosCarregamento &filtro);
// The orders of a locality (parameter 0, bound by the caller) with their
// customer, terms, seller (Vendedor) and own totals valor, peso,
// qtde_itens, in the order chosen.
SqlComParametros SqlPedidosCarregamento(int empresa, const FiltroPedidosCarregamento &filtro);

} // namespace kv
