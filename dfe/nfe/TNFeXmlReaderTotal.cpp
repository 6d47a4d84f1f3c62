// The reader's closing half: total with the reform totals, transp, cobr and
// the payments of each layout, infIntermed, infAdic, exporta, compra, cana,
// infRespTec and agropecuario.

#include "dfe/nfe/TNFeXmlReader.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/nfe/TNFe.h"
#include "platform/util/BaseException.h"

// Returns at once on a null node. Each of ICMSTot, ISSQNtot and retTrib is written into NFe->total
// only when its child is present, so an absent group leaves the model's earlier values as they
// were. The reform totals go to helpers that each test for null themselves, and vNFTot is read
// from the total node itself, not from a subgroup.
void TNFeXmlReader::LerTotal(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TTotal &total = NFe->total;
    if (const TRURoXmlNode *icms = Filho(no, "ICMSTot")) {
        // Pairs a tag with a pointer to the TICMSTot member it fills, so the one loop below reads
        // all the fields. A new field of ICMSTot needs only one more row in the table.
        struct Campo
        {
            const char *tag;
            kv::DecimalFixo TICMSTot::*campo;
        };
        // Static, so the table is built once. Every member listed is assigned on each read,
        // whether or not its tag is in the document. The quantity fields (qBCMono and the like)
        // are read as DecimalFixo like the money values.
        static const Campo valores[] = {
            {"vBC", &TICMSTot::vBC},
            {"vICMS", &TICMSTot::vICMS},
            {"vICMSDeson", &TICMSTot::vICMSDeson},
            {"vFCPUFDest", &TICMSTot::vFCPUFDest},
            {"vICMSUFDest", &TICMSTot::vICMSUFDest},
            {"vICMSUFRemet", &TICMSTot::vICMSUFRemet},
            {"vFCP", &TICMSTot::vFCP},
            {"vBCST", &TICMSTot::vBCST},
            {"vST", &TICMSTot::vST},
            {"vFCPST", &TICMSTot::vFCPST},
            {"vFCPSTRet", &TICMSTot::vFCPSTRet},
            {"qBCMono", &TICMSTot::qBCMono},
            {"vICMSMono", &TICMSTot::vICMSMono},
            {"qBCMonoReten", &TICMSTot::qBCMonoReten},
            {"vICMSMonoReten", &TICMSTot::vICMSMonoReten},
            {"qBCMonoRet", &TICMSTot::qBCMonoRet},
            {"vICMSMonoRet", &TICMSTot::vICMSMonoRet},
            {"vProd", &TICMSTot::vProd},
            {"vFrete", &TICMSTot::vFrete},
            {"vSeg", &TICMSTot::vSeg},
            {"vDesc", &TICMSTot::vDesc},
            {"vII", &TICMSTot::vII},
            {"vIPI", &TICMSTot::vIPI},
            {"vIPIDevol", &TICMSTot::vIPIDevol},
            {"vPIS", &TICMSTot::vPIS},
            {"vCOFINS", &TICMSTot::vCOFINS},
            {"vOutro", &TICMSTot::vOutro},
            {"vNF", &TICMSTot::vNF},
            {"vTotTrib", &TICMSTot::vTotTrib},
        };
        // The .* operator applies each stored member pointer to total.ICMSTot, so {"vNF",
        // &TICMSTot::vNF} ends as total.ICMSTot.vNF = Decimal(icms, "vNF").
        for (const Campo &c : valores)
            total.ICMSTot.*c.campo = Decimal(icms, c.tag);
    }
    if (const TRURoXmlNode *iss = Filho(no, "ISSQNtot")) {
        TISSQNtot &t = total.ISSQNtot;
        t.vServ = Decimal(iss, "vServ");
        t.vBC = Decimal(iss, "vBC");
        t.vISS = Decimal(iss, "vISS");
        t.vPIS = Decimal(iss, "vPIS");
        t.vCOFINS = Decimal(iss, "vCOFINS");
        // These fields exist only from layout 3.00. For older documents they keep whatever the
        // model held before.
        if (VersaoMinima(3.00)) {
            t.dCompet = Data(iss, "dCompet");
            t.vDeducao = Decimal(iss, "vDeducao");
            t.vOutro = Decimal(iss, "vOutro");
            t.vDescIncond = Decimal(iss, "vDescIncond");
            t.vDescCond = Decimal(iss, "vDescCond");
            t.vISSRet = Decimal(iss, "vISSRet");
            // No regime is code "0".
            QString regime = Texto(iss, "cRegTrib");
            if (regime.isEmpty())
                regime = QStringLiteral("0");
            bool ok = false;
            // The ok flag filled by the conversion is not consulted; cRegTrib takes whatever
            // dfStrToRegTribISSQN returns.
            t.cRegTrib = dfStrToRegTribISSQN(ok, regime);
        }
    }
    if (const TRURoXmlNode *ret = Filho(no, "retTrib")) {
        TretTrib &t = total.retTrib;
        t.vRetPIS = Decimal(ret, "vRetPIS");
        t.vRetCOFINS = Decimal(ret, "vRetCOFINS");
        t.vRetCSLL = Decimal(ret, "vRetCSLL");
        t.vBCIRRF = Decimal(ret, "vBCIRRF");
        t.vIRRF = Decimal(ret, "vIRRF");
        t.vBCRetPrev = Decimal(ret, "vBCRetPrev");
        t.vRetPrev = Decimal(ret, "vRetPrev");
    }
    // Both reform totals are passed the child, or null when it is absent. The helpers return on
    // null, so a document without these groups leaves ISTot and IBSCBSTot untouched.
    LerISTot(Filho(no, "ISTot"), total.ISTot);
    LerIBSCBSTot(Filho(no, "IBSCBSTot"), total.IBSCBSTot);
    total.vNFTot = Real(no, "vNFTot");
}

void TNFeXmlReader::LerISTot(const TRURoXmlNode *no, TISTot &t)
{
    if (!no)
        return;
    t.vIS = Real(no, "vIS");
}

// Reads the common base, then hands each of the four subgroups to its own reader. A missing
// subgroup reaches its reader as null and is skipped there.
void TNFeXmlReader::LerIBSCBSTot(const TRURoXmlNode *no, TIBSCBSTot &t)
{
    if (!no)
        return;
    t.vBCIBSCBS = Real(no, "vBCIBSCBS");
    LerIBSCBSTotGIBS(Filho(no, "gIBS"), t.gIBS);
    LerIBSCBSTotGCBS(Filho(no, "gCBS"), t.gCBS);
    LerIBSCBSTotGMono(Filho(no, "gMono"), t.gMono);
    LerIBSCBSTotGEstornoCred(Filho(no, "gEstornoCred"), t.gEstornoCred);
}

// The IBS total carries its own values plus the state and municipal parts, which are read into
// t.gIBSUF and t.gIBSMun.
void TNFeXmlReader::LerIBSCBSTotGIBS(const TRURoXmlNode *no, TgIBSTot &t)
{
    if (!no)
        return;
    t.vIBS = Real(no, "vIBS");
    t.vCredPres = Real(no, "vCredPres");
    t.vCredPresCondSus = Real(no, "vCredPresCondSus");
    LerIBSCBSTotGIBSUF(Filho(no, "gIBSUF"), t.gIBSUF);
    LerIBSCBSTotGIBSMun(Filho(no, "gIBSMun"), t.gIBSMun);
}

void TNFeXmlReader::LerIBSCBSTotGIBSUF(const TRURoXmlNode *no, TgIBSUFTot &t)
{
    if (!no)
        return;
    t.vDif = Real(no, "vDif");
    t.vDevTrib = Real(no, "vDevTrib");
    t.vIBSUF = Real(no, "vIBSUF");
}

void TNFeXmlReader::LerIBSCBSTotGIBSMun(const TRURoXmlNode *no, TgIBSMunTot &t)
{
    if (!no)
        return;
    t.vDif = Real(no, "vDif");
    t.vDevTrib = Real(no, "vDevTrib");
    t.vIBSMun = Real(no, "vIBSMun");
}

void TNFeXmlReader::LerIBSCBSTotGCBS(const TRURoXmlNode *no, TgCBSTot &t)
{
    if (!no)
        return;
    t.vDif = Real(no, "vDif");
    t.vDevTrib = Real(no, "vDevTrib");
    t.vCBS = Real(no, "vCBS");
    t.vCredPres = Real(no, "vCredPres");
    t.vCredPresCondSus = Real(no, "vCredPresCondSus");
}

void TNFeXmlReader::LerIBSCBSTotGMono(const TRURoXmlNode *no, TgMono &t)
{
    if (!no)
        return;
    t.vIBSMono = Real(no, "vIBSMono");
    t.vCBSMono = Real(no, "vCBSMono");
    t.vIBSMonoReten = Real(no, "vIBSMonoReten");
    t.vCBSMonoReten = Real(no, "vCBSMonoReten");
    t.vIBSMonoRet = Real(no, "vIBSMonoRet");
    t.vCBSMonoRet = Real(no, "vCBSMonoRet");
}

// Unlike its siblings there is no null test here: the node goes as it is to LerGEstornoCred, which
// reads the same TgEstornoCred type.
void TNFeXmlReader::LerIBSCBSTotGEstornoCred(const TRURoXmlNode *no, TgEstornoCred &t)
{
    LerGEstornoCred(no, t);
}

// ---------------------------------------------------------------- transport

void TNFeXmlReader::LerTransp(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TTransp &t = NFe->transp;
    // modFrete is turned into its enumeration by Codigo with the StrToModFrete converter; vagao
    // and balsa are plain text.
    t.modFrete = Codigo(no, "modFrete", StrToModFrete);
    t.vagao = Texto(no, "vagao");
    t.balsa = Texto(no, "balsa");
    if (const TRURoXmlNode *tr = Filho(no, "transporta")) {
        TTransporta &c = t.transporta;
        // The carrier's CNPJ or CPF is read by LerCNPJCPF, which is given the whole transporta
        // node rather than a tag name.
        c.CNPJCPF = LerCNPJCPF(tr);
        c.xNome = Texto(tr, "xNome");
        c.IE = Texto(tr, "IE");
        c.xEnder = Texto(tr, "xEnder");
        c.xMun = Texto(tr, "xMun");
        c.UF = Texto(tr, "UF");
    }
    if (const TRURoXmlNode *ret = Filho(no, "retTransp")) {
        TretTransp &r = t.retTransp;
        r.vServ = Decimal(ret, "vServ");
        r.vBCRet = Decimal(ret, "vBCRet");
        r.pICMSRet = Decimal(ret, "pICMSRet");
        r.vICMSRet = Decimal(ret, "vICMSRet");
        r.CFOP = Texto(ret, "CFOP");
        r.cMunFG = Inteiro(ret, "cMunFG");
    }
    if (const TRURoXmlNode *v = Filho(no, "veicTransp")) {
        t.veicTransp.placa = Texto(v, "placa");
        t.veicTransp.UF = Texto(v, "UF");
        t.veicTransp.RNTC = Texto(v, "RNTC");
    }
    // The trailer list is emptied before reading, so reading into a model that already holds a
    // document replaces its trailers instead of adding to them.
    t.reboque.Clear();
    for (const TRURoXmlNode *r : no->Children().FindAll(QStringLiteral("reboque"))) {
        TReboqueCollectionItem &reboque = *t.reboque.New();
        reboque.placa = Texto(r, "placa");
        reboque.UF = Texto(r, "UF");
        reboque.RNTC = Texto(r, "RNTC");
    }
    // LerTranspVol appends to NFe->transp.vol, so this clear must come before the loop. Otherwise
    // the volumes of a previous read would stay in front of the new ones.
    t.vol.Clear();
    for (const TRURoXmlNode *v : no->Children().FindAll(QStringLiteral("vol")))
        LerTranspVol(v);
}

// Adds one volume to NFe->transp.vol and fills it. Its seal numbers are rebuilt from every lacres
// child, one item per nLacre.
void TNFeXmlReader::LerTranspVol(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TVolCollectionItem &vol = *NFe->transp.vol.New();
    vol.qVol = Inteiro(no, "qVol");
    vol.esp = Texto(no, "esp");
    vol.marca = Texto(no, "marca");
    vol.nVol = Texto(no, "nVol");
    vol.pesoL = Decimal(no, "pesoL");
    vol.pesoB = Decimal(no, "pesoB");
    vol.lacres.Clear();
    for (const TRURoXmlNode *l : no->Children().FindAll(QStringLiteral("lacres")))
        vol.lacres.New()->nLacre = Texto(l, "nLacre");
}

// ---------------------------------------------------------------- billing and payment

void TNFeXmlReader::LerCobrPag(const TRURoXmlNode *infNFe)
{
    // Takes infNFe rather than cobr because pag is a sibling of cobr. Children are looked up by
    // local name (FilhoLocal, FindAllByLocalName).
    if (!infNFe)
        return;
    if (const TRURoXmlNode *cobr = FilhoLocal(infNFe, "cobr")) {
        if (const TRURoXmlNode *fat = FilhoLocal(cobr, "fat")) {
            // fat is overwritten only when present. The dup list is cleared only when cobr exists,
            // so a document without cobr keeps the model's earlier duplicates.
            TFat &f = NFe->cobr.fat;
            f.nFat = Texto(fat, "nFat");
            f.vOrig = Decimal(fat, "vOrig");
            f.vDesc = Decimal(fat, "vDesc");
            f.vLiq = Decimal(fat, "vLiq");
        }
        TDupCollection &dups = NFe->cobr.dup;
        dups.Clear();
        for (const TRURoXmlNode *d : cobr->Children().FindAll(QStringLiteral("dup"))) {
            TDupCollectionItem &dup = *dups.Add();
            dup.nDup = Texto(d, "nDup");
            dup.dVenc = Data(d, "dVenc");
            dup.vDup = Decimal(d, "vDup");
        }
    }

    // Before 3.00 there are no payments; up to 4.00 each pag is one
    // payment; from 4.00 one pag holds them as detPag, with the change.
    TpagCollection &pagamentos = NFe->pag;
    // Returns before Clear, so for a layout older than 3.00 the model's payment list is left as it
    // was.
    if (!VersaoMinima(3.00))
        return;
    pagamentos.Clear();
    // For 3.00 and 3.10 every pag directly under infNFe becomes one item. For example, a 3.10
    // document with two pag elements yields two payments.
    if (!VersaoMinima(4.00)) {
        for (const TRURoXmlNode *p : infNFe->Children().FindAllByLocalName(QStringLiteral("pag")))
            LerPagamento(p, *pagamentos.New());
        return;
    }
    // From 4.00 only the first pag is read. Its detPag children become the items, and vTroco is
    // set only on this path. For example, one pag holding three detPag gives three payments plus
    // the change.
    const TRURoXmlNode *pag = FilhoLocal(infNFe, "pag");
    if (!pag)
        return;
    pagamentos.vTroco = Decimal(pag, "vTroco");
    for (const TRURoXmlNode *p : pag->Children().FindAllByLocalName(QStringLiteral("detPag")))
        LerPagamento(p, *pagamentos.New());
}

// Serves both layouts: the node is a pag before 4.00 or a detPag from 4.00, and the same tags are
// read from either. indPag is converted from its text directly, not through Codigo.
void TNFeXmlReader::LerPagamento(const TRURoXmlNode *no, TpagCollectionItem &p)
{
    p.indPag = StrToIndicadorPagamento(Texto(no, "indPag"));
    p.tPag = Codigo(no, "tPag", StrToFormaPagamento);
    p.xPag = Texto(no, "xPag");
    p.vPag = Decimal(no, "vPag");
    p.dPag = Data(no, "dPag");
    p.CNPJPag = Texto(no, "CNPJPag");
    p.UFPag = Texto(no, "UFPag");
    const TRURoXmlNode *card = Filho(no, "card");
    // Without card, the card fields keep the values the new item was created with.
    if (!card)
        return;
    p.tpIntegra = Codigo(card, "tpIntegra", dfStrToTpIntegra);
    p.CNPJ = Texto(card, "CNPJ");
    p.tBand = Codigo(card, "tBand", StrToBandeiraCartao);
    p.cAut = Texto(card, "cAut");
    p.CNPJReceb = Texto(card, "CNPJReceb");
    p.idTermPag = Texto(card, "idTermPag");
}

// ---------------------------------------------------------------- closing groups

void TNFeXmlReader::LerInfIntermed(const TRURoXmlNode *no)
{
    if (!no)
        return;
    NFe->infIntermed.CNPJ = Texto(no, "CNPJ");
    NFe->infIntermed.idCadIntTran = Texto(no, "idCadIntTran");
}

void TNFeXmlReader::LerInfAdic(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TInfAdic &a = NFe->infAdic;
    a.infAdFisco = Texto(no, "infAdFisco");
    a.infCpl = Texto(no, "infCpl");
    // An observation without xCampo has an empty field name.
    const auto lerObservacao = [this](const TRURoXmlNode *obs, TobsContCollectionItem &destino) {
        if (const TRURoXmlAttribute *campo = obs->Attributes().Find(QStringLiteral("xCampo")))
            destino.xCampo = campo->GetContent();
        destino.xTexto = Texto(obs, "xTexto");
    };
    a.obsCont.Clear();
    for (const TRURoXmlNode *obs : no->Children().FindAll(QStringLiteral("obsCont")))
        lerObservacao(obs, *a.obsCont.New());
    a.obsFisco.Clear();
    for (const TRURoXmlNode *obs : no->Children().FindAll(QStringLiteral("obsFisco")))
        lerObservacao(obs, *a.obsFisco.New());
    a.procRef.Clear();
    for (const TRURoXmlNode *p : no->Children().FindAll(QStringLiteral("procRef"))) {
        TprocRefCollectionItem &proc = *a.procRef.New();
        proc.nProc = Texto(p, "nProc");
        // indProc and tpAto are turned into their enumerations by Codigo with their own
        // converters.
        proc.indProc = Codigo(p, "indProc", StrToIndProc);
        proc.tpAto = Codigo(p, "tpAto", StrToTpAto);
    }
}

void TNFeXmlReader::LerExporta(const TRURoXmlNode *no)
{
    if (!no)
        return;
    // The names of both layouts are read, whichever the document has.
    TExporta &e = NFe->exporta;
    e.UFEmbarq = Texto(no, "UFEmbarq");
    e.xLocEmbarq = Texto(no, "xLocEmbarq");
    e.UFSaidaPais = Texto(no, "UFSaidaPais");
    e.xLocExporta = Texto(no, "xLocExporta");
    e.xLocDespacho = Texto(no, "xLocDespacho");
}

void TNFeXmlReader::LerCompra(const TRURoXmlNode *no)
{
    if (!no)
        return;
    NFe->compra.xNEmp = Texto(no, "xNEmp");
    NFe->compra.xPed = Texto(no, "xPed");
    NFe->compra.xCont = Texto(no, "xCont");
}

void TNFeXmlReader::LerCana(const TRURoXmlNode *no)
{
    if (!no)
        return;
    Tcana &c = NFe->cana;
    c.safra = Texto(no, "safra");
    c.ref = Texto(no, "ref");
    // The quantities qTotMes, qTotAnt and qTotGer are read as Real, and the money values below as
    // Decimal.
    c.qTotMes = Real(no, "qTotMes");
    c.qTotAnt = Real(no, "qTotAnt");
    c.qTotGer = Real(no, "qTotGer");
    c.vFor = Decimal(no, "vFor");
    c.vTotDed = Decimal(no, "vTotDed");
    c.vLiqFor = Decimal(no, "vLiqFor");
    c.forDia.Clear();
    for (const TRURoXmlNode *f : no->Children().FindAll(QStringLiteral("forDia"))) {
        // The supply item is created before its day is parsed. If parsing throws, the list is left
        // holding this half-filled item.
        TForDiaCollectionItem &dia = *c.forDia.New();
        // The day must be a whole number; a supply without one is day 0.
        if (const TRURoXmlAttribute *atributo = f->Attributes().Find(QStringLiteral("dia"))) {
            // The text is trimmed before conversion, so " 5 " gives day 5. A value such as "5a"
            // fails toInt and raises EConvertError, which ends the whole read.
            const QString texto = atributo->GetContent().trimmed();
            bool ok = false;
            dia.dia = texto.toInt(&ok);
            if (!ok)
                throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
        }
        dia.qtde = Decimal(f, "qtde");
    }
    c.deduc.Clear();
    for (const TRURoXmlNode *d : no->Children().FindAll(QStringLiteral("deduc"))) {
        TDeducCollectionItem &deducao = *c.deduc.New();
        deducao.xDed = Texto(d, "xDed");
        deducao.vDed = Decimal(d, "vDed");
    }
}

void TNFeXmlReader::LerInfRespTec(const TRURoXmlNode *no)
{
    if (!no)
        return;
    TinfRespTec &r = NFe->infRespTec;
    r.CNPJ = Texto(no, "CNPJ");
    r.xContato = Texto(no, "xContato");
    r.email = Texto(no, "email");
    r.fone = Texto(no, "fone");
    // idCSRT is read as an integer, and hashCSRT is kept as the text found.
    r.idCSRT = Inteiro(no, "idCSRT");
    r.hashCSRT = Texto(no, "hashCSRT");
}

void TNFeXmlReader::LerAgropecuario(const TRURoXmlNode *no)
{
    if (!no)
        return;
    Tagropecuario &a = NFe->agropecuario;
    // Unlike the other readers, this one takes each value with ObterConteudo on a FilhoLocal child
    // instead of Texto.
    for (const TRURoXmlNode *d : no->Children().FindAll(QStringLiteral("defensivo"))) {
        TdefensivoCollectionItem &defensivo = *a.defensivo.New();
        defensivo.nReceituario = ObterConteudo(FilhoLocal(d, "nReceituario"), fcTexto).toString();
        defensivo.CPFRespTec = ObterConteudo(FilhoLocal(d, "CPFRespTec"), fcTexto).toString();
    }
    // guiaTransito is optional. Returning here keeps the pesticide items already read.
    const TRURoXmlNode *guia = FilhoLocal(no, "guiaTransito");
    if (!guia)
        return;
    TguiaTransito &g = a.guiaTransito;
    g.UFGuia = ObterConteudo(FilhoLocal(guia, "UFGuia"), fcTexto).toString();
    // The guide type goes through StrTotpGuia; the series is kept as text.
    g.tpGuia = StrTotpGuia(ObterConteudo(FilhoLocal(guia, "tpGuia"), fcTexto).toString());
    g.serieGuia = ObterConteudo(FilhoLocal(guia, "serieGuia"), fcTexto).toString();
    // Held as its number: "000123" is "123".
    g.nGuia = QString::number(ObterConteudo(FilhoLocal(guia, "nGuia"), fcInteiro).toInt());
}
