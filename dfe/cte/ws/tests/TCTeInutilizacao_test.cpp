// CT-e number voiding against the local TLS server: the Id of the range and
// the files it names, the justification's bounds and escaping, the answers
// that keep the processed voiding, and layout 4.00 where nothing is sent.

#include "ServicoCTeTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/messages/TinutCTe.h"
#include "dfe/cte/ws/TCTeInutilizacao.h"

#include <QDirIterator>
#include <QRegularExpression>

using namespace cteservico;

namespace {

// SOAP action under which every voiding answer is queued.
const QString acaoInu = wsdl + QStringLiteral("CteInutilizacao/cteInutilizacaoCT");
const QString cnpj = QStringLiteral("11222333000181");
// "ID", state 35, the CNPJ, model 57, series 001 and numbers 10 to 12.
const QString idFaixa = QStringLiteral("ID35") + cnpj + QStringLiteral("57001000000010000000012");

// Builds an answer for numbers 10 to 12 of series 1, model 57, year 25 and this CNPJ, with a fixed
// nProt. cStat also goes into xMotivo as "Inutilizacao <cStat>", which lets the tests check Msg.
// The last test sends requests for other ranges against this same answer.
QByteArray respostaInutilizacao(int cStat)
{
    return envelopeResposta(wsdl + QStringLiteral("CteInutilizacao"),
                            QStringLiteral("<retInutCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<infInut><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Inutilizacao ") +
                                QString::number(cStat) +
                                QStringLiteral("</xMotivo><cUF>35</cUF><ano>25</ano><CNPJ>") + cnpj +
                                QStringLiteral("</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni>"
                                               "<nCTFin>12</nCTFin><dhRecbto>2025-03-16T09:00:05-03:00</dhRecbto>"
                                               "<nProt>135250000000777</nProt></infInut></retInutCTe>"),
                            QStringLiteral("cteInutilizacaoCTResult"));
}

// Returns only the file names, sorted, of the XML files found under pasta and its subfolders.
// Comparisons therefore ignore the folder layout and the order in which files were found.
QStringList arquivosSob(const QString &pasta)
{
    QStringList r;
    QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(QFileInfo(it.next()).fileName());
    r.sort();
    return r;
}

class InutilizacaoCTe : public ServicoCTeTeste
{
protected:
    void SetUp() override
    {
        // Only the SP voiding entry is configured. Layout 3.00 is set because layout 4.00 refuses
        // voiding, as the second test checks.
        prepararComponente(QStringLiteral("[CTe_SP_H]\nCTeInutilizacao_3.00=") + url(QStringLiteral("/inu")) +
                           QLatin1Char('\n'));
        c->conf()->GetGeral()->SetVersaoDF(ve300);
        // Salvar turns on the request and reply files, and PathInu receives the processed voiding.
        c->conf()->Geral()->Salvar = true;
        c->conf()->GetArquivos()->PathInu = c->pasta.path() + QStringLiteral("/inu");
        inu().CNPJ = cnpj;
        inu().Modelo = 57;
        inu().Serie = 1;
        inu().Ano = 2025;
        inu().NumeroInicial = 10;
        inu().NumeroFinal = 12;
        // The justification has &, < and > so that the signed request must show them escaped once
        // and the reader must return them unchanged.
        inu().SetJustificativa(QStringLiteral("Numeracao & <pulada> pelo sistema"));
    }

    TCTeInutilizacao &inu() { return ws->Inutilizacao(); }
};

TEST_F(InutilizacaoCTe, TheAnswerDecidesWhatIsKept)
{
    // The expected Id has 41 characters: 2 for "ID", 2 for the state, 14 for the CNPJ, 2 for the
    // model, 3 for the series, and 9 each for the first and last number.
    ASSERT_EQ(idFaixa.size(), 41);
    // Each case gives the answer's cStat, what Executar must return, and whether the processed
    // voiding is kept.
    const struct
    {
        int cStat;
        bool resultado;
        bool processado;
    } casos[] = {
        {102, true, true},
        // Voided before: kept all the same, though not a new voiding.
        {682, false, true},
        {241, false, false},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.cStat);
        // The folder is emptied on each pass, so the listing shows only what this answer produced.
        QDir(c->pasta.path() + QStringLiteral("/inu")).removeRecursively();
        servidor->enfileirar(acaoInu, respostaInutilizacao(k.cStat));
        EXPECT_EQ(inu().Executar(), k.resultado) << inu().Msg().toStdString();
        EXPECT_EQ(inu().ID, idFaixa);
        // Msg is the answer's xMotivo in every case, whether the voiding succeeded or not.
        EXPECT_EQ(inu().Msg(), QStringLiteral("Inutilizacao ") + QString::number(k.cStat));
        // The processed file is named by the Id without "ID" followed by -procInutCTe.xml.
        const QString nome = idFaixa.mid(2) + QStringLiteral("-procInutCTe.xml");
        if (k.processado) {
            EXPECT_TRUE(inu().NomeArquivo.endsWith(QLatin1Char('/') + nome)) << inu().NomeArquivo.toStdString();
            EXPECT_EQ(arquivosSob(c->pasta.path() + QStringLiteral("/inu")), QStringList{nome});
            EXPECT_TRUE(inu().XML_ProcInutCTe.startsWith(
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" "
                               "xmlns=\"http://www.portalfiscal.inf.br/cte\"><inutCTe ")));
            EXPECT_TRUE(inu().XML_ProcInutCTe.endsWith(QStringLiteral("</retInutCTe></ProcInutCTe>")));
        } else {
            EXPECT_TRUE(inu().XML_ProcInutCTe.isEmpty());
            EXPECT_TRUE(arquivosSob(c->pasta.path() + QStringLiteral("/inu")).isEmpty());
        }
    }
    // The last pass answered 241. Its reply carries an nProt, yet Protocolo stays empty and cStat
    // holds 241.
    EXPECT_EQ(inu().Protocolo, QString());
    EXPECT_EQ(inu().cStat, 241);

    // The request and reply files are named by the Id's 39 digits.
    const QStringList salvos = arquivos();
    // These names come from the same 39 digits, with the -ped-inu and -inu suffixes.
    EXPECT_TRUE(salvos.contains(idFaixa.mid(2) + QStringLiteral("-ped-inu.xml"))) << salvos.join(u' ').toStdString();
    EXPECT_TRUE(salvos.contains(idFaixa.mid(2) + QStringLiteral("-inu.xml")));

    // The signed request: the year with two digits, the justification
    // escaped once, and read back unchanged.
    ASSERT_EQ(pedidos().size(), 3);
    // There are three requests, one per case; the first is inspected.
    EXPECT_EQ(acao(0), acaoInu);
    // The match is greedy and needs the signed inutCTe to sit on one line of the envelope.
    const QString pedido = QRegularExpression(QStringLiteral("<inutCTe .*</inutCTe>")).match(corpo(0)).captured(0);
    // The year 2025 appears as 25, the Id is the 41-character range, and the justification is
    // escaped once. The signature follows infInut directly.
    EXPECT_TRUE(pedido.startsWith(QStringLiteral("<inutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
                                                 "<infInut Id=\"") + idFaixa + QStringLiteral("\"><tpAmb>2</tpAmb>"
                                                 "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>25</ano><CNPJ>") + cnpj +
                                  QStringLiteral("</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>12</nCTFin>"
                                                 "<xJust>Numeracao &amp; &lt;pulada&gt; pelo sistema</xJust></infInut>"
                                                 "<Signature")))
        << pedido.toStdString();
    // The sent request is fed through the TRetInutCTe reader. Getting back the original text shows
    // the escaping happened exactly once.
    TRetInutCTe lido;
    lido.Leitor.Arquivo = pedido;
    ASSERT_TRUE(lido.LerXml());
    EXPECT_EQ(lido.xJust, QStringLiteral("Numeracao & <pulada> pelo sistema"));
    QString saida;
    // xmlsec1 verifies the signature over infInut in the request as it was sent.
    EXPECT_TRUE(certteste::xmlsecAceita(pedido, QStringLiteral("infInut"), &saida)) << saida.toStdString();
}

TEST_F(InutilizacaoCTe, JustificationYearAndLayoutAreCheckedBeforeAnythingIsSent)
{
    // A nullptr error marks an accepted justification. After trimming, "14 caracteres." has 14
    // characters and is refused, while "15 caracteres.." has 15 and is accepted.
    const struct
    {
        const char *texto;
        const char *erro;
    } justificativas[] = {
        {"   ", "Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico"},
        {"  14 caracteres.  ", "A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter no "
                             "minimo 15 caracteres"},
        {" 15 caracteres.. ", nullptr},
    };
    for (const auto &j : justificativas) {
        SCOPED_TRACE(j.texto);
        try {
            inu().SetJustificativa(QString::fromUtf8(j.texto));
            // Reaching this line means nothing was thrown, which only an accepted case allows. The
            // stored text is the trimmed one.
            EXPECT_EQ(j.erro, nullptr);
            EXPECT_EQ(inu().Justificativa(), QString::fromUtf8(j.texto).trimmed());
        } catch (const ERURoDFeException &e) {
            // A throw is only allowed for a refused case. ASSERT stops the test if an accepted
            // text threw.
            ASSERT_NE(j.erro, nullptr);
            EXPECT_EQ(e.message(), QString::fromUtf8(j.erro));
        }
    }

    // The year is written with two digits however it is given.
    for (int ano : {2025, 25}) {
        // The message is built directly, with a CNPJ written with punctuation. For both 2025 and
        // 25 the Id still equals idFaixa and the XML shows <ano>25</ano>.
        TinutCTe inut;
        inut.cUF = 35;
        inut.ano = ano;
        inut.CNPJ = QStringLiteral("11.222.333/0001-81");
        inut.mod = 57;
        inut.serie = 1;
        inut.nCTIni = 10;
        inut.nCTFin = 12;
        inut.xJust = QStringLiteral("15 caracteres..");
        inut.versao = QStringLiteral("3.00");
        EXPECT_TRUE(inut.GerarXML()) << inut.Gerador.ListaDeAlertas.join(u' ').toStdString();
        EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<ano>25</ano>"))) << ano;
        EXPECT_EQ(inut.ID, idFaixa);
    }
    // A range that ends before it starts and a bad CNPJ are alerts.
    TinutCTe errado;
    // Here the range runs from 12 down to 10 and the CNPJ differs from the valid one in its last
    // digit. GerarXML fails with exactly two alerts.
    errado.cUF = 35;
    errado.ano = 25;
    errado.serie = 1;
    errado.CNPJ = QStringLiteral("11222333000182");
    errado.mod = 57;
    errado.nCTIni = 12;
    errado.nCTFin = 10;
    errado.xJust = QStringLiteral("15 caracteres..");
    EXPECT_FALSE(errado.GerarXML());
    EXPECT_EQ(errado.Gerador.ListaDeAlertas.size(), 2) << errado.Gerador.ListaDeAlertas.join(u'\n').toStdString();

    // A model that is no CT-e, and layout 4.00: refused, nothing sent.
    inu().Modelo = 55;
    // Model 55 throws before anything is sent.
    try {
        inu().Executar();
        ADD_FAILURE() << "model 55 accepted";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modelo Inválido: 55"));
    }
    inu().Modelo = 57;
    // With layout 4.00, Executar throws the discontinued-service message instead of sending.
    c->conf()->GetGeral()->SetVersaoDF(ve400);
    try {
        inu().Executar();
        ADD_FAILURE() << "voiding sent in 4.00";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
    }
    // Neither refusal sent a request or wrote a voiding file, and Status is back at 0.
    EXPECT_TRUE(pedidos().isEmpty());
    EXPECT_TRUE(arquivos().filter(QStringLiteral("inu")).isEmpty()) << arquivos().join(u' ').toStdString();
    EXPECT_EQ(c->cte.Status(), 0);
}

TEST_F(InutilizacaoCTe, AVoidingOfAnotherRangeIsNoVoidingOfThisOne)
{
    // The authority's answer speaks of numbers 10 to 12 of series 1.
    const struct
    {
        const char *caso;
        int serie;
        int inicial;
        int final_;
        const char *cnpj;
    } casos[] = {
        {"other first number", 1, 11, 12, "11222333000181"},
        {"other last number", 1, 10, 13, "11222333000181"},
        {"other series", 2, 10, 12, "11222333000181"},
        {"other issuer", 1, 10, 12, "11444777000161"},
    };
    // Each case changes exactly one field (the first number, the last number, the series or the
    // issuer) against the fixed answer.
    for (const auto &k : casos) {
        SCOPED_TRACE(k.caso);
        // The folder is emptied on each pass, so the emptiness check below is about this pass
        // only.
        QDir(c->pasta.path() + QStringLiteral("/inu")).removeRecursively();
        inu().Serie = k.serie;
        inu().NumeroInicial = k.inicial;
        inu().NumeroFinal = k.final_;
        inu().CNPJ = QString::fromLatin1(k.cnpj);
        servidor->enfileirar(acaoInu, respostaInutilizacao(102));
        // Executar returns false even though the answer says 102. The message describes the
        // answer's own range.
        EXPECT_FALSE(inu().Executar());
        EXPECT_TRUE(inu().Msg().startsWith(QStringLiteral("A resposta da inutilização é da faixa 10 a 12 da série 1 ")))
            << inu().Msg().toStdString();
        // The cancellation screen reads cStat 102 as the number voided.
        EXPECT_NE(inu().cStat, 102);
        // Nothing is kept from an answer for another range: no protocol, no processed XML and no
        // file.
        EXPECT_EQ(inu().Protocolo, QString());
        EXPECT_TRUE(inu().XML_ProcInutCTe.isEmpty());
        EXPECT_TRUE(arquivosSob(c->pasta.path() + QStringLiteral("/inu")).isEmpty());
    }
}

} // namespace
