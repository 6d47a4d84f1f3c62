#pragma once
// The computations of an import proposal's items and expenses: freight by
// the supplier's zone, customs value, import taxes, ICMS "por dentro",
// storage, insurance and the computed expense types. Amounts are in the
// proposal's currency unless said; every rounding to cents takes a half to
// the even cent. A figure that would divide by zero is refused with the
// message naming what to fill, and nothing is computed.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QString>

#include <optional>

namespace kv {

// quantity x gross weight against quantity x cubage (cm³) / 5000: the
// larger is charged.
Decimal PesoTaxavel(const Decimal &quantidade, const Decimal &pesoBruto, const Decimal &cubagem);
// The zone's band value with the fuel surcharge in percent.
Decimal FreteComFuel(const Decimal &valorZona, const Decimal &taxaFuel);
// The freight exchange rate with the PTAX percentage.
Decimal CambioFreteAjustado(const Decimal &cambioFrete, const Decimal &ptax);
// The item's share of the proposal's origin fee; 0 without a products value.
Decimal ParticipacaoTaxaOrigem(const Decimal &totalItem, const Decimal &valorProdutos, const Decimal &taxaOrigem);
// Freight + item total + supplier fee + origin-fee share, to cents.
Decimal ValorAduaneiro(const Decimal &frete, const Decimal &totalItem, const Decimal &taxaFornecedor,
                       const Decimal &participacaoOrigem);
// rate x base / 100 to cents (II, IPI, PIS, COFINS, AFRMM, ICMS).
Decimal ValorAliquota(const Decimal &aliquota, const Decimal &base);

struct ICMSPorDentro {
    Decimal base, valor, outros;
};
// The base is the sum of the import's values grossed up by the rate;
// "others" is what of the item total the base does not cover (never
// negative).
ICMSPorDentro CalculaICMSPorDentro(const Decimal &siscomex, const Decimal &aduaneiro, const Decimal &ii,
                                   const Decimal &ipi, const Decimal &pis, const Decimal &cofins, const Decimal &afrmm,
                                   const Decimal &aliquota, const Decimal &totalItem);

// A storage expense type of `pitop`.
struct TipoArmazenagem {
    Decimal perc, percPeso, valorMinimo;
};
// The item's storage in reais: A = perc % of (freight + total + supplier fee
// + origin share); T = gross weight x quantity x rate per weight, or the
// minimum (in reais) / FOB rate when that is more; (A + T) x 1.6 x adjusted
// rate, to cents. A zero FOB rate under the minimum is refused.
Decimal ArmazenagemItem(const TipoArmazenagem &tipo, const Decimal &pesoBruto, const Decimal &quantidade,
                        const Decimal &baseValor, const Decimal &cambioFOB, const Decimal &cambioAjustado);
// The insurance of an item of a foreign supplier (0 for a domestic one),
// not rounded.
Decimal SeguroItem(bool estrangeiro, const Decimal &valor, const Decimal &taxaFornecedor, const Decimal &frete,
                   const Decimal &impostos);
// `valor` / `divisor`, refused with `mensagem` when the divisor is 0.
Decimal DivideOuRecusa(const Decimal &valor, const Decimal &divisor, const QString &mensagem);

// The computed expense types of the proposal's "Despesas" tab.
// The header's figures as typed (an empty field is no value).
struct CabecalhoDespesa {
    std::optional<Decimal> valorNota, valorProdutos, pesoBruto;
    Decimal cambioFOB, cambioFrete, ptax, valorAduaneiro;
};
// A header figure the expense needs, named by its `pi` column.
class ECampoProposta : public Exception
{
public:
    ECampoProposta(const QString &mensagem, const char *coluna) : Exception(mensagem), Coluna(coluna) {}
    const char *const Coluna;
};
// The value of the expense type `tipo` (`pitopcod`), to cents; nothing for
// a type that is not computed (or storage without a percentage). An empty
// header figure raises ECampoProposta; a company figure that would divide
// by zero a plain Exception.
std::optional<Decimal> ValorDespesaCalculada(int tipo, const CabecalhoDespesa &c, int empresa);

// Database figures of the item computations.
int ZonaFreteFornecedor(int fornecedor);
Decimal PesoBrutoEmbalagem(int produto, int embalagem);
Decimal CubagemEmbalagem(int produto, int embalagem);
// The band value of the zone that holds the weight (0 when none).
Decimal ValorZonaFrete(int zona, const Decimal &peso);
// The Siscomex fee in reais for the number of additions (0 when none).
Decimal TaxaSiscomex(int adicoes);

} // namespace kv
