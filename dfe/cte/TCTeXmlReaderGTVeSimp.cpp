// The groups only the GTV-e (detGTV) and the simplified CT-e (det, its own
// infModal and total) carry; the rest of both kinds is read by the shared
// readers into the root's groups.

#include "dfe/cte/TCTeXmlReader.h"

#include "dfe/cte/FilhosXml.h"
#include "dfe/cte/TCTe.h"

namespace cte {

// Fills the single CTe->detGTV group rather than a destination passed in. When detGTV is present,
// qCarga is assigned and both lists are rebuilt from its infEspecie and infVeiculo children.
void TCTeXmlReader::LerDetGTV(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TdetGTV &d = CTe->detGTV;
    d.qCarga = Real(g.filho("qCarga"));
    // Emptied whenever detGTV is present, so a detGTV with no infEspecie child leaves this list
    // empty, not holding the items of an earlier reading.
    d.infEspecie.Clear();
    for (const TRURoXmlNode *especie : g.todos("infEspecie")) {
        const FilhosXml e(especie);
        TinfEspecieCollectionItem &item = *d.infEspecie.New();
        item.tpEspecie = Codigo(e.filho("tpEspecie"), StrTotpEspecie);
        item.vEspecie = Real(e.filho("vEspecie"));
        item.tpNumerario = Codigo(e.filho("tpNumerario"), StrTotpNumerario);
        item.xMoedaEstr = Texto(e.filho("xMoedaEstr"));
    }
    d.infVeiculo.Clear();
    for (const TRURoXmlNode *veiculo : g.todos("infVeiculo")) {
        const FilhosXml v(veiculo);
        TinfVeiculoCollectionItem &item = *d.infVeiculo.New();
        item.placa = Texto(v.filho("placa"));
        item.UF = Texto(v.filho("UF"));
        item.RNTRC = Texto(v.filho("RNTRC"));
    }
}

// Always empties CTe->det, even when infCte has no det child. Each det then becomes one new item,
// with its Comp read through LerComp and its infNFe through LerInfNFe.
void TCTeXmlReader::LerDet(const FilhosXml &infCte)
{
    CTe->det.Clear();
    for (const TRURoXmlNode *no : infCte.todos("det")) {
        const FilhosXml g(no);
        TdetCollectionItem &item = *CTe->det.New();
        item.cMunIni = Inteiro(g.filho("cMunIni"));
        item.xMunIni = Texto(g.filho("xMunIni"));
        item.cMunFim = Inteiro(g.filho("cMunFim"));
        item.xMunFim = Texto(g.filho("xMunFim"));
        item.vPrest = Decimal(g.filho("vPrest"));
        item.vRec = Decimal(g.filho("vRec"));
        LerComp(g, item.Comp);
        LerInfNFe(g, item.infNFe);
        // item.infDocAnt gets no Clear here, unlike Comp, which LerComp empties first. Each
        // infDocAnt child appends one entry, and each of its infNFeTranspParcial children appends
        // one chNFe.
        for (const TRURoXmlNode *ant : g.todos("infDocAnt")) {
            const FilhosXml a(ant);
            TinfDocAntCollectionItem &doc = *item.infDocAnt.New();
            doc.chCTe = Texto(a.filho("chCTe"));
            doc.tpPrest = Codigo(a.filho("tpPrest"), StrTotpPrest);
            for (const TRURoXmlNode *parcial : a.todos("infNFeTranspParcial"))
                doc.infNFeTranspParcial.New()->chNFe = Texto(FilhosXml(parcial).filho("chNFe"));
        }
    }
}

// Looks up only rodo, aereo and aquav under this infModal and ignores any other child. They are
// read by the same readers, into the same CTe->infModal members, as the normal document.
void TCTeXmlReader::LerInfModalSimp(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    LerRodo(g.filho("rodo"), CTe->infModal.rodo);
    LerAereo(g.filho("aereo"), CTe->infModal.aereo);
    LerAquav(g.filho("aquav"), CTe->infModal.aquav);
}

// Only vTPrest and vTRec belong to total itself. vTotDFe is taken from here only for a simplified
// CT-e.
void TCTeXmlReader::LerTotal(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    CTe->total.vTPrest = Decimal(g.filho("vTPrest"));
    CTe->total.vTRec = Decimal(g.filho("vTRec"));
    // The simplified CT-e of tpCTe 5 carries its documents' total here; the
    // substitute (6) keeps the one of imp.
    if (CTe->ide.tpCTe == tcSimplificado)
        CTe->imp.vTotDFe = Real(g.filho("vTotDFe"));
}

} // namespace cte
