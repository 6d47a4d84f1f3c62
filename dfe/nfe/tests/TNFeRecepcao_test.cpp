// The batch submission and the receipt polling against the local TLS
// server: the limits checked before anything is sent (batch size, request
// size, environment of the first note), the batch message, the receipt of an
// asynchronous answer, the number and spacing of the polls on a recording
// clock and the merge of the protocols into the notes.

#include "ServicoNFeTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/nfe/TNFeWebService.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TWebServices.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Exercises batch submission (TNFeRecepcao), receipt polling (TNFeRetRecepcao) and the single
// receipt query (TNFeRecibo) against a server that replays answers queued per SOAP action. Helpers
// build the authority's answers: a receipt for an asynchronous batch, a processed batch holding
// protNFe elements, or a synchronous answer with the protocol inline. retorno() sets the retries,
// the interval and the first wait, signs the notes and sets the shared receipt number. protocolo()
// copies a note's key and digest so that a protocol matches the note. Waits go to the recording
// clock, so tests compare the list of waits instead of sleeping.
const QString servicoAutorizacao4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4");
const QString acaoAutorizacao4 = servicoAutorizacao4 + QStringLiteral("/nfeAutorizacaoLote");

const QString servicoRetorno4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4");
const QString acaoRetorno4 = servicoRetorno4 + QStringLiteral("/nfeRetAutorizacaoLote");
// Serves both as the receipt the answers carry and as the receipt retorno() queries, so every
// answer names the queried batch.
const QString recibo = QStringLiteral("351000012345678");

// Holds one protNFe to embed. digVal must equal the note's signature digest for the merge to
// accept it while ValidarDigest is on.
struct ProtocoloTeste {
    QString chave;
    int cStat;
    QString xMotivo;
    QString digVal;
};

// Every protocol shares the same nProt, 135240000000001, which the merge tests read back.
QString protNFe(const ProtocoloTeste &p)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>") +
           p.chave +
           QStringLiteral("</chNFe><dhRecbto>2024-03-15T10:25:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
                          "<digVal>") +
           p.digVal + QStringLiteral("</digVal><cStat>") + QString::number(p.cStat) + QStringLiteral("</cStat><xMotivo>") +
           p.xMotivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

// The tests use cStat 105 for a batch still being processed and 104 with protocols for a processed
// one. The default empty list gives an answer with no protNFe.
QByteArray respostaRecibo(int cStat, const QList<ProtocoloTeste> &protocolos = {})
{
    QString prot;
    for (const ProtocoloTeste &p : protocolos)
        prot += protNFe(p);
    return envelopeResposta(
        servicoRetorno4,
        QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>") +
            recibo + QStringLiteral("</nRec><cStat>") + QString::number(cStat) +
            QStringLiteral("</cStat><xMotivo>Lote</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:25:00-03:00</dhRecbto>") +
            prot + QStringLiteral("</retConsReciNFe>"));
}

// The answer of a synchronous batch: the protocol itself, no receipt.
QByteArray respostaSincrona(const ProtocoloTeste &p)
{
    // cStat 104 with the protNFe inline and no infRec: the shape the send reports as Sincrono.
    return envelopeResposta(
        servicoAutorizacao4,
        QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat>"
                       "<xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto>") +
            protNFe(p) + QStringLiteral("</retEnviNFe>"));
}

// cStat 103 with a receipt and tMed 1. The parameter shadows the file-level recibo, so a test may
// pass any number.
QByteArray respostaLoteRecebido(const QString &recibo)
{
    return envelopeResposta(
        servicoAutorizacao4,
        QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                       "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><infRec><nRec>") +
            recibo + QStringLiteral("</nRec><tMed>1</tMed></infRec></retEnviNFe>"));
}

class RecepcaoLote : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        // Only the NF-e section has a receipt-query URL. The NFC-e section has authorization plus
        // the two QR-code URLs, which is all the synchronous NFC-e send uses.
        prepararComponente(QStringLiteral("[NFe_SP_H]\nNfeAutorizacao_4.00=%1\nNfeRetAutorizacao_4.00=%2\n"
                                          "[NFCe_SP_H]\nNfeAutorizacao_4.00=%1\nURL-QRCode=https://qr.local/qrcode\n"
                                          "URL-ConsultaNFCe=https://qr.local/consulta\n")
                               .arg(url(QStringLiteral("/sefaz/autorizacao")), url(QStringLiteral("/sefaz/retautorizacao"))));
    }

    TNFeRecepcao &enviar() { return c->nfe.WebServices().Enviar(); }

    // The receipt service on the recording clock, the notes signed so their
    // digests are known.
    TNFeRetRecepcao &retorno(int tentativas, unsigned intervalo = 1000, unsigned aguardar = 0)
    {
        // Retries, interval and first wait are set again on each call, so a second run in the same
        // test can change them.
        c->conf()->WebServices()->SetTentativas(tentativas);
        c->conf()->WebServices()->SetIntervaloTentativas(intervalo);
        c->conf()->WebServices()->AguardarConsultaRet = aguardar;
        c->nfe.NotasFiscais().Assinar();
        TNFeRetRecepcao &r = c->nfe.WebServices().Retorno();
        r.Recibo = recibo;
        return r;
    }
    ProtocoloTeste protocolo(int i, int cStat, const QString &xMotivo)
    {
        // Key and digest come from note i after signing, so a protocol built here passes the
        // digest check unless a test overwrites digVal.
        return {nota(i).ChaveNumerica(), cStat, xMotivo, nota(i).NFe().Signature.DigestValue};
    }
};

TEST_F(RecepcaoLote, RefusedBeforeAnyRequest)
{
    struct Caso {
        const char *nome;
        int notas;
        int modelo;
        TRURoTipoAmbiente ambiente;
        qsizetype loteExtra;
        QString mensagem;
    };
    // Each case breaks one limit: the one-NFC-e cap, the 50-NF-e cap, a first note whose
    // environment differs from the configured one, and a request over 500 Kbytes.
    const Caso casos[] = {
        {"two NFC-e", 2, 65, taHomologacao, 0,
         QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2")},
        {"51 NF-e", 51, 55, taHomologacao, 0,
         QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51")},
        {"first note of the other environment", 1, 55, taProducao, 0,
         QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                        "(Configuracoes.WebServices.Ambiente)")},
        {"request over 500 Kbytes", 1, 55, taHomologacao, 600 * 1024,
         QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        adicionarNotas(caso.notas, caso.modelo, caso.ambiente);
        // The batch number pads the request: 600 × 1024 = 614 400 '9' characters, beyond 500
        // Kbytes however a Kbyte is counted. The other cases use the short number 77.
        enviar().Lote = QString(caso.loteExtra, QLatin1Char('9'));
        if (caso.loteExtra == 0)
            enviar().Lote = QStringLiteral("77");
        try {
            enviar().Executar();
            ADD_FAILURE() << "no error";
        } catch (const ERURoDFeException &e) {
            // Uses startsWith because the size message goes on to state the actual size.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(caso.mensagem)) << e.what();
        }
        // The limits are checked before sending, so no request reaches the server.
        EXPECT_TRUE(pedidos().isEmpty());
        EXPECT_EQ(c->nfe.Status(), 0);
    }
}

TEST_F(RecepcaoLote, FiftyNFeGoAsOneAsynchronousBatch)
{
    // Fifty is exactly the NF-e limit, so all fifty notes go in one request.
    adicionarNotas(50);
    enviar().Lote = QStringLiteral("1234");
    servidor->enfileirar(acaoAutorizacao4, respostaLoteRecebido(QStringLiteral("351000012345678")));

    EXPECT_TRUE(enviar().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    const QString corpo = pedidos().at(0).value(QStringLiteral("corpo")).toString();
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("acao")).toString(), acaoAutorizacao4);
    // Layout 4.00 sends no SOAP header.
    EXPECT_FALSE(corpo.contains(QStringLiteral("Header")));
    // indSinc 0 marks the batch as asynchronous, so the answer is a receipt rather than protocols.
    EXPECT_TRUE(corpo.contains(QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                              "<idLote>1234</idLote><indSinc>0</indSinc><NFe")))
        << corpo.left(600).toStdString();
    EXPECT_EQ(corpo.count(QStringLiteral("<NFe ")), 50);
    EXPECT_EQ(corpo.count(QStringLiteral("</Signature>")), 50);
    // Each note goes in without its own XML declaration, which is only allowed at the start of a
    // document and so cannot appear inside enviNFe.
    EXPECT_FALSE(corpo.contains(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe")));

    // cStat, receipt, tMed and reason are all taken from the queued answer.
    EXPECT_EQ(enviar().cStat, 103);
    EXPECT_EQ(enviar().GetRecibo(), QStringLiteral("351000012345678"));
    EXPECT_EQ(enviar().TMed, 1);
    EXPECT_EQ(enviar().MensagemRetorno, QStringLiteral("Lote recebido com sucesso"));
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(RecepcaoLote, PollsWhileProcessingAtMostTentativasPlusOne)
{
    // The settings hold at least one retry (0 reads back as 5): one retry
    // means two queries.
    adicionarNotas(1);
    servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    EXPECT_FALSE(retorno(1).Executar());
    ASSERT_EQ(pedidos().size(), 2);
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("acao")).toString(), acaoRetorno4);
    EXPECT_TRUE(pedidos().at(0).value(QStringLiteral("corpo")).toString().contains(
        QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                       "<nRec>351000012345678</nRec></consReciNFe>")));
    // Two queries mean two waits. The first is AguardarConsultaRet, 0 here, and the second is the
    // 1000 ms interval.
    EXPECT_EQ(relogio.esperas, QList<int>({0, 1000}));

    // Still processing after every retry: false, the notes untouched; the
    // interval is never shorter than a second.
    relogio.esperas.clear();
    for (int i = 0; i < 3; ++i)
        servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    // Two retries make three more queries, 2 + 3 = 5 in all. The waits are the first wait of 500,
    // then the 200 interval raised to 1000 before each retry.
    EXPECT_FALSE(retorno(2, 200, 500).Executar());
    EXPECT_EQ(pedidos().size(), 5);
    EXPECT_EQ(relogio.esperas, QList<int>({500, 1000, 1000}));
    // The note gets no protocol, since no answer ever moved past 105.
    EXPECT_EQ(nota(0).CStatProtocolo(), 0);
    EXPECT_FALSE(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(RecepcaoLote, ProtocolsMergedOnceProcessed)
{
    adicionarNotas(2);
    // Up to five retries are allowed, but polling stops at the first answer that is no longer 105,
    // which is the third.
    TNFeRetRecepcao &r = retorno(5, 200);
    servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    servidor->enfileirar(acaoRetorno4,
                         respostaRecibo(104, {protocolo(0, 100, QStringLiteral("Autorizado o uso da NF-e")),
                                              protocolo(1, 302, QStringLiteral("Uso Denegado"))}));

    EXPECT_TRUE(r.Executar());
    EXPECT_EQ(pedidos().size(), 3);
    // The first wait is 0, then the 200 interval is raised to 1000 before each of the two later
    // queries.
    EXPECT_EQ(relogio.esperas, QList<int>({0, 1000, 1000}));

    // cStat 100 merges: the note counts as authorized, its XML and its saved file become nfeProc,
    // and that XML passes the procNFe schema.
    EXPECT_TRUE(nota(0).Autorizada());
    EXPECT_EQ(nota(0).NFe().procNFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_TRUE(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")));
    EXPECT_TRUE(lerArquivo(nota(0).CalcularNomeArquivoCompleto()).contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(errosDeSchema(nota(0).XMLOriginal, QStringLiteral("procNFe_v4.00.xsd")), QStringList());

    // The denied note gets its protocol data but keeps its XML and its
    // signed file.
    EXPECT_EQ(nota(1).CStatProtocolo(), 302);
    EXPECT_FALSE(nota(1).XMLOriginal.contains(QStringLiteral("<nfeProc")));
    EXPECT_FALSE(lerArquivo(nota(1).CalcularNomeArquivoCompleto()).contains(QStringLiteral("<nfeProc")));
    // The message lists each note that was not authorized by its 1-based position, cStat and
    // reason, so the note at index 1 prints as 2.
    EXPECT_EQ(r.MensagemRetorno, QStringLiteral("Nota(s) não confirmadas:\n2->302-Uso Denegado\n"));
    // The key and cStat reported are those of the authorized note, not the batch's 104.
    EXPECT_EQ(r.ChaveNFe, nota(0).ChaveNumerica());
    EXPECT_EQ(r.cStat, 100);
}

TEST_F(RecepcaoLote, DigestCheckedOnlyWhenAsked)
{
    adicionarNotas(1);
    // A single processed answer ends the polling at once.
    TNFeRetRecepcao &r = retorno(0);
    ProtocoloTeste outro = protocolo(0, 100, QStringLiteral("Autorizado o uso da NF-e"));
    // A digest other than the note's own.
    outro.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");

    servidor->enfileirar(acaoRetorno4, respostaRecibo(104, {outro}));
    try {
        r.Executar();
        ADD_FAILURE() << "no error";
    } catch (const ERURoNFeException &e) {
        // With ValidarDigest on, a mismatch throws an error naming the key and leaves the note
        // unauthorized.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("DigestValue do documento ") + outro.chave + QStringLiteral(" não confere."));
    }
    EXPECT_FALSE(nota(0).Autorizada());

    // With the check off, the same protocol merges.
    c->conf()->Geral()->ValidarDigest = false;
    servidor->enfileirar(acaoRetorno4, respostaRecibo(104, {outro}));
    EXPECT_TRUE(r.Executar());
    EXPECT_TRUE(nota(0).Autorizada());
}

TEST_F(RecepcaoLote, SynchronousNFCeMergedAtOnce)
{
    struct Caso {
        int cStatProtocolo;
        bool resultado;
    };
    // 100 authorizes the note. The other status gives false and merges nothing.
    for (const Caso caso : {Caso{100, true}, Caso{110, false}}) {
        SCOPED_TRACE(caso.cStatProtocolo);
        // A fresh component and request list for each case, so exactly one request is expected
        // each time.
        SetUp();
        adicionarNotas(1, 65);
        // Signed first so protocolo() can read the digest.
        c->nfe.NotasFiscais().Assinar();
        enviar().Lote = QStringLiteral("88");
        servidor->enfileirar(acaoAutorizacao4,
                             respostaSincrona(protocolo(0, caso.cStatProtocolo, QStringLiteral("Situacao"))));

        EXPECT_EQ(enviar().Executar(), caso.resultado);
        ASSERT_EQ(pedidos().size(), 1);
        // indSinc 1: the single NFC-e goes synchronously, and its protocol comes back in the
        // send's own answer.
        EXPECT_TRUE(corpo(0).contains(QStringLiteral("<idLote>88</idLote><indSinc>1</indSinc>")));
        EXPECT_TRUE(enviar().Sincrono);
        EXPECT_EQ(enviar().cStat, caso.cStatProtocolo);
        EXPECT_EQ(enviar().MensagemRetorno, QStringLiteral("Situacao"));
        EXPECT_EQ(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")), caso.resultado);
        EXPECT_EQ(nota(0).Autorizada(), caso.resultado);
        // Protocolo is filled only when the note was authorized.
        EXPECT_EQ(enviar().Protocolo, caso.resultado ? QStringLiteral("135240000000001") : QString());
        // The request under the batch number; the answer, which carries no
        // receipt, under the batch number too.
        EXPECT_EQ(arquivosGravados(QStringLiteral("88-*")), QStringList({QStringLiteral("88-env-lot.xml"),
                                                                          QStringLiteral("88-pro-lot.xml")}));
    }
    // Reads the request file left by the last case, after the loop.
    EXPECT_EQ(errosDeSchema(lerArquivo(c->pasta.path() + QStringLiteral("/88-env-lot.xml")),
                            QStringLiteral("enviNFe_v4.00.xsd")),
              QStringList());
}

TEST_F(RecepcaoLote, CompressedBatch)
{
    adicionarNotas(1);
    enviar().Lote = QStringLiteral("5");
    // Zipado switches to the compressed operation: the action gains the suffix ZIP, and the batch
    // travels base64-encoded inside nfeDadosMsgZip.
    enviar().Zipado = true;
    servidor->enfileirar(acaoAutorizacao4 + QStringLiteral("ZIP"), respostaLoteRecebido(recibo));
    EXPECT_TRUE(enviar().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoAutorizacao4 + QStringLiteral("ZIP"));
    const QString envio = corpo(0);
    const QString abre = QStringLiteral("<nfeDadosMsgZip xmlns=\"") + servicoAutorizacao4 + QStringLiteral("\">");
    const qsizetype inicio = envio.indexOf(abre);
    ASSERT_GE(inicio, 0) << envio.toStdString();
    const qsizetype fim = envio.indexOf(QStringLiteral("</nfeDadosMsgZip>"));
    // Cuts out the text between the opening and closing tags and decodes it from base64.
    const QByteArray dados = QByteArray::fromBase64(envio.mid(inicio + abre.size(), fim - inicio - abre.size()).toLatin1());
    // Decompresses with a limit of 1 << 20 = 1 048 576 bytes.
    const QString lote = QString::fromUtf8(kv::descompactar(dados, 1 << 20));
    // Unlike the plain send, the compressed batch keeps an XML declaration at its start.
    EXPECT_TRUE(lote.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe "))) << lote.left(80).toStdString();
    EXPECT_TRUE(lote.endsWith(QStringLiteral("</NFe></enviNFe>")));
}

TEST_F(RecepcaoLote, ReceiptQueryOnlyReports)
{
    adicionarNotas(1);
    c->nfe.NotasFiscais().Assinar();
    // TNFeRecibo runs one query per call and merges nothing into the notes.
    TNFeRecibo &consulta = c->nfe.WebServices().Recibo();
    consulta.Recibo = recibo;
    servidor->enfileirar(acaoRetorno4, respostaRecibo(105));
    // 105 gives false and 104 gives true, with no wait and no retry in either case.
    EXPECT_FALSE(consulta.Executar());
    servidor->enfileirar(acaoRetorno4, respostaRecibo(104, {protocolo(0, 100, QStringLiteral("Autorizado"))}));
    EXPECT_TRUE(consulta.Executar());
    // One request per call, no waits, and the note untouched.
    EXPECT_EQ(pedidos().size(), 2);
    EXPECT_TRUE(relogio.esperas.isEmpty());
    EXPECT_EQ(consulta.cStat, 104);
    EXPECT_EQ(consulta.NFeRetorno().ProtDFe.Count(), 1);
    EXPECT_EQ(nota(0).CStatProtocolo(), 0);
    EXPECT_FALSE(nota(0).XMLOriginal.contains(QStringLiteral("<nfeProc")));
}

TEST_F(RecepcaoLote, IntegradorGetsTheFirstNote)
{
    TRURoIntegrador integrador;
    c->nfe.SetIntegrador(&integrador);
    adicionarNotas(1);
    // A fixed issue time makes DataHoraNFCeGerado predictable: 2024-03-15 10:20:30 becomes
    // 20240315102030.
    nota(0).NFe().ide.dhEmi = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
    enviar().Lote = QStringLiteral("9");
    servidor->enfileirar(acaoAutorizacao4, respostaLoteRecebido(recibo));
    EXPECT_TRUE(enviar().Executar());
    // Unlinked before integrador, a local, goes out of scope.
    c->nfe.SetIntegrador(nullptr);
    // The integrador is given the method name and, among its parameters, the key of the first
    // note.
    EXPECT_EQ(integrador.NomeMetodo, QStringLiteral("HNfeAutorizacaoLote12"));
    EXPECT_EQ(integrador.Parametros,
              QStringList({QStringLiteral("cUF=35"), QStringLiteral("versaoDados=4.00"),
                           QStringLiteral("NumeroNFCe=") + nota(0).ChaveNumerica(),
                           QStringLiteral("DataHoraNFCeGerado=20240315102030"), QStringLiteral("ValorNFCe=10.00")}));
}

} // namespace
