#pragma once
// Keeps a percentage edit and a value edit in step over a base edit whose
// number is the 100 %: leaving one of them after a change derives the other
// and asks the screen to recompute. A text set by code counts as a change,
// so a screen that fills both edits and then leaves one derives from that one.
//
// A cost given per product packaging and per supplier packaging has a second
// value edit over a second base (the same purchase in the supplier's
// packaging): the percentage then derives both values, and either value
// derives the percentage and, through it, the other value.

#include <functional>

namespace kv {
class EditBase;
}

class TPercValorEdits
{
public:
    TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *base,
                    std::function<void()> recalcula);
    // `valor` and `base` per product packaging, `valorFornecedor` and
    // `baseFornecedor` per supplier packaging.
    TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *valorFornecedor,
                    kv::EditBase *base, kv::EditBase *baseFornecedor, std::function<void()> recalcula);

    kv::EditBase *Percentual() const { return m_percentual; }
    kv::EditBase *Valor() const { return m_valor; }
    kv::EditBase *ValorFornecedor() const { return m_valorFornecedor; }
    bool Alterado() const { return m_alterado; }

    // What leaving each edit does; the edits' exit events call them.
    void SaiPercentual();
    void SaiValor();
    void SaiValorFornecedor();
    // The values from the percentage as it stands (the base changed),
    // "#,##0.0000", without asking for a recomputation.
    void CalcularValores();

private:
    void ligaEdit(kv::EditBase *e);
    // The percentage of `valor` over `base` into the percentage edit
    // ("0,00" when the base is not positive).
    void derivaPercentual(kv::EditBase *valor, kv::EditBase *base);
    void concluiAlteracao();

    kv::EditBase *m_percentual;
    kv::EditBase *m_valor;
    kv::EditBase *m_valorFornecedor = nullptr;
    kv::EditBase *m_base;
    kv::EditBase *m_baseFornecedor = nullptr;
    std::function<void()> m_recalcula;
    bool m_alterado = false;
};
