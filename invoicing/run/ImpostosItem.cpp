/*
 * Tax rules for one invoice item, worked out in Decimal. Tax groups are read from table gt,
 * holding one set of columns for contributors and one for non-contributors. The group code for an
 * item is chosen from the operation, the customer's benefit, or the product's stock rows, and
 * Calcula turns the group plus the item's values into ICMS, IPI, Simples Nacional credit and ST
 * amounts. Further readers cover an operation's PIS/COFINS, a TARE rate and a freight-retention
 * rule between states, and CalculaRetencaoFrete applies that rule to an invoice total. The helpers
 * in impostositem share the percentage and cent-rounding rules used throughout.
 */
#include "invoicing/run/ImpostosItem.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace impostositem {

using kv::Decimal;

const Decimal cem(100);

// The rate is divided by 100 before multiplying, so a rate of 18 on 200 gives 36.
Decimal percentual(const Decimal &taxa, const Decimal &valor)
{
    return taxa.divide(cem).multiply(valor);
}

Decimal centavos(const Decimal &valor)
{
    // Banker's rounding to cents: 2.345 becomes 2.34 and 2.355 becomes 2.36.
    return valor.round(2, kv::Rounding::HalfEven);
}

bool statusFiscal(const QString &status)
{
    // Comparison happens after trimming and upper-casing, so " gc " counts as fiscal while "G"
    // does not.
    const QString s = status.trimmed().toUpper();
    return s == QLatin1String("C") || s == QLatin1String("GC");
}

Decimal decimal(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsDecimal();
}

int inteiro(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

QString texto(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsString().trimmed();
}

// A text column that says yes with a number other than zero.
bool naoZero(const QString &valor)
{
    Decimal d;
    // "0" and "0.00" give false, "1" gives true, and text that does not parse, such as "abc",
    // gives false.
    return Decimal::tryParse(valor, &d) && !d.isZero();
}

// The columns of one customer kind; `nc` names the non-contributor columns.
kv::ColunasGrupoTributacao colunas(const TQuery &q, bool contribuinte)
{
    // The non-contributor names do not follow a single suffix (some end in ncontr, others in
    // ncontricms), so every new column needs its exact pair here.
    const auto c = [contribuinte](const char *deContribuinte, const char *deNaoContribuinte) {
        return contribuinte ? deContribuinte : deNaoContribuinte;
    };
    kv::ColunasGrupoTributacao g;
    g.modalidadeBC = inteiro(q, c("gtmodbcicms", "gtmodbcicmsncontr"));
    g.percReducaoBC = decimal(q, c("gtpercrbcicms", "gtpercrbcicmsncontricms"));
    g.pauta = decimal(q, c("gtpauta", "gtpautancontricms"));
    // Only an exact "S" after trimming marks the group exempt; lowercase "s" does not.
    g.isento = texto(q, c("gtisento", "gtisentoncontricms")) == QLatin1String("S");
    g.aliqICMS = decimal(q, c("gtaliqicms", "gtaliqicmsncontricms"));
    g.aliqIPI = decimal(q, c("gtpercipi", "gtpercipincontricms"));
    g.cstIPI = texto(q, c("gtipi_cst", "gtipi_cstncontricms"));
    g.aliqST = decimal(q, c("gtaliqicmsret", "gtaliqicmsretncontr"));
    g.pautaST = decimal(q, c("gtpautaret", "gtpautaretncontr"));
    g.percReducaoBCST = decimal(q, c("gtpercrbcicmsret", "gtpercrbcicmsretncontr"));
    g.iva = decimal(q, c("gtaliqiva", "gtaliqivancontr"));
    g.stComIPI = naoZero(texto(q, c("gt_formula_st", "gt_formula_stncontr")));
    g.cst = texto(q, c("gtcst", "gtcstncontricms"));
    g.cfop = inteiro(q, c("gtcfopcod", "gtcfopncontricms"));
    return g;
}

}  // namespace impostositem

namespace kv {

GrupoTributacao LeGrupoTributacao(int codigo)
{
    using namespace impostositem;
    GrupoTributacao g;
    const auto q = AbreConsulta(QStringLiteral("Select * from gt where gtcod=:0"), codigo);
    // With no row for the code, the group comes back default-constructed and codigo is not set.
    if (q->IsEmpty())
        return g;
    g.codigo = codigo;
    g.contribuinte = colunas(*q, true);
    g.naoContribuinte = colunas(*q, false);
    // These fields have a single column shared by both customer kinds.
    g.percCreditoSN = decimal(*q, "gtpcredsn");
    g.percDescontoIsencao = decimal(*q, "gt_perc_desconto_isencao");
    g.csosn = inteiro(*q, "gtcsosncod");
    g.mensagem = texto(*q, "gtmens");
    g.modalidadeBCST = inteiro(*q, "gtmodbcicmsret");
    return g;
}

Decimal BaseICMSReduzida(const Decimal &valorTotal, const Decimal &percReducao)
{
    // The result is the percentage itself applied to the total: a total of 1000 with percReducao
    // 60 gives a base of 600.
    return impostositem::percentual(percReducao, valorTotal);
}

ImpostosItem CalculoImpostosItem::Calcula(const EntradaImpostosItem &e)
{
    using namespace impostositem;
    static const GrupoTributacao vazio;
    // A null group pointer is read as a default-constructed group, so the calculation always has
    // columns to read.
    const GrupoTributacao &grupo = e.grupo ? *e.grupo : vazio;
    const ColunasGrupoTributacao &c = grupo.colunas(e.contribuinte);
    ImpostosItem r;
    r.modalidadeBC = c.modalidadeBC;
    r.percReducaoBC = c.percReducaoBC;
    r.pauta = c.pauta;

    // An exempt item gets no ICMS base and no IPI; its total is kept in somaIsento and its item
    // value in isento.
    if (c.isento) {
        r.somaIsento = e.valorTotal;
        r.isento = e.valorItem;
    } else {
        const Decimal &aliquota = c.aliqICMS;
        if (aliquota > Decimal()) {
            // The first rule that applies: reduced base, unit base, plain.
            Decimal base;
            // Example: total 1000, reduction 60, rate 18 gives base 600 and ICMS 108 (not rounded
            // to cents), and the remaining 400 goes to outros.
            if (c.percReducaoBC > Decimal())
                base = BaseICMSReduzida(e.valorTotal, c.percReducaoBC);
            else if (c.pauta > Decimal())
                base = e.quantidade.multiply(c.pauta);
            else
                base = e.valorTotal;
            r.baseICMS = base;
            r.aliqICMS = aliquota;
            r.somaBaseICMS = base;
            r.somaICMS = percentual(aliquota, base);
            if (c.percReducaoBC > Decimal()) {
                r.outros = e.valorTotal - base;
                r.somaOutros = r.outros;
            }
        } else {
            // With no ICMS rate, the whole total is recorded as outros.
            r.somaOutros = e.valorTotal;
            r.outros = e.valorItem;
        }
        // IPI is taken on valorItem, not valorTotal, and rounded to cents: 5 on 200 gives 10.00.
        r.ipi = centavos(percentual(c.aliqIPI, e.valorItem));
        r.cstIPI = c.cstIPI;
        r.aliqIPI = c.aliqIPI;
        r.somaIPI = r.ipi;
    }

    const bool fiscal = statusFiscal(e.statusOperacao);
    // The Simples Nacional credit is computed only for a contributor whose operation status is C
    // or GC, as a rounded percentage of the item total.
    if (e.contribuinte && fiscal) {
        r.temCreditoSN = true;
        r.percCreditoSN = grupo.percCreditoSN;
        r.creditoSN = centavos(percentual(grupo.percCreditoSN, e.valorTotal));
    }

    if (fiscal && c.aliqST > Decimal()) {
        Decimal base;
        if (c.pautaST > Decimal()) {
            // The ST unit base is the base itself, not per unit.
            base = c.pautaST;
        } else {
            Decimal valor = e.valorTotal;
            if (c.stComIPI)
                valor += r.ipi;
            if (c.percReducaoBCST > Decimal())
                valor = percentual(c.percReducaoBCST, valor);
            // Example: total 1000 plus 50 of IPI when stComIPI is set, no reduction and IVA 40
            // gives a base of 1.4 × 1050 = 1470.
            base = (Decimal(1) + c.iva.divide(cem)).multiply(valor);
        }
        r.baseST = base;
        // The item's own ICMS is subtracted from the gross ST. Continuing the example: 18% of 1470
        // is 264.60, minus 18% of a 1000 ICMS base (180), leaves 84.60.
        r.valorST = centavos(percentual(c.aliqST, base) - percentual(r.aliqICMS, r.baseICMS));
    }
    // The totals are copied even when ST did not apply, so they then carry the defaults of baseST
    // and valorST.
    r.somaBaseST = r.baseST;
    r.somaST = r.valorST;
    return r;
}

int GrupoTributacaoItem(const DadosOperacao &operacao, int empresa, int produto, int cliente,
                        const QString &ufEmpresa, const QString &ufDestino)
{
    // Interstate means the two state strings differ exactly, so case and spacing count.
    const bool interestadual = ufEmpresa != ufDestino;
    // An operation that sets its own group wins over every lookup below.
    if (operacao.usaGT)
        return interestadual ? operacao.gtCodI : operacao.gtCodE;

    const int beneficio = RetornaValor(QStringLiteral("select clibeneficio from cli where cliparcod=:0"), cliente).toInt();
    int grupo =
        RetornaValor(interestadual
                         ? QStringLiteral("Select ben_trib_gtinter from ben_trib where ben_trib_pro_id = :0 and "
                                          "ben_trib_ben_id = :1")
                         : QStringLiteral("Select ben_trib_gtest from ben_trib where ben_trib_pro_id = :0 and "
                                          "ben_trib_ben_id = :1"),
                     QVariantList{produto, beneficio})
            .toInt();
    // Order of precedence: the customer's benefit for this product, then the product's per-state
    // group, then a column of the stock row.
    if (grupo != 0)
        return grupo;
    grupo = RetornaValor(QStringLiteral("Select estgtgtcod from estgt where estgtestempparcod = :0 and estgtestprocod = "
                                        ":1 and estgtufsiglaorig = :2 and estgtufsigladest = :3"),
                         QVariantList{empresa, produto, ufEmpresa, ufDestino})
                .toInt();
    if (grupo != 0)
        return grupo;

    const char *coluna;
    const bool ecf = operacao.especie.trimmed().toUpper() == QLatin1String("CF");
    // MF is checked before species CF, so an MF operation never uses the ECF column.
    if (operacao.tipoOperacao.trimmed().toUpper() == QLatin1String("MF"))
        coluna = interestadual ? "estgtcodmi" : "estgtcodme";
    else if (ecf)
        coluna = "estgtcodecf";
    else
        coluna = interestadual ? "estgtcodi" : "estgtcode";
    // The column name spliced in always comes from the fixed literals above.
    grupo = RetornaValor(QStringLiteral("Select %1 from est where estempparcod = :0 and estprocod = :1")
                             .arg(QLatin1String(coluna)),
                         QVariantList{empresa, produto})
                .toInt();
    // Only a non-MF ECF sale without a group is refused; other cases return 0.
    if (grupo == 0 && ecf && operacao.tipoOperacao.trimmed().toUpper() != QLatin1String("MF"))
        throw Exception(QStringLiteral("É necessário configurar um grupo de tributação ECF para o produto: ")
                        + QString::number(produto));
    return grupo;
}

int CFOPItem(const DadosOperacao &operacao, const GrupoTributacao &grupo, bool contribuinte, bool interestadual)
{
    if (operacao.usaCFOP) {
        // Within the same state, the operation's CFOP does not depend on whether the customer is a
        // contributor.
        if (!interestadual)
            return operacao.cfopCodE;
        return contribuinte ? operacao.cfopCodI : operacao.cfopCodINaoContribuinte;
    }
    return grupo.colunas(contribuinte).cfop;
}

std::optional<PisCofinsItem> PisCofinsOperacao(int operacao)
{
    using namespace impostositem;
    const auto q = AbreConsulta(QStringLiteral("select opnfpiscofins, opnfpis,opnfpis_cst,opnfpis_aliqvalor,   "
                                               "opnfpis_percred,       opnfcofins,    opnfcofins_cst,     "
                                               "opnfcofins_aliqvalor,opnfcofins_percred from opnf where opnfcod =:0"),
                                operacao);
    // PIS/COFINS applies only when the operation exists and its flag is exactly "S".
    if (q->IsEmpty() || texto(*q, "opnfpiscofins") != QLatin1String("S"))
        return std::nullopt;
    PisCofinsItem p;
    p.pis = decimal(*q, "opnfpis");
    p.pisCST = texto(*q, "opnfpis_cst");
    p.pisAliqValor = decimal(*q, "opnfpis_aliqvalor");
    p.pisPercRed = decimal(*q, "opnfpis_percred");
    p.cofins = decimal(*q, "opnfcofins");
    p.cofinsCST = texto(*q, "opnfcofins_cst");
    p.cofinsAliqValor = decimal(*q, "opnfcofins_aliqvalor");
    p.cofinsPercRed = decimal(*q, "opnfcofins_percred");
    return p;
}

Decimal AliquotaTare(const QString &item, bool mesmoEstado)
{
    Decimal aliquota;
    // If the lookup does not convert, aliquota stays default-constructed.
    Decimal::fromVariant(RetornaValor(mesmoEstado ? QStringLiteral("select tare_df_aliq_icms_tare_e from tare_df where "
                                                                   "tare_df_item=:0")
                                                  : QStringLiteral("select tare_df_aliq_icms_tare_i from tare_df where "
                                                                   "tare_df_item=:0"),
                                      item),
                         &aliquota);
    return aliquota;
}

std::optional<RegraRetencaoFrete> LeRegraRetencaoFrete(const QString &ufOrigem, const QString &ufDestino)
{
    using namespace impostositem;
    const auto q = AbreConsulta(QStringLiteral("select freteretcod,freteret_percbc,freteret_aliq from freteret where "
                                               "freteret_uforig=:0 and freteret_ufdest=:1"),
                                QVariantList{ufOrigem, ufDestino});
    if (q->IsEmpty())
        return std::nullopt;
    return RegraRetencaoFrete{inteiro(*q, "freteretcod"), decimal(*q, "freteret_percbc"),
                              decimal(*q, "freteret_aliq")};
}

RetencaoFrete CalculaRetencaoFrete(const Decimal &totalNota, const std::optional<RegraRetencaoFrete> &regra)
{
    using namespace impostositem;
    RetencaoFrete r;
    // With no rule, or a base percentage of zero or less, the default result is returned.
    if (!regra || regra->percBC <= Decimal())
        return r;
    r.codigo = regra->codigo;
    // Example: total 2000 with percBC 20 gives 400.00, and a rate of 12 gives ICMS of 48.00, taken
    // on the already rounded value.
    r.valor = centavos(percentual(regra->percBC, totalNota));
    r.icms = centavos(percentual(regra->aliquota, r.valor));
    return r;
}

} // namespace kv
