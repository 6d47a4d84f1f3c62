// The IBS and CBS group of layout 4.00: when it is written at all, which
// situation brings the values group in each model, the sub-groups that
// only come with a value, and vTotDFe beside it in imp.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Returns the node's outer XML, or "(nada)" for a null node. The writer returns a null node when
// it leaves a group out, so the expected "nothing" cases are written as that text.
QString textoDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

// c is declared before w, so it is built first and outlives the writer that was given its address.
// After the full GerarXml, the alert list is cleared before the single-group calls the tests make.
struct Escrita
{
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    Escrita(int mod, const std::function<void(TCTe &)> &preencher)
    {
        preencherCTe(c, mod);
        preencher(c);
        w = std::make_unique<TCTeXmlWriter>(&c);
        w->GerarXml();
        w->ListaDeAlertas.clear();
    }
};

// The three sub-groups as written for an unfilled gIBSCBS: rates with four decimals and values
// with two.
const QString gruposZerados = QStringLiteral(
    "<gIBSUF><pIBSUF>0.0000</pIBSUF><vIBSUF>0.00</vIBSUF></gIBSUF>"
    "<gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.00</vIBS>"
    "<gCBS><pCBS>0.0000</pCBS><vCBS>0.00</vCBS></gCBS>");

TEST(CTeXmlWriterIBSCBS, GroupBySituationAndModel)
{
    struct Caso
    {
        const char *nome;
        int mod;
        TCSTIBSCBS cst;
        const char *cClassTrib;
        std::function<void(TCTe &)> preencher;
        QString esperado;
    };
    const auto nada = [](TCTe &) {};
    const QString cabeca200 = QStringLiteral("<IBSCBS><CST>200</CST><cClassTrib>200001</cClassTrib>");
    // The group is written only when both CST and cClassTrib are set. The values group appears for
    // 000 and 200 in model 57 and for 222 in model 67, and in no case shown for 410.
    const Caso casos[] = {
        {"CST without classification: nothing", 57, cstibs000, "", nada, QStringLiteral("(nada)")},
        {"classification without CST: nothing", 57, cstibsNenhum, "000001", nada, QStringLiteral("(nada)")},
        {"CST 000 in a CT-e: values group of zeros", 57, cstibs000, "000001", nada,
         QStringLiteral("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>0.00</vBC>") +
             gruposZerados + QStringLiteral("</gIBSCBS></IBSCBS>")},
        {"CST 200 in a CT-e: values group", 57, cstibs200, "200001", nada,
         cabeca200 + QStringLiteral("<gIBSCBS><vBC>0.00</vBC>") + gruposZerados + QStringLiteral("</gIBSCBS></IBSCBS>")},
        {"CST 200 in a CT-e OS: no values group", 67, cstibs200, "200001", nada,
         cabeca200 + QStringLiteral("</IBSCBS>")},
        {"CST 222 in a CT-e OS: values group", 67, cstibs222, "222001", nada,
         QStringLiteral("<IBSCBS><CST>222</CST><cClassTrib>222001</cClassTrib><gIBSCBS><vBC>0.00</vBC>") +
             gruposZerados + QStringLiteral("</gIBSCBS></IBSCBS>")},
        {"CST 222 in a CT-e: no values group", 57, cstibs222, "222001", nada,
         QStringLiteral("<IBSCBS><CST>222</CST><cClassTrib>222001</cClassTrib></IBSCBS>")},
        {"CST 410 in a CT-e OS: no values group", 67, cstibs410, "410001", nada,
         QStringLiteral("<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib></IBSCBS>")},
        {"donation written only for its yes; credit reversal with a value", 57, cstibs410, "410001",
         [](TCTe &c) {
             c.imp.IBSCBS.indDoacao = indExSim;
             c.imp.IBSCBS.gEstornoCred.vCBSEstCred = 2.5;
         },
         QStringLiteral("<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib><indDoacao>1</indDoacao>"
                        "<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>2.50</vCBSEstCred>"
                        "</gEstornoCred></IBSCBS>")},
        {"donation of no: no element", 57, cstibs410, "410001",
         [](TCTe &c) { c.imp.IBSCBS.indDoacao = indExNao; },
         QStringLiteral("<IBSCBS><CST>410</CST><cClassTrib>410001</cClassTrib></IBSCBS>")},
    };
    for (const Caso &k : casos) {
        // CST and cClassTrib are set before the case's own filler, so a filler can still change
        // them.
        Escrita e(k.mod, [&k](TCTe &c) {
            c.imp.IBSCBS.CST = k.cst;
            c.imp.IBSCBS.cClassTrib = QLatin1StringView(k.cClassTrib).toString();
            k.preencher(c);
        });
        EXPECT_EQ(textoDe(e.w->GerarIBSCBS(e.c.imp.IBSCBS)), k.esperado) << k.nome;
    }
}

TEST(CTeXmlWriterIBSCBS, SubGroupsOnlyWithTheirValues)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TCTe &)> preencher;
        QString esperado;
    };
    // Element order in gIBSUF is pIBSUF, gDif, gDevTrib, gRed, vIBSUF. gDif needs a rate (vDif 5
    // alone writes nothing), while gDevTrib is written from vDevTrib alone.
    const Caso casos[] = {
        {"deferred value without a rate: no gDif; returned value without a rate: gDevTrib without pDevTrib",
         [](TCTe &c) {
             TgIBSUFValores &uf = c.imp.IBSCBS.gIBSCBS.gIBSUF;
             uf.pIBSUF = 0.1;
             uf.gDif.vDif = 5;
             uf.gDevTrib.vDevTrib = 1.25;
             uf.vIBSUF = 10;
         },
         QStringLiteral("<gIBSUF><pIBSUF>0.1000</pIBSUF><gDevTrib><vDevTrib>1.25</vDevTrib></gDevTrib>"
                        "<vIBSUF>10.00</vIBSUF></gIBSUF>")},
        {"deferral and reduction written when they hold a rate",
         [](TCTe &c) {
             TgIBSUFValores &uf = c.imp.IBSCBS.gIBSCBS.gIBSUF;
             uf.gDif.pDif = 50;
             uf.gDif.vDif = 5;
             uf.gRed.pAliqEfet = 0.05;
         },
         QStringLiteral("<gIBSUF><pIBSUF>0.0000</pIBSUF><gDif><pDif>50.0000</pDif><vDif>5.00</vDif></gDif>"
                        "<gRed><pRedAliq>0.0000</pRedAliq><pAliqEfet>0.0500</pAliqEfet></gRed>"
                        "<vIBSUF>0.00</vIBSUF></gIBSUF>")},
        {"a government purchase with a reduction writes gRed of zeros",
         [](TCTe &c) {
             c.ide.gCompraGov.tpEnteGov = teg1;
             c.ide.gCompraGov.pRedutor = 10;
         },
         QStringLiteral("<gIBSUF><pIBSUF>0.0000</pIBSUF><gRed><pRedAliq>0.0000</pRedAliq>"
                        "<pAliqEfet>0.0000</pAliqEfet></gRed><vIBSUF>0.00</vIBSUF></gIBSUF>")},
    };
    for (const Caso &k : casos) {
        Escrita e(57, k.preencher);
        EXPECT_EQ(textoDe(e.w->GerarGIBSUF(e.c.imp.IBSCBS.gIBSCBS.gIBSUF)), k.esperado) << k.nome;
    }

    // The CBS's free-trade-zone group, regular taxation and government
    // purchase, each by its own condition.
    Escrita e(57, [](TCTe &c) {
        TgIBSCBS &g = c.imp.IBSCBS.gIBSCBS;
        g.gCBS.gALCZFMCBS.vTribRegCBS = 7;
        g.gCBS.gALCZFMCBS.tpALCZFMCBS = alc1;
        g.gTribRegular.CSTReg = cstibs000;
        g.gTribRegular.cClassTribReg = QStringLiteral("000001");
        g.gTribCompraGov.pAliqIBSUF = 0.1;
    });
    const QString sem = textoDe(e.w->GerarGIBSCBS(e.c.imp.IBSCBS.gIBSCBS));
    EXPECT_TRUE(sem.contains(QStringLiteral("<gCBS><pCBS>0.0000</pCBS><gALCZFMCBS><tpALCZFMCBS>1</tpALCZFMCBS>"
                                            "<pAliqEfetRegCBS>0.0000</pAliqEfetRegCBS><vTribRegCBS>7.00</vTribRegCBS>"
                                            "</gALCZFMCBS><vCBS>0.00</vCBS></gCBS>")))
        << sem.toStdString();
    EXPECT_TRUE(sem.contains(QStringLiteral("<gTribRegular><CSTReg>000</CSTReg>"))) << sem.toStdString();
    // Rates without a government entity: no purchase group.
    EXPECT_FALSE(sem.contains(QStringLiteral("gTribCompraGov"))) << sem.toStdString();
    // The document is changed after generation. The next GerarGIBSCBS call sees the government
    // entity, and the purchase group appears.
    e.c.ide.gCompraGov.tpEnteGov = teg2;
    EXPECT_TRUE(textoDe(e.w->GerarGIBSCBS(e.c.imp.IBSCBS.gIBSCBS))
                    .contains(QStringLiteral("<gTribCompraGov><pAliqIBSUF>0.1000</pAliqIBSUF>")));
}

TEST(CTeXmlWriterIBSCBS, DocumentTotalBesideTheGroupInImp)
{
    struct Caso
    {
        const char *nome;
        int mod;
        double versao;
        bool simplificado;
        const char *cClassTrib;
        bool grupo;
        bool total;
    };
    // A simplified CT-e keeps the group but not the vTotDFe beside it. An empty classification or
    // layout 3.00 drops both.
    const Caso casos[] = {
        {"CT-e 4.00", 57, 4.0, false, "410001", true, true},
        {"CT-e OS 4.00", 67, 4.0, false, "410001", true, true},
        {"simplified CT-e: group, total elsewhere", 57, 4.0, true, "410001", true, false},
        {"no classification: neither", 57, 4.0, false, "", false, false},
        {"layout 3.00: neither", 57, 3.0, false, "410001", false, false},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, k.mod, k.versao);
        if (k.simplificado)
            c.ide.tpCTe = tcSimplificado;
        c.imp.IBSCBS.CST = cstibs410;
        c.imp.IBSCBS.cClassTrib = QLatin1StringView(k.cClassTrib).toString();
        c.imp.vTotDFe = 150.5;
        TCTeXmlWriter w(&c);
        w.GerarXml();
        const QString imp = textoDe(w.GerarImp());
        EXPECT_EQ(imp.contains(QStringLiteral("<IBSCBS>")), k.grupo) << k.nome;
        // vTotDFe 150.5 must follow </IBSCBS> directly as 150.50 and close imp.
        EXPECT_EQ(imp.contains(QStringLiteral("</IBSCBS><vTotDFe>150.50</vTotDFe></imp>")), k.total) << k.nome;
    }
}

} // namespace
