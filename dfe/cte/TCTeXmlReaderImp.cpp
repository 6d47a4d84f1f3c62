// The service value (vPrest) and the taxes (imp): the seven ICMS forms,
// the ICMS shared with the destination state, the federal taxes and the
// IBS/CBS tree, whose elements are all found by their whole name.

#include "dfe/cte/TCTeXmlReader.h"

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/FilhosXml.h"
#include "dfe/cte/TCTe.h"

namespace cte {

// When vPrest is absent, v keeps every field, Comp included, because LerComp is never reached.
void TCTeXmlReader::LerVPrest(const TRURoXmlNode *no, TVPrest &v)
{
    if (!no)
        return;
    const FilhosXml g(no);
    v.vTPrest = Decimal(g.filho("vTPrest"));
    v.vRec = Decimal(g.filho("vRec"));
    LerComp(g, v.Comp);
}

// Empties Comp before appending, even when pai has no Comp child. Two Comp elements give two items
// in document order.
void TCTeXmlReader::LerComp(const FilhosXml &pai, TCompCollection &Comp)
{
    Comp.Clear();
    for (const TRURoXmlNode *no : pai.todos("Comp")) {
        const FilhosXml g(no);
        TCompCollectionItem &item = *Comp.New();
        item.xNome = Texto(g.filho("xNome"));
        item.vComp = Decimal(g.filho("vComp"));
    }
}

// vTotTrib, infAdFisco and vTotDFe are assigned on every present imp, absent ones giving 0 or the
// empty text. ICMSUFFim, infTribFed and the nested groups are assigned only when their element
// exists.
void TCTeXmlReader::LerImp(const TRURoXmlNode *no, TImp &imp)
{
    if (!no)
        return;
    const FilhosXml g(no);
    imp.vTotTrib = Decimal(g.filho("vTotTrib"));
    imp.infAdFisco = Texto(g.filho("infAdFisco"));
    LerICMS(g.filho("ICMS"), imp.ICMS);

    // An imp without ICMSUFFim keeps the ICMSUFFim values already in imp.
    if (const TRURoXmlNode *fim = g.filho("ICMSUFFim")) {
        const FilhosXml f(fim);
        TICMSUFFim &u = imp.ICMSUFFim;
        u.vBCUFFim = Decimal(f.filho("vBCUFFim"));
        u.pFCPUFFim = Decimal(f.filho("pFCPUFFim"));
        u.pICMSUFFim = Decimal(f.filho("pICMSUFFim"));
        u.pICMSInter = Decimal(f.filho("pICMSInter"));
        u.pICMSInterPart = Decimal(f.filho("pICMSInterPart"));
        u.vFCPUFFim = Decimal(f.filho("vFCPUFFim"));
        u.vICMSUFFim = Decimal(f.filho("vICMSUFFim"));
        u.vICMSUFIni = Decimal(f.filho("vICMSUFIni"));
    }

    if (const TRURoXmlNode *fed = g.filho("infTribFed")) {
        const FilhosXml f(fed);
        TinfTribFed &t = imp.infTribFed;
        t.vPIS = Decimal(f.filho("vPIS"));
        t.vCOFINS = Decimal(f.filho("vCOFINS"));
        t.vIR = Decimal(f.filho("vIR"));
        t.vINSS = Decimal(f.filho("vINSS"));
        t.vCSLL = Decimal(f.filho("vCSLL"));
    }

    // Looked up by whole name, so a prefixed IBSCBS element is not found and imp.IBSCBS stays as
    // it was.
    LerIBSCBS(g.filhoCompleto("IBSCBS"), imp.IBSCBS);
    imp.vTotDFe = Real(g.filho("vTotDFe"));
}

// Each ICMS form found fills its own member, and all forms except ICMS45 also set SituTrib from
// the element's name, not from the CST read inside it. For example, an ICMS90 holding CST "00"
// still gives cst90. If several forms are present, SituTrib ends as the last one tested in the
// order 00, 20, 45, 60, 90, OutraUF, SN.
void TCTeXmlReader::LerICMS(const TRURoXmlNode *no, TICMS &icms)
{
    if (!no)
        return;
    const FilhosXml g(no);
    // The relieved ICMS and its benefit code are values of the document
    // like any other: a document read and written again keeps them.
    const auto desonerado = [this](const FilhosXml &f, auto &forma) {
        forma.vICMSDeson = Real(f.filho("vICMSDeson"));
        forma.cBenef = Texto(f.filho("cBenef"));
    };

    // ICMS00 and ICMSSN do not read vICMSDeson and cBenef, so those two forms never call
    // desonerado.
    if (const TRURoXmlNode *n = g.filho("ICMS00")) {
        const FilhosXml f(n);
        icms.SituTrib = cst00;
        TCST00 &c = icms.ICMS00;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        c.vBC = Decimal(f.filho("vBC"));
        c.pICMS = Decimal(f.filho("pICMS"));
        c.vICMS = Decimal(f.filho("vICMS"));
    }
    if (const TRURoXmlNode *n = g.filho("ICMS20")) {
        const FilhosXml f(n);
        icms.SituTrib = cst20;
        TCST20 &c = icms.ICMS20;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        c.pRedBC = Decimal(f.filho("pRedBC"));
        c.vBC = Decimal(f.filho("vBC"));
        c.pICMS = Decimal(f.filho("pICMS"));
        c.vICMS = Decimal(f.filho("vICMS"));
        desonerado(f, c);
    }
    if (const TRURoXmlNode *n = g.filho("ICMS45")) {
        const FilhosXml f(n);
        TCST45 &c = icms.ICMS45;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        // The form serves three situations; another CST does not choose it.
        if (c.CST == cst40 || c.CST == cst41 || c.CST == cst51)
            icms.SituTrib = c.CST;
        desonerado(f, c);
    }
    if (const TRURoXmlNode *n = g.filho("ICMS60")) {
        const FilhosXml f(n);
        icms.SituTrib = cst60;
        TCST60 &c = icms.ICMS60;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        c.vBCSTRet = Decimal(f.filho("vBCSTRet"));
        c.vICMSSTRet = Decimal(f.filho("vICMSSTRet"));
        c.pICMSSTRet = Decimal(f.filho("pICMSSTRet"));
        c.vCred = Decimal(f.filho("vCred"));
        desonerado(f, c);
    }
    if (const TRURoXmlNode *n = g.filho("ICMS90")) {
        const FilhosXml f(n);
        icms.SituTrib = cst90;
        TCST90 &c = icms.ICMS90;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        c.pRedBC = Decimal(f.filho("pRedBC"));
        c.vBC = Decimal(f.filho("vBC"));
        c.pICMS = Decimal(f.filho("pICMS"));
        c.vICMS = Decimal(f.filho("vICMS"));
        c.vCred = Decimal(f.filho("vCred"));
        desonerado(f, c);
    }
    if (const TRURoXmlNode *n = g.filho("ICMSOutraUF")) {
        const FilhosXml f(n);
        icms.SituTrib = cst91;
        TICMSOutraUF &c = icms.ICMSOutraUF;
        c.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        c.pRedBCOutraUF = Decimal(f.filho("pRedBCOutraUF"));
        c.vBCOutraUF = Decimal(f.filho("vBCOutraUF"));
        c.pICMSOutraUF = Decimal(f.filho("pICMSOutraUF"));
        c.vICMSOutraUF = Decimal(f.filho("vICMSOutraUF"));
        desonerado(f, c);
    }
    if (const TRURoXmlNode *n = g.filho("ICMSSN")) {
        const FilhosXml f(n);
        icms.SituTrib = cstICMSSN;
        icms.ICMSSN.CST = Codigo(f.filho("CST"), StrToCSTIcms);
        // indSN goes through the lenient Inteiro, not InteiroEstrito, so a malformed value does
        // not raise here.
        icms.ICMSSN.indSN = Inteiro(f.filho("indSN"));
    }
}

// ---------------------------------------------------------------- IBS and CBS

void TCTeXmlReader::LerIBSCBS(const TRURoXmlNode *no, TIBSCBS &t)
{
    if (!no)
        return;
    // Every child of IBSCBS is taken by its whole name, so a prefixed CST or gIBSCBS counts as
    // absent.
    const FilhosXml g(no);
    t.CST = Codigo(g.filhoCompleto("CST"), StrToCSTIBSCBS);
    t.cClassTrib = Texto(g.filhoCompleto("cClassTrib"));
    t.indDoacao = Codigo(g.filhoCompleto("indDoacao"), StrToIndicadorEx);
    LerGIBSCBS(g.filhoCompleto("gIBSCBS"), t.gIBSCBS);
    // gEstornoCred is assigned only when present, so without it t.gEstornoCred keeps both credit
    // values.
    if (const TRURoXmlNode *estorno = g.filhoCompleto("gEstornoCred")) {
        const FilhosXml e(estorno);
        t.gEstornoCred.vIBSEstCred = Real(e.filhoCompleto("vIBSEstCred"));
        t.gEstornoCred.vCBSEstCred = Real(e.filhoCompleto("vCBSEstCred"));
    }
}

void TCTeXmlReader::LerGIBSCBS(const TRURoXmlNode *no, TgIBSCBS &g)
{
    // vBC and vIBS are assigned on any present gIBSCBS. Its sub-groups gIBSUF, gIBSMun,
    // gTribRegular and gTribCompraGov are each assigned only when found.
    if (!no)
        return;
    const FilhosXml f(no);
    g.vBC = Real(f.filhoCompleto("vBC"));
    g.vIBS = Real(f.filhoCompleto("vIBS"));

    if (const TRURoXmlNode *uf = f.filhoCompleto("gIBSUF")) {
        const FilhosXml u(uf);
        g.gIBSUF.pIBSUF = Real(u.filhoCompleto("pIBSUF"));
        LerGDif(u.filhoCompleto("gDif"), g.gIBSUF.gDif);
        // false: the state IBS return reads only vDevTrib, leaving gIBSUF.gDevTrib.pDevTrib as it
        // was.
        LerGDevTrib(u.filhoCompleto("gDevTrib"), g.gIBSUF.gDevTrib, false);
        LerGRed(u.filhoCompleto("gRed"), g.gIBSUF.gRed);
        g.gIBSUF.vIBSUF = Real(u.filhoCompleto("vIBSUF"));
    }
    if (const TRURoXmlNode *mun = f.filhoCompleto("gIBSMun")) {
        const FilhosXml m(mun);
        g.gIBSMun.pIBSMun = Real(m.filhoCompleto("pIBSMun"));
        LerGDif(m.filhoCompleto("gDif"), g.gIBSMun.gDif);
        // The municipal group is read the same way as the state one, and its gDevTrib likewise
        // keeps its pDevTrib.
        LerGDevTrib(m.filhoCompleto("gDevTrib"), g.gIBSMun.gDevTrib, false);
        LerGRed(m.filhoCompleto("gRed"), g.gIBSMun.gRed);
        g.gIBSMun.vIBSMun = Real(m.filhoCompleto("vIBSMun"));
    }
    // gCBS goes to LerGCBS, which returns without change when gCBS is absent.
    LerGCBS(f.filhoCompleto("gCBS"), g.gCBS);

    if (const TRURoXmlNode *regular = f.filhoCompleto("gTribRegular")) {
        const FilhosXml r(regular);
        TgTribRegular &t = g.gTribRegular;
        // CSTReg uses the same StrToCSTIBSCBS table as the group's main CST.
        t.CSTReg = Codigo(r.filhoCompleto("CSTReg"), StrToCSTIBSCBS);
        t.cClassTribReg = Texto(r.filhoCompleto("cClassTribReg"));
        t.pAliqEfetRegIBSUF = Real(r.filhoCompleto("pAliqEfetRegIBSUF"));
        t.vTribRegIBSUF = Real(r.filhoCompleto("vTribRegIBSUF"));
        t.pAliqEfetRegIBSMun = Real(r.filhoCompleto("pAliqEfetRegIBSMun"));
        t.vTribRegIBSMun = Real(r.filhoCompleto("vTribRegIBSMun"));
        t.pAliqEfetRegCBS = Real(r.filhoCompleto("pAliqEfetRegCBS"));
        t.vTribRegCBS = Real(r.filhoCompleto("vTribRegCBS"));
    }
    if (const TRURoXmlNode *gov = f.filhoCompleto("gTribCompraGov")) {
        const FilhosXml c(gov);
        TgTribCompraGov &t = g.gTribCompraGov;
        t.pAliqIBSUF = Real(c.filhoCompleto("pAliqIBSUF"));
        t.vTribIBSUF = Real(c.filhoCompleto("vTribIBSUF"));
        t.pAliqIBSMun = Real(c.filhoCompleto("pAliqIBSMun"));
        t.vTribIBSMun = Real(c.filhoCompleto("vTribIBSMun"));
        t.pAliqCBS = Real(c.filhoCompleto("pAliqCBS"));
        t.vTribCBS = Real(c.filhoCompleto("vTribCBS"));
    }
}

void TCTeXmlReader::LerGCBS(const TRURoXmlNode *no, TgCBSValores &g)
{
    // pCBS and vCBS are assigned whenever gCBS is present. gDif, gDevTrib and gRed are handed to
    // their readers, which leave their destinations alone when the element is missing.
    if (!no)
        return;
    const FilhosXml f(no);
    g.pCBS = Real(f.filhoCompleto("pCBS"));
    LerGDif(f.filhoCompleto("gDif"), g.gDif);
    // true: this is the only call that also reads pDevTrib, so here an absent pDevTrib gives 0.
    LerGDevTrib(f.filhoCompleto("gDevTrib"), g.gDevTrib, true);
    LerGRed(f.filhoCompleto("gRed"), g.gRed);
    // gALCZFMCBS is assigned only when present. Without it, g.gALCZFMCBS keeps its code, process
    // number, rate and value.
    if (const TRURoXmlNode *zfm = f.filhoCompleto("gALCZFMCBS")) {
        const FilhosXml z(zfm);
        TgALCZFMCBS &a = g.gALCZFMCBS;
        a.tpALCZFMCBS = Codigo(z.filhoCompleto("tpALCZFMCBS"), StrTotpALCZFMCBS);
        a.nProcSuframa = Texto(z.filhoCompleto("nProcSuframa"));
        a.pAliqEfetRegCBS = Real(z.filhoCompleto("pAliqEfetRegCBS"));
        a.vTribRegCBS = Real(z.filhoCompleto("vTribRegCBS"));
    }
    g.vCBS = Real(f.filhoCompleto("vCBS"));
}

// Shared by gIBSUF, gIBSMun and gCBS; an absent gDif leaves pDif and vDif unchanged.
void TCTeXmlReader::LerGDif(const TRURoXmlNode *no, TgDif &g)
{
    if (!no)
        return;
    const FilhosXml f(no);
    g.pDif = Real(f.filhoCompleto("pDif"));
    g.vDif = Real(f.filhoCompleto("vDif"));
}

// When comPercentual is false, a pDevTrib in the XML is not read at all.
void TCTeXmlReader::LerGDevTrib(const TRURoXmlNode *no, TgDevTrib &g, bool comPercentual)
{
    if (!no)
        return;
    const FilhosXml f(no);
    // Only the CBS return carries its rate; the IBS ones keep theirs.
    if (comPercentual)
        g.pDevTrib = Real(f.filhoCompleto("pDevTrib"));
    g.vDevTrib = Real(f.filhoCompleto("vDevTrib"));
}

// Shared by the same three groups as LerGDif; both fields are assigned only when gRed is present.
void TCTeXmlReader::LerGRed(const TRURoXmlNode *no, TgRed &g)
{
    if (!no)
        return;
    const FilhosXml f(no);
    g.pRedAliq = Real(f.filhoCompleto("pRedAliq"));
    g.pAliqEfet = Real(f.filhoCompleto("pAliqEfet"));
}

} // namespace cte
