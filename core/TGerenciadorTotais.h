#pragma once
// Running totals of a dataset's rows, kept up to date row by row as the
// screen adds, replaces, removes or marks rows: a sum of a numeric field or
// a count of rows. The entry panel and the selection grid share them.

#include "platform/db/Decimal.h"

#include <memory>
#include <vector>

class TField;

class TCampoTotal
{
public:
    enum Tipo { Soma = 0, Contagem = 1 };

    TCampoTotal(TField *campo, int tipo) : Campo(campo), Tipo(tipo) {}

    TField *Campo;
    kv::Decimal Total;
    int Tipo;
};

// A read-only view of the totals, handed to the screen's totals event.
class TCatalogoCampo
{
public:
    explicit TCatalogoCampo(const std::vector<std::unique_ptr<TCampoTotal>> &lista) : m_lista(lista) {}
    // The sum of the totals of that field; 0 when it has none.
    kv::Decimal Total(const TField *campo) const;

private:
    const std::vector<std::unique_ptr<TCampoTotal>> &m_lista;
};

class TGerenciadorTotais
{
public:
    // The field's existing total (its kind unchanged), or a new one at 0.
    TCampoTotal *Adicionar(TField *campo, int tipo);
    // The dataset's current row into (or out of) every total.
    void Somar();
    void Subtrair();
    void Zerar();
    // Every total as it stands, and back to those values (a store that fails
    // after taking its row out of the totals puts them back this way).
    std::vector<kv::Decimal> Valores() const;
    void Restaurar(const std::vector<kv::Decimal> &valores);
    TCatalogoCampo Catalogo() const { return TCatalogoCampo(m_lista); }
    bool Vazio() const { return m_lista.empty(); }

private:
    void aplica(int sinal);

    std::vector<std::unique_ptr<TCampoTotal>> m_lista;
};
