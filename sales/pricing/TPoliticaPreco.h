#pragma once
// Price formation of one product: from its costs, the percentages deducted
// from a sale and a target margin, the suggested price, the costs at a price,
// margins, markups and the prices with IPI and the consumption taxes. A pure
// computation: every result is worked out from the fields when asked.

#include "sales/pricing/FormacaoPreco.h"

class TPoliticaPreco : public kv::FormacaoPreco
{
public:
    // Percentages of the sale price.
    struct TDespesasVenda {
        kv::Decimal PercComissao, PercFreteSaida, PercComercial, PercOutrasDespVenda;
    };
    struct TImpostos {
        kv::Decimal PercICMS, PercPis, PercCofins;
        // Added on top of the price.
        kv::Decimal PercIPIVenda;
        // Added on top of the price, each lessened by its reduction.
        kv::Decimal PercIBSMun, PercCredIBSMun, PercIBSUF, PercCredIBSUF, PercCBS, PercCredCBS;
        kv::Decimal PercentualPisCofins() const { return PercPis + PercCofins; }
    };
    // Only the fixed expenses enter the results; IRPJ and CSLL are carried
    // for the screens that show them.
    struct TPrevisao {
        kv::Decimal PercIRPJ, PercCSLL, PercDespFixa;
    };

    TDespesasVenda DespesasVenda;
    TImpostos Impostos;
    TPrevisao Previsao;

    kv::Decimal PercentualDeducoes() const override;
    kv::Decimal PercentualDespesaFixa() const { return Previsao.PercDespFixa; }
    // The deductions without the fixed expenses (sales expenses and taxes).
    kv::Decimal PercentualCustoComercializacao() const;

    // Rounded to four decimals, halves to even. Deductions plus margin of
    // exactly 100 raise kv::EZeroDivide (kv::EInvalidOp with no accounting cost).
    kv::Decimal PrecoSugerido() const override;
    kv::Decimal CustoComercialPrecoSugerido() const;
    kv::Decimal CustoComercialPrecoAtual() const;
    kv::Decimal ValorComercializacaoPrecoSugerido() const { return CustoComercialPrecoSugerido(); }
    kv::Decimal ValorComercializacaoPrecoAtual() const { return CustoComercialPrecoAtual(); }
    kv::Decimal CustoTotalPrecoSugerido() const;
    kv::Decimal CustoTotalPrecoAtual() const;
    kv::Decimal PrecoSugeridoComIPI() const;
    kv::Decimal PrecoAtualComIPI() const;
    kv::Decimal PrecoFinalSugerido() const;
    kv::Decimal PrecoFinalAtual() const;
    kv::Decimal PercentualCustoContabilPrecoSugerido() const;
    kv::Decimal PercentualCustoContabil() const { return PercentualCustoContabilPrecoSugerido(); }

private:
    kv::Decimal tributosNovos(const kv::Decimal &preco) const;
};

// Runs one policy over the values of a row (other sales expenses, IPI and the
// purchase cost stay 0, so the final price carries no IPI) and hands back
// PIS + COFINS, the total cost at the suggested price, the suggested price,
// the margins at the future and current prices and the final suggested price.
void CalculaPoliticaPreco(kv::Decimal &percPisCofins, kv::Decimal &custoTotalPrecoSugerido,
                          kv::Decimal &precoSugerido, kv::Decimal &margemPrecoFuturo,
                          kv::Decimal &margemPrecoAtual, kv::Decimal &precoFinalSugerido,
                          const kv::Decimal &percPis, const kv::Decimal &percCofins,
                          const kv::Decimal &custoContabil, const kv::Decimal &percComissao,
                          const kv::Decimal &percComercial, const kv::Decimal &percFreteSaida,
                          const kv::Decimal &percICMS, const kv::Decimal &percDespFixa,
                          const kv::Decimal &margemIdeal, const kv::Decimal &precoFuturo,
                          const kv::Decimal &precoAtual, const kv::Decimal &percIRPJ,
                          const kv::Decimal &percCSLL, const kv::Decimal &percIBSMun,
                          const kv::Decimal &percCredIBSMun, const kv::Decimal &percIBSUF,
                          const kv::Decimal &percCredIBSUF, const kv::Decimal &percCBS,
                          const kv::Decimal &percCredCBS);
