// transp with its carrier, vehicles and volumes; infAdic, infIntermed,
// exporta, compra, cana, infRespTec and protNFe.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Checks how the writer closes a note: transp with its carrier, retained freight tax, vehicles,
// trailers and volumes, then infAdic, infIntermed, exporta, cana, infRespTec and the protNFe that
// ends an nfeProc. Two tests build a full note with the fixture functions here and generate it
// with a standalone writer. They require no alerts, no schema errors and a match with a golden
// file. The rest use the NotaDeUmItem fixture: they set fields on n or w, then compare one group's
// text from grupo or elemento and the alerts in w.ListaDeAlertas. Where the tests count repeated
// groups past their maximum, every entry is still written and only an alert is raised.
class NFeXmlWriterFechamento : public NotaDeUmItem
{
};

// Generates with the given writer and returns the document's XML text. Inside TEST_F bodies the
// fixture's own gerar() is found first, so this overload serves only the tests without a fixture.
QString gerar(TNFeXmlWriter &w)
{
    w.GerarXml();
    return w.Document()->GetXml();
}

// ---------------------------------------------------------------- fixtures

void transporteEFechamento(TNFe &n)
{
    // Fills every group this file covers in one note, so a single generation is checked against
    // the golden transport file and the schema. Its test expects no alerts, so the values must all
    // pass the checks. The carrier's CNPJ and IE are given with punctuation, and the text fields
    // carry a newline, an ampersand and angle brackets that the output must escape.
    preencherBase(n);
    n.ide.indIntermed = iitIntermediadorTerceiros;
    novoItem(n, QStringLiteral("8001"), "3", 40.0, "120");
    // Totals are summed once the item exists, and the boleto payment of 120 matches the item's
    // value of 120.
    somarTotais(n);
    novoPagamento(n, fpBoletoBancario, "120");

    TTransp &t = n.transp;
    t.modFrete = mfContaEmitente;
    t.transporta.CNPJCPF = QStringLiteral("46.377.222/0001-29");
    t.transporta.xNome = QStringLiteral("Transportes Rápidos & Cia Ltda");
    t.transporta.IE = QStringLiteral("110.042.490.114");
    t.transporta.xEnder = QStringLiteral("Rua do Porto, 100");
    t.transporta.xMun = QStringLiteral("SAO PAULO");
    t.transporta.UF = QStringLiteral("SP");
    t.retTransp.vServ = d("100");
    t.retTransp.vBCRet = d("100");
    t.retTransp.pICMSRet = d("12");
    t.retTransp.vICMSRet = d("12");
    t.retTransp.CFOP = QStringLiteral("5352");
    t.retTransp.cMunFG = 3550308;
    t.veicTransp.placa = QStringLiteral("ABC1D23");
    t.veicTransp.UF = QStringLiteral("SP");
    t.veicTransp.RNTC = QStringLiteral("12345678");
    // One trailer and two volumes: the boxes carry both weights and two seals, and the pallet only
    // a gross weight, so the golden text covers both shapes.
    TReboqueCollectionItem &reboque = *t.reboque.New();
    reboque.placa = QStringLiteral("XYZ9A87");
    reboque.UF = QStringLiteral("PR");
    TVolCollectionItem &caixas = *t.vol.Add();
    caixas.qVol = 2;
    caixas.esp = QStringLiteral("CAIXA");
    caixas.marca = QStringLiteral("KELVORA");
    caixas.nVol = QStringLiteral("1/2");
    caixas.pesoL = d("10.5");
    caixas.pesoB = d("11.25");
    caixas.lacres.New()->nLacre = QStringLiteral("L001");
    caixas.lacres.New()->nLacre = QStringLiteral("L002");
    TVolCollectionItem &palete = *t.vol.Add();
    palete.qVol = 1;
    palete.esp = QStringLiteral("PALETE");
    palete.pesoB = d("300");

    n.infIntermed.CNPJ = QStringLiteral("10440482000154");
    n.infIntermed.idCadIntTran = QStringLiteral("loja-kelvora");
    TInfAdic &a = n.infAdic;
    a.infAdFisco = QStringLiteral("Regime especial 123/2024");
    a.infCpl = QStringLiteral("Entrega agendada\nportão 2");
    TobsContCollectionItem &obs = *a.obsCont.Add();
    obs.xCampo = QStringLiteral("Pedido");
    obs.xTexto = QStringLiteral("PED-55 <urgente>");
    TobsFiscoCollectionItem &fisco = *a.obsFisco.New();
    fisco.xCampo = QStringLiteral("Regime");
    fisco.xTexto = QStringLiteral("Especial");
    TprocRefCollectionItem &proc = *a.procRef.New();
    proc.nProc = QStringLiteral("PROC-2024-77");
    proc.indProc = iprSEFAZ;
    proc.tpAto = tacTermoAcordo;
    n.exporta.UFSaidaPais = QStringLiteral("SP");
    n.exporta.xLocExporta = QStringLiteral("Porto de Santos");
    n.exporta.xLocDespacho = QStringLiteral("Santos");
    n.compra.xNEmp = QStringLiteral("2024NE000123");
    n.compra.xPed = QStringLiteral("PED-55");
    n.compra.xCont = QStringLiteral("CT-2024/01");
    Tcana &c = n.cana;
    c.safra = QStringLiteral("2023/2024");
    c.ref = QStringLiteral("03/2024");
    TForDiaCollectionItem &dia1 = *c.forDia.New();
    dia1.dia = 1;
    dia1.qtde = d("100");
    TForDiaCollectionItem &dia2 = *c.forDia.New();
    dia2.dia = 2;
    dia2.qtde = d("150.5");
    // The totals agree with the lines: 100 + 150.5 = 250.5 for the month, 1000 + 250.5 = 1250.5
    // overall, and 5000 - 10 = 4990 after the single deduction.
    c.qTotMes = 250.5;
    c.qTotAnt = 1000;
    c.qTotGer = 1250.5;
    TDeducCollectionItem &deducao = *c.deduc.New();
    deducao.xDed = QStringLiteral("Taxa de fomento");
    deducao.vDed = d("10");
    c.vFor = d("5000");
    c.vTotDed = d("10");
    c.vLiqFor = d("4990");
    n.infRespTec.CNPJ = QStringLiteral("11222333000181");
    n.infRespTec.xContato = QStringLiteral("Equipe Fiscal Kelvora");
    n.infRespTec.email = QStringLiteral("fiscal@kelvora.example");
    n.infRespTec.fone = QStringLiteral("1133334444");
}

// A nonzero IdCSRT makes infRespTec carry idCSRT and hashCSRT under the default layout, as the
// technical-responsible test shows; at 3.10 the group is absent.
void configurarCSRT(TNFeXmlWriter &w)
{
    w.IdCSRT = 1;
    w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
}

// An authorised sale: the protocol's key is the document's own.
void vendaProcessada(TNFe &n)
{
    preencherBase(n);
    novoItem(n, QStringLiteral("9001"), "1", 25.0, "25");
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "25");
    // A throwaway writer generates first only to obtain the access key, so chNFe in the protocol
    // equals the key the final generation computes. procNFe is still empty during this run.
    TNFeXmlWriter chave(&n);
    chave.GerarXml();
    TProcNFe &p = n.procNFe;
    p.tpAmb = taProducao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = chave.ChaveAcesso;
    p.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 21, 5));
    p.nProt = QStringLiteral("135240000123456");
    p.digVal = QStringLiteral("n5NbWuEXwHq8yOr0hTwBKyLnAZI=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

TEST(NFeXmlWriterFechamentoFixtures, TransportAndClosingGroupsMatchTheirGoldenTextAndTheSchema)
{
    fixarFusoHorario();
    TNFe n;
    transporteEFechamento(n);
    TNFeXmlWriter w(&n);
    paraSchema(w);
    configurarCSRT(w);
    const QString xml = gerar(w);
    // No alerts and no schema errors are allowed, so any check tripped by a change in the fixture
    // or the writer fails before the golden comparison.
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    EXPECT_EQ(errosDeSchema(xml), QStringList());
    conferirGolden(QStringLiteral("transporte-volumes.xml"), xml);
}

TEST(NFeXmlWriterFechamentoFixtures, AnAuthorisedDocumentIsAValidNfeProcWithItsProtocol)
{
    fixarFusoHorario();
    TNFe n;
    vendaProcessada(n);
    TNFeXmlWriter w(&n);
    paraSchema(w);
    const QString xml = gerar(w);
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    // Validated against the procNFe schema because a filled protocol turns the output into an
    // nfeProc that wraps the note.
    EXPECT_EQ(errosDeSchema(xml, QStringLiteral("procNFe_v4.00.xsd")), QStringList());
    conferirGolden(QStringLiteral("nfe-processada.xml"), xml);
}

// ---------------------------------------------------------------- transp

TEST_F(NFeXmlWriterFechamento, TransportWithTheFreightModeAloneAndACarrierRegistration)
{
    // With nothing else set, transp holds only modFrete 9: no carrier, vehicle or volume group.
    EXPECT_EQ(grupo(QStringLiteral("transp")), QStringLiteral("<transp><modFrete>9</modFrete></transp>"));

    struct Caso
    {
        const char *ie;
        const char *escrita;
    } casos[] = {{"ISENTO", "ISENTO"}, {" ISENTO ", "ISENTO"}, {"12.345.678", "12345678"}};
    // ISENTO is kept once the surrounding blanks are trimmed, while a numeric IE loses its dots.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ie);
        n.transp.transporta.IE = QString::fromLatin1(c.ie);
        EXPECT_EQ(grupo(QStringLiteral("transporta")),
                  QStringLiteral("<transporta><IE>") + QLatin1StringView(c.escrita) + QStringLiteral("</IE></transporta>"));
    }
}

// A CPF-shaped document goes to CPF with digits only. A bad UF is written but flagged as X10, and
// the IE is not checked until ConferirInscricoes is on.
TEST_F(NFeXmlWriterFechamento, CarrierChecksItsStateAndRegistrationOnlyWhenAsked)
{
    TTransporta &t = n.transp.transporta;
    t.CNPJCPF = QStringLiteral("123.456.789-09");
    t.IE = QStringLiteral("110042490115");
    t.UF = QStringLiteral("XX");
    EXPECT_EQ(grupo(QStringLiteral("transporta")),
              QStringLiteral("<transporta><CPF>12345678909</CPF><IE>110042490115</IE><UF>XX</UF></transporta>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("X10", "UF", "Sigla da UF", "Conteúdo inválido")});

    // With checks on and a valid UF, 110042490115 is rejected as an SP registration while
    // 110042490114 passes; only the last digit differs.
    w.Opcoes()->ConferirInscricoes = true;
    t.UF = QStringLiteral("SP");
    const QString alertaIE = alerta("X07", "IE", "Inscrição Estadual", "Conteúdo inválido");
    gerar();
    EXPECT_TRUE(w.ListaDeAlertas.contains(alertaIE));
    t.IE = QStringLiteral("110042490114");
    gerar();
    EXPECT_FALSE(w.ListaDeAlertas.contains(alertaIE));
}

// Setting only cMunFG makes the whole retTransp appear, with zero values and an empty CFOP, which
// raises X16.
TEST_F(NFeXmlWriterFechamento, RetainedFreightTaxIsWrittenWholeFromItsFirstValue)
{
    n.transp.retTransp.cMunFG = 3550308;
    EXPECT_EQ(grupo(QStringLiteral("retTransp")),
              QStringLiteral("<retTransp><vServ>0.00</vServ><vBCRet>0.00</vBCRet><pICMSRet>0.00</pICMSRet>"
                             "<vICMSRet>0.00</vICMSRet><CFOP></CFOP><cMunFG>3550308</cMunFG></retTransp>"));
    EXPECT_TRUE(w.ListaDeAlertas.contains(alerta("X16", "CFOP", "CFOP", "Nenhum valor informado")));

    // CFOP loses its dot, and an unknown municipality code raises X17 as the only alert, so the
    // X16 from the previous generation is gone.
    n.transp.retTransp.cMunFG = 1234567;
    n.transp.retTransp.CFOP = QStringLiteral("5.352");
    EXPECT_TRUE(grupo(QStringLiteral("retTransp")).contains(QStringLiteral("<CFOP>5352</CFOP><cMunFG>1234567</cMunFG>")));
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{alerta("X17", "cMunFG", "Código do Município FG", "Conteúdo inválido")});
}

// All six trailers are written, with one X22 alert for going past five. In a volume, unset fields
// are omitted and pesoB has three decimals. Each seal gets its own lacres element after the
// weights.
TEST_F(NFeXmlWriterFechamento, TrailersBeyondFiveAreWrittenWithAnAlertAndSealsGoAfterTheWeights)
{
    for (int i = 0; i < 6; ++i)
        n.transp.reboque.New()->placa = QStringLiteral("ABC123%1").arg(i);
    TVolCollectionItem &vol = *n.transp.vol.Add();
    vol.qVol = 3;
    vol.pesoB = d("1.5");
    for (const char *lacre : {"A1", "A2", "A3"})
        vol.lacres.New()->nLacre = QString::fromLatin1(lacre);

    const QString transp = grupo(QStringLiteral("transp"));
    EXPECT_EQ(transp.count(QStringLiteral("<reboque>")), 6);
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("X22", "reboque", "Reboque",
                                                   "Número de ocorrências maior que o máximo permitido - Máximo 5")});
    EXPECT_TRUE(transp.endsWith(QStringLiteral(
        "<vol><qVol>3</qVol><pesoB>1.500</pesoB><lacres><nLacre>A1</nLacre></lacres><lacres><nLacre>A2</nLacre>"
        "</lacres><lacres><nLacre>A3</nLacre></lacres></vol></transp>")));
}

// Alerts come in document order: the vehicle's UF (X20), then the trailer's missing placa, written
// empty (X23), and then its UF (X24).
TEST_F(NFeXmlWriterFechamento, VehicleStatesAreChecked)
{
    n.transp.veicTransp.placa = QStringLiteral("ABC1234");
    n.transp.veicTransp.UF = QStringLiteral("ZZ");
    n.transp.reboque.New()->UF = QStringLiteral("YY");
    const QString transp = grupo(QStringLiteral("transp"));
    EXPECT_TRUE(transp.contains(QStringLiteral("<veicTransp><placa>ABC1234</placa><UF>ZZ</UF></veicTransp>"
                                               "<reboque><placa></placa><UF>YY</UF></reboque>")));
    EXPECT_EQ(w.ListaDeAlertas, (QStringList{alerta("X20", "UF", "Sigla da UF", "Conteúdo inválido"),
                                             alerta("X23", "placa", "Placa do Veículo", "Nenhum valor informado"),
                                             alerta("X24", "UF", "Sigla da UF", "Conteúdo inválido")}));
}

// ---------------------------------------------------------------- additional information

TEST_F(NFeXmlWriterFechamento, ObservationFieldNamesAreWrittenAsStoredButChecked)
{
    // xCampo goes into the attribute exactly as stored, even when empty or too long. 20 characters
    // pass, 21 raise a size alert, and an empty name raises a missing-value alert.
    struct Caso
    {
        const char *xCampo;
        const char *alertaCampo; // "" for none
    } casos[] = {
        {"", "Nenhum valor informado"},
        {"123456789012345678901", "Tamanho maior que o máximo permitido"},
        {"12345678901234567890", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.xCampo);
        // Cleared on each pass so the group holds a single observation and the expected text can
        // be matched exactly.
        n.infAdic.obsCont.Clear();
        TobsContCollectionItem &obs = *n.infAdic.obsCont.Add();
        obs.xCampo = QString::fromLatin1(c.xCampo);
        obs.xTexto = QStringLiteral("texto");
        EXPECT_EQ(grupo(QStringLiteral("infAdic")), QStringLiteral("<infAdic><obsCont xCampo=\"") +
                                                        QLatin1StringView(c.xCampo) +
                                                        QStringLiteral("\"><xTexto>texto</xTexto></obsCont></infAdic>"));
        const QStringList esperados = *c.alertaCampo
                                          ? QStringList{alerta("ZO5", "xCampo", "Identificação do Campo", c.alertaCampo)}
                                          : QStringList();
        EXPECT_EQ(w.ListaDeAlertas, esperados);
    }
}

// Eleven contributor and fiscal observations and 101 process references are all written. Each list
// raises one alert against its maximum of 10, 10 or 100, in that order.
TEST_F(NFeXmlWriterFechamento, ListLimitsOfAdditionalInformation)
{
    for (int i = 0; i < 11; ++i) {
        TobsContCollectionItem &c = *n.infAdic.obsCont.Add();
        c.xCampo = QStringLiteral("C");
        c.xTexto = QStringLiteral("t");
        TobsFiscoCollectionItem &f = *n.infAdic.obsFisco.New();
        f.xCampo = QStringLiteral("F");
        f.xTexto = QStringLiteral("t");
    }
    for (int i = 0; i < 101; ++i)
        n.infAdic.procRef.New()->nProc = QStringLiteral("P");
    const QString infAdic = grupo(QStringLiteral("infAdic"));
    // Every one of the 101 references is written despite the limit of 100.
    EXPECT_EQ(infAdic.count(QStringLiteral("<procRef>")), 101);
    // A process without an act type has no tpAto.
    EXPECT_TRUE(infAdic.endsWith(QStringLiteral("<procRef><nProc>P</nProc><indProc>0</indProc></procRef></infAdic>")));
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{alerta("Z04", "obsCont", "Observações de interesse do Contribuite",
                                  "Número de ocorrências maior que o máximo permitido - Máximo 10"),
                           alerta("Z07", "obsFisco", "Observações de interesse do Fisco",
                                  "Número de ocorrências maior que o máximo permitido - Máximo 10"),
                           alerta("Z10", "procRef", "",
                                  "Número de ocorrências maior que o máximo permitido - Máximo 100")}));
}

// infIntermed is written under the default layout even with an empty CNPJ, and not at all at 3.10.
TEST_F(NFeXmlWriterFechamento, IntermediaryFromLayout400AndExportByLayout)
{
    n.infIntermed.idCadIntTran = QStringLiteral("loja");
    EXPECT_EQ(grupo(QStringLiteral("infIntermed")),
              QStringLiteral("<infIntermed><CNPJ></CNPJ><idCadIntTran>loja</idCadIntTran></infIntermed>"));
    n.infNFe.versao = 3.10;
    EXPECT_EQ(grupo(QStringLiteral("infIntermed")), QString());

    // At 3.10 the older embarkation fields are ignored, so with only them set there is no exporta;
    // at 2.00 they are exactly what gets written.
    n.exporta.UFEmbarq = QStringLiteral("SP");
    n.exporta.xLocEmbarq = QStringLiteral("Santos");
    EXPECT_EQ(grupo(QStringLiteral("exporta")), QString());
    n.infNFe.versao = 2.00;
    EXPECT_EQ(grupo(QStringLiteral("exporta")),
              QStringLiteral("<exporta><UFEmbarq>SP</UFEmbarq><xLocEmbarq>Santos</xLocEmbarq></exporta>"));
    n.infNFe.versao = 3.10;
    // One 3.10 field is enough to write the group, with an empty xLocExporta, and XX as the state
    // raises ZA02.
    n.exporta.UFSaidaPais = QStringLiteral("XX");
    EXPECT_EQ(grupo(QStringLiteral("exporta")),
              QStringLiteral("<exporta><UFSaidaPais>XX</UFSaidaPais><xLocExporta></xLocExporta></exporta>"));
    EXPECT_TRUE(w.ListaDeAlertas.contains(alerta("ZA02", "UFSaidaPais",
                                                 "Sigla da UF onde ocorrerá o embarque dos produtos",
                                                 "Conteúdo inválido")));
}

// 31 daily supplies and 10 deductions are the limits. One more of each is still written and raises
// ZC04 and ZC10. Day 31, with qtde at ten decimals, is present in both cases.
TEST_F(NFeXmlWriterFechamento, CaneSuppliesUpToThirtyOneDaysAndTenDeductions)
{
    struct Caso
    {
        int dias;
        int deducoes;
        QStringList alertas;
    } casos[] = {
        {31, 10, {}},
        {32, 11,
         {alerta("ZC04", "forDia", "Grupo de Fornecimento diário de cana",
                 "Número de ocorrências maior que o máximo permitido - Máximo 31"),
          alerta("ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições",
                 "Número de ocorrências maior que o máximo permitido - Máximo 10")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dias);
        // Both lists are cleared so that the second case counts exactly 32 days and 11 deductions.
        n.cana.forDia.Clear();
        n.cana.deduc.Clear();
        for (int i = 1; i <= c.dias; ++i) {
            TForDiaCollectionItem &dia = *n.cana.forDia.New();
            dia.dia = i;
            dia.qtde = d("1");
        }
        for (int i = 0; i < c.deducoes; ++i) {
            TDeducCollectionItem &deducao = *n.cana.deduc.New();
            deducao.xDed = QStringLiteral("Taxa");
            deducao.vDed = d("1");
        }
        const QString cana = grupo(QStringLiteral("cana"));
        EXPECT_EQ(cana.count(QStringLiteral("<forDia ")), c.dias);
        EXPECT_TRUE(cana.contains(QStringLiteral("<forDia dia=\"31\"><qtde>1.0000000000</qtde></forDia>")));
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
}

// ---------------------------------------------------------------- technical responsible and protocol

TEST_F(NFeXmlWriterFechamento, TechnicalResponsibleCarriesTheCodeHashOnlyWithAnIdentifier)
{
    n.infRespTec.CNPJ = QStringLiteral("11222333000181");
    n.infRespTec.xContato = QStringLiteral("Equipe");
    n.infRespTec.email = QStringLiteral("a@b.example");
    n.infRespTec.fone = QStringLiteral("1133334444");
    const QString semCodigo = QStringLiteral("<infRespTec><CNPJ>11222333000181</CNPJ><xContato>Equipe</xContato>"
                                             "<email>a@b.example</email><fone>1133334444</fone>");
    EXPECT_EQ(grupo(QStringLiteral("infRespTec")), semCodigo + QStringLiteral("</infRespTec>"));

    configurarCSRT(w);
    const QString comCodigo = grupo(QStringLiteral("infRespTec"));
    // The key is read after grupo has run, so it belongs to the generation just compared; the
    // resulting hash is 28 characters.
    const QString hash = CalcularHashCSRT(w.CSRT, w.ChaveAcesso);
    EXPECT_EQ(hash.size(), 28);
    EXPECT_EQ(comCodigo, semCodigo + QStringLiteral("<idCSRT>01</idCSRT><hashCSRT>") + hash +
                             QStringLiteral("</hashCSRT></infRespTec>"));

    w.IdCSRT = 0;
    EXPECT_EQ(grupo(QStringLiteral("infRespTec")), semCodigo + QStringLiteral("</infRespTec>"));
    n.infNFe.versao = 3.10;
    w.IdCSRT = 1;
    EXPECT_EQ(grupo(QStringLiteral("infRespTec")), QString());
}

// Before 3.10 dhRecbto has no offset, and from 3.10 on it carries -03:00. The ampersand in xMotivo
// is escaped, and chNFe and verAplic stay empty because they are unset.
TEST_F(NFeXmlWriterFechamento, ProtocolReceiptTimeCarriesTheOffsetFromLayout310)
{
    TProcNFe &p = n.procNFe;
    p.nProt = QStringLiteral("135240000000001");
    p.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 21, 5));
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado & conferido");
    struct Caso
    {
        double versao;
        const char *protocolo;
    } casos[] = {
        {2.00, "<protNFe versao=\"2.00\"><infProt><tpAmb>1</tpAmb><verAplic></verAplic><chNFe></chNFe>"
               "<dhRecbto>2024-03-15T10:21:05</dhRecbto><nProt>135240000000001</nProt><digVal></digVal>"
               "<cStat>100</cStat><xMotivo>Autorizado &amp; conferido</xMotivo></infProt></protNFe>"},
        {3.10, "<protNFe versao=\"3.10\"><infProt><tpAmb>1</tpAmb><verAplic></verAplic><chNFe></chNFe>"
               "<dhRecbto>2024-03-15T10:21:05-03:00</dhRecbto><nProt>135240000000001</nProt><digVal></digVal>"
               "<cStat>100</cStat><xMotivo>Autorizado &amp; conferido</xMotivo></infProt></protNFe>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.versao);
        n.infNFe.versao = c.versao;
        // The whole document is generated because protNFe is the last element before nfeProc
        // closes, not part of any group inside the note.
        const QString xml = gerar();
        EXPECT_EQ(elemento(xml, QStringLiteral("protNFe")), QString::fromUtf8(c.protocolo));
        EXPECT_TRUE(xml.endsWith(QStringLiteral("</protNFe></nfeProc>\n")));
    }
}

} // namespace
