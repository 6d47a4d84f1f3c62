// The parties of a CT-e (rem, exped, receb, dest) and the GTV-e's origin and
// destination: presence, the homologation name by layout, foreign parties,
// the country default written back into the model, and the SUFRAMA check.

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Checks, one party at a time, how the CT-e writer turns the party models and the GTV-e origin and
// destination into XML, and which alerts it raises. Each test fills a TCTe through preencherCTe
// and a callback, runs the full GerarXml once and clears ListaDeAlertas. It then calls a single
// Gerar method, so only that call's output and alerts are compared. textoDe gives a node's outer
// XML, or "(nada)" when the writer returned a null node, so an absent group compares as plain
// text. Cases are table-driven and tag each failure with their name.
QString textoDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

// Fills an address with every field the expected enderSP text needs; cPais is left as the model
// holds it.
void enderecoSP(TEndereco &e)
{
    e.xLgr = QStringLiteral("RUA A");
    e.nro = QStringLiteral("1");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.CEP = 1001000;
    e.UF = QStringLiteral("SP");
}

// CEP 1001000 is expected zero-padded to eight digits as 01001000, and cPais 1058 is expected
// although enderecoSP never sets it.
const QString enderSP = QStringLiteral("<xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                                       "<xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF><cPais>1058</cPais>");

// Builds a model-57 CT-e and writes it once. c is declared before w, so it is built first and
// destroyed last, which matters because the writer keeps a pointer to it.
struct Escrita
{
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    Escrita(double versao, TRURoTipoAmbiente amb, const std::function<void(TCTe &)> &preencher)
    {
        preencherCTe(c, 57, versao);
        c.ide.tpAmb = amb;
        // The callback runs after the defaults of preencherCTe and after tpAmb is set, so a case
        // can override both.
        preencher(c);
        w = std::make_unique<TCTeXmlWriter>(&c);
        w->GerarXml();
        // Drops the alerts of the whole build, so a test sees only those of the Gerar call it
        // makes next.
        w->ListaDeAlertas.clear();
    }
};

TEST(CTeXmlWriterPartes, PartyGroupsByEnvironmentLayoutAndCountry)
{
    using Gerar = TRURoXmlNodePtr (TCTeXmlWriter::*)();
    struct Caso
    {
        const char *nome;
        double versao;
        TRURoTipoAmbiente amb;
        std::function<void(TCTe &)> preencher;
        // Pointer to a member Gerar method, called on the writer with ->* in the loop.
        Gerar gerar;
        QString esperado;
        QStringList alertas;
    };
    // The 4.00 and 3.00 texts differ only in "CTE" against "CT-E".
    const QString homolog4 = QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const QString homolog3 = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const Caso casos[] = {
        {"number without name in production: empty xNome and its alert", 4.0, taProducao,
         [](TCTe &c) {
             // Fourteen digits become a CNPJ element. With no xNome in production, the writer
             // still writes an empty xNome and raises alert #042.
             c.rem.CNPJCPF = QStringLiteral("11444777000161");
             enderecoSP(c.rem.enderReme);
         },
         &TCTeXmlWriter::GerarRem,
         QStringLiteral("<rem><CNPJ>11444777000161</CNPJ><xNome/><enderReme>") + enderSP +
             QStringLiteral("</enderReme></rem>"),
         {QStringLiteral("TAG:%TAGNIVEL% ID:#042/xNome(Razão social ou Nome) - Nenhum valor informado.")}},
        {"neither number nor name in production: no element", 4.0, taProducao,
         [](TCTe &c) {
             // IE and address alone do not make the party present: GerarRem returns null and
             // raises nothing.
             c.rem.IE = QStringLiteral("116593234118");
             enderecoSP(c.rem.enderReme);
         },
         &TCTeXmlWriter::GerarRem, QStringLiteral("(nada)"), {}},
        {"neither number nor name in homologation: no element", 4.0, taHomologacao,
         [](TCTe &c) { c.dest.email = QStringLiteral("a@b.com"); }, &TCTeXmlWriter::GerarDest,
         QStringLiteral("(nada)"), {}},
        {"full sender in production, phone as digits", 4.0, taProducao,
         [](TCTe &c) {
             TRem &r = c.rem;
             // Punctuation is stripped from the number, the IE and the phone, so "(11) 3333-4444"
             // becomes 1133334444.
             r.CNPJCPF = QStringLiteral("11.444.777/0001-61");
             r.IE = QStringLiteral("116.593.234.118");
             r.xNome = QStringLiteral("REMETENTE LTDA");
             r.xFant = QStringLiteral("REMETENTE");
             r.fone = QStringLiteral("(11) 3333-4444");
             r.email = QStringLiteral("nf@rem.com.br");
             enderecoSP(r.enderReme);
         },
         &TCTeXmlWriter::GerarRem,
         QStringLiteral("<rem><CNPJ>11444777000161</CNPJ><IE>116593234118</IE><xNome>REMETENTE LTDA</xNome>"
                        "<xFant>REMETENTE</xFant><fone>1133334444</fone><enderReme>") +
             enderSP + QStringLiteral("</enderReme><email>nf@rem.com.br</email></rem>"),
         {}},
        {"homologation name of 4.00 over the dispatcher's name", 4.0, taHomologacao,
         [](TCTe &c) {
             // Eleven digits become a CPF element. In homologation the fixed name replaces the
             // given xNome.
             c.exped.CNPJCPF = QStringLiteral("12345678909");
             c.exped.xNome = QStringLiteral("EXPEDIDOR");
             enderecoSP(c.exped.enderExped);
         },
         &TCTeXmlWriter::GerarExped,
         QStringLiteral("<exped><CPF>12345678909</CPF><xNome>") + homolog4 + QStringLiteral("</xNome><enderExped>") +
             enderSP + QStringLiteral("</enderExped></exped>"),
         {}},
        {"homologation name of 3.00, even for a party with no name", 3.0, taHomologacao,
         [](TCTe &c) {
             c.receb.CNPJCPF = QStringLiteral("12345678909");
             enderecoSP(c.receb.enderReceb);
         },
         &TCTeXmlWriter::GerarReceb,
         QStringLiteral("<receb><CPF>12345678909</CPF><xNome>") + homolog3 + QStringLiteral("</xNome><enderReceb>") +
             enderSP + QStringLiteral("</enderReceb></receb>"),
         {}},
        {"receiver's alphanumeric CNPJ typed with punctuation and lower case", 4.0, taProducao,
         [](TCTe &c) {
             // Letters are upper-cased and punctuation is dropped, so "12.abc.345/01de-35" becomes
             // the 14 characters 12ABC34501DE35, written as CNPJ.
             c.receb.CNPJCPF = QStringLiteral("12.abc.345/01de-35");
             c.receb.xNome = QStringLiteral("RECEBEDOR");
             enderecoSP(c.receb.enderReceb);
         },
         &TCTeXmlWriter::GerarReceb,
         QStringLiteral("<receb><CNPJ>12ABC34501DE35</CNPJ><xNome>RECEBEDOR</xNome><enderReceb>") + enderSP +
             QStringLiteral("</enderReceb></receb>"),
         {}},
        {"foreign recipient: CNPJ of zeros whatever it holds, address abroad, ISUF", 4.0, taProducao,
         [](TCTe &c) {
             TDest &d = c.dest;
             d.CNPJCPF = QStringLiteral("11444777000161");
             d.xNome = QStringLiteral("IMPORTADOR SA");
             d.ISUF = QStringLiteral("123456789");
             enderecoSP(d.enderDest);
             // With a country code other than 1058, the writer writes a CNPJ of zeros, cMun
             // 9999999, xMun EXTERIOR and UF EX. It keeps the CEP and adds xPais; ISUF is still
             // written.
             d.enderDest.cPais = 1600;
             d.enderDest.xPais = QStringLiteral("CHINA");
         },
         &TCTeXmlWriter::GerarDest,
         QStringLiteral("<dest><CNPJ>00000000000000</CNPJ><xNome>IMPORTADOR SA</xNome><ISUF>123456789</ISUF>"
                        "<enderDest><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>9999999</cMun>"
                        "<xMun>EXTERIOR</xMun><CEP>01001000</CEP><UF>EX</UF><cPais>1600</cPais>"
                        "<xPais>CHINA</xPais></enderDest></dest>"),
         {}},
    };
    for (const Caso &k : casos) {
        // Each case gets a fresh model and writer, so no alert or write-back carries over between
        // cases.
        Escrita e(k.versao, k.amb, k.preencher);
        EXPECT_EQ(textoDe((e.w.get()->*k.gerar)()), k.esperado) << k.nome;
        EXPECT_EQ(e.w->ListaDeAlertas, k.alertas) << k.nome;
    }
}

TEST(CTeXmlWriterPartes, CountryZeroIsStoredAsBrazil)
{
    // Both parties set cPais 0. exped has only a name, which is enough for it to be written and so
    // to have its country rewritten.
    Escrita e(4.0, taProducao, [](TCTe &c) {
        c.dest.CNPJCPF = QStringLiteral("11444777000161");
        c.dest.xNome = QStringLiteral("DESTINATARIO");
        enderecoSP(c.dest.enderDest);
        c.dest.enderDest.cPais = 0;
        c.exped.xNome = QStringLiteral("EXPEDIDOR");
        c.exped.enderExped.cPais = 0;
    });
    // The whole build has already written the parties once.
    EXPECT_EQ(e.c.dest.enderDest.cPais, 1058);
    EXPECT_EQ(e.c.exped.enderExped.cPais, 1058);
    // After the write-back the country is 1058, so a second GerarDest writes the real CNPJ rather
    // than the zeros of a foreign party.
    EXPECT_TRUE(textoDe(e.w->GerarDest()).contains(QStringLiteral("<CNPJ>11444777000161</CNPJ>")));
    // A party that is absent is not touched.
    EXPECT_EQ(e.c.receb.enderReceb.cPais, 0);
}

TEST(CTeXmlWriterPartes, SuframaCheckedOnlyWhenAsked)
{
    const QString alerta =
        QStringLiteral("TAG:%TAGNIVEL% ID:#184/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido.");
    for (bool conferir : {false, true}) {
        Escrita e(4.0, taProducao, [](TCTe &c) {
            c.dest.CNPJCPF = QStringLiteral("11444777000161");
            c.dest.xNome = QStringLiteral("DESTINATARIO");
            c.dest.ISUF = QStringLiteral("123456780");
            enderecoSP(c.dest.enderDest);
        });
        // The option is set after the full build, whose alerts Escrita has already cleared, so
        // only this GerarDest call is checked.
        e.w->Opcoes()->ConferirInscricoes = conferir;
        TRURoXmlNodePtr dest = e.w->GerarDest();
        // The ISUF value is written as given whether or not it is checked; only the #184 alert
        // depends on the option.
        EXPECT_TRUE(textoDe(dest).contains(QStringLiteral("<ISUF>123456780</ISUF>"))) << conferir;
        // On failure the whole alert list is printed, to show which alerts came instead.
        EXPECT_EQ(e.w->ListaDeAlertas.filter(QStringLiteral("#184")).size(), conferir ? 1 : 0)
            << e.w->ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CTeXmlWriterPartes, GtveOriginAndDestinationEachOnItsOwn)
{
    TCTe c;
    // Model 64, with GTV-e type and service, is the setup under which origem and destino are
    // written here.
    preencherCTe(c, 64);
    c.ide.tpCTe = tcGTVe;
    c.ide.tpServ = tsGTV;
    c.origem.xLgr = QStringLiteral("AV PAULISTA");
    c.origem.nro = QStringLiteral("7");
    c.origem.xBairro = QStringLiteral("BELA VISTA");
    c.origem.cMun = 1234567;
    c.origem.xMun = QStringLiteral("SAO PAULO");
    c.origem.CEP = 1310100;
    // UF "XX" and cMun 1234567 are still written as given, and each raises its own C-numbered
    // alert.
    c.origem.UF = QStringLiteral("XX");
    c.origem.fone = QStringLiteral("(11) 4004-0001");
    c.destino.nro = QStringLiteral("9");
    TCTeXmlWriter w(&c);
    w.GerarXml();
    w.ListaDeAlertas.clear();
    EXPECT_EQ(textoDe(w.GerarOrigem()),
              QStringLiteral("<origem><xLgr>AV PAULISTA</xLgr><nro>7</nro><xBairro>BELA VISTA</xBairro>"
                             "<cMun>1234567</cMun><xMun>SAO PAULO</xMun><CEP>01310100</CEP><UF>XX</UF>"
                             "<fone>1140040001</fone></origem>"));
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:C09/cMun(Código IBGE do município) - Conteúdo inválido."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:C11/UF(Sigla da UF) - Conteúdo inválido.")}));
    // A destino holding only nro does not make the group present: GerarDestino returns null.
    EXPECT_EQ(textoDe(w.GerarDestino()), QStringLiteral("(nada)"));
}

} // namespace
