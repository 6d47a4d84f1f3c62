/*
 * Computes the taxes of an entry item in two places. The Calcula* functions work on the panel's
 * typed text: each reads fields through kv::ValorDigitado and writes the result back as formatted
 * text. AbreUltimaEntrada finds the latest purchase line of the same product, packaging, partner
 * and company. PreencheTributacaoUltimaEntrada copies that line's codes and rates into the panel
 * and recalculates each tax in turn. CalculaPisCofins and ConfereTributacaoEntrada work on the
 * current record of the item dataset. The first derives PIS/COFINS from the operation or the
 * product. The second compares the line with the tribentr rule, overwrites what differs and
 * returns message lines.
 */
#include "purchasing/entry/TributacaoItemEntrada.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace tributacaoitementrada {

using kv::Decimal;

const Decimal kCem(100);

// Every value read from the panel goes through kv::ValorDigitado along with the field's on-screen
// label.
Decimal valor(const QString &texto, const char *rotulo)
{
    return kv::ValorDigitado(texto, QString::fromUtf8(rotulo));
}

// value - discount: the base of the credit, IPI, PIS and COFINS.
Decimal liquido(const kv::PainelItemEntrada &p)
{
    return valor(p.VlTotal, "Vl. Total") - valor(p.Desc, "Desc.");
}

// quantity x pauta / 100 when the pauta is positive, otherwise base x rate
// / 100.
Decimal porPautaOuAliquota(const Decimal &quantidade, const Decimal &pauta, const Decimal &base, const Decimal &aliquota)
{
    // Quantity 10 at pauta 250 gives 25; with pauta 0, base 1000 at 18% gives 180. A negative
    // pauta takes the rate path, and both results are rounded by ArredondaEntrada.
    return kv::ArredondaEntrada(pauta > Decimal() ? quantidade * pauta / kCem : base * aliquota / kCem);
}

// A rate or value in a message, as the panel would show it typed: no
// trailing zeros, a comma for the decimals.
QString textoNumero(const Decimal &d)
{
    QString s = d.toString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

Decimal decimal(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

// A null column gives no value, so callers can tell it apart from a stored zero.
std::optional<Decimal> opcional(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? std::nullopt : std::optional<Decimal>(f->AsDecimal());
}

QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void define(TDataSet &ds, const char *campo, const Decimal &v)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(v);
}

// The write-side counterpart of opcional: no value clears the field instead of writing zero.
void defineOpcional(TDataSet &ds, const char *campo, const std::optional<Decimal> &v)
{
    if (v)
        define(ds, campo, *v);
    else
        ds.FieldByName(QString::fromLatin1(campo))->Clear();
}

// The entry tax rule of the product from the partner under the operation.
struct Regra {
    // True only when a row was found and its product code is non-zero.
    bool existe = false;
    Decimal aliqICMS, aliqST, iva, aliqEfetiva;
    int cfop = 0;
    QString cst;
};

// Reads the first row for the company, product, partner and operation. With no row, the rule has
// existe false, zero rates, CFOP 0 and an empty CST.
Regra leRegra(int empresa, int produto, int parceiro, int operacao)
{
    const auto q = AbreConsulta(
        QStringLiteral("select tribentraliqicms,tribentrcfopcod,tribentrcsticms,tribentraliqicmsst,tribentriva,"
                       "tribentrprocod,tribentropnfcod,tribentraliqicmsenef from tribentr where tribentrempparcod = :0 "
                       "and tribentrprocod = :1 and tribentrforparcod = :2 and tribentropnfcod = :3"),
        QVariantList{empresa, produto, parceiro, operacao});
    Regra r;
    if (q->IsEmpty())
        return r;
    r.existe = q->FieldByName(QStringLiteral("tribentrprocod"))->AsInteger() != 0;
    r.aliqICMS = decimal(*q, "tribentraliqicms");
    r.cfop = q->FieldByName(QStringLiteral("tribentrcfopcod"))->AsInteger();
    r.cst = texto(*q, "tribentrcsticms");
    r.aliqST = decimal(*q, "tribentraliqicmsst");
    r.iva = decimal(*q, "tribentriva");
    r.aliqEfetiva = decimal(*q, "tribentraliqicmsenef");
    return r;
}

} // namespace tributacaoitementrada

namespace kv {

void CalculaICMS(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    const Decimal base = valor(p.BC, "Base de Cálc.");
    p.VlICMS = TextoValor(porPautaOuAliquota(valor(p.Qtde, "Qtde."), valor(p.Pauta, "Pauta"), base,
                                             valor(p.AliqICMS, "Alíq.")));
    const Decimal total = valor(p.VlTotal, "Vl. Total");
    // The zero case is tested on total minus base, but the value also takes off the discount:
    // total 100, discount 10 and base 80 give 10.
    p.VlOutros = TextoValor(total - base < Decimal() ? Decimal() : total - valor(p.Desc, "Desc.") - base);
}

void CalculaCreditoSN(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    // The Simples Nacional credit is net value × % credit / 100, so 900 at 1.25 gives 11.25. It is
    // written with TextoMilhar, unlike the other values, which use TextoValor.
    p.VlCred = TextoMilhar(ArredondaEntrada(liquido(p) * valor(p.PercCred, "% Cred") / kCem));
}

void CalculaST(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    // The ST base is the typed BCST field; this panel value does not deduct the own ICMS, unlike
    // the ST that ConfereTributacaoEntrada recomputes.
    p.VlST = TextoValor(porPautaOuAliquota(valor(p.Qtde, "Qtde."), valor(p.PautaST, "Pauta ST"),
                                           valor(p.BCST, "Base de Cálc. ST"), valor(p.AliqST, "Alíq. ST")));
}

void CalculaIPI(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    // The IPI is taken on the net value (total − discount), not on the ICMS base field.
    p.VlIPI = TextoValor(porPautaOuAliquota(valor(p.Qtde, "Qtde."), valor(p.PautaIPI, "Pauta IPI"), liquido(p),
                                            valor(p.AliqIPI, "Alíq IPI")));
}

void CalculaPIS(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    // The panel's PIS and COFINS are taken on the net value; CalculaPisCofins on the dataset also
    // deducts the ICMS.
    p.VlPIS = TextoValor(porPautaOuAliquota(valor(p.Qtde, "Qtde."), valor(p.PautaPIS, "Pauta PIS"), liquido(p),
                                            valor(p.AliqPIS, "Alíq PIS")));
}

void CalculaCOFINS(PainelItemEntrada &p)
{
    using namespace tributacaoitementrada;
    p.VlCOFINS = TextoValor(porPautaOuAliquota(valor(p.Qtde, "Qtde."), valor(p.PautaCOFINS, "Pauta COFINS"),
                                               liquido(p), valor(p.AliqCOFINS, "Alíq COFINS")));
}

// Only non-deleted invoices (nfsta other than 'EX') under an entry operation with opnfcv 'S' and
// the given status and type count. The latest is chosen by emission date, and then by the highest
// invoice code.
UltimaEntradaItem AbreUltimaEntrada(const DadosOperacao &operacao, int produto, int embalagem, int parceiro,
                                    int empresa)
{
    using namespace tributacaoitementrada;
    // Percentages of a line of value 0 have no value (nullif), rather than
    // failing the statement.
    const auto q = AbreConsulta(
        QStringLiteral(R"(select nfi.*,
  nfibcicms * 100 / nullif(nfivl, 0) as perc_bc, nfivlicms * 100 / nullif(nfivl, 0) as perc_vlicms,
  nfivlcredicmssn * 100 / nullif(nfivl, 0) as perc_cresn, nfibcicmsst * 100 / nullif(nfivl, 0) as perc_bc_st,
  nfivlicmsst * 100 / nullif(nfivl, 0) as perc_vlicms_st, nfivlipi * 100 / nullif(nfivl, 0) as perc_vlipi,
  nfivlpis * 100 / nullif(nfivl, 0) as perc_vlpis, nfivlcofins * 100 / nullif(nfivl, 0) as perc_vlcofins,
  nfivlisento * 100 / nullif(nfivl, 0) as perc_isento, nfivlseguro * 100 / nullif(nfivl, 0) as perc_seguro,
  nfivloutros * 100 / nullif(nfivl, 0) as perc_outros, nfivloutrasdesp * 100 / nullif(nfivl, 0) as perc_outrasdesp
from nf
join nfi on nfinfcod = nfcod
join opnf on opnfcod = nfopnfcod and opnfnat = 'E' and opnfcv = 'S' and opnfsta = :0 and opnftopnfcod = :1
where nfiprocod = :2 and nfiuvecod = :3 and nfparcod = :4 and nfempparcod = :5 and nfsta <> 'EX'
order by nfdtemi desc, nfcod desc limit 1)"),
        QVariantList{operacao.status, operacao.tipoOperacao, produto, embalagem, parceiro, empresa});
    UltimaEntradaItem u;
    // No earlier entry leaves existe false, and PreencheTributacaoUltimaEntrada then changes
    // nothing.
    if (q->IsEmpty())
        return u;
    u.existe = true;
    // A null CFOP or CSOSN becomes an empty string, which the fill treats as no suggestion.
    u.cfop = q->FieldByName(QStringLiteral("nficfopcod"))->IsNull() ? QString() : texto(*q, "nficfopcod");
    u.cst = texto(*q, "nficstcod");
    u.csosn = q->FieldByName(QStringLiteral("nficsosncod"))->IsNull() ? QString() : texto(*q, "nficsosncod");
    u.cstIPI = texto(*q, "nficstipicod");
    u.cstPisCofins = texto(*q, "nficstpiscofinscod");
    u.aliqICMS = decimal(*q, "nfialiqicms");
    u.pauta = decimal(*q, "nfivlpautaicms");
    u.redBase = decimal(*q, "nfipercredbcicms");
    u.percCred = decimal(*q, "nfialiqcredsn");
    u.aliqST = decimal(*q, "nfialiqicmsst");
    u.pautaST = decimal(*q, "nfivlpautaicmsst");
    u.redBaseST = decimal(*q, "nfipercredbcicmsst");
    u.aliqIPI = decimal(*q, "nfialiqipi");
    u.pautaIPI = decimal(*q, "nfivlpautaipi");
    u.aliqPIS = decimal(*q, "nfialiqpis");
    u.pautaPIS = decimal(*q, "nfivlpautapis");
    u.aliqCOFINS = decimal(*q, "nfialiqcofins");
    u.pautaCOFINS = decimal(*q, "nfivlpautacofins");
    // These shares are relative to the old line's value. They are empty when that value was 0 or
    // the column was null, which leaves the panel's own bases in place.
    u.percBC = opcional(*q, "perc_bc");
    u.percBCST = opcional(*q, "perc_bc_st");
    u.percIsento = opcional(*q, "perc_isento");
    return u;
}

void PreencheTributacaoUltimaEntrada(PainelItemEntrada &p, const UltimaEntradaItem &u)
{
    using namespace tributacaoitementrada;
    // Without a total there is no net value to scale the old percentages by.
    if (!u.existe || p.VlTotal.trimmed().isEmpty())
        return;
    // The net value is taken once, before any field changes. If the old line had BC 80 on a value
    // of 100, a new net of 250 gives BC 200.
    const Decimal base = liquido(p);
    // The last entry's codes are suggestions: one it lacks leaves what the
    // user typed (or the item held) in place.
    const auto sugere = [](QString &campo, const QString &ultimo) {
        if (!ultimo.trimmed().isEmpty())
            campo = ultimo;
    };
    sugere(p.CFOP, u.cfop);
    sugere(p.CST, u.cst);
    // Unlike the codes, the rates and pautas are always overwritten, so a zero from the last entry
    // replaces a typed rate.
    p.AliqICMS = TextoMilhar(u.aliqICMS);
    p.Pauta = TextoMilhar(u.pauta);
    p.RedBase = TextoValor(u.redBase);
    if (u.percBC)
        p.BC = TextoValor(ArredondaEntrada(base * *u.percBC / kCem));
    // The order matters: each Calcula* call reads the rates and bases set just above it.
    CalculaICMS(p);
    sugere(p.CSOSN, u.csosn);
    p.PercCred = TextoMilhar(u.percCred);
    CalculaCreditoSN(p);
    p.AliqST = TextoMilhar(u.aliqST);
    p.PautaST = TextoMilhar(u.pautaST);
    p.RedBaseST = TextoValor(u.redBaseST);
    if (u.percBCST)
        p.BCST = TextoValor(ArredondaEntrada(base * *u.percBCST / kCem));
    CalculaST(p);
    sugere(p.CSTIPI, u.cstIPI);
    p.AliqIPI = TextoMilhar(u.aliqIPI);
    p.PautaIPI = TextoMilhar(u.pautaIPI);
    CalculaIPI(p);
    sugere(p.CSTPisCofins, u.cstPisCofins);
    p.AliqPIS = TextoMilhar(u.aliqPIS);
    p.PautaPIS = TextoMilhar(u.pautaPIS);
    CalculaPIS(p);
    p.AliqCOFINS = TextoMilhar(u.aliqCOFINS);
    p.PautaCOFINS = TextoMilhar(u.pautaCOFINS);
    CalculaCOFINS(p);
    if (u.percIsento)
        p.VlIsento = TextoValor(ArredondaEntrada(*u.percIsento * valor(p.VlTotal, "Vl. Total") / kCem));
}

// When the operation has opnfpiscofins 'S', its own CST and rates win. Otherwise the product's
// situation maps to an entry situation: cstcompra for type 'CO' and cstdevol for 'DC'. Any other
// type finds no entry row through the left join.
PisCofinsEntrada PisCofinsDaOperacao(int operacao, int empresa, int produto)
{
    using namespace tributacaoitementrada;
    // The product's own situation in the company's regime names the entry
    // situation of purchases and of customer returns.
    const auto q = AbreConsulta(QStringLiteral(R"(select
  case when opnfpiscofins = 'S' then opnfpis_cst else ent.cstpiscofins_cod end as piscst,
  case when opnfpiscofins = 'S' then opnfpis else ent.cstpiscofins_aliq_pis end as pisaliq,
  case when opnfpiscofins = 'S' then opnfcofins else ent.cstpiscofins_aliq_cofins end as cofinsaliq
from opnf
join emp on empparcod = :0
join est on estprocod = :1 and estempparcod = empparcod
join cstpiscofins pro on pro.cstpiscofins_cod = est.estcstpiscofinscod
                     and pro.cstpiscofins_regtribcod = emp.empregtribcod
left join cstpiscofins ent on ent.cstpiscofins_regtribcod = emp.empregtribcod
                          and ent.cstpiscofins_cod = case opnftopnfcod when 'CO' then pro.cstpiscofins_cstcompra
                                                                       when 'DC' then pro.cstpiscofins_cstdevol end
where opnfcod = :2
limit 1)"),
                                QVariantList{empresa, produto, operacao});
    PisCofinsEntrada r;
    // No company, stock or product-situation row gives an empty CST and no rates.
    if (q->IsEmpty())
        return r;
    r.cst = texto(*q, "piscst");
    r.aliqPIS = opcional(*q, "pisaliq");
    r.aliqCOFINS = opcional(*q, "cofinsaliq");
    return r;
}

// Its argument order (operation, product, company) differs from that of PisCofinsDaOperacao, which
// takes operation, company, product.
void ValidaCSTPisCofins(int operacao, int produto, int empresa)
{
    if (PisCofinsDaOperacao(operacao, empresa, produto).cst.isEmpty())
        throw Exception(QStringLiteral("Não foi encontrado um CST de PIS/COFINS configurado para o produto:")
                        + QString::number(produto));
}

// Works on the dataset's current record. The CST is always overwritten, even with an empty one.
// Value 1000, no discount and ICMS 180 give a base of 820; at 1.65% that is a PIS of 13.53.
void CalculaPisCofins(TDataSet &itens, int operacao, int empresa)
{
    using namespace tributacaoitementrada;
    const PisCofinsEntrada pc =
        PisCofinsDaOperacao(operacao, empresa, itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger());
    itens.FieldByName(QStringLiteral("nficstpiscofinscod"))->SetAsString(pc.cst);
    const Decimal liquidoICMS = decimal(itens, "nfivl") - decimal(itens, "nfivldesc") - decimal(itens, "nfivlicms");
    const struct {
        const char *base, *aliquota, *valor;
        std::optional<Decimal> taxa;
    } tributos[] = {{"nfibcpis", "nfialiqpis", "nfivlpis", pc.aliqPIS},
                    {"nfibccofins", "nfialiqcofins", "nfivlcofins", pc.aliqCOFINS}};
    for (const auto &t : tributos) {
        // A base already entered is kept; only a zero base is replaced by the net value minus
        // ICMS.
        if (decimal(itens, t.base).isZero())
            define(itens, t.base, liquidoICMS);
        defineOpcional(itens, t.aliquota, t.taxa);
        // No rate configured is no value, not a tax of zero.
        defineOpcional(itens, t.valor,
                       t.taxa ? std::optional<Decimal>(ArredondaEntrada(decimal(itens, t.base) * *t.taxa / kCem))
                              : std::nullopt);
    }
}

// Returns the message lines for the current record; an empty list means the line matched its rule.
// When this call records a new rule, the list holds only the success line and nothing is compared.
QStringList ConfereTributacaoEntrada(TDataSet &itens, int empresa, int parceiro, int operacao)
{
    using namespace tributacaoitementrada;
    const int produto = itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
    Regra regra = leRegra(empresa, produto, parceiro, operacao);
    QStringList linhas;
    if (!regra.existe) {
        // The first line of the product from the partner under the operation
        // records the rule at once. Two workstations may get here together:
        // the insert is decided on the table's key, and the one that finds
        // the other's rule checks its line against it.
        TQuery insere;
        insere.SetDatabase(vuzov);
        insere.SQL.SetText(QStringLiteral(
            "insert into tribentr(tribentrempparcod, tribentrprocod, tribentrforparcod, tribentraliqicms, "
            "tribentrcfopcod, tribentrcsticms, tribentraliqicmsst,tribentropnfcod) VALUES (:0, :1, :2, :3, :4, :5, "
            ":6,:7) on conflict do nothing"));
        // The new rule takes the line's ICMS and ST rates (as text), its CFOP and its CST; the
        // margin and the effective rate are not written here.
        const QVariantList valores{empresa,
                                   produto,
                                   parceiro,
                                   decimal(itens, "nfialiqicms").toString(),
                                   itens.FieldByName(QStringLiteral("nficfopcod"))->AsInteger(),
                                   texto(itens, "nficstcod"),
                                   decimal(itens, "nfialiqicmsst").toString(),
                                   operacao};
        // The parameters are bound by position, in the order :0 to :7.
        for (int i = 0; i < valores.size(); ++i)
            insere.Params[i].SetValue(valores[i]);
        insere.ExecSQL();
        // On a key conflict no row is inserted, so no success line is added, and the rule re-read
        // below is the one the other workstation wrote.
        if (insere.RowsAffected() == 1)
            linhas << QStringLiteral("** Tributação cadastrada com sucesso **");
        regra = leRegra(empresa, produto, parceiro, operacao);
    }

    const Decimal aliqLinha = decimal(itens, "nfialiqicms");
    const Decimal aliqSTLinha = decimal(itens, "nfialiqicmsst");
    // The typed rates are saved into the *entr fields before any overwrite below, so the line
    // keeps what the invoice stated.
    define(itens, "nfialiqicmsentr", aliqLinha);
    define(itens, "nfialiqicmsstentr", aliqSTLinha);
    define(itens, "nfiivaentr", regra.iva);
    define(itens, "nfibcicmsefet", decimal(itens, "nfibcicms"));
    define(itens, "nfialiqicmsefet", regra.aliqEfetiva);
    // The effective ICMS is not rounded: a rate of 12 on a base of 500 gives 60.
    define(itens, "nfivlicmsefet", regra.aliqEfetiva * decimal(itens, "nfibcicms") / kCem);
    // A rule recorded just now, or one still missing, leaves nothing to compare.
    if (!linhas.isEmpty() || !regra.existe)
        return linhas;

    const QString rotulo =
        RetornaValor(QStringLiteral("select prodes||' (cod:'||procod||')' as prodes from pro where procod = :0"),
                     produto)
            .toString();
    const int cfopLinha = itens.FieldByName(QStringLiteral("nficfopcod"))->AsInteger();
    const QString cstLinha = texto(itens, "nficstcod");
    // On an ICMS divergence, the base is reset to the full line value, not the net, and the value
    // is recomputed from it: a rule at 12 on 1000 gives 120. Only this case adds the product
    // heading line.
    if (regra.aliqICMS != aliqLinha) {
        linhas << QStringLiteral("*** Produto ") + rotulo + QStringLiteral(" contem divergências de tributação.");
        linhas << QStringLiteral("** %ICMS ") + textoNumero(aliqLinha) + QStringLiteral(" informada e ")
                      + textoNumero(regra.aliqICMS) + QStringLiteral(" configurada.");
        define(itens, "nfialiqicms", regra.aliqICMS);
        define(itens, "nfibcicms", decimal(itens, "nfivl"));
        define(itens, "nfivlicms", ArredondaEntrada(regra.aliqICMS * decimal(itens, "nfibcicms") / kCem));
    }
    if (regra.cfop != cfopLinha) {
        linhas << QStringLiteral("** CFOP %1 informado e %2 configurado.").arg(cfopLinha).arg(regra.cfop);
        itens.FieldByName(QStringLiteral("nficfopcod"))->SetAsInteger(regra.cfop);
    }
    // Both CSTs are trimmed before comparing, so padding alone is no divergence.
    if (regra.cst != cstLinha) {
        linhas << QStringLiteral("** CST ") + cstLinha + QStringLiteral(" informado e ") + regra.cst
                      + QStringLiteral(" configurado.");
        itens.FieldByName(QStringLiteral("nficstcod"))->SetAsString(regra.cst);
    }
    if (regra.aliqST != aliqSTLinha) {
        linhas << QStringLiteral("** %ICMS ST ") + textoNumero(aliqSTLinha) + QStringLiteral(" informado e ")
                      + textoNumero(regra.aliqST) + QStringLiteral(" configurado.");
        define(itens, "nfialiqicmsst", regra.aliqST);
        // The ST base: the line's ICMS base raised by the rule's added-value
        // margin. The own ICMS is deducted; a rule without ST leaves no
        // negative ST value.
        const Decimal baseST = ArredondaEntrada(decimal(itens, "nfibcicms") * (kCem + regra.iva) / kCem);
        define(itens, "nfibcicmsst", baseST);
        const Decimal st = ArredondaEntrada(regra.aliqST * baseST / kCem - decimal(itens, "nfivlicms"));
        define(itens, "nfivlicmsst", st < Decimal() ? Decimal() : st);
    }
    // A non-empty list ends with an empty line.
    if (!linhas.isEmpty())
        linhas << QString();
    return linhas;
}

} // namespace kv
