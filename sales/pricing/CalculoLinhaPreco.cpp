/*
 * Turns one price row's stored figures into the pricing screen's computed figures.
 * CalculaCamposLinhaPreco reads the row's fields into an EntradaLinhaPreco and hands it to
 * CalculaLinhaPreco. CalculaLinhaPreco feeds the last-entry components and credit switches to a
 * TPoliticaCusto to get the accounting cost. It then fills a TPoliticaPreco with that cost and the
 * sale percentages and reads the figures back. When the suggested price throws a zero division or
 * an invalid operation, the three figures that depend on it are left empty and their fields
 * cleared. The cost, the federal percentage and both margins are still filled.
 */
#include "sales/pricing/CalculoLinhaPreco.h"

#include "core/TPoliticaCusto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/CalculoPreco.h"
#include "sales/pricing/TPoliticaPreco.h"

namespace kv {

namespace {

// Keeps the cost, federal percentage and margins already set and empties only the three figures
// that hang on the suggested price.
FigurasLinhaPreco semPrecoIdeal(FigurasLinhaPreco r)
{
    r.pmz.reset();
    r.precoIdeal.reset();
    r.precoFinalComIBS.reset();
    return r;
}

} // namespace

FigurasLinhaPreco CalculaLinhaPreco(const EntradaLinhaPreco &e)
{
    // Every value and credit switch the cost needs is set below from `e`, so two rows with equal
    // inputs give the same cost.
    TPoliticaCusto custo(0, 0);
    custo.VlCompra = e.vlNota;
    custo.VlFrete = e.vlFrete;
    custo.VlIPI = e.vlIPI;
    custo.VlST = e.vlST;
    custo.VlOutrasDesp = e.vlOutras;
    custo.VlOutrasDespForn = e.vlOutrasForn;
    custo.VlDesc = e.vlDesc;
    custo.SetVlCredICMS(e.vlCredICMS);
    // The benefit arrives as a percentage and becomes a value on the invoice: 5 % of 200.00 gives
    // 10.00.
    custo.SetVlBenefICMS(PercentualDe(e.percBenefICMS, e.vlNota));
    custo.SetVlCredPisCofins(e.vlCredPisCofins);
    custo.SetVlCredIPI(e.vlCredIPI);
    custo.SetAproveitaCredICMS(e.aproveitaICMS);
    custo.SetAproveitaCredPisCofins(e.aproveitaPisCofins);
    custo.SetAproveitaCredIPI(e.aproveitaIPI);

    TPoliticaPreco p;
    // The price policy starts from the cost worked out above, so the credit switches set on
    // `custo` reach every price figure below.
    p.CustoContabil = custo.CustoContabil();
    p.DespesasVenda.PercComissao = e.comissao;
    p.DespesasVenda.PercFreteSaida = e.freteSaida;
    p.DespesasVenda.PercComercial = e.comercial;
    p.DespesasVenda.PercOutrasDespVenda = e.outrasVenda;
    p.Impostos.PercICMS = e.icms;
    p.Impostos.PercPis = e.pis;
    p.Impostos.PercCofins = e.cofins;
    p.Impostos.PercIPIVenda = e.ipi;
    p.Impostos.PercIBSMun = e.ibsMun;
    p.Impostos.PercCredIBSMun = e.redIbsMun;
    p.Impostos.PercIBSUF = e.ibsUF;
    p.Impostos.PercCredIBSUF = e.redIbsUF;
    p.Impostos.PercCBS = e.cbs;
    p.Impostos.PercCredCBS = e.redCbs;
    p.Previsao.PercIRPJ = e.irpj;
    p.Previsao.PercCSLL = e.csll;
    p.Previsao.PercDespFixa = e.despFixa;
    p.MargemIdeal = e.margemIdeal;
    p.PrecoFuturo = e.precoFuturo;
    p.PrecoAtual = e.precoAtual;

    FigurasLinhaPreco r;
    r.custoContabil = p.CustoContabil;
    // These three are computed before the try, so they are kept when the suggested price fails.
    r.percFederal = p.Impostos.PercentualPisCofins();
    r.margemFuturo = p.MargemPrecoFuturo();
    r.margemAtual = p.MargemPrecoAtual();
    try {
        // The ideal price is held in a local and assigned last; if any of the three calls throws,
        // semPrecoIdeal clears whatever was already set.
        const Decimal ideal = p.PrecoSugerido();
        r.pmz = p.CustoTotalPrecoSugerido();
        r.precoFinalComIBS = p.PrecoFinalSugerido();
        r.precoIdeal = ideal;
    } catch (const EZeroDivide &) {
        // Deductions and margin of 100 %: the row shows no ideal price
        // rather than stopping the list.
        r = semPrecoIdeal(r);
    } catch (const EInvalidOp &) {
        // An invalid operation is handled like the zero division: the row keeps its other figures
        // instead of stopping the list.
        r = semPrecoIdeal(r);
    }
    return r;
}

void CalculaCamposLinhaPreco(TDataSet &d)
{
    // `sim` is true only for the exact text "S"; "N", an empty text or a lower-case "s" all count
    // as false.
    const auto dec = [&](const char *campo) { return d.FieldByName(QString::fromLatin1(campo))->AsDecimal(); };
    const auto sim = [&](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo))->AsString() == QStringLiteral("S");
    };
    EntradaLinhaPreco e;
    e.vlNota = dec("estvlnfultentr");
    e.vlFrete = dec("estvlfreteultentr");
    e.vlIPI = dec("estvlipiultentr");
    e.vlST = dec("estvlstultentr");
    e.vlOutras = dec("estvloutrosultentr");
    e.vlOutrasForn = dec("estvloutrosdespfornultentr");
    e.vlDesc = dec("estvldescultentr");
    e.vlCredICMS = dec("estvlcredicmsultentr");
    e.percBenefICMS = dec("gtperccredicmsbenef");
    e.vlCredPisCofins = dec("estvlcredpiscofinsultentr");
    e.vlCredIPI = dec("estvlcredipiultentr");
    e.aproveitaICMS = sim("estaprovcredicms");
    e.aproveitaPisCofins = sim("empaprovcredpiscofins");
    e.aproveitaIPI = sim("estaprovcredipi");
    e.comissao = dec("precoperccom");
    e.freteSaida = dec("lppercfrete");
    e.comercial = dec("precoperccomercial");
    e.outrasVenda = dec("precopercoutrasdespvenda");
    e.icms = dec("gtaliqefet");
    e.pis = dec("cstpiscofins_aliq_pis");
    e.cofins = dec("cstpiscofins_aliq_cofins");
    e.ipi = dec("estaliqipi");
    e.ibsMun = dec("gtibsaliqmun");
    e.redIbsMun = dec("gtibspercredmun");
    e.ibsUF = dec("gtibsaliquf");
    e.redIbsUF = dec("gtibspercreduf");
    e.cbs = dec("gtcbsaliq");
    e.redCbs = dec("gtcbspercred");
    e.irpj = dec("emppercirpj");
    e.csll = dec("empperccsll");
    e.despFixa = dec("precopercdespfixa");
    e.margemIdeal = dec("precomargideal");
    e.precoFuturo = dec("precovlvendafuturo");
    e.precoAtual = dec("precovlvendaatual");

    // poe clears the field when the figure is empty, so a row whose ideal price became impossible
    // does not keep the value from an earlier calculation.
    const FigurasLinhaPreco r = CalculaLinhaPreco(e);
    const auto poe = [&](const char *campo, const std::optional<Decimal> &v) {
        TField *f = d.FieldByName(QString::fromLatin1(campo));
        if (v)
            f->SetAsDecimal(*v);
        else
            f->Clear();
    };
    // The plain Decimal figures are always written; only pmz, vlvendaideal and precofinalcomibs
    // can end up cleared.
    poe("custoContabil", r.custoContabil);
    poe("percfederal", r.percFederal);
    poe("pmz", r.pmz);
    poe("vlvendaideal", r.precoIdeal);
    poe("margfuturo", r.margemFuturo);
    poe("margatual", r.margemAtual);
    poe("precofinalcomibs", r.precoFinalComIBS);
}

} // namespace kv
