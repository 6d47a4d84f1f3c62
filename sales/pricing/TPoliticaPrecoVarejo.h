#pragma once
// Price formation of the retail pricing screens. Unlike TPoliticaPreco its
// deductions include IRPJ and CSLL, its ideal price is not rounded, it has no
// IPI, and it adds the zero-margin price and an ideal margin set from a
// markup. Its parts have the same names as TPoliticaPreco's but their own
// layout, so they are nested here and never shared.

#include "sales/pricing/FormacaoPreco.h"

class TPoliticaPrecoVarejo : public kv::FormacaoPreco
{
public:
    struct TDespesasVenda {
        kv::Decimal PercComissao, PercFreteSaida, PercComercial, PercOutrasDespVenda;
    };
    struct TImpostos {
        kv::Decimal PercICMS, PercPis, PercCofins;
        kv::Decimal PercIBSMun, PercCredIBSMun, PercIBSUF, PercCredIBSUF, PercCBS, PercCredCBS;
        kv::Decimal PercentualPisCofins() const { return PercPis + PercCofins; }
    };
    // All three enter the deductions.
    struct TPrevisao {
        kv::Decimal PercIRPJ, PercCSLL, PercDespFixa;
    };

    TDespesasVenda DespesasVenda;
    TImpostos Impostos;
    TPrevisao Previsao;

    kv::Decimal PercentualDeducoes() const override;
    // Deductions of exactly 100 (with the margin, for the ideal price) raise
    // kv::EZeroDivide, kv::EInvalidOp with no accounting cost.
    kv::Decimal PrecoMargemZero() const;
    kv::Decimal PrecoSugerido() const override;
    kv::Decimal PrecoFinalSugerido() const;
    // Sets the ideal margin so that the ideal price is the purchase cost
    // marked up by `markup` %; without a positive such price it keeps the
    // margin it had.
    void DefinirMarkupIdeal(const kv::Decimal &markup);
};
