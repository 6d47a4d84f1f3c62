#pragma once
// The purchase order query, without the window: the list of one company's
// orders by period, number, supplier, representative, operation, product,
// value and status (every value bound as a parameter), the items and instalments of
// an order, and the copy of an order into a new one on the server.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

// "Valor do Pedido": at least, below, between.
enum class FaixaValorPedido { MaiorOuIgual, Inferior, Entre };
// "Ordenação:": number, creation, programmed delivery, total; each newest
// (greatest) first.
enum class OrdemConsultaPedido { Numero, Emissao, Programacao, Total };

struct FiltroConsultaPedido {
    // The company whose orders are listed.
    int empresa = 0;
    bool qualquerData = false;
    QDate de, ate;
    int pedido = 0, fornecedor = 0, representante = 0, operacao = 0, produto = 0;
    FaixaValorPedido faixa = FaixaValorPedido::MaiorOuIgual;
    // No value when the field is empty.
    std::optional<Decimal> valorInicial, valorFinal;
    bool aberto = true, faturado = true, excluido = true;
    OrdemConsultaPedido ordem = OrdemConsultaPedido::Numero;

    // The ticked statuses as the database and the report take them
    // ("'AA','FT','EX'"); empty when none is ticked.
    QString ListaStatus() const;
};

struct ConsultaPedido {
    QString sql;
    QVariantList valores;
};

// With no status ticked the list has no order (the statement asks for
// none, rather than for an empty status list the database would refuse).
ConsultaPedido SQLConsultaPedidoCompra(const FiltroConsultaPedido &filtro);

// The items and instalments of an order (":0" order, ":1" company).
extern const char *const kSQLItensPedidoCompra;
extern const char *const kSQLParcelasPedidoCompra;

// The copy of the order on the server: the new order's number.
int CopiaPedidoCompra(int pedido, int usuario);

} // namespace kv
