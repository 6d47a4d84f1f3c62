#pragma once
// Program-wide flags of the search and list routines. User-interface thread
// only; the central data module lowers all three at start.

// A lookup dialog is open: the code validators stand still meanwhile, so the
// focus leaving a code field for the dialog does not start a second lookup.
extern bool PesquisaAberta;
// The next typing search of a search list orders its rows descending.
extern bool OrdemDecrescente;
// A cached list is being renumbered: other handlers skip their work.
extern bool RecarregandoLista;
