#pragma once
// What the filter panel puts on both pricing selections: the product
// filters and the price conditions (the change period, the range of a
// measure, two measures compared). Every typed value reaches the server as a
// bound value; the measures and operators come from fixed tables.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TFrameFormPrecoFiltros;
class TQuery;

namespace kv {

// A piece of a statement with the values of its marks in the order the marks
// appear. Marks are bound by position, so pieces join in the order they are
// written and a mark written twice takes two values.
struct TrechoSql {
    QString texto;
    QVariantList valores;

    TrechoSql &operator<<(const QString &sql)
    {
        texto += sql;
        return *this;
    }
    TrechoSql &operator<<(const TrechoSql &outro)
    {
        texto += outro.texto;
        valores += outro.valores;
        return *this;
    }
    // `sql` holds one mark, whose value is `valor`.
    TrechoSql &com(const QString &sql, const QVariant &valor)
    {
        texto += sql;
        valores << valor;
        return *this;
    }
    // Puts the statement and its values into `q` (closed).
    void Aplica(TQuery &q) const;
};

// "{1,2,3}", the text of an integer array for cast(:x as integer[]).
QString ListaInteiros(const QList<qlonglong> &codigos);

// The product filters, each only when filled, in this order: products,
// family, subcategory, category, section, department, brand, application,
// supplier (compared on `colunaFornecedor`), then `apenasMarcados` as given
// (empty for none), the last-entry period, the companies.
TrechoSql FiltrosProduto(const TFrameFormPrecoFiltros &f, const QString &colunaFornecedor,
                         const QString &apenasMarcados);
// The companies chosen in the panel on `coluna`; empty when none.
TrechoSql FiltroEmpresas(const TFrameFormPrecoFiltros &f, const QString &coluna);
// The price conditions: the last price change in the period, the range of
// the chosen measure, and the comparison of two measures.
TrechoSql CondicoesPreco(const TFrameFormPrecoFiltros &f);

// The join that keeps only the books of the active customers of the
// representative and/or the customer group chosen; empty when neither is.
TrechoSql RestricaoClientes(const TFrameFormPrecoFiltros &f);

// " case when X is null then 0 else X end " for the caption of a measure;
// empty for any other text ("Sem Filtro").
QString MedidaPreco(const QString &rotulo);

} // namespace kv
