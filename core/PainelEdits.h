#pragma once
// A panel of edits bound, edit by edit, to the text fields of the
// window-less panel whose rules a screen calls: the screen reads its edits
// into the panel before a step and shows the panel in them afterwards. The
// bindings are pairs of an edit (or the member that holds it) and a field.

#include "platform/ui/StdCtrls.h"

#include <QString>

namespace kv {

inline EditBase *EditDoPainel(EditBase *edit)
{
    return edit;
}

template <class Edit>
EditBase *EditDoPainel(Edit *const *edit)
{
    return *edit;
}

template <class Ligacoes, class Painel>
void LeEditsPainel(const Ligacoes &ligacoes, Painel &painel)
{
    for (const auto &[edit, campo] : ligacoes)
        painel.*campo = EditDoPainel(edit)->Text();
}

// Only an edit whose text differs is set, so no change event runs for nothing.
template <class Ligacoes, class Painel>
void MostraPainel(const Ligacoes &ligacoes, const Painel &painel)
{
    for (const auto &[edit, campo] : ligacoes)
        if (EditDoPainel(edit)->Text() != painel.*campo)
            EditDoPainel(edit)->SetText(painel.*campo);
}

} // namespace kv
