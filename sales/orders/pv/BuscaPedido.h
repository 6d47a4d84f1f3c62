#pragma once
// The statement of the order search of the order entry screen: telemarketing
// and sales-force orders with a customer, narrowed by the filters, at most
// 200 in the search column's order. Its one LIKE condition (":0", on the
// order number at first) is the type-ahead's; the search column's rewrite
// keeps the filters after it.

#include "platform/ui/Graphics.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

struct FiltroBuscaPedido {
    // Codes and the invoice number as typed; anything but digits is ignored.
    QString cliente, carregamento, vendedor, nota, localidade, empresa;
    // The ticked status codes among "AP", "AB", "AA", "MP", "MT", "FT".
    QStringList status;
    // The ticked operation kinds among "G", "GC", "C".
    QStringList operacoes;
    bool somenteBloqueado = false;
    bool somenteComObservacao = false;
    // 0 "Todos", 1 "Pedido de Venda", 2 "Força de Vendas".
    int canal = 0;
    bool qualquerData = false;
    QDate de, ate;
    // The counter's search: counter orders ('BL', 'BR') with a total above
    // zero, its statuses "AP", "AA", "MP", "MT", "FT" named as the counter
    // names them, an order without operation listed whatever kinds are
    // ticked, and no row limit.
    bool balcao = false;
    // Above zero: only this representative's orders, whatever `vendedor`
    // says (a representative who may not see others' orders).
    int somenteVendedor = 0;
};

QString SqlBuscaPedidos(const FiltroBuscaPedido &filtro);

// The text colour of a row by its situation text.
TColor CorSituacaoBuscaPedido(const QString &situacao);
// The same for the counter's situation names.
TColor CorSituacaoBuscaBalcao(const QString &situacao);
// The representative whose own orders alone a counter search lists: the
// logged user's employee code when the company's first settings row hides
// other representatives' orders (confvenvispedoutven 'N') and he is a
// representative; 0 otherwise.
int VendedorRestritoBuscaBalcao();

} // namespace kv
