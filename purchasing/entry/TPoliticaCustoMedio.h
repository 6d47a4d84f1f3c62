#pragma once
// The weighted average unit cost of a product after an entry: the stock
// before it at its average cost, and the entry at its own, over the quantity
// they make together.
//
// `LancaCustoMedio` is the one routine that writes the average costs
// (`estcustocompramedio`, `estcustorealmedio`) of an entry: the goods entry
// and the entries made from orders and imports (through the entry update),
// the transfer entry and the production entry call it. Each posting is
// recorded (`estcustomediomv`) with the stock and the averages before it, so
// that `EstornaCustoMedio` undoes exactly what it wrote when the entry is
// deleted.

#include "platform/db/Decimal.h"

#include <QString>

#include <utility>

class TPoliticaCustoMedio
{
public:
    // The stock before the entry, in base units, and its unit cost. Below
    // zero before an entry, the average is the entry's own cost.
    TPoliticaCustoMedio(const kv::Decimal &QtdeEstoque, const kv::Decimal &CustoAtual);

    kv::Decimal QtdeEstoque;
    kv::Decimal CustoAtual;

    // `CustoEntrada` is a unit cost in base units. Four decimals, halves to
    // even; when stock and entry add up to nothing the sum of the values is
    // taken as it is (divided by 1).
    kv::Decimal CustoMedio(const kv::Decimal &QtdeEntrada, const kv::Decimal &CustoEntrada) const;
};

namespace kv {

// The kinds of document an average-cost posting belongs to.
inline const char *const OrigemCustoMedioNota = "NF";     // an entry invoice (`nf.nfcod`)
inline const char *const OrigemCustoMedioProducao = "OP"; // a production order (`op.opcod`)

struct LancamentoCustoMedio {
    QString Origem;       // OrigemCustoMedioNota or OrigemCustoMedioProducao
    int Documento = 0;    // the invoice's or the order's code
    int Empresa = 0;      // the company whose stock the entry reached
    int Produto = 0;
    Decimal Unidades;     // the entry's units, in base units
    Decimal CustoCompra;  // its purchase cost per base unit
    Decimal CustoReal;    // its accounting cost per base unit
    // The units of this entry that `estqtde` already holds when the routine
    // runs (the goods entry posts its stock at the save and releases it
    // later; a production order posts its earlier runs before its cost is
    // known). The stock before the entry is `estqtde` less these.
    Decimal JaNoEstoque;
    // The entry's units are counted in `estqtde` (entries of kind 'G'/'GC').
    bool NoEstoque = true;
    // The averages go to the product's row in every company
    // (`conf_atualiza_custo_empresas`), computed from the company's stock.
    bool TodasEmpresas = false;
};

// Locks the product's stock row of the company, computes both averages from
// the stock before the entry at the averages before it, writes them and
// records the posting; inside the caller's transaction. Returns the
// purchase and real averages written.
std::pair<Decimal, Decimal> LancaCustoMedio(const LancamentoCustoMedio &l);

// Undoes the live postings of a document, newest first, inside the caller's
// transaction and before its stock leaves. A posting that is still the last
// one of its product and company, with the averages it wrote still in
// place, gives back the averages it found; one that later entries
// followed has its units and costs taken out of today's average (the same
// weighting with the entry's units taken away), and when no other stock
// remains the averages before it come back.
void EstornaCustoMedio(const QString &origem, int documento);

} // namespace kv
