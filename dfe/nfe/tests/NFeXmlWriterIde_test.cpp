// ide with its referenced documents, the parties and the places.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Empty subclass of NotaDeUmItem, so these tests run under their own fixture name; n, w, gerar()
// and grupo() all come from the base fixture.
class NFeXmlWriterIde : public NotaDeUmItem
{
};

// The tests call this both to fill the model and to build the expected text, and they rely on the
// same fixed arguments yielding the same key each time.
QString chaveReferenciada()
{
    return GerarChaveAcesso(35, QDateTime(QDate(2024, 2, 1), QTime(8, 0)), QStringLiteral("11222333000181"), 1, 99, 1,
                            12345670, 55, -1);
}

TEST_F(NFeXmlWriterIde, Layout200WritesDatesApartReferencesBeforeTpImpAndContingencyWithoutOffset)
{
    // Layout 2.00 splits dates: dEmi, then dSaiEnt with a separate hSaiEnt, and dhCont is written
    // without a time-zone offset.
    n.infNFe.versao = 2.00;
    n.ide.hSaiEnt = QDateTime(QDate(2024, 3, 15), QTime(11, 0));
    n.ide.dhCont = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
    // The accents in xJust are removed in the output ("comunicação" becomes "comunicacao").
    n.ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ autorizadora");
    n.ide.NFref.Add()->refNFe = chaveReferenciada();
    // The recipient is given ie9 with no IE; the checks after the ide comparison show what layout
    // 2.00 makes of that.
    n.dest.indIEDest = ie9;
    n.dest.IE.clear();
    const QString xml = gerar();
    // The check digit is taken as the last character of the writer's own ChaveAcesso, so the test
    // never computes it.
    EXPECT_EQ(elemento(xml, QStringLiteral("ide")),
              QStringLiteral("<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA DE MERCADORIA</natOp><indPag>0</indPag>"
                             "<mod>55</mod><serie>1</serie><nNF>1234</nNF><dEmi>2024-03-15</dEmi>"
                             "<dSaiEnt>2024-03-15</dSaiEnt><hSaiEnt>11:00:00</hSaiEnt><tpNF>1</tpNF>"
                             "<cMunFG>3550308</cMunFG><NFref><refNFe>") +
                  chaveReferenciada() +
                  QStringLiteral("</refNFe></NFref><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>") + w.ChaveAcesso.right(1) +
                  QStringLiteral("</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><procEmi>0</procEmi>"
                                 "<verProc>Kelvora 1.0</verProc><dhCont>2024-03-15T09:00:00</dhCont>"
                                 "<xJust>Falha de comunicacao com a SEFAZ autorizadora</xJust></ide>"));
    // No recipient indicator before 3.10, and the model follows; an empty
    // registration is still written before 3.00.
    EXPECT_EQ(n.dest.indIEDest, ie1);
    EXPECT_FALSE(xml.contains(QStringLiteral("<indIEDest>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("</enderDest><IE></IE></dest>")));
}

TEST_F(NFeXmlWriterIde, ExitDateAndNoteKindsByLayoutAndModel)
{
    // In 3.10 a null dhSaiEnt is left out, indPag is still written, and dhEmi carries the -03:00
    // offset.
    n.infNFe.versao = 3.10;
    n.ide.dhSaiEnt = QDateTime();
    QString ide = grupo(QStringLiteral("ide"));
    EXPECT_FALSE(ide.contains(QStringLiteral("dhSaiEnt")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<indPag>0</indPag>")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<dhEmi>2024-03-15T10:20:30-03:00</dhEmi>")));

    // For model 65 in 4.00, dhSaiEnt is dropped even when set, and indPag is gone.
    n.infNFe.versao = 4.00;
    n.ide.mod = 65;
    n.ide.dhSaiEnt = QDateTime(QDate(2024, 3, 15), QTime(11, 0));
    ide = grupo(QStringLiteral("ide"));
    EXPECT_FALSE(ide.contains(QStringLiteral("dhSaiEnt")));
    EXPECT_FALSE(ide.contains(QStringLiteral("indPag")));

    n.ide.mod = 55;
    // A credit note writes tpNFCredito right after finNFe, and the tpNFDebito that is also set is
    // ignored.
    n.ide.finNFe = fnCredito;
    n.ide.tpNFCredito = tnc03;
    n.ide.tpNFDebito = tnd01;
    ide = grupo(QStringLiteral("ide"));
    EXPECT_TRUE(ide.contains(QStringLiteral("<finNFe>5</finNFe><tpNFCredito>03</tpNFCredito><indFinal>")));
    EXPECT_FALSE(ide.contains(QStringLiteral("tpNFDebito")));
}

TEST_F(NFeXmlWriterIde, ReferencedDocumentsShareAnNFrefAndTheirKeysLoseThePrefix)
{
    TNFrefCollectionItem &ref = *n.ide.NFref.Add();
    // The "NFe" prefix is stripped from refNFe, and refNF shares the same NFref element.
    ref.refNFe = QStringLiteral("NFe") + chaveReferenciada();
    ref.refNF.cUF = 35;
    // Month 13 in AAMM is still written but raises "Periodo inválido". The CNPJ loses its
    // punctuation, and mod 1 becomes 01.
    ref.refNF.AAMM = QStringLiteral("2413");
    ref.refNF.CNPJ = QStringLiteral("11.222.333/0001-81");
    ref.refNF.mod = 1;
    ref.refNF.serie = 2;
    ref.refNF.nNF = 345;
    // An entry with nothing filled in is still written as an empty NFref.
    n.ide.NFref.Add();
    EXPECT_EQ(grupo(QStringLiteral("NFref")),
              QStringLiteral("<NFref><refNFe>") + chaveReferenciada() +
                  QStringLiteral("</refNFe><refNF><cUF>35</cUF><AAMM>2413</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod>"
                                 "<serie>2</serie><nNF>345</nNF></refNF></NFref>"));
    EXPECT_TRUE(gerar().contains(QStringLiteral("</NFref><NFref></NFref></ide>")));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("B16", "AAMM", "Ano e Mês", "Periodo inválido")});

    // Every one of the 1000 entries is written, and a single over-maximum alert (999) is raised
    // instead of anything being cut off.
    while (n.ide.NFref.Count() < 1000)
        n.ide.NFref.Add()->refCTe = chaveReferenciada();
    const QString xml = gerar();
    EXPECT_EQ(xml.count(QStringLiteral("<NFref>")), 1000);
    EXPECT_TRUE(w.ListaDeAlertas.contains(alerta("B12a", "NFref", "Quantidade de Documento Fiscal",
                                                 "Número de ocorrências maior que o máximo permitido - Máximo 999")));
}

TEST_F(NFeXmlWriterIde, StateRegistrationsAreExemptOrDigitsAndCheckedOnRequest)
{
    const struct
    {
        const char *emitente;
        const char *destinatario;
        TindIEDest indicador;
        const char *ieEmit;
        // "ISENTO" is kept as written, digits lose their punctuation, and ie2 leaves the IE
        // element out of dest.
        const char *ieDest; // "" when no IE element in dest
    } casos[] = {
        {"ISENTO", "244.091.523.113", ie1, "<IE>ISENTO</IE>", "<IE>244091523113</IE>"},
        {"110.042.490.114", "ISENTO", ie1, "<IE>110042490114</IE>", "<IE>ISENTO</IE>"},
        {"110042490114", "244091523113", ie2, "<IE>110042490114</IE>", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.emitente);
        n.emit_.IE = QString::fromLatin1(c.emitente);
        n.dest.IE = QString::fromLatin1(c.destinatario);
        n.dest.indIEDest = c.indicador;
        const QString xml = gerar();
        EXPECT_TRUE(elemento(xml, QStringLiteral("emit")).contains(QString::fromLatin1(c.ieEmit)));
        const QString ieDest = elemento(elemento(xml, QStringLiteral("dest")), QStringLiteral("IE"));
        EXPECT_EQ(ieDest, QString::fromLatin1(c.ieDest));
    }

    // With checking on, each registration differs from its earlier valid form only in the last
    // digit, and both are reported as invalid content, emitter first.
    w.Opcoes()->ConferirInscricoes = true;
    n.emit_.IE = QStringLiteral("110042490115");
    n.dest.indIEDest = ie1;
    n.dest.IE = QStringLiteral("244091523114");
    gerar();
    EXPECT_EQ(w.ListaDeAlertas, (QStringList{alerta("C17", "IE", "Inscrição Estadual", "Conteúdo inválido"),
                                             alerta("E17", "IE", "Inscrição Estadual", "Conteúdo inválido")}));
}

TEST_F(NFeXmlWriterIde, AForeignRecipientHasAnIdentifierAndAnAddressAbroad)
{
    // A country other than 1058 turns the CNPJ/CPF into idEstrangeiro and writes cMun 9999999,
    // EXTERIOR and EX. The model keeps its own cMun, as the check below shows.
    TEnderDest &e = n.dest.enderDest;
    e.cPais = 1600;
    e.xPais = QStringLiteral("CHINA");
    n.dest.CNPJCPF.clear();
    n.dest.IE.clear();
    n.dest.indIEDest = ie9;
    const QString dest = grupo(QStringLiteral("dest"));
    EXPECT_TRUE(dest.startsWith(QStringLiteral("<dest><idEstrangeiro></idEstrangeiro><xNome>")));
    EXPECT_TRUE(dest.contains(QStringLiteral("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF><CEP>13010000</CEP>"
                                             "<cPais>1600</cPais><xPais>CHINA</xPais>")));
    EXPECT_EQ(e.cMun, 3509502);
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    // Only a listed code is a country: a wrong check digit, or a right one
    // that names nothing, is refused.
    for (int codigo : {1234, 2267}) {
        SCOPED_TRACE(codigo);
        e.cPais = codigo;
        gerar();
        EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("E14", "cPais", "Código do País", "Conteúdo inválido")});
        // A street name makes entrega appear in the output, so its country code is checked too;
        // contains is used because other alerts may join G11.
        n.entrega.xLgr = QStringLiteral("RUA B");
        n.entrega.cPais = codigo;
        gerar();
        EXPECT_TRUE(w.ListaDeAlertas.contains(alerta("G11", "cPais", "Código do País", "Conteúdo inválido")));
        // entrega is reset so the next code starts with only dest under test.
        n.entrega = TEntrega();
    }
    e.cPais = 1600;
    // The issuer is always at home, whatever its country field holds.
    n.emit_.enderEmit.cPais = 1600;
    // The output carries 1058 even though the model holds 1600.
    EXPECT_TRUE(gerar().contains(QStringLiteral("<UF>SP</UF><CEP>01310100</CEP><cPais>1058</cPais>")));
}

TEST_F(NFeXmlWriterIde, MunicipalitiesAreCompletedFromTheIbgeListOnRequest)
{
    // The municipality file path points at a fresh, empty temporary directory, yet both addresses
    // are still expected to come out completed.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    w.Opcoes()->NormatizarMunicipios = true;
    w.Opcoes()->PathArquivoMunicipios = pasta.path();
    // The emitter keeps cMun 3550308 and is written with "Sao Paulo" and SP. The recipient's cMun
    // 0 gets 3509502 from the name, and the name keeps its lower case.
    n.emit_.enderEmit.xMun.clear();
    n.emit_.enderEmit.UF.clear();
    n.dest.enderDest.cMun = 0;
    n.dest.enderDest.xMun = QStringLiteral("campinas");
    const QString xml = gerar();
    EXPECT_TRUE(elemento(xml, QStringLiteral("enderEmit"))
                    .contains(QStringLiteral("<cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>")));
    EXPECT_TRUE(elemento(xml, QStringLiteral("enderDest"))
                    .contains(QStringLiteral("<cMun>3509502</cMun><xMun>campinas</xMun><UF>SP</UF>")));
    // The model keeps what it had.
    EXPECT_EQ(n.dest.enderDest.cMun, 0);
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
}

TEST_F(NFeXmlWriterIde, StreetNumbersArePaddedOnRequestAndBlankPlacesAreLeftOut)
{
    // Numeric values are trimmed and padded to three digits, while "S/N" passes through unchanged.
    w.Opcoes()->PreencherNumeroLogradouro = true;
    const struct
    {
        const char *nro;
        const char *escrito;
    } numeros[] = {{"7", "007"}, {"42", "042"}, {"123", "123"}, {"S/N", "S/N"}, {" 5 ", "005"}};
    for (const auto &c : numeros) {
        n.dest.enderDest.nro = QString::fromLatin1(c.nro);
        EXPECT_TRUE(gerar().contains(QStringLiteral("<nro>%1</nro>").arg(QLatin1StringView(c.escrito)))) << c.nro;
    }

    // An xLgr made only of spaces counts as blank, so retirada is dropped even with xMun set.
    n.retirada.xLgr = QStringLiteral("   ");
    n.retirada.xMun = QStringLiteral("SAO PAULO");
    n.entrega.xLgr = QStringLiteral("RUA DO PORTO");
    n.entrega.nro = QStringLiteral("10");
    n.entrega.xBairro = QStringLiteral("CAIS");
    n.entrega.cMun = 3548500;
    n.entrega.xMun = QStringLiteral("SANTOS");
    n.entrega.UF = QStringLiteral("SP");
    // The 14-digit document is written as CNPJ, and the IE loses its punctuation.
    n.entrega.CNPJCPF = QStringLiteral("11444777000161");
    n.entrega.IE = QStringLiteral("633.000.000.110");
    const QString xml = gerar();
    EXPECT_FALSE(xml.contains(QStringLiteral("<retirada>")));
    EXPECT_EQ(elemento(xml, QStringLiteral("entrega")),
              QStringLiteral("<entrega><CNPJ>11444777000161</CNPJ><xLgr>RUA DO PORTO</xLgr><nro>010</nro>"
                             "<xBairro>CAIS</xBairro><cMun>3548500</cMun><xMun>SANTOS</xMun><UF>SP</UF>"
                             "<IE>633000000110</IE></entrega>"));
    // Country 0 is Brazil and no country code to check.
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
}

TEST_F(NFeXmlWriterIde, AuthorisedReadersAndAgricultureGroups)
{
    // All 11 readers are written with the CPF reduced to digits, and one over-maximum alert (10)
    // is raised.
    for (int i = 0; i < 11; ++i)
        n.autXML.New()->CNPJCPF = QStringLiteral("123.456.789-09");
    n.agropecuario.defensivo.New()->nReceituario = QStringLiteral("REC-1");
    n.agropecuario.defensivo.GetItem(0)->CPFRespTec = QStringLiteral("12345678909");
    // tpGuia alone does not bring guiaTransito into the output while defensivo is present; only
    // defensivo is written.
    n.agropecuario.guiaTransito.tpGuia = tg1;
    const QString xml = gerar();
    EXPECT_EQ(xml.count(QStringLiteral("<autXML><CPF>12345678909</CPF></autXML>")), 11);
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("G50", "autXML", "",
                                                   "Número de ocorrências maior que o máximo permitido - Máximo 10")});
    EXPECT_EQ(elemento(xml, QStringLiteral("agropecuario")),
              QStringLiteral("<agropecuario><defensivo><nReceituario>REC-1</nReceituario>"
                             "<CPFRespTec>12345678909</CPFRespTec></defensivo></agropecuario>"));

    // With defensivo cleared and UFGuia and nGuia filled, guiaTransito is written, now including
    // the tpGuia set earlier.
    n.agropecuario.defensivo.Clear();
    n.agropecuario.guiaTransito.UFGuia = QStringLiteral("SP");
    n.agropecuario.guiaTransito.nGuia = QStringLiteral("123");
    EXPECT_EQ(grupo(QStringLiteral("agropecuario")),
              QStringLiteral("<agropecuario><guiaTransito><tpGuia>1</tpGuia><UFGuia>SP</UFGuia><nGuia>123</nGuia>"
                             "</guiaTransito></agropecuario>"));
}

} // namespace
