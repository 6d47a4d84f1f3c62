// The CT-e situation query against the local TLS server: the key refused
// before any request, the request by the key's state and model, authorised,
// cancelled and unknown documents, the cancellation event, the events saved
// as files and hostile answers.

#include "ServicoCTeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"

#include <QDirIterator>

using namespace cteservico;

namespace {

// The 4.00 and 3.00 layouts use different service names, so the server queues each under its own
// action.
const QString acao4 = wsdl + QStringLiteral("CTeConsultaV4/cteConsultaCT");
const QString acao3 = wsdl + QStringLiteral("CteConsulta/cteConsultaCT");

// Builds a situation answer with xMotivo "Situacao <cStat>" and cUF 35 by default. The `grupos`
// text, such as protocols or events, is spliced in after cUF.
QByteArray respostaSituacao(int cStat, const QString &grupos, int cUF = 35)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeConsultaV4"),
                            QStringLiteral("<retConsSitCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                           "<tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Situacao ") +
                                QString::number(cStat) + QStringLiteral("</xMotivo><cUF>") + QString::number(cUF) +
                                QStringLiteral("</cUF>") + grupos + QStringLiteral("</retConsSitCTe>"),
                            QStringLiteral("cteConsultaCTResult"));
}

// The processed cancellation event of the key, registered under nProt
// 135240000000099.
QString eventoCancelamento(const QString &chave)
{
    // The Id is "ID110111" + key + "001", the event type, key and sequence. The saved file is
    // expected under the same text without "ID", followed by "-procEventoCTe.xml".
    return QStringLiteral("<procEventoCTe versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110111") + chave +
           QStringLiteral("001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>") + chave +
           QStringLiteral("</chCTe><dhEvento>2024-03-16T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\"><evCancCTe>"
                          "<descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
                          "<xJust>Frete cancelado a pedido do tomador</xJust></evCancCTe></detEvento></infEvento>"
                          "</eventoCTe><retEventoCTe versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>") +
           chave +
           QStringLiteral("</chCTe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>2024-03-16T09:00:05-03:00</dhRegEvento><nProt>135240000000099</nProt>"
                          "</infEvento></retEventoCTe></procEventoCTe>");
}

// Collects the XML file names of the whole tree, subfolders included, so saved events count. The
// list is sorted, so before-and-after comparisons do not depend on the order of iteration.
QStringList todosArquivos(const QString &pasta)
{
    QStringList r;
    QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(QFileInfo(it.next()).fileName());
    r.sort();
    return r;
}

class ConsultaCTe : public ServicoCTeTeste
{
protected:
    // Every service in the table points at /cte on the local server.
    void SetUp() override { prepararComponente(tabelaServicosCTe(url(QStringLiteral("/cte")))); }

    // Returns the component's own service, so a key set in one call is kept for later calls in the
    // same test.
    TCTeConsulta &consulta() { return ws->Consulta(); }

    // A signed CT-e of the collection with the protocol of its
    // authorisation.
    Conhecimento &autorizado()
    {
        // The protocol gets nProt, cStat and xMotivo, but chCTe is left unset; a later test
        // expects it still empty.
        Conhecimento &item = c->novo();
        item.Assinar();
        TProcCTe &p = item.CTe().protCTe;
        p.nProt = QStringLiteral("135240000000001");
        p.cStat = 100;
        p.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        return item;
    }
};

TEST_F(ConsultaCTe, TheKeyIsCheckedBeforeAnyRequestAndAsksItsOwnState)
{
    Conhecimento &item = autorizado();
    const QString chave = item.NumID();
    // The "CTe" prefix is removed when the key is stored.
    consulta().SetCTeChave(QStringLiteral("CTe") + chave);
    EXPECT_EQ(consulta().CTeChave(), chave);

    // A 43-digit key and a key with a changed last digit are each refused with the message, and
    // the key set before is kept.
    for (const QString &invalida : {chave.left(43), QString(chave).replace(43, 1, QLatin1Char(chave.at(43) == u'1' ? '2' : '1'))}) {
        try {
            consulta().SetCTeChave(invalida);
            ADD_FAILURE() << "accepted " << invalida.toStdString();
        } catch (const ERURoCTeException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Chave \"") + invalida + QStringLiteral("\" inválida."));
        }
    }
    EXPECT_EQ(consulta().CTeChave(), chave);
    // Both refusals happen before any request is sent.
    EXPECT_TRUE(pedidos().isEmpty());

    // The answer carries the CT-e's own digest, so the digest check passes and the protocol is
    // taken in.
    servidor->enfileirar(acao4, respostaSituacao(100, protocoloCTe(chave, 100, item.CTe().Signature.DigestValue)));
    ASSERT_TRUE(consulta().Executar()) << consulta().Msg().toStdString();
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acao4);
    // The 4.00 request has no header, only consSitCTe in the body.
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header")));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
                                                 "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>") +
                                  chave + QStringLiteral("</chCTe></consSitCTe>")))
        << corpo(0).toStdString();
    EXPECT_EQ(consulta().Protocolo, QStringLiteral("135240000000001"));
    EXPECT_EQ(consulta().Msg(), QStringLiteral("Motivo 100"));
    // Taking in the authorisation turns the stored CT-e into a cteProc.
    EXPECT_TRUE(item.XMLDocumento().contains(QStringLiteral("<cteProc versao=\"4.00\"")));

    // In 3.00 the header names the key's state (Mato Grosso), not the
    // configured one, and the section of that state answers.
    c->conf()->GetGeral()->SetVersaoDF(ve300);
    // The collection is emptied, so no local document matches the Mato Grosso key.
    c->cte.Conhecimentos().Clear();
    const QString deMT = GerarChaveAcesso(51, QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
                                          QStringLiteral("11222333000181"), 1, 77, 1, 12345678, 57, -1);
    consulta().SetCTeChave(deMT);
    // The answer is sent with status 217 and cUF 51. Executar is expected to return false, with
    // Msg() set to the answer's xMotivo.
    servidor->enfileirar(acao3, respostaSituacao(217, QString(), 51));
    EXPECT_FALSE(consulta().Executar());
    ASSERT_EQ(pedidos().size(), 2);
    EXPECT_EQ(acao(1), acao3);
    EXPECT_TRUE(corpo(1).contains(QStringLiteral("<cteCabecMsg xmlns=\"") + wsdl +
                                  QStringLiteral("CteConsulta\"><cUF>51</cUF><versaoDados>3.00</versaoDados>")))
        << corpo(1).toStdString();
    EXPECT_EQ(consulta().Msg(), QStringLiteral("Situacao 217"));
}

TEST_F(ConsultaCTe, ACancelledCTeKeepsItsAuthorisationUnlessItsStateAnswersWithIt)
{
    struct Caso
    {
        int cUF;
        const char *nProtDoCTe;
    };
    // Mato Grosso answers a cancellation with the protocol to take in.
    const Caso casos[] = {{35, "135240000000001"}, {51, "135240000000088"}};
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.cUF);
        // Cleared on each pass, so autorizado() adds the only CT-e the answer can match.
        c->cte.Conhecimentos().Clear();
        Conhecimento &item = autorizado();
        const QString chave = item.NumID();
        const QString cancelamento =
            QStringLiteral("<infCanc><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>101</cStat>"
                           "<xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF><chCTe>") +
            chave +
            QStringLiteral("</chCTe><dhRecbto>2024-03-16T11:00:00-03:00</dhRecbto><nProt>135240000000088</nProt>"
                           "</infCanc>");
        servidor->enfileirar(acao4, respostaSituacao(101,
                                                     protocoloCTe(chave, 101, item.CTe().Signature.DigestValue) +
                                                         cancelamento,
                                                     k.cUF));
        consulta().SetCTeChave(chave);
        ASSERT_TRUE(consulta().Executar()) << consulta().Msg().toStdString();
        EXPECT_EQ(consulta().Protocolo, QStringLiteral("135240000000088"));
        EXPECT_EQ(consulta().dhRecbto, QDateTime::fromString(QStringLiteral("2024-03-16T11:00:00-03:00"), Qt::ISODate));
        EXPECT_EQ(consulta().retCancCTe.cStat, 101);
        EXPECT_EQ(item.cStat(), 101);
        EXPECT_EQ(item.CTe().protCTe.nProt, QLatin1StringView(k.nProtDoCTe));
        EXPECT_EQ(item.CTe().protCTe.xMotivo,
                  k.cUF == 51 ? QStringLiteral("Motivo 101") : QStringLiteral("Autorizado o uso do CT-e"));
    }
}

TEST_F(ConsultaCTe, TheCancellationEventGivesTheProtocolAndTheEventsAreSaved)
{
    Conhecimento &item = autorizado();
    const QString chave = item.NumID();
    c->conf()->GetArquivos()->SalvarEvento = true;
    // Events go into an "eventos" subfolder of the test folder.
    c->conf()->GetArquivos()->PathEvento = c->pasta.path() + QStringLiteral("/eventos");
    servidor->enfileirar(acao4, respostaSituacao(100, protocoloCTe(chave, 100, item.CTe().Signature.DigestValue) +
                                                          eventoCancelamento(chave)));
    consulta().SetCTeChave(chave);
    // Without ExtrairEventos, procEventoCTe would not be filled from the answer.
    consulta().ExtrairEventos = true;
    ASSERT_TRUE(consulta().Executar()) << consulta().Msg().toStdString();

    // Protocolo and dhRecbto come from the cancellation event's retEventoCTe (nProt ending 099,
    // 09:00:05), not from the authorisation.
    EXPECT_EQ(consulta().Protocolo, QStringLiteral("135240000000099"));
    EXPECT_EQ(consulta().dhRecbto, QDateTime::fromString(QStringLiteral("2024-03-16T09:00:05-03:00"), Qt::ISODate));
    EXPECT_EQ(consulta().Msg(), QStringLiteral("Evento registrado"));
    ASSERT_EQ(consulta().procEventoCTe->Count(), 1);

    // The processed CT-e with its events, and the event in a file of its
    // own named by its Id.
    EXPECT_TRUE(consulta().CTeDFe.startsWith(QStringLiteral("<CTeDFe><procCTe versao=\"4.00\"><CTe ")))
        << consulta().CTeDFe.left(200).toStdString();
    EXPECT_TRUE(consulta().CTeDFe.endsWith(QStringLiteral("</retEventoCTe></procEventoCTe></procEventoCTe></CTeDFe>")));
    const QStringList arquivosSalvos = todosArquivos(c->pasta.path());
    // The CTeDFe text is saved under the key plus "-CTeDFe.xml", somewhere under the test folder.
    EXPECT_TRUE(arquivosSalvos.contains(chave + QStringLiteral("-CTeDFe.xml"))) << arquivosSalvos.join(u' ').toStdString();
    const QString nomeEvento = QStringLiteral("110111") + chave + QStringLiteral("001-procEventoCTe.xml");
    ASSERT_TRUE(todosArquivos(c->pasta.path() + QStringLiteral("/eventos")).contains(nomeEvento))
        << todosArquivos(c->pasta.path() + QStringLiteral("/eventos")).join(u' ').toStdString();
    // The event file may sit in a subfolder of "eventos", so it is found by a recursive search.
    QDirIterator it(c->pasta.path() + QStringLiteral("/eventos"), {nomeEvento}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QString evento = lerArquivo(it.next());
    // The saved event carries the namespace declaration on its root element.
    EXPECT_TRUE(evento.contains(QStringLiteral("<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                               "<eventoCTe")))
        << evento.left(300).toStdString();
}

TEST_F(ConsultaCTe, AnEmptyKeyIsTakenFromTheProtocol)
{
    // Without a key the state is unknown: the contingency authority answers.
    c->conf()->Geral()->FormaEmissao = teSVCRS;
    const QString chave = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
                                           QStringLiteral("11222333000181"), 1, 88, 1, 12345678, 57, -1);
    // The protocol has an empty digest, and no CT-e is in the collection for it to match.
    servidor->enfileirar(acao4, respostaSituacao(100, protocoloCTe(chave, 100, QString())));
    ASSERT_TRUE(consulta().Executar()) << consulta().Msg().toStdString();
    // The query's key is filled from the protocol's chCTe.
    EXPECT_EQ(consulta().CTeChave(), chave);
    EXPECT_EQ(consulta().Protocolo, QStringLiteral("135240000000001"));
}

TEST_F(ConsultaCTe, UnknownOrHostileAnswersTouchNoDocumentAndNoFile)
{
    Conhecimento &item = autorizado();
    const QString chave = item.NumID();
    const QString documento = item.XMLDocumento();
    c->conf()->GetArquivos()->SalvarEvento = true;
    // The request and the answer themselves are saved by the call base.
    c->conf()->Geral()->Salvar = false;
    consulta().SetCTeChave(chave);
    consulta().ExtrairEventos = true;
    // The snapshot is taken after setup, so any new file written by the failed queries would show
    // in the comparison.
    const QStringList antes = todosArquivos(c->pasta.path());

    // One answer has status 217 and no groups. The other declares a DOCTYPE entity that would
    // expand to 100 inside cStat. Both must fail, leave the CT-e at status 100 and leave the
    // folder unchanged.
    const QByteArray respostas[] = {
        respostaSituacao(217, QString()),
        envelopeResposta(wsdl, QStringLiteral("<!DOCTYPE r [<!ENTITY e \"100\">]><retConsSitCTe versao=\"4.00\">"
                                              "<cStat>&e;</cStat></retConsSitCTe>"),
                         QStringLiteral("cteConsultaCTResult")),
    };
    for (const QByteArray &resposta : respostas) {
        servidor->enfileirar(acao4, resposta);
        EXPECT_FALSE(consulta().Executar());
        EXPECT_EQ(item.cStat(), 100);
        EXPECT_EQ(item.XMLDocumento(), documento);
        EXPECT_EQ(todosArquivos(c->pasta.path()), antes);
    }
    // After the DOCTYPE answer the status is 0, not 100: the answer is refused as invalid instead
    // of being read.
    EXPECT_EQ(consulta().cStat, 0);
    EXPECT_TRUE(consulta().Msg().startsWith(QStringLiteral("Resposta do serviço de consulta inválida: ")))
        << consulta().Msg().toStdString();
}

TEST_F(ConsultaCTe, AnAnswerWithAnotherDocumentsProtocolIsNotTakenIn)
{
    Conhecimento &item = autorizado();
    const QString chave = item.NumID();
    const QString documento = item.XMLDocumento();
    // The request and the answer themselves are saved by the call base.
    c->conf()->Geral()->Salvar = false;
    const QStringList antes = todosArquivos(c->pasta.path());
    const QString outraChave = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
                                                QStringLiteral("11222333000181"), 1, 99, 1, 12345678, 57, -1);
    // Guards the premise that the answer's key really differs from the CT-e's key.
    ASSERT_NE(outraChave, chave);
    consulta().SetCTeChave(chave);

    // The protocol names the other key and a different nProt, so any copying would show in the
    // fields checked below.
    servidor->enfileirar(acao4, respostaSituacao(100, protocoloCTe(outraChave, 100, QString(),
                                                                   QStringLiteral("135240000000777"))));
    try {
        consulta().Executar();
        ADD_FAILURE() << "another document's protocol was taken in";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O protocolo da resposta é da chave ") + outraChave +
                                   QStringLiteral(", não da chave do CT-e ") + chave + QLatin1Char('.'));
    }
    // Nothing is copied: nProt stays the one autorizado() set, and chCTe stays empty.
    EXPECT_EQ(item.CTe().protCTe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(item.CTe().protCTe.chCTe, QString());
    EXPECT_EQ(item.XMLDocumento(), documento);
    EXPECT_EQ(todosArquivos(c->pasta.path()), antes);
}

} // namespace
