// The address lookups by CEP and the company lookup by CNPJ against a local
// HTTP server that the tests script: the XML reply, the URL-encoded reply
// with its municipality, the worker threads' hand-off, the time-out and
// the dialog's warnings and import flag.

#include "registers/ConsultaEndereco.h"
#include "registers/TFormConsultaCNPJReceita2.h"

#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Answers each GET by its path: a body with status 200, or nothing at all
// (the connection stays open and silent) when the handler gives no body.
// Records the paths asked, in order.
class ServidorRoteiro
{
public:
    using Resposta = std::function<std::optional<QByteArray>(const QByteArray &caminho)>;
    // Listens on localhost and gives each connection its own request buffer; the buffer is shared
    // through a shared_ptr so it survives the newConnection lambda and gathers every readyRead
    // chunk of that socket.
    explicit ServidorRoteiro(Resposta resposta) : m_resposta(std::move(resposta))
    {
        // No port is given, so the system picks a free one; endereco() reads it back so each test
        // talks to its own server.
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = m_servidor.nextPendingConnection();
            auto pedido = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pedido] {
                *pedido += s->readAll();
                // A GET carries no body, so the blank line closing the headers marks a whole
                // request; a request split across reads is kept and retried on the next chunk.
                if (!pedido->contains("\r\n\r\n"))
                    return;
                // The request line "GET /ws/01001000/xml/ HTTP/1.1" split on spaces gives the path
                // at index 1; value(1) yields an empty path if the line has no space.
                const QByteArray caminho = pedido->split(' ').value(1);
                caminhos << caminho;
                // A handler that returns no body leaves the socket in silenciosos, open and
                // unanswered, so the client waits until its time limit or until a test calls
                // responde on it.
                if (const auto corpo = m_resposta(caminho))
                    responde(s, *corpo);
                else
                    silenciosos << s;
            });
        });
    }
    // Static so a test can answer a held socket later, as the thread test does with the first CEP.
    static void responde(QTcpSocket *s, const QByteArray &corpo)
    {
        // Content-Length is the byte count of the body, so multibyte UTF-8 text is counted in
        // bytes; with Connection: close the client reads until the server closes.
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo.size())
                 + "\r\nConnection: close\r\n\r\n" + corpo);
        s->disconnectFromHost();
    }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort()); }

    // Paths of the requests whose headers were complete, in arrival order, including those left
    // unanswered.
    QList<QByteArray> caminhos;
    // Sockets left open by a handler that gave no body.
    QList<QTcpSocket *> silenciosos;

private:
    QTcpServer m_servidor;
    Resposta m_resposta;
};

// The reply for 01001000, with street, district, city, state and IBGE code that the first test
// reads back.
const QByteArray kXmlEncontrado = R"(<?xml version="1.0" encoding="UTF-8"?>
<xmlcep><cep>01001-000</cep><logradouro>Praça da Sé</logradouro><bairro>Sé</bairro>
<localidade>São Paulo</localidade><uf>SP</uf><ibge>3550308</ibge></xmlcep>)";
// The reply for a CEP the service does not know; the lookup turns it into "Cep não encontrado."
const QByteArray kXmlErro = R"(<?xml version="1.0" encoding="UTF-8"?><xmlcep><erro>true</erro></xmlcep>)";

struct ConsultaServicos : ::testing::Test {
    // Restores the service addresses and TempoLimiteConsulta to 15000 so that no test inherits
    // another's server or short time limit.
    ~ConsultaServicos() override
    {
        kv::DefineEnderecosServicos({});
        kv::TempoLimiteConsulta = 15000;
    }
    // All three services point at one server; the handlers tell them apart by path.
    void usa(const ServidorRoteiro &servidor)
    {
        kv::DefineEnderecosServicos({{kv::kServicoCEPXML, servidor.endereco()},
                                     {kv::kServicoCEPQuery, servidor.endereco()},
                                     {kv::kServicoCNPJ, servidor.endereco()}});
    }
    // Runs `acao` and gives the message it raised ("" when none).
    static QString mensagem(const std::function<void()> &acao)
    {
        // Only kv::BaseException is turned into a message; any other exception escapes and fails
        // the test.
        try {
            acao();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(ConsultaServicos, TheXmlLookupFillsTheAddressOrRaisesItsMessages)
{
    ServidorRoteiro servidor([](const QByteArray &caminho) -> std::optional<QByteArray> {
        if (caminho == "/ws/01001000/xml/")
            return kXmlEncontrado;
        // A reply that declares a document type with an entity; the expected refusal below shows
        // the lookup rejects any reply with such a declaration instead of reading its fields.
        if (caminho == "/ws/01002000/xml/")
            return QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                              "<xmlcep><logradouro>&e;</logradouro></xmlcep>");
        // Any other CEP, such as 99999999, gets the error reply.
        return kXmlErro;
    });
    usa(servidor);

    // Leading and trailing spaces and the hyphen are dropped before the request: the path recorded
    // first is "/ws/01001000/xml/", the same one the plain "01001000" below produces.
    TConsultaCEP cep(QStringLiteral(" 01001-000 "));
    EXPECT_EQ(cep.Logradouro, "Praça da Sé");
    EXPECT_EQ(cep.Bairro, "Sé");
    EXPECT_EQ(cep.Localidade, "São Paulo");
    EXPECT_EQ(cep.UF, "SP");
    EXPECT_EQ(cep.IBGE, "3550308");
    EXPECT_EQ(TConsultaCEP(QStringLiteral("01001000")).Logradouro, "Praça da Sé");

    const struct {
        const char *cep, *mensagem;
    } recusas[] = {
        {"", "Informe o número do cep."},
        {"0100100", "O número do CEP deve ser composto por 8 bytes."},
        {"99999-999", "Cep não encontrado."},
        {"01002000", "A resposta do serviço de CEP traz uma declaração de tipo de documento."},
    };
    // The empty and seven-digit CEPs are refused before any request, which is why caminhos below
    // holds four paths and not six.
    for (const auto &r : recusas)
        EXPECT_EQ(mensagem([&] { TConsultaCEP c(QString::fromLatin1(r.cep)); }), QString::fromUtf8(r.mensagem))
            << r.cep;
    // The short ones never reached the service.
    EXPECT_EQ(servidor.caminhos,
              (QList<QByteArray>{"/ws/01001000/xml/", "/ws/01001000/xml/", "/ws/99999999/xml/", "/ws/01002000/xml/"}));
}

TEST_F(ConsultaServicos, AnUnconfiguredOrSilentServiceEndsInAMessage)
{
    // Only an unrelated key is configured, so the CEP XML service has no address and the message
    // names ServicoCEPXML.
    kv::DefineEnderecosServicos({{QStringLiteral("outro"), QStringLiteral("http://127.0.0.1:1")}});
    EXPECT_EQ(mensagem([] { TConsultaCEP c(QStringLiteral("01001000")); }),
              "O endereço do serviço ServicoCEPXML não está configurado.");

    // Every request is held open, so each lookup can end only by its time limit.
    ServidorRoteiro servidor([](const QByteArray &) { return std::optional<QByteArray>(); });
    usa(servidor);
    // 300 ms keeps the two time-outs below short.
    kv::TempoLimiteConsulta = 300;
    const QString texto = mensagem([] { TConsultaCEP c(QStringLiteral("01001000")); });
    EXPECT_TRUE(texto.startsWith("Tempo esgotado na consulta a ")) << texto.toStdString();
    // The finder reports the time-out through its return value and Erro instead of raising it as
    // TConsultaCEP does.
    TBuscadorEndereco buscador(1001000);
    EXPECT_FALSE(buscador.BuscarEndereco());
    EXPECT_TRUE(buscador.Erro.startsWith("Tempo esgotado na consulta a ")) << buscador.Erro.toStdString();
}

// Three municipalities, two of them called SAO PAULO in different states, so a match must use both
// the city name and the state.
struct BuscaMunicipio : ConsultaServicos, kv::test::BancoDeTela {
    BuscaMunicipio()
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'),"
                 " (3304557, 'RIO DE JANEIRO', 'RJ'), (1, 'SAO PAULO', 'RJ')");
    }
};

// Carries both lowercase and uppercase keys, with UTF-8 percent-encoded accents such as "S%C3%A3o"
// for São.
const QByteArray kQuerySaoPaulo = "resultado=1&resultado_txt=sucesso+-+cep+completo&uf=SP&cidade=S%C3%A3o+Paulo"
                                  "&bairro=S%C3%A9&tipo_logradouro=Pra%C3%A7a&logradouro=da+S%C3%A9"
                                  "&UF=SP&CIDADE=S%C3%A3o+Paulo&BAIRRO=S%C3%A9&TIPO_LOGRADOURO=Pra%C3%A7a"
                                  "&LOGRADOURO=da+S%C3%A9";

TEST_F(BuscaMunicipio, TheFinderSendsEightDigitsAndMatchesTheCityWithoutAccents)
{
    ServidorRoteiro servidor([](const QByteArray &caminho) -> std::optional<QByteArray> {
        // The path includes the query string, so the CEP is matched as a substring.
        if (caminho.contains("cep=01001000"))
            return kQuerySaoPaulo;
        // Niterói has no row in mun, so this lookup succeeds with municipality code 0.
        if (caminho.contains("cep=20000000"))
            return QByteArray("resultado=1&UF=RJ&CIDADE=Niter%C3%B3i&BAIRRO=Centro&TIPO_LOGRADOURO=Rua"
                              "&LOGRADOURO=Um");
        // resultado=0 makes Buscar return false while Erro stays empty, unlike the time-out, which
        // fills Erro.
        return QByteArray("resultado=0&resultado_txt=servi%C3%A7o+indispon%C3%ADvel");
    });
    usa(servidor);

    // The CEP is given as the integer 1001000 and is sent zero-padded to eight digits, as the
    // first recorded path shows.
    TBuscadorEndereco sp(1001000);
    EXPECT_TRUE(sp.Buscar());
    EXPECT_EQ(servidor.caminhos.value(0), "/web_cep.php?cep=01001000&formato=query_string");
    EXPECT_EQ(sp.Logradouro, "Praça da Sé");
    EXPECT_EQ(sp.Bairro, "Sé");
    // "São Paulo" in SP matches 'SAO PAULO' with state SP, code 3550308, and not the RJ row with
    // code 1.
    EXPECT_EQ(sp.CodigoMunicipio, 3550308);

    TBuscadorEndereco semMunicipio(20000000);
    EXPECT_TRUE(semMunicipio.Buscar());
    // The street is the type and the name joined by a space: "Rua" and "Um" give "Rua Um", "Praça"
    // and "da Sé" give "Praça da Sé".
    EXPECT_EQ(semMunicipio.Logradouro, "Rua Um");
    EXPECT_EQ(semMunicipio.CodigoMunicipio, 0);

    TBuscadorEndereco desconhecido(99999999);
    EXPECT_FALSE(desconhecido.Buscar());
    EXPECT_TRUE(desconhecido.Logradouro.isEmpty());
    EXPECT_TRUE(desconhecido.Erro.isEmpty());
}

TEST_F(BuscaMunicipio, TwoFinderThreadsDeliverBothResultsOnTheInterfaceThreadAsTheyArrive)
{
    // The first CEP is answered only after the second one was.
    ServidorRoteiro servidor([](const QByteArray &caminho) -> std::optional<QByteArray> {
        // The first CEP's request is held until the test answers it with responde.
        if (caminho.contains("cep=01001000"))
            return std::nullopt;
        return QByteArray("resultado=1&UF=RJ&CIDADE=Rio+de+Janeiro&BAIRRO=Centro&TIPO_LOGRADOURO=Rua"
                          "&LOGRADOURO=Dois");
    });
    usa(servidor);

    struct Chegada {
        int cep;
        QString rua;
        int municipio;
        bool naInterface;
        QWidget *edit;
    };
    QList<Chegada> chegadas;
    TEdit edit1, edit2;
    // Records, for each callback, the finder's values, the edit it was started with and whether it
    // ran on the application's main thread.
    auto retorno = [&chegadas](TBuscadorEndereco &b, QWidget *edit) {
        chegadas.append({b.CEP, b.Logradouro, b.CodigoMunicipio,
                         QThread::currentThread() == QCoreApplication::instance()->thread(), edit});
    };
    new TThreadBuscadorEndereco(1001000, &edit1, retorno);
    QElapsedTimer relogio;
    relogio.start();
    // Pumps events until the first request is held; relogio is shared by all three waits, so
    // together they stop after 10 s.
    while (servidor.silenciosos.isEmpty() && relogio.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(servidor.silenciosos.size(), 1);
    // The second finder starts only once the first is waiting, so its reply is certain to come
    // first.
    new TThreadBuscadorEndereco(20000000, &edit2, retorno);
    while (chegadas.isEmpty() && relogio.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(chegadas.size(), 1);
    // Answers the held request only after the second result arrived, fixing the order of arrival.
    ServidorRoteiro::responde(servidor.silenciosos.first(), kQuerySaoPaulo);
    while (chegadas.size() < 2 && relogio.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ASSERT_EQ(chegadas.size(), 2);
    // Results come in the order the replies arrived, not the order the finders were started.
    EXPECT_EQ(chegadas[0].cep, 20000000);
    EXPECT_EQ(chegadas[0].rua, "Rua Dois");
    // Rio de Janeiro in RJ maps to 3304557.
    EXPECT_EQ(chegadas[0].municipio, 3304557);
    EXPECT_EQ(chegadas[0].edit, &edit2);
    EXPECT_EQ(chegadas[1].cep, 1001000);
    EXPECT_EQ(chegadas[1].municipio, 3550308);
    EXPECT_EQ(chegadas[1].edit, &edit1);
    // Both callbacks ran on the interface thread although the requests were made by worker
    // threads.
    EXPECT_TRUE(chegadas[0].naInterface && chegadas[1].naInterface);
}

// No "fantasia" key, so the fantasy-name edit stays empty after the import.
const QByteArray kJsonEmpresa = R"({"status":"OK","cnpj":"11.222.333/0001-81","nome":"MERCADO BOA VISTA LTDA",
  "logradouro":"RUA DAS FLORES","numero":"10","complemento":"SALA 2","cep":"01.001-000","bairro":"CENTRO",
  "municipio":"SÃO PAULO","uf":"SP","telefone":"(11) 3333-4444","email":"contato@boavista.com.br",
  "situacao":"ATIVA","data_situacao":"01/02/2005","abertura":"01/02/2005"})";

TEST_F(ConsultaServicos, TheCnpjDialogWarnsFillsAndImportsOnlyWhenAsked)
{
    // The path holds the CNPJ as digits only: "11.222.333/0001-8" is looked up as "1122233300018".
    ServidorRoteiro servidor([](const QByteArray &caminho) -> std::optional<QByteArray> {
        if (caminho == "/v1/cnpj/11222333000181")
            return kJsonEmpresa;
        if (caminho == "/v1/cnpj/1122233300018")
            return QByteArray(R"({"status":"ERROR","message":"CNPJ rejeitado pela ReceitaWS"})");
        // A whitespace-only body gives the no-response warning.
        if (caminho == "/v1/cnpj/99999999999999")
            return QByteArray("   ");
        // A "nome" that is a number rather than text gives the generic error.
        if (caminho == "/v1/cnpj/88888888888888")
            return QByteArray(R"({"status":"OK","nome":12})");
        return QByteArray(R"({"status":"OK"})");
    });
    usa(servidor);

    TFormConsultaCNPJReceita2 dialogo;
    const struct {
        const char *cnpj, *aviso;
    } avisos[] = {
        {"11.222.333/0001-8", "Erro na consulta: CNPJ rejeitado pela ReceitaWS"},
        {"1234567890123", "CNPJ inválido. Verifique os dados informados."},
        {"99999999999999", "Não foi possível obter resposta da ReceitaWS. Verifique a conexão."},
        {"88888888888888",
         "Erro ao consultar CNPJ/CPF. Verifique se os dados estão corretos ou tente novamente mais tarde."},
    };
    for (const auto &a : avisos) {
        // Each message box shown is recorded and answered with result 1.
        kv::ModalScript script;
        script.result(1);
        dialogo.Edit_CNPJ->SetText(QString::fromLatin1(a.cnpj));
        dialogo.bbComsultar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << a.cnpj;
        // Only the text after the first line of the box is compared.
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), QString::fromUtf8(a.aviso));
        // After each warning the name edit stays empty.
        EXPECT_TRUE(dialogo.Edit_Nome->Text().isEmpty());
    }

    dialogo.Edit_CNPJ->SetText(QStringLiteral("11222333000181"));
    {
        // Nothing answers boxes here; a successful lookup shows none.
        kv::ModalScript script;
        dialogo.bbComsultar->Click();
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(dialogo.Edit_Nome->Text(), "MERCADO BOA VISTA LTDA");
    EXPECT_EQ(dialogo.Edit_Fantasia->Text(), "");
    EXPECT_EQ(dialogo.Edit_Minicipio->Text(), "SÃO PAULO");
    EXPECT_EQ(dialogo.Edit_Fone->Text(), "(11) 3333-4444");

    {
        kv::ModalScript script;
        // Leaving with Escape leaves Importar false.
        script.key(Qt::Key_Escape);
        dialogo.ShowModal();
    }
    EXPECT_FALSE(dialogo.Importar);
    {
        kv::ModalScript script;
        // Clicking BitBtn1 while the dialog is modal closes it with mrOk and sets Importar.
        script.call([](QDialog &d) { static_cast<TFormConsultaCNPJReceita2 &>(d).BitBtn1->Click(); });
        EXPECT_EQ(dialogo.ShowModal(), mrOk);
    }
    EXPECT_TRUE(dialogo.Importar);
}

} // namespace
