/*
 * Keeps one running total per field and applies the dataset's current row to all of them at once.
 * Somar and Subtrair add one row or take it out, reading each field's value at the moment of the
 * call; a count total adds 1 instead. Valores and Restaurar copy the totals by their position in
 * the list. The list only grows, so a snapshot always maps to the same totals.
 */
#include "core/TGerenciadorTotais.h"

#include "platform/db/TField.h"

kv::Decimal TCatalogoCampo::Total(const TField *campo) const
{
    kv::Decimal total;
    // Sums every entry that points at this field.
    for (const auto &t : m_lista)
        if (t->Campo == campo)
            total += t->Total;
    return total;
}

TCampoTotal *TGerenciadorTotais::Adicionar(TField *campo, int tipo)
{
    for (const auto &t : m_lista)
        if (t->Campo == campo)
            return t.get();
    m_lista.push_back(std::make_unique<TCampoTotal>(campo, tipo));
    return m_lista.back().get();
}

void TGerenciadorTotais::aplica(int sinal)
{
    for (const auto &t : m_lista) {
        // A sum reads the field as a decimal at the dataset's current row. For example, a row
        // holding 12,50 makes Somar add 12,50 to a sum total and 1 to a count total.
        const kv::Decimal valor = t->Tipo == TCampoTotal::Contagem ? kv::Decimal(1) : t->Campo->AsDecimal();
        t->Total += sinal > 0 ? valor : -valor;
    }
}

void TGerenciadorTotais::Somar()
{
    aplica(1);
}

void TGerenciadorTotais::Subtrair()
{
    aplica(-1);
}

void TGerenciadorTotais::Zerar()
{
    for (const auto &t : m_lista)
        t->Total = kv::Decimal();
}

std::vector<kv::Decimal> TGerenciadorTotais::Valores() const
{
    std::vector<kv::Decimal> valores;
    for (const auto &t : m_lista)
        valores.push_back(t->Total);
    return valores;
}

void TGerenciadorTotais::Restaurar(const std::vector<kv::Decimal> &valores)
{
    // Stops at the shorter of the two lists, so totals added after the snapshot keep their values.
    for (size_t i = 0; i < m_lista.size() && i < valores.size(); ++i)
        m_lista[i]->Total = valores[i];
}
