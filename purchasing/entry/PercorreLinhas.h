#pragma once
// Every row of a dataset in turn, its controls quiet meanwhile, and back to
// the row it was on; a step that raises leaves it where it raised.

#include "platform/db/TDataSet.h"

namespace kv {

template <typename Passo> void PercorreLinhas(TDataSet &linhas, Passo &&passo)
{
    const TBookmark marca = linhas.GetBookmark();
    linhas.DisableControls();
    try {
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            passo();
    } catch (...) {
        // Moving now would post or cancel what the step left in edit.
        linhas.EnableControls();
        throw;
    }
    if (marca && linhas.BookmarkValid(marca))
        linhas.GotoBookmark(marca);
    linhas.EnableControls();
}

} // namespace kv
