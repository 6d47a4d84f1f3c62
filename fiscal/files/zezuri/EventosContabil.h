#pragma once
// The fixed CFOP groups of the accounting environment's book: which codes
// count as entries, exits and exits with tax substitution. The book never
// reads a classification from the database; these lists decide its sums,
// its operation natures and the check of unknown codes before a run.

#include <QString>

namespace kv::fiscal::EventosContabil {

// Bare comma lists ("1000,1100,..."), for "nficfopcod in (" + list + ")".
QString ListaCFOPEntradaEstadual();
QString ListaCFOPEntradaInterestadual();
QString ListaCFOPEntradaExterior();
QString ListaCFOPSaidaEstadual();
QString ListaCFOPSaidaInterestadual();
QString ListaCFOPSTEstadual();
QString ListaCFOPSTInterestadual();
QString ListaCFOPEntradas();
QString ListaCFOPSaidas();
QString ListaCFOPST();
// Every code the book knows as " (...) ", blanks included, ready to follow
// "in" or "not in".
QString ListaCFOPGeral();

} // namespace kv::fiscal::EventosContabil
