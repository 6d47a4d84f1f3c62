#pragma once
// The accounting cost of a line: its purchase cost less the tax credits the
// company recovers, each credit rounded to four decimals.

#include "platform/db/Decimal.h"

class TPoliticaCustoContabil
{
public:
    kv::Decimal CustoCompra;
    kv::Decimal VlCredICMS;
    // When positive it stands for the ICMS credit.
    kv::Decimal VlICMSEfetivo;
    kv::Decimal VlCredPisCofins;
    kv::Decimal VlCredIPI;
    bool AproveitaCredICMS = false;
    bool AproveitaCredPisCofins = true;
    bool AproveitaCredIPI = false;

    kv::Decimal ValorICMSCredito() const;
    kv::Decimal CreditoICMS() const;
    kv::Decimal CreditoPisCofins() const;
    kv::Decimal CreditoIPI() const;
    // The credits are line totals: the quantity does not change the result.
    kv::Decimal CustoContabil(const kv::Decimal &quantidade) const;
};
