#pragma once
// What a base price becomes for each sale packaging of a product in a price
// book and for each of the eight price columns of the payment plans. Shared
// by the simulation panel of the retail pricing screen and the modal
// simulation screen, so both show the same figures.

#include <QString>

class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TQuery;
namespace kv {
class Decimal;

constexpr int ColunasSimulacao = 8;

// Closes `q` and opens it again for the book, the product and the base price.
void AbreSimulacaoPreco(TQuery &q, qlonglong livro, qlonglong produto, const Decimal &base);
// Ties `q` to the database and `ds`, and builds on `pai` the read-only grid
// `nome` over them: "Embalagem", "Mult", then the panel's base and unit
// prices and markup when `completa`, then the eight prices.
TDBGrid *CriaGradeSimulacao(QWidget *pai, const QString &nome, TQuery &q, TDataSource &ds, bool completa);
// The titles of the eight price columns from the first row ("" without rows
// or without a plan for the column); the price formats.
void TitulosSimulacao(TDBGrid *grid, TDataSet &q);
} // namespace kv
