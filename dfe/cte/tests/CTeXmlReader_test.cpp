// The reader's entry and the groups every kind shares: the refused texts
// with their messages, the kind chosen by tpCTe and mod, the numbers and
// codes of ide, the delivery groups, the parties, the linked payments, the
// QR code, the signature and the protocol, and what a failure leaves.

#include "dfe/cte/TCTeXmlReader.h"

#include "ApoioLeituraCTe.h"
#include "dfe/core/ERURoXmlException.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "platform/util/Datas.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace cteleitura;

namespace {

// Key written after the "CTe" prefix in every infCte Id built here and as chCTe in every protocol.
// The tests compare Id and chCTe against it, and the key-mismatch case swaps it out of the
// protocol text.
const QString chave = QStringLiteral("35240311222333000181570010000001231123456785");
// Default namespace declared on every document root built by documento and every processed root
// built by processado. Unprefixed elements in those texts carry it.
const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// The codes the reader demands of every ide, then `mais`.
QString ide(const QString &mais = QString(), const QString &mod = QStringLiteral("57"),
            const QString &tpCTe = QStringLiteral("0"))
{
    // Gives the reader the ide codes it requires. mod and tpCTe pick the kind: ide(QString(),
    // "67") gives mod 67 with tpCTe 0, which the kind test reads as an OS. `mais` goes after
    // modal, so extra elements always come last inside ide.
    return QStringLiteral("<ide><CFOP>5353</CFOP><mod>%1</mod><serie>1</serie><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                          "<tpAmb>2</tpAmb><tpCTe>%2</tpCTe><procEmi>0</procEmi><modal>01</modal>%3</ide>")
        .arg(mod, tpCTe, mais);
}

// A document whose infCte holds `corpo`; `fora` follows infCte.
QString documento(const QString &corpo, const QString &versao = QStringLiteral("4.00"),
                  const QString &raiz = QStringLiteral("CTe"), const QString &fora = QString())
{
    // The Id attribute is always "CTe" followed by chave. `raiz` lets the same body sit under
    // CTeOS, GTVe or CTeSimp. `fora` becomes a sibling of infCte inside the root, which is where
    // infCTeSupl and Signature are placed.
    return QStringLiteral("<%1 xmlns=\"%2\"><infCte Id=\"CTe%3\" versao=\"%4\">%5</infCte>%6</%1>")
        .arg(raiz, ns, chave, versao, corpo, fora);
}

// Wraps `conteudo` in a processed root with versao 4.00 and the namespace. The caller decides the
// order inside, and tests put the protocol both before and after the document.
QString processado(const QString &raiz, const QString &conteudo)
{
    return QStringLiteral("<%1 versao=\"4.00\" xmlns=\"%2\">%3</%1>").arg(raiz, ns, conteudo);
}

// The protocol always has cStat 100, chCTe equal to chave, a fixed nProt and a fixed infProt Id.
// `infProt` is appended inside infProt after xMotivo, and `depois` follows infProt inside protCTe,
// which is where infFisco goes.
QString protocolo(const QString &infProt, const QString &depois = QString())
{
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000000001\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe</verAplic><chCTe>%1</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto>"
                          "<nProt>135240000000001</nProt><digVal>ZHY=</digVal><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso do CT-e</xMotivo>%2</infProt>%3</protCTe>")
        .arg(chave, infProt, depois);
}

// The message of what reading the text into `c` raised; empty when nothing.
QString falha(TCTe &c, const QString &xml)
{
    // Only kv::BaseException is turned into a message; any other exception escapes to gtest and
    // fails the test. Passing `c` in lets a test inspect what was filled before the failure.
    try {
        lerEm(c, xml);
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    // An empty result means success. A case that expects a message then fails by showing the
    // mismatch.
    return QString();
}

QString falha(const QString &xml)
{
    // A fresh TCTe for tests that only look at the message.
    TCTe c;
    return falha(c, xml);
}

// ---------------------------------------------------------------- entry

TEST(CTeXmlReaderEntrada, RefusedTextsRaiseTheirOwnMessage)
{
    // A minimal well-formed body, reused as the payload of the wrapping cases, so that only the
    // wrapping makes them fail.
    const QString doc = documento(ide());
    // Table-driven cases. Each label is streamed on failure so the failing text can be identified.
    const struct
    {
        const char *caso;
        QString xml;
        QString mensagem;
    } casos[] = {
        {"empty text", QString(), QStringLiteral("Arquivo Xml do CTe não carregado.")},
        {"root cteproc in lower case",
         processado(QStringLiteral("cteproc"), protocolo(QString()) + documento(ide())),
         QStringLiteral("Arquivo Xml incorreto.")},
        {"cteOSProc holding a CTe", processado(QStringLiteral("cteOSProc"), protocolo(QString()) + doc),
         QStringLiteral("Arquivo Xml incorreto.")},
        {"cteProc without its CTe", processado(QStringLiteral("cteProc"), protocolo(QString())),
         QStringLiteral("Arquivo Xml incorreto.")},
        {"a root that is no document", QStringLiteral("<nfeProc><NFe/></nfeProc>"), QStringLiteral("Arquivo Xml incorreto.")},
        {"infCte without Id",
         QStringLiteral("<CTe xmlns=\"%1\"><infCte versao=\"4.00\">%2</infCte></CTe>").arg(ns, ide()),
         QStringLiteral("Não encontrei o atributo: Id.")},
        {"two infCte, one of which a signature could cover",
         QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe%2\" versao=\"4.00\"/><infCte Id=\"CTe%2\" versao=\"4.00\"/></CTe>")
             .arg(ns, chave),
         QStringLiteral("Arquivo Xml incorreto: mais de um elemento infCte.")},
        {"cteProc with two CTe", processado(QStringLiteral("cteProc"), doc + doc),
         QStringLiteral("Arquivo Xml incorreto: mais de um elemento CTe.")},
        {"a document type declaration",
         QStringLiteral("<!DOCTYPE CTe [<!ENTITY e \"x\">]>") + documento(ide(QStringLiteral("<natOp>&e;</natOp>"))),
         QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos fiscais e respostas "
                        "de serviço não a usam.")},
        {"elements nested past the limit",
         documento(QStringLiteral("<a>").repeated(300) + QStringLiteral("</a>").repeated(300)),
         QStringLiteral("Documento XML com mais de 256 níveis de elementos não é aceito.")},
    };
    // Every case is read into its own fresh TCTe through the one-argument falha.
    for (const auto &c : casos)
        EXPECT_EQ(falha(c.xml), c.mensagem) << c.caso;

    // The text is a valid document, so the missing destination is the only reason LerXml can raise
    // here.
    TCTeXmlReader semDestino(nullptr);
    semDestino.Arquivo = doc;
    try {
        // If LerXml returns normally, ADD_FAILURE records it and the catch is skipped.
        semDestino.LerXml();
        ADD_FAILURE() << "read without a TCTe";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Destino não informado, informe a classe [TCTe] de destino."));
    }
}

TEST(CTeXmlReaderEntrada, TextThatIsNoXmlRaisesTheXmlLayersErrorAndATextOverTheLimitIsNotParsed)
{
    // The same reader and target are reused for both steps, so the size limit is set on a reader
    // that has already failed once.
    TCTe c;
    TCTeXmlReader leitor(&c);
    leitor.Arquivo = QStringLiteral("<CTe><infCte>");
    // Unclosed elements make the parse fail, and the error type is the XML layer's, not a message
    // from the reader.
    EXPECT_THROW(leitor.LerXml(), ERURoXmlException);

    // The reader parses through the document's bounded loading.
    leitor.Document()->TamanhoMaximo = 200;
    // A 300-character natOp pushes the text past the 200-byte limit set just above. The message
    // quotes that number.
    leitor.Arquivo = documento(ide(QStringLiteral("<natOp>%1</natOp>").arg(QString(300, QLatin1Char('x')))));
    try {
        leitor.LerXml();
        ADD_FAILURE() << "read a text over the limit";
    } catch (const ERURoXmlException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Documento XML maior que o limite de 200 bytes não é aceito."));
    }
    // An empty natOp shows nothing was read before the refusal. This contrasts with failures after
    // parsing, which keep earlier values.
    EXPECT_TRUE(c.ide.natOp.isEmpty());
}

TEST(CTeXmlReaderEntrada, AGroupOfManyDifferentElementNamesIsReadInTimeOfItsSize)
{
    // A received file under the size limit whose ide holds 120,000 elements
    // of different names: looked up name by name it kept the program busy
    // for half a minute (hours at the size limit); gathered once, reading
    // costs little more than parsing. Compared with parsing the same text
    // in the same run, so that a busy machine slows both alike, and so that
    // the XML library's own cost for so many names (its name dictionary
    // stops growing at some thousands) counts on both sides.
    QString estranhos;
    // Builds 120,000 empty elements named x0 to x119999, all different names.
    for (int i = 0; i < 120000; ++i)
        estranhos += QStringLiteral("<x%1/>").arg(i);
    // natOp and nCT come after every strange element, so the reader must still reach them past all
    // of them.
    const QString doc = documento(ide(estranhos + QStringLiteral("<natOp>FRETE</natOp><nCT>77</nCT>")));
    // Runs a step three times and keeps the fastest, to damp scheduling noise in either
    // measurement.
    const auto melhorDeTres = [](const std::function<void()> &passo) {
        // Starting at the largest qint64 means the first run always replaces it.
        qint64 melhor = std::numeric_limits<qint64>::max();
        for (int vez = 0; vez < 3; ++vez) {
            QElapsedTimer relogio;
            relogio.start();
            passo();
            melhor = std::min(melhor, relogio.nsecsElapsed());
        }
        return melhor;
    };
    // Measures parsing alone. The ASSERT_TRUE inside the lambda returns only from the lambda, not
    // from the test.
    const qint64 analise = melhorDeTres([&] {
        TRURoXmlDocument d;
        d.LoadFromXml(doc);
        ASSERT_TRUE(d.Root());
    });
    // Measures parsing plus reading, and also checks that the fields after the strange elements
    // were found.
    const qint64 leitura = melhorDeTres([&] {
        TCTe c;
        lerEm(c, doc);
        EXPECT_EQ(c.ide.natOp, QStringLiteral("FRETE"));
        EXPECT_EQ(c.ide.nCT, 77);
    });
    // Reading may cost up to five times bare parsing. Nanoseconds are divided by 1,000,000 to
    // print milliseconds.
    EXPECT_LT(leitura, 5 * analise) << "parsing: " << analise / 1000000 << " ms; reading: " << leitura / 1000000
                                    << " ms";
}

TEST(CTeXmlReaderEntrada, MissingVersaoRaisesAfterTheIdIsSetAndVersaoReadsBothSeparators)
{
    TCTe c;
    // infCte has an Id but no versao attribute.
    EXPECT_EQ(falha(c, QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe%2\">%3</infCte></CTe>").arg(ns, chave, ide())),
              QStringLiteral("Não encontrei o atributo: versão."));
    // Id is already set when versao fails, so Id is read first.
    EXPECT_EQ(c.infCte.Id, QStringLiteral("CTe") + chave);

    const struct
    {
        const char *versao;
        double lida;
    } versoes[] = {{"4.00", 4.0}, {"4,00", 4.0}, {" 3.00 ", 3.0}, {"1.234,5", 1234.5}};
    for (const auto &v : versoes) {
        TCTe d;
        lerEm(d, documento(ide(), QLatin1StringView(v.versao)));
        EXPECT_DOUBLE_EQ(d.infCte.versao, v.lida) << v.versao;
    }
    TCTe e;
    // A versao that is not a number raises kv::EConvertError instead of reading as zero.
    EXPECT_THROW(lerEm(e, documento(ide(), QStringLiteral("quatro"))), kv::EConvertError);
}

TEST(CTeXmlReaderEntrada, AFailureKeepsEverythingReadBeforeIt)
{
    // The protocol is read before the document, whose ide then fails.
    TCTe c;
    // This ide has natOp but no tpCTe, procEmi or modal, so it fails at modal after natOp and CFOP
    // are set.
    const QString semModal = QStringLiteral("<ide><CFOP>5353</CFOP><mod>57</mod><serie>1</serie><natOp>FRETE</natOp>"
                                            "<tpImp>1</tpImp><tpEmis>1</tpEmis><tpAmb>2</tpAmb></ide>");
    // The message ends with ": " and no value, because modal is absent rather than wrong. The
    // protocol comes first inside cteProc.
    EXPECT_EQ(falha(c, processado(QStringLiteral("cteProc"), protocolo(QString()) + documento(semModal))),
              QStringLiteral("Valor string inválido para TModal: "));
    // cStat 100 shows the protocol was read and kept despite the document's failure.
    EXPECT_EQ(c.protCTe.cStat, 100);
    EXPECT_EQ(c.infCte.Id, QStringLiteral("CTe") + chave);
    EXPECT_EQ(c.ide.natOp, QStringLiteral("FRETE"));
    EXPECT_EQ(c.ide.CFOP, 5353);
}

// ---------------------------------------------------------------- kind

TEST(CTeXmlReaderTipo, TheKindFollowsTpCTeThenModAndReadsOnlyItsOwnGroups)
{
    // One body holding a group of each kind; each kind reads its own.
    const QString grupos = QStringLiteral(
        "<rem><CNPJ>11444777000161</CNPJ><xNome>REM</xNome></rem>"
        "<toma><CNPJ>22333444000172</CNPJ><xNome>TOMA</xNome></toma>"
        "<vPrest><vTPrest>10.00</vTPrest><vRec>10.00</vRec></vPrest>"
        "<detGTV><qCarga>1.0000</qCarga></detGTV>"
        "<det><vPrest>5.00</vPrest></det>"
        "<infCTeNorm><refCTeCanc>CANC</refCTeCanc></infCTeNorm>"
        "<infCteAnu><chCte>ANU</chCte><dEmi>2024-03-01</dEmi></infCteAnu>");
    // The four kinds the reader chooses between, as the table below maps them.
    enum Tipo { CTe, OS, GTVe, Simp };
    // tpCTe 4 gives GTVe whatever mod is (57, 64, 67). tpCTe 5 or 6 gives Simp. Otherwise mod 64
    // or 67 gives OS and 57 gives CTe; an unknown tpCTe of 9 still goes by mod.
    const struct
    {
        const char *mod;
        const char *tpCTe;
        Tipo tipo;
    } casos[] = {
        {"57", "0", CTe},  {"57", "2", CTe},  {"57", "4", GTVe}, {"64", "4", GTVe}, {"67", "4", GTVe},
        {"57", "5", Simp}, {"57", "6", Simp}, {"67", "0", OS},   {"64", "0", OS},   {"57", "9", CTe},
        {"67", "9", OS},
    };
    for (const auto &k : casos) {
        TCTe c;
        // The preset shows whether infCteAnu was read: only the CTe kind replaces it with "ANU".
        c.infCteAnu.chCte = QStringLiteral("ANTES");
        // Every group sits beside ide in the same body, so the result depends only on the kind.
        lerEm(c, documento(ide(QString(), QLatin1StringView(k.mod), QLatin1StringView(k.tpCTe)) + grupos));
        const std::string caso = std::string("mod ") + k.mod + ", tpCTe " + k.tpCTe;
        // rem is read for CTe and GTVe, toma for OS and Simp, vPrest and infCTeNorm for CTe and
        // OS, detGTV only for GTVe, and det only for Simp (one item).
        EXPECT_EQ(c.rem.xNome == QStringLiteral("REM"), k.tipo == CTe || k.tipo == GTVe) << caso;
        EXPECT_EQ(c.toma.xNome == QStringLiteral("TOMA"), k.tipo == OS || k.tipo == Simp) << caso;
        EXPECT_EQ(c.vPrest.vTPrest == kv::DecimalFixo(10), k.tipo == CTe || k.tipo == OS) << caso;
        EXPECT_EQ(c.infCTeNorm.refCTeCanc == QStringLiteral("CANC"), k.tipo == CTe || k.tipo == OS) << caso;
        EXPECT_EQ(c.detGTV.qCarga == 1.0, k.tipo == GTVe) << caso;
        EXPECT_EQ(c.det.Count(), k.tipo == Simp ? 1 : 0) << caso;
        EXPECT_EQ(c.infCteAnu.chCte, k.tipo == CTe ? QStringLiteral("ANU") : QStringLiteral("ANTES")) << caso;
    }
}

// ---------------------------------------------------------------- ide

TEST(CTeXmlReaderIde, NumbersCodesAndFlagsOfTheIdentification)
{
    using Verifica = std::function<void(const TIde &)>;
    // Each case carries a lambda that checks the read TIde. SCOPED_TRACE names the case in any
    // failure.
    const struct
    {
        const char *caso;
        QString mais;
        Verifica verifica;
    } casos[] = {
        {"empty cMunIni reads 0, a dotted cMunFim its digits",
         QStringLiteral("<cMunIni></cMunIni><cMunFim>35.03208</cMunFim><cMunEnv>x3550308</cMunEnv>"),
         [](const TIde &i) {
             // An empty cMunIni reads 0. Non-digits are dropped: "35.03208" gives 3503208 and
             // "x3550308" gives 3550308.
             EXPECT_EQ(i.cMunIni, 0);
             EXPECT_EQ(i.cMunFim, 3503208);
             EXPECT_EQ(i.cMunEnv, 3550308);
         }},
        {"indGlobalizado 1", QStringLiteral("<indGlobalizado>1</indGlobalizado>"),
         [](const TIde &i) { EXPECT_EQ(i.indGlobalizado, indSim); }},
        {"indGlobalizado 0", QStringLiteral("<indGlobalizado>0</indGlobalizado>"),
         [](const TIde &i) { EXPECT_EQ(i.indGlobalizado, indNao); }},
        {"indGlobalizado true", QStringLiteral("<indGlobalizado>true</indGlobalizado>"),
         [](const TIde &i) { EXPECT_EQ(i.indGlobalizado, indNao); }},
        {"absent indGlobalizado", QString(), [](const TIde &i) { EXPECT_EQ(i.indGlobalizado, indNao); }},
        {"absent retira and indIEToma stay, absent tpServ is normal", QString(),
         [](const TIde &i) {
             // Presets from the loop survive when the elements are absent, while an absent tpServ
             // is set to tsNormal.
             EXPECT_EQ(i.retira, rtNao);
             EXPECT_EQ(i.indIEToma, ie9);
             EXPECT_EQ(i.tpServ, tsNormal);
         }},
        {"unknown tpServ and tpCTe are their first values", QStringLiteral("<tpServ>5</tpServ>"),
         [](const TIde &i) {
             // tpServ 5 is unknown and falls back to tsNormal instead of raising, unlike
             // indIEToma.
             EXPECT_EQ(i.tpServ, tsNormal);
             EXPECT_EQ(i.tpCTe, tcNormal);
         }},
        {"toma3 with 0 and toma4 with 4 end both 4",
         QStringLiteral("<toma3><toma>0</toma></toma3><toma4><toma>4</toma><CPF>12345678909</CPF>"
                        "<xNome>TOMADOR</xNome></toma4>"),
         [](const TIde &i) {
             // With both groups present, toma3 also ends with toma4's value 4. toma4's CPF lands
             // in CNPJCPF.
             EXPECT_EQ(i.toma3.toma, tmOutros);
             EXPECT_EQ(i.toma4.toma, tmOutros);
             EXPECT_EQ(i.toma4.CNPJCPF, QStringLiteral("12345678909"));
         }},
        {"toma03 of layout 2.00", QStringLiteral("<toma03><toma>3</toma></toma03>"),
         [](const TIde &i) { EXPECT_EQ(i.toma3.toma, tmDestinatario); }},
        {"gCompraGov with absent codes and a prefixed list element",
         QStringLiteral("<gCompraGov><pRedutor>2,5</pRedutor><refDFeAnt>K1</refDFeAnt>"
                        "<x:refDFeAnt xmlns:x=\"urn:x\">K2</x:refDFeAnt></gCompraGov>"),
         [](const TIde &i) {
             // Absent tpEnteGov and tpOperGov read as their Nenhum values. pRedutor accepts a
             // comma, so "2,5" gives 2.5. refDFeAnt collects the prefixed element too, giving two
             // items.
             EXPECT_EQ(i.gCompraGov.tpEnteGov, tegNenhum);
             EXPECT_EQ(i.gCompraGov.tpOperGov, togNenhum);
             EXPECT_DOUBLE_EQ(i.gCompraGov.pRedutor, 2.5);
             ASSERT_EQ(i.gCompraGov.refDFeAnt.Count(), 2);
             EXPECT_EQ(i.gCompraGov.refDFeAnt[1]->refDFeAnt, QStringLiteral("K2"));
         }},
    };
    for (const auto &k : casos) {
        TCTe c;
        // Presets that cases check as kept when their elements are absent.
        c.ide.retira = rtNao;
        c.ide.indIEToma = ie9;
        lerEm(c, documento(ide(k.mais)));
        SCOPED_TRACE(k.caso);
        k.verifica(c.ide);
    }
}

TEST(CTeXmlReaderIde, MissingOrMalformedRequiredValuesRaise)
{
    // The codes that follow serie in ide(), reused by cases that vary CFOP or mod.
    const QString base = QStringLiteral("<tpImp>1</tpImp><tpEmis>1</tpEmis><tpAmb>2</tpAmb><modal>01</modal>");
    // Required values raise: absent modal or tpAmb gives the enum's message with an empty value.
    // Empty and absent CFOP give the same message. An unknown indIEToma is refused instead of
    // falling back.
    const struct
    {
        const char *caso;
        QString ide;
        QString mensagem;
    } casos[] = {
        {"no modal",
         QStringLiteral("<ide><CFOP>1</CFOP><mod>57</mod><serie>1</serie><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                        "<tpAmb>2</tpAmb></ide>"),
         QStringLiteral("Valor string inválido para TModal: ")},
        {"no tpAmb",
         QStringLiteral("<ide><CFOP>1</CFOP><mod>57</mod><serie>1</serie><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                        "<modal>01</modal></ide>"),
         QStringLiteral("Valor string inválido para TRURoTipoAmbiente: ")},
        {"empty CFOP", QStringLiteral("<ide><CFOP></CFOP><mod>57</mod><serie>1</serie>") + base + QStringLiteral("</ide>"),
         QStringLiteral("'' is not a valid integer value")},
        {"absent CFOP", QStringLiteral("<ide><mod>57</mod><serie>1</serie>") + base + QStringLiteral("</ide>"),
         QStringLiteral("'' is not a valid integer value")},
        {"mod that is no number", QStringLiteral("<ide><CFOP>1</CFOP><mod>5x</mod><serie>1</serie>") + base +
                                      QStringLiteral("</ide>"),
         QStringLiteral("'5x' is not a valid integer value")},
        {"unknown indIEToma", ide(QStringLiteral("<indIEToma>3</indIEToma>")),
         QStringLiteral("Valor string inválido para TindIEDest: 3")},
    };
    for (const auto &k : casos)
        EXPECT_EQ(falha(documento(k.ide)), k.mensagem) << k.caso;
}

// ---------------------------------------------------------------- complement

TEST(CTeXmlReaderCompl, DeliveryTypesComeFromTheGroupsPresent)
{
    // TipoData and TipoHora come from which child groups are present, not from the tpPer or tpHor
    // values: semData with tpPer 0 still gives tdSemData.
    const struct
    {
        const char *caso;
        QString entrega;
        TtpPer tipoData;
        TtpHor tipoHora;
    } casos[] = {
        {"none", QStringLiteral("<Entrega/>"), tdNaoInformado, thNaoInformado},
        {"date only", QStringLiteral("<Entrega><semData><tpPer>0</tpPer></semData></Entrega>"), tdSemData, thNaoInformado},
        {"comData with period kind 2, noInter",
         QStringLiteral("<Entrega><comData><tpPer>2</tpPer><dProg>2024-05-10</dProg></comData>"
                        "<noInter><tpHor>4</tpHor><hIni>08:00:00</hIni><hFim>12:00:00</hFim></noInter></Entrega>"),
         tdNaData, thNoIntervalo},
        {"noPeriodo, comHora",
         QStringLiteral("<Entrega><noPeriodo><tpPer>4</tpPer><dIni>2024-05-01</dIni><dFim>2024-05-03</dFim></noPeriodo>"
                        "<comHora><tpHor>3</tpHor><hProg>14:30:00</hProg></comHora></Entrega>"),
         tdNoPeriodo, thNoHorario},
        {"semHora only", QStringLiteral("<Entrega><semHora><tpHor>0</tpHor></semHora></Entrega>"), tdNaoInformado,
         thSemHorario},
    };
    // Entrega sits inside compl after the standard ide.
    for (const auto &k : casos) {
        TCTe c;
        lerEm(c, documento(ide() + QStringLiteral("<compl>") + k.entrega + QStringLiteral("</compl>")));
        EXPECT_EQ(c.compl_.Entrega.TipoData, k.tipoData) << k.caso;
        EXPECT_EQ(c.compl_.Entrega.TipoHora, k.tipoHora) << k.caso;
    }

    TCTe c;
    // Case 2 is read again to check its fields beside the derived types.
    lerEm(c, documento(ide() + QStringLiteral("<compl>") + casos[2].entrega + QStringLiteral("</compl>")));
    const TEntrega &e = c.compl_.Entrega;
    // comData.tpPer keeps the written 2 (tdAteData) while TipoData, taken from the group, is
    // tdNaData.
    EXPECT_EQ(e.comData.tpPer, tdAteData);
    EXPECT_EQ(e.comData.dProg.date(), QDate(2024, 5, 10));
    EXPECT_EQ(e.noInter.tpHor, thNoIntervalo);
    EXPECT_EQ(e.noInter.hIni.time(), QTime(8, 0));
    EXPECT_EQ(e.noInter.hFim.time(), QTime(12, 0));
    // Times are stored as date-times whose date is kv::dataZero().
    EXPECT_EQ(e.noInter.hIni.date(), kv::dataZero());
}

TEST(CTeXmlReaderCompl, ObservationsKeepTheirFieldNameAsWrittenAndAnAbsentGroupLeavesTheComplement)
{
    // With no compl element, the preset xObs survives the read.
    TCTe c;
    c.compl_.xObs = QStringLiteral("ANTES");
    lerEm(c, documento(ide()));
    EXPECT_EQ(c.compl_.xObs, QStringLiteral("ANTES"));

    // The same TCTe is read again, now with a compl holding two ObsCont entries.
    lerEm(c, documento(ide() + QStringLiteral("<compl><ObsCont><xTexto>SEM CAMPO</xTexto></ObsCont>"
                                              "<ObsCont xCampo=\" A &amp; B \"><xTexto> T </xTexto></ObsCont></compl>")));
    // ASSERT stops the test before indexing if the count is wrong.
    ASSERT_EQ(c.compl_.ObsCont.Count(), 2);
    // ObsCont with no xCampo attribute gives an empty field.
    EXPECT_EQ(c.compl_.ObsCont[0]->xCampo, QString());
    EXPECT_EQ(c.compl_.ObsCont[0]->xTexto, QStringLiteral("SEM CAMPO"));
    // The attribute value is unescaped but not trimmed, while xTexto " T " is trimmed to "T".
    EXPECT_EQ(c.compl_.ObsCont[1]->xCampo, QStringLiteral(" A & B "));
    EXPECT_EQ(c.compl_.ObsCont[1]->xTexto, QStringLiteral("T"));
    // A present group assigns every field, an absent child emptying it.
    EXPECT_EQ(c.compl_.xObs, QString());
}

// ---------------------------------------------------------------- parties and the root's groups

TEST(CTeXmlReaderPartes, AnIssuerWithACpfKeepsItAndTheTakerReadsItsCodesOnlyWhenPresent)
{
    TCTe c;
    lerEm(c, documento(ide() + QStringLiteral("<emit><CNPJ></CNPJ><CPF>12345678909</CPF><xNome>AUTONOMO</xNome>"
                                              "<enderEmit><cMun>35.03208</cMun></enderEmit></emit>")));
    // An empty CNPJ gives way to the CPF, which is stored in the CNPJ field.
    EXPECT_EQ(c.emit_.CNPJ, QStringLiteral("12345678909"));
    // cMun drops its dot: "35.03208" gives 3503208.
    EXPECT_EQ(c.emit_.enderEmit.cMun, 3503208);
    // An absent CRT reads as crtNenhum.
    EXPECT_EQ(c.emit_.CRT, crtNenhum);

    TCTe os;
    // Presets for the taker's codes, which this toma group does not contain.
    os.toma.toma = tmExpedidor;
    os.toma.indIEToma = ie2;
    // mod 67 makes the document an OS, so the root's toma group is read.
    lerEm(os, documento(ide(QString(), QStringLiteral("67")) + QStringLiteral("<toma><CNPJ>22333444000172</CNPJ></toma>")));
    EXPECT_EQ(os.toma.CNPJCPF, QStringLiteral("22333444000172"));
    EXPECT_EQ(os.toma.toma, tmExpedidor);
    EXPECT_EQ(os.toma.indIEToma, ie2);
}

TEST(CTeXmlReaderPgtoVinc, PaymentsAreFoundByWholeNameAndANumberlessPaymentRaises)
{
    // Attribute values are trimmed: " 7 " gives nPag 7 and " T " gives "T". The prefixed x:pgto is
    // not taken as a payment.
    const QString pgto = QStringLiteral("<pgtoVinc><pgto nPag=\" 7 \" idTransacao=\" T \"><tpMeioPgto>03</tpMeioPgto>"
                                        "</pgto><x:pgto xmlns:x=\"urn:x\" nPag=\"8\"/></pgtoVinc>");
    TCTe c;
    lerEm(c, documento(ide() + pgto));
    // Only the unprefixed pgto counts, hence one item.
    ASSERT_EQ(c.pgtoVinc.pgto.Count(), 1);
    EXPECT_EQ(c.pgtoVinc.pgto[0]->nPag, 7);
    EXPECT_EQ(c.pgtoVinc.pgto[0]->idTransacao, QStringLiteral("T"));
    EXPECT_EQ(c.pgtoVinc.pgto[0]->tpMeioPgto, QStringLiteral("03"));

    // A pgto with no nPag raises the integer conversion message for an empty value.
    EXPECT_EQ(falha(documento(ide() + QStringLiteral("<pgtoVinc><pgto/></pgtoVinc>"))),
              QStringLiteral("'' is not a valid integer value"));
    EXPECT_EQ(falha(documento(ide() + QStringLiteral("<pgtoVinc><pgto nPag=\"um\"/></pgtoVinc>"))),
              QStringLiteral("'um' is not a valid integer value"));
    // A prefixed pgtoVinc is not the group.
    TCTe p;
    // The inner pgto has no nPag and would raise if read, yet this read returns normally with no
    // payments.
    lerEm(p, documento(ide() + QStringLiteral("<x:pgtoVinc xmlns:x=\"urn:x\"><pgto/></x:pgtoVinc>")));
    EXPECT_EQ(p.pgtoVinc.pgto.Count(), 0);
}

TEST(CTeXmlReaderSupl, TheQrCodeIsStoredWithoutItsCdataMarkers)
{
    const struct
    {
        const char *caso;
        QString qr;
        QString guardado;
    } casos[] = {
        {"CDATA section", QStringLiteral("<![CDATA[https://x/qr?a=1&b=2]]>"), QStringLiteral("https://x/qr?a=1&b=2")},
        {"markers as escaped text", QStringLiteral("&lt;![CDATA[https://x/qr]]&gt;"), QStringLiteral("https://x/qr")},
        {"only the first of each", QStringLiteral("&lt;![CDATA[a]]&gt;&lt;![CDATA[b]]&gt;"),
         QStringLiteral("a<![CDATA[b]]>")},
        {"plain text", QStringLiteral("https://x/qr?a=1&amp;b=2"), QStringLiteral("https://x/qr?a=1&b=2")},
    };
    for (const auto &k : casos) {
        TCTe c;
        lerEm(c, documento(ide(), QStringLiteral("4.00"), QStringLiteral("CTe"),
                           QStringLiteral("<infCTeSupl><qrCodCTe>") + k.qr + QStringLiteral("</qrCodCTe></infCTeSupl>")));
        EXPECT_EQ(c.infCTeSupl.qrCodCTe, k.guardado) << k.caso;
    }
}

TEST(CTeXmlReaderAssinatura, TheSignatureIsReadFromTheDocumentAndItsMissingPartsLeaveTheirFields)
{
    // The %2 slot is left empty here, so this signature has no KeyInfo.
    const QString completa = QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#CTe%1\">"
        "<DigestValue>DIG</DigestValue></Reference></SignedInfo><SignatureValue>SIG</SignatureValue>%2</Signature>");
    TCTe c;
    // With no KeyInfo in the first signature, this preset certificate survives.
    c.Signature.X509Certificate = QStringLiteral("ANTES");
    lerEm(c, documento(ide(), QStringLiteral("4.00"), QStringLiteral("CTe"), completa.arg(chave, QString())));
    EXPECT_EQ(c.Signature.URI, QStringLiteral("#CTe") + chave);
    EXPECT_EQ(c.Signature.DigestValue, QStringLiteral("DIG"));
    EXPECT_EQ(c.Signature.SignatureValue, QStringLiteral("SIG"));
    EXPECT_EQ(c.Signature.X509Certificate, QStringLiteral("ANTES"));

    // Read again into the same TCTe: this signature has no SignedInfo and no xmldsig namespace of
    // its own, yet its SignatureValue and certificate are taken.
    lerEm(c, documento(ide(), QStringLiteral("4.00"), QStringLiteral("CTe"),
                       QStringLiteral("<Signature><SignatureValue>OUTRA</SignatureValue><KeyInfo><X509Data>"
                                      "<X509Certificate>CERT</X509Certificate></X509Data></KeyInfo></Signature>")));
    // URI and DigestValue keep the first read's values because this signature lacks them.
    EXPECT_EQ(c.Signature.URI, QStringLiteral("#CTe") + chave);
    EXPECT_EQ(c.Signature.DigestValue, QStringLiteral("DIG"));
    EXPECT_EQ(c.Signature.SignatureValue, QStringLiteral("OUTRA"));
    EXPECT_EQ(c.Signature.X509Certificate, QStringLiteral("CERT"));

    // A signature beside the document in the processed form is not the
    // document's.
    TCTe p;
    // The signature is a sibling of CTe inside cteProc, not inside the document element.
    lerEm(p, processado(QStringLiteral("cteProc"), documento(ide()) + completa.arg(QStringLiteral("X"), QString())));
    EXPECT_EQ(p.Signature.URI, QString());
}

TEST(CTeXmlReaderProtocolo, TheProtocolIsReadFirstWithItsMessageFromInfProtOrInfFisco)
{
    const QString doc = documento(ide());
    const struct
    {
        const char *caso;
        QString protocolo;
        int cMsg;
        QString xMsg;
    } casos[] = {
        {"message in infFisco", protocolo(QString(), QStringLiteral("<infFisco><cMsg>307</cMsg><xMsg>A &amp; B</xMsg></infFisco>")),
         307, QStringLiteral("A & B")},
        {"message in infProt wins",
         protocolo(QStringLiteral("<cMsg>12</cMsg><xMsg>DE DENTRO</xMsg>"),
                   QStringLiteral("<infFisco><cMsg>307</cMsg><xMsg>DE FORA</xMsg></infFisco>")),
         12, QStringLiteral("DE DENTRO")},
        {"no message", protocolo(QString()), 0, QString()},
    };
    for (const auto &k : casos) {
        TCTe c;
        // Presets that the "no message" case shows are overwritten with 0 and an empty text.
        c.protCTe.cMsg = 99;
        c.protCTe.xMsg = QStringLiteral("ANTES");
        lerEm(c, processado(QStringLiteral("cteProc"), doc + k.protocolo));
        SCOPED_TRACE(k.caso);
        EXPECT_EQ(c.protCTe.cStat, 100);
        EXPECT_EQ(c.protCTe.tpAmb, taHomologacao);
        EXPECT_EQ(c.protCTe.chCTe, chave);
        EXPECT_EQ(c.protCTe.nProt, QStringLiteral("135240000000001"));
        EXPECT_EQ(c.protCTe.dhRecbto, QDateTime(QDate(2024, 3, 15), QTime(10, 21)));
        // Id and versao come from the attributes of infProt and protCTe.
        EXPECT_EQ(c.protCTe.Id, QStringLiteral("CTe135240000000001"));
        EXPECT_EQ(c.protCTe.versao, QStringLiteral("4.00"));
        EXPECT_EQ(c.protCTe.cMsg, k.cMsg);
        EXPECT_EQ(c.protCTe.xMsg, k.xMsg);
    }

    // Without protCTe or infProt, and in a bare document, the protocol stays.
    for (const QString &xml : {processado(QStringLiteral("cteProc"), doc),
                               processado(QStringLiteral("cteProc"), doc + QStringLiteral("<protCTe/>")), doc}) {
        TCTe c;
        c.protCTe.nProt = QStringLiteral("ANTES");
        lerEm(c, xml);
        EXPECT_EQ(c.protCTe.nProt, QStringLiteral("ANTES"));
    }
    // A protocol of another key does not make the document authorised: the
    // file is refused, naming both keys.
    const QString outra = QStringLiteral("35240311222333000181570010000009991123456780");
    for (const char *raiz : {"cteProc", "cteOSProc"}) {
        // Each processed root needs its own document element: CTe under cteProc, CTeOS under
        // cteOSProc.
        const QString elemento = QLatin1StringView(raiz) == u"cteProc" ? QStringLiteral("CTe") : QStringLiteral("CTeOS");
        TCTe c;
        // The message names the protocol's key first, then the document's key.
        EXPECT_EQ(falha(c, processado(QLatin1StringView(raiz),
                                      documento(ide(), QStringLiteral("4.00"), elemento) +
                                          QString(protocolo(QString())).replace(chave, outra))),
                  QStringLiteral("Arquivo Xml incorreto: o protocolo de autorização é da chave %1, não da chave do "
                                 "CT-e %2.")
                      .arg(outra, chave))
            << raiz;
    }

    // Each processed root wraps its own document element.
    for (const auto &[raiz, elemento] : {std::pair{"cteOSProc", "CTeOS"}, std::pair{"GTVeProc", "GTVe"},
                                         std::pair{"cteSimpProc", "CTeSimp"}}) {
        // With the protocol first, cStat and CFOP together show that both the protocol and the
        // wrapped document were read.
        TCTe c;
        lerEm(c, processado(QLatin1StringView(raiz),
                            protocolo(QString()) + documento(ide(), QStringLiteral("4.00"), QLatin1StringView(elemento))));
        EXPECT_EQ(c.protCTe.cStat, 100) << raiz;
        EXPECT_EQ(c.ide.CFOP, 5353) << raiz;
    }
}

} // namespace
