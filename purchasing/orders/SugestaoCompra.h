#pragma once
// The product list of a purchase order's tab "Itens/Busca": the products the
// order's supplier delivers to the company, with their stock, turnover, last
// entry, sales of the current and the three previous months, and the ideal,
// suggested and excess quantities in product packagings and in the
// supplier's packaging; and the open orders that already hold a product.
//
//   minimum   = est_qtmin when positive, else lead time × daily turnover
//   qtideal   = round(minimum) + safety margin × daily turnover
//   qtsug     = round(qtideal − available − on order) when positive, else 0
//   qtexesso  = −(qtideal − available − on order) when negative, else 0
//   for_...   = quantities over fpemult (for_est_qtmin and for_qtideal
//               rounded to whole packagings), values times fpemult
//
// Typed text and filter codes are bound as parameters.

#include "core/TCriadorSQL.h"

#include <QString>
#include <QVariantList>

namespace kv {

// "Fornecedor": the supplier's products as principal, as alternative, both.
enum class TipoFornecedorSugestao { Principal, Alternativo, PrincipalAlternativo };
// "Ordem": code, description, daily turnover, none.
enum class OrdemSugestao { Codigo, Descricao, GiroDia, Nenhuma };
// "Condição": every product, those with a supplier packaging to buy, those
// in excess.
enum class CondicaoSugestao { Todos, ComSugestao, ComExcesso };

struct FiltroSugestao {
    int empresa = 0;
    int fornecedor = 0;
    // The order's products (ListarProdutosPedido: "0, 12, 15").
    QString produtosPedido = QStringLiteral("0");
    TipoFornecedorSugestao tipoFornecedor = TipoFornecedorSugestao::PrincipalAlternativo;
    QString busca;
    int departamento = 0, secao = 0, categoria = 0, subcategoria = 0, produto = 0;
    OrdemSugestao ordem = OrdemSugestao::GiroDia;
    bool decrescente = true;
    CondicaoSugestao condicao = CondicaoSugestao::Todos;
    // TFrameValorMinMax::CondicaoSQL of the ranges on est_qtmin and qtsug.
    QString condicaoMinimo, condicaoSugestao;
};

struct ConsultaSugestao {
    QString sql;
    QVariantList valores;
};

ConsultaSugestao SQLSugestaoCompra(const FiltroSugestao &filtro);

// The company's open orders holding the product (":0" company, ":1"
// product).
extern const char *const kSQLPedidosAChegar;

// The product filter's lookup: the products of the supplier (principal,
// alternative or in fae) that have a stock row in the company.
TProvedorSQL ProvedorProdutoFornecedor(int fornecedor, int empresa);

} // namespace kv
