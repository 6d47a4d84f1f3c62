// The tax-reform groups: gCompraGov and gPagAntecipado, IS, IBSCBS with the
// subgroup chosen by situation, DFeReferenciado, ISTot and IBSCBSTot.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Fixture over one item. ibscbs() is a shortcut to that item's IBSCBS group.
class NFeXmlWriterReforma : public NotaDeUmItem
{
protected:
    TIBSCBS &ibscbs() { return item->imposto.IBSCBS; }
};

QString xmlDe(TNFeXmlWriter &w)
{
    // The generation result is ignored. Callers judge the outcome by the text and the alerts.
    w.GerarXml();
    return w.Document()->GetXml();
}

// The one access key every reference in these tests uses. The fixtures write it without alerts.
const char *const chaveReferenciada = "35240311222333000181550010000012341123456781";

// CST 000 with the state, municipal and federal rates on a base of 100.
void tributacaoIntegral(TIBSCBS &t)
{
    t.CST = cstibs000;
    t.cClassTrib = QStringLiteral("000001");
    TgIBSCBS &g = t.gIBSCBS;
    // On a base of 100, the rates 0.1, 0.05 and 0.9 give 0.10, 0.05 and 0.90. vIBS is the state
    // and municipal sum, 0.15, all set by hand.
    g.vBC = 100;
    g.gIBSUF.pIBSUF = 0.1;
    g.gIBSUF.vIBSUF = 0.1;
    g.gIBSMun.pIBSMun = 0.05;
    g.gIBSMun.vIBSMun = 0.05;
    g.vIBS = 0.15;
    g.gCBS.pCBS = 0.9;
    g.gCBS.vCBS = 0.9;
}

// ---------------------------------------------------------------- fixtures

void reformaIBSCBS(TNFe &n)
{
    // Four items, one for each subgroup: full taxation (with deferral, reduction, regular
    // taxation, presumed credit, IS and a reference), monophasic, competence adjustment and credit
    // transfer.
    preencherBase(n);
    n.ide.cMunFGIBS = 3550308;
    n.ide.gPagAntecipado.refNFe.New()->chave = QString::fromLatin1(chaveReferenciada);

    TDetCollectionItem &integral = novoItem(n, QStringLiteral("R001"), "1", 100.0, "100");
    TIBSCBS &t1 = integral.imposto.IBSCBS;
    tributacaoIntegral(t1);
    t1.indDoacao = indExSim;
    t1.gIBSCBS.gIBSUF.gDif.pDif = 10;
    t1.gIBSCBS.gIBSUF.gDif.vDif = 0.01;
    t1.gIBSCBS.gCBS.gRed.pRedAliq = 20;
    t1.gIBSCBS.gCBS.gRed.pAliqEfet = 0.72;
    TgTribRegular &regular = t1.gIBSCBS.gTribRegular;
    regular.CSTReg = cstibs200;
    regular.cClassTribReg = QStringLiteral("200001");
    regular.pAliqEfetRegIBSUF = 0.05;
    regular.vTribRegIBSUF = 0.05;
    regular.pAliqEfetRegCBS = 0.45;
    regular.vTribRegCBS = 0.45;
    TgCredPresOper &credito = t1.gCredPresOper;
    credito.vBCCredPres = 100;
    credito.cCredPres = cp01;
    credito.gIBSCredPres.pCredPres = 1;
    credito.gIBSCredPres.vCredPres = 1;
    credito.gCBSCredPres.pCredPres = 2;
    // The CBS presumed credit uses the suspended-condition value, and the totals below repeat it
    // as vCredPresCondSus 2.
    credito.gCBSCredPres.vCredPresCondSus = 2;
    TgIS &is = integral.imposto.IS;
    is.CSTIS = QStringLiteral("000");
    is.cClassTribIS = QStringLiteral("000001");
    is.vBCIS = 100;
    is.pIS = 1;
    is.uTrib = QStringLiteral("UN");
    is.qTrib = 1;
    is.vIS = 1;
    integral.DFeReferenciado.chaveAcesso = QString::fromLatin1(chaveReferenciada);
    integral.DFeReferenciado.nItem = 1;

    TDetCollectionItem &monofasico = novoItem(n, QStringLiteral("R002"), "10", 5.0, "50");
    TIBSCBS &t2 = monofasico.imposto.IBSCBS;
    t2.CST = cstibs620;
    t2.cClassTrib = QStringLiteral("620001");
    TgIBSCBSMono &mono = t2.gIBSCBSMono;
    mono.gMonoPadrao = {10, 1.5, 0.5, 15, 5};
    mono.gMonoDif = {10, 1.5, 10, 0.5};
    mono.vTotIBSMonoItem = 13.5;
    mono.vTotCBSMonoItem = 4.5;
    t2.gEstornoCred.vIBSEstCred = 1;
    t2.gEstornoCred.vCBSEstCred = 2;

    TDetCollectionItem &ajuste = novoItem(n, QStringLiteral("R003"), "1", 10.0, "10");
    ajuste.prod.tpCredPresIBSZFM = tcp2;
    TIBSCBS &t3 = ajuste.imposto.IBSCBS;
    t3.CST = cstibs811;
    t3.cClassTrib = QStringLiteral("811001");
    t3.gAjusteCompet.competApur = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    t3.gAjusteCompet.vIBS = 5;
    t3.gAjusteCompet.vCBS = 6;
    t3.gCredPresIBSZFM.competApur = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    t3.gCredPresIBSZFM.tpCredPresIBSZFM = tcp1;
    t3.gCredPresIBSZFM.vCredPresIBSZFM = 3;

    TDetCollectionItem &transferencia = novoItem(n, QStringLiteral("R004"), "1", 10.0, "10");
    TIBSCBS &t4 = transferencia.imposto.IBSCBS;
    t4.CST = cstibs800;
    t4.cClassTrib = QStringLiteral("800001");
    t4.gTransfCred.vIBS = 1;
    t4.gTransfCred.vCBS = 2;

    // The reform totals are set after somarTotais, so the hand-set values are the ones written.
    somarTotais(n);
    n.total.ISTot.vIS = 1;
    TIBSCBSTot &tot = n.total.IBSCBSTot;
    tot.vBCIBSCBS = 100;
    tot.gIBS.gIBSUF = {0.01, 0, 0.1};
    tot.gIBS.gIBSMun = {0, 0, 0.05};
    tot.gIBS.vIBS = 0.15;
    tot.gIBS.vCredPres = 1;
    tot.gCBS.vCBS = 0.9;
    tot.gCBS.vCredPresCondSus = 2;
    tot.gMono.vIBSMono = 15;
    tot.gMono.vCBSMono = 5;
    tot.gEstornoCred = {1, 2};
    n.total.vNFTot = 171.05;
    novoPagamento(n, fpDinheiro, "170");
}

void compraGovernamental(TNFe &n)
{
    preencherBase(n);
    // Both the entity type and the operation type are set; a later test shows the group needs
    // both.
    n.ide.gCompraGov.tpEnteGov = teg1;
    n.ide.gCompraGov.pRedutor = 10;
    n.ide.gCompraGov.tpOperGov = tog1;
    TDetCollectionItem &item = novoItem(n, QStringLiteral("G001"), "1", 100.0, "100");
    TIBSCBS &t = item.imposto.IBSCBS;
    tributacaoIntegral(t);
    TgIBSCBS &g = t.gIBSCBS;
    // The effective rates are the full ones reduced by pRedutor 10: 0.1 becomes 0.09, 0.05 becomes
    // 0.045 and 0.9 becomes 0.81.
    g.gIBSUF.gRed.pAliqEfet = 0.09;
    g.gIBSMun.gRed.pAliqEfet = 0.045;
    g.gCBS.gRed.pAliqEfet = 0.81;
    g.gTribCompraGov = {0.1, 0.1, 0.05, 0.05, 0.9, 0.9};
    somarTotais(n);
    n.total.IBSCBSTot.vBCIBSCBS = 100;
    n.total.IBSCBSTot.gIBS.vIBS = 0.15;
    n.total.IBSCBSTot.gCBS.vCBS = 0.9;
    novoPagamento(n, fpBoletoBancario, "100");
}

// Groups the writer keeps although the current schema package refuses
// them: the returned tax with its rate, the Free Trade Zone group of the
// CBS, the earlier keys of a government purchase, the per-unit rate of the
// selective tax and its unit without a quantity.
void reformaForaDoSchema(TNFe &n)
{
    preencherBase(n);
    n.ide.gCompraGov.tpEnteGov = teg2;
    n.ide.gCompraGov.pRedutor = 5;
    n.ide.gCompraGov.tpOperGov = tog2;
    n.ide.gCompraGov.refDFeAnt.New()->chave = QString::fromLatin1(chaveReferenciada);
    TDetCollectionItem &item = novoItem(n, QStringLiteral("F001"), "1", 100.0, "100");
    // This kind of government purchase carries no classic taxes, so its
    // totals have none either.
    item.imposto.ICMS = TICMS();
    item.imposto.PIS = TPIS();
    item.imposto.COFINS = TCOFINS();
    TIBSCBS &t = item.imposto.IBSCBS;
    tributacaoIntegral(t);
    t.gIBSCBS.gIBSUF.gDevTrib = {100, 0.1};
    TgALCZFMCBS &zfm = t.gIBSCBS.gCBS.gALCZFMCBS;
    zfm.tpALCZFMCBS = alc1;
    zfm.nProcSuframa = QStringLiteral("123456789");
    zfm.pAliqEfetRegCBS = 0.9;
    zfm.vTribRegCBS = 0.9;
    TgIS &is = item.imposto.IS;
    is.CSTIS = QStringLiteral("000");
    is.cClassTribIS = QStringLiteral("000001");
    is.vBCIS = 100;
    is.pIS = 1;
    is.adRemIS = 0.5;
    is.uTrib = QStringLiteral("KG");
    is.vIS = 1;
    // Runs after the classic taxes are cleared, so the totals carry none of them.
    somarTotais(n);
    n.total.IBSCBSTot.vBCIBSCBS = 100;
    novoPagamento(n, fpDinheiro, "100");
}

TEST(NFeXmlWriterReformaFixtures, ReformInvoicesMatchTheirGoldenTextAndTheSchema)
{
    fixarFusoHorario();
    struct Caso
    {
        const char *golden;
        void (*preencher)(TNFe &);
    } casos[] = {{"reforma-ibs-cbs.xml", reformaIBSCBS}, {"compra-governamental.xml", compraGovernamental}};
    for (const Caso &c : casos) {
        // Names the golden file in any failure inside this case.
        SCOPED_TRACE(c.golden);
        TNFe n;
        c.preencher(n);
        TNFeXmlWriter w(&n);
        paraSchema(w);
        const QString xml = xmlDe(w);
        // Each fixture must produce no alert, pass the schema, and match its golden text.
        EXPECT_EQ(w.ListaDeAlertas, QStringList());
        EXPECT_EQ(errosDeSchema(xml), QStringList());
        conferirGolden(QString::fromLatin1(c.golden), xml);
    }
}

TEST(NFeXmlWriterReformaFixtures, ReformGroupsTheSchemaPackageRefusesArePinnedByTheirGoldenText)
{
    fixarFusoHorario();
    TNFe n;
    reformaForaDoSchema(n);
    TNFeXmlWriter w(&n);
    paraSchema(w);
    const QString xml = xmlDe(w);
    // Every group outside the schema must still be announced with exactly the listed alerts.
    EXPECT_EQ(w.ListaDeAlertas, alertasReformaForaDoSchema());
    conferirGolden(QStringLiteral("reforma-fora-do-schema.xml"), xml);
    // The unit without its quantity is pinned by the text alone: the
    // validator stops at adRemIS, before it.
    for (const char *tag : {"refDFeAnt", "pDevTrib", "gALCZFMCBS", "adRemIS"}) {
        SCOPED_TRACE(tag);
        // The schema errors are joined into one text, and each refused group must appear in it.
        EXPECT_TRUE(errosDeSchema(xml).join(QLatin1Char('\n')).contains(QLatin1StringView(tag)));
    }
}

// ---------------------------------------------------------------- IBSCBS

TEST_F(NFeXmlWriterReforma, AFullyTaxedItemWritesItsGroupsAndTheDocumentGetsTheTotal)
{
    tributacaoIntegral(ibscbs());
    const QString xml = gerar();
    EXPECT_EQ(elemento(xml, QStringLiteral("IBSCBS")),
              QStringLiteral("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>100.00</vBC>"
                             "<gIBSUF><pIBSUF>0.1000</pIBSUF><vIBSUF>0.10</vIBSUF></gIBSUF>"
                             "<gIBSMun><pIBSMun>0.0500</pIBSMun><vIBSMun>0.05</vIBSMun></gIBSMun><vIBS>0.15</vIBS>"
                             "<gCBS><pCBS>0.9000</pCBS><vCBS>0.90</vCBS></gCBS></gIBSCBS></IBSCBS>"));
    // The total group appears because an item carries IBSCBS, even though the document's totals
    // are still zero.
    EXPECT_EQ(elemento(xml, QStringLiteral("IBSCBSTot")),
              QStringLiteral("<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS></IBSCBSTot>"));
    EXPECT_TRUE(w.TemGrupoIBSCBS);

    // Without a classification the item has no group, and the totals
    // follow the items, not their own values.
    ibscbs().cClassTrib.clear();
    // Totals set without any item group still produce no total group.
    n.total.IBSCBSTot.vBCIBSCBS = 100;
    n.total.IBSCBSTot.gCBS.vCBS = 0.9;
    const QString semGrupo = gerar();
    EXPECT_EQ(elemento(semGrupo, QStringLiteral("IBSCBS")), QString());
    EXPECT_EQ(elemento(semGrupo, QStringLiteral("IBSCBSTot")), QString());
    EXPECT_FALSE(w.TemGrupoIBSCBS);
}

TEST_F(NFeXmlWriterReforma, TheSituationAndTheModelChooseTheSubgroup)
{
    struct Caso
    {
        TCSTIBSCBS cst;
        int modelo;
        const char *subgrupo; // "" for none
    } casos[] = {
        {cstibs000, 65, "gIBSCBS"},     {cstibs510, 55, "gIBSCBS"},     {cstibs550, 65, ""},
        {cstibs550, 55, "gIBSCBS"},     {cstibs830, 55, "gIBSCBS"},     {cstibs620, 65, "gIBSCBSMono"},
        {cstibs800, 65, ""},            {cstibs800, 55, "gTransfCred"}, {cstibs811, 65, ""},
        {cstibs811, 55, "gAjusteCompet"}, {cstibs410, 55, ""},
    };
    const QStringList subgrupos = {QStringLiteral("gIBSCBS"), QStringLiteral("gIBSCBSMono"),
                                   QStringLiteral("gTransfCred"), QStringLiteral("gAjusteCompet")};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << CSTIBSCBSToStr(c.cst).toStdString() << " modelo " << c.modelo);
        // Model 65 drops the subgroups of 550, 800 and 811, which model 55 keeps; 620 keeps its
        // monophasic group on both.
        n.ide.mod = c.modelo;
        ibscbs().CST = c.cst;
        // Any classification will do here, since an empty one would suppress the whole group.
        ibscbs().cClassTrib = QStringLiteral("123456");
        const QString grupo = elemento(gerar(), QStringLiteral("IBSCBS"));
        // Exactly the expected subgroup appears and none of the others. An empty name means none
        // at all.
        for (const QString &s : subgrupos)
            EXPECT_EQ(grupo.contains(QLatin1Char('<') + s + QLatin1Char('>')), s == QLatin1StringView(c.subgrupo))
                << s.toStdString();
    }
}

TEST_F(NFeXmlWriterReforma, SinglePhaseGroupsNeedARateOrValueNotJustAQuantity)
{
    ibscbs().CST = cstibs620;
    ibscbs().cClassTrib = QStringLiteral("620001");
    ibscbs().gIBSCBSMono.gMonoPadrao.qBCMono = 10;
    ibscbs().gIBSCBSMono.gMonoRet.vCBSMonoRet = 2;
    // gMonoPadrao has only a quantity, so it is dropped. gMonoRet has a value, so it is written
    // with its other fields as zeros.
    EXPECT_EQ(grupo(QStringLiteral("gIBSCBSMono")),
              QStringLiteral("<gIBSCBSMono><gMonoRet><adRemIBSRet>0.0000</adRemIBSRet><vIBSMonoRet>0.00</vIBSMonoRet>"
                             "<adRemCBSRet>0.0000</adRemCBSRet><vCBSMonoRet>2.00</vCBSMonoRet></gMonoRet>"
                             "<vTotIBSMonoItem>0.00</vTotIBSMonoItem><vTotCBSMonoItem>0.00</vTotCBSMonoItem>"
                             "</gIBSCBSMono>"));
}

TEST_F(NFeXmlWriterReforma, DonationCreditReversalAndPresumedCreditRules)
{
    ibscbs().CST = cstibs410;
    ibscbs().cClassTrib = QStringLiteral("410001");
    // The expected prefix shared by every case below.
    const QString base = QStringLiteral("<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib>");

    struct Caso
    {
        const char *nome;
        void (*ajustar)(TNFe &, TIBSCBS &);
        const char *resto; // what follows cClassTrib
    } casos[] = {
        {"doação não", [](TNFe &, TIBSCBS &t) { t.indDoacao = indExNao; }, "</IBSCBS>"},
        {"doação sim", [](TNFe &, TIBSCBS &t) { t.indDoacao = indExSim; }, "<indDoacao>1</indDoacao></IBSCBS>"},
        {"nota de débito 07",
         [](TNFe &nota, TIBSCBS &) {
             nota.ide.finNFe = fnDebito;
             // A debit note of type 07 brings in the credit-reversal group, with zeros.
             nota.ide.tpNFDebito = tnd07;
         },
         "<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>0.00</vCBSEstCred></gEstornoCred></IBSCBS>"},
        {"crédito da operação vence o da ZFM",
         [](TNFe &, TIBSCBS &t) {
             t.gCredPresOper.cCredPres = cp02;
             t.gCredPresOper.gIBSCredPres = {1, 5, 3};
             // With both credits present, only the operation's credit is written. The middle value
             // of the aggregate does not appear in the expected text.
             t.gCredPresIBSZFM.tpCredPresIBSZFM = tcp1;
         },
         "<gCredPresOper><vBCCredPres>0.00</vBCCredPres><cCredPres>02</cCredPres><gIBSCredPres>"
         "<pCredPres>1.0000</pCredPres><vCredPresCondSus>3.00</vCredPresCondSus></gIBSCredPres></gCredPresOper>"
         "</IBSCBS>"},
        {"crédito da ZFM",
         [](TNFe &, TIBSCBS &t) {
             t.gCredPresIBSZFM.tpCredPresIBSZFM = tcp0;
             // Day 15 is written as the month alone, 2026-01.
             t.gCredPresIBSZFM.competApur = QDateTime(QDate(2026, 1, 15), QTime(0, 0));
         },
         "<gCredPresIBSZFM><competApur>2026-01</competApur><tpCredPresIBSZFM>0</tpCredPresIBSZFM>"
         "<vCredPresIBSZFM>0.00</vCredPresIBSZFM></gCredPresIBSZFM></IBSCBS>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nota;
        preencherBase(nota);
        TDetCollectionItem &i = novoItem(nota, QStringLiteral("1"), "1", 10.0, "10");
        i.imposto.IBSCBS.CST = cstibs410;
        i.imposto.IBSCBS.cClassTrib = QStringLiteral("410001");
        c.ajustar(nota, i.imposto.IBSCBS);
        TNFeXmlWriter escritor(&nota);
        // Each case builds its own invoice and compares the whole group to the prefix plus the
        // expected rest.
        EXPECT_EQ(elemento(xmlDe(escritor), QStringLiteral("IBSCBS")), base + QString::fromUtf8(c.resto));
    }
}

TEST_F(NFeXmlWriterReforma, DeferralReturnAndReductionAppearOnlyWhenInformed)
{
    tributacaoIntegral(ibscbs());
    TgIBSUF &uf = ibscbs().gIBSCBS.gIBSUF;
    uf.gDif.vDif = 1;         // a value without its rate
    uf.gDevTrib.pDevTrib = 5; // a rate without its value
    // A half-filled deferral or return group is left out.
    EXPECT_EQ(grupo(QStringLiteral("gIBSUF")), QStringLiteral("<gIBSUF><pIBSUF>0.1000</pIBSUF><vIBSUF>0.10</vIBSUF></gIBSUF>"));

    uf.gDif.pDif = 50;
    uf.gDevTrib.vDevTrib = 0.05;
    uf.gRed.pRedAliq = 60;
    // Once complete, both groups sit between the rate and the value. gRed appears with pRedAliq
    // alone, and pAliqEfet written as zero.
    EXPECT_EQ(grupo(QStringLiteral("gIBSUF")),
              QStringLiteral("<gIBSUF><pIBSUF>0.1000</pIBSUF><gDif><pDif>50.0000</pDif><vDif>1.00</vDif></gDif>"
                             "<gDevTrib><pDevTrib>5.0000</pDevTrib><vDevTrib>0.05</vDevTrib></gDevTrib>"
                             "<gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.0000</pAliqEfet></gRed>"
                             "<vIBSUF>0.10</vIBSUF></gIBSUF>"));
}

TEST_F(NFeXmlWriterReforma, AGovernmentPurchaseForcesTheReductionsAndItsOwnTaxation)
{
    tributacaoIntegral(ibscbs());
    n.ide.gCompraGov.tpEnteGov = teg3;
    // With only the entity type set, gCompraGov is left out and no gRed is forced.
    EXPECT_EQ(grupo(QStringLiteral("gCompraGov")), QString()) << "both kinds are needed";
    EXPECT_FALSE(grupo(QStringLiteral("IBSCBS")).contains(QStringLiteral("<gRed>")));

    n.ide.gCompraGov.tpOperGov = tog2;
    const QString xml = gerar();
    EXPECT_EQ(elemento(xml, QStringLiteral("gCompraGov")),
              QStringLiteral("<gCompraGov><tpEnteGov>3</tpEnteGov><pRedutor>0.0000</pRedutor>"
                             "<tpOperGov>2</tpOperGov></gCompraGov>"));
    const QString grupoIBSCBS = elemento(xml, QStringLiteral("gIBSCBS"));
    // The state, municipal and CBS groups each get a zero gRed. pRedutor is written as zero
    // because it was never set.
    EXPECT_EQ(grupoIBSCBS.count(QStringLiteral("<gRed><pRedAliq>0.0000</pRedAliq><pAliqEfet>0.0000</pAliqEfet></gRed>")), 3);
    EXPECT_TRUE(grupoIBSCBS.endsWith(QStringLiteral("</gCBS><gTribCompraGov><pAliqIBSUF>0.0000</pAliqIBSUF>"
                                                    "<vTribIBSUF>0.00</vTribIBSUF><pAliqIBSMun>0.0000</pAliqIBSMun>"
                                                    "<vTribIBSMun>0.00</vTribIBSMun><pAliqCBS>0.0000</pAliqCBS>"
                                                    "<vTribCBS>0.00</vTribCBS></gTribCompraGov></gIBSCBS>")));
}

TEST_F(NFeXmlWriterReforma, TheIbsCreditReversalAllowsAShorterValue)
{
    ibscbs().CST = cstibs000;
    ibscbs().cClassTrib = QStringLiteral("000001");
    ibscbs().gEstornoCred = {123456.78, 123456.78};
    EXPECT_EQ(grupo(QStringLiteral("gEstornoCred")),
              QStringLiteral("<gEstornoCred><vIBSEstCred>123456.78</vIBSEstCred><vCBSEstCred>123456.78</vCBSEstCred>"
                             "</gEstornoCred>"));
    // Both fields are written in full, but the single alert names only vIBSEstCred.
    ASSERT_EQ(w.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(w.ListaDeAlertas.front().startsWith(
        QStringLiteral("TAG:%TAGNIVEL% ID:#1/vIBSEstCred(Valor do IBS a ser estornado) - Tamanho maior")))
        << w.ListaDeAlertas.front().toStdString();
}

// ---------------------------------------------------------------- IS, references and totals

TEST_F(NFeXmlWriterReforma, SelectiveTaxNeedsABaseAndWritesItsValuesWithIt)
{
    TgIS &is = item->imposto.IS;
    is.CSTIS = QStringLiteral("000");
    is.cClassTribIS = QStringLiteral("000001");
    // Without a base, the IS group is left out even with its situation and class.
    EXPECT_EQ(grupo(QStringLiteral("IS")), QString());

    is.vBCIS = 50;
    is.pIS = 2;
    is.vIS = 1;
    EXPECT_EQ(grupo(QStringLiteral("IS")),
              QStringLiteral("<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>50.00</vBCIS>"
                             "<pIS>2.00</pIS><vIS>1.00</vIS></IS>"));
    is.qTrib = 3;
    // Setting qTrib brings in uTrib right after pIS, even while uTrib is empty.
    EXPECT_TRUE(grupo(QStringLiteral("IS")).contains(QStringLiteral("<pIS>2.00</pIS><uTrib></uTrib><qTrib>3.0000</qTrib>")));
}

TEST_F(NFeXmlWriterReforma, ReferencedDocumentKeyIsChecked)
{
    // Differs from chaveReferenciada only in its last digit. The key is still written, with a
    // single VB02 alert.
    item->DFeReferenciado.chaveAcesso = QStringLiteral("35240311222333000181550010000012341123456782");
    EXPECT_EQ(grupo(QStringLiteral("DFeReferenciado")),
              QStringLiteral("<DFeReferenciado><chaveAcesso>35240311222333000181550010000012341123456782</chaveAcesso>"
                             "</DFeReferenciado>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("VB02", "chaveAcesso", "Chave de acesso do DF-e referenciado",
                                                   "Conteúdo inválido")});
    // A key of blanks drops the whole group.
    item->DFeReferenciado.chaveAcesso = QStringLiteral("  ");
    EXPECT_EQ(grupo(QStringLiteral("DFeReferenciado")), QString());
}

TEST_F(NFeXmlWriterReforma, TotalSubgroupsAppearWithTheirOwnValues)
{
    tributacaoIntegral(ibscbs());
    TIBSCBSTot &t = n.total.IBSCBSTot;
    t.gIBS.gIBSUF.vIBSUF = 5; // the state's value alone does not count
    // gIBS does not appear for the state value alone.
    EXPECT_EQ(grupo(QStringLiteral("IBSCBSTot")), QStringLiteral("<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS></IBSCBSTot>"));

    t.gIBS.gIBSMun.vDevTrib = 1;
    t.gMono.vCBSMonoRet = 2;
    n.total.ISTot.vIS = 3;
    // A municipal return value and a retained monophasic value bring in their whole subgroups,
    // filled with zeros, and ISTot comes before IBSCBSTot.
    const QString total = grupo(QStringLiteral("total"));
    EXPECT_TRUE(total.contains(QStringLiteral(
        "<ISTot><vIS>3.00</vIS></ISTot><IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS><gIBS><gIBSUF><vDif>0.00</vDif>"
        "<vDevTrib>0.00</vDevTrib><vIBSUF>5.00</vIBSUF></gIBSUF><gIBSMun><vDif>0.00</vDif><vDevTrib>1.00</vDevTrib>"
        "<vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.00</vIBS><vCredPres>0.00</vCredPres>"
        "<vCredPresCondSus>0.00</vCredPresCondSus></gIBS><gMono><vIBSMono>0.00</vIBSMono><vCBSMono>0.00</vCBSMono>"
        "<vIBSMonoReten>0.00</vIBSMonoReten><vCBSMonoReten>0.00</vCBSMonoReten><vIBSMonoRet>0.00</vIBSMonoRet>"
        "<vCBSMonoRet>2.00</vCBSMonoRet></gMono></IBSCBSTot>")))
        << total.toStdString();
}

TEST_F(NFeXmlWriterReforma, AdvancePaymentKeysAreWrittenLastInIde)
{
    n.ide.gPagAntecipado.refNFe.New()->chave = QString::fromLatin1(chaveReferenciada);
    // The advance-payment keys are the last child of ide.
    EXPECT_TRUE(grupo(QStringLiteral("ide")).endsWith(QStringLiteral("<gPagAntecipado><refNFe>") +
                                                      QLatin1StringView(chaveReferenciada) +
                                                      QStringLiteral("</refNFe></gPagAntecipado></ide>")));
}

} // namespace
