/*
 * Computes the per-item costs of an import proposal: taxable weight, freight with fuel surcharge,
 * customs value, taxes, storage, insurance and the computed expenses. Most results pass through
 * ArredondaProposta. Every division that a user's data can make zero goes through DivideOuRecusa,
 * so it raises an Exception carrying a message that says which value is missing. The last group of
 * functions reads single values from the database: the supplier's freight zone, a package's gross
 * weight and cubage, the zone's freight value for a weight band, and the Siscomex fee.
 */
#include "purchasing/import/CustosPropImportacao.h"

#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/import/TDMPropImportacao.h"

#include <QVariantList>

#include <algorithm>

namespace kv {

namespace {

// Starts from a default Decimal that Decimal::fromVariant then fills from the query value.
Decimal decimal(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

// The larger of real weight and cubage-based weight is charged: quantity 2, gross weight 10,
// cubage 30000 gives max(20, 60000/5000 = 12) = 20.
Decimal PesoTaxavel(const Decimal &quantidade, const Decimal &pesoBruto, const Decimal &cubagem)
{
    return std::max(quantidade * pesoBruto, (quantidade * cubagem).divide(5000));
}

// The fuel rate is a percentage of the zone value: 200 at 10 gives 220.
Decimal FreteComFuel(const Decimal &valorZona, const Decimal &taxaFuel)
{
    return valorZona + (taxaFuel * valorZona).divide(100);
}

// The ptax is taken as a percentage added to the rate: 5 with ptax 2 gives 5.1.
Decimal CambioFreteAjustado(const Decimal &cambioFrete, const Decimal &ptax)
{
    return cambioFrete + (ptax * cambioFrete).divide(100);
}

// Shares the origin fee by the item's share of the products' value; item 300 of 1000 with a fee of
// 50 gives 15. When there are no products the share is zero instead of a division by zero.
Decimal ParticipacaoTaxaOrigem(const Decimal &totalItem, const Decimal &valorProdutos, const Decimal &taxaOrigem)
{
    if (valorProdutos.isZero())
        return Decimal();
    return ArredondaProposta((totalItem * taxaOrigem).divide(valorProdutos));
}

Decimal ValorAduaneiro(const Decimal &frete, const Decimal &totalItem, const Decimal &taxaFornecedor,
                       const Decimal &participacaoOrigem)
{
    return ArredondaProposta(frete + totalItem + taxaFornecedor + participacaoOrigem);
}

Decimal ValorAliquota(const Decimal &aliquota, const Decimal &base)
{
    return ArredondaProposta((aliquota * base).divide(100));
}

// ICMS calculated "por dentro": the sum of costs is grossed up by (1 - rate/100). A sum of 1000 at
// rate 18 gives a base of about 1219.51 and a tax of about 219.51. A rate of 100 makes the factor
// zero and is refused. outros is the part of totalItem above the base, never negative.
ICMSPorDentro CalculaICMSPorDentro(const Decimal &siscomex, const Decimal &aduaneiro, const Decimal &ii,
                                   const Decimal &ipi, const Decimal &pis, const Decimal &cofins, const Decimal &afrmm,
                                   const Decimal &aliquota, const Decimal &totalItem)
{
    ICMSPorDentro r;
    const Decimal fator = Decimal(1) - aliquota.divide(100);
    r.base = ArredondaProposta(DivideOuRecusa(siscomex + aduaneiro + ii + ipi + pis + cofins + afrmm, fator,
                                              QStringLiteral("A alíquota de ICMS deve ser menor que 100.")));
    r.valor = ValorAliquota(aliquota, r.base);
    r.outros = std::max(Decimal(), totalItem - r.base);
    return r;
}

Decimal ArmazenagemItem(const TipoArmazenagem &tipo, const Decimal &pesoBruto, const Decimal &quantidade,
                        const Decimal &baseValor, const Decimal &cambioFOB, const Decimal &cambioAjustado)
{
    const Decimal a = (tipo.perc * baseValor).divide(100);
    Decimal t = pesoBruto * quantidade * tipo.percPeso;
    // The minimum is in reais; the rest of the sum is in the currency.
    if (tipo.valorMinimo > t)
        t = DivideOuRecusa(tipo.valorMinimo, cambioFOB, QStringLiteral("Informe o Cambio FOB."));
    // Rounded only after the fixed 1.6 factor and the adjusted rate are applied.
    return ArredondaProposta((a + t) * Decimal::fromString(u"1.6") * cambioAjustado);
}

// Zero for domestic items. Two 10% steps compound on the value plus freight: 1000 gives s1 100 and
// s2 110, then (1210 + taxes) times 0.0015. The result is not passed through ArredondaProposta.
Decimal SeguroItem(bool estrangeiro, const Decimal &valor, const Decimal &taxaFornecedor, const Decimal &frete,
                   const Decimal &impostos)
{
    if (!estrangeiro)
        return Decimal();
    const Decimal dez = Decimal::fromString(u"0.1");
    const Decimal v = valor + taxaFornecedor;
    const Decimal s1 = (v + frete) * dez;
    const Decimal s2 = (v + frete + s1) * dez;
    return (v + frete + s1 + s2 + impostos) * Decimal::fromString(u"0.0015");
}

Decimal DivideOuRecusa(const Decimal &valor, const Decimal &divisor, const QString &mensagem)
{
    if (divisor.isZero())
        throw Exception(mensagem);
    return valor.divide(divisor);
}

// Looks up the expense type in pitop. A missing type, an unrecognised pitoptipo, or ARMAZENAGEM
// with a percentage of zero or less gives no value. A required header value that is absent raises
// ECampoProposta, naming the proposal column.
std::optional<Decimal> ValorDespesaCalculada(int tipo, const CabecalhoDespesa &c, int empresa)
{
    const auto q = AbreConsulta(QStringLiteral("select * from pitop where pitopcod = :0"), tipo);
    if (q->IsEmpty())
        return std::nullopt;
    const QString kind = TextoCampo(*q, "pitoptipo");
    const auto exige = [](const std::optional<Decimal> &v, const char *mensagem, const char *coluna) {
        if (!v)
            throw ECampoProposta(QString::fromUtf8(mensagem), coluna);
        return *v;
    };
    const Decimal fator = Decimal::fromString(u"1.6");
    if (kind == QLatin1String("ARMAZENAGEM")) {
        const Decimal perc = DecimalCampo(*q, "pitopperc");
        if (perc.sign() <= 0)
            return std::nullopt;
        const Decimal peso = exige(c.pesoBruto, "Informe o Peso Bruto da proposta.", "pipesobruto");
        const Decimal b = (perc * c.cambioFOB * c.valorAduaneiro).divide(100);
        // Here the minimum is compared directly with weight times percentage, with no division by
        // the FOB rate.
        const Decimal t = std::max(peso * DecimalCampo(*q, "pitoppercpeso"), DecimalCampo(*q, "pitopvlmin"));
        return ArredondaProposta((b + t) * fator);
    }
    if (kind == QLatin1String("TAXA_NIMB_MEN")) {
        const Decimal produtos = exige(c.valorProdutos, "Informe o valor total dos produtos.", "pivlpro");
        return ArredondaProposta(produtos * CambioFreteAjustado(c.cambioFrete, c.ptax)
                                 * Decimal::fromString(u"0.02096241"));
    }
    if (kind == QLatin1String("TAXA_NIMB_TRI")) {
        const Decimal nota = exige(c.valorNota, "Informe o valor total da proposta.", "pivl");
        const auto emp = AbreConsulta(QStringLiteral("select empvlnimb, empvlfattrimestral, empvlnimbmax, "
                                                     "empvlestproxtrimestre from emp where empparcod = :0"),
                                      empresa);
        // Without a company row both estimate and margin are zero, so the division below is
        // refused with the estimate message. The margin is the company's NIMB ceiling minus the
        // amount already used.
        const Decimal estimativa = emp->IsEmpty() ? Decimal() : DecimalCampo(*emp, "empvlestproxtrimestre");
        const Decimal margem =
            emp->IsEmpty() ? Decimal() : DecimalCampo(*emp, "empvlnimbmax") - DecimalCampo(*emp, "empvlnimb");
        const Decimal v = DivideOuRecusa(nota * c.cambioFOB * margem, estimativa,
                                         QStringLiteral("Informe a Estimativa Prox.Trimestre no cadastro da empresa."));
        return ArredondaProposta(v.divide(Decimal::fromString(u"0.8875")));
    }
    if (kind == QLatin1String("CUSTO_FIXO")) {
        const Decimal nota = exige(c.valorNota, "Informe o valor total da proposta.", "pivl");
        // The monthly fixed cost is divided by the company's billing over the last month from
        // sd.vw_fat. No billing refuses the calculation; otherwise the proposal value is
        // multiplied by that ratio and divided by 100.
        const Decimal fixo =
            decimal(RetornaValor(QStringLiteral("select empvlcustofixomensal from emp where empparcod = :0"), empresa));
        const Decimal faturado =
            decimal(RetornaValor(QStringLiteral("select sum(fat_vl) from sd.vw_fat where fat_nf_dtemi between "
                                                "CURRENT_DATE - INTERVAL '1 months' and CURRENT_DATE and "
                                                "fat_emp_cod = :0 "),
                                 empresa));
        const Decimal parcela = DivideOuRecusa(
            fixo, faturado, QString::fromUtf8("Não há faturamento no último mês para calcular o custo fixo."));
        return ArredondaProposta((nota * parcela).divide(100));
    }
    return std::nullopt;
}

int ZonaFreteFornecedor(int fornecedor)
{
    return RetornaValor(QStringLiteral("select fornzonacod from forn where forparcod = :0"), fornecedor).toInt();
}

Decimal PesoBrutoEmbalagem(int produto, int embalagem)
{
    return decimal(RetornaValor(QStringLiteral("select round(uvepesobruto,4) from uve where "
                                               "uveprocod = :0 and uvecod = "
                                               ":1"),
                                QVariantList{produto, embalagem}));
}

Decimal CubagemEmbalagem(int produto, int embalagem)
{
    // Each of the three dimensions is multiplied by 100 before the product is taken and rounded to
    // four places.
    return decimal(RetornaValor(QStringLiteral("select "
                                               "round(((uvelargura*100)*(uvealtura*100)*(uveprofundidade*100)),4) "
                                               "from uve where uveprocod = :0 and uvecod = :1"),
                                QVariantList{produto, embalagem}));
}

Decimal ValorZonaFrete(int zona, const Decimal &peso)
{
    // Keeps only the bands whose weight range contains the weight and whose value is positive.
    // Within the zone, the band with the highest zona_fretecod wins; when no band matches the
    // value is zero.
    const auto q = AbreConsulta(QStringLiteral("select "
                                               "zona_fretezonacod,zona_fretecod,zona_fretepesoini,zona_fretepesofim,"
                                               "zona_fretevalor from "
                                               "(select "
                                               "zona_fretezonacod,zona_fretecod,zona_fretepesoini,zona_fretepesofim,"
                                               "zona_fretevalor "
                                               "from zona_frete group by "
                                               "zona_fretezonacod,zona_fretecod,zona_fretepesoini,zona_fretepesofim,"
                                               "zona_fretevalor having (case when cast(:0 as numeric) between "
                                               "zona_fretepesoini and "
                                               "zona_fretepesofim then coalesce(zona_fretevalor,0) end) > 0 ) a "
                                               "where zona_fretezonacod = :1 "
                                               "order by  zona_fretecod desc limit 1"),
                                QVariantList{peso.toVariant(), zona});
    return q->IsEmpty() ? Decimal() : DecimalCampo(*q, "zona_fretevalor");
}

Decimal TaxaSiscomex(int adicoes)
{
    // The fee depends on the count of additions, looked up by exact match in siscomex.
    return decimal(RetornaValor(QStringLiteral("select sisvalor from siscomex where sisadicao = :0"), adicoes));
}

} // namespace kv
