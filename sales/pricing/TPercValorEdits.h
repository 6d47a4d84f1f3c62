#pragma once
// Keeps a percentage edit and a value edit in step over a base edit whose
// number is the 100 %: leaving one of them after a change derives the other
// and asks the screen to recompute. A text set by code counts as a change,
// so a screen that fills both edits and then leaves one derives from that one.

#include <functional>

namespace kv {
class EditBase;
}

class TPercValorEdits
{
public:
    TPercValorEdits(kv::EditBase *percentual, kv::EditBase *valor, kv::EditBase *base,
                    std::function<void()> recalcula);

    kv::EditBase *Percentual() const { return m_percentual; }
    kv::EditBase *Valor() const { return m_valor; }
    bool Alterado() const { return m_alterado; }

    // What leaving each edit does; the edits' exit events call them.
    void SaiPercentual();
    void SaiValor();

private:
    kv::EditBase *m_percentual;
    kv::EditBase *m_valor;
    kv::EditBase *m_base;
    std::function<void()> m_recalcula;
    bool m_alterado = false;
};
