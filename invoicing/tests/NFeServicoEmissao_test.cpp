// The NF-e of a service invoice built from the database, generated, signed,
// validated against the official schema and saved under the automatic
// folder of its month, with its key stored; the variations of recipient,
// carrier, observation and regime; the PIS/COFINS group of each CST.

// The fiscal-document headers name their notify event as the window
// controls do; a test of a window may share this file's unit.
#define TNotifyEvent TNotifyEventDFe
#include "invoicing/tests/ApoioNFeServico.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "platform/db/Exceptions.h"

#include <QFileInfo>
#include <QRegularExpression>
#undef TNotifyEvent

using namespace nfeservteste;

namespace {

// The text of the first element of that name, tags included; empty when
// the XML has none.
QString elemento(const QString &xml, const QString &tag)
{
    const QRegularExpression re(QStringLiteral("<%1[ >].*?</%1>|<%1/>").arg(tag));
    return re.match(xml).captured(0);
}

class NFeServicoEmissao : public NFeServicoTest
{
};

// One generation is checked from end to end: the key and its code, the schema and signature, the
// progress messages, the saved file, the stored columns and the content of every group. Then a
// second screen generates again.
TEST_F(NFeServicoEmissao, TheNoteIsValidSignedSavedUnderItsMonthAndItsKeyStored)
{
    auto s = servico();
    s->GerarXML();
    const TNFe &n = nota(*s);
    // The Id keeps its "NFe" prefix. ValidarChave and ExtrairCodigoChaveAcesso are both given the
    // prefixed text as it stands.
    const QString id = n.infNFe.Id;
    // State 35, March 2026, the company, model 55, series 1, number 901,
    // normal emission; the code is the note's own, never its number, and
    // kept with the invoiced note.
    EXPECT_TRUE(id.startsWith(QStringLiteral("NFe35260311222333000181550010000009011"))) << id.toStdString();
    EXPECT_TRUE(ValidarChave(id)) << id.toStdString();
    const int codigo = ExtrairCodigoChaveAcesso(id);
    EXPECT_TRUE(kv::codigoNumericoAceito(codigo, 901)) << id.toStdString();
    // The column is cast to text, so the stored code is compared without padding. In the XML, cNF
    // pads the same code to eight digits; for example, 1234 is stored as "1234" and written as
    // "00001234".
    EXPECT_EQ(coluna("nfeservcnf::text"), QString::number(codigo));
    const QString texto = xml(*s);
    // An empty list of schema errors means the signed text passes the official schema.
    EXPECT_EQ(nfeteste::errosDeSchema(texto), QStringList());
    QString saida;
    // The signature is checked over the infNFe element. On failure, saida receives the checker's
    // output, which is printed with the failure.
    EXPECT_TRUE(certteste::xmlsecAceita(texto, QStringLiteral("infNFe"), &saida)) << saida.toStdString();

    // Comparing the whole list fixes both the order of the steps and that no other message
    // appears. The key message has the Id appended straight after "...", with no separator.
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("0 Gerando..."), QStringLiteral("0 Assinando..."),
                                      QStringLiteral("0 Validando..."), QStringLiteral("0 Atualizando Chave...") + id,
                                      QStringLiteral("3 Arquivo Gerado")}));
    // The file is named after the full Id, with its prefix, followed by "-nfe.xml", inside the
    // automatic folder of March.
    const QString arquivo = pastaMarco() + QLatin1Char('/') + id + QStringLiteral("-nfe.xml");
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file must equal, byte for byte, the same signed text that is kept in the database
    // below.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), texto);
    EXPECT_EQ(coluna("nfeservchave"), id);
    EXPECT_EQ(coluna("nfeserv_xml_id"), id);
    // The company keeps the XML: the signed text, as the XML folder has it.
    EXPECT_EQ(coluna("nfeserv_texto_xml"), texto);

    // Header, parties, the services with ISSQN, billing, payment, transport
    // and the observation.
    EXPECT_TRUE(texto.contains(QStringLiteral("<natOp>PRESTACAO DE SERVICO</natOp>")));
    // arg(codigo, 8, 10, '0') writes the code in base 10, zero-padded to eight characters, as cNF
    // carries it.
    EXPECT_TRUE(texto.contains(QStringLiteral("<cNF>%1</cNF>").arg(codigo, 8, 10, QLatin1Char('0'))));
    EXPECT_TRUE(texto.contains(QStringLiteral("<idDest>1</idDest>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<tpAmb>2</tpAmb>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<xNome>Kelvora Servicos Ltda</xNome>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<fone>1133334444</fone>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<IE>110042490114</IE>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<CRT>3</CRT>")));
    EXPECT_EQ(elemento(texto, QStringLiteral("dest")).count(QStringLiteral("<indIEDest>1</indIEDest><IE>244123456110</IE>")),
              1);
    // Homologation writes its own recipient name (production below).
    EXPECT_TRUE(texto.contains(
        QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<xMun>Campinas</xMun>")));
    // The service invoice has two items. Each becomes one det element numbered by nItem.
    EXPECT_EQ(texto.count(QStringLiteral("<det nItem=")), 2);
    // The quantity is written with four decimals and the unit value with ten. vProd is 2 × 30.00 =
    // 60.00.
    EXPECT_TRUE(texto.contains(QStringLiteral("<cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>MANUTENCAO</xProd>"
                                              "<NCM>00</NCM><CFOP>5933</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
                                              "<vUnCom>30.0000000000</vUnCom><vProd>60.00</vProd>")))
        << elemento(texto, QStringLiteral("prod")).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("<infAdProd>PREVENTIVA</infAdProd>")));
    // The ISSQN base is the item's 60.00, and at a rate of 5% the tax is 3.00.
    EXPECT_EQ(elemento(texto, QStringLiteral("ISSQN")),
              QStringLiteral("<ISSQN><vBC>60.00</vBC><vAliq>5.0000</vAliq><vISSQN>3.00</vISSQN><cMunFG>3550308</cMunFG>"
                             "<cListServ>01.01</cListServ><indISS>1</indISS><cServico>1</cServico><cMun>3550308</cMun>"
                             "<cPais>1058</cPais><indIncentivo>1</indIncentivo></ISSQN>"));
    // Service items carry ISSQN in place of ICMS, so no ICMS group may appear anywhere.
    EXPECT_FALSE(texto.contains(QStringLiteral("<ICMS>")));
    // This is CST 01 with a rate: 60.00 × 1.65% = 0.99. The name is matched by elemento's "[ >]",
    // so PISAliq alone is not taken for PIS.
    EXPECT_EQ(elemento(texto, QStringLiteral("PIS")),
              QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>60.00</vBC><pPIS>1.6500</pPIS><vPIS>0.99</vPIS></PISAliq>"
                             "</PIS>"));
    // The totals cover both items: 100.00 in services. The ISS is 100.00 × 5% = 5.00, PIS is
    // 100.00 × 1.65% = 1.65 and COFINS is 100.00 × 7.60% = 7.60.
    EXPECT_TRUE(elemento(texto, QStringLiteral("ICMSTot")).contains(QStringLiteral("<vNF>100.00</vNF>")));
    EXPECT_EQ(elemento(texto, QStringLiteral("ISSQNtot")),
              QStringLiteral("<ISSQNtot><vServ>100.00</vServ><vBC>100.00</vBC><vISS>5.00</vISS><vPIS>1.65</vPIS>"
                             "<vCOFINS>7.60</vCOFINS><dCompet>2026-03-05</dCompet></ISSQNtot>"));
    // The freight mode comes from servtipofrete '9'. The carrier's group comes from party 30, and
    // the vehicle group comes from servveicod 1.
    EXPECT_EQ(elemento(texto, QStringLiteral("transp")),
              QStringLiteral("<transp><modFrete>9</modFrete><transporta><CNPJ>11444777000161</CNPJ><xNome>Transportes "
                             "Rapidos Ltda</xNome><IE>123456789</IE><xEnder>Rua do Porto</xEnder><xMun>Sao Paulo</xMun>"
                             "<UF>SP</UF></transporta><veicTransp><placa>ABC1D23</placa><UF>SP</UF></veicTransp>"
                             "</transp>"));
    // The bill is split into two installments of 50.00, numbered "901/1" and "901/2". They fall
    // due 30 and 60 days after the competence date 2026-03-05.
    EXPECT_EQ(elemento(texto, QStringLiteral("cobr")),
              QStringLiteral("<cobr><fat><nFat>901</nFat><vOrig>100.00</vOrig><vDesc>0.00</vDesc><vLiq>100.00</vLiq></fat><dup><nDup>901/1</nDup>"
                             "<dVenc>2026-04-04</dVenc><vDup>50.00</vDup></dup><dup><nDup>901/2</nDup>"
                             "<dVenc>2026-05-04</dVenc><vDup>50.00</vDup></dup></cobr>"));
    EXPECT_TRUE(elemento(texto, QStringLiteral("pag")).contains(QStringLiteral("<tPag>15</tPag><vPag>100.00</vPag>")));
    // The fixture's observation 'SERVIÇO PRESTADO NO LOCAL' is written without its accent.
    EXPECT_EQ(elemento(texto, QStringLiteral("infCpl")), QStringLiteral("<infCpl>SERVICO PRESTADO NO LOCAL</infCpl>"));

    // Generated again, by another workstation's screen: the same key.
    auto outra = servico();
    // The second screen reads the code stored by the first generation, so the key does not change.
    outra->GerarXML();
    EXPECT_EQ(nota(*outra).infNFe.Id, id);
}

// A note whose key was stored before its code was kept keeps that key.
TEST_F(NFeServicoEmissao, ANoteStoredWithAKeyKeepsIt)
{
    // The key is built beforehand with the code 13572468, and it is stored in place of a generated
    // one.
    const QString guardada = QStringLiteral("NFe") +
                             GerarChaveAcesso(35, QDateTime(QDate(2026, 3, 5), QTime(0, 0)),
                                              QStringLiteral("11222333000181"), 1, 901, 1, 13572468, 55, -1);
    // The update has no where clause, so every row of nfeserv receives the key.
    tdb.exec(QStringLiteral("update nfeserv set nfeservchave = '%1'").arg(guardada));
    auto s = servico();
    s->GerarXML();
    EXPECT_EQ(nota(*s).infNFe.Id, guardada);
    // The code column is filled from the stored key rather than drawn anew.
    EXPECT_EQ(coluna("nfeservcnf::text"), "13572468");
}

// Each case changes the fixture, and the note still passes the schema.
TEST_F(NFeServicoEmissao, RecipientCarrierVehicleObservationAndRegime)
{
    // preparo is SQL run after the fixture is restored. contem and naoContem are substrings that
    // the generated XML must or must not hold.
    struct Caso {
        const char *nome;
        const char *preparo;
        QStringList contem;
        QStringList naoContem;
        // The program's INI file of the case; homologation when none.
        const char *ini = "[WebService]\nAmbiente=1\n";
    };
    // The fixture as it was, before each case.
    const char *const restaura = R"(
update serv set servobs = 'SERVIÇO PRESTADO NO LOCAL', servveicod = 1, servtranspcod = 30, servtipofrete = '9';
update par set parcnpjcpf = '11444777000161' where parcod = 30;
update cli set cli_ie_ent = '244.123.456.110', climuncodent = 2 where cliparcod = 50;
update emp set empregtribcod = 7101 where empparcod = 10;
)";
    // '.' removes the whole infAdic group, while '0' removes only infCpl. The production case is
    // the only one that brings its own INI.
    const Caso casos[] = {
        {"observation '.'", "update serv set servobs = '.'", {}, {"<infAdic>", "<infCpl>"}},
        {"observation '0'", "update serv set servobs = '0'", {}, {"<infCpl>"}},
        {"carrier without tax number and no vehicle",
         "update par set parcnpjcpf = '0' where parcod = 30; update serv set servveicod = null",
         {"<transp><modFrete>9</modFrete></transp>"},
         {"<transporta>", "<veicTransp>"}},
        {"no carrier, the vehicle alone", "update serv set servtranspcod = null",
         {"<transp><modFrete>9</modFrete><veicTransp><placa>ABC1D23</placa>"},
         {"<transporta>"}},
        {"exempt recipient in another state",
         "update cli set cli_ie_ent = 'ISENTO', climuncodent = 3 where cliparcod = 50",
         {"<idDest>2</idDest>", "<indIEDest>2</indIEDest><email>", "<UF>RJ</UF>"},
         {"<IE>244123456110</IE>"}},
        {"company in the Simples Nacional", "update emp set empregtribcod = 7102 where empparcod = 10",
         {"<CRT>1</CRT>"},
         {"<CRT>3</CRT>"}},
        {"freight by the recipient", "update serv set servtipofrete = '1'", {"<modFrete>1</modFrete>"}, {}},
        {"production: the recipient's own name without accents",
         "",
         {"<tpAmb>1</tpAmb>", "<xNome>Cliente Agil Ltda</xNome>"},
         {"HOMOLOGACAO"},
         "[WebService]\nAmbiente=0\n"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture is restored before every case, so no case inherits the previous one's
        // changes. restaura is read as UTF-8 because it contains 'Ç'.
        tdb.exec(QString::fromUtf8(restaura));
        // This tests the first character: an empty preparo, as in the production case, runs no
        // SQL.
        if (*c.preparo)
            tdb.exec(QString::fromUtf8(c.preparo));
        // The INI is written on every pass. A case without its own INI therefore gets homologation
        // back even after a production case.
        gravaIni(QString::fromLatin1(c.ini));
        auto s = servico();
        s->GerarXML();
        const QString texto = xml(*s);
        EXPECT_EQ(nfeteste::errosDeSchema(texto), QStringList());
        for (const QString &t : c.contem)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        for (const QString &t : c.naoContem)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
    }
}

// Each CST picks the PIS and COFINS group it is written in.
TEST_F(NFeServicoEmissao, PisAndCofinsGroupOfEachCst)
{
    struct Caso {
        const char *cst;
        const char *pis;
        const char *cofins;
    };
    // Rate groups write 60.00 × 1.65% = 0.99 and 60.00 × 7.60% = 4.56. Quantity groups take
    // qBCProd from the item's quantity of 2.
    const Caso casos[] = {
        {"02", "<PISAliq><CST>02</CST><vBC>60.00</vBC><pPIS>1.6500</pPIS><vPIS>0.99</vPIS></PISAliq>",
         "<COFINSAliq><CST>02</CST><vBC>60.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>4.56</vCOFINS></COFINSAliq>"},
        {"03", "<PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.1000</vAliqProd><vPIS>0.99</vPIS></PISQtde>",
         "<COFINSQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vCOFINS>4.56</vCOFINS>"
         "</COFINSQtde>"},
        {"06", "<PISNT><CST>06</CST></PISNT>", "<COFINSNT><CST>06</CST></COFINSNT>"},
        {"99", "<PISOutr><CST>99</CST><vBC>60.00</vBC><pPIS>1.6500</pPIS><vPIS>0.99</vPIS></PISOutr>",
         "<COFINSOutr><CST>99</CST><vBC>60.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>4.56</vCOFINS></COFINSOutr>"},
        // A CST of no group keeps its code and no values.
        {"49", "<PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr>",
         "<COFINSOutr><CST>49</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cst);
        // The update has no where clause, so every service item receives the CST of the case.
        // Cases run in order and each one overwrites the previous CST.
        tdb.exec(QStringLiteral("update servi set servicstpiscofinscod = '%1'").arg(QLatin1String(c.cst)));
        auto s = servico();
        s->GerarXML();
        const QString texto = xml(*s);
        EXPECT_EQ(nfeteste::errosDeSchema(texto), QStringList());
        // Each group is compared whole, wrapper included. A second subgroup or an extra field
        // therefore fails the case.
        EXPECT_EQ(elemento(texto, QStringLiteral("PIS")),
                  QStringLiteral("<PIS>") + QLatin1String(c.pis) + QStringLiteral("</PIS>"));
        EXPECT_EQ(elemento(texto, QStringLiteral("COFINS")),
                  QStringLiteral("<COFINS>") + QLatin1String(c.cofins) + QStringLiteral("</COFINS>"));
    }
}

// Each failure must raise its message before any key is stored or any folder is created.
TEST_F(NFeServicoEmissao, UnknownCstOrNoNoteStopsBeforeAnythingIsStored)
{
    struct Caso {
        const char *preparo;
        const char *mensagem;
    };
    // A null CST leaves "Valor Buscado : " with nothing after it. Cases are not restored between
    // runs, so the third case sets '01' again to undo the '7' left by the second and reach the
    // operation check.
    const Caso casos[] = {
        {"update servi set servicstpiscofinscod = null",
         "Erro ao encontrar o valor do CST PIS\r\nValor Buscado : "},
        {"update servi set servicstpiscofinscod = '7'", "Erro ao encontrar o valor do CST PIS\r\nValor Buscado : 7"},
        // A managerial operation issues no NF-e: nothing is built.
        {"update servi set servicstpiscofinscod = '01'; update opnf set opnfsta = 'G'",
         "Nenhuma NF-e gerada: a nota de serviço 900 não tem serviços de uma operação que emita NF-e."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.preparo);
        // preparo is plain ASCII. The expected messages are read as UTF-8 because of their
        // accents.
        tdb.exec(QString::fromLatin1(c.preparo));
        auto s = servico();
        try {
            s->GerarXML();
            ADD_FAILURE() << "generated";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // After a failure the key column is still empty, and the month's folder was never created.
        EXPECT_EQ(coluna("nfeservchave"), "");
        EXPECT_FALSE(QFileInfo::exists(pastaMarco()));
    }
}

// Fuel sold as a service: the official schema also wants the ANP
// description, which the rule does not give, so this note is not checked
// against it.
TEST_F(NFeServicoEmissao, Cfop6661ItemCarriesTheFuelGroupOfTheRecipientsState)
{
    // Only item 2 receives CFOP 6661. The recipient moves to the city with code 3, whose state the
    // note reports as RJ.
    tdb.exec("update servi set servicfopcod = 6661 where serviproservcod = 2; "
             "update cli set climuncodent = 3 where cliparcod = 50");
    auto s = servico();
    // GeraNFe only fills the TNFe object. The XML is produced further down by the component's
    // GerarNFe, without the schema check that GerarXML runs.
    s->GeraNFe();
    TNFe &n = nota(*s);
    ASSERT_EQ(n.det.Count(), 2);
    // The first item, which has no fuel CFOP, keeps cProdANP at 0.
    EXPECT_EQ(n.det[0]->prod.comb.cProdANP, 0);
    EXPECT_EQ(n.det[1]->prod.comb.cProdANP, 650101001);
    EXPECT_EQ(n.det[1]->prod.comb.UFCons, "RJ");
    // The XML is generated from the note already filled in, so the fuel fields read above reach
    // the text.
    s->DMRuroNFE().RURoNFe1.NotasFiscais().GerarNFe();
    EXPECT_TRUE(xml(*s).contains(QStringLiteral("<comb><cProdANP>650101001</cProdANP>")));
    EXPECT_TRUE(elemento(xml(*s), QStringLiteral("comb")).contains(QStringLiteral("<UFCons>RJ</UFCons>")));
}

TEST_F(NFeServicoEmissao, KeyWithoutTheXmlTextAndNoSavingWithoutInstallationFolder)
{
    // With conf_grava_xml_bd set to 'N', the key is still stored but the XML text column stays
    // empty.
    tdb.exec("update conf set conf_grava_xml_bd = 'N'");
    auto s = servico();
    s->GerarXML();
    EXPECT_EQ(coluna("nfeservchave"), nota(*s).infNFe.Id);
    EXPECT_EQ(coluna("nfeserv_texto_xml"), "");

    // The key is cleared so that the check below shows this run stored none. The installation
    // folder is pointed at a path that does not exist.
    tdb.exec("update nfeserv set nfeservchave = null; update conf set confdirinst = '/nao/existe'");
    // The messages are cleared so the final check sees only this second run.
    mensagens.clear();
    try {
        s->GerarXML();
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O diretório /nao/existe não está acessível."));
    }
    EXPECT_EQ(coluna("nfeservchave"), "");
    EXPECT_FALSE(mensagens.contains(QStringLiteral("3 Arquivo Gerado")));
}

} // namespace
