// The receipt query of an asynchronous batch against the local TLS server:
// the waits and repetitions on the component's clock, the protocols taken
// into their documents, the single query that only reports, escaped and
// hostile answers, and the send-and-receipt flow of the service set.

#include "ServicoCTeTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/cte/TCTe.h"

using namespace cteservico;

namespace {

// Runs the receipt query of an asynchronous CT-e batch against scripted SOAP answers. Each test
// signs documents with assinado, queues answers by action on servidor, runs ws->Retorno(),
// ws->Recibo() or ws->Envia(), and then checks the requests seen, the waits on relogio, and what
// the documents and the component kept. SetUp must run first: it builds the component on the
// service table, sets layout 3.00 and records each status change into estados. Every answer comes
// from retornoRecibo wrapped by respostaRecibo, so the receipt sent and the receipt answered are
// the same constant.
const QString acaoRecibo = wsdl + QStringLiteral("CteRetRecepcao/cteRetRecepcao");
const QString acaoLote = wsdl + QStringLiteral("CteRecepcao/cteRecepcaoLote");
const QString acaoStatus = wsdl + QStringLiteral("CTeStatusServicoV4/cteStatusServicoCT");
// Shared by every request and answer here, and part of the saved file name checked later (recibo +
// "-pro-rec.xml").
const QString recibo = QStringLiteral("351000000000001");

// xMotivo is "Recibo " plus the code, so 105 gives "Recibo 105", which the tests compare against
// Msg(). protocolos is pasted unchanged just before the closing tag and is empty by default.
QString retornoRecibo(int cStat, const QString &protocolos = QString())
{
    return QStringLiteral("<retConsReciCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe-1</verAplic><nRec>") +
           recibo + QStringLiteral("</nRec><cStat>") + QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>Recibo ") + QString::number(cStat) +
           QStringLiteral("</xMotivo><cUF>35</cUF>") + protocolos + QStringLiteral("</retConsReciCTe>");
}

// Wraps the answer in the CteRetRecepcao envelope with cteRetRecepcaoResult as the result element,
// matching the action queued as acaoRecibo.
QByteArray respostaRecibo(const QString &retorno)
{
    return envelopeResposta(wsdl + QStringLiteral("CteRetRecepcao"), retorno, QStringLiteral("cteRetRecepcaoResult"));
}

class ReciboCTe : public ServicoCTeTeste
{
protected:
    void SetUp() override
    {
        prepararComponente(tabelaServicosCTe(url(QStringLiteral("/cte"))));
        // Layout 3.00 is the one that sends a batch and then asks for its receipt; the last test
        // switches to 4.00 to show the path without a receipt.
        c->conf()->GetGeral()->SetVersaoDF(ve300);
        // Appends each status value in call order, so a test can compare the whole sequence, for
        // example {3, 0}.
        c->cte.OnStatusChange = [this](TRURoComponent *) { estados.append(c->cte.Status()); };
    }

    // The returned reference points into the component's collection, so later answers can be
    // checked on it. Signing fills the DigestValue that protocolo copies into the protocol.
    Conhecimento &assinado(int nCT)
    {
        Conhecimento &item = c->novo();
        item.CTe().infCte.versao = 3.0;
        item.CTe().ide.nCT = nCT;
        item.Assinar();
        return item;
    }

    // The protocol number ends in nCT % 10. For 123 this gives "135240000000003", which the
    // processed-batch test expects in retorno.Protocolo.
    QString protocolo(Conhecimento &item, int cStat)
    {
        return protocoloCTe(item.NumID(), cStat, item.CTe().Signature.DigestValue,
                            QStringLiteral("13524000000000") + QString::number(item.CTe().ide.nCT % 10));
    }

    QList<int> estados;
};

TEST_F(ReciboCTe, ABatchInProcessingIsAskedAgainOnTheClockUntilTheAttemptsEnd)
{
    assinado(123);
    // Five attempts plus the first query make the six requests checked below.
    c->conf()->WebServices()->SetTentativas(5);
    // Even with the interval set to 0, the recorded waits between repetitions are 1000 ms each.
    c->conf()->WebServices()->SetIntervaloTentativas(0);
    // One answer is queued per query; each is a 105, which keeps the query repeating until the
    // attempts run out.
    for (int i = 0; i < 6; ++i)
        servidor->enfileirar(acaoRecibo, respostaRecibo(retornoRecibo(105)));
    ws->Retorno().Recibo = recibo;
    EXPECT_FALSE(ws->Retorno().Executar());

    // The first query and five more, a second apart, no sleep.
    EXPECT_EQ(pedidos().size(), 6);
    // The leading 0 is the wait before the first query, because nothing has adjusted
    // AguardarConsultaRet in this test.
    EXPECT_EQ(relogio.esperas, (QList<int>{0, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(ws->Retorno().Msg(), QStringLiteral("Recibo 105"));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<consReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                                 "versao=\"3.00\"><tpAmb>2</tpAmb><nRec>") +
                                  recibo + QStringLiteral("</nRec></consReciCTe>")))
        << corpo(0).toStdString();
    // The status stays 3 through the repetitions.
    EXPECT_EQ(estados, (QList<int>{3, 0}));
}

TEST_F(ReciboCTe, TheStatusAverageTimeDelaysTheFirstQuery)
{
    assinado(123);
    // With this flag set, the status call turns its tMed of 3 seconds into the 3000 ms wait
    // asserted below.
    c->conf()->WebServices()->AjustaAguardaConsultaRet = true;
    servidor->enfileirar(acaoStatus, envelopeResposta(wsdl + QStringLiteral("CTeStatusServicoV4"),
                                                      QStringLiteral("<retConsStatServCTe versao=\"4.00\"><tpAmb>2</tpAmb>"
                                                                     "<cStat>107</cStat><xMotivo>OK</xMotivo><cUF>35</cUF>"
                                                                     "<tMed>3</tMed></retConsStatServCTe>"),
                                                      QStringLiteral("cteStatusServicoCTResult")));
    // The status answer is queued on the V4 action, so the layout is 4.00 only for this call and
    // then returns to 3.00.
    c->conf()->GetGeral()->SetVersaoDF(ve400);
    ASSERT_TRUE(ws->StatusServico().Executar());
    c->conf()->GetGeral()->SetVersaoDF(ve300);

    servidor->enfileirar(acaoRecibo, respostaRecibo(retornoRecibo(215)));
    ws->Retorno().Recibo = recibo;
    EXPECT_FALSE(ws->Retorno().Executar());
    // 215 ends the query after one request, so the only wait recorded is the initial 3000 ms taken
    // from the status call.
    EXPECT_EQ(relogio.esperas, (QList<int>{3000}));
    EXPECT_EQ(ws->Retorno().Msg(), QStringLiteral("Recibo 215"));
}

TEST_F(ReciboCTe, AProcessedBatchGivesEveryCTeItsProtocolAndNamesTheUnconfirmed)
{
    // Saving makes the processed answer land as recibo + "-pro-rec.xml".
    c->conf()->Geral()->Salvar = true;
    Conhecimento &autorizado = assinado(123);
    Conhecimento &rejeitado = assinado(124);
    // A protocol of a key outside the collection changes nothing.
    const QString estranho = protocoloCTe(QString(44, QLatin1Char('9')), 100, QString());
    servidor->enfileirar(acaoRecibo,
                         respostaRecibo(retornoRecibo(104, protocolo(autorizado, 100) + protocolo(rejeitado, 204) + estranho)));
    TCTeRetRecepcao &retorno = ws->Retorno();
    retorno.Recibo = recibo;
    // The call still succeeds although one CT-e was rejected.
    ASSERT_TRUE(retorno.Executar()) << retorno.Msg().toStdString();

    EXPECT_TRUE(autorizado.XMLDocumento().contains(QStringLiteral("<cteProc versao=\"3.00\"")));
    EXPECT_TRUE(autorizado.XMLDocumento().contains(protocolo(autorizado, 100)));
    // The rejected protocol is kept in its CT-e, with no processed document.
    EXPECT_EQ(rejeitado.cStat(), 204);
    EXPECT_EQ(rejeitado.Msg(), QStringLiteral("Motivo 204"));
    EXPECT_FALSE(rejeitado.XMLDocumento().contains(QStringLiteral("cteProc")));
    // The message starts with the authorized protocol's reason, then lists each unconfirmed CT-e
    // as nCT->cStat-reason, each line ending in \r\n.
    EXPECT_EQ(retorno.Msg(), QStringLiteral("Motivo 100\r\nConhecimento(s) não confirmados:\r\n124->204-Motivo 204\r\n"));
    // These fields come from the authorized protocol: its key, the number built from 123 % 10, and
    // code 100.
    EXPECT_EQ(retorno.chCTe, autorizado.NumID());
    EXPECT_EQ(retorno.Protocolo, QStringLiteral("135240000000003"));
    EXPECT_EQ(retorno.cStat, 100);
    EXPECT_TRUE(arquivos().contains(recibo + QStringLiteral("-pro-rec.xml"))) << arquivos().join(u' ').toStdString();

    // The next batch clears what this answer gave the documents.
    ws->LimparEnvio();
    EXPECT_EQ(autorizado.cStat(), 0);
    EXPECT_TRUE(autorizado.CTe().protCTe.nProt.isEmpty());
    EXPECT_EQ(rejeitado.cStat(), 0);
}

TEST_F(ReciboCTe, TheSingleQueryOnlyReportsAndEscapedOrHostileAnswersAreRead)
{
    Conhecimento &item = assinado(123);
    TCTeRecibo &consulta = ws->Recibo();
    consulta.Recibo = recibo;

    // The message written as escaped text inside the result element.
    servidor->enfileirar(acaoRecibo, respostaRecibo(retornoRecibo(104, protocolo(item, 100)).toHtmlEscaped()));
    ASSERT_TRUE(consulta.Executar()) << consulta.Msg().toStdString();
    EXPECT_EQ(consulta.RetConsReci().ProtDFe.Count(), 1);
    // The single query reads the protocol but leaves the document's code and XML untouched, and it
    // records no wait.
    EXPECT_EQ(item.cStat(), 0);
    EXPECT_FALSE(item.XMLDocumento().contains(QStringLiteral("cteProc")));
    EXPECT_TRUE(relogio.esperas.isEmpty());

    // Markup with an escaped ampersand in a text stays readable.
    servidor->enfileirar(acaoRecibo,
                         respostaRecibo(retornoRecibo(105).replace(QStringLiteral("Recibo 105"), QStringLiteral("A &amp;lt; B"))));
    EXPECT_FALSE(consulta.Executar());
    EXPECT_EQ(consulta.cStat, 105);
    EXPECT_EQ(consulta.Msg(), QStringLiteral("A &lt; B"));

    // The same entity-declaring answer is given once as raw markup and once escaped as text; both
    // must be refused with cStat left at 0.
    for (const QString &hostil : {QStringLiteral("<!DOCTYPE r [<!ENTITY e \"104\">]><retConsReciCTe><cStat>&e;</cStat>"
                                                 "</retConsReciCTe>"),
                                  QStringLiteral("&lt;!DOCTYPE r [&lt;!ENTITY e \"104\"&gt;]&gt;&lt;retConsReciCTe&gt;"
                                                 "&lt;cStat&gt;&amp;e;&lt;/cStat&gt;&lt;/retConsReciCTe&gt;")}) {
        servidor->enfileirar(acaoRecibo, respostaRecibo(hostil));
        EXPECT_FALSE(consulta.Executar());
        EXPECT_TRUE(consulta.Msg().startsWith(QStringLiteral("Resposta do serviço de recibo inválida: ")))
            << consulta.Msg().toStdString();
        EXPECT_EQ(consulta.cStat, 0);
    }
    // After the refused answers the component is idle again.
    EXPECT_EQ(c->cte.Status(), 0);
}

TEST_F(ReciboCTe, TheSetRunsTheReceiptOnlyAfterABatchReceived)
{
    Conhecimento &item = assinado(123);
    // A retEnviCte answer carrying the fixed receipt; xMotivo "Lote " plus the code is what a
    // refused batch raises.
    const auto respostaLote = [](int cStat) {
        return envelopeResposta(wsdl + QStringLiteral("CteRecepcao"),
                                QStringLiteral("<retEnviCte versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><cStat>") +
                                    QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Lote ") +
                                    QString::number(cStat) + QStringLiteral("</xMotivo><infRec><nRec>") + recibo +
                                    QStringLiteral("</nRec></infRec></retEnviCte>"),
                                QStringLiteral("cteRecepcaoLoteResult"));
    };
    // Code 103 means the batch was received, which is what triggers the receipt query queued next.
    servidor->enfileirar(acaoLote, respostaLote(103));
    servidor->enfileirar(acaoRecibo, respostaRecibo(retornoRecibo(104, protocolo(item, 100))));
    EXPECT_TRUE(ws->Envia(QStringLiteral("9"), false));
    // One batch request, then one receipt request carrying the receipt from the batch answer.
    ASSERT_EQ(pedidos().size(), 2);
    EXPECT_EQ(acao(1), acaoRecibo);
    EXPECT_TRUE(corpo(1).contains(QStringLiteral("<nRec>") + recibo + QStringLiteral("</nRec>")));
    EXPECT_TRUE(item.Confirmado());

    // A refused batch raises its reason and no receipt is asked for.
    marcarInicio();
    servidor->enfileirar(acaoLote, respostaLote(225));
    try {
        ws->Envia(QStringLiteral("10"), false);
        ADD_FAILURE() << "a refused batch passed";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Lote 225"));
    }
    // Only the batch request went out; the refusal stopped the flow before any receipt query.
    EXPECT_EQ(pedidos().size(), 1);

    // Layout 4.00 is answered with the protocol itself: no receipt.
    marcarInicio();
    c->conf()->GetGeral()->SetVersaoDF(ve400);
    // The collection is emptied so the 4.00 batch holds only the new document.
    c->cte.Conhecimentos().Clear();
    Conhecimento &sincrono = c->novo();
    sincrono.Assinar();
    servidor->enfileirar(wsdl + QStringLiteral("CTeRecepcaoSincV4/cteRecepcao"),
                         envelopeResposta(wsdl, QStringLiteral("<retCTe versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                                               "<cStat>104</cStat><xMotivo>Lote processado</xMotivo>") +
                                                    protocolo(sincrono, 100) + QStringLiteral("</retCTe>"),
                                          QStringLiteral("cteRecepcaoResult")));
    EXPECT_TRUE(ws->Envia(QStringLiteral("11"), false));
    // A single synchronous request both sends and authorizes.
    EXPECT_EQ(pedidos().size(), 1);
    EXPECT_TRUE(sincrono.Confirmado());
}

} // namespace
