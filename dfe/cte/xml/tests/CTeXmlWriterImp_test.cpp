// The value of the service and the taxes: the ICMS group the tax situation
// selects (or none), the relief pair, the Simples Nacional form by layout,
// the components kept, the destination state's ICMS and its condition, and
// the federal taxes of the CT-e OS with the INSS they may require.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Gives the outer XML of a node, or the fixed text "(nada)" when the node is null, so a missing
// group fails the comparison as readable text and needs no separate null check.
QString textoDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

// Builds a filled CT-e and a writer over it in one step. Each test then calls a single Gerar
// method on w and compares only that part and the alerts it raised.
struct Escrita
{
    // Declared before w so that it is destroyed after the writer, which is given the address of c
    // and reads the model through it.
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    // The order matters. The base filling by model and layout comes first, so the case's filler
    // can override it. GerarXml runs before any part is asked for. Its alerts are then cleared, so
    // ListaDeAlertas holds only what the part under test adds.
    Escrita(int mod, double versao, const std::function<void(TCTe &)> &preencher)
    {
        preencherCTe(c, mod, versao);
        preencher(c);
        w = std::make_unique<TCTeXmlWriter>(&c);
        w->GerarXml();
        w->ListaDeAlertas.clear();
    }
};

// Each case sets SituTrib, which picks the group, and the CST inside that group, which is the code
// actually written. A situation with no CT-e group gives an empty ICMS element.
TEST(CTeXmlWriterImp, IcmsGroupChosenByTaxSituation)
{
    struct Caso
    {
        const char *nome;
        double versao;
        std::function<void(TICMS &)> preencher;
        const char *esperado;
        QStringList alertas;
    };
    // The case values agree with each other. In CST 20, a 10% reduction of 1000 gives vBC 900, and
    // 12% of 900 gives vICMS 108. In CST 90, 7% of 95 gives 6.65.
    const Caso casos[] = {
        {"unset situation: empty ICMS", 4.0, [](TICMS &) {}, "<ICMS/>", {}},
        {"CST 10 is no CT-e group: empty ICMS", 4.0,
         [](TICMS &i) {
             // cst10 is not a group the CT-e writes, so even with ICMS00 filled the expected
             // output is an empty ICMS.
             i.SituTrib = cst10;
             i.ICMS00.CST = cst00;
         },
         "<ICMS/>", {}},
        {"CST 00", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst00;
             i.ICMS00.CST = cst00;
             i.ICMS00.vBC = 1000;
             i.ICMS00.pICMS = 12;
             i.ICMS00.vICMS = 120;
         },
         "<ICMS><ICMS00><CST>00</CST><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00></ICMS>", {}},
        {"CST 20 without relief writes neither vICMSDeson nor cBenef", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst20;
             i.ICMS20.CST = cst20;
             i.ICMS20.pRedBC = 10;
             i.ICMS20.vBC = 900;
             i.ICMS20.pICMS = 12;
             i.ICMS20.vICMS = 108;
             // cBenef is set but vICMSDeson is zero, so the pair is left out together: the benefit
             // code is not written without a relief value.
             i.ICMS20.cBenef = QStringLiteral("SP000001");
         },
         "<ICMS><ICMS20><CST>20</CST><pRedBC>10.00</pRedBC><vBC>900.00</vBC><pICMS>12.00</pICMS>"
         "<vICMS>108.00</vICMS></ICMS20></ICMS>",
         {}},
        {"CST 40 in ICMS45 with relief: both written, cBenef required", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst40;
             i.ICMS45.CST = cst40;
             // The relief value alone brings both tags. cBenef is written empty and raises the "no
             // value given" alert in the expected list.
             i.ICMS45.vICMSDeson = 12.5;
         },
         "<ICMS><ICMS45><CST>40</CST><vICMSDeson>12.50</vICMSDeson><cBenef/></ICMS45></ICMS>",
         {QStringLiteral("TAG:%TAGNIVEL% ID:#228/cBenef(Código do Benefício Fiscal) - Nenhum valor informado.")}},
        {"CST 41 in ICMS45 with its own code", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst41;
             i.ICMS45.CST = cst41;
         },
         "<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>", {}},
        {"CST 51 in ICMS45 with its own code", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst51;
             i.ICMS45.CST = cst51;
             i.ICMS45.vICMSDeson = 3;
             // With both halves of the pair filled, no alert is expected.
             i.ICMS45.cBenef = QStringLiteral("SP000001");
         },
         "<ICMS><ICMS45><CST>51</CST><vICMSDeson>3.00</vICMSDeson><cBenef>SP000001</cBenef></ICMS45></ICMS>", {}},
        {"CST 60 without credit", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst60;
             i.ICMS60.CST = cst60;
             i.ICMS60.vBCSTRet = 100;
             i.ICMS60.vICMSSTRet = 12;
             i.ICMS60.pICMSSTRet = 12;
         },
         "<ICMS><ICMS60><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>12.00</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet></ICMS60></ICMS>",
         {}},
        {"CST 90 with reduction and credit", 4.0,
         [](TICMS &i) {
             i.SituTrib = cst90;
             i.ICMS90.CST = cst90;
             i.ICMS90.pRedBC = 5;
             i.ICMS90.vBC = 95;
             i.ICMS90.pICMS = 7;
             // The expected 6.65 shows deBruto taking a raw count of ten-thousandths: 66500 is
             // 6.6500, written with two places.
             i.ICMS90.vICMS = kv::DecimalFixo::deBruto(66500);
             i.ICMS90.vCred = 1;
         },
         "<ICMS><ICMS90><CST>90</CST><pRedBC>5.00</pRedBC><vBC>95.00</vBC><pICMS>7.00</pICMS><vICMS>6.65</vICMS>"
         "<vCred>1.00</vCred></ICMS90></ICMS>",
         {}},
        {"CST 90 of another state", 4.0,
         [](TICMS &i) {
             // cst91 selects the other-state group, while the code written inside it is 90, taken
             // from ICMSOutraUF.CST.
             i.SituTrib = cst91;
             i.ICMSOutraUF.CST = cst90;
             i.ICMSOutraUF.vBCOutraUF = 200;
             i.ICMSOutraUF.pICMSOutraUF = 12;
             i.ICMSOutraUF.vICMSOutraUF = 24;
         },
         "<ICMS><ICMSOutraUF><CST>90</CST><vBCOutraUF>200.00</vBCOutraUF><pICMSOutraUF>12.00</pICMSOutraUF>"
         "<vICMSOutraUF>24.00</vICMSOutraUF></ICMSOutraUF></ICMS>",
         {}},
        {"Simples Nacional from 3.00 starts with CST 90 whatever the model holds", 3.0,
         [](TICMS &i) {
             i.SituTrib = cstICMSSN;
             // CST 00 is set so the output shows it is ignored: from layout 3.00 the Simples
             // Nacional group is written with CST 90.
             i.ICMSSN.CST = cst00;
             i.ICMSSN.indSN = 1;
         },
         "<ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS>", {}},
        {"Simples Nacional in 2.00 holds only indSN", 2.0,
         [](TICMS &i) {
             i.SituTrib = cstICMSSN;
             // In 2.00 no CST is written for Simples Nacional, only indSN.
             i.ICMSSN.indSN = 1;
         },
         "<ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS>", {}},
    };
    for (const Caso &k : casos) {
        // Every case uses model 57. The lambda captures the case by reference, and Escrita calls
        // it inside its constructor while k is still in scope.
        Escrita e(57, k.versao, [&k](TCTe &c) { k.preencher(c.imp.ICMS); });
        EXPECT_EQ(textoDe(e.w->GerarICMS()), QLatin1StringView(k.esperado)) << k.nome;
        EXPECT_EQ(e.w->ListaDeAlertas, k.alertas) << k.nome;
    }
}

TEST(CTeXmlWriterImp, ServiceValueKeepsNamedComponentsWithValue)
{
    Escrita e(57, 4.0, [](TCTe &c) {
        // Of the three components, only the first has both a name and a value. A blank name drops
        // a component even when it has a value, and a name with no value is dropped too.
        TCompCollectionItem *comp = c.vPrest.Comp.New();
        comp->xNome = QStringLiteral("FRETE PESO");
        comp->vComp = 80;
        comp = c.vPrest.Comp.New();
        comp->xNome = QStringLiteral("   ");
        comp->vComp = 5;
        comp = c.vPrest.Comp.New();
        comp->xNome = QStringLiteral("PEDAGIO");
    });
    // vTPrest and vRec are not summed from the components: 80 in a component still leaves both at
    // 0.00.
    EXPECT_EQ(textoDe(e.w->GerarVPrest()),
              QStringLiteral("<vPrest><vTPrest>0.00</vTPrest><vRec>0.00</vRec><Comp><xNome>FRETE PESO</xNome>"
                             "<vComp>80.00</vComp></Comp></vPrest>"));
    EXPECT_TRUE(e.w->ListaDeAlertas.isEmpty());

    // Above 990 components all are written, with one alert naming the limit.
    TCompCollection muitos;
    for (int i = 0; i < 991; ++i) {
        TCompCollectionItem *comp = muitos.New();
        comp->xNome = QStringLiteral("C%1").arg(i);
        comp->vComp = 1;
    }
    // 991 is one over the limit. Every component is still returned, and the limit only produces
    // the alert.
    EXPECT_EQ(e.w->GerarComp(muitos).size(), 991u);
    EXPECT_EQ(e.w->ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#211/Comp() - Número de ocorrências maior que o máximo "
                                         "permitido - Máximo 990.")});
}

TEST(CTeXmlWriterImp, TaxesAndTheirConditions)
{
    struct Caso
    {
        const char *nome;
        int mod;
        std::function<void(TCTe &)> preencher;
        QString esperado;
    };
    // The whole group with every value at 0.00. vICMSUFIni comes last, and no pICMSInterPart tag
    // appears.
    const QString uffimZerado = QStringLiteral(
        "<ICMSUFFim><vBCUFFim>0.00</vBCUFFim><pFCPUFFim>0.00</pFCPUFFim><pICMSUFFim>0.00</pICMSUFFim>"
        "<pICMSInter>0.00</pICMSInter><vFCPUFFim>0.00</vFCPUFFim><vICMSUFFim>0.00</vICMSUFFim>"
        "<vICMSUFIni>0.00</vICMSUFIni></ICMSUFFim>");
    const Caso casos[] = {
        {"zero total of taxes left out, additional text written", 57,
         [](TCTe &c) { c.imp.infAdFisco = QStringLiteral("ICMS DIFERIDO"); },
         QStringLiteral("<imp><ICMS/><infAdFisco>ICMS DIFERIDO</infAdFisco></imp>")},
        {"total of taxes written", 57, [](TCTe &c) { c.imp.vTotTrib = kv::DecimalFixo::deBruto(123456); },
         QStringLiteral("<imp><ICMS/><vTotTrib>12.35</vTotTrib></imp>")},
        {"between two states to a non-contributor: ICMSUFFim of zeros", 57,
         [](TCTe &c) { c.ide.indIEToma = ie9; }, QStringLiteral("<imp><ICMS/>") + uffimZerado +
                                                      QStringLiteral("</imp>")},
        {"inside one state to a non-contributor: no ICMSUFFim", 57,
         [](TCTe &c) {
             c.ide.indIEToma = ie9;
             // Same non-contributor, but with UFFim made equal to UFIni the group is not written.
             c.ide.UFFim = c.ide.UFIni;
         },
         QStringLiteral("<imp><ICMS/></imp>")},
        {"between two states to a contributor: no ICMSUFFim", 57, [](TCTe &) {},
         QStringLiteral("<imp><ICMS/></imp>")},
        {"an interstate rate alone does not bring ICMSUFFim", 57,
         [](TCTe &c) { c.imp.ICMSUFFim.pICMSInter = 12; }, QStringLiteral("<imp><ICMS/></imp>")},
        {"one value brings ICMSUFFim inside one state, pICMSInterPart never written", 57,
         [](TCTe &c) {
             c.ide.UFFim = c.ide.UFIni;
             // A single nonzero value brings the whole group, even inside one state and for a
             // contributor. pICMSInterPart is set to 100 and still does not appear in the output.
             c.imp.ICMSUFFim.vICMSUFIni = 3;
             c.imp.ICMSUFFim.pICMSInterPart = 100;
         },
         QStringLiteral("<imp><ICMS/><ICMSUFFim><vBCUFFim>0.00</vBCUFFim><pFCPUFFim>0.00</pFCPUFFim>"
                        "<pICMSUFFim>0.00</pICMSUFFim><pICMSInter>0.00</pICMSInter><vFCPUFFim>0.00</vFCPUFFim>"
                        "<vICMSUFFim>0.00</vICMSUFFim><vICMSUFIni>3.00</vICMSUFIni></ICMSUFFim></imp>")},
        {"CT-e OS of type 6 to a company: required vINSS with every value 0", 67,
         [](TCTe &c) {
             c.ide.tpServ = tsTranspPessoas;
             // The formatted CNPJ is still read as a company, so punctuation in CNPJCPF does not
             // change which rule applies.
             c.toma.CNPJCPF = QStringLiteral("11.444.777/0001-61");
             // For type 6 to a company, vINSS is required and written as 0.00 even though no
             // federal value is set.
             c.toma.enderToma.cPais = 1058;
         },
         QStringLiteral("<imp><ICMS/><infTribFed><vINSS>0.00</vINSS></infTribFed></imp>")},
        {"CT-e OS of type 6 to a person in Brazil: no infTribFed", 67,
         [](TCTe &c) {
             c.ide.tpServ = tsTranspPessoas;
             c.toma.CNPJCPF = QStringLiteral("12345678909");
             c.toma.enderToma.cPais = 1058;
         },
         QStringLiteral("<imp><ICMS/></imp>")},
        {"CT-e OS of type 6 to a person abroad: required vINSS", 67,
         [](TCTe &c) {
             c.ide.tpServ = tsTranspPessoas;
             c.toma.CNPJCPF = QStringLiteral("12345678909");
             // Same person as the previous case with only cPais changed; this brings the required
             // vINSS back.
             c.toma.enderToma.cPais = 1600;
         },
         QStringLiteral("<imp><ICMS/><infTribFed><vINSS>0.00</vINSS></infTribFed></imp>")},
        {"CT-e OS of type 7 to a company: federal values only when above 0", 67,
         [](TCTe &c) {
             c.ide.tpServ = tsTranspValores;
             c.toma.CNPJCPF = QStringLiteral("11444777000161");
             c.toma.enderToma.cPais = 1058;
             // Under type 7 only the nonzero value appears, and no vINSS is added.
             c.imp.infTribFed.vPIS = 2;
         },
         QStringLiteral("<imp><ICMS/><infTribFed><vPIS>2.00</vPIS></infTribFed></imp>")},
        {"a CT-e never writes infTribFed", 57, [](TCTe &c) { c.imp.infTribFed.vPIS = 2; },
         QStringLiteral("<imp><ICMS/></imp>")},
    };
    // Every case uses layout 4.00. The model 57 cases show a CT-e leaving infTribFed out even with
    // vPIS set.
    for (const Caso &k : casos) {
        Escrita e(k.mod, 4.0, k.preencher);
        EXPECT_EQ(textoDe(e.w->GerarImp()), k.esperado) << k.nome;
    }
}

} // namespace
