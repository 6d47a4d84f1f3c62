// The ICMS group of an item: one inner group chosen by the issuer's regime,
// the situation code (CST or CSOSN), the layout and the values present.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"

using kv::nfexml::exigidoPeloSchema;
using kv::nfexml::naoAceitoPeloSchema;
using kv::nfexml::positivo;

namespace {

// The tags of the ICMS groups; the catalogue below gives each one's default
// identifier, kind, length and description.
enum NxcCampo {
    // Each enumerator is the index of its row in nxcCatalogo, so the order here and the order of
    // the rows must match exactly. A new tag needs a row at the same position, because the
    // static_assert below compares only the counts.
    cOrig, cCST, cCSOSN, cModBC, cPRedBC, cCBenefRBC, cVBC, cPICMS, cVICMSOp, cPDif, cVICMSDif, cVICMS,
    cVBCFCP, cPFCP, cVFCP, cPFCPDif, cVFCPDif, cVFCPEfet, cModBCST, cPMVAST, cPRedBCST, cVBCST, cPICMSST,
    cVICMSST, cVBCFCPST, cPFCPST, cVFCPST, cUFST, cPBCOp, cVBCSTRet, cPST, cVICMSSubstituto, cVICMSSTRet,
    cVBCFCPSTRet, cPFCPSTRet, cVFCPSTRet, cVICMSDeson, cMotDesICMS, cIndDeduzDeson, cPCredSN, cVCredICMSSN,
    cVBCSTDest, cVICMSSTDest, cVICMSSTDeson, cMotDesICMSST, cPRedBCEfet, cVBCEfet, cPICMSEfet, cVICMSEfet,
    cQBCMono, cAdRemICMS, cVICMSMono, cQBCMonoReten, cAdRemICMSReten, cVICMSMonoReten, cPRedAdRem,
    cMotRedAdRem, cVICMSMonoOp, cVICMSMonoDif, cQBCMonoRet, cAdRemICMSRet, cVICMSMonoRet
};

// The rate kind is the document's rate format (four decimals from 3.10).
enum NxcTipo { tTexto, tDec2, tDec4, tTaxa };

// One catalogue row. tag is the element name written, id the identifier passed to GerarCampo and
// to alerts, and min and max the length bounds. Rate rows hold 0 and 0 because campo replaces
// their bounds with the writer's rate settings.
struct NxcDefinicao
{
    const char *tag;
    const char *id;
    NxcTipo tipo;
    int min, max;
    const char *descricao;
};

// Rows are indexed by NxcCampo. Identifiers are not unique: N15 serves several monophasic tags,
// and N27a both vBCFCPSTRet and vICMSDeson. Groups that need a distinct identifier pass it through
// NxcAjuste, but alertar always uses the row's own.
const NxcDefinicao nxcCatalogo[] = {
    {"orig", "N11", tTexto, 1, 1, "Origem da mercadoria"},
    {"CST", "N12", tTexto, 2, 2, "Código da situação tributária "},
    {"CSOSN", "N12a", tTexto, 3, 3, "Código de Situação da Operação – Simples Nacional"},
    {"modBC", "N13", tTexto, 1, 1, "Modalidade de determinação da BC do ICMS"},
    {"pRedBC", "N14", tTaxa, 0, 0, "Percentual da Redução de BC"},
    {"cBenefRBC", "N14a", tTexto, 8, 10, "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC."},
    {"vBC", "N15", tDec2, 1, 15, "Valor da BC do ICMS"},
    {"pICMS", "N16", tTaxa, 0, 0, "Alíquota do imposto"},
    {"vICMSOp", "N16a", tDec2, 1, 15, "Valor do ICMS"},
    {"pDif", "N16b", tTaxa, 0, 0, "Percentual do diferimento"},
    {"vICMSDif", "N16c", tDec2, 1, 15, "Valor do ICMS"},
    {"vICMS", "N17", tDec2, 1, 15, "Valor do ICMS"},
    {"vBCFCP", "N17a", tDec2, 1, 15, "Valor da Base de Cálculo do FCP"},
    {"pFCP", "N17b", tTaxa, 0, 0, "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCP", "N17c", tDec2, 1, 15, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"pFCPDif", "N17d", tTaxa, 0, 0,
     "Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"vFCPDif", "N17e", tDec2, 1, 15, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido"},
    {"vFCPEfet", "N17f", tDec2, 1, 15, "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {"modBCST", "N18", tTexto, 1, 1, "Modalidade de determinação da BC do ICMS ST"},
    {"pMVAST", "N19", tTaxa, 0, 0, "Percentual da margem de valor Adicionado do ICMS ST"},
    {"pRedBCST", "N20", tTaxa, 0, 0, "Percentual da Redução de BC do ICMS ST"},
    {"vBCST", "N21", tDec2, 1, 15, "Valor da BC do ICMS ST"},
    {"pICMSST", "N22", tTaxa, 0, 0, "Alíquota do imposto do ICMS ST"},
    {"vICMSST", "N23", tDec2, 1, 15, "Valor do ICMS Substituição Tributaria"},
    {"vBCFCPST", "N23a", tDec2, 1, 15, "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPST", "N23b", tTaxa, 0, 0, "Percentual do FCP retido por Substituição Tributária"},
    {"vFCPST", "N23d", tDec2, 1, 15, "Valor do FCP retido por Substituição Tributária"},
    {"UFST", "N24", tTexto, 2, 2, "UF para qual é devido o ICMS ST"},
    {"pBCOp", "N25", tTaxa, 0, 0, "Percentual da BC operação própria"},
    {"vBCSTRet", "N26", tDec2, 1, 15, "Valor da BC do ICMS ST Retido"},
    {"pST", "N26.1", tTaxa, 0, 0, "Alíquota suportada pelo Consumidor Final"},
    {"vICMSSubstituto", "N26b", tDec2, 1, 15, "Valor do ICMS Substituto"},
    {"vICMSSTRet", "N27", tDec2, 1, 15, "Valor do ICMS Substituição Tributaria Retido"},
    {"vBCFCPSTRet", "N27a", tDec2, 1, 15, "Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {"pFCPSTRet", "N27b", tTaxa, 0, 0, "Percentual do FCP retido anteriormente por Substituição Tributária"},
    {"vFCPSTRet", "N27d", tDec2, 1, 15, "Valor do FCP retido por Substituição Tributária"},
    {"vICMSDeson", "N27a", tDec2, 1, 15, "Valor do ICMS Desoneração"},
    {"motDesICMS", "N28", tTexto, 1, 2, "Motivo da desoneração do ICMS"},
    {"indDeduzDeson", "N28b", tTexto, 1, 1, ""},
    {"pCredSN", "N29", tTaxa, 0, 0, "Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
    {"vCredICMSSN", "N30", tDec2, 1, 15,
     "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"},
    {"vBCSTDest", "N31", tDec2, 1, 15, "BC do ICMS ST da UF de destino"},
    {"vICMSSTDest", "N32", tDec2, 1, 15, "BC do ICMS ST da UF de destino"},
    {"vICMSSTDeson", "N33a", tDec2, 1, 15, "Valor do ICMS- ST desonerado"},
    {"motDesICMSST", "N33b", tTexto, 1, 2, "Motivo da desoneração do ICMS- ST"},
    {"pRedBCEfet", "N34", tTaxa, 0, 0, "Percentual de redução da base de cálculo efetiva"},
    {"vBCEfet", "N35", tDec2, 1, 15, "Valor da base de cálculo efetiva"},
    {"pICMSEfet", "N36", tTaxa, 0, 0, "Alíquota do ICMS efetiva"},
    {"vICMSEfet", "N37", tDec2, 1, 15, "Valor do ICMS efetivo"},
    {"qBCMono", "N15", tDec4, 1, 15, "Quantidade tributada"},
    {"adRemICMS", "N15", tDec4, 1, 5, "Alíquota ad rem do imposto"},
    {"vICMSMono", "N17", tDec2, 1, 15, "Valor do ICMS próprio"},
    {"qBCMonoReten", "N15", tDec4, 1, 15, "Quantidade tributada sujeita a retenção"},
    {"adRemICMSReten", "N15", tDec4, 1, 5, "Alíquota ad rem do imposto com retenção "},
    {"vICMSMonoReten", "N17", tDec2, 1, 15, "Valor do ICMS com retenção"},
    {"pRedAdRem", "N15", tDec2, 1, 5, "Percentual de redução do valor da alíquota adrem do ICMS"},
    {"motRedAdRem", "N33b", tTexto, 1, 1, "Motivo da redução do adrem"},
    {"vICMSMonoOp", "N15", tDec2, 1, 15, "Valor do ICMS da operação"},
    {"vICMSMonoDif", "N43", tDec2, 1, 15, "Valor do ICMS diferido"},
    {"qBCMonoRet", "N15", tDec4, 1, 15, "Quantidade tributada retida anteriormente"},
    {"adRemICMSRet", "N15", tDec4, 1, 5, "Alíquota ad rem do imposto retido anteriormente"},
    {"vICMSMonoRet", "N17", tDec2, 1, 15, "Valor do ICMS retido anteriormente"},
};

// Catches a row added or removed without its enumerator, but not two rows swapped.
static_assert(sizeof nxcCatalogo / sizeof nxcCatalogo[0] == cVICMSMonoRet + 1, "one catalogue row per tag");

constexpr int M = 1; // always written
constexpr int O = 0; // left out when empty or zero

// What a group changes of a catalogue row.
struct NxcAjuste
{
    // A member left at its default, null or -1, keeps the catalogue value. An initializer such as
    // {.id = "N13a"} changes only the identifier, and {.tipo = tDec2, .min = 1, .max = 5} only the
    // kind and bounds.
    const char *id = nullptr;
    int tipo = -1; // an NxcTipo
    int min = -1, max = -1;
    const char *descricao = nullptr;
};

// The value of a tag in the item's ICMS object.
QVariant nxcValor(NxcCampo campo, const TICMS &i)
{
    // Decimal tags are wrapped as kv::DecimalFixo so that conferirBlocoInteiro can read them back
    // with value<kv::DecimalFixo>(); code tags return their text form. That read-back is only
    // meaningful for decimal tags.
    auto d = [](kv::DecimalFixo v) { return QVariant::fromValue(v); };
    switch (campo) {
    case cOrig: return OrigemMercadoriaToStr(i.orig);
    case cCST: return CSTIcmsToStr(i.CST);
    case cCSOSN: return CSOSNToStr(i.CSOSN);
    case cModBC: return ModBCToStr(i.modBC);
    case cPRedBC: return d(i.pRedBC);
    case cCBenefRBC: return i.cBenefRBC;
    case cVBC: return d(i.vBC);
    case cPICMS: return d(i.pICMS);
    case cVICMSOp: return d(i.vICMSOp);
    case cPDif: return d(i.pDif);
    case cVICMSDif: return d(i.vICMSDif);
    case cVICMS: return d(i.vICMS);
    case cVBCFCP: return d(i.vBCFCP);
    case cPFCP: return d(i.pFCP);
    case cVFCP: return d(i.vFCP);
    case cPFCPDif: return d(i.pFCPDif);
    case cVFCPDif: return d(i.vFCPDif);
    case cVFCPEfet: return d(i.vFCPEfet);
    case cModBCST: return ModBCSTToStr(i.modBCST);
    case cPMVAST: return d(i.pMVAST);
    case cPRedBCST: return d(i.pRedBCST);
    case cVBCST: return d(i.vBCST);
    case cPICMSST: return d(i.pICMSST);
    case cVICMSST: return d(i.vICMSST);
    case cVBCFCPST: return d(i.vBCFCPST);
    case cPFCPST: return d(i.pFCPST);
    case cVFCPST: return d(i.vFCPST);
    case cUFST: return i.UFST;
    case cPBCOp: return d(i.pBCOp);
    case cVBCSTRet: return d(i.vBCSTRet);
    case cPST: return d(i.pST);
    case cVICMSSubstituto: return d(i.vICMSSubstituto);
    case cVICMSSTRet: return d(i.vICMSSTRet);
    case cVBCFCPSTRet: return d(i.vBCFCPSTRet);
    case cPFCPSTRet: return d(i.pFCPSTRet);
    case cVFCPSTRet: return d(i.vFCPSTRet);
    case cVICMSDeson: return d(i.vICMSDeson);
    case cMotDesICMS: return MotDesICMSToStr(i.motDesICMS);
    case cIndDeduzDeson: return IndicadorExToStr(i.indDeduzDeson);
    case cPCredSN: return d(i.pCredSN);
    case cVCredICMSSN: return d(i.vCredICMSSN);
    case cVBCSTDest: return d(i.vBCSTDest);
    case cVICMSSTDest: return d(i.vICMSSTDest);
    case cVICMSSTDeson: return d(i.vICMSSTDeson);
    case cMotDesICMSST: return MotDesICMSToStr(i.motDesICMSST);
    case cPRedBCEfet: return d(i.pRedBCEfet);
    case cVBCEfet: return d(i.vBCEfet);
    case cPICMSEfet: return d(i.pICMSEfet);
    case cVICMSEfet: return d(i.vICMSEfet);
    case cQBCMono: return d(i.qBCMono);
    case cAdRemICMS: return d(i.adRemICMS);
    case cVICMSMono: return d(i.vICMSMono);
    case cQBCMonoReten: return d(i.qBCMonoReten);
    case cAdRemICMSReten: return d(i.adRemICMSReten);
    case cVICMSMonoReten: return d(i.vICMSMonoReten);
    case cPRedAdRem: return d(i.pRedAdRem);
    case cMotRedAdRem: return MotRedAdRemToStr(i.motRedAdRem);
    case cVICMSMonoOp: return d(i.vICMSMonoOp);
    case cVICMSMonoDif: return d(i.vICMSMonoDif);
    case cQBCMonoRet: return d(i.qBCMonoRet);
    case cAdRemICMSRet: return d(i.adRemICMSRet);
    case cVICMSMonoRet: return d(i.vICMSMonoRet);
    }
    // Reached only for a value outside the enumeration, which gives an invalid QVariant.
    return QVariant();
}

// Returns true at the first value that positivo accepts; an empty list gives false. The blocks use
// it to decide whether an optional group of tags is written at all, so one positive member pulls
// in the whole block.
bool nxcAlgumPositivo(std::initializer_list<kv::DecimalFixo> valores)
{
    for (kv::DecimalFixo v : valores) {
        if (positivo(v))
            return true;
    }
    return false;
}

// Writes the tags of one inner group in the order they are asked for, and
// the blocks of tags that several groups share.
class NxcEscritor
{
public:
    // Holds references to the writer and to the item's TICMS, plus a plain pointer to the group
    // node. Each instance lives on the stack of one generating method, inside the lifetime of all
    // three.
    NxcEscritor(TNFeXmlWriter &w, TRURoXmlNode *grupo, const TICMS &icms, bool v400)
        : m_w(w), m_grupo(grupo), m_icms(icms), m_v400(v400)
    {
    }

    // Resolves the kind (override first, then catalogue), maps it to a GerarCampo format and
    // appends the tag to the group. A rate takes the writer's FormatoPercentual, with bounds 1 to
    // 7 under four-decimal rates and 1 to 5 otherwise. Explicit min or max overrides win
    // afterwards. For example, pRedBC in CST 10 with {.tipo = tDec2, .min = 1, .max = 5} is
    // written as fcDecimal2 within 1 to 5 whatever the rate setting. The tag name always comes
    // from the catalogue.
    void campo(NxcCampo c, int ocorrencias, const NxcAjuste &a = {})
    {
        const NxcDefinicao &def = nxcCatalogo[c];
        const NxcTipo tipo = a.tipo >= 0 ? static_cast<NxcTipo>(a.tipo) : def.tipo;
        TRURoFormatoCampo formato = fcTexto;
        int mn = def.min, mx = def.max;
        switch (tipo) {
        case tTexto: formato = fcTexto; break;
        case tDec2: formato = fcDecimal2; break;
        case tDec4: formato = fcDecimal4; break;
        case tTaxa:
            formato = m_w.FormatoPercentual;
            mn = 1;
            mx = m_w.PercentualQuatroDecimais ? 7 : 5;
            break;
        }
        // Applied after the switch so that an override beats the rate bounds set there.
        if (a.min >= 0)
            mn = a.min;
        if (a.max >= 0)
            mx = a.max;
        m_grupo->AppendChild(m_w.GerarCampo(formato, kv::nfexml::textoDaTabela(a.id ? a.id : def.id),
                                            kv::nfexml::textoDaTabela(def.tag), mn, mx, ocorrencias,
                                            nxcValor(c, m_icms),
                                            kv::nfexml::textoDaTabela(a.descricao ? a.descricao : def.descricao)));
    }

    // An alert on a tag of the catalogue, with its identifier and
    // description.
    void alertar(NxcCampo c, const QString &mensagem) const
    {
        // Uses the catalogue identifier even when campo wrote the tag under an overridden one. An
        // alert on vICMSDeson written as N13a would therefore carry N27a.
        const NxcDefinicao &def = nxcCatalogo[c];
        m_w.RegistrarAlerta(kv::nfexml::textoDaTabela(def.id), kv::nfexml::textoDaTabela(def.tag),
                            kv::nfexml::textoDaTabela(def.descricao), mensagem);
    }

    // A block of optional tags that the schema takes only whole: each tag
    // left out at zero beside a written one is missing there.
    void conferirBlocoInteiro(std::initializer_list<NxcCampo> campos) const
    {
        // The first pass asks whether any member of the block holds a positive value; if none
        // does, the block is absent and nothing is alerted. Otherwise each zero member gets an
        // alert. With vBCFCP 100, pFCP 2 and vFCP 0, only vFCP is alerted.
        bool algum = false;
        for (NxcCampo c : campos)
            algum = algum || positivo(nxcValor(c, m_icms).value<kv::DecimalFixo>());
        if (!algum)
            return;
        for (NxcCampo c : campos) {
            if (!positivo(nxcValor(c, m_icms).value<kv::DecimalFixo>()))
                alertar(c, exigidoPeloSchema());
        }
    }

    // Writes the ST tags in the order modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, with the
    // margin and the reduction optional. The adjustment applies only to pMVAST; CST 90 passes two
    // decimals bounded to 1 to 5 there.
    void blocoST(const NxcAjuste &mva = {})
    {
        campo(cModBCST, M);
        campo(cPMVAST, O, mva);
        campo(cPRedBCST, O);
        campo(cVBCST, M);
        campo(cPICMSST, M);
        campo(cVICMSST, M);
    }

    // Written only from 4.00 and only when one of the three values is positive; then all three are
    // written with the caller's occurrence.
    void blocoFCPST(int ocorrencias)
    {
        const TICMS &i = m_icms;
        if (m_v400 && nxcAlgumPositivo({i.vBCFCPST, i.pFCPST, i.vFCPST})) {
            campo(cVBCFCPST, ocorrencias);
            campo(cPFCPST, ocorrencias);
            campo(cVFCPST, ocorrencias);
        }
    }

    // ST retained earlier; pST and the substitute's ICMS exist from 4.00.
    void blocoRET(int ocorrenciaPST, int ocorrenciaSubstituto)
    {
        // The retained base and the retained ICMS are mandatory in every layout. Between them come
        // pST and vICMSSubstituto, from 4.00 only, with occurrences chosen by the caller.
        campo(cVBCSTRet, M);
        if (m_v400) {
            campo(cPST, ocorrenciaPST);
            // The schema wants the rate beside the retained base.
            if (ocorrenciaPST == O && !positivo(m_icms.pST))
                alertar(cPST, exigidoPeloSchema());
            campo(cVICMSSubstituto, ocorrenciaSubstituto);
        }
        campo(cVICMSSTRet, M);
    }

    // Writes the three previously retained FCP tags under the caller's identifiers when one of
    // them is positive. Unlike blocoFCPST, it has no version test of its own. With descricoesFCP,
    // the descriptions are borrowed from the vBCFCP, pFCP and vFCP rows.
    void blocoFCPSTRET(int ocorrencias, const char *idBase, const char *idAliquota, const char *idValor,
                       bool descricoesFCP = false)
    {
        const TICMS &i = m_icms;
        if (!nxcAlgumPositivo({i.vBCFCPSTRet, i.pFCPSTRet, i.vFCPSTRet}))
            return;
        campo(cVBCFCPSTRet, ocorrencias,
              {.id = idBase, .descricao = descricoesFCP ? nxcCatalogo[cVBCFCP].descricao : nullptr});
        campo(cPFCPSTRet, ocorrencias,
              {.id = idAliquota, .descricao = descricoesFCP ? nxcCatalogo[cPFCP].descricao : nullptr});
        campo(cVFCPSTRet, ocorrencias,
              {.id = idValor, .descricao = descricoesFCP ? nxcCatalogo[cVFCP].descricao : nullptr});
    }

    // The four effective-value tags go together. When any of them is positive, or DeveForcarTag906
    // asks for them, all four are written as mandatory, so zeros are output too.
    void blocoEFET()
    {
        const TICMS &i = m_icms;
        if (nxcAlgumPositivo({i.pRedBCEfet, i.vBCEfet, i.pICMSEfet, i.vICMSEfet}) || m_w.DeveForcarTag906()) {
            campo(cPRedBCEfet, M);
            campo(cVBCEfet, M);
            campo(cPICMSEfet, M);
            campo(cVICMSEfet, M);
        }
    }

    // True when any retained ST value is positive; CST 60 and CSOSN 500 use it to decide whether
    // blocoRET runs.
    bool temRetido() const
    {
        const TICMS &i = m_icms;
        return nxcAlgumPositivo({i.vBCSTRet, i.pST, i.vICMSSubstituto, i.vICMSSTRet});
    }

private:
    // m_grupo points into a tree held by the caller's ICMS element; the writer only appends to it.
    TNFeXmlWriter &m_w;
    TRURoXmlNode *m_grupo;
    const TICMS &m_icms;
    bool m_v400;
};

} // namespace

// The inner groups the schema package knows; any other name (the
// situations without a group of their own, 80 and 81, an empty CSOSN) is
// written as the layout says and alerted.
static void nxcConferirGrupo(TNFeXmlWriter &w, const QString &grupo, bool simples)
{
    // Built once on first use and shared by every call.
    static const QStringList conhecidos = {
        QStringLiteral("ICMS00"),    QStringLiteral("ICMS10"),    QStringLiteral("ICMS20"),
        QStringLiteral("ICMS30"),    QStringLiteral("ICMS40"),    QStringLiteral("ICMS51"),
        QStringLiteral("ICMS60"),    QStringLiteral("ICMS70"),    QStringLiteral("ICMS90"),
        QStringLiteral("ICMSPart"),  QStringLiteral("ICMSST"),    QStringLiteral("ICMS02"),
        QStringLiteral("ICMS15"),    QStringLiteral("ICMS53"),    QStringLiteral("ICMS61"),
        QStringLiteral("ICMSSN101"), QStringLiteral("ICMSSN102"), QStringLiteral("ICMSSN201"),
        QStringLiteral("ICMSSN202"), QStringLiteral("ICMSSN500"), QStringLiteral("ICMSSN900"),
    };
    // The check only registers an alert, because the caller has already created the group under
    // this name. Simples groups report under N12a, the others under N12.
    if (!conhecidos.contains(grupo))
        w.RegistrarAlerta(simples ? QStringLiteral("N12a") : QStringLiteral("N12"), grupo,
                          QStringLiteral("Grupo do ICMS da situação tributária"), naoAceitoPeloSchema());
}

// Builds the ICMS wrapper and one inner group. The monophasic CSTs 02, 15, 53 and 61 are tested
// first and return at once, whatever the issuer's regime. Otherwise the regime code picks between
// the CSOSN-based Simples group and the CST-based normal group. Each inner group is appended
// before its fields are written into it.
TRURoXmlNodePtr TNFeXmlWriter::GerarICMS(int Item)
{
    const TICMS &icms = ItemDet(Item).imposto.ICMS;
    TRURoXmlNodePtr elemento = CreateElement(QStringLiteral("ICMS"));

    switch (icms.CST) {
    case cst02:
    case cst15:
    case cst53:
    case cst61: {
        QString sufixo;
        // SufixoGrupoICMS fills sufixo through its out parameter; the same suffix names the group
        // and is then checked.
        SufixoGrupoICMS(icms.CST, sufixo);
        TRURoXmlNode *g = elemento->AppendChild(CreateElement(QStringLiteral("ICMS") + sufixo));
        GerarCamposICMSMonofasico(g, Item);
        nxcConferirGrupo(*this, QStringLiteral("ICMS") + sufixo, false);
        return elemento;
    }
    default:
        break;
    }

    switch (NFe->emit_.CRT) {
    case crtSimplesNacional:
    case crtMEI: {
        // The group name is built from the CSOSN; a name outside the known list is still created
        // and gets an alert from nxcConferirGrupo.
        const QString grupo = QStringLiteral("ICMSSN") + CSOSNToSufixoGrupo(icms.CSOSN);
        TRURoXmlNode *g = elemento->AppendChild(CreateElement(grupo));
        GerarCamposICMSSimples(g, Item);
        nxcConferirGrupo(*this, grupo, true);
        break;
    }
    case crtSimplesExcessoReceita:
    case crtRegimeNormal: {
        QString sufixo;
        SufixoGrupoICMS(icms.CST, sufixo);
        TRURoXmlNode *g = elemento->AppendChild(CreateElement(QStringLiteral("ICMS") + sufixo));
        GerarCamposICMSNormal(g, Item);
        // Before 4.00 the group names differ (60rep is ICMS60 there).
        if (VersaoMinima(4.00))
            nxcConferirGrupo(*this, QStringLiteral("ICMS") + sufixo, false);
        break;
    }
    }
    return elemento;
}

// Writes orig and CST, then the tags of the situation in the order listed. The lambdas below share
// i, e and the version flags. Each encloses one optional block whose presence depends on positive
// values or on a layout condition passed in.
void TNFeXmlWriter::GerarCamposICMSNormal(TRURoXmlNode *Grupo, int Item)
{
    const TICMS &i = ItemDet(Item).imposto.ICMS;
    const bool v310 = VersaoMinima(3.10);
    const bool v400 = VersaoMinima(4.00);
    const bool forcar938 = DeveForcarTag938();
    NxcEscritor e(*this, Grupo, i, v400);

    // Writes the FCP base, rate and value only from 4.00 and when one of them is positive. CST 70
    // passes N23a, N23b and N23d as identifiers; the others keep the catalogue's.
    auto blocoFCP = [&](int ocorrencias, const char *idBase, const char *idAliquota, const char *idValor) {
        if (v400 && nxcAlgumPositivo({i.vBCFCP, i.pFCP, i.vFCP})) {
            e.campo(cVBCFCP, ocorrencias, {.id = idBase});
            e.campo(cPFCP, ocorrencias, {.id = idAliquota});
            e.campo(cVFCP, ocorrencias, {.id = idValor});
        }
    };
    // The caller passes its own layout threshold: CST 20 from 3.10, partition 20 from 4.00, CST 30
    // and 90 from 3.10, CST 70 from 3.00. Even then nothing is written unless vICMSDeson is
    // positive. indDeduzDeson is added from 4.00.
    auto blocoDESON = [&](bool condicaoLayout) {
        if (condicaoLayout && positivo(i.vICMSDeson)) {
            e.campo(cVICMSDeson, M);
            e.campo(cMotDesICMS, M);
            if (v400)
                e.campo(cIndDeduzDeson, O);
        }
    };
    auto blocoSTDESON = [&] {
        if (v400 && positivo(i.vICMSSTDeson)) {
            e.campo(cVICMSSTDeson, M);
            e.campo(cMotDesICMSST, M);
        }
    };
    // True when UFST is filled, pBCOp is non-zero or the CST is the partition code. For example,
    // CST 10 with UFST set passes, so pBCOp and UFST are written and both alerted as not accepted.
    auto condicaoPART = [&](TCSTIcms codigoPartilha) {
        return !i.UFST.isEmpty() || !i.pBCOp.ehZero() || i.CST == codigoPartilha;
    };
    auto blocoPART = [&](TCSTIcms codigoPartilha) {
        if (condicaoPART(codigoPartilha)) {
            e.campo(cPBCOp, M);
            e.campo(cUFST, M);
            // Only the partition group has these two.
            if (i.CST != codigoPartilha) {
                e.alertar(cPBCOp, naoAceitoPeloSchema());
                e.alertar(cUFST, naoAceitoPeloSchema());
            }
        }
    };
    // Handles the deferred FCP. From 4.00, when one of the three is positive, the rate and
    // deferred value are written as mandatory and the effective value as optional.
    auto blocoFCPDIF = [&] {
        if (v400 && nxcAlgumPositivo({i.pFCPDif, i.vFCPDif, i.vFCPEfet})) {
            e.campo(cPFCPDif, M);
            e.campo(cVFCPDif, M);
            e.campo(cVFCPEfet, O);
        }
    };

    // Every situation starts with these two, including the default case that writes nothing else.
    e.campo(cOrig, M);
    e.campo(cCST, M);

    switch (i.CST) {
    case cst00:
        e.campo(cModBC, M);
        e.campo(cVBC, M);
        e.campo(cPICMS, M);
        e.campo(cVICMS, M);
        // CST 00 carries only the FCP rate and value, not vBCFCP.
        if (v400 && (positivo(i.pFCP) || positivo(i.vFCP))) {
            e.campo(cPFCP, M);
            e.campo(cVFCP, M);
        }
        break;
    case cst10:
    case cstPart10: {
        e.campo(cModBC, M);
        e.campo(cVBC, M);
        // pRedBC appears here only under the partition condition, as two decimals within 1 to 5.
        // For plain CST 10 that passes the condition, a non-zero reduction is written and also
        // alerted.
        if (condicaoPART(cstPart10)) {
            e.campo(cPRedBC, O, {.tipo = tDec2, .min = 1, .max = 5});
            if (i.CST == cst10 && !i.pRedBC.ehZero())
                e.alertar(cPRedBC, naoAceitoPeloSchema());
        }
        e.campo(cPICMS, M);
        e.campo(cVICMS, M);
        blocoFCP(M, nullptr, nullptr, nullptr);
        // The partition group has neither the FCP nor the ST exemption.
        const bool partilha = i.CST == cstPart10;
        // blocoFCP above has already written these tags for the partition group; the alerts only
        // flag them.
        if (partilha && v400 && nxcAlgumPositivo({i.vBCFCP, i.pFCP, i.vFCP})) {
            e.alertar(cVBCFCP, naoAceitoPeloSchema());
            e.alertar(cPFCP, naoAceitoPeloSchema());
            e.alertar(cVFCP, naoAceitoPeloSchema());
        }
        e.blocoST();
        e.blocoFCPST(M);
        blocoPART(cstPart10);
        blocoSTDESON();
        if (partilha && v400 && positivo(i.vICMSSTDeson)) {
            e.alertar(cVICMSSTDeson, naoAceitoPeloSchema());
            e.alertar(cMotDesICMSST, naoAceitoPeloSchema());
        }
        // The relief is written only for partition 10, after the partition and ST-relief tags;
        // plain CST 10 never writes vICMSDeson.
        if (v400 && i.CST == cstPart10 && positivo(i.vICMSDeson)) {
            e.campo(cVICMSDeson, M);
            e.campo(cMotDesICMS, M);
            e.campo(cIndDeduzDeson, O);
        }
        break;
    }
    case cst20:
    case cstPart20:
        e.campo(cModBC, M);
        e.campo(cPRedBC, M);
        e.campo(cVBC, M);
        e.campo(cPICMS, M);
        e.campo(cVICMS, M);
        blocoFCP(M, nullptr, nullptr, nullptr);
        blocoDESON((i.CST == cst20 && v310) || (i.CST == cstPart20 && v400));
        break;
    case cst30:
        e.blocoST();
        e.blocoFCPST(M);
        blocoDESON(v310);
        break;
    case cst40:
    case cst41:
    case cst50:
        // Before 3.10, the relieved amount travels as vICMS with a one-character motive, and only
        // when positive. From 3.10 it is vICMSDeson with motDesICMS under the identifiers N13a to
        // N13c, again only when positive.
        if (!v310) {
            e.campo(cVICMS, O);
            if (positivo(i.vICMS))
                e.campo(cMotDesICMS, O, {.max = 1});
        } else if (positivo(i.vICMSDeson)) {
            e.campo(cVICMSDeson, M, {.id = "N13a"});
            e.campo(cMotDesICMS, M, {.id = "N13b"});
            if (v400)
                e.campo(cIndDeduzDeson, O, {.id = "N13c"});
        }
        break;
    case cst51: {
        // Three states require the deferral fields even when zero.
        const int o = (NFe->ide.cUF == 33 || NFe->ide.cUF == 35 || NFe->ide.cUF == 41) ? M : O;
        // modBC is left out when dbiNenhum, even in the states where o is M.
        if (i.modBC != dbiNenhum)
            e.campo(cModBC, o);
        e.campo(cPRedBC, o);
        e.campo(cCBenefRBC, O);
        e.campo(cVBC, o);
        e.campo(cPICMS, o);
        e.campo(cVICMSOp, o);
        e.campo(cPDif, o);
        e.campo(cVICMSDif, o);
        e.campo(cVICMS, o);
        // The FCP block is mandatory once present, whatever o is.
        blocoFCP(M, nullptr, nullptr, nullptr);
        blocoFCPDIF();
        break;
    }
    case cst60:
        // From 2.00, the retained block is written when any retained value is positive or
        // rejection 938 is forced. Forcing makes pST and vICMSSubstituto mandatory; otherwise they
        // are optional and blocoRET alerts a zero pST. Older layouts write only vBCST and vICMSST.
        if (VersaoMinima(2.00)) {
            // Without the retained values a document is refused under
            // rejection 938, which the option may force out.
            if (e.temRetido() || forcar938)
                e.blocoRET(forcar938 ? M : O, forcar938 ? M : O);
            // From 4.00, the retained FCP is written when positive under N23a, N27b and N27d, and
            // the effective values follow blocoEFET's rule.
            if (v400) {
                e.blocoFCPSTRET(M, "N23a", "N27b", "N27d");
                e.blocoEFET();
            }
        } else {
            e.campo(cVBCST, M);
            e.campo(cVICMSST, M);
        }
        break;
    case cst70:
        e.campo(cModBC, M);
        e.campo(cPRedBC, M);
        e.campo(cVBC, M);
        e.campo(cPICMS, M);
        e.campo(cVICMS, M);
        blocoFCP(M, "N23a", "N23b", "N23d");
        e.blocoST();
        e.blocoFCPST(M);
        blocoDESON(VersaoMinima(3.00));
        blocoSTDESON();
        break;
    case cst90:
    case cstPart90: {
        const bool noventa = i.CST == cst90;
        // The own operation counts as present when vBC or vICMS is positive; the ST counts when
        // its base, value or rate is.
        const bool propria = positivo(i.vBC) || positivo(i.vICMS);
        const bool st = nxcAlgumPositivo({i.vBCST, i.vICMSST, i.pICMSST});
        // The partition group always holds the own and the ST operation.
        if (!noventa && v400) {
            // For partition 90 from 4.00, a missing own or ST operation is only alerted on modBC
            // or modBCST; the group is still written without it.
            if (!propria)
                e.alertar(cModBC, exigidoPeloSchema());
            if (!st)
                e.alertar(cModBCST, exigidoPeloSchema());
            if (nxcAlgumPositivo({i.pFCPDif, i.vFCPDif, i.vFCPEfet})) {
                e.alertar(cPFCPDif, naoAceitoPeloSchema());
                e.alertar(cVFCPDif, naoAceitoPeloSchema());
            }
        }
        // Own-operation order: modBC, vBC, optional pRedBC and cBenefRBC, then pICMS. For CST 90
        // from 4.00, the deferral trio follows under N16b to N16d when one of them is positive.
        // vICMS comes last.
        if (propria) {
            e.campo(cModBC, M);
            e.campo(cVBC, M);
            e.campo(cPRedBC, O);
            e.campo(cCBenefRBC, O);
            e.campo(cPICMS, M);
            if (noventa && v400 && nxcAlgumPositivo({i.vICMSOp, i.pDif, i.vICMSDif})) {
                e.campo(cVICMSOp, M, {.id = "N16b"});
                e.campo(cPDif, M, {.id = "N16c"});
                e.campo(cVICMSDif, M, {.id = "N16d"});
            }
            e.campo(cVICMS, M);
        }
        if (noventa) {
            // For CST 90 the FCP is optional. From 4.00 a partly filled block is alerted; for
            // example, only vBCFCP positive gives alerts on pFCP and vFCP.
            blocoFCP(O, nullptr, nullptr, nullptr);
            if (v400) {
                e.conferirBlocoInteiro({cVBCFCP, cPFCP, cVFCP});
                // The schema nests the FCP inside the own operation and the
                // FCP of the ST inside the ST.
                if (!propria && nxcAlgumPositivo({i.vBCFCP, i.pFCP, i.vFCP, i.pFCPDif, i.vFCPDif, i.vFCPEfet}))
                    e.alertar(cModBC, exigidoPeloSchema());
            }
        }
        // blocoFCPDIF runs for both 90 and the partition; for the partition, its tags have already
        // been alerted above.
        blocoFCPDIF();
        // ST is written only when its values are positive. pMVAST is then two decimals within 1 to
        // 5 instead of a rate.
        if (st)
            e.blocoST({.tipo = tDec2, .min = 1, .max = 5});
        if (noventa) {
            // FCP of the ST is optional here and is written even without the ST block; the check
            // below alerts that case on modBCST.
            e.blocoFCPST(O);
            if (v400) {
                e.conferirBlocoInteiro({cVBCFCPST, cPFCPST, cVFCPST});
                if (!st && nxcAlgumPositivo({i.vBCFCPST, i.pFCPST, i.vFCPST}))
                    e.alertar(cModBCST, exigidoPeloSchema());
            }
        }
        blocoDESON(v310);
        // The partition group puts the relief after pBCOp and UFST.
        if (!noventa && v400 && positivo(i.vICMSDeson))
            e.alertar(cVICMSDeson, naoAceitoPeloSchema());
        // Partition tags come after the relief. For partition 90 they are always written, since
        // the CST is the partition code.
        blocoPART(cstPart90);
        // ST relief is written only for CST 90; partition 90 never carries it.
        if (noventa)
            blocoSTDESON();
        break;
    }
    case cstRep41:
    case cstRep60: {
        // pST and vICMSSubstituto become mandatory when rejection 938 is forced; both are written
        // only from 4.00.
        const int forcada = forcar938 ? M : O;
        e.campo(cVBCSTRet, M, {.descricao = "BC do ICMS ST retido"});
        if (v400) {
            e.campo(cPST, forcada, {.id = "N26a"});
            e.campo(cVICMSSubstituto, forcada);
        }
        e.campo(cVICMSSTRet, M);
        // The previously retained FCP is optional and uses N27a to N27c with the FCP descriptions.
        // A partly filled block is alerted by the whole-block check.
        e.blocoFCPSTRET(O, "N27a", "N27b", "N27c", true);
        e.conferirBlocoInteiro({cVBCFCPSTRet, cPFCPSTRet, cVFCPSTRet});
        // The destination base and ICMS are always mandatory here; the effective values then
        // follow blocoEFET's rule.
        e.campo(cVBCSTDest, M);
        e.campo(cVICMSSTDest, M);
        e.blocoEFET();
        break;
    }
    default:
        // 80, 81 and the situations without a group of their own carry
        // only orig and CST.
        break;
    }
}

// Writes orig, CST and the monophasic tags of CSTs 02, 15, 53 and 61; any other CST leaves just
// orig and CST.
void TNFeXmlWriter::GerarCamposICMSMonofasico(TRURoXmlNode *Grupo, int Item)
{
    const TICMS &i = ItemDet(Item).imposto.ICMS;
    NxcEscritor e(*this, Grupo, i, VersaoMinima(4.00));
    e.campo(cOrig, M);
    e.campo(cCST, M);
    switch (i.CST) {
    case cst02:
        e.campo(cQBCMono, M);
        e.campo(cAdRemICMS, M);
        e.campo(cVICMSMono, M);
        break;
    case cst15:
        e.campo(cQBCMono, M);
        e.campo(cAdRemICMS, M);
        e.campo(cVICMSMono, M);
        e.campo(cQBCMonoReten, M);
        e.campo(cAdRemICMSReten, M);
        e.campo(cVICMSMonoReten, M);
        // The ad rem reduction and its motive follow only when qBCMono is non-zero.
        if (!i.qBCMono.ehZero()) {
            e.campo(cPRedAdRem, M);
            e.campo(cMotRedAdRem, M);
        }
        break;
    case cst53:
        // CST 53 requires only the quantity; the other tags are optional, so zeros are left out.
        // pDif is written under N15 with bounds 1 to 5. A value of exactly 100 uses two decimals,
        // and any other rate keeps four.
        e.campo(cQBCMono, M);
        e.campo(cAdRemICMS, O);
        e.campo(cVICMSMonoOp, O);
        // A whole deferral is written "100.00" to stay within five places.
        e.campo(cPDif, O,
                {.id = "N15", .tipo = i.pDif == kv::DecimalFixo(100) ? tDec2 : tDec4, .min = 1, .max = 5,
                 .descricao = "Percentual do diferimento"});
        e.campo(cVICMSMonoDif, O);
        // vICMSMono is written under N39 here instead of the catalogue's N17.
        e.campo(cVICMSMono, O, {.id = "N39"});
        break;
    case cst61:
        e.campo(cQBCMonoRet, M);
        e.campo(cAdRemICMSRet, M);
        e.campo(cVICMSMonoRet, M);
        break;
    default:
        break;
    }
}

// Writes orig, CSOSN and the tags of the CSOSN. The credit pair, when written, is always
// mandatory.
void TNFeXmlWriter::GerarCamposICMSSimples(TRURoXmlNode *Grupo, int Item)
{
    const TICMS &i = ItemDet(Item).imposto.ICMS;
    const bool v400 = VersaoMinima(4.00);
    const bool forcar938 = DeveForcarTag938();
    NxcEscritor e(*this, Grupo, i, v400);
    auto credito = [&] {
        e.campo(cPCredSN, M);
        e.campo(cVCredICMSSN, M);
    };

    switch (i.CSOSN) {
    case csosn102:
    case csosn103:
    case csosn300:
    case csosn400:
    case csosn900:
        // orig is optional for CSOSNs 102, 103, 300, 400 and 900, and mandatory for all others,
        // including 101, 201, 202, 203 and 500.
        e.campo(cOrig, O);
        break;
    default:
        e.campo(cOrig, M);
        break;
    }
    e.campo(cCSOSN, M);

    switch (i.CSOSN) {
    case csosn101:
        credito();
        break;
    case csosn201:
        // CSOSN 201 carries ST, its FCP and then the credit; 202 and 203 carry the same without
        // the credit.
        e.blocoST();
        e.blocoFCPST(M);
        credito();
        break;
    case csosn202:
    case csosn203:
        e.blocoST();
        e.blocoFCPST(M);
        break;
    case csosn500:
        // Unlike CST 60, pST is always mandatory here, so blocoRET's alert for a zero pST never
        // fires. vICMSSubstituto becomes mandatory only when rejection 938 is forced.
        if (e.temRetido() || forcar938)
            e.blocoRET(M, forcar938 ? M : O);
        if (v400) {
            // The retained FCP uses N27a, N27b and N27d here, while CST 60 uses N23a for the base.
            e.blocoFCPSTRET(M, "N27a", "N27b", "N27d");
            e.blocoEFET();
        }
        break;
    case csosn900:
        // The own operation is written only when vBC or vICMS is positive, and ST only when vBCST
        // or vICMSST is. Unlike CST 90, pICMSST alone does not count.
        if (positivo(i.vBC) || positivo(i.vICMS)) {
            e.campo(cModBC, M);
            e.campo(cVBC, M);
            e.campo(cPRedBC, O);
            e.campo(cPICMS, M);
            e.campo(cVICMS, M);
        }
        if (positivo(i.vBCST) || positivo(i.vICMSST))
            e.blocoST();
        // Called whether or not the ST block was written; blocoFCPST itself checks 4.00 and
        // positive values. The test below alerts FCP of the ST written without ST.
        e.blocoFCPST(M);
        // The schema takes the FCP of the ST only inside the ST.
        if (v400 && !positivo(i.vBCST) && !positivo(i.vICMSST) && nxcAlgumPositivo({i.vBCFCPST, i.pFCPST, i.vFCPST}))
            e.alertar(cModBCST, exigidoPeloSchema());
        // The credit pair is written only when pCredSN is positive, so a positive vCredICMSSN with
        // a zero rate writes neither.
        if (positivo(i.pCredSN))
            credito();
        break;
    default:
        break;
    }
}
