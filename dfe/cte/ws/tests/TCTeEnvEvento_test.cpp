// The CT-e event submission against the local TLS server: the registered
// cancellation kept as a signed procEventoCTe that the official schemas and
// xmlsec1 accept, the address by event type (state or national service),
// the authority taken from the key and the envelope of Mato Grosso, and the
// submissions that must fail with their reason.

#include "ServicoCTeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/messages/TEventoCTe.h"
#include "dfe/cte/messages/TRetEventoCTe.h"
#include "dfe/cte/ws/TCTeEnvEvento.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <functional>

using namespace cteservico;

namespace {

// SOAP action that the fake server matches queued answers against. Every submission in this file
// is queued under this one action, whether its path is a state's /estado or its /an service.
const QString acaoEvento = wsdl + QStringLiteral("CTeRecepcaoEventoV4/cteRecepcaoEvento");
// Issuer CNPJ used both in every key built here and in every event's CNPJ, so the two always
// agree.
const QString cnpj = QStringLiteral("11222333000181");

// Builds an access key for state code uf. Every other argument is fixed, so the state code is the
// only thing that changes from one call to the next.
QString chaveDe(int uf)
{
    return GerarChaveAcesso(uf, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), cnpj, 1, 77, 1, 12345678, 57, -1);
}

// The events of each state at /estado, the national ones at /an; Mato
// Grosso has a section of its own.
QString tabelaEventos(const std::function<QString(const QString &)> &url)
{
    QString t;
    // Writes one section per state. For "SP", caminho is "/sp", which gives "[CTe_SP_H]", then
    // RecepcaoEvento_4.00 with url("/sp/estado"), then RecepcaoEventoAN_4.00 with url("/sp/an").
    // The tests read the path back from the request to learn which entry was used.
    for (const char *uf : {"SP", "MT"}) {
        const QString caminho = QStringLiteral("/") + QString::fromLatin1(uf).toLower();
        t += QStringLiteral("[CTe_") + QLatin1StringView(uf) + QStringLiteral("_H]\nRecepcaoEvento_4.00=") +
             url(caminho + QStringLiteral("/estado")) + QStringLiteral("\nRecepcaoEventoAN_4.00=") +
             url(caminho + QStringLiteral("/an")) + QLatin1Char('\n');
    }
    return t;
}

QString arquivoUnico(const QString &pasta, const QString &nome)
{
    // Searches subfolders too and returns the first match, or an empty string when nothing
    // matches. Callers assert that the result is not empty, so a missing file fails the test.
    QDirIterator it(pasta, {nome}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

class EnvioEventoCTe : public ServicoCTeTeste
{
protected:
    // The event table covers only SP and MT, so any other configured state has no event address
    // here.
    void SetUp() override { prepararComponente(tabelaEventos(&ServicoCTeTeste::url)); }

    TCTeEnvEvento &envio() { return ws->EnvEvento(); }

    // Appends a new event to the component's collection, fills it, and returns a reference into
    // that collection. The tests read Id and the answer back through it after Executar.
    TInfEvento &novoEvento(TdfTpEvento tipo, const QString &chave)
    {
        TInfEvento &e = c->cte.EventoCTe().Evento.New()->InfEvento;
        e.tpAmb = taHomologacao;
        e.CNPJ = cnpj;
        e.chCTe = chave;
        e.dhEvento = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
        e.tpEvento = tipo;
        e.nSeqEvento = 1;
        TDetEvento &d = e.detEvento;
        // A cancellation carries the protocol being cancelled. Any other type gets the fields that
        // the EPEC case in this file needs.
        if (tipo == teCancelamento) {
            d.nProt = QStringLiteral("135240000000001");
            // The &, < and > let the test check that the sent request has them escaped exactly
            // once.
            d.xJust = QStringLiteral("Frete cancelado: tomador & <parceiro> desistiu");
        } else {
            d.xJust = QStringLiteral("Falha de comunicacao com a autorizadora");
            d.vICMS = kv::DecimalFixo(120);
            d.vTPrest = kv::DecimalFixo(1000);
            d.vCarga = kv::DecimalFixo(2500);
            d.toma = tmDestinatario;
            d.UF = QStringLiteral("SP");
            d.CNPJCPF = QStringLiteral("11444777000161");
            d.IE = QStringLiteral("110042490114");
            d.modal = mdRodoviario;
            d.UFIni = QStringLiteral("SP");
            d.UFFim = QStringLiteral("RJ");
            d.dhEmi = QDateTime(QDate(2024, 3, 16), QTime(8, 0));
        }
        return e;
    }
};

TEST_F(EnvioEventoCTe, ARegisteredCancellationIsKeptAsASignedProcessedEvent)
{
    // The key is built with state code 35, which is served by the SP section of the table.
    const QString chave = chaveDe(35);
    TInfEvento &evento = novoEvento(teCancelamento, chave);
    // Saving events is turned on, into a subfolder of the temporary folder, so the processed file
    // can be looked up further down.
    c->conf()->GetArquivos()->SalvarEvento = true;
    c->conf()->GetArquivos()->PathEvento = c->pasta.path() + QStringLiteral("/eventos");
    // The batch number 42 names the request file that is checked at the end of the test.
    envio().idLote = 42;
    servidor->enfileirar(acaoEvento, respostaEvento(chave, 135));
    ASSERT_TRUE(envio().Executar()) << envio().Msg().toStdString();

    // Exactly one request goes out, and a cancellation goes to the state service of SP, not to
    // /an.
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoEvento);
    EXPECT_TRUE(pedidos().at(0).value(QStringLiteral("caminho")).toString().endsWith(QStringLiteral("/sp/estado")));
    // The signed request as sent passes the official schemas of the event
    // and of its detail, with the justification escaped once.
    const QString envelope = corpo(0);
    // The match is greedy, from the first <eventoCTe to the last </eventoCTe>. Without
    // DotMatchesEverything it only succeeds when the event sits on a single line of the envelope.
    const QRegularExpression pedidoRe(QStringLiteral("<eventoCTe .*</eventoCTe>"));
    const QString pedido = pedidoRe.match(envelope).captured(0);
    ASSERT_FALSE(pedido.isEmpty()) << envelope.toStdString();
    // Escaped once means &amp; and &lt;, never &amp;amp;.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<xJust>Frete cancelado: tomador &amp; &lt;parceiro&gt; desistiu</xJust>")))
        << pedido.toStdString();
    const QString pacote = kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400")) + QLatin1Char('/');
    EXPECT_EQ(kv::test::errosDeSchema(pedido, pacote + QStringLiteral("eventoCTe_v4.00.xsd")), QStringList{});
    // Inside the request, evCancCTe gets its namespace from its ancestors. Cut out of the request
    // it would lose it, so the detail is wrapped again in an element that declares the CT-e
    // namespace before it is validated on its own.
    const QString detalhe = QStringLiteral("<evCancCTe xmlns=\"http://www.portalfiscal.inf.br/cte\">") +
                            QRegularExpression(QStringLiteral("<evCancCTe>(.*)</evCancCTe>")).match(pedido).captured(1) +
                            QStringLiteral("</evCancCTe>");
    EXPECT_EQ(kv::test::errosDeSchema(detalhe, pacote + QStringLiteral("evCancCTe_v4.00.xsd")), QStringList{});

    // The answer is in the component's event, with the processed text and
    // the file named by the Id's digits.
    const QString nome = QStringLiteral("110111") + chave + QStringLiteral("001-procEventoCTe.xml");
    // The Id is "ID", then 110111, then the key, then nSeqEvento 1 written as 001. The file name
    // is the same text without "ID".
    EXPECT_EQ(evento.Id, QStringLiteral("ID110111") + chave + QStringLiteral("001"));
    // The answer lands in the same event that was sent, at index 0 because only one event exists.
    const TRetInfEvento &ret = c->cte.EventoCTe().Evento[0]->RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_EQ(ret.nProt, QStringLiteral("135240000000099"));
    EXPECT_TRUE(ret.NomeArquivo.endsWith(QLatin1Char('/') + nome)) << ret.NomeArquivo.toStdString();
    // The stored XML is the declaration, then procEventoCTe, then the sent eventoCTe. The
    // retEventoCTe follows it, as the checks below show.
    EXPECT_TRUE(ret.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe versao=\"4.00\" "
                                                  "xmlns=\"http://www.portalfiscal.inf.br/cte\"><eventoCTe versao=\"4.00\">"
                                                  "<infEvento Id=\"ID110111")))
        << ret.XML.left(300).toStdString();
    // The file is searched for by name under the configured folder, including its subfolders. Its
    // path must equal the NomeArquivo that the answer records.
    const QString arquivo = arquivoUnico(c->pasta.path() + QStringLiteral("/eventos"), nome);
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_EQ(arquivo, ret.NomeArquivo);
    const QString proc = lerArquivo(arquivo);
    // The signed event comes first and the authority's retEventoCTe comes straight after it, which
    // closes the document.
    EXPECT_TRUE(proc.contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>")));
    EXPECT_TRUE(proc.contains(QStringLiteral("</Signature></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento")));
    EXPECT_TRUE(proc.endsWith(QStringLiteral("</infEvento></retEventoCTe></procEventoCTe>")));
    EXPECT_EQ(kv::test::errosDeSchema(proc, pacote + QStringLiteral("procEventoCTe_v4.00.xsd")), QStringList{});
    QString saida;
    // xmlsec1 verifies the signature over infEvento inside the saved file, so wrapping the event
    // did not change the signed content.
    EXPECT_TRUE(certteste::xmlsecAceita(proc, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    // The request and answer files carry the batch number.
    EXPECT_TRUE(arquivos().contains(QStringLiteral("42-ped-eve.xml"))) << arquivos().join(u' ').toStdString();
}

TEST_F(EnvioEventoCTe, TheTypeChoosesTheServiceAndTheKeyTheAuthority)
{
    // Each case holds the event type, the state code of the key, the configured state, the
    // expected path suffix and the expected SOAP envelope prefix.
    struct Caso
    {
        TdfTpEvento tipo;
        int ufChave;
        const char *ufConfigurada;
        const char *caminho;
        const char *prefixo;
    };
    // EPEC goes to the national service; Mato Grosso takes the prefix "soap".
    const Caso casos[] = {
        {teCancelamento, 35, "SP", "/sp/estado", "soap12"},
        {teEPEC, 35, "SP", "/sp/an", "soap12"},
        {teCancelamento, 51, "MT", "/mt/estado", "soap"},
    };
    // pedidos() keeps every request made during the test, so n counts them across passes and
    // corpo(n - 1) is the request of this pass.
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.caminho);
        // The collection is cleared so that each pass sends a single event; the last test shows
        // that a second event is refused.
        c->cte.EventoCTe().Evento.Clear();
        c->conf()->WebServices()->SetUF(QLatin1StringView(k.ufConfigurada));
        const QString chave = chaveDe(k.ufChave);
        TInfEvento &e = novoEvento(k.tipo, chave);
        // cOrgao is set to 0, so the 35 or 51 that the request must carry can only come from the
        // key.
        e.setcOrgao(0);
        // The queued answer carries the event's own type, so the EPEC answer matches the EPEC
        // sent.
        servidor->enfileirar(acaoEvento, respostaEvento(chave, 135, e.TipoEvento()));
        EXPECT_TRUE(envio().Executar()) << envio().Msg().toStdString();
        ASSERT_EQ(pedidos().size(), ++n);
        const QString caminho = pedidos().last().value(QStringLiteral("caminho")).toString();
        // EPEC ends in /sp/an, while the cancellations end in their state's /estado.
        EXPECT_TRUE(caminho.endsWith(QLatin1StringView(k.caminho))) << caminho.toStdString();
        const QString envelope = corpo(n - 1);
        // SP uses the soap12 prefix and MT uses soap. Neither envelope carries a Header element.
        EXPECT_TRUE(envelope.contains(QLatin1Char('<') + QLatin1StringView(k.prefixo) + QStringLiteral(":Envelope ")))
            << envelope.left(200).toStdString();
        EXPECT_FALSE(envelope.contains(QStringLiteral("Header")));
        EXPECT_TRUE(envelope.contains(QStringLiteral("<cOrgao>") + QString::number(k.ufChave) + QStringLiteral("</cOrgao>")));
    }
}

TEST_F(EnvioEventoCTe, RefusedOrUnreadableAnswersAndSeveralEventsFailWithTheirReason)
{
    const QString chave = chaveDe(35);
    c->conf()->GetArquivos()->SalvarEvento = true;
    c->conf()->GetArquivos()->PathEvento = c->pasta.path() + QStringLiteral("/eventos");
    // The answer declares an internal entity that would expand to 135. The submission must fail
    // with the "invalid answer" prefix rather than read a registered event through the entity.
    const QByteArray doctype = envelopeResposta(
        wsdl, QStringLiteral("<!DOCTYPE r [<!ENTITY e \"135\">]><retEventoCTe versao=\"4.00\"><infEvento>"
                             "<cStat>&e;</cStat><chCTe>") + chave + QStringLiteral("</chCTe></infEvento></retEventoCTe>"),
        QStringLiteral("cteRecepcaoEventoResult"));
    // Each case pairs the server's answer with the start of the message Executar must leave.
    const struct
    {
        QByteArray resposta;
        const char *mensagem;
    } casos[] = {
        {respostaEvento(chave, 573), "Evento 573"},
        {doctype, "Resposta do serviço de eventos inválida: "},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.mensagem);
        // Each pass starts from one fresh event, so the failure comes from the answer and not from
        // the batch rule.
        c->cte.EventoCTe().Evento.Clear();
        novoEvento(teCancelamento, chave);
        servidor->enfileirar(acaoEvento, k.resposta);
        EXPECT_FALSE(envio().Executar());
        EXPECT_TRUE(envio().Msg().startsWith(QString::fromUtf8(k.mensagem))) << envio().Msg().toStdString();
        // A failed submission leaves the event's answer empty: cStat 0 and no XML.
        const TRetInfEvento &ret = c->cte.EventoCTe().Evento[0]->RetInfEvento;
        EXPECT_EQ(ret.cStat, 0);
        EXPECT_TRUE(ret.XML.isEmpty());
    }
    // Saving is on, yet neither failure created the events folder.
    EXPECT_FALSE(QDir(c->pasta.path() + QStringLiteral("/eventos")).exists());

    // Several events in one submission are refused before anything is sent.
    novoEvento(teCancelamento, chave);
    // The event left over from the last case plus the one just added make two. The count taken
    // before the call shows that the refusal sent nothing.
    const qsizetype antesDoLote = pedidos().size();
    // Two events make Executar throw ERURoCTeException instead of returning false.
    try {
        envio().Executar();
        ADD_FAILURE() << "several events were sent";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Envie um evento de CT-e por vez: o lote aceita um único evento"));
    }
    EXPECT_EQ(pedidos().size(), antesDoLote);
    // After the refusal the component's Status is 0.
    EXPECT_EQ(c->cte.Status(), 0);
}

} // namespace
