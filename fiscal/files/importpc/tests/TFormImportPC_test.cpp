// The remote import against a local import service: the command of each
// choice, the service's lines in the memo until exactly "fim" (empty lines
// skipped, "FIM" not an end), the connection closed, and what a dropped
// connection, a silent service, an over-long line and an unreachable server
// leave behind.
#include "fiscal/files/importpc/ClienteImportacao.h"
#include "fiscal/files/importpc/TFormImportPC.h"

#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ServidorTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// One connection at a time on the loopback: reads the command's two lines,
// then sends `resposta` and, when asked, closes.
class ServicoImportacao
{
public:
    // The bytes sent as they are once both command lines have arrived. Each test sets them before
    // it runs the exchange.
    QByteArray resposta;
    // When true, the service closes its side right after the answer, so the client sees the
    // connection end before any "fim".
    bool fecha = false;
    // The command's two lines as received. They are split only on '\n', so each keeps the '\r' the
    // client sent before it.
    QStringList recebido;
    // Set when the client's socket disconnects, and reset for each new connection, so it tells
    // whether the last exchange closed its side.
    bool clienteFechou = false;

    ServicoImportacao()
    {
        // Port 0 lets the system choose a free port. porta() reports it so that the fixture can
        // write it into the settings.
        m_servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            m_socket = m_servidor.nextPendingConnection();
            recebido.clear();
            clienteFechou = false;
            QObject::connect(m_socket, &QTcpSocket::readyRead, [this] {
                m_entrada += m_socket->readAll();
                // The two lines may arrive over several reads, so the bytes are gathered until two
                // '\n' are seen. m_respondido keeps the answer to one per connection.
                if (m_entrada.count('\n') < 2 || m_respondido)
                    return;
                for (const QByteArray &l : m_entrada.split('\n').mid(0, 2))
                    recebido << QString::fromUtf8(l);
                m_respondido = true;
                m_socket->write(resposta);
                m_socket->flush();
                if (fecha)
                    m_socket->disconnectFromHost();
            });
            QObject::connect(m_socket, &QTcpSocket::disconnected, [this] { clienteFechou = true; });
        });
    }
    quint16 porta() const { return m_servidor.serverPort(); }
    // This must run before each exchange. Otherwise m_respondido stays true from the last one, and
    // the next connection never gets an answer.
    void novaConexao()
    {
        m_entrada.clear();
        m_respondido = false;
    }
    // Lets the service see what the client did last.
    void espera(const std::function<bool()> &condicao)
    {
        QElapsedTimer t;
        t.start();
        // Pumps the event loop for up to 5 seconds so that the server's slots can run. Callers
        // check the condition again afterwards, because the loop may also end at the time limit.
        while (!condicao() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    QTcpServer m_servidor;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_entrada;
    bool m_respondido = false;
};

struct ImportacaoPC : ::testing::Test {
    ServicoImportacao servico;
    TFormImportPC *form = nullptr;

    ImportacaoPC()
    {
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
            .setValue(QStringLiteral("ServidorImportacaoPC"), QStringLiteral("127.0.0.1:%1").arg(servico.porta()));
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormImportPC"));
        form = FormImportPC;
    }
    ~ImportacaoPC() override
    {
        // The form's destructor resets FormImportPC. Removing the setting and the screen registry
        // lets each test start from nothing.
        delete FormImportPC;
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora")).remove(QStringLiteral("ServidorImportacaoPC"));
        kv::LimpaRegistroTelas();
    }

    // Runs the exchange of the choice; gives the error raised, if any.
    QString executa(int escolha)
    {
        servico.novaConexao();
        form->RadioGroup1->SetItemIndex(escolha);
        try {
            // The click runs the whole exchange before it returns, so an error raised inside it
            // reaches this catch.
            form->tbExecutar->Click();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
        return QString();
    }
    QStringList memo() const { return form->Memo1->Lines(); }
};

TEST_F(ImportacaoPC, EachChoiceSendsItsCommandAndTheMemoKeepsTheLinesBeforeFim)
{
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    // The answer mixes "\r\n" and bare "\n" endings and has an empty line. The memo must get only
    // the two non-empty lines, and the text after "fim" must never show.
    servico.resposta = "Importando clientes\r\n\r\nConcluido: 12\nfim\r\nnada mais\r\n";
    const struct {
        int escolha;
        const char *comando, *lista;
    } casos[] = {{0, "ImportarCliente", "69"}, {1, "ImportarProduto", "69"}, {2, "ImportarPreco2", "69"},
                 {3, "ImportarPreco2", "73"}, {4, "ImportarEstoque", "69"}};
    for (const auto &c : casos) {
        // Text from a previous run must be replaced, not appended to.
        form->Memo1->SetLines({QStringLiteral("da vez anterior")});
        EXPECT_EQ(executa(c.escolha), QString()) << c.comando;
        // The test expects each command line with a trailing '\r', for example "ImportarPreco2\r"
        // and "73\r" for choice 3.
        EXPECT_EQ(servico.recebido, QStringList({QString::fromLatin1(c.comando) + u'\r', QString::fromLatin1(c.lista) + u'\r'}))
            << c.escolha;
        EXPECT_EQ(memo(), QStringList({"Importando clientes", "Concluido: 12"})) << c.escolha;
        // The service never closes here, so this checks that the client closes its side after
        // "fim".
        servico.espera([&] { return servico.clienteFechou; });
        EXPECT_TRUE(servico.clienteFechou) << c.escolha;
    }
}

TEST_F(ImportacaoPC, OnlyLowerCaseFimEndsTheExchangeAndLongLinesAreCut)
{
    // "FIM" in upper case is an ordinary line. The 5000-character line arrives cut to
    // kLinhaMaximaImportacao characters with the rest dropped, and "curta" that follows still
    // arrives whole.
    servico.resposta = "FIM\r\n" + QByteArray(5000, 'x') + "\r\ncurta\r\nfim\n";
    EXPECT_EQ(executa(2), QString());
    EXPECT_EQ(memo(), QStringList({"FIM", QString(kv::fiscal::kLinhaMaximaImportacao, u'x'), "curta"}));
}

TEST_F(ImportacaoPC, ADroppedConnectionKeepsTheLinesReceivedAndRaises)
{
    // The last text has no line end, so it is never handed on, and only the first line reaches the
    // memo before the drop raises.
    servico.resposta = "Importando produtos\r\nlinha sem fim";
    servico.fecha = true;
    EXPECT_EQ(executa(1), QStringLiteral("A conexão com o servidor de importação foi encerrada antes do fim."));
    EXPECT_EQ(memo(), QStringList({"Importando produtos"}));
}

TEST_F(ImportacaoPC, AnUnreachableServerKeepsConectandoAndRaises)
{
    // A port with nothing listening makes the connection fail. The memo keeps "Conectando..."
    // because Conectado never ran.
    QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
        .setValue(QStringLiteral("ServidorImportacaoPC"),
                  QStringLiteral("127.0.0.1:%1").arg(kv::test::ServidorTcp::portaFechada()));
    EXPECT_TRUE(executa(0).startsWith(QStringLiteral("Erro na conexão com o servidor de importação 127.0.0.1:")));
    EXPECT_EQ(memo(), QStringList({"Conectando..."}));

    // With the setting removed, the address lookup raises before any connection is tried.
    QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora")).remove(QStringLiteral("ServidorImportacaoPC"));
    EXPECT_EQ(executa(0), QStringLiteral("O endereço do servidor de importação (ServidorImportacaoPC) não está configurado."));
}

TEST_F(ImportacaoPC, ASilentServiceEndsAtTheTimeOutWithTheLinesReceived)
{
    // This test calls ExecutaImportacaoPC directly instead of using executa, so it has to reset
    // the service for the new connection itself.
    servico.novaConexao();
    servico.resposta = "Importando estoque\r\n";
    QStringList linhas;
    kv::fiscal::TrocaImportacao troca;
    troca.Linha = [&](const QString &l) { linhas << l; };
    // The service sends one line and then stays silent. After 300 ms the exchange raises, and by
    // then that one line has been handed on and the client has closed the connection.
    troca.TempoLimiteMs = 300;
    EXPECT_THROW(kv::fiscal::ExecutaImportacaoPC({QStringLiteral("127.0.0.1"), servico.porta()},
                                                 kv::fiscal::ComandoImportacaoPC(4), troca),
                 Exception);
    EXPECT_EQ(linhas, QStringList({"Importando estoque"}));
    servico.espera([&] { return servico.clienteFechou; });
    EXPECT_TRUE(servico.clienteFechou);
}

} // namespace
