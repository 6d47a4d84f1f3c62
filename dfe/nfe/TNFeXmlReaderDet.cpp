// The reader's items: det with prod and its product-specific groups, the
// item taxes (ICMS, ICMSUFDest, IPI, II, PIS, COFINS, ISSQN, IS and IBSCBS
// with every subgroup), impostoDevol, obsItem and DFeReferenciado.

#include "dfe/nfe/TNFeXmlReader.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/nfe/TNFe.h"

// Appends one item to NFe->det and fills it from the det element: product, taxes, return tax,
// observations, item value and referenced document, each through its own reader. Every reader
// called here returns at once on a null node, so an absent optional group leaves that part of the
// item untouched. A null det adds no item at all.
void TNFeXmlReader::LerDet(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // The item is appended before anything is read, so the Count() taken next already includes it.
    // The first det read gets nItem 1 and the third gets 3, whatever its attribute says.
    TDetCollectionItem &item = *NFe->det.New();
    // The position is the number: the nItem attribute is not trusted.
    item.prod.nItem = NFe->det.Count();
    item.infAdProd = Texto(no, "infAdProd");
    LerDetProd(Filho(no, "prod"), item.prod);
    LerDetImposto(Filho(no, "imposto"), item.imposto);
    // impostoDevol is optional. When it is absent, pDevol and vIPIDevol are not assigned.
    if (const TRURoXmlNode *devolucao = Filho(no, "impostoDevol")) {
        item.pDevol = Decimal(devolucao, "pDevol");
        // vIPIDevol sits one level deeper, inside impostoDevol/IPI. pDevol is read even when that
        // IPI subgroup is missing.
        if (const TRURoXmlNode *ipi = Filho(devolucao, "IPI"))
            item.vIPIDevol = Decimal(ipi, "vIPIDevol");
    }
    // obsItem is read into the item itself, because obsCont and obsFisco are fields of
    // TDetCollectionItem rather than of prod.
    LerDetObsItem(Filho(no, "obsItem"), item);
    item.vItem = Decimal(no, "vItem");
    LerDFeReferenciado(Filho(no, "DFeReferenciado"), item.DFeReferenciado);
}

// Fills a TProd from the prod element: scalar fields first, then the layout 4.00 fields, then the
// repeatable groups and the single vehicle and fuel groups. A null node leaves p as it was.
void TNFeXmlReader::LerDetProd(const TRURoXmlNode *no, TProd &p)
{
    if (!no)
        return;
    p.cProd = Texto(no, "cProd");
    p.cEAN = Texto(no, "cEAN");
    p.cBarra = Texto(no, "cBarra");
    p.xProd = Texto(no, "xProd");
    p.NCM = Texto(no, "NCM");
    p.CEST = Texto(no, "CEST");
    p.EXTIPI = Texto(no, "EXTIPI");
    // CFOP goes through the SetCFOP setter instead of being assigned directly.
    p.SetCFOP(Texto(no, "CFOP"));
    p.uCom = Texto(no, "uCom");
    p.qCom = Decimal(no, "qCom");
    // Unit values are read with Real, unlike the quantities and totals around them, which use
    // Decimal.
    p.vUnCom = Real(no, "vUnCom");
    p.vProd = Decimal(no, "vProd");
    p.cEANTrib = Texto(no, "cEANTrib");
    p.cBarraTrib = Texto(no, "cBarraTrib");
    p.uTrib = Texto(no, "uTrib");
    p.qTrib = Decimal(no, "qTrib");
    p.vUnTrib = Real(no, "vUnTrib");
    p.vFrete = Decimal(no, "vFrete");
    p.vSeg = Decimal(no, "vSeg");
    p.vDesc = Decimal(no, "vDesc");
    p.vOutro = Decimal(no, "vOutro");
    p.xPed = Texto(no, "xPed");
    p.nItemPed = Texto(no, "nItemPed");
    p.nRECOPI = Texto(no, "nRECOPI");
    p.nFCI = Texto(no, "nFCI");

    // indEscala, CNPJFab, cBenef and gCred are read only when the document is at least layout
    // 4.00. In older documents those fields keep whatever they held.
    if (VersaoMinima(4.00)) {
        p.indEscala = Codigo(no, "indEscala", StrToIndEscala);
        p.CNPJFab = Texto(no, "CNPJFab");
        p.cBenef = Texto(no, "cBenef");
        // Each gCred child appends one entry. Its children are found by local name and read with
        // fixed formats: four decimals for the percentage and two for the value.
        for (const TRURoXmlNode *g : no->Children().FindAll(QStringLiteral("gCred"))) {
            TCredPresumidoCollectionItem &c = *p.gCred.New();
            c.cCredPresumido = ObterConteudo(FilhoLocal(g, "cCredPresumido"), fcTexto).toString();
            c.pCredPresumido = ObterConteudo(FilhoLocal(g, "pCredPresumido"), fcDecimal4).toDouble();
            c.vCredPresumido = ObterConteudo(FilhoLocal(g, "vCredPresumido"), fcDecimal2).toDouble();
        }
    }
    // tpCredPresIBSZFM, indTot and indBemMovelUsado are read whatever the version, outside the
    // 4.00 block.
    p.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(no, "tpCredPresIBSZFM"));
    p.indTot = Codigo(no, "indTot", StrToIndTot);
    p.indBemMovelUsado = Codigo(no, "indBemMovelUsado", dfStrToIndicadorEx);

    // Each NVE occurrence adds one entry, so repeated codes are kept in document order.
    for (const TRURoXmlNode *nve : no->Children().FindAll(QStringLiteral("NVE")))
        p.NVE.New()->NVE = ObterConteudo(nve, fcTexto).toString();

    // Each repeatable list is cleared before it is refilled, because its helpers only append
    // through New(). Without the Clear, reading into a TProd that already holds entries would
    // double them.
    p.DI.Clear();
    for (const TRURoXmlNode *di : no->Children().FindAll(QStringLiteral("DI")))
        LerDetProdDI(di, p);
    p.detExport.Clear();
    for (const TRURoXmlNode *ex : no->Children().FindAll(QStringLiteral("detExport")))
        LerDetProdDetExport(ex, p);
    p.rastro.Clear();
    for (const TRURoXmlNode *r : no->Children().FindAll(QStringLiteral("rastro")))
        LerDetProdRastro(r, p);
    p.med.Clear();
    for (const TRURoXmlNode *m : no->Children().FindAll(QStringLiteral("med")))
        LerDetProdMed(m, p);
    p.arma.Clear();
    for (const TRURoXmlNode *a : no->Children().FindAll(QStringLiteral("arma")))
        LerDetProdArma(a, p);
    // veicProd and comb occur at most once, so they are filled in place rather than appended.
    LerDetProdVeicProd(Filho(no, "veicProd"), p);
    LerDetProdComb(Filho(no, "comb"), p.comb);
}

// Appends one import declaration to Prod.DI, together with its additions. A null node appends
// nothing.
void TNFeXmlReader::LerDetProdDI(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TDICollectionItem &di = *Prod.DI.New();
    di.nDI = Texto(no, "nDI");
    di.dDI = Data(no, "dDI");
    di.xLocDesemb = Texto(no, "xLocDesemb");
    di.UFDesemb = Texto(no, "UFDesemb");
    di.dDesemb = Data(no, "dDesemb");
    // Read as numbers, so "01" is the same code as "1".
    bool ok = false;
    // For example, a tpViaTransp of "07" is read by Inteiro as 7 and handed to the converter as
    // "7". tpIntermedio goes through the same path.
    di.tpViaTransp = StrToTipoViaTransp(ok, QString::number(Inteiro(no, "tpViaTransp")));
    di.vAFRMM = Decimal(no, "vAFRMM");
    di.tpIntermedio = StrToTipoIntermedio(ok, QString::number(Inteiro(no, "tpIntermedio")));
    // The importer's identification is read from the DI element itself through the shared CNPJ/CPF
    // reader.
    di.CNPJ = LerCNPJCPF(no);
    di.UFTerceiro = Texto(no, "UFTerceiro");
    di.cExportador = Texto(no, "cExportador");
    // The list on the new declaration is cleared, then gets one entry per adi child, in document
    // order.
    di.adi.Clear();
    for (const TRURoXmlNode *a : no->Children().FindAll(QStringLiteral("adi"))) {
        TAdiCollectionItem &adi = *di.adi.New();
        adi.nAdicao = Inteiro(a, "nAdicao");
        adi.nSeqAdic = Inteiro(a, "nSeqAdic");
        adi.cFabricante = Texto(a, "cFabricante");
        adi.vDescDI = Decimal(a, "vDescDI");
        adi.nDraw = Texto(a, "nDraw");
    }
}

// Appends one export detail. nDraw lives on detExport, while nRE, chNFe and qExport are read only
// from the optional exportInd subgroup.
void TNFeXmlReader::LerDetProdDetExport(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TdetExportCollectionItem &ex = *Prod.detExport.New();
    ex.nDraw = Texto(no, "nDraw");
    if (const TRURoXmlNode *ind = Filho(no, "exportInd")) {
        ex.nRE = Texto(ind, "nRE");
        ex.chNFe = Texto(ind, "chNFe");
        ex.qExport = Decimal(ind, "qExport");
    }
}

// Appends one batch entry per rastro element, with its quantity, dates and aggregation code.
void TNFeXmlReader::LerDetProdRastro(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TRastroCollectionItem &r = *Prod.rastro.New();
    r.nLote = Texto(no, "nLote");
    r.qLote = Decimal(no, "qLote");
    r.dFab = Data(no, "dFab");
    r.dVal = Data(no, "dVal");
    r.cAgreg = Texto(no, "cAgreg");
}

// Fills the single vehicle group in place. Later calls overwrite earlier values rather than adding
// entries.
void TNFeXmlReader::LerDetProdVeicProd(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TveicProd &v = Prod.veicProd;
    v.tpOp = Codigo(no, "tpOp", StrToTipoOperacaoVeiculo);
    v.chassi = Texto(no, "chassi");
    v.cCor = Texto(no, "cCor");
    v.xCor = Texto(no, "xCor");
    v.pot = Texto(no, "pot");
    v.cilin = Texto(no, "cilin");
    // The vehicle's weights stay texts, unlike those of a volume.
    v.pesoL = Texto(no, "pesoL");
    v.pesoB = Texto(no, "pesoB");
    v.nSerie = Texto(no, "nSerie");
    v.tpComb = Texto(no, "tpComb");
    v.nMotor = Texto(no, "nMotor");
    v.CMT = Texto(no, "CMT");
    v.dist = Texto(no, "dist");
    // Years, type, species, capacity and restriction are read as integers, while most other
    // vehicle fields stay as text.
    v.anoMod = Inteiro(no, "anoMod");
    v.anoFab = Inteiro(no, "anoFab");
    v.tpPint = Texto(no, "tpPint");
    v.tpVeic = Inteiro(no, "tpVeic");
    v.espVeic = Inteiro(no, "espVeic");
    v.VIN = Texto(no, "VIN");
    v.condVeic = Codigo(no, "condVeic", StrToCondicaoVeiculo);
    v.cMod = Texto(no, "cMod");
    v.cCorDENATRAN = Texto(no, "cCorDENATRAN");
    v.lota = Inteiro(no, "lota");
    v.tpRest = Inteiro(no, "tpRest");
}

// Appends one medicine entry per med element, with its batch data and price.
void TNFeXmlReader::LerDetProdMed(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TMedCollectionItem &m = *Prod.med.New();
    m.cProdANVISA = Texto(no, "cProdANVISA");
    m.xMotivoIsencao = Texto(no, "xMotivoIsencao");
    m.nLote = Texto(no, "nLote");
    m.qLote = Decimal(no, "qLote");
    m.dFab = Data(no, "dFab");
    m.dVal = Data(no, "dVal");
    m.vPMC = Decimal(no, "vPMC");
}

// Appends one weapon entry per arma element. The type goes through the StrToTipoArma table.
void TNFeXmlReader::LerDetProdArma(const TRURoXmlNode *no, TProd &Prod)
{
    if (!no)
        return;
    TArmaCollectionItem &a = *Prod.arma.New();
    a.tpArma = Codigo(no, "tpArma", StrToTipoArma);
    a.nSerie = Texto(no, "nSerie");
    a.nCano = Texto(no, "nCano");
    a.descr = Texto(no, "descr");
}

// Fills the fuel group in place from comb and its optional subgroups CIDE, encerrante, origComb,
// ICMSComb, ICMSInter and ICMSCons.
void TNFeXmlReader::LerDetProdComb(const TRURoXmlNode *no, TComb &c)
{
    if (!no)
        return;
    c.cProdANP = Inteiro(no, "cProdANP");
    c.descANP = Texto(no, "descANP");
    c.UFCons = Texto(no, "UFCons");
    c.CODIF = Texto(no, "CODIF");
    c.pMixGN = Decimal(no, "pMixGN");
    c.pGLP = Decimal(no, "pGLP");
    c.pGNn = Decimal(no, "pGNn");
    c.pGNi = Decimal(no, "pGNi");
    c.vPart = Decimal(no, "vPart");
    c.qTemp = Decimal(no, "qTemp");
    c.pBio = Decimal(no, "pBio");
    // Old documents carry the consumption state as UFcons right in comb;
    // the ICMSCons group, when there, has the last word.
    c.ICMSCons.UFCons = Texto(no, "UFcons");
    if (const TRURoXmlNode *cide = Filho(no, "CIDE")) {
        c.CIDE.qBCProd = Decimal(cide, "qBCProd");
        c.CIDE.vAliqProd = Decimal(cide, "vAliqProd");
        c.CIDE.vCIDE = Decimal(cide, "vCIDE");
    }
    if (const TRURoXmlNode *e = Filho(no, "encerrante")) {
        c.encerrante.nBico = Inteiro(e, "nBico");
        c.encerrante.nBomba = Inteiro(e, "nBomba");
        c.encerrante.nTanque = Inteiro(e, "nTanque");
        c.encerrante.vEncIni = Decimal(e, "vEncIni");
        c.encerrante.vEncFin = Decimal(e, "vEncFin");
    }
    // Each origComb child appends one origin. The list is not cleared first, unlike DI and the
    // other lists in LerDetProd.
    for (const TRURoXmlNode *o : no->Children().FindAll(QStringLiteral("origComb"))) {
        TorigCombCollectionItem &origem = *c.origComb.New();
        origem.indImport = Codigo(o, "indImport", StrToIndImport);
        origem.cUFOrig = Inteiro(o, "cUFOrig");
        origem.pOrig = Decimal(o, "pOrig");
    }
    // ICMSComb, ICMSInter and ICMSCons are optional. When one is absent, its fields are not
    // assigned here.
    if (const TRURoXmlNode *g = Filho(no, "ICMSComb")) {
        c.ICMSComb.vBCICMS = Decimal(g, "vBCICMS");
        c.ICMSComb.vICMS = Decimal(g, "vICMS");
        c.ICMSComb.vBCICMSST = Decimal(g, "vBCICMSST");
        c.ICMSComb.vICMSST = Decimal(g, "vICMSST");
    }
    if (const TRURoXmlNode *g = Filho(no, "ICMSInter")) {
        c.ICMSInter.vBCICMSSTDest = Decimal(g, "vBCICMSSTDest");
        c.ICMSInter.vICMSSTDest = Decimal(g, "vICMSSTDest");
    }
    if (const TRURoXmlNode *g = Filho(no, "ICMSCons")) {
        c.ICMSCons.vBCICMSSTCons = Decimal(g, "vBCICMSSTCons");
        c.ICMSCons.vICMSSTCons = Decimal(g, "vICMSSTCons");
        c.ICMSCons.UFCons = Texto(g, "UFCons");
    }
}

// ---------------------------------------------------------------- item taxes

void TNFeXmlReader::LerDetImposto(const TRURoXmlNode *no, TImposto &imp)
{
    if (!no)
        return;
    // vTotTrib is read straight from imposto. Every other tax comes from its own optional child
    // group.
    imp.vTotTrib = Decimal(no, "vTotTrib");

    if (const TRURoXmlNode *icms = Filho(no, "ICMS")) {
        // Every name in this list is tried in turn against the ICMS element. LerGrupoICMS returns
        // when a group is absent, so only the groups present write into imp.ICMS. If two were
        // present, the later one in this order would overwrite the earlier one.
        static const char *const grupos[] = {
            "ICMS00",    "ICMS02",    "ICMS10",    "ICMS15",    "ICMS20",    "ICMS30",    "ICMS40",
            "ICMS51",    "ICMS53",    "ICMS60",    "ICMS61",    "ICMS70",    "ICMS90",    "ICMSSN101",
            "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "ICMSPart",  "ICMSST"};
        for (const char *grupo : grupos)
            LerGrupoICMS(icms, QLatin1StringView(grupo), imp.ICMS);
        // The sharing and transfer groups carry the base code; the model
        // tells them apart.
        TCSTIcms &cst = imp.ICMS.CST;
        // ICMSPart is checked before ICMSST, and only these four base codes are remapped. For
        // example, ICMSST with CST 41 becomes cstRep41, while ICMSPart with CST 00 keeps cst00.
        if (FilhoLocal(icms, "ICMSPart")) {
            if (cst == cst10)
                cst = cstPart10;
            else if (cst == cst90)
                cst = cstPart90;
        } else if (FilhoLocal(icms, "ICMSST")) {
            if (cst == cst41)
                cst = cstRep41;
            else if (cst == cst60)
                cst = cstRep60;
        }
    }

    // The ICMSUFDest fields are all read as Decimal from the one optional group.
    if (const TRURoXmlNode *u = Filho(no, "ICMSUFDest")) {
        TICMSUFDest &d = imp.ICMSUFDest;
        d.vBCUFDest = Decimal(u, "vBCUFDest");
        d.vBCFCPUFDest = Decimal(u, "vBCFCPUFDest");
        d.pFCPUFDest = Decimal(u, "pFCPUFDest");
        d.pICMSUFDest = Decimal(u, "pICMSUFDest");
        d.pICMSInter = Decimal(u, "pICMSInter");
        d.pICMSInterPart = Decimal(u, "pICMSInterPart");
        d.vFCPUFDest = Decimal(u, "vFCPUFDest");
        d.vICMSUFDest = Decimal(u, "vICMSUFDest");
        d.vICMSUFRemet = Decimal(u, "vICMSUFRemet");
    }

    // The IPI default below depends on NFe->ide.tpNF, so ide must have been read before det.
    // Otherwise the default follows whatever tpNF held.
    if (const TRURoXmlNode *ipiNo = Filho(no, "IPI")) {
        TIPI &ipi = imp.IPI;
        ipi.clEnq = Texto(ipiNo, "clEnq");
        ipi.CNPJProd = Texto(ipiNo, "CNPJProd");
        ipi.cSelo = Texto(ipiNo, "cSelo");
        ipi.qSelo = Inteiro(ipiNo, "qSelo");
        ipi.cEnq = Texto(ipiNo, "cEnq");
        // An IPI group without a situation of its own is the not-taxed one
        // of the note's direction.
        ipi.CST = NFe->ide.tpNF == tnfEntrada ? ipi03 : ipi53;
        // Reading order decides the situation. For example, an entry note with no subgroup gets
        // ipi03. IPITrib then replaces it with its own CST, and IPINT, read last, replaces it
        // again if both subgroups are present.
        if (const TRURoXmlNode *trib = Filho(ipiNo, "IPITrib")) {
            ipi.CST = Codigo(trib, "CST", StrToCSTIPI);
            ipi.vBC = Decimal(trib, "vBC");
            ipi.qUnid = Decimal(trib, "qUnid");
            ipi.vUnid = Decimal(trib, "vUnid");
            ipi.pIPI = Decimal(trib, "pIPI");
            ipi.vIPI = Decimal(trib, "vIPI");
        }
        if (const TRURoXmlNode *nt = Filho(ipiNo, "IPINT"))
            ipi.CST = Codigo(nt, "CST", StrToCSTIPI);
    }

    // The import tax is read as four Decimal fields from the one optional II group.
    if (const TRURoXmlNode *ii = Filho(no, "II")) {
        imp.II.vBC = Decimal(ii, "vBC");
        imp.II.vDespAdu = Decimal(ii, "vDespAdu");
        imp.II.vII = Decimal(ii, "vII");
        imp.II.vIOF = Decimal(ii, "vIOF");
    }

    // The four PIS subgroups are tried in order, and each one present sets CST, so the last one
    // present wins. Fields that a subgroup lacks keep their earlier values. For example, PISNT
    // alone changes only CST.
    if (const TRURoXmlNode *pis = Filho(no, "PIS")) {
        TPIS &p = imp.PIS;
        if (const TRURoXmlNode *g = Filho(pis, "PISAliq")) {
            p.CST = Codigo(g, "CST", dfStrToCSTPIS);
            p.vBC = Decimal(g, "vBC");
            p.pPIS = Decimal(g, "pPIS");
            p.vPIS = Decimal(g, "vPIS");
        }
        if (const TRURoXmlNode *g = Filho(pis, "PISQtde")) {
            p.CST = Codigo(g, "CST", dfStrToCSTPIS);
            p.qBCProd = Decimal(g, "qBCProd");
            p.vAliqProd = Decimal(g, "vAliqProd");
            p.vPIS = Decimal(g, "vPIS");
        }
        if (const TRURoXmlNode *g = Filho(pis, "PISNT"))
            p.CST = Codigo(g, "CST", dfStrToCSTPIS);
        if (const TRURoXmlNode *g = Filho(pis, "PISOutr")) {
            p.CST = Codigo(g, "CST", dfStrToCSTPIS);
            p.vBC = Decimal(g, "vBC");
            p.pPIS = Decimal(g, "pPIS");
            p.qBCProd = Decimal(g, "qBCProd");
            p.vAliqProd = Decimal(g, "vAliqProd");
            p.vPIS = Decimal(g, "vPIS");
        }
    }
    // PISST is a sibling of PIS, not a child, so it is read even when PIS is absent.
    if (const TRURoXmlNode *st = Filho(no, "PISST")) {
        TPISST &p = imp.PISST;
        p.vBC = Decimal(st, "vBC");
        p.pPIS = Decimal(st, "pPIS");
        p.qBCProd = Decimal(st, "qBCProd");
        p.vAliqProd = Decimal(st, "vAliqProd");
        p.vPIS = Decimal(st, "vPIS");
        p.indSomaPISST = Codigo(st, "indSomaPISST", StrToIndSomaPISST);
    }

    // Same pattern as PIS: each COFINS subgroup present sets CST, the last one wins, and COFINSNT
    // sets CST alone.
    if (const TRURoXmlNode *cofins = Filho(no, "COFINS")) {
        TCOFINS &c = imp.COFINS;
        if (const TRURoXmlNode *g = Filho(cofins, "COFINSAliq")) {
            c.CST = Codigo(g, "CST", dfStrToCSTCOFINS);
            c.vBC = Decimal(g, "vBC");
            c.pCOFINS = Decimal(g, "pCOFINS");
            c.vCOFINS = Decimal(g, "vCOFINS");
        }
        if (const TRURoXmlNode *g = Filho(cofins, "COFINSQtde")) {
            c.CST = Codigo(g, "CST", dfStrToCSTCOFINS);
            c.qBCProd = Decimal(g, "qBCProd");
            c.vAliqProd = Decimal(g, "vAliqProd");
            c.vCOFINS = Decimal(g, "vCOFINS");
        }
        if (const TRURoXmlNode *g = Filho(cofins, "COFINSNT"))
            c.CST = Codigo(g, "CST", dfStrToCSTCOFINS);
        if (const TRURoXmlNode *g = Filho(cofins, "COFINSOutr")) {
            c.CST = Codigo(g, "CST", dfStrToCSTCOFINS);
            c.vBC = Decimal(g, "vBC");
            c.pCOFINS = Decimal(g, "pCOFINS");
            c.qBCProd = Decimal(g, "qBCProd");
            c.vAliqProd = Decimal(g, "vAliqProd");
            c.vCOFINS = Decimal(g, "vCOFINS");
        }
    }
    // COFINSST is likewise a sibling of COFINS, read on its own.
    if (const TRURoXmlNode *st = Filho(no, "COFINSST")) {
        TCOFINSST &c = imp.COFINSST;
        c.vBC = Decimal(st, "vBC");
        c.pCOFINS = Decimal(st, "pCOFINS");
        c.qBCProd = Decimal(st, "qBCProd");
        c.vAliqProd = Decimal(st, "vAliqProd");
        c.vCOFINS = Decimal(st, "vCOFINS");
        c.indSomaCOFINSST = Codigo(st, "indSomaCOFINSST", StrToIndSomaCOFINSST);
    }

    // Amounts are read as Decimal, municipality and country codes as integers, and the situation
    // and indicators through their tables.
    if (const TRURoXmlNode *iss = Filho(no, "ISSQN")) {
        TISSQN &s = imp.ISSQN;
        s.vBC = Decimal(iss, "vBC");
        s.vAliq = Decimal(iss, "vAliq");
        s.vISSQN = Decimal(iss, "vISSQN");
        s.cMunFG = Inteiro(iss, "cMunFG");
        s.cListServ = Texto(iss, "cListServ");
        s.cSitTrib = Codigo(iss, "cSitTrib", StrToISSQNcSitTrib);
        s.vDeducao = Decimal(iss, "vDeducao");
        s.vOutro = Decimal(iss, "vOutro");
        s.vDescIncond = Decimal(iss, "vDescIncond");
        s.vDescCond = Decimal(iss, "vDescCond");
        s.vISSRet = Decimal(iss, "vISSRet");
        s.indISS = Codigo(iss, "indISS", StrToIndISS);
        s.cServico = Texto(iss, "cServico");
        s.cMun = Inteiro(iss, "cMun");
        s.cPais = Inteiro(iss, "cPais");
        s.nProcesso = Texto(iss, "nProcesso");
        s.indIncentivo = Codigo(iss, "indIncentivo", dfStrToIndIncentivo);
    }

    // The selective tax and IBS/CBS have their own readers, each returning at once when its group
    // is missing.
    LerIS(Filho(no, "IS"), imp.IS);
    LerIBSCBS(Filho(no, "IBSCBS"), imp.IBSCBS);
}

// Reads one ICMS situation group, found as a direct child of ICMS by name. A null ICMS or a
// missing child returns before anything is assigned. For a group that is present, every code and
// every entry of the value table is assigned, so fields the group does not carry are overwritten
// with whatever the readers give for an absent tag.
void TNFeXmlReader::LerGrupoICMS(const TRURoXmlNode *ICMS, const QString &Grupo, TICMS &i)
{
    const TRURoXmlNode *no = ICMS ? ICMS->Children().Find(Grupo) : nullptr;
    if (!no)
        return;
    i.orig = Codigo(no, "orig", dfStrToOrig);
    i.CST = Codigo(no, "CST", dfStrToCSTICMS);
    i.CSOSN = Codigo(no, "CSOSN", dfStrToCSOSNIcms);
    i.modBC = Codigo(no, "modBC", StrToModBC);
    i.modBCST = Codigo(no, "modBCST", StrToModBCST);
    i.motDesICMS = Codigo(no, "motDesICMS", StrToMotDesICMS);
    i.motDesICMSST = Codigo(no, "motDesICMSST", StrToMotDesICMS);
    i.UFST = Texto(no, "UFST");
    i.cBenefRBC = Texto(no, "cBenefRBC");

    // Pairs each tag with a pointer to the TICMS member it fills, so one loop reads every value
    // field.
    struct Campo
    {
        const char *tag;
        // A pointer to a kv::DecimalFixo member of TICMS, applied to i with the .* operator.
        kv::DecimalFixo TICMS::*campo;
    };
    // Built once as a static table. The reading loop follows this order.
    static const Campo valores[] = {
        {"pRedBC", &TICMS::pRedBC},
        {"vBC", &TICMS::vBC},
        {"pICMS", &TICMS::pICMS},
        {"vICMSOp", &TICMS::vICMSOp},
        {"pDif", &TICMS::pDif},
        {"vICMSDif", &TICMS::vICMSDif},
        {"vICMS", &TICMS::vICMS},
        {"vBCFCP", &TICMS::vBCFCP},
        {"pFCP", &TICMS::pFCP},
        {"vFCP", &TICMS::vFCP},
        {"pMVAST", &TICMS::pMVAST},
        {"pRedBCST", &TICMS::pRedBCST},
        {"vBCST", &TICMS::vBCST},
        {"pICMSST", &TICMS::pICMSST},
        {"vICMSST", &TICMS::vICMSST},
        {"vBCFCPST", &TICMS::vBCFCPST},
        {"pFCPST", &TICMS::pFCPST},
        {"vFCPST", &TICMS::vFCPST},
        {"pBCOp", &TICMS::pBCOp},
        {"vBCSTRet", &TICMS::vBCSTRet},
        {"vICMSSTRet", &TICMS::vICMSSTRet},
        {"vICMSDeson", &TICMS::vICMSDeson},
        {"vBCFCPSTRet", &TICMS::vBCFCPSTRet},
        {"pFCPSTRet", &TICMS::pFCPSTRet},
        {"vFCPSTRet", &TICMS::vFCPSTRet},
        {"pST", &TICMS::pST},
        {"pCredSN", &TICMS::pCredSN},
        {"vCredICMSSN", &TICMS::vCredICMSSN},
        {"vBCSTDest", &TICMS::vBCSTDest},
        {"vICMSSTDest", &TICMS::vICMSSTDest},
        {"pRedBCEfet", &TICMS::pRedBCEfet},
        {"vBCEfet", &TICMS::vBCEfet},
        {"pICMSEfet", &TICMS::pICMSEfet},
        {"vICMSEfet", &TICMS::vICMSEfet},
        {"vICMSSubstituto", &TICMS::vICMSSubstituto},
        {"vICMSSTDeson", &TICMS::vICMSSTDeson},
        {"pFCPDif", &TICMS::pFCPDif},
        {"vFCPDif", &TICMS::vFCPDif},
        {"vFCPEfet", &TICMS::vFCPEfet},
        {"adRemICMS", &TICMS::adRemICMS},
        {"vICMSMono", &TICMS::vICMSMono},
        {"adRemICMSReten", &TICMS::adRemICMSReten},
        {"vICMSMonoReten", &TICMS::vICMSMonoReten},
        {"vICMSMonoDif", &TICMS::vICMSMonoDif},
        {"adRemICMSRet", &TICMS::adRemICMSRet},
        {"vICMSMonoRet", &TICMS::vICMSMonoRet},
        {"qBCMono", &TICMS::qBCMono},
        {"qBCMonoReten", &TICMS::qBCMonoReten},
        {"pRedAdRem", &TICMS::pRedAdRem},
        {"qBCMonoRet", &TICMS::qBCMonoRet},
        {"vICMSMonoOp", &TICMS::vICMSMonoOp},
    };
    // pRedAdRem is filled by this loop, so the check after it sees this group's value. For
    // example, a group with pRedAdRem 0 leaves motRedAdRem as it was, while 12.5 reads its reason.
    // indDeduzDeson is then read whatever the reduction.
    for (const Campo &c : valores)
        i.*c.campo = Decimal(no, c.tag);
    // The reason only means something with a reduction.
    if (!i.pRedAdRem.ehZero())
        i.motRedAdRem = Codigo(no, "motRedAdRem", StrToMotRedAdRem);
    i.indDeduzDeson = Codigo(no, "indDeduzDeson", dfStrToIndicadorEx);
}

// Reads the selective tax. Its numbers all go through Real, and the unit is read as text.
void TNFeXmlReader::LerIS(const TRURoXmlNode *no, TgIS &is)
{
    if (!no)
        return;
    // The situation stays text: the selective tax has no table here.
    is.CSTIS = Texto(no, "CSTIS");
    is.cClassTribIS = Texto(no, "cClassTribIS");
    is.vBCIS = Real(no, "vBCIS");
    is.pIS = Real(no, "pIS");
    is.adRemIS = Real(no, "adRemIS");
    is.pISEspec = Real(no, "pISEspec");
    is.uTrib = Texto(no, "uTrib");
    is.qTrib = Real(no, "qTrib");
    is.vIS = Real(no, "vIS");
}

// Reads the IBS/CBS item group. CST goes through StrToCSTIBSCBS on the raw text rather than
// Codigo. Each subgroup reader returns on its own null node, so any mix of subgroups can be
// present.
void TNFeXmlReader::LerIBSCBS(const TRURoXmlNode *no, TIBSCBS &t)
{
    if (!no)
        return;
    t.CST = StrToCSTIBSCBS(Texto(no, "CST"));
    t.cClassTrib = Texto(no, "cClassTrib");
    t.indDoacao = Codigo(no, "indDoacao", dfStrToIndicadorEx);
    LerGIBSCBS(Filho(no, "gIBSCBS"), t.gIBSCBS);
    LerGIBSCBSMono(Filho(no, "gIBSCBSMono"), t.gIBSCBSMono);
    LerGTransfCred(Filho(no, "gTransfCred"), t.gTransfCred);
    LerGAjusteCompet(Filho(no, "gAjusteCompet"), t.gAjusteCompet);
    LerGEstornoCred(Filho(no, "gEstornoCred"), t.gEstornoCred);
    LerGCredPresOper(Filho(no, "gCredPresOper"), t.gCredPresOper);
    LerGCredPresIBSZFM(Filho(no, "gCredPresIBSZFM"), t.gCredPresIBSZFM);
}

// Reads the base and total IBS, then the state, municipal and CBS parts and the regular and
// government purchase subgroups.
void TNFeXmlReader::LerGIBSCBS(const TRURoXmlNode *no, TgIBSCBS &g)
{
    if (!no)
        return;
    g.vBC = Real(no, "vBC");
    g.vIBS = Real(no, "vIBS");
    LerGIBSUF(Filho(no, "gIBSUF"), g.gIBSUF);
    LerGIBSMun(Filho(no, "gIBSMun"), g.gIBSMun);
    LerGCBS(Filho(no, "gCBS"), g.gCBS);
    LerGTribRegular(Filho(no, "gTribRegular"), g.gTribRegular);
    LerGTribCompraGov(Filho(no, "gTribCompraGov"), g.gTribCompraGov);
}

// The state, municipal and CBS readers share the gDif, gDevTrib and gRed readers, because those
// subgroups carry the same tags at each level.
void TNFeXmlReader::LerGIBSUF(const TRURoXmlNode *no, TgIBSUF &g)
{
    if (!no)
        return;
    g.pIBSUF = Real(no, "pIBSUF");
    g.vIBSUF = Real(no, "vIBSUF");
    LerGDif(Filho(no, "gDif"), g.gDif);
    LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
    LerGRed(Filho(no, "gRed"), g.gRed);
}

void TNFeXmlReader::LerGIBSMun(const TRURoXmlNode *no, TgIBSMun &g)
{
    if (!no)
        return;
    g.pIBSMun = Real(no, "pIBSMun");
    g.vIBSMun = Real(no, "vIBSMun");
    LerGDif(Filho(no, "gDif"), g.gDif);
    LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
    LerGRed(Filho(no, "gRed"), g.gRed);
}

// CBS differs from the two IBS parts only by the extra gALCZFMCBS subgroup.
void TNFeXmlReader::LerGCBS(const TRURoXmlNode *no, TgCBS &g)
{
    if (!no)
        return;
    g.pCBS = Real(no, "pCBS");
    g.vCBS = Real(no, "vCBS");
    LerGDif(Filho(no, "gDif"), g.gDif);
    LerGDevTrib(Filho(no, "gDevTrib"), g.gDevTrib);
    LerGRed(Filho(no, "gRed"), g.gRed);
    LerGALCZFMCBS(Filho(no, "gALCZFMCBS"), g.gALCZFMCBS);
}

// Reads the deferral percentage and amount, leaving g untouched when the group is absent.
void TNFeXmlReader::LerGDif(const TRURoXmlNode *no, TgDif &g)
{
    if (!no)
        return;
    g.pDif = Real(no, "pDif");
    g.vDif = Real(no, "vDif");
}

// Reads the returned tax percentage and amount.
void TNFeXmlReader::LerGDevTrib(const TRURoXmlNode *no, TgDevTrib &g)
{
    if (!no)
        return;
    g.pDevTrib = Real(no, "pDevTrib");
    g.vDevTrib = Real(no, "vDevTrib");
}

// Reads the rate reduction and the resulting effective rate.
void TNFeXmlReader::LerGRed(const TRURoXmlNode *no, TgRed &g)
{
    if (!no)
        return;
    g.pRedAliq = Real(no, "pRedAliq");
    g.pAliqEfet = Real(no, "pAliqEfet");
}

// Reads the free trade zone CBS group: type, process number, effective regular rate and regular
// amount.
void TNFeXmlReader::LerGALCZFMCBS(const TRURoXmlNode *no, TgALCZFMCBS &g)
{
    if (!no)
        return;
    // Its table has no empty code: a group without the type fails.
    g.tpALCZFMCBS = StrTotpALCZFMCBS(Texto(no, "tpALCZFMCBS"));
    g.nProcSuframa = Texto(no, "nProcSuframa");
    g.pAliqEfetRegCBS = Real(no, "pAliqEfetRegCBS");
    g.vTribRegCBS = Real(no, "vTribRegCBS");
}

void TNFeXmlReader::LerGTribRegular(const TRURoXmlNode *no, TgTribRegular &g)
{
    if (!no)
        return;
    // The regular situation is converted with the same table as the main IBS/CBS CST.
    g.CSTReg = StrToCSTIBSCBS(Texto(no, "CSTReg"));
    g.cClassTribReg = Texto(no, "cClassTribReg");
    g.pAliqEfetRegIBSUF = Real(no, "pAliqEfetRegIBSUF");
    g.vTribRegIBSUF = Real(no, "vTribRegIBSUF");
    g.pAliqEfetRegIBSMun = Real(no, "pAliqEfetRegIBSMun");
    g.vTribRegIBSMun = Real(no, "vTribRegIBSMun");
    g.pAliqEfetRegCBS = Real(no, "pAliqEfetRegCBS");
    g.vTribRegCBS = Real(no, "vTribRegCBS");
}

// Reads the government purchase rates and amounts for the state IBS, municipal IBS and CBS.
void TNFeXmlReader::LerGTribCompraGov(const TRURoXmlNode *no, TgTribCompraGov &g)
{
    if (!no)
        return;
    g.pAliqIBSUF = Real(no, "pAliqIBSUF");
    g.vTribIBSUF = Real(no, "vTribIBSUF");
    g.pAliqIBSMun = Real(no, "pAliqIBSMun");
    g.vTribIBSMun = Real(no, "vTribIBSMun");
    g.pAliqCBS = Real(no, "pAliqCBS");
    g.vTribCBS = Real(no, "vTribCBS");
}

// Reads the item's single-phase totals, then the four single-phase subgroups, each optional.
void TNFeXmlReader::LerGIBSCBSMono(const TRURoXmlNode *no, TgIBSCBSMono &g)
{
    if (!no)
        return;
    g.vTotIBSMonoItem = Real(no, "vTotIBSMonoItem");
    g.vTotCBSMonoItem = Real(no, "vTotCBSMonoItem");
    LerGMonoPadrao(Filho(no, "gMonoPadrao"), g.gMonoPadrao);
    LerGMonoReten(Filho(no, "gMonoReten"), g.gMonoReten);
    LerGMonoRet(Filho(no, "gMonoRet"), g.gMonoRet);
    LerGMonoDif(Filho(no, "gMonoDif"), g.gMonoDif);
}

// Reads the standard single-phase group: quantity base, ad rem rates and amounts for IBS and CBS.
void TNFeXmlReader::LerGMonoPadrao(const TRURoXmlNode *no, TgMonoPadrao &g)
{
    if (!no)
        return;
    g.qBCMono = Real(no, "qBCMono");
    g.adRemIBS = Real(no, "adRemIBS");
    g.adRemCBS = Real(no, "adRemCBS");
    g.vIBSMono = Real(no, "vIBSMono");
    g.vCBSMono = Real(no, "vCBSMono");
}

// Reads the retained single-phase group, with the same shape as the standard one.
void TNFeXmlReader::LerGMonoReten(const TRURoXmlNode *no, TgMonoReten &g)
{
    if (!no)
        return;
    g.qBCMonoReten = Real(no, "qBCMonoReten");
    g.adRemIBSReten = Real(no, "adRemIBSReten");
    g.vIBSMonoReten = Real(no, "vIBSMonoReten");
    g.adRemCBSReten = Real(no, "adRemCBSReten");
    g.vCBSMonoReten = Real(no, "vCBSMonoReten");
}

// Reads the previously retained single-phase group, mirroring the retained one.
void TNFeXmlReader::LerGMonoRet(const TRURoXmlNode *no, TgMonoRet &g)
{
    if (!no)
        return;
    g.qBCMonoRet = Real(no, "qBCMonoRet");
    g.adRemIBSRet = Real(no, "adRemIBSRet");
    g.vIBSMonoRet = Real(no, "vIBSMonoRet");
    g.adRemCBSRet = Real(no, "adRemCBSRet");
    g.vCBSMonoRet = Real(no, "vCBSMonoRet");
}

// Reads the single-phase deferral: percentage and amount for IBS and for CBS.
void TNFeXmlReader::LerGMonoDif(const TRURoXmlNode *no, TgMonoDif &g)
{
    if (!no)
        return;
    g.pDifIBS = Real(no, "pDifIBS");
    g.vIBSMonoDif = Real(no, "vIBSMonoDif");
    g.pDifCBS = Real(no, "pDifCBS");
    g.vCBSMonoDif = Real(no, "vCBSMonoDif");
}

// Reads the credit transfer amounts for IBS and CBS.
void TNFeXmlReader::LerGTransfCred(const TRURoXmlNode *no, TgTransfCred &g)
{
    if (!no)
        return;
    g.vIBS = Real(no, "vIBS");
    g.vCBS = Real(no, "vCBS");
}

void TNFeXmlReader::LerGAjusteCompet(const TRURoXmlNode *no, TgAjusteCompet &g)
{
    if (!no)
        return;
    // The assessment period is read with Mes, as a month, not as a full date.
    g.competApur = Mes(no, "competApur");
    g.vIBS = Real(no, "vIBS");
    g.vCBS = Real(no, "vCBS");
}

// Reads the credit reversal amounts for IBS and CBS.
void TNFeXmlReader::LerGEstornoCred(const TRURoXmlNode *no, TgEstornoCred &g)
{
    if (!no)
        return;
    g.vIBSEstCred = Real(no, "vIBSEstCred");
    g.vCBSEstCred = Real(no, "vCBSEstCred");
}

// Reads the presumed credit base and code, then the IBS and CBS parts through the shared reader.
void TNFeXmlReader::LerGCredPresOper(const TRURoXmlNode *no, TgCredPresOper &g)
{
    if (!no)
        return;
    g.vBCCredPres = Real(no, "vBCCredPres");
    g.cCredPres = StrTocCredPres(Texto(no, "cCredPres"));
    LerGIBSCredPres(Filho(no, "gIBSCredPres"), g.gIBSCredPres);
    LerGCBSCredPres(Filho(no, "gCBSCredPres"), g.gCBSCredPres);
}

// Shared by the IBS and CBS presumed credit groups, which carry the same three tags. The null
// check lives here, so both wrappers inherit it.
void TNFeXmlReader::LerGrupoIBSCBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g)
{
    if (!no)
        return;
    g.pCredPres = Real(no, "pCredPres");
    g.vCredPres = Real(no, "vCredPres");
    g.vCredPresCondSus = Real(no, "vCredPresCondSus");
}

void TNFeXmlReader::LerGIBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g)
{
    LerGrupoIBSCBSCredPres(no, g);
}

void TNFeXmlReader::LerGCBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g)
{
    LerGrupoIBSCBSCredPres(no, g);
}

// Reads the free trade zone IBS presumed credit: month, type through its table, and amount.
void TNFeXmlReader::LerGCredPresIBSZFM(const TRURoXmlNode *no, TCredPresIBSZFM &g)
{
    if (!no)
        return;
    g.competApur = Mes(no, "competApur");
    g.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(Texto(no, "tpCredPresIBSZFM"));
    g.vCredPresIBSZFM = Real(no, "vCredPresIBSZFM");
}

// ---------------------------------------------------------------- item extras

void TNFeXmlReader::LerDetObsItem(const TRURoXmlNode *no, TDetCollectionItem &Item)
{
    if (!no)
        return;
    // obsCont and obsFisco have the same shape, so one lambda reads both. It captures this to
    // reach Texto.
    const auto ler = [this](const TRURoXmlNode *obs, TobsItem &destino) {
        if (!obs)
            return;
        // xCampo is an attribute of the observation, not a child element. When it is absent,
        // destino.xCampo is not assigned.
        if (const TRURoXmlAttribute *campo = obs->Attributes().Find(QStringLiteral("xCampo")))
            destino.xCampo = campo->GetContent();
        destino.xTexto = Texto(obs, "xTexto");
    };
    ler(Filho(no, "obsCont"), Item.obsCont);
    ler(Filho(no, "obsFisco"), Item.obsFisco);
}

// Takes the access key and item number from the element as written, unlike det's own nItem, which
// comes from its position.
void TNFeXmlReader::LerDFeReferenciado(const TRURoXmlNode *no, TDFeReferenciado &Ref)
{
    if (!no)
        return;
    Ref.chaveAcesso = Texto(no, "chaveAcesso");
    Ref.nItem = Inteiro(no, "nItem");
}
