#pragma once
// The figures the pricing screen computes for each price row: the
// accounting cost of the last entry, PIS + COFINS, the zero-margin and the
// ideal price, the margins at the future and the current price and the
// ideal price with IPI, IBS and CBS. The cost comes from the cost policy for
// no product (every entry component in full), the rest from the price policy.

#include "platform/db/Decimal.h"

#include <optional>

class TDataSet;

namespace kv {

struct EntradaLinhaPreco {
    // Last entry: invoice value and components, credits and their switches.
    Decimal vlNota, vlFrete, vlIPI, vlST, vlOutras, vlOutrasForn, vlDesc;
    Decimal vlCredICMS, percBenefICMS, vlCredPisCofins, vlCredIPI;
    bool aproveitaICMS = false, aproveitaPisCofins = false, aproveitaIPI = false;
    // Sale: percentages of the price.
    Decimal comissao, freteSaida, comercial, outrasVenda, icms, pis, cofins, ipi;
    Decimal ibsMun, redIbsMun, ibsUF, redIbsUF, cbs, redCbs, irpj, csll, despFixa;
    Decimal margemIdeal, precoFuturo, precoAtual;
};

struct FigurasLinhaPreco {
    Decimal custoContabil, percFederal, margemFuturo, margemAtual;
    // Empty when the deductions and the ideal margin reach 100 %: no price
    // leaves that margin.
    std::optional<Decimal> pmz, precoIdeal, precoFinalComIBS;
};

FigurasLinhaPreco CalculaLinhaPreco(const EntradaLinhaPreco &e);

// The row's fields in, the calculated fields custoContabil, percfederal,
// pmz, vlvendaideal, margfuturo, margatual and precofinalcomibs out.
void CalculaCamposLinhaPreco(TDataSet &linha);

} // namespace kv
