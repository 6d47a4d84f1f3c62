#pragma once
// The purchase and accounting cost of one product line, and of one item of
// an entry invoice. Amounts are line totals; a unit cost is the caller's
// division by the item's quantity.

#include "core/TFPECusto.h"
#include "core/TPoliticaCustoContabil.h"

#include <QChar>
#include <QVariant>

#include <memory>

class TDataSource;

class TPoliticaCusto
{
public:
    TPoliticaCusto(int proCod, int forCod);
    ~TPoliticaCusto();
    TPoliticaCusto(const TPoliticaCusto &) = delete;
    TPoliticaCusto &operator=(const TPoliticaCusto &) = delete;

    std::unique_ptr<TPoliticaCustoContabil> Contabil;
    std::unique_ptr<TFPECusto> FPECusto;
    int ProCod = 0;
    kv::Decimal VlFrete, VlIPI, VlST, VlOutrasDesp, VlOutrasDespForn;
    kv::Decimal VlCompra, VlDespNRat, VlFreteConhecFrete, VlSeguro, VlDesc;
    // Import charges, typed in the pricing dialogs; they add to the purchase
    // cost as they stand (no supplier rule applies to them).
    kv::Decimal VlSiscomex, VlMarMerc, VlII, VlImpPis, VlImpCofins, VlImpICMS, VlExtra;
    // Not positive counts as 1.
    kv::Decimal Qtde, Mult;

    // Puts 1 in place of a quantity or multiplier that is not positive (the
    // fields keep it) and returns their product.
    kv::Decimal QuantidadeTotal();
    kv::Decimal VlFreteCusto();
    kv::Decimal VlIPICusto();
    kv::Decimal VlSTCusto();
    kv::Decimal VlOutrasDespCusto();
    kv::Decimal VlOutrasDespFornCusto();

    void SetVlCredICMS(const kv::Decimal &v) { Contabil->VlCredICMS = v; }
    void SetVlICMSEfetivo(const kv::Decimal &v) { Contabil->VlICMSEfetivo = v; }
    // The ICMS benefit plays the effective ICMS's part: when positive it
    // stands for the ICMS credit. One field serves both names.
    void SetVlBenefICMS(const kv::Decimal &v) { SetVlICMSEfetivo(v); }
    void SetVlCredPisCofins(const kv::Decimal &v) { Contabil->VlCredPisCofins = v; }
    void SetVlCredIPI(const kv::Decimal &v) { Contabil->VlCredIPI = v; }
    void SetAproveitaCredICMS(bool v) { Contabil->AproveitaCredICMS = v; }
    void SetAproveitaCredPisCofins(bool v) { Contabil->AproveitaCredPisCofins = v; }
    void SetAproveitaCredIPI(bool v) { Contabil->AproveitaCredIPI = v; }

    // Rounded to four decimals.
    kv::Decimal CustoCompra();
    // The purchase cost less the credits switched on (not rounded again).
    kv::Decimal CustoContabil();
};

// The cost of one item of an entry invoice: 'C' the purchase cost, 'R' the
// accounting cost, 'T' both as [purchase, accounting]; any other kind an
// invalid variant. With the invoice's dataset open the values come from the
// item dataset's current row, otherwise from the stored item. `flag` has no
// effect.
QVariant CalculaCustoItemEntrada(TDataSource *nota, TDataSource *item, int nfCod, int proCod, QChar tipo, int flag);
