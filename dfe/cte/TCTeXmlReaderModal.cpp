// The modal groups of infModal: road (and the CT-e OS's road group), air,
// water, rail, pipeline and multimodal. Each reader takes its destination,
// since the simplified CT-e keeps its own road, air and water groups.

#include "dfe/cte/TCTeXmlReader.h"

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/FilhosXml.h"
#include "dfe/cte/TCTe.h"

namespace cte {

// When rodo is present, it assigns the four scalar fields and rebuilds the occ, valePed, veic,
// lacRodo and moto lists. Each list is emptied first, even when it has no items in this rodo.
void TCTeXmlReader::LerRodo(const TRURoXmlNode *no, TRodo &r)
{
    if (!no)
        return;
    const FilhosXml g(no);
    r.RNTRC = Texto(g.filho("RNTRC"));
    // dPrev is read as a date, so an absent one gives no date.
    r.dPrev = Data(g.filho("dPrev"));
    r.lota = Codigo(g.filho("lota"), StrTolota);
    r.CIOT = Texto(g.filho("CIOT"));

    r.occ.Clear();
    for (const TRURoXmlNode *occ : g.todos("occ")) {
        const FilhosXml o(occ);
        TOccCollectionItem &item = *r.occ.New();
        item.serie = Texto(o.filho("serie"));
        item.nOcc = Inteiro(o.filho("nOcc"));
        item.dEmi = Data(o.filho("dEmi"));
        // emiOcc is assigned only when it is present in this occ.
        if (const TRURoXmlNode *emi = o.filho("emiOcc")) {
            const FilhosXml e(emi);
            item.emiOcc.CNPJ = Texto(e.filho("CNPJ"));
            item.emiOcc.cInt = Texto(e.filho("cInt"));
            item.emiOcc.IE = Texto(e.filho("IE"));
            item.emiOcc.UF = Texto(e.filho("UF"));
            item.emiOcc.fone = Texto(e.filho("fone"));
        }
    }

    r.valePed.Clear();
    for (const TRURoXmlNode *vale : g.todos("valePed")) {
        const FilhosXml v(vale);
        TValePedCollectionItem &item = *r.valePed.New();
        item.CNPJForn = Texto(v.filho("CNPJForn"));
        item.nCompra = Texto(v.filho("nCompra"));
        item.CNPJPg = Texto(v.filho("CNPJPg"));
        item.vValePed = Decimal(v.filho("vValePed"));
    }

    r.veic.Clear();
    for (const TRURoXmlNode *veic : g.todos("veic")) {
        const FilhosXml v(veic);
        TVeicCollectionItem &item = *r.veic.New();
        // Held as its number: "007" is "7", "A12" is "12", none is "0".
        item.cInt = QString::number(Inteiro(v.filho("cInt")));
        item.RENAVAM = Texto(v.filho("RENAVAM"));
        item.placa = Texto(v.filho("placa"));
        // tara, capKG and capM3 use the lenient Inteiro, so a malformed or absent value does not
        // raise.
        item.tara = Inteiro(v.filho("tara"));
        item.capKG = Inteiro(v.filho("capKG"));
        item.capM3 = Inteiro(v.filho("capM3"));
        item.tpProp = Codigo(v.filho("tpProp"), StrTotpPropVeic);
        item.tpVeic = Codigo(v.filho("tpVeic"), StrTotpVeic);
        item.tpRod = Codigo(v.filho("tpRod"), StrToTipoRodado);
        item.tpCar = Codigo(v.filho("tpCar"), StrToTipoCarroceria);
        item.UF = Texto(v.filho("UF"));
        // LerCNPJCPF receives the prop node itself, not the FilhosXml built from it. The other
        // owner fields come through p.
        if (const TRURoXmlNode *prop = v.filho("prop")) {
            const FilhosXml p(prop);
            item.prop.CNPJCPF = LerCNPJCPF(prop);
            item.prop.RNTRC = Texto(p.filho("RNTRC"));
            item.prop.xNome = Texto(p.filho("xNome"));
            item.prop.IE = Texto(p.filho("IE"));
            item.prop.UF = Texto(p.filho("UF"));
            // The owner's tpProp uses StrTotpProp, while the vehicle's own tpProp above uses
            // StrTotpPropVeic, so the same text can map through different tables.
            item.prop.tpProp = Codigo(p.filho("tpProp"), StrTotpProp);
        }
    }

    r.lacRodo.Clear();
    for (const TRURoXmlNode *lacre : g.todos("lacRodo"))
        r.lacRodo.New()->nLacre = Texto(FilhosXml(lacre).filho("nLacre"));

    r.moto.Clear();
    for (const TRURoXmlNode *moto : g.todos("moto")) {
        const FilhosXml m(moto);
        TMotoCollectionItem &item = *r.moto.New();
        item.xNome = Texto(m.filho("xNome"));
        item.CPF = Texto(m.filho("CPF"));
    }
}

// For the CT-e OS, veic is one group, not a list. veic, its prop and infFretamento are each
// assigned only when present; TAF and NroRegEstadual are assigned on any present rodoOS.
void TCTeXmlReader::LerRodoOS(const TRURoXmlNode *no, TRodoOS &r)
{
    if (!no)
        return;
    const FilhosXml g(no);
    r.TAF = Texto(g.filho("TAF"));
    r.NroRegEstadual = Texto(g.filho("NroRegEstadual"));
    if (const TRURoXmlNode *veic = g.filho("veic")) {
        const FilhosXml v(veic);
        r.veic.placa = Texto(v.filho("placa"));
        r.veic.RENAVAM = Texto(v.filho("RENAVAM"));
        r.veic.UF = Texto(v.filho("UF"));
        if (const TRURoXmlNode *prop = v.filho("prop")) {
            const FilhosXml p(prop);
            TPropOS &o = r.veic.prop;
            o.CNPJCPF = LerCNPJCPF(prop);
            o.TAF = Texto(p.filho("TAF"));
            o.NroRegEstadual = Texto(p.filho("NroRegEstadual"));
            o.xNome = Texto(p.filho("xNome"));
            o.IE = Texto(p.filho("IE"));
            o.UF = Texto(p.filho("UF"));
            o.tpProp = Codigo(p.filho("tpProp"), StrTotpProp);
        }
    }
    if (const TRURoXmlNode *fretamento = g.filho("infFretamento")) {
        const FilhosXml f(fretamento);
        r.infFretamento.tpFretamento = Codigo(f.filho("tpFretamento"), StrTotpFretamento);
        // dhViagem is read as a date and time, unlike the plain dates of rodo.
        r.infFretamento.dhViagem = DataHora(f.filho("dhViagem"));
    }
}

// The scalar fields are assigned on any present aereo. tarifa and natCarga are assigned only when
// found, and peri is emptied and rebuilt every time.
void TCTeXmlReader::LerAereo(const TRURoXmlNode *no, TAereo &a)
{
    if (!no)
        return;
    const FilhosXml g(no);
    a.nMinu = Inteiro(g.filho("nMinu"));
    a.nOCA = Texto(g.filho("nOCA"));
    a.dPrevAereo = Data(g.filho("dPrevAereo"));
    a.xLAgEmi = Texto(g.filho("xLAgEmi"));
    a.IdT = Texto(g.filho("IdT"));

    if (const TRURoXmlNode *tarifa = g.filho("tarifa")) {
        const FilhosXml t(tarifa);
        a.tarifa.CL = Texto(t.filho("CL"));
        a.tarifa.cTar = Texto(t.filho("cTar"));
        a.tarifa.vTar = Decimal(t.filho("vTar"));
    }

    if (const TRURoXmlNode *natureza = g.filho("natCarga")) {
        const FilhosXml n(natureza);
        a.natCarga.xDime = Texto(n.filho("xDime"));
        a.natCarga.cIMP = Texto(n.filho("cIMP"));
        a.natCarga.cInfManu.Clear();
        // The cInfManu elements are taken by their whole name, and each element's own text is the
        // code; there is no child element to look up.
        for (const TRURoXmlNode *manuseio : n.todosCompletos("cInfManu"))
            a.natCarga.cInfManu.New()->cInfManu = Codigo(manuseio, StrTocInfManu);
    }

    a.peri.Clear();
    for (const TRURoXmlNode *peri : g.todos("peri")) {
        const FilhosXml p(peri);
        TPeriCollectionItem &item = *a.peri.New();
        item.nONU = Texto(p.filho("nONU"));
        item.qTotEmb = Texto(p.filho("qTotEmb"));
        // infTotAP is assigned only when present, so without it the item's qTotProd and uniAP are
        // whatever New gave it.
        if (const TRURoXmlNode *total = p.filho("infTotAP")) {
            const FilhosXml t(total);
            item.qTotProd = Texto(t.filho("qTotProd"));
            item.uniAP = Codigo(t.filho("uniAP"), StrTouniAP);
        }
    }
}

void TCTeXmlReader::LerAquav(const TRURoXmlNode *no, TAquav &a)
{
    if (!no)
        return;
    const FilhosXml g(no);
    a.vPrest = Decimal(g.filho("vPrest"));
    a.vAFRMM = Decimal(g.filho("vAFRMM"));
    a.nBooking = Texto(g.filho("nBooking"));
    a.nCtrl = Texto(g.filho("nCtrl"));
    a.xNavio = Texto(g.filho("xNavio"));
    a.nViag = Texto(g.filho("nViag"));
    a.direc = Codigo(g.filho("direc"), StrTodirec);
    a.prtEmb = Texto(g.filho("prtEmb"));
    a.prtTrans = Texto(g.filho("prtTrans"));
    a.prtDest = Texto(g.filho("prtDest"));
    // When tpNav is absent or empty, a.tpNav keeps its value instead of the raising converter
    // being handed the empty text. A present but unknown code still raises.
    CodigoSePresente(g.filho("tpNav"), StrToTipoNavegacao, a.tpNav);
    a.irin = Texto(g.filho("irin"));

    a.balsa.Clear();
    for (const TRURoXmlNode *balsa : g.todos("balsa"))
        a.balsa.New()->xBalsa = Texto(FilhosXml(balsa).filho("xBalsa"));

    // detCont is emptied, but each container's lacre, infNF and infNFe lists only receive appended
    // items.
    a.detCont.Clear();
    for (const TRURoXmlNode *cont : g.todos("detCont")) {
        const FilhosXml c(cont);
        TdetContCollectionItem &item = *a.detCont.New();
        item.nCont = Texto(c.filho("nCont"));
        for (const TRURoXmlNode *lacre : c.todos("lacre"))
            item.lacre.New()->nLacre = Texto(FilhosXml(lacre).filho("nLacre"));
        if (const TRURoXmlNode *doc = c.filho("infDoc")) {
            const FilhosXml d(doc);
            for (const TRURoXmlNode *nf : d.todos("infNF")) {
                const FilhosXml f(nf);
                TInfNFAquavCollectionItem &n = *item.infDoc.infNF.New();
                n.serie = Texto(f.filho("serie"));
                n.nDoc = Texto(f.filho("nDoc"));
                n.unidRat = Real(f.filho("unidRat"));
            }
            for (const TRURoXmlNode *nfe : d.todos("infNFe")) {
                const FilhosXml f(nfe);
                TInfNFeAquavCollectionItem &n = *item.infDoc.infNFe.New();
                n.chave = Texto(f.filho("chave"));
                n.unidRat = Real(f.filho("unidRat"));
            }
        }
    }
}

// tpTraf, fluxo, idTrem and vFrete are assigned on any present ferrov. Without trafMut, the method
// returns before reaching f.trafMut and f.ferroEnv, so both keep their earlier contents.
void TCTeXmlReader::LerFerrov(const TRURoXmlNode *no, TFerrov &f)
{
    if (!no)
        return;
    const FilhosXml g(no);
    f.tpTraf = Codigo(g.filho("tpTraf"), StrTotpTraf);
    f.fluxo = Texto(g.filho("fluxo"));
    f.idTrem = Texto(g.filho("idTrem"));
    f.vFrete = Decimal(g.filho("vFrete"));

    const TRURoXmlNode *mutuo = g.filho("trafMut");
    if (!mutuo)
        return;
    const FilhosXml t(mutuo);
    f.trafMut.respFat = Codigo(t.filho("respFat"), StrTorespFat);
    // ferrEmi is converted with the same StrTorespFat table as respFat.
    f.trafMut.ferrEmi = Codigo(t.filho("ferrEmi"), StrTorespFat);
    f.trafMut.vFrete = Decimal(t.filho("vFrete"));
    f.trafMut.chCTeFerroOrigem = Texto(t.filho("chCTeFerroOrigem"));
    // ferroEnv is emptied only when trafMut is present, because the early return above skips this
    // step.
    f.ferroEnv.Clear();
    for (const TRURoXmlNode *ferrovia : t.todos("ferroEnv")) {
        const FilhosXml e(ferrovia);
        TFerroEnvCollectionItem &item = *f.ferroEnv.New();
        item.CNPJ = Texto(e.filho("CNPJ"));
        item.cInt = Texto(e.filho("cInt"));
        item.IE = Texto(e.filho("IE"));
        item.xNome = Texto(e.filho("xNome"));
        // The railway address goes through the LerEndereco template, which reads only the street
        // part shared by all address groups.
        LerEndereco(e.filho("enderFerro"), item.enderFerro);
    }
}

// Every field is assigned whenever duto is present. dIni and dFim are plain dates, and the two
// codes use paired-list tables.
void TCTeXmlReader::LerDuto(const TRURoXmlNode *no, TDuto &d)
{
    if (!no)
        return;
    const FilhosXml g(no);
    d.vTar = Decimal(g.filho("vTar"));
    d.dIni = Data(g.filho("dIni"));
    d.dFim = Data(g.filho("dFim"));
    d.classDuto = Codigo(g.filho("classDuto"), StrToclassDuto);
    d.tpContratacao = Codigo(g.filho("tpContratacao"), StrTotpContratacao);
    d.codPontoEntrada = Texto(g.filho("codPontoEntrada"));
    d.codPontoSaida = Texto(g.filho("codPontoSaida"));
    d.nContrato = Texto(g.filho("nContrato"));
}

// COTM and indNegociavel are assigned on any present multimodal. When seg is absent, the method
// returns early, so nApol, nAver, xSeg and CNPJ all keep their values.
void TCTeXmlReader::LerMultimodal(const TRURoXmlNode *no, TMultimodal &m)
{
    if (!no)
        return;
    const FilhosXml g(no);
    m.COTM = Texto(g.filho("COTM"));
    m.indNegociavel = Codigo(g.filho("indNegociavel"), StrToindNegociavel);
    const TRURoXmlNode *seg = g.filho("seg");
    if (!seg)
        return;
    const FilhosXml s(seg);
    m.nApol = Texto(s.filho("nApol"));
    m.nAver = Texto(s.filho("nAver"));
    // Without infSeg, only xSeg and CNPJ keep their earlier values; nApol and nAver have already
    // been assigned.
    if (const TRURoXmlNode *inf = s.filho("infSeg")) {
        const FilhosXml i(inf);
        m.xSeg = Texto(i.filho("xSeg"));
        m.CNPJ = Texto(i.filho("CNPJ"));
    }
}

} // namespace cte
