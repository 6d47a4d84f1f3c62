// The normal content (infCTeNorm: cargo, related and earlier documents,
// insurance, modal, new vehicles, billing, GTV-e references, substitution,
// globalised and linked services) and the complement and annulment
// references. The cargo, billing, substitution and NF-e readers also serve
// the simplified CT-e, into its own groups.

#include "dfe/cte/TCTeXmlReader.h"

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/FilhosXml.h"
#include "dfe/cte/TCTe.h"
#include "platform/util/BaseException.h"

namespace cte {

void TCTeXmlReader::LerInfCTeNorm(const TRURoXmlNode *no, TInfCTeNorm &n)
{
    if (!no)
        return;
    const FilhosXml g(no);
    n.refCTeCanc = Texto(g.filho("refCTeCanc"));

    if (const TRURoXmlNode *servico = g.filho("infServico")) {
        const FilhosXml s(servico);
        n.infServico.xDescServ = Texto(s.filho("xDescServ"));
        if (const TRURoXmlNode *q = s.filho("infQ"))
            n.infServico.qCarga = Decimal(FilhosXml(q).filho("qCarga"));
    }

    n.infDocRef.Clear();
    for (const TRURoXmlNode *ref : g.todos("infDocRef")) {
        const FilhosXml r(ref);
        TinfDocRefCollectionItem &item = *n.infDocRef.New();
        item.nDoc = Texto(r.filho("nDoc"));
        item.serie = Texto(r.filho("serie"));
        item.subserie = Texto(r.filho("subserie"));
        item.dEmi = Data(r.filho("dEmi"));
        item.vDoc = Decimal(r.filho("vDoc"));
        item.chBPe = Texto(r.filho("chBPe"));
    }

    LerInfCarga(g.filho("infCarga"), n.infCarga);
    LerInfDoc(g.filho("infDoc"), n.infDoc);
    LerDocAnt(g.filho("docAnt"), n);

    n.seg.Clear();
    for (const TRURoXmlNode *seg : g.todos("seg")) {
        const FilhosXml s(seg);
        TSegCollectionItem &item = *n.seg.New();
        item.respSeg = Codigo(s.filho("respSeg"), StrTorespSeg);
        item.xSeg = Texto(s.filho("xSeg"));
        item.nApol = Texto(s.filho("nApol"));
        item.nAver = Texto(s.filho("nAver"));
        item.vCarga = Decimal(s.filho("vCarga"));
    }

    if (const TRURoXmlNode *modal = g.filho("infModal")) {
        const FilhosXml m(modal);
        LerRodo(m.filho("rodo"), n.rodo);
        LerRodoOS(m.filho("rodoOS"), n.rodoOS);
        LerAereo(m.filho("aereo"), n.aereo);
        LerAquav(m.filho("aquav"), n.aquav);
        LerFerrov(m.filho("ferrov"), n.ferrov);
        LerDuto(m.filho("duto"), n.duto);
        LerMultimodal(m.filho("multimodal"), n.multimodal);
    }

    n.veicNovos.Clear();
    for (const TRURoXmlNode *veic : g.todos("veicNovos")) {
        const FilhosXml v(veic);
        TVeicNovosCollectionItem &item = *n.veicNovos.New();
        item.chassi = Texto(v.filho("chassi"));
        item.cCor = Texto(v.filho("cCor"));
        item.xCor = Texto(v.filho("xCor"));
        item.cMod = Texto(v.filho("cMod"));
        item.vUnit = Decimal(v.filho("vUnit"));
        item.vFrete = Decimal(v.filho("vFrete"));
    }

    LerCobr(g.filho("cobr"), n.cobr);

    n.infGTVe.Clear();
    for (const TRURoXmlNode *gtve : g.todos("infGTVe")) {
        const FilhosXml t(gtve);
        TinfGTVeCollectionItem &item = *n.infGTVe.New();
        item.chCTe = Texto(t.filho("chCTe"));
        for (const TRURoXmlNode *comp : t.todos("Comp")) {
            const FilhosXml c(comp);
            TinfGTVeCompCollectionItem &componente = *item.Comp.New();
            componente.tpComp = Codigo(c.filho("tpComp"), StrTotpComp);
            componente.vComp = Decimal(c.filho("vComp"));
            componente.xComp = Texto(c.filho("xComp"));
        }
    }

    LerInfCteSub(g.filho("infCteSub"), n.infCteSub);

    if (const TRURoXmlNode *globalizado = g.filho("infGlobalizado"))
        n.infGlobalizado.xObs = Texto(FilhosXml(globalizado).filho("xObs"));

    if (const TRURoXmlNode *vinc = g.filho("infServVinc")) {
        const FilhosXml v(vinc);
        n.infServVinc.infCTeMultimodal.Clear();
        for (const TRURoXmlNode *multi : v.todos("infCTeMultimodal"))
            n.infServVinc.infCTeMultimodal.New()->chCTeMultimodal = Texto(FilhosXml(multi).filho("chCTeMultimodal"));
    }
}

// ---------------------------------------------------------------- cargo

void TCTeXmlReader::LerInfCarga(const TRURoXmlNode *no, TInfCarga &c)
{
    if (!no)
        return;
    const FilhosXml g(no);
    c.vCarga = Decimal(g.filho("vCarga"));
    c.proPred = Texto(g.filho("proPred"));
    c.xOutCat = Texto(g.filho("xOutCat"));
    c.vCargaAverb = Decimal(g.filho("vCargaAverb"));
    c.infQ.Clear();
    for (const TRURoXmlNode *q : g.todos("infQ")) {
        const FilhosXml f(q);
        TInfQCollectionItem &item = *c.infQ.New();
        // "01" and "1" are both the kilogram; a number past the six units
        // is no unit at all.
        const int unidade = InteiroEstrito(f.filho("cUnid"));
        if (unidade < umM3 || unidade > umMMBTU)
            throw kv::EConvertError(QStringLiteral("Valor string inválido para TUnidMed: %1").arg(Texto(f.filho("cUnid"))));
        item.cUnid = static_cast<TUnidMed>(unidade);
        item.tpMed = Texto(f.filho("tpMed"));
        item.qCarga = Decimal(f.filho("qCarga"));
    }
}

// ---------------------------------------------------------------- related documents

void TCTeXmlReader::LerInfDoc(const TRURoXmlNode *no, TInfDoc &d)
{
    if (!no)
        return;
    const FilhosXml g(no);

    d.infNF.Clear();
    for (const TRURoXmlNode *nf : g.todos("infNF")) {
        const FilhosXml f(nf);
        TInfNFCollectionItem &item = *d.infNF.New();
        item.nRoma = Texto(f.filho("nRoma"));
        item.nPed = Texto(f.filho("nPed"));
        item.mod = Codigo(f.filho("mod"), StrToModeloNF);
        item.serie = Texto(f.filho("serie"));
        item.nDoc = Texto(f.filho("nDoc"));
        item.dEmi = Data(f.filho("dEmi"));
        item.vBC = Decimal(f.filho("vBC"));
        item.vICMS = Decimal(f.filho("vICMS"));
        item.vBCST = Decimal(f.filho("vBCST"));
        item.vST = Decimal(f.filho("vST"));
        item.vProd = Decimal(f.filho("vProd"));
        item.vNF = Decimal(f.filho("vNF"));
        item.nCFOP = Inteiro(f.filho("nCFOP"));
        item.nPeso = Decimal(f.filho("nPeso"));
        item.PIN = Texto(f.filho("PIN"));
        item.dPrev = Data(f.filho("dPrev"));
        LerUnidades(f, item.infUnidTransp, item.infUnidCarga);
    }

    LerInfNFe(g, d.infNFe);

    d.infOutros.Clear();
    for (const TRURoXmlNode *outro : g.todos("infOutros")) {
        const FilhosXml f(outro);
        TInfOutrosCollectionItem &item = *d.infOutros.New();
        item.tpDoc = Codigo(f.filho("tpDoc"), StrTotpDocOutros);
        item.descOutros = Texto(f.filho("descOutros"));
        item.nDoc = Texto(f.filho("nDoc"));
        item.dEmi = Data(f.filho("dEmi"));
        item.vDocFisc = Decimal(f.filho("vDocFisc"));
        item.dPrev = Data(f.filho("dPrev"));
        LerUnidades(f, item.infUnidTransp, item.infUnidCarga);
    }

    d.infDCe.Clear();
    for (const TRURoXmlNode *dce : g.todos("infDCe"))
        d.infDCe.New()->chave = Texto(FilhosXml(dce).filho("chave"));
}

void TCTeXmlReader::LerInfNFe(const FilhosXml &pai, TInfNFeCollection &infNFe)
{
    infNFe.Clear();
    for (const TRURoXmlNode *nfe : pai.todos("infNFe")) {
        const FilhosXml f(nfe);
        TInfNFeCollectionItem &item = *infNFe.New();
        item.chave = Texto(f.filho("chave"));
        if (item.chave.isEmpty())
            item.chave = Texto(f.filho("chNFe"));
        item.PIN = Texto(f.filho("PIN"));
        item.dPrev = Data(f.filho("dPrev"));
        LerUnidades(f, item.infUnidTransp, item.infUnidCarga);
    }
}

void TCTeXmlReader::LerUnidades(const FilhosXml &documento, TinfUnidTranspCollection &transp,
                                TinfUnidCargaCollection &carga)
{
    for (const TRURoXmlNode *no : documento.todos("infUnidTransp")) {
        const FilhosXml t(no);
        TinfUnidTranspCollectionItem &u = *transp.New();
        u.tpUnidTransp = Codigo(t.filho("tpUnidTransp"), StrToUnidTransp);
        u.idUnidTransp = Texto(t.filho("idUnidTransp"));
        u.qtdRat = Real(t.filho("qtdRat"));
        for (const TRURoXmlNode *lacre : t.todos("lacUnidTransp"))
            u.lacUnidTransp.New()->nLacre = Texto(FilhosXml(lacre).filho("nLacre"));
        for (const TRURoXmlNode *c : t.todos("infUnidCarga"))
            LerUnidCarga(c, u.infUnidCarga);
    }
    for (const TRURoXmlNode *c : documento.todos("infUnidCarga"))
        LerUnidCarga(c, carga);
}

void TCTeXmlReader::LerUnidCarga(const TRURoXmlNode *no, TinfUnidCargaCollection &carga)
{
    const FilhosXml c(no);
    TinfUnidCargaCollectionItem &u = *carga.New();
    u.tpUnidCarga = Codigo(c.filho("tpUnidCarga"), StrToUnidCarga);
    u.idUnidCarga = Texto(c.filho("idUnidCarga"));
    u.qtdRat = Real(c.filho("qtdRat"));
    for (const TRURoXmlNode *lacre : c.todos("lacUnidCarga"))
        u.lacUnidCarga.New()->nLacre = Texto(FilhosXml(lacre).filho("nLacre"));
}

// ---------------------------------------------------------------- earlier documents

void TCTeXmlReader::LerDocAnt(const TRURoXmlNode *no, TInfCTeNorm &n)
{
    if (!no)
        return;
    const FilhosXml g(no);
    TEmiDocAntCollection &emitentes = n.docAnt.emiDocAnt;
    emitentes.Clear();
    for (const TRURoXmlNode *emi : g.todos("emiDocAnt")) {
        const FilhosXml e(emi);
        TEmiDocAntCollectionItem &emitente = *emitentes.New();
        emitente.CNPJCPF = LerCNPJCPF(emi);
        emitente.IE = Texto(e.filho("IE"));
        emitente.UF = Texto(e.filho("UF"));
        emitente.xNome = Texto(e.filho("xNome"));
        for (const TRURoXmlNode *id : e.todos("idDocAnt")) {
            const FilhosXml d(id);
            TIdDocAntCollectionItem &doc = *emitente.idDocAnt.New();
            for (const TRURoXmlNode *pap : d.todos("idDocAntPap")) {
                const FilhosXml p(pap);
                TIdDocAntPapCollectionItem &papel = *doc.idDocAntPap.New();
                papel.tpDoc = Codigo(p.filho("tpDoc"), StrTotpDocAnt);
                papel.serie = Texto(p.filho("serie"));
                papel.subser = Texto(p.filho("subser"));
                papel.nDoc = Texto(p.filho("nDoc"));
                papel.dEmi = Data(p.filho("dEmi"));
            }
            for (const TRURoXmlNode *ele : d.todos("idDocAntEle")) {
                const FilhosXml p(ele);
                TIdDocAntEleCollectionItem &eletronico = *doc.idDocAntEle.New();
                eletronico.chCTe = Texto(p.filho("chCTe"));
                // The key's element of layout 2.00.
                eletronico.chave = Texto(p.filho("chave"));
            }
        }
    }
}

// ---------------------------------------------------------------- billing and substitution

void TCTeXmlReader::LerCobr(const TRURoXmlNode *no, TCobr &c)
{
    if (!no)
        return;
    const FilhosXml g(no);
    if (const TRURoXmlNode *fat = g.filho("fat")) {
        const FilhosXml f(fat);
        c.fat.nFat = Texto(f.filho("nFat"));
        c.fat.vOrig = Decimal(f.filho("vOrig"));
        c.fat.vDesc = Decimal(f.filho("vDesc"));
        c.fat.vLiq = Decimal(f.filho("vLiq"));
    }
    c.dup.Clear();
    for (const TRURoXmlNode *dup : g.todos("dup")) {
        const FilhosXml d(dup);
        TDupCollectionItem &item = *c.dup.New();
        item.nDup = Texto(d.filho("nDup"));
        item.dVenc = Data(d.filho("dVenc"));
        item.vDup = Decimal(d.filho("vDup"));
    }
}

void TCTeXmlReader::LerInfCteSub(const TRURoXmlNode *no, TInfCteSub &s)
{
    if (!no)
        return;
    const FilhosXml g(no);
    s.chCte = Texto(g.filho("chCte"));
    s.refCteAnu = Texto(g.filho("refCteAnu"));
    CodigoSePresente(g.filho("indAlteraToma"), StrToIndicador, s.indAlteraToma);
    if (const TRURoXmlNode *icms = g.filho("tomaICMS")) {
        const FilhosXml t(icms);
        s.tomaICMS.refNFe = Texto(t.filho("refNFe"));
        s.tomaICMS.refCte = Texto(t.filho("refCte"));
        if (const TRURoXmlNode *nf = t.filho("refNF")) {
            const FilhosXml r(nf);
            TRefNF &ref = s.tomaICMS.refNF;
            ref.CNPJCPF = LerCNPJCPF(nf);
            ref.mod = Texto(r.filho("mod"));
            ref.serie = Inteiro(r.filho("serie"));
            ref.subserie = Inteiro(r.filho("subserie"));
            ref.nro = Inteiro(r.filho("nro"));
            ref.valor = Decimal(r.filho("valor"));
            ref.dEmi = Data(r.filho("dEmi"));
        }
    }
    if (const TRURoXmlNode *naoIcms = g.filho("tomaNaoICMS"))
        s.tomaNaoICMS.refCteAnu = Texto(FilhosXml(naoIcms).filho("refCteAnu"));
}

// ---------------------------------------------------------------- complement and annulment

void TCTeXmlReader::LerInfCteComp(const FilhosXml &infCte)
{
    const FilhosXml::Nos &complementados = infCte.todos("infCteComp");
    if (CTe->infCte.versao > 3.0) {
        CTe->infCteCompLista.Clear();
        for (const TRURoXmlNode *comp : complementados)
            CTe->infCteCompLista.New()->chCTe = Texto(FilhosXml(comp).filho("chCTe"));
        return;
    }
    if (complementados.empty())
        return;
    const FilhosXml c(complementados.front());
    // Layout 2.00 names the key "chave".
    const TRURoXmlNode *chave = c.filho("chCTe");
    CTe->infCteComp.chCTe = Texto(chave ? chave : c.filho("chave"));
}

void TCTeXmlReader::LerInfCteAnu(const TRURoXmlNode *no)
{
    if (!no)
        return;
    const FilhosXml g(no);
    CTe->infCteAnu.chCte = Texto(g.filho("chCte"));
    CTe->infCteAnu.dEmi = Data(g.filho("dEmi"));
}

} // namespace cte
