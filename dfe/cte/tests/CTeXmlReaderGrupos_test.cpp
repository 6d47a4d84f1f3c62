// The reader's groups past identification: the ICMS forms and the IBS/CBS
// tree, the cargo and the related documents with their units and seals,
// billing, substitution, complement, the modal groups, and the groups of
// the GTV-e and of the simplified CT-e, each with the rule where it is
// more than the plain copy of its elements.

#include "dfe/cte/TCTeXmlReader.h"

#include "ApoioLeituraCTe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cteleitura;

namespace {

// Used as the default namespace of every built document, and once also bound to the "cte" prefix.
const QString nsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// A CT-e of model `mod` and type `tpCTe` whose infCte holds `corpo` after ide.
QString cteCom(const QString &corpo, const QString &versao = QStringLiteral("4.00"),
               const QString &mod = QStringLiteral("57"), const QString &tpCTe = QStringLiteral("0"))
{
    // The single multi-argument arg replaces %1–%5 in one pass, so a "%n" inside corpo is not
    // expanded again. The defaults give model 57, type 0 and layout 4.00.
    return QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe35240311222333000181570010000001231123456785\" "
                          "versao=\"%2\"><ide><CFOP>5353</CFOP><mod>%3</mod><serie>1</serie><tpImp>1</tpImp>"
                          "<tpEmis>1</tpEmis><tpAmb>2</tpAmb><tpCTe>%4</tpCTe><procEmi>0</procEmi><modal>01</modal>"
                          "</ide>%5</infCte></CTe>")
        .arg(nsCTe, versao, mod, tpCTe, corpo);
}

QString normal(const QString &conteudo)
{
    // Places the content inside infCTeNorm, after ide.
    return cteCom(QStringLiteral("<infCTeNorm>") + conteudo + QStringLiteral("</infCTeNorm>"));
}

QString modal(const QString &grupo)
{
    // Modal groups end up inside infModal, under infCTeNorm.
    return normal(QStringLiteral("<infModal versaoModal=\"4.00\">") + grupo + QStringLiteral("</infModal>"));
}

// Returns the kv::BaseException's message, or an empty string when the read succeeds. Any other
// exception type propagates to gtest. c keeps whatever was read before the throw.
QString falhaAoLer(TCTe &c, const QString &xml)
{
    try {
        lerEm(c, xml);
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QString();
}

using Verifica = std::function<void(const TCTe &)>;

// caso names the case in the trace, and verifica runs only after a read that did not throw.
struct Caso
{
    const char *caso;
    QString xml;
    Verifica verifica;
};

// Each case read into a document prepared by `preparar`.
void lerCasos(std::initializer_list<Caso> casos, const std::function<void(TCTe &)> &preparar = {})
{
    // Each case gets a fresh TCTe, so no case sees another's values. preparar seeds fields so a
    // check can tell a kept value from one the reading wrote.
    for (const Caso &k : casos) {
        TCTe c;
        if (preparar)
            preparar(c);
        SCOPED_TRACE(k.caso);
        const QString erro = falhaAoLer(c, k.xml);
        // ASSERT returns from lerCasos, so a case that fails to read also skips the cases after
        // it.
        ASSERT_EQ(erro, QString());
        k.verifica(c);
    }
}

struct Recusa
{
    const char *caso;
    QString xml;
    QString mensagem;
};

void recusar(std::initializer_list<Recusa> casos)
{
    for (const Recusa &k : casos) {
        TCTe c;
        // A read that unexpectedly succeeds yields an empty message, which fails the comparison.
        EXPECT_EQ(falhaAoLer(c, k.xml), k.mensagem) << k.caso;
    }
}

QString icms(const QString &formas)
{
    // The ICMS forms go inside imp.ICMS of a type-0, model-57 document.
    return cteCom(QStringLiteral("<imp><ICMS>") + formas + QStringLiteral("</ICMS></imp>"));
}

// ---------------------------------------------------------------- values and taxes

TEST(CTeXmlReaderImpostos, TheIcmsFormChoosesTheSituation)
{
    // Every case here starts from the situation cst60, so a case whose form sets no situation
    // shows cst60 still in place.
    lerCasos(
        {
            {"ICMS00", icms(QStringLiteral("<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>")),
             [](const TCTe &c) {
                 EXPECT_EQ(c.imp.ICMS.SituTrib, cst00);
                 EXPECT_EQ(c.imp.ICMS.ICMS00.vBC, kv::DecimalFixo(100));
                 EXPECT_EQ(c.imp.ICMS.ICMS00.pICMS, kv::DecimalFixo(12));
                 EXPECT_EQ(c.imp.ICMS.ICMS00.vICMS, kv::DecimalFixo(12));
             }},
            {"ICMS45 with CST 41", icms(QStringLiteral("<ICMS45><CST>41</CST></ICMS45>")),
             [](const TCTe &c) { EXPECT_EQ(c.imp.ICMS.SituTrib, cst41); }},
            {"ICMS45 with CST 45 leaves the situation",
             icms(QStringLiteral("<ICMS45><CST>45</CST></ICMS45>")),
             [](const TCTe &c) {
                 // In ICMS45, CST 41 becomes the situation, but CST 45 is stored only in
                 // ICMS45.CST and leaves the prepared cst60.
                 EXPECT_EQ(c.imp.ICMS.SituTrib, cst60);
                 EXPECT_EQ(c.imp.ICMS.ICMS45.CST, cst45);
             }},
            {"ICMSOutraUF is situation 91, written back as 90",
             icms(QStringLiteral("<ICMSOutraUF><CST>90</CST><vBCOutraUF>10</vBCOutraUF></ICMSOutraUF>")),
             [](const TCTe &c) {
                 // ICMSOutraUF reads as situation cst91, which CSTIcmsToStr writes back as "90".
                 EXPECT_EQ(c.imp.ICMS.SituTrib, cst91);
                 EXPECT_EQ(CSTIcmsToStr(c.imp.ICMS.SituTrib), QStringLiteral("90"));
             }},
            {"ICMSSN", icms(QStringLiteral("<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>")),
             [](const TCTe &c) {
                 EXPECT_EQ(c.imp.ICMS.SituTrib, cstICMSSN);
                 EXPECT_EQ(c.imp.ICMS.ICMSSN.indSN, 1);
             }},
            {"the last form present decides",
             icms(QStringLiteral("<ICMS20><CST>20</CST></ICMS20><ICMS90><CST>90</CST></ICMS90>")),
             [](const TCTe &c) { EXPECT_EQ(c.imp.ICMS.SituTrib, cst90); }},
            {"no ICMS but ICMSUFFim", cteCom(QStringLiteral("<imp><ICMSUFFim><vBCUFFim>5,5</vBCUFFim></ICMSUFFim></imp>")),
             [](const TCTe &c) {
                 // Only ICMSUFFim is present, so the situation stays cst60.
                 EXPECT_EQ(c.imp.ICMS.SituTrib, cst60);
                 // The comma is read as the decimal separator. DecimalFixo holds four decimal
                 // places, as deBruto(15000) equalling 1.5 elsewhere shows, so 5.5 is 55000.
                 EXPECT_EQ(c.imp.ICMSUFFim.vBCUFFim, kv::DecimalFixo::deBruto(55000));
             }},
        },
        [](TCTe &c) { c.imp.ICMS.SituTrib = cst60; });

    // A read that fails midway: ICMS00 is fully read, then ICMS20's CST 99 throws.
    TCTe c;
    EXPECT_EQ(falhaAoLer(c, icms(QStringLiteral("<ICMS00><CST>00</CST><vBC>1</vBC></ICMS00><ICMS20><CST>99</CST></ICMS20>"))),
              QStringLiteral("Valor string inválido para TCSTIcms: 99"));
    // The situation already follows the ICMS20 form even though its CST was rejected, and ICMS00's
    // vBC of 1 remains.
    EXPECT_EQ(c.imp.ICMS.SituTrib, cst20);
    EXPECT_EQ(c.imp.ICMS.ICMS00.vBC, kv::DecimalFixo(1));
}

TEST(CTeXmlReaderImpostos, TheIbsCbsTreeIsFoundByWholeName)
{
    // %1 sits inside gCBS, so a case can add a group there. An empty argument leaves gCBS with its
    // rate and gDevTrib only.
    const QString arvore = QStringLiteral(
        "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>100</vBC>"
        "<gIBSUF><pIBSUF>0.1</pIBSUF><gDevTrib><pDevTrib>9</pDevTrib><vDevTrib>2.00</vDevTrib></gDevTrib></gIBSUF>"
        "<gCBS><pCBS>0.9</pCBS><gDevTrib><pDevTrib>1.5000</pDevTrib><vDevTrib>3.00</vDevTrib></gDevTrib>%1</gCBS>"
        "</gIBSCBS></IBSCBS>");
    lerCasos(
        {
            {"gDevTrib reads its rate under gCBS only",
             cteCom(QStringLiteral("<imp>") + arvore.arg(QString()) + QStringLiteral("</imp>")),
             [](const TCTe &c) {
                 const TgIBSCBS &g = c.imp.IBSCBS.gIBSCBS;
                 EXPECT_EQ(c.imp.IBSCBS.CST, cstibs000);
                 // indDoacao is absent and reads as indExNenhum.
                 EXPECT_EQ(c.imp.IBSCBS.indDoacao, indExNenhum);
                 EXPECT_DOUBLE_EQ(g.gCBS.gDevTrib.pDevTrib, 1.5);
                 EXPECT_DOUBLE_EQ(g.gCBS.gDevTrib.vDevTrib, 3.0);
                 EXPECT_DOUBLE_EQ(g.gIBSUF.gDevTrib.vDevTrib, 2.0);
                 // Under gIBSUF, the reading takes vDevTrib (2) but not pDevTrib: the document's 9
                 // is ignored and the prepared 7 remains.
                 EXPECT_DOUBLE_EQ(g.gIBSUF.gDevTrib.pDevTrib, 7.0);
             }},
            {"gALCZFMCBS with its type",
             cteCom(QStringLiteral("<imp>") +
                    arvore.arg(QStringLiteral("<gALCZFMCBS><tpALCZFMCBS>1</tpALCZFMCBS><nProcSuframa>SUF-9</nProcSuframa>"
                                              "<pAliqEfetRegCBS>0.5</pAliqEfetRegCBS><vTribRegCBS>4.5</vTribRegCBS>"
                                              "</gALCZFMCBS>")) +
                    QStringLiteral("</imp>")),
             [](const TCTe &c) {
                 const TgALCZFMCBS &z = c.imp.IBSCBS.gIBSCBS.gCBS.gALCZFMCBS;
                 // tpALCZFMCBS 1 reads as alc1.
                 EXPECT_EQ(z.tpALCZFMCBS, alc1);
                 EXPECT_EQ(z.nProcSuframa, QStringLiteral("SUF-9"));
                 EXPECT_DOUBLE_EQ(z.pAliqEfetRegCBS, 0.5);
                 EXPECT_DOUBLE_EQ(z.vTribRegCBS, 4.5);
             }},
            {"a prefixed IBSCBS inside a prefixed imp",
             QStringLiteral("<CTe xmlns=\"%1\" xmlns:cte=\"%1\"><infCte Id=\"CTe1\" versao=\"4.00\"><ide><CFOP>1</CFOP>"
                            "<mod>57</mod><serie>1</serie><tpImp>1</tpImp><tpEmis>1</tpEmis><tpAmb>2</tpAmb>"
                            "<modal>01</modal></ide><cte:imp><vTotTrib>9.00</vTotTrib><cte:IBSCBS><CST>000</CST>"
                            "</cte:IBSCBS></cte:imp></infCte></CTe>")
                 .arg(nsCTe),
             [](const TCTe &c) {
                 // The prefixed cte:imp is read, yet the prefixed cte:IBSCBS inside it is not
                 // matched. The CST stays at the prepared cstibs410.
                 EXPECT_EQ(c.imp.vTotTrib, kv::DecimalFixo(9));
                 EXPECT_EQ(c.imp.IBSCBS.CST, cstibs410);
             }},
        },
        [](TCTe &c) {
            // Seeds the two fields whose survival the cases above check.
            c.imp.IBSCBS.gIBSCBS.gIBSUF.gDevTrib.pDevTrib = 7.0;
            c.imp.IBSCBS.CST = cstibs410;
        });

    // When tpALCZFMCBS is missing, it is parsed as an empty string, which is why the message ends
    // right after the colon.
    recusar({
        {"gALCZFMCBS without its type",
         cteCom(QStringLiteral("<imp>") + arvore.arg(QStringLiteral("<gALCZFMCBS><nProcSuframa>S</nProcSuframa></gALCZFMCBS>")) +
                QStringLiteral("</imp>")),
         QStringLiteral("Valor string inválido para TtpALCZFMCBS: ")},
        {"a CST that is not three digits", cteCom(QStringLiteral("<imp><IBSCBS><CST>99</CST></IBSCBS></imp>")),
         QStringLiteral("Valor string inválido para TCSTIBSCBS: 99")},
        {"an unknown indDoacao", cteCom(QStringLiteral("<imp><IBSCBS><indDoacao>2</indDoacao></IBSCBS></imp>")),
         QStringLiteral("Valor string inválido para TIndicadorEx: 2")},
    });
}

TEST(CTeXmlReaderImpostos, ServiceComponentsReplaceWhatTheListHeld)
{
    // The old "VELHO" entry must be gone after the read, not kept ahead of the new ones.
    TCTe c;
    c.vPrest.Comp.New()->xNome = QStringLiteral("VELHO");
    lerEm(c, cteCom(QStringLiteral("<vPrest><vTPrest>3</vTPrest><Comp><xNome>A</xNome></Comp><Comp><xNome>B</xNome>"
                                   "</Comp><Comp><xNome>C</xNome><vComp>1.5</vComp></Comp></vPrest>")));
    ASSERT_EQ(c.vPrest.Comp.Count(), 3);
    EXPECT_EQ(c.vPrest.Comp[0]->xNome, QStringLiteral("A"));
    // 1.5 is stored as 15000 with four decimal places.
    EXPECT_EQ(c.vPrest.Comp[2]->vComp, kv::DecimalFixo::deBruto(15000));
}

// ---------------------------------------------------------------- normal content

TEST(CTeXmlReaderConteudo, CargoUnitsAndRelatedDocuments)
{
    lerCasos({
        {"cUnid 01 and 1 are both the kilogram",
         normal(QStringLiteral("<infCarga><infQ><cUnid>01</cUnid><qCarga>1500.0000</qCarga></infQ>"
                               "<infQ><cUnid>1</cUnid></infQ><infQ><cUnid>5</cUnid></infQ></infCarga>")),
         [](const TCTe &c) {
             // "01" and "1" both read as umKG, "01" is written back, and "5" reads as umMMBTU.
             const TInfQCollection &q = c.infCTeNorm.infCarga.infQ;
             ASSERT_EQ(q.Count(), 3);
             EXPECT_EQ(UnidMedToStr(q[0]->cUnid), QStringLiteral("01"));
             EXPECT_EQ(q[0]->cUnid, umKG);
             EXPECT_EQ(q[0]->qCarga, kv::DecimalFixo(1500));
             EXPECT_EQ(q[1]->cUnid, umKG);
             EXPECT_EQ(q[2]->cUnid, umMMBTU);
         }},
        {"infNFe with chNFe only, and with both keys",
         normal(QStringLiteral("<infDoc><infNFe><chNFe>K1</chNFe></infNFe><infNFe><chave>K2</chave><chNFe>K3</chNFe>"
                               "</infNFe></infDoc>")),
         [](const TCTe &c) {
             // An infNFe with only chNFe gets its key into chave. When both keys are present,
             // chave wins: "K2", not "K3".
             ASSERT_EQ(c.infCTeNorm.infDoc.infNFe.Count(), 2);
             EXPECT_EQ(c.infCTeNorm.infDoc.infNFe[0]->chave, QStringLiteral("K1"));
             EXPECT_EQ(c.infCTeNorm.infDoc.infNFe[1]->chave, QStringLiteral("K2"));
         }},
        {"seals stay in the unit that holds them",
         normal(QStringLiteral(
             "<infDoc><infNF><mod>01</mod><nDoc>1</nDoc></infNF><infNF><mod>04</mod><nDoc>2</nDoc><infUnidTransp>"
             "<tpUnidTransp>2</tpUnidTransp><lacUnidTransp><nLacre>T1</nLacre></lacUnidTransp><infUnidCarga>"
             "<tpUnidCarga>1</tpUnidCarga><lacUnidCarga><nLacre>C1</nLacre></lacUnidCarga><lacUnidCarga>"
             "<nLacre>C2</nLacre></lacUnidCarga></infUnidCarga></infUnidTransp><infUnidCarga><tpUnidCarga>2"
             "</tpUnidCarga><idUnidCarga>SOLTA</idUnidCarga></infUnidCarga></infNF></infDoc>")),
         [](const TCTe &c) {
             const TInfNFCollection &nf = c.infCTeNorm.infDoc.infNF;
             ASSERT_EQ(nf.Count(), 2);
             // An infNF without units has both unit lists empty.
             EXPECT_EQ(nf[0]->infUnidTransp.Count(), 0);
             EXPECT_EQ(nf[0]->infUnidCarga.Count(), 0);
             // mod "04" reads as moNFProdutor.
             EXPECT_EQ(nf[1]->mod, moNFProdutor);
             ASSERT_EQ(nf[1]->infUnidTransp.Count(), 1);
             // The transport unit keeps its own seal and its nested cargo unit with that unit's
             // two seals. The loose cargo unit beside it is a separate entry with no seals.
             const TinfUnidTranspCollectionItem &t = *nf[1]->infUnidTransp[0];
             EXPECT_EQ(t.tpUnidTransp, ut2);
             EXPECT_EQ(t.lacUnidTransp.Count(), 1);
             ASSERT_EQ(t.infUnidCarga.Count(), 1);
             ASSERT_EQ(t.infUnidCarga[0]->lacUnidCarga.Count(), 2);
             EXPECT_EQ(t.infUnidCarga[0]->lacUnidCarga[1]->nLacre, QStringLiteral("C2"));
             ASSERT_EQ(nf[1]->infUnidCarga.Count(), 1);
             EXPECT_EQ(nf[1]->infUnidCarga[0]->idUnidCarga, QStringLiteral("SOLTA"));
             EXPECT_EQ(nf[1]->infUnidCarga[0]->lacUnidCarga.Count(), 0);
         }},
    });

    // A missing element reads as an empty string, so the enum rejections quote nothing after the
    // colon. cUnid is converted to an integer first: "KG" and an empty cUnid fail there, while
    // "06" passes that step and fails the unit conversion with its text as written.
    recusar({
        {"infNF without mod", normal(QStringLiteral("<infDoc><infNF><nDoc>1</nDoc></infNF></infDoc>")),
         QStringLiteral("Valor string inválido para TpcteModeloNF: ")},
        {"a transport unit without its type",
         normal(QStringLiteral("<infDoc><infNFe><chave>K</chave><infUnidTransp/></infNFe></infDoc>")),
         QStringLiteral("Valor string inválido para TUnidTransp: ")},
        {"a cargo unit of an unknown type",
         normal(QStringLiteral("<infDoc><infNFe><chave>K</chave><infUnidCarga><tpUnidCarga>5</tpUnidCarga>"
                               "</infUnidCarga></infNFe></infDoc>")),
         QStringLiteral("Valor string inválido para TUnidCarga: 5")},
        {"cUnid past the six units", normal(QStringLiteral("<infCarga><infQ><cUnid>06</cUnid></infQ></infCarga>")),
         QStringLiteral("Valor string inválido para TUnidMed: 06")},
        {"cUnid that is no number", normal(QStringLiteral("<infCarga><infQ><cUnid>KG</cUnid></infQ></infCarga>")),
         QStringLiteral("'KG' is not a valid integer value")},
        {"empty cUnid", normal(QStringLiteral("<infCarga><infQ><cUnid/></infQ></infCarga>")),
         QStringLiteral("'' is not a valid integer value")},
    });
}

TEST(CTeXmlReaderConteudo, BillingSubstitutionAndEarlierDocuments)
{
    // Seeds fat.nFat as "ANTES", two instalments and indNao, so each case shows whether a field
    // was kept or replaced.
    lerCasos(
        {
            {"cobr without fat keeps the invoice and replaces the instalments",
             normal(QStringLiteral("<cobr><dup><nDup>9</nDup></dup></cobr>")),
             [](const TCTe &c) {
                 // cobr without fat leaves the invoice untouched, while the two prepared
                 // instalments are replaced by the single one read.
                 EXPECT_EQ(c.infCTeNorm.cobr.fat.nFat, QStringLiteral("ANTES"));
                 ASSERT_EQ(c.infCTeNorm.cobr.dup.Count(), 1);
                 EXPECT_EQ(c.infCTeNorm.cobr.dup[0]->nDup, QStringLiteral("9"));
             }},
            {"infCteSub without indAlteraToma keeps it",
             normal(QStringLiteral("<infCteSub><chCte>S1</chCte></infCteSub>")),
             [](const TCTe &c) {
                 EXPECT_EQ(c.infCTeNorm.infCteSub.chCte, QStringLiteral("S1"));
                 // With indAlteraToma absent, the prepared indNao remains.
                 EXPECT_EQ(c.infCTeNorm.infCteSub.indAlteraToma, indNao);
             }},
            {"infCteSub of layout 3.00 with indAlteraToma and the taker groups",
             normal(QStringLiteral("<infCteSub><chCte>S2</chCte><refCteAnu>A1</refCteAnu><indAlteraToma>1"
                                   "</indAlteraToma><tomaICMS><refNF><CPF>12345678909</CPF><mod>01</mod><serie>3</serie>"
                                   "<subserie>0</subserie><nro>77</nro><valor>10,5</valor><dEmi>2019-01-02</dEmi></refNF>"
                                   "</tomaICMS><tomaNaoICMS><refCteAnu>A2</refCteAnu></tomaNaoICMS></infCteSub>")),
             [](const TCTe &c) {
                 const TInfCteSub &s = c.infCTeNorm.infCteSub;
                 EXPECT_EQ(s.indAlteraToma, indSim);
                 EXPECT_EQ(s.refCteAnu, QStringLiteral("A1"));
                 // The refNF CPF goes into CNPJCPF. The model stays text ("01"), nro becomes an
                 // integer, and "10,5" becomes 10.5, that is 105000.
                 EXPECT_EQ(s.tomaICMS.refNF.CNPJCPF, QStringLiteral("12345678909"));
                 EXPECT_EQ(s.tomaICMS.refNF.mod, QStringLiteral("01"));
                 EXPECT_EQ(s.tomaICMS.refNF.nro, 77);
                 EXPECT_EQ(s.tomaICMS.refNF.valor, kv::DecimalFixo::deBruto(105000));
                 EXPECT_EQ(s.tomaNaoICMS.refCteAnu, QStringLiteral("A2"));
             }},
            {"an earlier electronic document of layout 2.00 keeps its key",
             normal(QStringLiteral("<docAnt><emiDocAnt><CNPJ>1</CNPJ><idDocAnt><idDocAntEle><chave>K200</chave>"
                                   "</idDocAntEle></idDocAnt></emiDocAnt></docAnt>")),
             [](const TCTe &c) {
                 // This path dereferences the first emiDocAnt and its first idDocAnt, so the
                 // reading must have created both.
                 const TIdDocAntCollectionItem &id = *c.infCTeNorm.docAnt.emiDocAnt[0]->idDocAnt[0];
                 EXPECT_EQ(id.idDocAntEle[0]->chave, QStringLiteral("K200"));
             }},
        },
        [](TCTe &c) {
            c.infCTeNorm.cobr.fat.nFat = QStringLiteral("ANTES");
            c.infCTeNorm.cobr.dup.New();
            c.infCTeNorm.cobr.dup.New();
            c.infCTeNorm.infCteSub.indAlteraToma = indNao;
        });

    // indAlteraToma accepts only the indicator values; "2" is rejected.
    recusar({{"an unknown indAlteraToma", normal(QStringLiteral("<infCteSub><indAlteraToma>2</indAlteraToma></infCteSub>")),
              QStringLiteral("Valor string inválido para TIndicador: 2")}});
}

TEST(CTeXmlReaderConteudo, ComplementedDocumentsFollowTheLayout)
{
    const QString dois = QStringLiteral("<infCteComp><chCTe>C1</chCTe></infCteComp><infCteComp><chCTe>C2</chCTe>"
                                        "</infCteComp>");
    // Layout 4.00 fills the list with both complements and leaves the single infCteComp empty.
    TCTe c4;
    lerEm(c4, cteCom(dois));
    ASSERT_EQ(c4.infCteCompLista.Count(), 2);
    EXPECT_EQ(c4.infCteCompLista[1]->chCTe, QStringLiteral("C2"));
    EXPECT_EQ(c4.infCteComp.chCTe, QString());

    // Layout 3.00 puts C1 into the single group and leaves the list alone, so the one pre-seeded
    // entry remains.
    TCTe c3;
    c3.infCteCompLista.New();
    lerEm(c3, cteCom(dois, QStringLiteral("3.00")));
    EXPECT_EQ(c3.infCteComp.chCTe, QStringLiteral("C1"));
    EXPECT_EQ(c3.infCteCompLista.Count(), 1);

    // Under layout 2.00 the key comes from chave.
    TCTe c2;
    lerEm(c2, cteCom(QStringLiteral("<infCteComp><chave>C200</chave></infCteComp>"), QStringLiteral("2.00")));
    EXPECT_EQ(c2.infCteComp.chCTe, QStringLiteral("C200"));

    // The CT-e OS has no annulment.
    TCTe os;
    // Model 67 reads the complement list but skips infCteAnu.
    lerEm(os, cteCom(dois + QStringLiteral("<infCteAnu><chCte>A</chCte></infCteAnu>"), QStringLiteral("4.00"),
                     QStringLiteral("67")));
    EXPECT_EQ(os.infCteCompLista.Count(), 2);
    EXPECT_EQ(os.infCteAnu.chCte, QString());
}

// ---------------------------------------------------------------- modal groups

TEST(CTeXmlReaderModais, RoadAirWaterRailPipelineAndMultimodalRules)
{
    // %1 takes a cInt or prop element, or nothing.
    const QString veic = QStringLiteral("<veic>%1<placa>ABC1234</placa><tpRod>03</tpRod><tpCar>02</tpCar></veic>");
    lerCasos(
        {
            {"lota 1, vehicles by their internal number, an occ without issuer",
             modal(QStringLiteral("<rodo><lota>1</lota>") + veic.arg(QStringLiteral("<cInt>A12</cInt>")) +
                   veic.arg(QString()) + veic.arg(QStringLiteral("<cInt>007</cInt>")) +
                   QStringLiteral("<occ><nOcc>5</nOcc></occ></rodo>")),
             [](const TCTe &c) {
                 const TRodo &r = c.infCTeNorm.rodo;
                 EXPECT_EQ(r.lota, ltSim);
                 ASSERT_EQ(r.veic.Count(), 3);
                 // cInt reads as digits only: "A12" gives "12", an absent cInt gives "0", and
                 // "007" gives "7".
                 EXPECT_EQ(r.veic[0]->cInt, QStringLiteral("12"));
                 EXPECT_EQ(r.veic[1]->cInt, QStringLiteral("0"));
                 EXPECT_EQ(r.veic[2]->cInt, QStringLiteral("7"));
                 EXPECT_EQ(r.veic[0]->tpRod, tr03);
                 EXPECT_EQ(r.veic[0]->tpCar, tc02);
                 EXPECT_EQ(r.occ[0]->nOcc, 5);
                 // An occ without emiOcc leaves the issuer's CNPJ empty.
                 EXPECT_EQ(r.occ[0]->emiOcc.CNPJ, QString());
             }},
            {"lota 0 and absent", modal(QStringLiteral("<rodo><RNTRC>1</RNTRC></rodo>")),
             [](const TCTe &c) { EXPECT_EQ(c.infCTeNorm.rodo.lota, ltNao); }},
            {"natCarga by whole name, peri without totals",
             modal(QStringLiteral("<aereo xmlns:cte=\"%1\"><natCarga><cInfManu>01</cInfManu><cInfManu>99</cInfManu>"
                                  "<cte:cInfManu>03</cte:cInfManu><cInfManu>07</cInfManu></natCarga>"
                                  "<peri><nONU>1203</nONU><qTotEmb>2</qTotEmb></peri></aereo>")
                       .arg(nsCTe)),
             [](const TCTe &c) {
                 const TAereo &a = c.infCTeNorm.aereo;
                 // Four cInfManu are present, but the prefixed "cte:cInfManu" is not matched by
                 // name, so three are read in order: 01, 99, 07.
                 ASSERT_EQ(a.natCarga.cInfManu.Count(), 3);
                 EXPECT_EQ(a.natCarga.cInfManu[0]->cInfManu, cim01);
                 EXPECT_EQ(a.natCarga.cInfManu[1]->cInfManu, cim99);
                 EXPECT_EQ(a.natCarga.cInfManu[2]->cInfManu, cim07);
                 ASSERT_EQ(a.peri.Count(), 1);
                 EXPECT_EQ(a.peri[0]->nONU, QStringLiteral("1203"));
                 // peri without its totals leaves qTotProd empty, and uniAP reads as uaKG.
                 EXPECT_EQ(a.peri[0]->qTotProd, QString());
                 EXPECT_EQ(a.peri[0]->uniAP, uaKG);
             }},
            {"aquav without tpNav keeps it, a lower-case s is south",
             modal(QStringLiteral("<aquav><direc>s</direc><detCont><nCont>C1</nCont><lacre><nLacre>L1</nLacre></lacre>"
                                  "<lacre><nLacre>L2</nLacre></lacre><infDoc><infNFe><chave>K</chave></infNFe></infDoc>"
                                  "</detCont></aquav>")),
             [](const TCTe &c) {
                 const TAquav &a = c.infCTeNorm.aquav;
                 // tpNav is absent, so the prepared tnav1 remains. The lower-case "s" in direc
                 // reads as drSul.
                 EXPECT_EQ(a.tpNav, tnav1);
                 EXPECT_EQ(a.direc, drSul);
                 ASSERT_EQ(a.detCont.Count(), 1);
                 EXPECT_EQ(a.detCont[0]->lacre.Count(), 2);
                 ASSERT_EQ(a.detCont[0]->infDoc.infNFe.Count(), 1);
                 EXPECT_EQ(a.detCont[0]->infDoc.infNFe[0]->chave, QStringLiteral("K"));
             }},
            {"railways come from trafMut only",
             modal(QStringLiteral("<ferrov><tpTraf>1</tpTraf><ferroEnv><xNome>FORA</xNome></ferroEnv><trafMut>"
                                  "<ferroEnv><xNome>F1</xNome></ferroEnv><ferroEnv><xNome>F2</xNome><enderFerro>"
                                  "<cMun>3106200</cMun></enderFerro></ferroEnv></trafMut></ferrov>")),
             [](const TCTe &c) {
                 // Only railways inside trafMut are read. The ferroEnv directly under ferrov
                 // ("FORA") is ignored, and the prepared entry is replaced, giving two. Without
                 // trafMut, that prepared entry stays as the only one.
                 const TFerrov &f = c.infCTeNorm.ferrov;
                 ASSERT_EQ(f.ferroEnv.Count(), 2);
                 EXPECT_EQ(f.ferroEnv[0]->xNome, QStringLiteral("F1"));
                 EXPECT_EQ(f.ferroEnv[1]->enderFerro.cMun, 3106200);
             }},
            {"rail without trafMut keeps its railways", modal(QStringLiteral("<ferrov><tpTraf>0</tpTraf></ferrov>")),
             [](const TCTe &c) { EXPECT_EQ(c.infCTeNorm.ferrov.ferroEnv.Count(), 1); }},
            {"duto without its codes", modal(QStringLiteral("<duto><dIni>2024-03-01</dIni></duto>")),
             [](const TCTe &c) {
                 // Absent classDuto and tpContratacao read as cdNenhum and tcoNenhum.
                 EXPECT_EQ(c.infCTeNorm.duto.classDuto, cdNenhum);
                 EXPECT_EQ(c.infCTeNorm.duto.tpContratacao, tcoNenhum);
             }},
            {"multimodal insurance without infSeg",
             modal(QStringLiteral("<multimodal><COTM>X</COTM><seg><nApol>P</nApol></seg></multimodal>")),
             [](const TCTe &c) {
                 // seg without infSeg still yields nApol, while the prepared xSeg remains.
                 EXPECT_EQ(c.infCTeNorm.multimodal.nApol, QStringLiteral("P"));
                 EXPECT_EQ(c.infCTeNorm.multimodal.xSeg, QStringLiteral("ANTES"));
             }},
        },
        [](TCTe &c) {
            // Seeds the fields the modal cases check for survival.
            c.infCTeNorm.aquav.tpNav = tnav1;
            c.infCTeNorm.ferrov.ferroEnv.New();
            c.infCTeNorm.multimodal.xSeg = QStringLiteral("ANTES");
        });

    // Rejections quote the text as written: "9" for tpCar, and an empty value for a missing tpRod
    // or tpProp.
    recusar({
        {"tpCar 9", modal(QStringLiteral("<rodo>") + veic.arg(QString()).replace(QStringLiteral("<tpCar>02"), QStringLiteral("<tpCar>9")) +
                          QStringLiteral("</rodo>")),
         QStringLiteral("Valor string inválido para TTipoCarroceria: 9")},
        {"a vehicle without tpRod", modal(QStringLiteral("<rodo><veic><tpCar>00</tpCar></veic></rodo>")),
         QStringLiteral("Valor string inválido para TTipoRodado: ")},
        {"an owner without tpProp",
         modal(QStringLiteral("<rodo>") + veic.arg(QStringLiteral("<prop><CPF>1</CPF></prop>")) + QStringLiteral("</rodo>")),
         QStringLiteral("Valor string inválido para TtpProp: ")},
        {"an unknown tpNav", modal(QStringLiteral("<aquav><tpNav>2</tpNav></aquav>")),
         QStringLiteral("Valor string inválido para TTipoNavegacao: 2")},
        {"an unknown classDuto", modal(QStringLiteral("<duto><classDuto>4</classDuto></duto>")),
         QStringLiteral("Valor string inválido para TclassDuto: 4")},
    });
}

// ---------------------------------------------------------------- GTV-e and simplified CT-e

QString simplificado(const QString &tpCTe, const QString &corpo)
{
    // The simplified CT-e and the GTV-e are told apart from the normal one only by tpCTe, since
    // the model stays 57.
    return cteCom(corpo, QStringLiteral("4.00"), QStringLiteral("57"), tpCTe);
}

TEST(CTeXmlReaderSimplificado, TheSimplifiedCTeFillsItsOwnGroupsAndTakesItsDocumentsTotalByType)
{
    // infModal, cobr, imp and total sit directly under infCte, not under infCTeNorm.
    const QString corpo = QStringLiteral(
        "<infModal versaoModal=\"4.00\"><rodo><RNTRC>111</RNTRC></rodo><ferrov><fluxo>F</fluxo></ferrov></infModal>"
        "<cobr><fat><nFat>F1</nFat></fat><dup><nDup>1</nDup></dup><dup><nDup>2</nDup></dup></cobr>"
        "<imp><vTotDFe>10.00</vTotDFe></imp><total><vTPrest>5</vTPrest></total>");
    // The "NORMAL" values show that the type-5 reading leaves infCTeNorm's groups untouched.
    TCTe c;
    c.infCTeNorm.cobr.fat.nFat = QStringLiteral("NORMAL");
    c.infCTeNorm.rodo.RNTRC = QStringLiteral("NORMAL");
    c.infCTeNorm.ferrov.fluxo = QStringLiteral("NORMAL");
    lerEm(c, simplificado(QStringLiteral("5"), corpo));
    // The modal goes into c.infModal and the billing into c.cobr.
    EXPECT_EQ(c.infModal.rodo.RNTRC, QStringLiteral("111"));
    EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, QStringLiteral("NORMAL"));
    EXPECT_EQ(c.infCTeNorm.ferrov.fluxo, QStringLiteral("NORMAL"));
    EXPECT_EQ(c.cobr.fat.nFat, QStringLiteral("F1"));
    EXPECT_EQ(c.cobr.dup.Count(), 2);
    EXPECT_EQ(c.infCTeNorm.cobr.fat.nFat, QStringLiteral("NORMAL"));
    EXPECT_EQ(c.total.vTPrest, kv::DecimalFixo(5));
    // Type 5 takes the documents' total from total, 0 when it has none.
    EXPECT_DOUBLE_EQ(c.imp.vTotDFe, 0.0);

    TCTe s;
    lerEm(s, simplificado(QStringLiteral("6"), corpo));
    // Type 6 takes vTotDFe from imp, so 10.
    EXPECT_DOUBLE_EQ(s.imp.vTotDFe, 10.0);
}

TEST(CTeXmlReaderGTVe, TheGtveDetailKeepsItsCashKindsInOrder)
{
    TCTe c;
    // Type 4 carries detGTV and origem at infCte level.
    lerEm(c, simplificado(QStringLiteral("4"),
                          QStringLiteral("<detGTV><infEspecie><tpEspecie>1</tpEspecie><vEspecie>1000.00</vEspecie>"
                                         "</infEspecie><infEspecie><tpEspecie>3</tpEspecie><vEspecie>25.50</vEspecie>"
                                         "<tpNumerario>2</tpNumerario></infEspecie><qCarga>1,5</qCarga></detGTV>"
                                         "<origem><fone>1132323232</fone><cMun>3550308</cMun></origem>")));
    const TdetGTV &d = c.detGTV;
    ASSERT_EQ(d.infEspecie.Count(), 2);
    EXPECT_EQ(d.infEspecie[0]->tpEspecie, teCedula);
    // The first kind has no tpNumerario and reads as tnNacional. tpEspecie 1 and 3 read as
    // teCedula and teMoeda, and tpNumerario 2 reads as tnEstrangeiro.
    EXPECT_EQ(d.infEspecie[0]->tpNumerario, tnNacional);
    EXPECT_DOUBLE_EQ(d.infEspecie[0]->vEspecie, 1000.0);
    EXPECT_EQ(d.infEspecie[1]->tpEspecie, teMoeda);
    EXPECT_EQ(d.infEspecie[1]->tpNumerario, tnEstrangeiro);
    // qCarga "1,5" is read with a comma decimal, giving 1.5.
    EXPECT_DOUBLE_EQ(d.qCarga, 1.5);
    // fone stays text, while cMun becomes an integer.
    EXPECT_EQ(c.origem.fone, QStringLiteral("1132323232"));
    EXPECT_EQ(c.origem.cMun, 3550308);
}

} // namespace
