// The CT-e service-status call against the local TLS server, with scripted
// answers by SOAP action: request and header by layout, the result and its
// reason, answers that do not read, saved files, the wait adjustment and the
// component status around the call, also when the call fails.

#include "ServicoCTeTeste.h"
#include "dfe/core/ERURoDFeException.h"


using namespace cteservico;

namespace {

// Checks the CT-e service-status call against scripted answers queued by SOAP action. SetUp builds
// a service table where SP has layouts 4.00 and 3.00 on /cte/status, RS has only 4.00 on /erro,
// and any other state has nothing. Each answer comes from respostaStatus, which carries tMed 3, an
// observation and a receipt time that the log, wait and message checks rely on. The log lines and
// status changes of every call are collected in log and estados for later comparison.
const QString wsdl = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/");
const QString servico4 = wsdl + QStringLiteral("CTeStatusServicoV4");
const QString servico3 = wsdl + QStringLiteral("CteStatusServico");
// The two layouts use different service names but the same operation, so the requests can be told
// apart by action alone.
const QString acao4 = servico4 + QStringLiteral("/cteStatusServicoCT");
const QString acao3 = servico3 + QStringLiteral("/cteStatusServicoCT");

// `raiz` lets a test send the older root name the 3.00 services answer with.
QByteArray respostaStatus(int cStat, const QString &raiz = QStringLiteral("retConsStatServCTe"),
                          const QString &servico = servico4)
{
    // The version attribute is always "4.00", even with the 3.00 root name. The tMed of 3 feeds
    // the wait test, and xObs "Obs" is appended to the message after \r\n.
    return envelopeResposta(
        servico,
        QStringLiteral("<") + raiz +
            QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
                           "<verAplic>SP-CTe-1</verAplic><cStat>") +
            QString::number(cStat) +
            QStringLiteral("</cStat><xMotivo>Motivo ") + QString::number(cStat) +
            QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><tMed>3</tMed>"
                           "<xObs>Obs</xObs></") +
            raiz + QLatin1Char('>'),
        QStringLiteral("cteStatusServicoCTResult"));
}

class StatusServicoCTe : public ServicoCTeTeste
{
protected:
    void SetUp() override
    {
        // No MG section exists, and the RS URL is the path the server fails; the last test depends
        // on both.
        prepararComponente(QStringLiteral("[CTe_SP_H]\nCTeStatusServico_4.00=%1\nCTeStatusServico_3.00=%1\n"
                                          "[CTe_RS_H]\nCTeStatusServico_4.00=%2\n")
                               .arg(url(QStringLiteral("/cte/status")), url(QStringLiteral("/erro"))));
        // Only the line is kept; the bool passed in is left as the caller set it.
        c->cte.OnGerarLog = [this](const QString &linha, bool &) { log.append(linha); };
        c->cte.OnStatusChange = [this](TRURoComponent *) { estados.append(c->cte.Status()); };
    }

    TCTeStatusServico &status() { return ws->StatusServico(); }

    QStringList log;
    QList<int> estados;
};

// Layout 4.00 puts cUF in the body and sends no SOAP header; 3.00 moves cUF and versaoDados into
// cteCabecMsg and leaves cUF out of the body.
TEST_F(StatusServicoCTe, Layout400SendsCUFWithoutHeaderAnd300TheOtherWayRound)
{
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acao4);
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header"))) << corpo(0).toStdString();
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<soap12:Body><cteDadosMsg xmlns=\"") + servico4 +
                                  QStringLiteral("\"><consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                                 "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                                 "<xServ>STATUS</xServ></consStatServCTe></cteDadosMsg>")))
        << corpo(0).toStdString();

    // The 3.00 services answer with the older root name, read all the same.
    c->conf()->GetGeral()->SetVersaoDF(ve300);
    servidor->enfileirar(acao3, respostaStatus(107, QStringLiteral("retConsStatServCte"), servico3));
    EXPECT_TRUE(status().Executar()) << status().Msg().toStdString();
    ASSERT_EQ(pedidos().size(), 2);
    EXPECT_EQ(acao(1), acao3);
    EXPECT_TRUE(corpo(1).contains(QStringLiteral("<soap12:Header><cteCabecMsg xmlns=\"") + servico3 +
                                  QStringLiteral("\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>")))
        << corpo(1).toStdString();
    EXPECT_TRUE(corpo(1).contains(QStringLiteral("<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                                 "versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ>"
                                                 "</consStatServCte>")))
        << corpo(1).toStdString();
    EXPECT_EQ(status().cStat, 107);
    // TMed is read from the 3.00 answer as well, giving 3.
    EXPECT_EQ(status().TMed, 3);
}

TEST_F(StatusServicoCTe, ResultFollowsTheCodeAndABadAnswerIsNeverSuccess)
{
    // Each case holds an answer, the result Executar must return, and the start of the message
    // expected afterwards.
    struct Caso
    {
        QByteArray resposta;
        bool resultado;
        const char *msg;
    };
    // 107 and 113 succeed and 108 does not. A truncated answer and one declaring an entity are
    // both invalid; the last case also names the result element in upper case.
    const Caso casos[] = {
        {respostaStatus(107), true, "Motivo 107\r\nObs"},
        {respostaStatus(113), true, "Motivo 113\r\nObs"},
        {respostaStatus(108), false, "Motivo 108\r\nObs"},
        {envelopeResposta(servico4, QStringLiteral("<retConsStatServCTe versao=\"4.00\"><cStat>107"),
                          QStringLiteral("cteStatusServicoCTResult")),
         false, "Resposta do serviço de status inválida"},
        {envelopeResposta(servico4,
                          QStringLiteral("<!DOCTYPE x [<!ENTITY e \"107\">]><retConsStatServCTe versao=\"4.00\">"
                                         "<tpAmb>2</tpAmb><cStat>&e;</cStat></retConsStatServCTe>"),
                          QStringLiteral("CTESTATUSSERVICOCTRESULT")),
         false, "Resposta do serviço de status inválida"},
    };
    for (const Caso &k : casos) {
        servidor->enfileirar(acao4, k.resposta);
        // Seeded with the opposite value, so a call that throws cannot pass the equality check by
        // accident.
        bool resultado = !k.resultado;
        EXPECT_NO_THROW(resultado = status().Executar());
        EXPECT_EQ(resultado, k.resultado) << k.msg;
        EXPECT_TRUE(status().Msg().startsWith(QString::fromUtf8(k.msg))) << status().Msg().toStdString();
    }
    // Every call shows its status value while it runs and goes back to idle.
    EXPECT_EQ(estados, (QList<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(c->cte.Status(), 0);
}

TEST_F(StatusServicoCTe, LogAndSavedFilesNameTheCall)
{
    // With both flags set, each call writes the request and the answer, each once as plain XML and
    // once as SOAP: four files.
    c->conf()->Geral()->Salvar = true;
    c->conf()->WebServices()->Salvar = true;
    servidor->enfileirar(acao4, respostaStatus(107));
    ASSERT_TRUE(status().Executar());

    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 4) << nomes.join(QLatin1Char(' ')).toStdString();
    // The call's start on the component's clock names both files.
    const QString prefixo = QStringLiteral("20240315100000");
    EXPECT_EQ(nomes, (QStringList{prefixo + QStringLiteral("-ped-sta-soap.xml"), prefixo + QStringLiteral("-ped-sta.xml"),
                                  prefixo + QStringLiteral("-sta-soap.xml"), prefixo + QStringLiteral("-sta.xml")}));
    EXPECT_TRUE(lerArquivo(c->pasta.path() + QLatin1Char('/') + prefixo + QStringLiteral("-ped-sta.xml"))
                    .contains(QStringLiteral("<consStatServCTe xmlns=")));

    // UF is shown as SP for cUF 35, and the receipt time is reformatted as dd/MM/yyyy hh:mm:ss
    // from the answer's dhRecbto.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-1 \r\nStatus Código: 107\r\n"
        "Status Descrição: Motivo 107\r\nUF: SP\r\nRecebimento: 15/03/2024 10:20:30\r\nTempo Médio: 3\r\n"
        "Retorno: \r\nObservação: Obs\r\n")))
        << log.join(QStringLiteral("|")).toStdString();
}

TEST_F(StatusServicoCTe, AverageTimeSetsTheReceiptWaitOnlyWhenAsked)
{
    servidor->enfileirar(acao4, respostaStatus(107));
    ASSERT_TRUE(status().Executar());
    // Without the flag the wait stays 0 even though the answer carries tMed 3.
    EXPECT_EQ(c->conf()->WebServices()->AguardarConsultaRet, 0u);

    c->conf()->WebServices()->AjustaAguardaConsultaRet = true;
    servidor->enfileirar(acao4, respostaStatus(107));
    ASSERT_TRUE(status().Executar());
    // With the flag, tMed 3 seconds becomes 3000 ms.
    EXPECT_EQ(c->conf()->WebServices()->AguardarConsultaRet, 3000u);
}

TEST_F(StatusServicoCTe, AFailedCallRaisesAndLeavesTheComponentIdle)
{
    // A service the table does not hold stops before anything is sent.
    c->conf()->WebServices()->SetUF(QStringLiteral("MG"));
    EXPECT_THROW(status().Executar(), ERURoDFeException);
    EXPECT_EQ(c->cte.Status(), 0);

    // The server fails the request.
    c->conf()->WebServices()->SetUF(QStringLiteral("RS"));
    EXPECT_THROW(status().Executar(), ERURoDFeException);
    EXPECT_EQ(c->cte.Status(), 0);
    // Only the RS request reached the server; the MG call raised before sending.
    ASSERT_EQ(pedidos().size(), 1);
}

} // namespace
