#pragma once
// The inventory register with credit: each product's stock on a date,
// counted from the invoices (entries minus exits, whole units), valued at
// the per-company cost net of the ICMS rate of a purchase of the product;
// and the listing of the ICMS refund value kept per product.

#include "fiscal/books/LivroTexto.h"

#include <QList>

namespace kv::fiscal {

struct ProdutoInventario {
    int produto = 0;
    QString descricao, unidade;
    kv::Decimal quantidade, unitario, total;
};

class LivroInventario : public LivroTexto
{
public:
    LivroInventario(int empresa, const QDate &data, bool somenteTotal);

    // The products with stock above zero on the date, in description order.
    static QList<ProdutoInventario> Produtos(int empresa, const QDate &data);

protected:
    void Prepara() override;
    void Cabecalho() override;
    void Corpo() override;

private:
    int m_empresa;
    QDate m_data;
    bool m_somenteTotal;
    EmpresaLivro m_dados;
};

struct ProdutoRessarcimento {
    int produto = 0;
    QString descricao;
    kv::Decimal valor;
};

class LivroRessarcimento : public LivroTexto
{
public:
    LivroRessarcimento(int empresa, bool todos);

    // In code order; without `todos` only positive values.
    static QList<ProdutoRessarcimento> Produtos(int empresa, bool todos);

protected:
    void Prepara() override;
    void Cabecalho() override;
    void Corpo() override;

private:
    int m_empresa;
    bool m_todos;
    EmpresaLivro m_dados;
    QDate m_hoje;
};

} // namespace kv::fiscal
