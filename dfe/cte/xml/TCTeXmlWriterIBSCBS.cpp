// The IBS and CBS of the tax reform, inside imp from layout 4.00.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "platform/util/Texto.h"

namespace cte {

// Returns nullptr when no CST is set or cClassTrib is empty. isEmpty is applied without
// kv::aparar, so a whitespace-only cClassTrib counts as filled here. The children are CST,
// cClassTrib, optional indDoacao, optional gIBSCBS and optional gEstornoCred, in that order.
TRURoXmlNodePtr TCTeXmlWriter::GerarIBSCBS(const TIBSCBS &IBSCBS)
{
    if (IBSCBS.CST == cstibsNenhum || IBSCBS.cClassTrib.isEmpty())
        return nullptr;
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("IBSCBS"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#1"), QStringLiteral("CST"), 3, 3, 1,
                              CSTIBSCBSToStr(IBSCBS.CST), QStringLiteral("Código da situação tributária")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#2"), QStringLiteral("cClassTrib"), 6, 6, 1, IBSCBS.cClassTrib,
                              QStringLiteral("Código de Classificação Tributária do IBS e CBS")));
    // Written as the literal "1" only for indExSim. Any other value leaves the field out.
    if (IBSCBS.indDoacao == indExSim)
        e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#3"), QStringLiteral("indDoacao"), 1, 1, 0,
                                  QStringLiteral("1"), QStringLiteral("Informar quando doação")));
    // The values group belongs to the full-rate situation of every model and
    // to the one reduced situation each model may use.
    const bool cheio = IBSCBS.CST == cstibs000;
    // Traces: moCTeOS with CST 222 gets the values group, while moCTe with 222 does not. moCTe
    // with 200 gets it, and moGTVe never gets it, whatever the CST.
    bool valores = false;
    if (ModeloDF == moCTeOS)
        valores = cheio || IBSCBS.CST == cstibs222;
    else if (ModeloDF != moGTVe)
        valores = cheio || IBSCBS.CST == cstibs200;
    if (valores)
        e->AppendChild(GerarGIBSCBS(IBSCBS.gIBSCBS));
    // Written when either amount is positive. A negative or zero pair leaves the group out.
    if (IBSCBS.gEstornoCred.vIBSEstCred > 0 || IBSCBS.gEstornoCred.vCBSEstCred > 0)
        e->AppendChild(GerarGEstornoCred(IBSCBS.gEstornoCred));
    return e;
}

// The children follow the append order: vBC, gIBSUF, gIBSMun, vIBS, gCBS, then the optional
// regular-taxation group and the optional government-purchase group.
TRURoXmlNodePtr TCTeXmlWriter::GerarGIBSCBS(const TgIBSCBS &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gIBSCBS"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#4"), QStringLiteral("vBC"), 1, 15, 1, g.vBC,
                              QStringLiteral("Valor da BC do ICMS")));
    e->AppendChild(GerarGIBSUF(g.gIBSUF));
    e->AppendChild(GerarGIBSMun(g.gIBSMun));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#26a"), QStringLiteral("vIBS"), 1, 15, 1, g.vIBS,
                              QStringLiteral("Valor da IBS")));
    e->AppendChild(GerarGCBS(g.gCBS));
    // gTribRegular is written only when a regular CST is set. Its fields are not checked for
    // content here.
    if (g.gTribRegular.CSTReg != cstibsNenhum)
        e->AppendChild(GerarGTribRegular(g.gTribRegular));
    // The government-purchase group needs both a positive IBS UF rate and a government entity type
    // in ide.gCompraGov. Either one alone is not enough.
    if (g.gTribCompraGov.pAliqIBSUF > 0 && CTe->ide.gCompraGov.tpEnteGov != tegNenhum)
        e->AppendChild(GerarGTribCompraGov(g.gTribCompraGov));
    return e;
}

// Builds a tax group from its rate field and its optional gDif, gDevTrib and gRed subgroups, in
// that order. Callers append their value field only after this returns, so the value always
// follows the subgroups.
TRURoXmlNodePtr TCTeXmlWriter::gerarAliquotaIBSCBS(const QString &Tag, const QString &TagAliquota, const QString &ID,
                                                   const QString &Descricao, double Aliquota, const TgDif &Dif,
                                                   const TgDevTrib &DevTrib, const TgRed &Red)
{
    TRURoXmlNodePtr e = CreateElement(Tag);
    e->AppendChild(GerarCampo(fcDecimal4, ID, TagAliquota, 1, 7, 1, Aliquota, Descricao));
    // gDif requires a positive pDif, and gDevTrib a positive vDevTrib. vDif and pDevTrib alone do
    // not trigger their groups.
    if (Dif.pDif > 0)
        e->AppendChild(GerarGDif(Dif));
    if (DevTrib.vDevTrib > 0)
        e->AppendChild(GerarGDevTrib(DevTrib));
    // A government purchase with a reduction reports it in every group.
    if (Red.pRedAliq > 0 || Red.pAliqEfet > 0 || CTe->ide.gCompraGov.pRedutor > 0)
        e->AppendChild(GerarGRed(Red));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGIBSUF(const TgIBSUFValores &g)
{
    TRURoXmlNodePtr e = gerarAliquotaIBSCBS(QStringLiteral("gIBSUF"), QStringLiteral("pIBSUF"), QStringLiteral("#6"),
                                            QStringLiteral("Alíquota do IBS de competência das UF"), g.pIBSUF, g.gDif,
                                            g.gDevTrib, g.gRed);
    // The UF value is appended after the helper returns, so it comes after any gDif, gDevTrib or
    // gRed subgroup.
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSUF"), 1, 15, 1, g.vIBSUF,
                              QStringLiteral("Valor do IBS de competência da UF")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGIBSMun(const TgIBSMunValores &g)
{
    TRURoXmlNodePtr e = gerarAliquotaIBSCBS(QStringLiteral("gIBSMun"), QStringLiteral("pIBSMun"), QStringLiteral("#6"),
                                            QStringLiteral("Alíquota do IBS de competência do Município"), g.pIBSMun,
                                            g.gDif, g.gDevTrib, g.gRed);
    // Like the UF group, the municipal value follows the optional subgroups from
    // gerarAliquotaIBSCBS.
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#23"), QStringLiteral("vIBSMun"), 1, 15, 1, g.vIBSMun,
                              QStringLiteral("Valor do IBS de competência do Município")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGCBS(const TgCBSValores &g)
{
    TRURoXmlNodePtr e = gerarAliquotaIBSCBS(QStringLiteral("gCBS"), QStringLiteral("pCBS"), QStringLiteral("#44"),
                                            QStringLiteral("Alíquota da CBS"), g.pCBS, g.gDif, g.gDevTrib, g.gRed);
    // gALCZFMCBS goes between the shared subgroups and vCBS. It is written when either its
    // effective rate or its value is positive.
    if (g.gALCZFMCBS.pAliqEfetRegCBS > 0 || g.gALCZFMCBS.vTribRegCBS > 0)
        e->AppendChild(GerarGALCZFMCBS(g.gALCZFMCBS));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#61"), QStringLiteral("vCBS"), 1, 15, 1, g.vCBS,
                              QStringLiteral("Valor da CBS")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGDif(const TgDif &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gDif"));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#10"), QStringLiteral("pDif"), 1, 7, 1, g.pDif,
                              QStringLiteral("Percentual de diferimento")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#11"), QStringLiteral("vDif"), 1, 15, 1, g.vDif,
                              QStringLiteral("Valor do Diferimento")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGDevTrib(const TgDevTrib &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gDevTrib"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#12"), QStringLiteral("pDevTrib"), 1, 15, 0, g.pDevTrib,
                              QStringLiteral("Percentual de devolução do IBS")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#13"), QStringLiteral("vDevTrib"), 1, 15, 1, g.vDevTrib,
                              QStringLiteral("Valor do tributo devolvido")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGRed(const TgRed &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gRed"));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#15"), QStringLiteral("pRedAliq"), 1, 7, 1, g.pRedAliq,
                              QStringLiteral("Percentual da redução de alíquota")));
    e->AppendChild(GerarCampo(
        fcDecimal4, QStringLiteral("#16"), QStringLiteral("pAliqEfet"), 1, 7, 1, g.pAliqEfet,
        QStringLiteral("Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo")));
    return e;
}

TRURoXmlNodePtr TCTeXmlWriter::GerarGALCZFMCBS(const TgALCZFMCBS &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gALCZFMCBS"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("UB66b"), QStringLiteral("tpALCZFMCBS"), 1, 1, 1,
                              tpALCZFMCBSToStr(g.tpALCZFMCBS),
                              QStringLiteral("Tipo de aplicação da alíquota zero da CBS")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("UB66c"), QStringLiteral("nProcSuframa"), 8, 12, 0,
                              g.nProcSuframa,
                              QStringLiteral("Número do processo na Suframa para o item comercializado")));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("UB66d"), QStringLiteral("pAliqEfetRegCBS"), 1, 7, 1,
                              g.pAliqEfetRegCBS, QStringLiteral("Percentual efetivo sem a redução")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("UB66e"), QStringLiteral("vTribRegCBS"), 1, 15, 1,
                              g.vTribRegCBS, QStringLiteral("Valor efetivo sem a redução")));
    return e;
}

// Rate and value alternate for UF, municipality and CBS, with rates in fcDecimal4 and values in
// fcDecimal2. The two descriptions are built once and shared by the three pairs.
TRURoXmlNodePtr TCTeXmlWriter::GerarGTribRegular(const TgTribRegular &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gTribRegular"));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#56"), QStringLiteral("CSTReg"), 3, 3, 1,
                              CSTIBSCBSToStr(g.CSTReg), QStringLiteral("Código da situação tributária")));
    e->AppendChild(GerarCampo(fcTexto, QStringLiteral("#57"), QStringLiteral("cClassTribReg"), 6, 6, 1,
                              g.cClassTribReg, QStringLiteral("Código de Classificação Tributária do IBS e CBS")));
    const QString aliquota = QStringLiteral("Valor da alíquota");
    const QString tributo = QStringLiteral("Valor do Tributo");
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#58"), QStringLiteral("pAliqEfetRegIBSUF"), 1, 7, 1,
                              g.pAliqEfetRegIBSUF, aliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#59"), QStringLiteral("vTribRegIBSUF"), 1, 15, 1,
                              g.vTribRegIBSUF, tributo));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#60"), QStringLiteral("pAliqEfetRegIBSMun"), 1, 7, 1,
                              g.pAliqEfetRegIBSMun, aliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#61"), QStringLiteral("vTribRegIBSMun"), 1, 15, 1,
                              g.vTribRegIBSMun, tributo));
    e->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("#62"), QStringLiteral("pAliqEfetRegCBS"), 1, 7, 1,
                              g.pAliqEfetRegCBS, aliquota));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#63"), QStringLiteral("vTribRegCBS"), 1, 15, 1,
                              g.vTribRegCBS, tributo));
    return e;
}

// Every field in this group receives the same id string "#1". Rates use fcDecimal4 and values
// fcDecimal2.
TRURoXmlNodePtr TCTeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov &g)
{
    const QString id = QStringLiteral("#1");
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gTribCompraGov"));
    e->AppendChild(GerarCampo(fcDecimal4, id, QStringLiteral("pAliqIBSUF"), 1, 7, 1, g.pAliqIBSUF,
                              QStringLiteral("Aliquota do IBS UF")));
    e->AppendChild(GerarCampo(fcDecimal2, id, QStringLiteral("vTribIBSUF"), 1, 15, 1, g.vTribIBSUF,
                              QStringLiteral("Valor da Tributação do IBS UF")));
    e->AppendChild(GerarCampo(fcDecimal4, id, QStringLiteral("pAliqIBSMun"), 1, 7, 1, g.pAliqIBSMun,
                              QStringLiteral("Aliquota do IBS Municipal")));
    e->AppendChild(GerarCampo(fcDecimal2, id, QStringLiteral("vTribIBSMun"), 1, 15, 1, g.vTribIBSMun,
                              QStringLiteral("Valor da Tributação do IBS Municipal")));
    e->AppendChild(GerarCampo(fcDecimal4, id, QStringLiteral("pAliqCBS"), 1, 7, 1, g.pAliqCBS,
                              QStringLiteral("Aliquota do CBS")));
    e->AppendChild(GerarCampo(fcDecimal2, id, QStringLiteral("vTribCBS"), 1, 15, 1, g.vTribCBS,
                              QStringLiteral("Valor da Tributação do CBS")));
    return e;
}

// Both amounts are written once the caller sees either one positive. For example, vIBSEstCred 10
// and vCBSEstCred 0 produce both fields, the CBS one as zero.
TRURoXmlNodePtr TCTeXmlWriter::GerarGEstornoCred(const TgEstornoCred &g)
{
    TRURoXmlNodePtr e = CreateElement(QStringLiteral("gEstornoCred"));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#1"), QStringLiteral("vIBSEstCred"), 1, 15, 1,
                              g.vIBSEstCred, QStringLiteral("Valor do IBS a ser estornado")));
    e->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("#1"), QStringLiteral("vCBSEstCred"), 1, 15, 1,
                              g.vCBSEstCred, QStringLiteral("Valor do CBS a ser estornado")));
    return e;
}

} // namespace cte
