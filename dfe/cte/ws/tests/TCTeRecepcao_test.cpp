// The CT-e reception against the local TLS server: one compressed document
// per call from layout 4.00 (and for the other models), the asynchronous
// batch of 3.00, the limits checked before anything is sent, the protocol
// taken into its document and the processed CT-e the official schema
// accepts.

#include "ServicoCTeTeste.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"

using namespace cteservico;

namespace {

// Action of the 4.00 synchronous reception of CT-e model 57.
const QString acaoSinc4 = wsdl + QStringLiteral("CTeRecepcaoSincV4/cteRecepcao");
// Action of the 3.00 asynchronous batch reception.
const QString acaoLote = wsdl + QStringLiteral("CteRecepcao/cteRecepcaoLote");

// Returns the text between the end of the opening cteDadosMsg tag and its closing tag. It looks
// for '>' after the tag name, so attributes on the tag are skipped. For example, "<cteDadosMsg
// xmlns=\"x\">ABC</cteDadosMsg>" gives "ABC".
QString corpoDados(const QString &envelope)
{
    const qsizetype inicio = envelope.indexOf(QLatin1Char('>'), envelope.indexOf(QStringLiteral("<cteDadosMsg"))) + 1;
    return envelope.mid(inicio, envelope.indexOf(QStringLiteral("</cteDadosMsg>")) - inicio);
}

// Builds a synchronous answer whose root element is raiz, with the batch cStat and xMotivo "Lote
// <cStat>". The protocol, which may be empty, goes right after xMotivo. The envelope namespace is
// always that of CTeRecepcaoSincV4, whatever the model.
QByteArray respostaSincrona(const QString &raiz, const QString &protocolo, int cStat = 100)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeRecepcaoSincV4"),
                            QStringLiteral("<") + raiz +
                                QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                               "<tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Lote ") +
                                QString::number(cStat) + QStringLiteral("</xMotivo>") + protocolo +
                                QStringLiteral("</") + raiz + QLatin1Char('>'),
                            QStringLiteral("cteRecepcaoResult"));
}

class RecepcaoCTe : public ServicoCTeTeste
{
protected:
    void SetUp() override
    {
        prepararComponente(tabelaServicosCTe(url(QStringLiteral("/cte"))));
        // Every log line and every status change are recorded, so the tests can check the sequence
        // of Status values and the text that was logged.
        c->cte.OnGerarLog = [this](const QString &linha, bool &) { log.append(linha); };
        c->cte.OnStatusChange = [this](TRURoComponent *) { estados.append(c->cte.Status()); };
    }

    TCTeRecepcao &enviar() { return ws->Enviar(); }

    // Adds a document of the given model, sets its layout version, and signs it.
    Conhecimento &assinado(int mod = 57, double versao = 4.0)
    {
        Conhecimento &item = c->novo(mod);
        item.CTe().infCte.versao = versao;
        item.Assinar();
        return item;
    }

    // The request that Executar would send refused, with this message, and
    // nothing sent.
    void esperarRecusa(const QString &mensagem)
    {
        // The refusal must come out as an ERURoDFeException carrying exactly this message.
        try {
            enviar().Executar();
            ADD_FAILURE() << "sent: " << mensagem.toStdString();
        } catch (const ERURoDFeException &e) {
            EXPECT_EQ(e.message(), mensagem) << e.message().toStdString();
        }
        // pedidos() holds every request of the test, so this check only works when nothing has
        // been sent since the test began.
        EXPECT_TRUE(pedidos().isEmpty());
        EXPECT_EQ(c->cte.Status(), 0);
    }

    QStringList log;
    QList<int> estados;
};

TEST_F(RecepcaoCTe, Layout400SendsOneCompressedSignedCTeAndTakesItsProtocol)
{
    // A complete road CT-e, so that its processed document meets the schema.
    Conhecimento &item = c->cte.Conhecimentos().Add();
    // A complete road CT-e is used so that the processed document meets procCTe_v4.00.xsd.
    cteescrita::cteRodoviarioCompleto(item.CTe());
    item.Assinar();
    const QString chave = item.NumID();
    // The signed XML without its declaration is the form expected both inside the compressed
    // payload and inside the processed document.
    const QString assinado = kv::removerDeclaracaoXml(item.XMLAssinadoAtual());
    ASSERT_TRUE(assinado.startsWith(QStringLiteral("<CTe "))) << assinado.left(80).toStdString();
    // The protocol is given this same digest. A different digest makes Executar throw, as the last
    // test shows.
    const QString digVal = item.CTe().Signature.DigestValue;

    c->conf()->Geral()->Salvar = true;
    servidor->enfileirar(acaoSinc4, respostaSincrona(QStringLiteral("retCTe"), protocoloCTe(chave, 100, digVal)));
    // The synchronous flag off: layout 4.00 goes synchronously all the same.
    enviar().Lote = QStringLiteral("42");
    // Executar uses acaoSinc4 even though Sincrono is false, because layout 4.00 always sends
    // synchronously.
    enviar().Sincrono = false;
    ASSERT_TRUE(enviar().Executar()) << enviar().Msg().toStdString();

    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoSinc4);
    // The 4.00 request has no SOAP Header.
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header")));
    // The payload is base64 text. Decoded, it must start with the gzip header and decompress,
    // capped at 10 MiB, to exactly the signed CT-e.
    const QByteArray compactado = QByteArray::fromBase64(corpoDados(corpo(0)).toLatin1());
    ASSERT_GE(compactado.size(), 3);
    EXPECT_EQ(compactado.left(3), QByteArray::fromHex("1f8b08"));
    EXPECT_EQ(QString::fromUtf8(kv::descompactar(compactado, 10 * 1024 * 1024)), assinado);

    // Status goes to 2 while the request is under way and back to 0 afterwards.
    EXPECT_EQ(estados, (QList<int>{2, 0}));
    EXPECT_EQ(enviar().cStat, 100);
    // The protocol number is taken both by the sender and into the document's protCTe.
    EXPECT_EQ(enviar().Protocolo, QStringLiteral("135240000000001"));
    EXPECT_EQ(item.CTe().protCTe.nProt, QStringLiteral("135240000000001"));
    // The processed document keeps the signed CT-e byte for byte and passes procCTe_v4.00.xsd. The
    // file saved under the document's full name holds the same text.
    const QString proc = item.XMLDocumento();
    EXPECT_TRUE(proc.contains(assinado));
    EXPECT_EQ(kv::test::errosDeSchema(proc, kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400")) +
                                                QStringLiteral("/procCTe_v4.00.xsd")),
              QStringList());
    EXPECT_EQ(lerArquivo(item.CalcularNomeArquivoCompleto()), proc);

    // No receipt: the files carry the batch number and the processed suffix.
    EXPECT_TRUE(arquivos().contains(QStringLiteral("42-env-lot.xml"))) << arquivos().join(u' ').toStdString();
    // The batch number 42 names both the sent batch and the processed answer, because there is no
    // receipt to name them.
    EXPECT_TRUE(arquivos().contains(QStringLiteral("42-pro-lot.xml"))) << arquivos().join(u' ').toStdString();
    // The logged answer takes its status description from the protocol ("Motivo 100") rather than
    // from the batch ("Lote 100"), and its chCTe field is empty.
    EXPECT_TRUE(log.contains(QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-CTe-1 \r\n"
                                            "Status Código: 100 \r\nStatus Descrição: Motivo 100 \r\nUF: SP \r\n"
                                            "dhRecbto: 15/03/2024 10:20:30 \r\nchCTe:  \r\n")))
        << log.join(u'|').toStdString();
}

TEST_F(RecepcaoCTe, TheComponentSendsThroughItsOwnSet)
{
    Conhecimento &item = c->cte.Conhecimentos().Add();
    cteescrita::cteRodoviarioCompleto(item.CTe());
    // The component signs and validates before its set sends; the answer
    // names the key the signing gives.
    item.Assinar();
    // The answer is built from the key and the digest of the signed document, so the protocol
    // matches it.
    servidor->enfileirar(acaoSinc4, respostaSincrona(QStringLiteral("retCTe"),
                                                     protocoloCTe(item.NumID(), 100, item.CTe().Signature.DigestValue)));
    // Sending through the component makes exactly one request. The document ends up confirmed, and
    // the set's own sender holds the protocol.
    EXPECT_TRUE(c->cte.Enviar(QStringLiteral("5"), false)) << item.ErroValidacao.toStdString();
    EXPECT_EQ(pedidos().size(), 1);
    EXPECT_TRUE(item.Confirmado());
    EXPECT_EQ(ws->Enviar().Protocolo, QStringLiteral("135240000000001"));
}

TEST_F(RecepcaoCTe, LimitsAreCheckedBeforeAnythingIsSent)
{
    struct Caso
    {
        TModeloCTe modelo;
        int mod;
        const char *mensagem;
    };
    // Every case adds two documents against a limit of one, so the message reports a current count
    // of 2. CT-e Simplificado still uses model 57.
    const Caso casos[] = {
        {moCTe, 57, "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"},
        {moCTeOS, 67, "ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) excedido. Quantidade atual: 2"},
        {moGTVe, 64, "ERRO: Conjunto de GTV-e transmitidos (máximo de 1 GTV-e) excedido. Quantidade atual: 2"},
        {moCTeSimp, 57,
         "ERRO: Conjunto de CT-e Simplificado transmitidos (máximo de 1 CT-e Simplificado) excedido. "
         "Quantidade atual: 2"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.mensagem);
        // The collection is cleared so that exactly two documents exist on each pass.
        c->cte.Conhecimentos().Clear();
        c->conf()->GetGeral()->SetModeloDF(k.modelo);
        c->novo(k.mod);
        c->novo(k.mod);
        esperarRecusa(QString::fromUtf8(k.mensagem));
    }

    // An asynchronous batch of 3.00 over 500 Kbytes.
    c->cte.Conhecimentos().Clear();
    c->conf()->GetGeral()->SetModeloDF(moCTe);
    c->conf()->GetGeral()->SetVersaoDF(ve300);
    Conhecimento &grande = c->novo();
    grande.CTe().infCte.versao = 3.0;
    // The 600 × 1024 filler characters put the XML above the 500 Kbytes limit of the 3.00 batch,
    // and the refusal reports 600 Kbytes.
    grande.SetXMLDocumento(QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte>") +
                           QString(600 * 1024, QLatin1Char('x')) +
                           QStringLiteral("</infCte><Signature/></CTe>"));
    // Layout 4.00 above left the flag on.
    enviar().Sincrono = false;
    // With Sincrono off and layout 3.00, the batch path and its size limit apply, and the
    // oversized document is refused before anything is sent.
    esperarRecusa(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 600 Kbytes"));
}

TEST_F(RecepcaoCTe, Layout300BatchCarriesEveryCTeInOrderAndKeepsTheReceipt)
{
    // Layout 3.00 with Sincrono left as the sender has it goes out as an asynchronous batch.
    c->conf()->GetGeral()->SetVersaoDF(ve300);
    c->conf()->Geral()->Salvar = true;
    Conhecimento &primeiro = assinado(57, 3.0);
    Conhecimento &segundo = c->novo();
    segundo.CTe().infCte.versao = 3.0;
    // The second document gets a different number so that its key differs from the first one's.
    segundo.CTe().ide.nCT = 124;
    segundo.Assinar();
    ASSERT_NE(primeiro.NumID(), segundo.NumID());

    // The answer only acknowledges the batch with a receipt and tMed, and carries no protocol.
    servidor->enfileirar(
        acaoLote, envelopeResposta(wsdl + QStringLiteral("CteRecepcao"),
                                   QStringLiteral("<retEnviCte versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                                  "<tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-1</verAplic>"
                                                  "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
                                                  "<infRec><nRec>351000000000001</nRec>"
                                                  "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><tMed>2</tMed>"
                                                  "</infRec></retEnviCte>"),
                                   QStringLiteral("cteRecepcaoLoteResult")));
    enviar().Lote = QStringLiteral("7");
    ASSERT_TRUE(enviar().Executar()) << enviar().Msg().toStdString();
    EXPECT_EQ(enviar().Recibo, QStringLiteral("351000000000001"));
    EXPECT_EQ(enviar().TMed, 2);

    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoLote);
    // The 3.00 request carries a cteCabecMsg header with cUF 35 and versaoDados 3.00.
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<cteCabecMsg xmlns=\"") + wsdl +
                                  QStringLiteral("CteRecepcao\"><cUF>35</cUF><versaoDados>3.00</versaoDados>")))
        << corpo(0).left(600).toStdString();
    // Removes the declaration from the signed XML and keeps it up to the end of </CTe>, where 6 is
    // the length of that closing tag.
    const auto elemento = [](Conhecimento &cte) {
        const QString xml = kv::removerDeclaracaoXml(cte.XMLAssinadoAtual());
        return xml.left(xml.indexOf(QStringLiteral("</CTe>")) + 6);
    };
    // The payload is uncompressed: enviCTe, then idLote 7, then the documents in the order they
    // were added.
    EXPECT_EQ(corpoDados(corpo(0)), QStringLiteral("<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
                                                   "<idLote>7</idLote>") +
                                        elemento(primeiro) + elemento(segundo) + QStringLiteral("</enviCTe>"));
    // Only the sent batch and the receipt are saved, both named by batch 7.
    EXPECT_EQ(arquivos(), (QStringList{QStringLiteral("7-env-lot.xml"), QStringLiteral("7-rec.xml")}));
}

TEST_F(RecepcaoCTe, ModelsGoSynchronouslyCompressedAsTheirLayoutSays)
{
    struct Caso
    {
        TModeloCTe modelo;
        int mod;
        TVersaoCTe versao;
        const char *acao;
        const char *raiz;
        const char *elemento;
        bool cabecalho;
        bool compactado;
    };
    // Only CT-e OS in 3.00 goes uncompressed and with a header. Every other case goes compressed
    // and without a header, each to its own action.
    const Caso casos[] = {
        {moCTeOS, 67, ve300, "CteRecepcaoOS/cteOSRecepcao", "retCTeOS", "CTeOS", true, false},
        {moCTeOS, 67, ve400, "CTeRecepcaoOSV4/cteRecepcaoOS", "retCTeOS", "CTeOS", false, true},
        {moGTVe, 64, ve300, "CTeRecepcaoGTVe/cteRecepcaoGTVe", "retGTVe", "GTVe", false, true},
        {moCTe, 57, ve300, "CteRecepcaoSinc/cteRecepcaoSinc", "retCTe", "CTe", false, true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.acao);
        // After marcarInicio each pass sees only its own request, as the count of one shows.
        marcarInicio();
        c->cte.Conhecimentos().Clear();
        c->conf()->GetGeral()->SetModeloDF(k.modelo);
        c->conf()->GetGeral()->SetVersaoDF(k.versao);
        Conhecimento &item = assinado(k.mod, k.versao == ve300 ? 3.0 : 4.0);
        const QString chave = item.NumID();
        servidor->enfileirar(wsdl + QLatin1StringView(k.acao),
                             respostaSincrona(QLatin1StringView(k.raiz),
                                              protocoloCTe(chave, 100, item.CTe().Signature.DigestValue)));
        enviar().Lote = QStringLiteral("1");
        // Sincrono is turned on so that the 3.00 cases also take the synchronous path.
        enviar().Sincrono = true;
        EXPECT_TRUE(enviar().Executar()) << enviar().Msg().toStdString();
        ASSERT_EQ(pedidos().size(), 1);
        EXPECT_EQ(acao(0), wsdl + QLatin1StringView(k.acao));
        EXPECT_EQ(corpo(0).contains(QStringLiteral("<cteCabecMsg")), k.cabecalho);
        const QString dados = corpoDados(corpo(0));
        // The compressed cases are decoded first, so every case can then be checked for its root
        // element.
        const QString documento = k.compactado
                                      ? QString::fromUtf8(kv::descompactar(QByteArray::fromBase64(dados.toLatin1()),
                                                                           10 * 1024 * 1024))
                                      : dados;
        EXPECT_TRUE(documento.startsWith(QStringLiteral("<") + QLatin1StringView(k.elemento) + QLatin1Char(' ')))
            << documento.left(80).toStdString();
        // The protocol is taken into the document for every model.
        EXPECT_EQ(item.CTe().protCTe.cStat, 100);
    }
}

TEST_F(RecepcaoCTe, ARejectedOrUnreadableAnswerIsAFailureWithItsReason)
{
    struct Caso
    {
        const char *nome;
        QString protocolo;
        int cStatLote;
        int cStat;
        const char *msg;
    };
    Conhecimento &item = assinado();
    const QString chave = item.NumID();
    // Without a protocol, cStat and Msg come from the batch (225, "Lote 225"). With a protocol
    // they come from the protocol (204, "Motivo 204") even though the batch said 104.
    const Caso casos[] = {
        // Without a protocol the answer's own code and reason count.
        {"lote rejeitado", QString(), 225, 225, "Lote 225"},
        {"CT-e rejeitado", protocoloCTe(chave, 204, item.CTe().Signature.DigestValue), 104, 204, "Motivo 204"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        servidor->enfileirar(acaoSinc4, respostaSincrona(QStringLiteral("retCTe"), k.protocolo, k.cStatLote));
        EXPECT_FALSE(enviar().Executar());
        EXPECT_EQ(enviar().cStat, k.cStat);
        EXPECT_EQ(enviar().Msg(), QString::fromUtf8(k.msg));
        // A rejection leaves the sender's Protocolo empty and the document's protCTe.cStat at 0.
        EXPECT_TRUE(enviar().Protocolo.isEmpty());
        EXPECT_EQ(item.CTe().protCTe.cStat, 0);
    }

    // The entity would turn into cStat 100. The answer must instead fail as invalid and leave the
    // document untouched.
    servidor->enfileirar(acaoSinc4, envelopeResposta(wsdl, QStringLiteral("<!DOCTYPE r [<!ENTITY e \"100\">]><retCTe>"
                                                                           "<cStat>&e;</cStat></retCTe>"),
                                                     QStringLiteral("cteRecepcaoResult")));
    EXPECT_FALSE(enviar().Executar());
    EXPECT_TRUE(enviar().Msg().startsWith(QStringLiteral("Resposta do serviço de recepção inválida"))) << enviar().Msg().toStdString();
    EXPECT_EQ(item.CTe().protCTe.cStat, 0);
}

TEST_F(RecepcaoCTe, AProtocolOfAnotherDigestOrAnotherKeyChangesNoDocument)
{
    Conhecimento &item = assinado();
    const QString chave = item.NumID();
    // The protocol is for the right key but carries a digest different from the document's own.
    servidor->enfileirar(acaoSinc4, respostaSincrona(QStringLiteral("retCTe"), protocoloCTe(chave, 100, QStringLiteral("b3V0cm8="))));
    // A digest mismatch throws rather than returning false, names the key, and leaves both protCTe
    // and Status untouched.
    try {
        enviar().Executar();
        ADD_FAILURE() << "a protocol of another digest was taken";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
    }
    EXPECT_EQ(item.CTe().protCTe.cStat, 0);
    EXPECT_EQ(c->cte.Status(), 0);

    // Authorised, but for a key the collection does not hold: no success
    // for the CT-e sent.
    const QString outra = QString(chave).replace(30, 4, QStringLiteral("9999"));
    // outra is the key with four characters replaced from index 30 on, and the protocol built for
    // it carries an empty digest.
    servidor->enfileirar(acaoSinc4, respostaSincrona(QStringLiteral("retCTe"), protocoloCTe(outra, 100, QString())));
    // Executar returns false and the message names both keys. No protocol is kept and the document
    // does not become a cteProc.
    EXPECT_FALSE(enviar().Executar());
    EXPECT_EQ(enviar().Msg(), QStringLiteral("O protocolo da resposta é da chave ") + outra +
                                  QStringLiteral(", não da chave do CT-e ") + chave + QLatin1Char('.'));
    EXPECT_EQ(enviar().Protocolo, QString());
    EXPECT_EQ(item.CTe().protCTe.cStat, 0);
    EXPECT_FALSE(item.XMLDocumento().contains(QStringLiteral("cteProc")));
}

} // namespace
