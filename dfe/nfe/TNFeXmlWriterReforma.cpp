// The groups of the tax reform: gCompraGov and gPagAntecipado in ide, IS,
// IBSCBS and DFeReferenciado of an item, and the totals ISTot and
// IBSCBSTot. Every value here is a double; "informed" means above zero.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/NFeXmlWriterInterno.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/Datas.h"
#include "platform/util/Texto.h"

using kv::nfexml::conteudoInvalido;
using kv::nfexml::exigidoPeloSchema;
using kv::nfexml::naoAceitoPeloSchema;

namespace {

// Builds the tax-reform XML groups of an NF-e: the government-purchase and advance-payment groups
// of ide, each item's IS, IBSCBS and DFeReferenciado groups, and the ISTot and IBSCBSTot totals.
// Each Gerar method creates an element with CreateElement and fills it through nxrValor, nxrTaxa
// and nxrTexto, which hand every field to GerarCampo. It returns nullptr when its group is not to
// be written. Optional subgroups are chosen by the CST, by the document model and by nxrAlgum,
// which counts a value as informed only when it is above zero. Fields the schema rejects or
// requires are still written, but RegistrarAlerta flags them. GerarIBSCBS sets TemGrupoIBSCBS and
// GerarIBSCBSTot reads it, so the items must be generated before the totals.
const QString nxrDescCST = QStringLiteral("Código da situação tributária ");
const QString nxrDescClassTrib = QStringLiteral("Código de Classificação Tributária do IBS e CBS");
const QString nxrDescDif = QStringLiteral("Valor do Diferimento");
const QString nxrDescDevTrib = QStringLiteral("Valor do tributo devolvido");
const QString nxrDescVIBS = QStringLiteral("Valor da IBS");
const QString nxrDescVCBS = QStringLiteral("Valor da CBS");
const QString nxrDescCondSus = QStringLiteral("Valor do Crédito Presumido em condição suspensiva.");

// Returns true as soon as one value is above zero. An empty list, zeros, negatives and NaN all
// give false. For example, {0, -1} counts as not informed, while {0, 0.01} counts as informed.
bool nxrAlgum(std::initializer_list<double> valores)
{
    for (double v : valores) {
        if (v > 0)
            return true;
    }
    return false;
}

// A month written as year and month; empty for no date.
QString nxrMes(const QDateTime &mes)
{
    // kv::ehDataZero marks the no-date case. Any other date becomes the seven characters yyyy-MM,
    // which the competApur rows expect with length exactly 7.
    return kv::ehDataZero(mes) ? QString() : mes.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

// The rows of this file: two-decimal values (length 1-15 unless said) and
// four-decimal rates (length 1-7), written even when zero unless the
// occurrence says otherwise.
static void nxrValor(TNFeXmlWriter &w, TRURoXmlNode *g, const char *id, const char *tag, double v,
                     const QString &descricao, int max = 15)
{
    // The minimum length is 1 and the occurrence is fixed at 1; only the maximum varies. For
    // example, pIS passes 5, which fits 12.50, and vIBSEstCred passes 7. The id and tag pass
    // through kv::nfexml::textoDaTabela before GerarCampo.
    g->AppendChild(w.GerarCampo(fcDecimal2, kv::nfexml::textoDaTabela(id), kv::nfexml::textoDaTabela(tag), 1, max, 1, v,
                                descricao));
}

static void nxrTaxa(TNFeXmlWriter &w, TRURoXmlNode *g, const char *id, const char *tag, double v,
                    const QString &descricao, int ocorrencias = 1, int max = 7)
{
    // Unlike nxrValor, the occurrence can be lowered here. pISEspec passes 0 to make the field
    // optional; every other caller keeps the default of 1.
    g->AppendChild(
        w.GerarCampo(fcDecimal4, kv::nfexml::textoDaTabela(id), kv::nfexml::textoDaTabela(tag), 1, max, ocorrencias, v,
                     descricao));
}

static void nxrTexto(TNFeXmlWriter &w, TRURoXmlNode *g, const char *id, const char *tag, int min, int max,
                     int ocorrencias, const QString &v, const QString &descricao = QString())
{
    // The caller gives both length bounds, so a 44-character access key passes 44 and 44. The
    // description defaults to an empty text, as in the two competApur rows.
    g->AppendChild(
        w.GerarCampo(fcTexto, kv::nfexml::textoDaTabela(id), kv::nfexml::textoDaTabela(tag), min, max, ocorrencias, v,
                     descricao));
}

static bool nxrCompraGovernamental(const TNFe &n)
{
    // A purchase counts as governmental only when both the entity type and the operation type are
    // set. If either is left at its Nenhum value, gCompraGov, gTribCompraGov and the forced gRed
    // are all turned off.
    return n.ide.gCompraGov.tpEnteGov != tegNenhum && n.ide.gCompraGov.tpOperGov != togNenhum;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCompraGov()
{
    const TgCompraGov &c = NFe->ide.gCompraGov;
    // Returns nullptr unless nxrCompraGovernamental holds. When the group is written, pRedutor
    // appears even at zero.
    if (!nxrCompraGovernamental(*NFe))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gCompraGov"));
    nxrTexto(*this, g.get(), "BB02", "tpEnteGov", 1, 1, 1, tpEnteGovToStr(c.tpEnteGov),
             QStringLiteral("Tipo de Ente governamental"));
    nxrTaxa(*this, g.get(), "BB03", "pRedutor", c.pRedutor,
            QStringLiteral("Percentual de redução de aliquota em compra governamental"));
    nxrTexto(*this, g.get(), "BB04", "tpOperGov", 1, 1, 1, tpOperGovToStr(c.tpOperGov),
             QStringLiteral("Tipo de Operação com o ente governamental"));
    const QString descAnt = QStringLiteral("Chave de acesso do documento fiscal anterior");
    // Each reference key becomes its own 44-character refDFeAnt row, in collection order.
    for (const TDFErefCollectionItem &ref : c.refDFeAnt)
        nxrTexto(*this, g.get(), "BB05", "refDFeAnt", 44, 44, 1, ref.chave, descAnt);
    // The keys stay in the output. One alert covers the whole list, not one per key, and records
    // that the schema does not accept refDFeAnt.
    if (!c.refDFeAnt.IsEmpty())
        RegistrarAlerta(QStringLiteral("BB05"), QStringLiteral("refDFeAnt"), descAnt, naoAceitoPeloSchema());
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGPagAntecipado()
{
    const TDFErefCollection &lista = NFe->ide.gPagAntecipado.refNFe;
    // An empty reference list means no gPagAntecipado group at all.
    if (lista.IsEmpty())
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gPagAntecipado"));
    for (const TDFErefCollectionItem &ref : lista)
        nxrTexto(*this, g.get(), "BC02", "refNFe", 44, 44, 1, ref.chave,
                 QStringLiteral("Chave de acesso das NF-e referenciadas"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIS(int Item)
{
    const TgIS &is = ItemDet(Item).imposto.IS;
    // Unlike GerarIBSCBS, this method always returns a group, and CSTIS and cClassTribIS come
    // first in every case.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("IS"));
    TRURoXmlNode *e = g.get();
    nxrTexto(*this, e, "UB03", "CSTIS", 3, 3, 1, is.CSTIS, nxrDescCST);
    nxrTexto(*this, e, "UB04", "cClassTribIS", 6, 6, 1, is.cClassTribIS,
             QStringLiteral("Código de Classificação Tributária do Imposto Seletivo"));
    // The group stops after the two codes when no base, rate, quantity or value is above zero and
    // there is no unit. pISEspec and adRemIS are not tested, so either one alone does not keep the
    // rest.
    if (!nxrAlgum({is.vBCIS, is.pIS, is.qTrib, is.vIS}) && is.uTrib.isEmpty())
        return g;
    nxrValor(*this, e, "UB06", "vBCIS", is.vBCIS, QStringLiteral("Valor da Base de Cálculo do Imposto Seletivo"));
    // The rate takes two decimals and at most 5 characters, for example 12.50.
    nxrValor(*this, e, "UB07", "pIS", is.pIS, QStringLiteral("Alíquota do Imposto Seletivo"), 5);
    // The schema names the per-unit rate pISEspec; a document read with it
    // gets it back, beside the layout's adRemIS.
    nxrTaxa(*this, e, "UB08", "pISEspec", is.pISEspec, QStringLiteral("Alíquota específica por unidade de medida"),
            0);
    // adRemIS goes through gerarCampoForaDoSchema under the same id UB08 as pISEspec, with two
    // decimals and length 1 to 5.
    e->AppendChild(kv::nfexml::gerarCampoForaDoSchema(
        *this, fcDecimal2, QStringLiteral("UB08"), QStringLiteral("adRemIS"), 1, 5, is.adRemIS,
        QStringLiteral("Alíquota específica por unidade de medida apropriada")));
    // The unit and quantity pair is written when either side is present. For example, a qTrib of 3
    // with an empty uTrib still writes both rows.
    if (!is.uTrib.isEmpty() || is.qTrib > 0) {
        const QString descQTrib = QStringLiteral("Quantidade Tributável");
        nxrTexto(*this, e, "UB09", "uTrib", 1, 6, 1, is.uTrib, QStringLiteral("Unidade Tributável"));
        TRURoXmlNodePtr qTrib =
            GerarCampo(fcDecimal4, QStringLiteral("UB10"), QStringLiteral("qTrib"), 1, 15, 0, is.qTrib, descQTrib);
        // The schema takes the unit only together with its quantity.
        if (!qTrib)
            RegistrarAlerta(QStringLiteral("UB10"), QStringLiteral("qTrib"), descQTrib, exigidoPeloSchema());
        e->AppendChild(std::move(qTrib));
    }
    // vIS closes the group and is written even at zero once the value rows have been reached.
    nxrValor(*this, e, "UB11", "vIS", is.vIS, QStringLiteral("Valor do Imposto Seletivo"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIBSCBS(int Item)
{
    const TIBSCBS &t = ItemDet(Item).imposto.IBSCBS;
    // Without a CST or a classification code, no IBSCBS group is produced and TemGrupoIBSCBS is
    // left as it was.
    if (t.CST == cstibsNenhum || t.cClassTrib.isEmpty())
        return nullptr;
    // Set only past the early return. GerarIBSCBSTot reads this flag, so every item must be
    // generated before the totals for IBSCBSTot to appear.
    TemGrupoIBSCBS = true;
    // Model 55 gates the subgroups of CST 515, 550, 830, 800 and 811, and the forced gEstornoCred
    // below. Any other model skips them.
    const bool nfe = NFe->ide.mod == 55;

    TRURoXmlNodePtr g = CreateElement(QStringLiteral("IBSCBS"));
    nxrTexto(*this, g.get(), "UB12", "CST", 3, 3, 1, CSTIBSCBSToStr(t.CST), nxrDescCST);
    nxrTexto(*this, g.get(), "UB13", "cClassTrib", 6, 6, 1, t.cClassTrib, nxrDescClassTrib);
    // indDoacao appears only for indExSim, and then always carries the text 1 with occurrence 0.
    if (t.indDoacao == indExSim)
        nxrTexto(*this, g.get(), "#3", "indDoacao", 1, 1, 0, QStringLiteral("1"),
                 QStringLiteral("Informar quando doação"));

    // The CST picks at most one main subgroup. 000, 200, 220 and 510 always get gIBSCBS, while
    // 515, 550 and 830 get it only on model 55. 620 gets gIBSCBSMono. 800 gets gTransfCred and 811
    // gets gAjusteCompet, both only on model 55. Every other CST gets none.
    switch (t.CST) {
    case cstibs000:
    case cstibs200:
    case cstibs220:
    case cstibs510:
        g->AppendChild(GerarGIBSCBS(t.gIBSCBS));
        break;
    case cstibs515:
    case cstibs550:
    case cstibs830:
        if (nfe)
            g->AppendChild(GerarGIBSCBS(t.gIBSCBS));
        break;
    case cstibs620:
        g->AppendChild(GerarGIBSCBSMono(t.gIBSCBSMono));
        break;
    case cstibs800:
        if (nfe)
            g->AppendChild(GerarGTransfCred(t.gTransfCred));
        break;
    case cstibs811:
        if (nfe)
            g->AppendChild(GerarGAjusteCompet(t.gAjusteCompet));
        break;
    default:
        break;
    }

    // A debit note of kind 07 reverses credits, so it carries the group
    // even with zero values.
    if (nxrAlgum({t.gEstornoCred.vIBSEstCred, t.gEstornoCred.vCBSEstCred}) ||
        (nfe && NFe->ide.tpNFDebito == tnd07))
        g->AppendChild(GerarGEstornoCred(t.gEstornoCred));
    // The operation's presumed credit takes precedence. When cCredPres is set, the Free Trade Zone
    // credit group is not written, even if its type is filled.
    if (t.gCredPresOper.cCredPres != cpNenhum)
        g->AppendChild(GerarGCredPresOper(t.gCredPresOper));
    else if (t.gCredPresIBSZFM.tpCredPresIBSZFM != tcpNenhum)
        g->AppendChild(GerarGCredPresIBSZFM(t.gCredPresIBSZFM));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSCBS(const TgIBSCBS &t)
{
    // Children are appended in layout order: vBC, gIBSUF, gIBSMun, vIBS, gCBS, then the optional
    // regular and government-purchase groups. Reordering these calls reorders the XML.
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gIBSCBS"));
    nxrValor(*this, g.get(), "UB16", "vBC", t.vBC, QStringLiteral("Valor da Base de Cálculo do IBS e da CBS"));
    g->AppendChild(GerarGIBSUF(t.gIBSUF));
    g->AppendChild(GerarGIBSMun(t.gIBSMun));
    nxrValor(*this, g.get(), "UB35", "vIBS", t.vIBS, nxrDescVIBS);
    g->AppendChild(GerarGCBS(t.gCBS));
    // gTribRegular appears only when a regular CST was chosen.
    if (t.gTribRegular.CSTReg != cstibsNenhum)
        g->AppendChild(GerarGTribRegular(t.gTribRegular));
    // This uses the same government-purchase test as gCompraGov in ide, so the two groups appear
    // together.
    if (nxrCompraGovernamental(*NFe))
        g->AppendChild(GerarGTribCompraGov(t.gTribCompraGov));
    return g;
}

// gIBSUF, gIBSMun and gCBS: the rate, the deferral, the returned tax and
// the reduction when informed (a government purchase always reduces), and
// the value; gCBS carries the Free Trade Zone group before its value.
static TRURoXmlNodePtr nxrGrupoTributo(TNFeXmlWriter &w, const char *elemento, const char *idTaxa,
                                       const char *tagTaxa, const QString &descTaxa, double taxa, const TgDif &dif,
                                       const TgDevTrib &devTrib, const TgRed &red, const TgALCZFMCBS *zfm,
                                       const char *idValor, const char *tagValor, const QString &descValor,
                                       double valor)
{
    // Each subgroup is tested on its own trigger field. For example, pDif 0 with vDif 10 writes no
    // gDif, since only pDif is checked. Likewise, vDevTrib 5 writes gDevTrib whatever pDevTrib
    // holds.
    TRURoXmlNodePtr g = w.CreateElement(QLatin1StringView(elemento));
    nxrTaxa(w, g.get(), idTaxa, tagTaxa, taxa, descTaxa);
    if (dif.pDif > 0)
        g->AppendChild(w.GerarGDif(dif));
    if (devTrib.vDevTrib > 0)
        g->AppendChild(w.GerarGDevTrib(devTrib));
    // A government purchase forces gRed, so gIBSUF, gIBSMun and gCBS all carry it then, even with
    // zero rates.
    if (nxrAlgum({red.pRedAliq, red.pAliqEfet}) || nxrCompraGovernamental(*w.NFe))
        g->AppendChild(w.GerarGRed(red));
    // Only gCBS passes a gALCZFMCBS pointer. gIBSUF and gIBSMun pass nullptr, so this test is
    // false for them.
    if (zfm && nxrAlgum({zfm->pAliqEfetRegCBS, zfm->vTribRegCBS}))
        g->AppendChild(w.GerarGALCZFMCBS(*zfm));
    nxrValor(w, g.get(), idValor, tagValor, valor, descValor);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSUF(const TgIBSUF &t)
{
    // Both IBS groups share the rate id UB18 and the value id UB35.
    return nxrGrupoTributo(*this, "gIBSUF", "UB18", "pIBSUF", QStringLiteral("Alíquota do IBS de competência das UF"),
                           t.pIBSUF, t.gDif, t.gDevTrib, t.gRed, nullptr, "UB35", "vIBSUF",
                           QStringLiteral("Valor do IBS de competência da UF"), t.vIBSUF);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSMun(const TgIBSMun &t)
{
    return nxrGrupoTributo(*this, "gIBSMun", "UB18", "pIBSMun",
                           QStringLiteral("Alíquota do IBS de competência do Município"), t.pIBSMun, t.gDif,
                           t.gDevTrib, t.gRed, nullptr, "UB35", "vIBSMun",
                           QStringLiteral("Valor do IBS de competência do Município"), t.vIBSMun);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCBS(const TgCBS &t)
{
    // gCBS is the only caller that passes the Free Trade Zone group, which places gALCZFMCBS
    // between gRed and vCBS.
    return nxrGrupoTributo(*this, "gCBS", "UB61", "pCBS", QStringLiteral("Alíquota da CBS"), t.pCBS, t.gDif,
                           t.gDevTrib, t.gRed, &t.gALCZFMCBS, "UB83", "vCBS", nxrDescVCBS, t.vCBS);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGDif(const TgDif &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gDif"));
    // Called only when pDif is above zero. vDif is written even at zero.
    nxrTaxa(*this, g.get(), "UB22", "pDif", t.pDif, QStringLiteral("Percentual do diferimento"));
    nxrValor(*this, g.get(), "UB23", "vDif", t.vDif, nxrDescDif);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGDevTrib(const TgDevTrib &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gDevTrib"));
    const QString descPDevTrib = QStringLiteral("Percentual de devolução do IBS");
    nxrTaxa(*this, g.get(), "#1", "pDevTrib", t.pDevTrib, descPDevTrib);
    // pDevTrib stays in the output, and the alert records that the schema does not accept it.
    // vDevTrib is written without an alert.
    RegistrarAlerta(QStringLiteral("#1"), QStringLiteral("pDevTrib"), descPDevTrib, naoAceitoPeloSchema());
    nxrValor(*this, g.get(), "#2", "vDevTrib", t.vDevTrib, nxrDescDevTrib);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGRed(const TgRed &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gRed"));
    // Both rates are written even at zero, which is what happens when a government purchase forces
    // gRed.
    nxrTaxa(*this, g.get(), "UB27", "pRedAliq", t.pRedAliq, QStringLiteral("Percentual da redução de alíquota"));
    nxrTaxa(*this, g.get(), "UB28", "pAliqEfet", t.pAliqEfet,
            QStringLiteral("Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGALCZFMCBS(const TgALCZFMCBS &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gALCZFMCBS"));
    // The alert is raised every time the group is written, before any of its fields.
    RegistrarAlerta(QStringLiteral("UB66a"), QStringLiteral("gALCZFMCBS"),
                    QStringLiteral("Grupo de alíquota zero da CBS nas áreas de livre comércio e na Zona Franca"),
                    naoAceitoPeloSchema());
    nxrTexto(*this, g.get(), "UB66b", "tpALCZFMCBS", 1, 1, 1, tpALCZFMCBSToStr(t.tpALCZFMCBS),
             QStringLiteral("Tipo de aplicação da alíquota zero da CBS"));
    // The process number is optional and has 8 to 12 characters when present.
    nxrTexto(*this, g.get(), "UB66c", "nProcSuframa", 8, 12, 0, t.nProcSuframa,
             QStringLiteral("Número do processo na Suframa para o item comercializado"));
    nxrTaxa(*this, g.get(), "UB66d", "pAliqEfetRegCBS", t.pAliqEfetRegCBS,
            QStringLiteral("Percentual efetivo sem a redução"));
    nxrValor(*this, g.get(), "UB66e", "vTribRegCBS", t.vTribRegCBS, QStringLiteral("Valor efetivo sem a redução"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGTribRegular(const TgTribRegular &t)
{
    const QString descAliquota = QStringLiteral("Valor da alíquota");
    const QString descTributo = QStringLiteral("Valor do Tributo");
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gTribRegular"));
    TRURoXmlNode *e = g.get();
    // Repeats the CST and classification pattern of the item's own group. It then writes rate and
    // value for the UF IBS, the municipal IBS and the CBS, with descAliquota on every rate and
    // descTributo on every value.
    nxrTexto(*this, e, "#56", "CSTReg", 3, 3, 1, CSTIBSCBSToStr(t.CSTReg), nxrDescCST);
    nxrTexto(*this, e, "#57", "cClassTribReg", 6, 6, 1, t.cClassTribReg, nxrDescClassTrib);
    nxrTaxa(*this, e, "#58", "pAliqEfetRegIBSUF", t.pAliqEfetRegIBSUF, descAliquota);
    nxrValor(*this, e, "#59", "vTribRegIBSUF", t.vTribRegIBSUF, descTributo);
    nxrTaxa(*this, e, "#60", "pAliqEfetRegIBSMun", t.pAliqEfetRegIBSMun, descAliquota);
    nxrValor(*this, e, "#61", "vTribRegIBSMun", t.vTribRegIBSMun, descTributo);
    nxrTaxa(*this, e, "#62", "pAliqEfetRegCBS", t.pAliqEfetRegCBS, descAliquota);
    nxrValor(*this, e, "#63", "vTribRegCBS", t.vTribRegCBS, descTributo);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gTribCompraGov"));
    TRURoXmlNode *e = g.get();
    // All six rows are written, even at zero, whenever the purchase is governmental.
    nxrTaxa(*this, e, "#1", "pAliqIBSUF", t.pAliqIBSUF, QStringLiteral("Aliquota do IBS UF"));
    nxrValor(*this, e, "#1", "vTribIBSUF", t.vTribIBSUF, QStringLiteral("Valor da Tributação do IBS UF"));
    nxrTaxa(*this, e, "#1", "pAliqIBSMun", t.pAliqIBSMun, QStringLiteral("Aliquota do IBS Municipal"));
    nxrValor(*this, e, "#1", "vTribIBSMun", t.vTribIBSMun, QStringLiteral("Valor da Tributação do IBS Municipal"));
    nxrTaxa(*this, e, "#1", "pAliqCBS", t.pAliqCBS, QStringLiteral("Aliquota do CBS"));
    nxrValor(*this, e, "#1", "vTribCBS", t.vTribCBS, QStringLiteral("Valor da Tributação do CBS"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSCBSMono(const TgIBSCBSMono &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gIBSCBSMono"));
    // A quantity alone does not make a single-phase group appear.
    const TgMonoPadrao &padrao = t.gMonoPadrao;
    // Each of the four subgroups is written only when one of its rates or values is above zero.
    // vTotIBSMonoItem and vTotCBSMonoItem are always written, so an otherwise empty gIBSCBSMono
    // still holds the two totals.
    if (nxrAlgum({padrao.adRemIBS, padrao.adRemCBS, padrao.vIBSMono, padrao.vCBSMono}))
        g->AppendChild(GerarGMonoPadrao(padrao));
    const TgMonoReten &reten = t.gMonoReten;
    if (nxrAlgum({reten.adRemIBSReten, reten.vIBSMonoReten, reten.adRemCBSReten, reten.vCBSMonoReten}))
        g->AppendChild(GerarGMonoReten(reten));
    const TgMonoRet &ret = t.gMonoRet;
    if (nxrAlgum({ret.adRemIBSRet, ret.vIBSMonoRet, ret.adRemCBSRet, ret.vCBSMonoRet}))
        g->AppendChild(GerarGMonoRet(ret));
    const TgMonoDif &dif = t.gMonoDif;
    if (nxrAlgum({dif.pDifIBS, dif.vIBSMonoDif, dif.pDifCBS, dif.vCBSMonoDif}))
        g->AppendChild(GerarGMonoDif(dif));
    nxrValor(*this, g.get(), "UB104", "vTotIBSMonoItem", t.vTotIBSMonoItem,
             QStringLiteral("Total de IBS Monofásico."));
    nxrValor(*this, g.get(), "UB105", "vTotCBSMonoItem", t.vTotCBSMonoItem, QStringLiteral("Total da CBS Monofásica"));
    return g;
}

// The five tags of gMonoPadrao, gMonoReten and gMonoRet: an optional
// quantity, then rate and value of the IBS and of the CBS.
struct NxrMono
{
    const char *elemento;
    // Id, tag and description of the quantity row, which is written with occurrence 0 and four
    // decimals.
    const char *idQuantidade, *tagQuantidade, *descQuantidade;
    // idTaxa serves only the IBS rate; the CBS rate takes idTaxaCBS.
    const char *idTaxa, *tagTaxaIBS, *descTaxaIBS, *tagTaxaCBS, *descTaxaCBS;
    const char *idValor, *tagValorIBS, *descValorIBS, *tagValorCBS, *descValorCBS;
    // gMonoPadrao numbers each tag; the other two share one per kind.
    const char *idTaxaCBS, *idValorCBS;
};

// In both orders the quantity row goes first, as an optional four-decimal field of length 1 to 15.
static TRURoXmlNodePtr nxrGerarMono(TNFeXmlWriter &w, const NxrMono &m, double quantidade, double taxaIBS,
                                    double valorIBS, double taxaCBS, double valorCBS, bool taxasPrimeiro)
{
    TRURoXmlNodePtr g = w.CreateElement(QLatin1StringView(m.elemento));
    TRURoXmlNode *e = g.get();
    e->AppendChild(w.GerarCampo(fcDecimal4, QLatin1StringView(m.idQuantidade), QLatin1StringView(m.tagQuantidade), 1,
                                15, 0, quantidade, QString::fromUtf8(m.descQuantidade)));
    // The descriptions carry accented letters, so they are decoded with QString::fromUtf8. The
    // ASCII ids and tags go to nxrTaxa and nxrValor as they are.
    const auto taxa = [&](const char *id, const char *tag, double v, const char *desc) {
        nxrTaxa(w, e, id, tag, v, QString::fromUtf8(desc));
    };
    const auto valor = [&](const char *id, const char *tag, double v, const char *desc) {
        nxrValor(w, e, id, tag, v, QString::fromUtf8(desc));
    };
    if (taxasPrimeiro) {
        // Padrao: both rates, then both values.
        taxa(m.idTaxa, m.tagTaxaIBS, taxaIBS, m.descTaxaIBS);
        taxa(m.idTaxaCBS, m.tagTaxaCBS, taxaCBS, m.descTaxaCBS);
        valor(m.idValor, m.tagValorIBS, valorIBS, m.descValorIBS);
        valor(m.idValorCBS, m.tagValorCBS, valorCBS, m.descValorCBS);
    } else {
        // Reten and Ret: rate and value of the IBS, then of the CBS.
        taxa(m.idTaxa, m.tagTaxaIBS, taxaIBS, m.descTaxaIBS);
        valor(m.idValor, m.tagValorIBS, valorIBS, m.descValorIBS);
        taxa(m.idTaxaCBS, m.tagTaxaCBS, taxaCBS, m.descTaxaCBS);
        valor(m.idValorCBS, m.tagValorCBS, valorCBS, m.descValorCBS);
    }
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGMonoPadrao(const TgMonoPadrao &t)
{
    // A function-local static table, built once. The final true selects the rates-first order.
    static const NxrMono m = {"gMonoPadrao", "UB85", "qBCMono", "Quantidade tributada", "UB86", "adRemIBS",
                              "Alíquota ad rem do IBS", "adRemCBS", "Alíqutoa ad rem da CBS", "UB88", "vIBSMono",
                              "Valor do IBS monofásico", "vCBSMono", "Valor da CBS monofásica", "UB87", "UB89"};
    return nxrGerarMono(*this, m, t.qBCMono, t.adRemIBS, t.vIBSMono, t.adRemCBS, t.vCBSMono, true);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGMonoReten(const TgMonoReten &t)
{
    // The CBS rate and value reuse UB92 and UB93, and the final false selects the paired order.
    static const NxrMono m = {"gMonoReten", "UB91", "qBCMonoReten", "Quantidade tributada sujeita a retenção",
                              "UB92", "adRemIBSReten", "Alíquota ad rem do imposto sujeito a retenção",
                              "adRemCBSReten", "Alíquota ad rem do imposto sujeito a retenção", "UB93",
                              "vIBSMonoReten", "Valor do IBS monofásico sujeito a retenção", "vCBSMonoReten",
                              "Valor da CBS monofásica sujeita a retenção", "UB92", "UB93"};
    return nxrGerarMono(*this, m, t.qBCMonoReten, t.adRemIBSReten, t.vIBSMonoReten, t.adRemCBSReten,
                        t.vCBSMonoReten, false);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGMonoRet(const TgMonoRet &t)
{
    static const NxrMono m = {"gMonoRet", "UB91", "qBCMonoRet", "Quantidade tributada retida anteriormente", "UB92",
                              "adRemIBSRet", "Alíquota ad rem do imposto retido anteriormente", "adRemCBSRet",
                              "Alíquota ad rem do imposto retido anteriormente", "UB93", "vIBSMonoRet",
                              "Valor do IBS monofásico retido anteriormente", "vCBSMonoRet",
                              "Valor da CBS monofásica retida anteriormente", "UB92", "UB93"};
    return nxrGerarMono(*this, m, t.qBCMonoRet, t.adRemIBSRet, t.vIBSMonoRet, t.adRemCBSRet, t.vCBSMonoRet, false);
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGMonoDif(const TgMonoDif &t)
{
    const QString descPercentual = QStringLiteral("Percentual do diferimento do imposto monofásico");
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gMonoDif"));
    // gMonoDif has no quantity, so it is written directly instead of through nxrGerarMono. Both
    // rates share one description.
    nxrTaxa(*this, g.get(), "UB100", "pDifIBS", t.pDifIBS, descPercentual);
    nxrValor(*this, g.get(), "UB101", "vIBSMonoDif", t.vIBSMonoDif, QStringLiteral("Valor do IBS mono diferido."));
    nxrTaxa(*this, g.get(), "UB102", "pDifCBS", t.pDifCBS, descPercentual);
    nxrValor(*this, g.get(), "UB103", "vCBSMonoDif", t.vCBSMonoDif, QStringLiteral("Valor do CBS Mono diferido."));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGTransfCred(const TgTransfCred &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gTransfCred"));
    // Reached only for CST 800 on model 55. Both values appear even at zero.
    nxrValor(*this, g.get(), "UB85", "vIBS", t.vIBS, nxrDescVIBS);
    nxrValor(*this, g.get(), "UB86", "vCBS", t.vCBS, nxrDescVCBS);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGAjusteCompet(const TgAjusteCompet &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gAjusteCompet"));
    // competApur is the year-month text from nxrMes, exactly 7 characters long. An unset date
    // gives an empty text.
    nxrTexto(*this, g.get(), "UB112", "competApur", 7, 7, 1, nxrMes(t.competApur));
    nxrValor(*this, g.get(), "UB113", "vIBS", t.vIBS, nxrDescVIBS);
    nxrValor(*this, g.get(), "UB114", "vCBS", t.vCBS, nxrDescVCBS);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGEstornoCred(const TgEstornoCred &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gEstornoCred"));
    // The IBS value has always been held to seven characters.
    nxrValor(*this, g.get(), "#1", "vIBSEstCred", t.vIBSEstCred, QStringLiteral("Valor do IBS a ser estornado"), 7);
    // The CBS value keeps the default maximum of 15. GerarGEstornoCredTot also writes the total
    // group through this method.
    nxrValor(*this, g.get(), "#1", "vCBSEstCred", t.vCBSEstCred, QStringLiteral("Valor do CBS a ser estornado"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCredPresOper(const TgCredPresOper &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gCredPresOper"));
    nxrValor(*this, g.get(), "#1", "vBCCredPres", t.vBCCredPres,
             QStringLiteral("Valor da Base de Cálculo do Crédito Presumido da Operação "));
    nxrTexto(*this, g.get(), "#1", "cCredPres", 2, 2, 1, cCredPresToStr(t.cCredPres),
             QStringLiteral("Código de Classificação do Crédito Presumido"));
    // Each presumed-credit subgroup is driven by its own percentage. A zero pCredPres drops the
    // subgroup even when its values are filled.
    if (t.gIBSCredPres.pCredPres > 0)
        g->AppendChild(GerarGCredPres(t.gIBSCredPres, QStringLiteral("gIBSCredPres")));
    if (t.gCBSCredPres.pCredPres > 0)
        g->AppendChild(GerarGCredPres(t.gCBSCredPres, QStringLiteral("gCBSCredPres")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCredPres(const TgIBSCBSCredPres &t, const QString &Elemento)
{
    TRURoXmlNodePtr g = CreateElement(Elemento);
    nxrTaxa(*this, g.get(), "UB57", "pCredPres", t.pCredPres, QStringLiteral("Percentual do Crédito Presumido"));
    // The layout takes one of the two values: the suspended one wins.
    if (t.vCredPresCondSus > 0)
        nxrValor(*this, g.get(), "UB59", "vCredPresCondSus", t.vCredPresCondSus, nxrDescCondSus);
    else
        nxrValor(*this, g.get(), "UB58", "vCredPres", t.vCredPres, QStringLiteral("Valor do Crédito Presumido"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCredPresIBSZFM(const TCredPresIBSZFM &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gCredPresIBSZFM"));
    nxrTexto(*this, g.get(), "UB132", "competApur", 7, 7, 1, nxrMes(t.competApur));
    // The classification text may run from 1 to 15 characters.
    nxrTexto(*this, g.get(), "UB133", "tpCredPresIBSZFM", 1, 15, 1, TpCredPresIBSZFMToStr(t.tpCredPresIBSZFM),
             QStringLiteral("Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                            "presumido na ZFM"));
    nxrValor(*this, g.get(), "UB134", "vCredPresIBSZFM", t.vCredPresIBSZFM,
             QStringLiteral("Valor do crédito presumido calculado sobre o saldo devedor apurado"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarDFeReferenciado(int Item)
{
    const TDFeReferenciado &r = ItemDet(Item).DFeReferenciado;
    // The key is trimmed only for this emptiness test. The row below writes r.chaveAcesso as it
    // is.
    if (kv::aparar(r.chaveAcesso).isEmpty())
        return nullptr;
    const QString desc = QStringLiteral("Chave de acesso do DF-e referenciado");
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("DFeReferenciado"));
    nxrTexto(*this, g.get(), "VB02", "chaveAcesso", 44, 44, 1, r.chaveAcesso, desc);
    // A key that fails ValidarChave is still written; the failure only adds an alert.
    if (!ValidarChave(r.chaveAcesso))
        RegistrarAlerta(QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), desc, conteudoInvalido());
    // nItem is an optional integer of up to 3 digits.
    g->AppendChild(GerarCampo(fcInteiro, QStringLiteral("VB03"), QStringLiteral("nItem"), 1, 3, 0, r.nItem,
                              QStringLiteral("Numero do item")));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarISTot()
{
    const TISTot &t = NFe->total.ISTot;
    // The negated comparison also treats NaN as not informed.
    if (!(t.vIS > 0))
        return nullptr;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("ISTot"));
    nxrValor(*this, g.get(), "W35", "vIS", t.vIS, QStringLiteral("Valor Total do Imposto Seletivo"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarIBSCBSTot()
{
    // The total follows the items' groups, not its own values.
    if (!TemGrupoIBSCBS)
        return nullptr;
    const TIBSCBSTot &t = NFe->total.IBSCBSTot;
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("IBSCBSTot"));
    // vBCIBSCBS is always written once the group exists, even at zero.
    nxrValor(*this, g.get(), "W35", "vBCIBSCBS", t.vBCIBSCBS, QStringLiteral("Valor total da BC do IBS e da CBS"));
    const TgIBSTot &ibs = t.gIBS;
    // Each subgroup is written when any of its listed values is above zero, including the UF and
    // municipal deferral and returned-tax values. A total holding only zeros keeps just vBCIBSCBS.
    if (nxrAlgum({ibs.vIBS, ibs.vCredPres, ibs.vCredPresCondSus, ibs.gIBSUF.vDif, ibs.gIBSUF.vDevTrib,
                  ibs.gIBSMun.vDif, ibs.gIBSMun.vDevTrib}))
        g->AppendChild(GerarGIBSTot(ibs));
    const TgCBSTot &cbs = t.gCBS;
    if (nxrAlgum({cbs.vDif, cbs.vDevTrib, cbs.vCBS, cbs.vCredPres, cbs.vCredPresCondSus}))
        g->AppendChild(GerarGCBSTot(cbs));
    const TgMono &mono = t.gMono;
    if (nxrAlgum({mono.vIBSMono, mono.vCBSMono, mono.vIBSMonoReten, mono.vCBSMonoReten, mono.vIBSMonoRet,
                  mono.vCBSMonoRet}))
        g->AppendChild(GerarGMonoTot(mono));
    // The total credit reversal follows its own values only, not the model-55 debit-note rule that
    // forces the item group.
    if (nxrAlgum({t.gEstornoCred.vIBSEstCred, t.gEstornoCred.vCBSEstCred}))
        g->AppendChild(GerarGEstornoCredTot(t.gEstornoCred));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSTot(const TgIBSTot &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gIBS"));
    // The UF and municipal subgroups are always placed inside gIBS once GerarIBSCBSTot has decided
    // that the group is present.
    g->AppendChild(GerarGIBSUFTot(t.gIBSUF));
    g->AppendChild(GerarGIBSMunTot(t.gIBSMun));
    nxrValor(*this, g.get(), "W48", "vIBS", t.vIBS, nxrDescVIBS);
    nxrValor(*this, g.get(), "W48", "vCredPres", t.vCredPres, QStringLiteral("Valor do Crédito Presumido"));
    nxrValor(*this, g.get(), "W49", "vCredPresCondSus", t.vCredPresCondSus, nxrDescCondSus);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSUFTot(const TgIBSUFTot &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gIBSUF"));
    nxrValor(*this, g.get(), "W38", "vDif", t.vDif, nxrDescDif);
    nxrValor(*this, g.get(), "W39", "vDevTrib", t.vDevTrib, nxrDescDevTrib);
    nxrValor(*this, g.get(), "W41", "vIBSUF", t.vIBSUF, QStringLiteral("Valor do IBS de competência da UF"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGIBSMunTot(const TgIBSMunTot &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gIBSMun"));
    nxrValor(*this, g.get(), "W43", "vDif", t.vDif, nxrDescDif);
    nxrValor(*this, g.get(), "W44", "vDevTrib", t.vDevTrib, nxrDescDevTrib);
    nxrValor(*this, g.get(), "W46", "vIBSMun", t.vIBSMun, QStringLiteral("Valor do IBS de competência do Município"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGCBSTot(const TgCBSTot &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gCBS"));
    nxrValor(*this, g.get(), "W53", "vDif", t.vDif, nxrDescDif);
    nxrValor(*this, g.get(), "W54", "vDevTrib", t.vDevTrib, nxrDescDevTrib);
    nxrValor(*this, g.get(), "W56", "vCBS", t.vCBS, nxrDescVCBS);
    nxrValor(*this, g.get(), "W56a", "vCredPres", t.vCredPres, QStringLiteral("Valor total do crédito presumido"));
    nxrValor(*this, g.get(), "W56b", "vCredPresCondSus", t.vCredPresCondSus, nxrDescCondSus);
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGMonoTot(const TgMono &t)
{
    TRURoXmlNodePtr g = CreateElement(QStringLiteral("gMono"));
    TRURoXmlNode *e = g.get();
    nxrValor(*this, e, "W58", "vIBSMono", t.vIBSMono, QStringLiteral("Valor do IBS monofásico"));
    nxrValor(*this, e, "W59", "vCBSMono", t.vCBSMono, QStringLiteral("Valor da CBS monofásica"));
    nxrValor(*this, e, "W58", "vIBSMonoReten", t.vIBSMonoReten,
             QStringLiteral("Valor do IBS monofásico sujeito a retenção"));
    nxrValor(*this, e, "W59", "vCBSMonoReten", t.vCBSMonoReten,
             QStringLiteral("Valor total da CBS monofásica sujeita a retenção"));
    nxrValor(*this, e, "W58", "vIBSMonoRet", t.vIBSMonoRet,
             QStringLiteral("Valor do IBS monofásico retido anteriormente"));
    nxrValor(*this, e, "W59", "vCBSMonoRet", t.vCBSMonoRet,
             QStringLiteral("Valor da CBS monofásica retida anteriormente"));
    return g;
}

TRURoXmlNodePtr TNFeXmlWriter::GerarGEstornoCredTot(const TgEstornoCred &t)
{
    // The total reuses the item writer, so both carry the same tags and ids, and the same
    // seven-character limit on vIBSEstCred.
    return GerarGEstornoCred(t);
}
