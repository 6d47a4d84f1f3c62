/*
 * Subtracts from CustoCompra each tax credit whose switch is on, every credit rounded half-even to
 * four places. The ICMS credit is the effective ICMS when that is positive, otherwise VlCredICMS.
 */
#include "core/TPoliticaCustoContabil.h"

namespace {

kv::Decimal quatroCasas(const kv::Decimal &v)
{
    return v.round(4, kv::Rounding::HalfEven);
}

} // namespace

kv::Decimal TPoliticaCustoContabil::ValorICMSCredito() const
{
    // Effective 0 with credit 18.5 gives 18.5; effective 12 gives 12 whatever the credit.
    return VlICMSEfetivo.sign() > 0 ? VlICMSEfetivo : VlCredICMS;
}

kv::Decimal TPoliticaCustoContabil::CreditoICMS() const
{
    return quatroCasas(ValorICMSCredito());
}

kv::Decimal TPoliticaCustoContabil::CreditoPisCofins() const
{
    return quatroCasas(VlCredPisCofins);
}

kv::Decimal TPoliticaCustoContabil::CreditoIPI() const
{
    return quatroCasas(VlCredIPI);
}

kv::Decimal TPoliticaCustoContabil::CustoContabil(const kv::Decimal &) const
{
    kv::Decimal custo = CustoCompra;
    if (AproveitaCredICMS)
        custo -= CreditoICMS();
    if (AproveitaCredPisCofins)
        custo -= CreditoPisCofins();
    if (AproveitaCredIPI)
        custo -= CreditoIPI();
    return custo;
}
