/*
 * Computes the item panel's tax suggestions and recomputations over text fields: each amount is
 * read from its edit with NumeroPainel, computed in Decimal, and written back through TextoPainel
 * with two decimals. SugereImpostos fills every tax from the rule, and the Recalcula functions
 * later redo one tax from whatever the panel's edits hold at that moment. percentual and fiscal
 * are shared by both.
 */
#include "invoicing/issue/ImpostosOutrasNFs.h"

#include "core/RotinasNumero.h"
#include "invoicing/run/ImpostosItem.h"

namespace impostosoutrasnfs {

using kv::Decimal;

const Decimal cem(100);

// Rate percent of the base.
Decimal percentual(const Decimal &base, const Decimal &taxa)
{
    // Base times rate over 100: base 250 at rate 18 gives 45.
    return base.multiply(taxa).divide(cem);
}

bool fiscal(const QString &status)
{
    // Trimmed and upper-cased first, so " gc" counts; only GC and C do.
    const QString s = status.trimmed().toUpper();
    return s == QLatin1String("GC") || s == QLatin1String("C");
}

} // namespace impostosoutrasnfs

namespace kv {

Decimal NumeroPainel(const QString &texto)
{
    // A text that is no number is refused where it is read, never 0.
    return TextoParaValor(texto);
}

Decimal Arredonda(const Decimal &valor, int casas)
{
    // 2.345 to two decimals gives 2.34, and 2.355 gives 2.36.
    return valor.round(casas, Rounding::HalfEven);
}

QString TextoPainel(const Decimal &valor)
{
    return Arredonda(valor, 2).format(u"#,##0.00");
}

void SugereImpostos(PainelOutrasNFs &p, const RegraOutrasNFs &r)
{
    using namespace impostosoutrasnfs;
    const Decimal q = NumeroPainel(p.Qtde);
    const Decimal v = NumeroPainel(p.Valor);
    const Decimal m = NumeroPainel(p.Mult);
    // The item's total: quantity 10 × value 5.00 × multiplier 12 = 600.
    const Decimal total = q * v * m;

    p.CFOP = QString::number(r.cfop);
    p.CST = r.cst;
    p.PautaICMS = TextoPainel(r.pauta);
    p.AliqICMS = TextoPainel(r.aliqICMS);
    // The unit base wins over the reduction, and the reduction over the full total; with none of
    // them positive, BCICMS keeps what the panel held.
    if (r.pauta > Decimal())
        p.BCICMS = TextoPainel(q * r.pauta);
    else if (r.percReducaoBC > Decimal())
        p.BCICMS = TextoPainel(BaseICMSReduzida(total, r.percReducaoBC));
    else if (r.aliqICMS > Decimal())
        p.BCICMS = TextoPainel(total);
    // Read back from the text just written, so the base is already at two decimals; the unrounded
    // ICMS is what the ST below subtracts.
    const Decimal icms = percentual(NumeroPainel(p.BCICMS), r.aliqICMS);
    p.VLICMS = TextoPainel(icms);

    p.CSOSN = QString::number(r.csosn);
    p.AliqCredSN = TextoPainel(r.percCreditoSN);
    p.VlCredSN = TextoPainel(r.creditoSN);
    p.AliqICMSST = TextoPainel(r.aliqST);
    p.PautaICMSST = TextoPainel(r.pautaST);

    // For any other operation status, VLIPI, BCST and VLICMSST keep what the panel held.
    if (fiscal(r.statusOperacao)) {
        p.AliqIPI = TextoPainel(r.aliqIPI);
        // This IPI is taken on the unit value v alone.
        p.VLIPI = TextoPainel(Arredonda(percentual(v, r.aliqIPI), 4));
        if (r.aliqST > Decimal()) {
            Decimal base;
            if (r.pautaST > Decimal()) {
                base = q * r.pautaST;
            } else {
                // The item's own total and the IPI the item will carry.
                const Decimal ipi = Arredonda(percentual(total, r.aliqIPI), 2);
                base = Arredonda(total + ipi, 4);
            }
            // IVA applied: total 600 plus 10% IPI is 660, and IVA 40 makes 924; ST at 18% is
            // 166.32 less the ICMS.
            base = Arredonda(base * (r.iva / cem + Decimal(1)), 4);
            p.BCST = TextoPainel(base);
            p.VLICMSST = TextoPainel(Arredonda(percentual(base, r.aliqST) - icms, 4));
        }
    }

    p.CSTIPI = r.cstIPI;
    // Written again whatever the status.
    p.AliqIPI = TextoPainel(r.aliqIPI);
    p.ClassTribCod = r.classTrib;

    // References into the rule and the panel, so one loop fills IBS municipal, IBS state and CBS
    // alike.
    const struct {
        const Decimal &aliquota, &reducao;
        QString &edAliquota, &edReducao, &edBase, &edValor;
    } grupos[] = {
        {r.aliqIBSMun, r.redIBSMun, p.AliqIBSMun, p.RedIBSMun, p.BCIBSMun, p.VlIBSMun},
        {r.aliqIBSUF, r.redIBSUF, p.AliqIBSUF, p.RedIBSUF, p.BCIBSUF, p.VlIBSUF},
        {r.aliqCBS, r.redCBS, p.AliqCBS, p.RedCBS, p.BCCBS, p.VlCBS},
    };
    for (const auto &g : grupos) {
        g.edAliquota = TextoPainel(g.aliquota);
        // A zero rate leaves the base edit as it was, and the value below is computed from that
        // edit; the reduction is only shown here.
        if (g.aliquota > Decimal())
            g.edBase = TextoPainel(total);
        g.edReducao = TextoPainel(g.reducao);
        g.edValor = TextoPainel(percentual(NumeroPainel(g.edBase), g.aliquota));
    }
}

void RecalculaICMS(PainelOutrasNFs &p)
{
    using namespace impostosoutrasnfs;
    const Decimal pauta = NumeroPainel(p.PautaICMS);
    // With a unit base, the value is the quantity times that base over 100.
    const Decimal valor = pauta > Decimal() ? percentual(NumeroPainel(p.Qtde), pauta)
                                            : percentual(NumeroPainel(p.BCICMS), NumeroPainel(p.AliqICMS));
    p.VLICMS = TextoPainel(Arredonda(valor, 2));
}

void RecalculaCreditoSN(PainelOutrasNFs &p)
{
    using namespace impostosoutrasnfs;
    // The credit is taken on the unit value, not on the item's total.
    p.VlCredSN = TextoPainel(Arredonda(percentual(NumeroPainel(p.Valor), NumeroPainel(p.AliqCredSN)), 2));
}

void RecalculaST(PainelOutrasNFs &p)
{
    using namespace impostosoutrasnfs;
    const Decimal pauta = NumeroPainel(p.PautaICMSST);
    const Decimal valor = pauta > Decimal() ? percentual(NumeroPainel(p.Qtde), pauta)
                                            : percentual(NumeroPainel(p.BCST), NumeroPainel(p.AliqICMSST));
    p.VLICMSST = TextoPainel(Arredonda(valor, 2));
}

void RecalculaIPI(PainelOutrasNFs &p)
{
    using namespace impostosoutrasnfs;
    const Decimal pauta = NumeroPainel(p.PautaIPI);
    const Decimal q = NumeroPainel(p.Qtde);
    const Decimal valor =
        pauta > Decimal()
            ? percentual(q, pauta)
            : percentual(NumeroPainel(p.Valor) * NumeroPainel(p.Mult) * q, NumeroPainel(p.AliqIPI));
    p.VLIPI = TextoPainel(Arredonda(valor, 2));
}

void RecalculaIBSCBS(const QString &aliquota, const QString &reducao, const QString &base, QString &valor)
{
    using namespace impostosoutrasnfs;
    const Decimal b = NumeroPainel(base), a = NumeroPainel(aliquota), r = NumeroPainel(reducao);
    Decimal v = Arredonda(percentual(b, a), 2);
    if (r > Decimal() && b > Decimal())
        v = Arredonda((Decimal(1) - r / cem) * v, 2);
    valor = TextoPainel(v);
}

} // namespace kv
