// The service-status call against the local TLS server, with scripted
// answers by SOAP action: header by layout, saved files, the result and its
// log, the wait adjustment, the receipt-time correction of the RS virtual
// authority and the component status around the call.

#include "ServicoNFeTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/nfe/TNFeWebService.h"
#include "dfe/nfe/TWebServices.h"
#include "platform/util/FusoHorario.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Checks the service-status call, from the request to the component state, against a server that
// replays answers queued per SOAP action. The fixture points the SP entries of both layouts at the
// status path and the RS entry at a failing path. It also collects every log line and every status
// change, so tests can compare them after a call. respostaStatus builds the authority's answer
// with a chosen cStat, receipt time and wrapper element. Between calls, tests switch the layout,
// state, saving, wait adjustment, integrador or SVRS host and check what each one changes.
const QString servico4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
const QString acao4 = servico4 + QStringLiteral("/nfeStatusServicoNF");
// Layout 3.10 uses its own action, which also serves as the namespace of its nfeCabecMsg header.
const QString acao310 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2");

// tMed is always 3 and xObs is always present; the log and the wait adjustment are checked against
// them.
QByteArray respostaStatus(int cStat, const QString &dhRecbto = QStringLiteral("2024-03-15T10:20:30-03:00"),
                          const QString &envoltorio = QStringLiteral("nfeResultMsg"))
{
    return envelopeResposta(
        servico4,
        QStringLiteral("<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
            QString::number(cStat) +
            QStringLiteral("</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>") + dhRecbto +
            QStringLiteral("</dhRecbto><tMed>3</tMed><xObs>Tudo bem</xObs></retConsStatServ>"),
        envoltorio);
}

class StatusServico : public ServicoNFeTeste
{
protected:
    // Every section of the table points at the test server; Rio Grande do
    // Sul's at its failing path.
    void SetUp() override
    {
        prepararComponente(QStringLiteral("[NFe_SP_H]\nNfeStatusServico_4.00=%1\nNfeStatusServico_3.10=%1\n"
                                          "[NFe_RS_H]\nNfeStatusServico_4.00=%2\n")
                               .arg(url(QStringLiteral("/sefaz/status")), url(QStringLiteral("/erro"))));
        // Keeps every log line the call emits, so the formatted result can be searched.
        c->nfe.OnGerarLog = [this](const QString &linha, bool &) { log.append(linha); };
        // Records the status after each change; a complete call shows 1 and then 0.
        c->nfe.OnStatusChange = [this](TRURoComponent *) { estados.append(c->nfe.Status()); };
    }

    TNFeStatusServico &status() { return c->nfe.WebServices().StatusServico(); }

    // Returns the sorted names of the XML files saved in the component's folder.
    QStringList arquivos() const
    {
        return QDir(c->pasta.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }

    QStringList log;
    QList<int> estados;
};

TEST_F(StatusServico, Layout400SendsNoHeaderAnd310Does)
{
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    const QString corpo4 = pedidos().at(0).value(QStringLiteral("corpo")).toString();
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("acao")).toString(), acao4);
    // Layout 4.00 sends no header: the message sits alone in nfeDadosMsg under the service
    // namespace.
    EXPECT_FALSE(corpo4.contains(QStringLiteral("Header")));
    EXPECT_TRUE(corpo4.contains(QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"") + servico4 +
                                QStringLiteral("\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                               "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                               "<xServ>STATUS</xServ></consStatServ>")))
        << corpo4.toStdString();

    // Switching the same entry to layout 3.10 changes the action and adds a header carrying cUF
    // and versaoDados.
    c->conf()->GetGeral()->SetVersaoDF(ve310);
    // An empty receipt time and the 3.10 wrapper name.
    servidor->enfileirar(acao310, respostaStatus(107, QString(), QStringLiteral("nfeStatusServicoNF2Result")));
    EXPECT_TRUE(status().Executar());
    ASSERT_EQ(pedidos().size(), 2);
    const QString corpo310 = pedidos().at(1).value(QStringLiteral("corpo")).toString();
    EXPECT_EQ(pedidos().at(1).value(QStringLiteral("acao")).toString(), acao310);
    EXPECT_TRUE(corpo310.contains(QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"") + acao310 +
                                  QStringLiteral("\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>")))
        << corpo310.toStdString();
    EXPECT_EQ(status().ElementoCabecalho, QStringLiteral("nfeCabecMsg"));
}

TEST_F(StatusServico, ResultLogAndWaitAdjustment)
{
    c->conf()->WebServices()->AguardarConsultaRet = 777;
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    EXPECT_EQ(status().cStat, 107);
    EXPECT_EQ(status().TMed, 3);
    // The reason and the observation are joined by CRLF.
    EXPECT_EQ(status().MensagemRetorno, QStringLiteral("Servico em Operacao\r\nTudo bem"));
    // Left at 777 while the adjustment is off.
    EXPECT_EQ(c->conf()->WebServices()->AguardarConsultaRet, 777u);
    // The log spells out every field, including the receipt time as dd/MM/yyyy HH:mm:ss and the
    // empty Retorno.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP_NFE_PL009_V4 \r\nStatus Código: 107\r\n"
        "Status Descrição: Servico em Operacao\r\nUF: SP\r\nRecebimento: 15/03/2024 10:20:30\r\n"
        "Tempo Médio: 3\r\nRetorno: \r\nObservação: Tudo bem\r\n")))
        << log.join(QStringLiteral("\n---\n")).toStdString();

    c->conf()->WebServices()->AjustaAguardaConsultaRet = true;
    servidor->enfileirar(acao4, respostaStatus(108));
    EXPECT_FALSE(status().Executar());
    EXPECT_EQ(status().cStat, 108);
    // With the adjustment on, the wait becomes 3000, tMed 3 in milliseconds, even though 108 makes
    // Executar return false.
    EXPECT_EQ(c->conf()->WebServices()->AguardarConsultaRet, 3000u);
}

TEST_F(StatusServico, FilesOfRequestAndAnswer)
{
    // Names start with fourteen digits and end in one of four suffixes; the SOAP ones appear only
    // when saving is on.
    const QRegularExpression nome(QStringLiteral("^\\d{14}-(ped-sta|sta|ped-sta-soap|sta-soap)\\.xml$"));
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    QStringList gravados = arquivos();
    ASSERT_EQ(gravados.size(), 2) << gravados.join(QLatin1Char(' ')).toStdString();
    for (const QString &n : gravados)
        EXPECT_TRUE(nome.match(n).hasMatch()) << n.toStdString();
    // By default there is one request file and one answer file.
    EXPECT_TRUE(gravados.filter(QStringLiteral("-ped-sta.xml")).size() == 1);
    // Anchored on a digit so the request's -ped-sta.xml does not count as the answer.
    EXPECT_TRUE(gravados.filter(QRegularExpression(QStringLiteral("\\d-sta\\.xml$"))).size() == 1);

    // Cleared so the second count holds only the files from the second call.
    for (const QString &n : gravados)
        QFile::remove(c->pasta.path() + QLatin1Char('/') + n);
    // Salvar adds the SOAP envelopes of both the request and the answer, making four files.
    c->conf()->WebServices()->Salvar = true;
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    gravados = arquivos();
    EXPECT_EQ(gravados.size(), 4) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(gravados.filter(QStringLiteral("-soap.xml")).size(), 2);
}

TEST_F(StatusServico, ComponentStatusReturnsToIdle)
{
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    // Busy during the call, idle after it.
    EXPECT_EQ(estados, (QList<int>{1, 0}));

    estados.clear();
    // RS points at the failing path, so the call throws, yet the status still goes 1 then 0 and
    // the header element stays set.
    c->conf()->WebServices()->SetUF(QStringLiteral("RS"));
    EXPECT_THROW(status().Executar(), ERURoDFeException);
    EXPECT_EQ(estados, (QList<int>{1, 0}));
    EXPECT_EQ(c->nfe.Status(), 0);
    EXPECT_EQ(status().ElementoCabecalho, QStringLiteral("nfeCabecMsg"));
}

TEST_F(StatusServico, AnswersThatAreNoStatus)
{
    // Read as no status at all: false, never a crash.
    const QByteArray ruins[] = {
        "<soap:Envelope><soap:Body><nfeResultMsg>texto solto</nfeResultMsg></soap:Body></soap:Envelope>",
        "<soap:Envelope><soap:Body><nfeResultMsg><!DOCTYPE r [<!ENTITY e \"107\">]><retConsStatServ>"
        "<cStat>&e;</cStat></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>",
        "<soap:Envelope><soap:Body><ns2:nfeResultMsg xmlns:ns2=\"x\"><retConsStatServ><cStat>abc</cStat>"
        "</retConsStatServ></ns2:nfeResultMsg></soap:Body></soap:Envelope>",
    };
    // The three answers are bare text, an entity declared in a DOCTYPE whose 107 never reaches
    // cStat, and a non-numeric cStat under a prefixed wrapper.
    for (const QByteArray &resposta : ruins) {
        servidor->enfileirar(acao4, resposta);
        EXPECT_FALSE(status().Executar()) << resposta.constData();
        EXPECT_EQ(status().cStat, 0);
    }

    // Nothing the service knows in the answer: the call fails plainly.
    servidor->enfileirar(acao4, "<soap:Envelope><soap:Body><outra/></soap:Body></soap:Envelope>");
    try {
        status().Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        // Only the start of the message is fixed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao obter resposta do webservice."))) <<
            e.message().toStdString();
    }
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(StatusServico, NFeGoesPastTheIntegradorAndKeepsItsLink)
{
    TRURoIntegrador integrador;
    c->nfe.SetIntegrador(&integrador);
    servidor->enfileirar(acao4, respostaStatus(107));
    EXPECT_TRUE(status().Executar());
    // The NF-e request still goes straight to the server.
    EXPECT_EQ(pedidos().size(), 1);
    EXPECT_EQ(c->nfe.Integrador(), &integrador);
    // Prepared all the same, for the NFC-e that would go through it.
    EXPECT_EQ(integrador.NomeComponente, QStringLiteral("NFE"));
    EXPECT_EQ(integrador.NomeMetodo, QStringLiteral("HNfeStatusServico2Soap12"));
    EXPECT_TRUE(integrador.Parametros.contains(QStringLiteral("versaoDados=4.00")));

    c->conf()->WebServices()->SetUF(QStringLiteral("RS"));
    // A failing call leaves the link in place too.
    EXPECT_THROW(status().Executar(), ERURoDFeException);
    EXPECT_EQ(c->nfe.Integrador(), &integrador);
    c->nfe.SetIntegrador(nullptr);
}

// The authority writes its wall-clock time with the offset.
QString comOffset(const QDateTime &momento)
{
    // Formats to whole seconds, then appends the offset text from kv::formatarOffsetUTC.
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + kv::formatarOffsetUTC(momento.offsetFromUtc());
}

TEST_F(StatusServico, ReceiptTimeOfTheRsVirtualAuthority)
{
    // Two hours ahead of our clock, in a state without daylight-saving time.
    const QDateTime agora = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const QDateTime adiantado = agora.addSecs(7200);

    servidor->enfileirar(acao4, respostaStatus(107, comOffset(adiantado)));
    EXPECT_TRUE(status().Executar());
    // Without HostSVRS, the time is taken as written.
    EXPECT_EQ(status().dhRecbto.toSecsSinceEpoch(), adiantado.toSecsSinceEpoch());

    status().HostSVRS = QStringLiteral("127.0.0.1");
    servidor->enfileirar(acao4, respostaStatus(107, comOffset(adiantado)));
    EXPECT_TRUE(status().Executar());
    EXPECT_EQ(status().dhRecbto.toSecsSinceEpoch(), adiantado.toSecsSinceEpoch() - 3600);

    // Close to our clock: kept.
    servidor->enfileirar(acao4, respostaStatus(107, comOffset(agora)));
    EXPECT_TRUE(status().Executar());
    // A time close to the local clock is not corrected.
    EXPECT_EQ(status().dhRecbto.toSecsSinceEpoch(), agora.toSecsSinceEpoch());
}

} // namespace
