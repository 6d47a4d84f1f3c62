// Whole documents as the writer produces them today, across the layouts and
// the four models, compared with their golden files; each read back by the
// reader and written again gives the same text.

#include "dfe/core/tests/GoldenTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;

namespace {

// Runs the writer over the whole document and returns the XML text. Both the first write and the
// rewrite after reading go through here, so any difference between them comes from the reader and
// not from a different writing path.
QString escrever(TCTe &c)
{
    TCTeXmlWriter w(&c);
    w.GerarXml();
    return w.Document()->GetXml();
}

// Fills the fourth-kind taker (toma4) as a third party (tmOutros), with identification, contacts
// and a full address. It never sets cPais, so a case that wants a country on this taker sets it
// after the call.
void tomadorTerceiro(TToma4 &t)
{
    t.toma = tmOutros;
    t.CNPJCPF = QStringLiteral("22333444000172");
    t.IE = QStringLiteral("116.593.234-118");
    t.xNome = QStringLiteral("TOMADORA DE SERVICOS LTDA");
    t.xFant = QStringLiteral("TOMADORA");
    t.fone = QStringLiteral("(11) 3333-4444");
    t.email = QStringLiteral("fiscal@tomadora.com.br");
    t.enderToma.xLgr = QStringLiteral("RUA DO TOMADOR");
    t.enderToma.nro = QStringLiteral("77");
    t.enderToma.xBairro = QStringLiteral("MOOCA");
    t.enderToma.cMun = 3550308;
    t.enderToma.xMun = QStringLiteral("SAO PAULO");
    t.enderToma.CEP = 3101000;
    t.enderToma.UF = QStringLiteral("SP");
}

// Each case builds a fresh document from the shared fill plus its own changes, then checks it
// twice: once against its golden file, and once by reading it back and writing it again, which
// must give the same text.
TEST(CTeXmlWriterGolden, DocumentsOfEachLayoutAndModel)
{
    // Pairs of golden file name and filler. Each filler runs on a default TCTe, so only
    // preencherCTe and that case's own lines decide which groups the document carries.
    const std::pair<const char *, std::function<void(TCTe &)>> casos[] = {
        {"cte-200.xml",
         [](TCTe &c) {
             // Model 57 on layout 2.00. This is the only layout among the cases that writes
             // forPag, so it is set here to the value that survives the round trip.
             cteescrita::preencherCTe(c, 57, 2.0);
             // The reader never reads forPag back: the round trip holds for
             // its first value only.
             c.ide.forPag = fpPago;
             c.ide.refCTE = QStringLiteral("CTe35240311222333000181570010000000991123456780");
         }},
        {"cte-300-toma4.xml",
         [](TCTe &c) {
             // Layout 3.00 with three things the other cases leave unset: the globalized flag, the
             // emitter's IEST, and a third-party taker in ide.toma4.
             cteescrita::preencherCTe(c, 57, 3.0);
             c.ide.indGlobalizado = indSim;
             c.emit_.IEST = QStringLiteral("123.456");
             tomadorTerceiro(c.ide.toma4);
         }},
        {"cte-400-contingencia.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             // The contingency emission type is given together with its entry time and reason
             // (dhCont and xJust), so the golden file holds all three.
             c.ide.tpEmis = teFSDA;
             c.ide.dhCont = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
             c.ide.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
             // A government purchase with a reduction of 12.5 and one previous-document reference.
             // New() appends the item and returns it, and the item is filled through that pointer.
             c.ide.gCompraGov.tpEnteGov = teg2;
             c.ide.gCompraGov.pRedutor = 12.5;
             c.ide.gCompraGov.tpOperGov = tog1;
             c.ide.gCompraGov.refDFeAnt.New()->refDFeAnt = QStringLiteral("35240311222333000181570010000000991123456780");
         }},
        {"gtve-400.xml",
         [](TCTe &c) {
             // Model 64 as a GTVe, with tpCTe and tpServ both set to their GTV values. Departure
             // at 11:00 and arrival at 15:30 fall on the same day.
             cteescrita::preencherCTe(c, 64);
             c.ide.tpCTe = tcGTVe;
             c.ide.tpServ = tsGTV;
             c.ide.dhSaidaOrig = QDateTime(QDate(2024, 3, 15), QTime(11, 0));
             c.ide.dhChegadaDest = QDateTime(QDate(2024, 3, 15), QTime(15, 30));
             tomadorTerceiro(c.ide.toma4);
             // Set after tomadorTerceiro, which leaves cPais alone, so this is the only
             // third-party taker among the cases that carries a country code.
             c.ide.toma4.enderToma.cPais = 1600;
         }},
        {"cteos-400.xml",
         [](TCTe &c) {
             // In model 67 the taker is filled in c.toma rather than ide.toma4, and the taker's IE
             // indicator is set on ide.
             cteescrita::preencherCTe(c, 67);
             c.ide.tpServ = tsTranspPessoas;
             c.ide.indIEToma = ie2;
             // Each New() appends, so the route states are written in this order: MG, then RJ.
             c.ide.infPercurso.New()->UFPer = QStringLiteral("MG");
             c.ide.infPercurso.New()->UFPer = QStringLiteral("RJ");
             TToma &t = c.toma;
             t.CNPJCPF = QStringLiteral("22333444000172");
             t.IE = QStringLiteral("ISENTO");
             t.xNome = QStringLiteral("VIACAO DE TURISMO LTDA");
             t.enderToma.xLgr = QStringLiteral("AV BRASIL");
             t.enderToma.nro = QStringLiteral("1000");
             t.enderToma.xBairro = QStringLiteral("CENTRO");
             t.enderToma.cMun = 3106200;
             t.enderToma.xMun = QStringLiteral("BELO HORIZONTE");
             t.enderToma.CEP = 30110000;
             t.enderToma.UF = QStringLiteral("MG");
         }},
        {"ctesimp-400-homologacao.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             // A simplified CT-e, whose taker lives in c.toma. Unlike the CT-e OS case, the IE
             // indicator here is set on the taker itself (t.indIEToma), not on ide.
             c.ide.tpCTe = tcSimplificado;
             TToma &t = c.toma;
             t.toma = tmRemetente;
             t.indIEToma = ie1;
             t.CNPJCPF = QStringLiteral("22333444000172");
             t.IE = QStringLiteral("116593234118");
             t.xNome = QStringLiteral("REMETENTE LTDA");
             t.enderToma.xLgr = QStringLiteral("RUA A");
             t.enderToma.nro = QStringLiteral("1");
             t.enderToma.xBairro = QStringLiteral("CENTRO");
             t.enderToma.cMun = 3550308;
             t.enderToma.xMun = QStringLiteral("SAO PAULO");
             t.enderToma.CEP = 1001000;
             t.enderToma.UF = QStringLiteral("SP");
         }},
        // The content and modal groups, one document per modal and model.
        {"cte-200-rodo-lotacao.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 57, 2.0);
             // The same layout 2.00 restriction on forPag as in the first case applies here.
             c.ide.forPag = fpPago;
             TRodo &r = c.infCTeNorm.rodo;
             r.dPrev = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
             r.lota = ltSim;
             // One occurrence and one vehicle are each filled through the pointer that New()
             // returns. tara, capKG and capM3 are whole numbers written into numeric fields.
             TOccCollectionItem *o = r.occ.New();
             o->nOcc = 7;
             o->dEmi = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
             o->emiOcc.CNPJ = QStringLiteral("22333444000172");
             o->emiOcc.IE = QStringLiteral("116593234118");
             o->emiOcc.UF = QStringLiteral("SP");
             TVeicCollectionItem *v = r.veic.New();
             v->cInt = QStringLiteral("12");
             v->RENAVAM = QStringLiteral("123456789");
             v->placa = QStringLiteral("ABC1D23");
             v->tara = 5000;
             v->capKG = 20000;
             v->capM3 = 80;
             v->UF = QStringLiteral("SP");
             r.moto.New()->xNome = QStringLiteral("JOSE MOTORISTA");
             r.moto[0]->CPF = QStringLiteral("12345678909");
             // Insurance belongs to infCTeNorm.seg, outside the road group, yet only this road
             // document on layout 2.00 carries it.
             TSegCollectionItem *seg = c.infCTeNorm.seg.New();
             seg->respSeg = rsRemetente;
             seg->nApol = QStringLiteral("AP1");
             // The reader takes neither infCTeNorm's peri of 2.00 nor an empty
             // cInt back (it reads "0"): both stay out of the round trip.
         }},
        {"cte-400-aereo.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             // ide.modal is set to the modal whose group this case fills: aereo here, and likewise
             // aquav, ferrov and duto in the next cases.
             c.ide.modal = mdAereo;
             c.infCTeNorm.aereo.nMinu = 42;
             c.infCTeNorm.aereo.tarifa.CL = QStringLiteral("G");
             c.infCTeNorm.aereo.tarifa.vTar = 80;
             c.infCTeNorm.aereo.natCarga.cInfManu.New()->cInfManu = cim99;
             // New vehicles and the globalized note sit in infCTeNorm beside the air group, so
             // their placement relative to it is fixed by this golden file.
             c.infCTeNorm.veicNovos.New()->chassi = QStringLiteral("9BWZZZ377VT004251");
             c.infCTeNorm.infGlobalizado.xObs = QStringLiteral("CTE GLOBALIZADO DO DIA");
         }},
        {"cte-400-aquaviario.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.modal = mdAquaviario;
             TAquav &a = c.infCTeNorm.aquav;
             a.vPrest = 100;
             a.xNavio = QStringLiteral("NAVIO");
             a.direc = drLeste;
             a.irin = QStringLiteral("PPXX");
             // One container holding one seal and one document inside its own infDoc. This nests
             // lists three levels deep: detCont, then lacre and infDoc.infNF.
             TdetContCollectionItem *cont = a.detCont.New();
             cont->nCont = QStringLiteral("C1");
             cont->lacre.New()->nLacre = QStringLiteral("L1");
             cont->infDoc.infNF.New()->nDoc = QStringLiteral("12");
         }},
        {"cte-400-ferroviario.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.modal = mdFerroviario;
             TFerrov &f = c.infCTeNorm.ferrov;
             f.tpTraf = ttMutuo;
             f.fluxo = QStringLiteral("F1");
             TFerroEnvCollectionItem *e = f.ferroEnv.New();
             e->CNPJ = QStringLiteral("22333444000172");
             e->xNome = QStringLiteral("FERROVIA");
             e->enderFerro.cMun = 4106902;
             e->enderFerro.xMun = QStringLiteral("CURITIBA");
             e->enderFerro.UF = QStringLiteral("PR");
         }},
        {"cte-400-dutoviario.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.modal = mdDutoviario;
             // vTar is given as a raw DecimalFixo through deBruto rather than as a double. dIni
             // and dFim run from the first to the last day of one month.
             c.infCTeNorm.duto.vTar = kv::DecimalFixo::deBruto(5000);
             c.infCTeNorm.duto.dIni = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
             c.infCTeNorm.duto.dFim = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
         }},
        {"cte-300-multimodal.xml",
         [](TCTe &c) {
             // Modal and service are both set to multimodal on layout 3.00, with one linked
             // multimodal CT-e key under infServVinc.
             cteescrita::preencherCTe(c, 57, 3.0);
             c.ide.modal = mdMultimodal;
             c.ide.tpServ = tsMultimodal;
             c.infCTeNorm.multimodal.COTM = QStringLiteral("COTM1");
             c.infCTeNorm.multimodal.xSeg = QStringLiteral("SEGURADORA");
             c.infCTeNorm.multimodal.CNPJ = QStringLiteral("22333444000172");
             c.infCTeNorm.infServVinc.infCTeMultimodal.New()->chCTeMultimodal =
                 QStringLiteral("35240311222333000181570010000000991123456780");
         }},
        {"cteos-400-fretamento.xml",
         [](TCTe &c) {
             // A passenger-transport CT-e OS that fills charter data. The referenced document is
             // created by New() and then completed through index 0.
             cteescrita::preencherCTe(c, 67);
             c.ide.tpServ = tsTranspPessoas;
             c.toma.xNome = QStringLiteral("VIACAO");
             c.toma.CNPJCPF = QStringLiteral("22333444000172");
             TInfCTeNorm &n = c.infCTeNorm;
             n.infServico.qCarga = 40;
             n.infDocRef.New()->nDoc = QStringLiteral("123");
             n.infDocRef[0]->dEmi = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
             n.seg.New()->respSeg = rsEmitenteCTe;
             n.rodoOS.veic.placa = QStringLiteral("BUS1A23");
             n.rodoOS.veic.prop.CNPJCPF = QStringLiteral("22333444000172");
             n.rodoOS.veic.prop.xNome = QStringLiteral("DONO");
             n.rodoOS.veic.prop.UF = QStringLiteral("SP");
             // An eventual charter with its trip time. Together with the vehicle's owner, this
             // fills the rodoOS group.
             n.rodoOS.infFretamento.tpFretamento = tfEventual;
             n.rodoOS.infFretamento.dhViagem = QDateTime(QDate(2024, 3, 16), QTime(8, 0));
         }},
        {"cteos-400-valores.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 67);
             // A valuables-transport CT-e OS that cancels an earlier CT-e (refCTeCanc) and carries
             // one GTVe with one custody component of 40.
             c.ide.tpServ = tsTranspValores;
             c.infCTeNorm.refCTeCanc = QStringLiteral("35240311222333000181570010000000991123456780");
             TinfGTVeCollectionItem *g = c.infCTeNorm.infGTVe.New();
             g->chCTe = QStringLiteral("35240311222333000181640010000000011000000010");
             g->Comp.New()->tpComp = tcCustodia;
             g->Comp[0]->vComp = 40;
         }},
        {"ctesimp-400-det.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.tpCTe = tcSimplificado;
             c.infCarga.proPred = QStringLiteral("ARROZ");
             c.infCarga.infQ.Add()->tpMed = QStringLiteral("PESO");
             c.infModal.rodo.RNTRC = QStringLiteral("ISENTO");
             // Two det items, with vPrest 10 for i = 0 and 11 for i = 1. Afterwards the first gets
             // a component and an NF-e key, and the second gets a previous document with a partial
             // NF-e.
             for (int i = 0; i < 2; ++i) {
                 TdetCollectionItem *d = c.det.New();
                 d->cMunIni = 3550308;
                 d->xMunIni = QStringLiteral("SAO PAULO");
                 d->cMunFim = 3304557;
                 d->xMunFim = QStringLiteral("RIO DE JANEIRO");
                 d->vPrest = 10 + i;
             }
             TCompCollectionItem *comp = c.det[0]->Comp.New();
             comp->xNome = QStringLiteral("FRETE");
             comp->vComp = 10;
             c.det[0]->infNFe.New()->chave = QStringLiteral("35240311222333000181550010000000011000000016");
             TinfDocAntCollectionItem *ant = c.det[1]->infDocAnt.New();
             ant->chCTe = QStringLiteral("35240311222333000181570010000000991123456780");
             ant->infNFeTranspParcial.New()->chNFe = QStringLiteral("35240311222333000181550010000000011000000016");
         }},
        {"gtve-400-detgtv.xml",
         [](TCTe &c) {
             // The GTVe detail group: two items of cargo, one foreign-currency species of 5000
             // with its currency name, and one vehicle.
             cteescrita::preencherCTe(c, 64);
             c.ide.tpCTe = tcGTVe;
             c.ide.tpServ = tsGTV;
             c.detGTV.qCarga = 2;
             TinfEspecieCollectionItem *e = c.detGTV.infEspecie.New();
             e->vEspecie = 5000;
             e->tpNumerario = tnEstrangeiro;
             e->xMoedaEstr = QStringLiteral("EURO");
             c.detGTV.infVeiculo.New()->placa = QStringLiteral("FORTE01");
         }},
        // The parties, in production so that their own names are written.
        {"cte-400-partes.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.tpAmb = taProducao;
             // Gives each party the same address, differing only in street name. QLatin1StringView
             // turns the C string into a QString.
             const auto endereco = [](TEndereco &e, const char *xLgr) {
                 e.xLgr = QLatin1StringView(xLgr).toString();
                 e.nro = QStringLiteral("10");
                 e.xBairro = QStringLiteral("CENTRO");
                 e.cMun = 3304557;
                 e.xMun = QStringLiteral("RIO DE JANEIRO");
                 e.CEP = 20010000;
                 e.UF = QStringLiteral("RJ");
                 e.cPais = 1058;
                 e.xPais = QStringLiteral("BRASIL");
             };
             c.rem.CNPJCPF = QStringLiteral("11444777000161");
             c.rem.IE = QStringLiteral("ISENTO");
             c.rem.xNome = QStringLiteral("REMETENTE LTDA");
             c.rem.xFant = QStringLiteral("REMETENTE");
             c.rem.fone = QStringLiteral("(21) 2222-3333");
             c.rem.email = QStringLiteral("nf@remetente.com.br");
             endereco(c.rem.enderReme, "RUA DO REMETENTE");
             // The expeditor is identified by an 11-digit value while the other parties use 14
             // characters, so the golden file covers both lengths in CNPJCPF.
             c.exped.CNPJCPF = QStringLiteral("12345678909");
             c.exped.xNome = QStringLiteral("JOAO EXPEDIDOR");
             endereco(c.exped.enderExped, "RUA DO EXPEDIDOR");
             // A 14-character identifier with letters among its digits, kept in the golden file so
             // that writing and reading it back are both checked.
             c.receb.CNPJCPF = QStringLiteral("12ABC34501DE35");
             c.receb.xNome = QStringLiteral("RECEBEDOR SA");
             endereco(c.receb.enderReceb, "RUA DO RECEBEDOR");
             c.dest.CNPJCPF = QStringLiteral("11444777000161");
             c.dest.xNome = QStringLiteral("DESTINATARIO LTDA");
             c.dest.ISUF = QStringLiteral("123456789");
             endereco(c.dest.enderDest, "RUA DO DESTINATARIO");
         }},
        // The service value and the taxes of a trip between two states to a
        // non-contributor.
        {"cte-400-impostos.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             c.ide.indIEToma = ie9;
             // The values are set by hand and agree with one another: the components 120 + 30 give
             // vTPrest and vRec of 150.
             c.vPrest.vTPrest = 150;
             c.vPrest.vRec = 150;
             TCompCollectionItem *comp = c.vPrest.Comp.New();
             comp->xNome = QStringLiteral("FRETE PESO");
             comp->vComp = 120;
             comp = c.vPrest.Comp.New();
             comp->xNome = QStringLiteral("PEDAGIO");
             comp->vComp = 30;
             TICMS &i = c.imp.ICMS;
             // SituTrib and the group's CST are both cst20. The reduced base 135 is 150 less 10%,
             // 12% of it is 16.2, and vICMSDeson 1.8 is 18 (12% of 150) minus 16.2.
             i.SituTrib = cst20;
             i.ICMS20.CST = cst20;
             i.ICMS20.pRedBC = 10;
             i.ICMS20.vBC = 135;
             i.ICMS20.pICMS = 12;
             i.ICMS20.vICMS = kv::DecimalFixo::deBruto(162000);
             i.ICMS20.vICMSDeson = 1.8;
             i.ICMS20.cBenef = QStringLiteral("SP000001");
             c.imp.vTotTrib = 20;
             c.imp.infAdFisco = QStringLiteral("REDUCAO DE BASE CONFORME REGULAMENTO");
             // 20% minus the interstate 12% leaves 8%, and 8% of the base 150 gives vICMSUFFim 12.
             c.imp.ICMSUFFim.vBCUFFim = 150;
             c.imp.ICMSUFFim.pICMSUFFim = 20;
             c.imp.ICMSUFFim.pICMSInter = 12;
             c.imp.ICMSUFFim.vICMSUFFim = 12;
             // On the base 150: IBS at 0.1% is 0.15, and half of it deferred is about 0.08; CBS at
             // 0.9% is 1.35. vIBS repeats 0.15, since the municipal part has no rate.
             TIBSCBS &r = c.imp.IBSCBS;
             r.CST = cstibs000;
             r.cClassTrib = QStringLiteral("000001");
             r.gIBSCBS.vBC = 150;
             r.gIBSCBS.gIBSUF.pIBSUF = 0.1;
             r.gIBSCBS.gIBSUF.vIBSUF = 0.15;
             r.gIBSCBS.gIBSUF.gDif.pDif = 50;
             r.gIBSCBS.gIBSUF.gDif.vDif = 0.08;
             r.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.01;
             r.gIBSCBS.vIBS = 0.15;
             r.gIBSCBS.gCBS.pCBS = 0.9;
             r.gIBSCBS.gCBS.vCBS = 1.35;
             r.gEstornoCred.vIBSEstCred = 0.5;
             c.imp.vTotDFe = 150;
         }},
        // Documents carried and previous documents, layout 3.00 (two
        // decimals in the rated quantity).
        {"cte-300-documentos.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 57, 3.0);
             // Layout 3.00 with one carried document of each kind: a paper invoice with a cargo
             // unit of rated quantity 1.5, an NF-e with a transport unit holding a seal and a
             // cargo unit, and one other document.
             TInfDoc &d = c.infCTeNorm.infDoc;
             TInfNFCollectionItem *nf = d.infNF.New();
             nf->serie = QStringLiteral("1");
             nf->nDoc = QStringLiteral("123");
             nf->dEmi = QDateTime(QDate(2024, 3, 1), QTime());
             nf->vNF = 500;
             nf->nCFOP = 5102;
             nf->infUnidCarga.New()->idUnidCarga = QStringLiteral("PALETE1");
             nf->infUnidCarga[0]->qtdRat = 1.5;
             TInfNFeCollectionItem *nfe = d.infNFe.New();
             nfe->chave = QStringLiteral("35240311222333000181550010000000011000000016");
             nfe->dPrev = QDateTime(QDate(2024, 3, 20), QTime());
             TinfUnidTranspCollectionItem *t = nfe->infUnidTransp.New();
             t->idUnidTransp = QStringLiteral("ABC1D23");
             t->lacUnidTransp.New()->nLacre = QStringLiteral("L1");
             t->infUnidCarga.New()->idUnidCarga = QStringLiteral("C1");
             TInfOutrosCollectionItem *o = d.infOutros.New();
             o->tpDoc = tdOutros;
             o->descOutros = QStringLiteral("RECIBO");
             // One previous emitter with a single idDocAnt that holds both a paper document and an
             // electronic key, so both lists are written under the same parent.
             TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
             emi->CNPJCPF = QStringLiteral("11444777000161");
             emi->IE = QStringLiteral("116593234118");
             emi->UF = QStringLiteral("SP");
             emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
             TIdDocAntCollectionItem *id = emi->idDocAnt.New();
             TIdDocAntPapCollectionItem *pap = id->idDocAntPap.New();
             pap->serie = QStringLiteral("1");
             pap->nDoc = QStringLiteral("55");
             pap->dEmi = QDateTime(QDate(2024, 3, 1), QTime());
             id->idDocAntEle.New()->chCTe = QStringLiteral("35240311222333000181570010000000991123456780");
         }},
        {"cte-400-complemento.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             // A complement CT-e listing two complemented keys, written in the order they were
             // added.
             c.ide.tpCTe = tcComplemento;
             c.infCteCompLista.New()->chCTe = QStringLiteral("35240311222333000181570010000000991123456780");
             c.infCteCompLista.New()->chCTe = QStringLiteral("35240311222333000181570010000000981123456785");
         }},
        {"cte-300-anulacao.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c, 57, 3.0);
             // An annulment on layout 3.00, with the annulled key and its issue date.
             c.ide.tpCTe = tcAnulacao;
             c.infCteAnu.chCte = QStringLiteral("35240311222333000181570010000000991123456780");
             c.infCteAnu.dEmi = QDateTime(QDate(2024, 3, 10), QTime());
         }},
        {"cte-400-compl.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             TCompl &k = c.compl_;
             k.xCaracAd = QStringLiteral("FRAGIL");
             k.xEmi = QStringLiteral("MARIA");
             k.fluxo.xOrig = QStringLiteral("SAO");
             k.fluxo.pass.New()->xPass = QStringLiteral("CWB");
             k.fluxo.xDest = QStringLiteral("POA");
             // For both delivery date and delivery hour, the selector and the chosen group's own
             // type are set to the same value.
             k.Entrega.TipoData = tdNaData;
             k.Entrega.comData.tpPer = tdNaData;
             k.Entrega.comData.dProg = QDateTime(QDate(2024, 3, 20), QTime());
             k.Entrega.TipoHora = thNoIntervalo;
             k.Entrega.noInter.tpHor = thNoIntervalo;
             // Only hours are set in the interval: 8:00 to 12:00.
             k.Entrega.noInter.hIni = QDateTime(QDate(1899, 12, 30), QTime(8, 0));
             k.Entrega.noInter.hFim = QDateTime(QDate(1899, 12, 30), QTime(12, 0));
             k.origCalc = QStringLiteral("SAO PAULO");
             k.xObs = QStringLiteral("ENTREGAR NA DOCA 3");
             TObsContCollectionItem *o = k.ObsCont.New();
             o->xCampo = QStringLiteral("PEDIDO");
             o->xTexto = QStringLiteral("4500123");
             // o is reused for the tax-authority observation after the contributor one, so each
             // list gets exactly one item.
             o = k.ObsFisco.New();
             o->xCampo = QStringLiteral("REGIME");
             o->xTexto = QStringLiteral("ESPECIAL");
         }},
        {"cte-400-cobranca.xml",
         [](TCTe &c) {
             cteescrita::preencherCTe(c);
             // A substitute CT-e with its substituted key and the taker-change flag, plus a bill
             // whose original and net values (150) equal its single installment.
             c.ide.tpCTe = tcSubstituto;
             c.infCTeNorm.infCteSub.chCte = QStringLiteral("35240311222333000181570010000000991123456780");
             c.infCTeNorm.infCteSub.indAlteraToma = indSim;
             TCobr &b = c.infCTeNorm.cobr;
             b.fat.nFat = QStringLiteral("F-100");
             b.fat.vOrig = 150;
             b.fat.vLiq = 150;
             TDupCollectionItem *d = b.dup.New();
             d->nDup = QStringLiteral("001");
             d->dVenc = QDateTime(QDate(2024, 4, 15), QTime());
             d->vDup = 150;
             TpgtoCollectionItem *p = c.pgtoVinc.pgto.New();
             p->nPag = 1;
             p->idTransacao = QStringLiteral("TX-1");
             p->tpMeioPgto = QStringLiteral("17");
             p->CNPJReceb = QStringLiteral("11444777000161");
             p->CNPJBasePSP = QStringLiteral("11444777");
             // Two authorized parties, the first with 14 digits and the second with 11.
             c.autXML.New()->CNPJCPF = QStringLiteral("11444777000161");
             c.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
             c.infRespTec.CNPJ = QStringLiteral("11444777000161");
             c.infRespTec.xContato = QStringLiteral("SUPORTE");
             c.infRespTec.email = QStringLiteral("suporte@kelvora.com.br");
             c.infRespTec.fone = QStringLiteral("1133334444");
         }},
        {"gtve-400-origem-destino.xml",
         [](TCTe &c) {
             // A GTVe whose origin repeats the sender's address and adds a phone, while the
             // destination is a different address.
             cteescrita::preencherCTe(c, 64);
             c.ide.tpCTe = tcGTVe;
             c.ide.tpServ = tsGTV;
             c.rem.CNPJCPF = QStringLiteral("11444777000161");
             c.rem.xNome = QStringLiteral("BANCO REMETENTE");
             c.rem.enderReme.xLgr = QStringLiteral("AV PAULISTA");
             c.rem.enderReme.nro = QStringLiteral("1000");
             c.rem.enderReme.xBairro = QStringLiteral("BELA VISTA");
             c.rem.enderReme.cMun = 3550308;
             c.rem.enderReme.xMun = QStringLiteral("SAO PAULO");
             c.rem.enderReme.CEP = 1310100;
             c.rem.enderReme.UF = QStringLiteral("SP");
             c.origem.xLgr = QStringLiteral("AV PAULISTA");
             c.origem.nro = QStringLiteral("1000");
             c.origem.xBairro = QStringLiteral("BELA VISTA");
             c.origem.cMun = 3550308;
             c.origem.xMun = QStringLiteral("SAO PAULO");
             c.origem.CEP = 1310100;
             c.origem.UF = QStringLiteral("SP");
             c.origem.fone = QStringLiteral("1140040001");
             c.destino.xLgr = QStringLiteral("RUA DA AGENCIA");
             c.destino.nro = QStringLiteral("5");
             c.destino.xBairro = QStringLiteral("CENTRO");
             c.destino.cMun = 3304557;
             c.destino.xMun = QStringLiteral("RIO DE JANEIRO");
             c.destino.CEP = 20010000;
             c.destino.UF = QStringLiteral("RJ");
         }},
    };
    // Each case gets its own TCTe, so nothing filled by one case reaches the next.
    for (const auto &[nome, preencher] : casos) {
        TCTe c;
        preencher(c);
        const QString xml = escrever(c);
        // conferirArquivoGolden compares the written text with the fixture of the same name under
        // the source tree.
        kv::test::conferirArquivoGolden(
            kv::test::sourceDir() + QStringLiteral("/dfe/cte/xml/tests/fixtures/") + QLatin1StringView(nome), xml);

        TCTe lido;
        TCTeXmlReader leitor(&lido);
        leitor.Arquivo = xml;
        // ASSERT stops the whole test here, so a document the reader rejects also skips the cases
        // after it; the file name in the message identifies which one failed.
        ASSERT_TRUE(leitor.LerXml()) << nome;
        // The rewrite must match the first write exactly. A field the reader does not take back
        // would show up here, which is why forPag, peri and an empty cInt are kept out of the
        // cases.
        EXPECT_EQ(escrever(lido), xml) << nome;
    }
}

} // namespace
