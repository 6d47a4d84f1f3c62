// V&SPague against a stand-in of its client service on a loopback port: the
// messages byte for byte, a card sale with data collection, sequence
// adoption, reconnection, time-outs, untrusted replies, the bounded closing
// of a session the service will not close, the reading of the response, and
// a sale left by a killed cash desk settled at the next start.

#include "counter/tef/TRURoTEFDVeSPague.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"
#include "shell/ExecutaPrograma.h"
#include "tests/support/ServidorTcp.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <sys/socket.h>

namespace {

using kv::Decimal;
using Campos = QList<QPair<QString, QString>>;

// Tests TRURoTEFDVeSPague against ServicoFalso, a scripted TCP service on a loopback port whose
// handler records every message it receives. Each message is key="value" lines in CP1252 closed by
// Fim; mensagem builds one and camposDe parses one back. The VeSPague fixture points the component
// at the service's port and records the menus and field prompts it raises. Each test scripts the
// replies, calls inicia, runs one operation, and then checks the recorded bytes, the pending
// responses, the backup files and the ECF calls. Tests with several cases build a new TEF with
// novo() and prepara for each case, so component state does not carry from one case to the next.
const QByteArray Fim("\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t");

// Fields are written in the order given, keys as Latin-1 and values converted to CP1252, each line
// ending in CRLF. A value holding line breaks, such as a receipt, therefore spans several wire
// lines inside one field.
QByteArray mensagem(const Campos &campos)
{
    QByteArray m;
    for (const auto &c : campos)
        m += c.first.toLatin1() + "=\"" + kv::textoParaCp1252(c.second) + "\"\r\n";
    return m + Fim;
}

// The fields of a message the back-end sent (one line each).
QMap<QString, QString> camposDe(const QByteArray &m)
{
    QMap<QString, QString> campos;
    // The key is matched lazily up to the first '=' with any spaces around it, and one optional
    // quote is stripped from each end of the value. For example, retorno="1" gives retorno → 1,
    // and a list value such as Sim";"Não keeps its inner separators.
    static const QRegularExpression linha(QStringLiteral("^([^=]+?)\\s*=\\s*\"?(.*?)\"?$"));
    // The terminator is cut off before splitting, so it yields no spurious lines. Continuation
    // lines of a multi-line value have no '=' and are skipped, so only the first line of such a
    // value is kept.
    for (const QByteArray &l : m.left(m.size() - Fim.size()).split('\n')) {
        // Removing '\r' lets CRLF lines match the '$' anchor. A duplicate key overwrites the
        // earlier one, so the last occurrence wins.
        const auto r = linha.match(kv::cp1252ParaTexto(l).remove(u'\r'));
        if (r.hasMatch())
            campos.insert(r.captured(1), r.captured(2));
    }
    return campos;
}

// The client service: answers sessions, listings, confirmations and undoing
// by itself, and takes its answers to transactions and collection answers
// from a script. A scripted "#fecha" closes the connection without a reply,
// "#silencio" waits for the next message without replying, "#lixo:n" sends
// n bytes with no terminator.
class ServicoFalso
{
public:
    // The handler atende runs for each accepted connection, and conexoes is passed to ServidorTcp
    // with it. Tests that reconnect pass 2 or 3.
    explicit ServicoFalso(int conexoes = 1)
        : m_servidor([this](int fd) { atende(fd); }, conexoes)
    {
    }
    int porta() const { return m_servidor.porta; }
    kv::test::ServidorTcp &servidor() { return m_servidor; }

    // This replaces any script left over, under the same lock the handler holds while it consumes
    // replies front to back.
    void roteiro(const QList<QByteArray> &respostas)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_roteiro.assign(respostas.begin(), respostas.end());
    }
    // The reply to "finalizar" (empty: success).
    void respostaFinalizar(const QByteArray &r)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_finalizar = r;
    }
    // Connection 1 is closed after this many replies (0: never).
    void fechaAposRespostas(int n) { m_fechaApos = n; }
    // The list is returned by value under the lock, so a test can read it while the handler thread
    // is still appending.
    QList<QByteArray> recebidas()
    {
        std::lock_guard<std::mutex> trava(m_trava);
        return m_recebidas;
    }
    QList<QMap<QString, QString>> campos()
    {
        QList<QMap<QString, QString>> todos;
        for (const QByteArray &m : recebidas())
            todos.append(camposDe(m));
        return todos;
    }
    // Each received message becomes "servico/retorno". Collection answers carry no servico, so
    // they count as "coleta" with their retorno taken from automacao_coleta_retorno. For example,
    // a successful session close reads "finalizar/1".
    QStringList servicos()
    {
        QStringList s;
        for (const auto &c : campos())
            s.append(c.value(QStringLiteral("servico"), QStringLiteral("coleta")) + QLatin1Char('/') +
                     c.value(QStringLiteral("retorno"), c.value(QStringLiteral("automacao_coleta_retorno"))));
        return s;
    }

private:
    // Each connection reads until a full message is buffered, records it, picks a reply and sends
    // it. The handler returns after 10 s without data, on end of stream or error, on a scripted
    // "#fecha", or when connection 1 reaches its reply limit.
    void atende(int fd)
    {
        // Connections are numbered from 1 in the order they are served, so only the first
        // connection is subject to fechaAposRespostas.
        const int conexao = ++m_conexoes;
        int respostas = 0;
        QByteArray buffer;
        for (;;) {
            qsizetype fim;
            // Bytes left after one terminator stay in the buffer, so two messages arriving in one
            // read are handled one after the other.
            while ((fim = buffer.indexOf(Fim)) < 0) {
                if (!m_servidor.espera(fd, 10000))
                    return;
                char bloco[4096];
                const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
                if (n <= 0)
                    return;
                buffer.append(bloco, n);
            }
            const QByteArray recebida = buffer.left(fim + Fim.size());
            buffer.remove(0, fim + Fim.size());
            QByteArray resposta;
            {
                // Recording the message and consuming the script under one lock keeps the recorded
                // list and the script order consistent with what a test reads.
                std::lock_guard<std::mutex> trava(m_trava);
                m_recebidas.append(recebida);
                resposta = responde(camposDe(recebida));
            }
            if (resposta == "#fecha")
                return;
            // After silence the loop waits for the client's next message, which then takes the
            // following script entry. The time-out test relies on this so that its interruption
            // gets the scripted refusal.
            if (resposta == "#silencio")
                continue;
            if (resposta.startsWith("#lixo:")) {
                // For example, "#lixo:300000" sends 300000 'x' bytes with no Fim, so the client
                // has to give up on the size of the reply rather than on a terminator.
                const QByteArray lixo(resposta.mid(6).toInt(), 'x');
                kv::test::ServidorTcp::envia(fd, lixo.constData(), lixo.size());
                continue;
            }
            kv::test::ServidorTcp::envia(fd, resposta.constData(), resposta.size());
            // With a limit of 1, the first connection answers "iniciar" and then drops. A message
            // the client then sends on that socket is never recorded, so only the reconnected copy
            // shows up.
            if (conexao == 1 && m_fechaApos > 0 && ++respostas >= m_fechaApos)
                return;
        }
    }
    // Runs under m_trava. Opening and closing the session, confirmation (retorno 0) and undo
    // (retorno 9) are answered by echoing the client's sequencial. Every other message takes the
    // next script entry as written, which is how a test can reply with a different sequence or a
    // failure code.
    QByteArray responde(const QMap<QString, QString> &c)
    {
        const QString servico = c.value(QStringLiteral("servico"));
        const QString seq = c.value(QStringLiteral("sequencial"));
        const QString retorno = c.value(QStringLiteral("retorno"));
        if (servico == QLatin1String("iniciar"))
            return mensagem({{"sequencial", seq}, {"retorno", "1"}, {"servico", servico}});
        if (servico == QLatin1String("finalizar"))
            return m_finalizar.isEmpty() ? mensagem({{"sequencial", seq}, {"retorno", "1"}, {"servico", servico}})
                                         : m_finalizar;
        if (servico == QLatin1String("executar") && (retorno == QLatin1String("0") || retorno == QLatin1String("9")))
            return mensagem({{"sequencial", seq}, {"retorno", "1"}, {"servico", servico}});
        // Once the script runs out, any further message gets a generic success that echoes its
        // sequence.
        if (m_roteiro.empty())
            return mensagem({{"sequencial", seq}, {"retorno", "1"}, {"servico", servico}});
        const QByteArray r = m_roteiro.front();
        m_roteiro.pop_front();
        return r;
    }

    // The mutex guards the script, the "finalizar" reply and the received list. The two counters
    // are atomics because the handler touches them outside the lock.
    std::mutex m_trava;
    std::deque<QByteArray> m_roteiro;
    QByteArray m_finalizar;
    QList<QByteArray> m_recebidas;
    std::atomic<int> m_conexoes{0};
    std::atomic<int> m_fechaApos{0};
    // The server is declared last, so it is built after the members atende uses and destroyed
    // before them.
    kv::test::ServidorTcp m_servidor;
};

// Each test gets vs configured by prepara; the recorded menus and prompts accumulate until a test
// clears them.
class VeSPague : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        ComponenteTEFTeste::SetUp();
        // Port 0 here is only a placeholder until inicia sets the service's real port.
        vs = prepara(tef.get());
    }
    // The component is the one t returns from TEFVeSPague(). The menu handler records
    // "title:options" and answers itemMenu, which is -1 unless a test sets it. The field handler
    // records "title/type" and answers respostaCampo.
    TRURoTEFDVeSPague *prepara(TRURoTEFD *t, int porta = 0)
    {
        TRURoTEFDVeSPague *v = t->TEFVeSPague();
        v->EnderecoIP = QStringLiteral("127.0.0.1");
        v->Porta = QString::number(porta);
        v->Aplicacao = QStringLiteral("Kelvora");
        v->AplicacaoVersao = QStringLiteral("1.0");
        v->AplicacaoTela = QStringLiteral("Caixa");
        v->Terminal = QStringLiteral("T01");
        // Long enough for a loaded machine; the time-out test sets its own.
        v->SetTimeOut(3000);
        v->OnExibeMenu = [this](const QString &titulo, const QStringList &opcoes, const QStringList &,
                                int &item) {
            menus.append(titulo + QLatin1Char(':') + opcoes.join(u','));
            item = itemMenu;
        };
        v->OnObtemCampo = [this](const QString &titulo, const QString &, QChar tipo, QString &resposta, bool &) {
            campos.append(titulo + QLatin1Char('/') + tipo);
            resposta = respostaCampo;
        };
        return v;
    }
    // The port must be set before Inicializar, because starting connects and opens the session:
    // "iniciar" is the first message every test sees.
    void inicia(ServicoFalso &servico)
    {
        vs->Porta = QString::number(servico.porta());
        tef->Inicializar(gpVeSPague);
    }

    TRURoTEFDVeSPague *vs = nullptr;
    QStringList menus, campos;
    int itemMenu = -1;
    QString respostaCampo;
};

TEST_F(VeSPague, ACardSaleCollectsDataAndBecomesAPendingPayment)
{
    ServicoFalso servico;
    const QByteArray recibo = "VIA CLIENTE\r\nVISA CREDITO\r\nVALOR 100,00";
    // The script asks for a typed field, then a question with two options, then one with a single
    // option, and ends with an approval carrying a three-line receipt.
    servico.roteiro({
        mensagem({{"automacao_coleta_sequencial", "1"}, {"automacao_coleta_retorno", "0"},
                  {"automacao_coleta_mensagem", "Digite o CPF"}, {"automacao_coleta_tipo", "X"}}),
        mensagem({{"automacao_coleta_sequencial", "2"}, {"automacao_coleta_retorno", "0"},
                  {"automacao_coleta_mensagem", "Confirma o valor?"}, {"automacao_coleta_opcao", "Sim\";\"Não"}}),
        mensagem({{"automacao_coleta_sequencial", "3"}, {"automacao_coleta_retorno", "0"},
                  {"automacao_coleta_mensagem", "Forma"}, {"automacao_coleta_opcao", "Credito"}}),
        mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "executar"}, {"transacao_nsu", "123456"},
                  {"transacao_administradora", "VISA"}, {"transacao_valor", "100.00"},
                  {"transacao_data", "2026-01-10 10:11:12.345"}, {"transacao_tipo_cartao", "Credito"},
                  {"transacao_comprovante_1via", QString::fromLatin1(recibo)}}),
    });
    respostaCampo = QStringLiteral("12345678909");
    // The ECF answers yes to every yes/no question and OK to anything else, so "Confirma o valor?"
    // is answered with its first option.
    ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    // Automatic payment makes the approval register "pagamento 03 100,00" on the ECF. Not
    // finishing the coupon keeps the response pending for the checks below.
    tef->SetAutoEfetuarPagamento(true);
    tef->SetAutoFinalizarCupom(false);
    inicia(servico);

    ASSERT_TRUE(vs->CRT(Decimal(100), QStringLiteral("03"), QStringLiteral("000123")));

    const QList<QByteArray> enviadas = servico.recebidas();
    // Five messages: iniciar, executar and three collection answers. No confirmation follows,
    // because the reply carried a receipt.
    ASSERT_EQ(enviadas.size(), 5);
    EXPECT_EQ(enviadas.at(0), QByteArray("sequencial=\"1\"\r\nretorno=\"1\"\r\nservico=\"iniciar\"\r\n"
                                         "aplicacao=\"Kelvora\"\r\nversao=\"1.0\"\r\naplicacao_tela=\"Caixa\"\r\n"
                                         "terminal=\"T01\"\r\n") +
                                  Fim);
    EXPECT_EQ(enviadas.at(1), QByteArray("sequencial=\"2\"\r\nretorno=\"1\"\r\nservico=\"executar\"\r\n"
                                         "transacao=\"Cartao Vender\"\r\ntransacao_valor=\"100\"\r\n"
                                         "transacao_valor_ajuste=\"0\"\r\n") +
                                  Fim);
    EXPECT_EQ(enviadas.at(2), QByteArray("automacao_coleta_sequencial=\"1\"\r\n"
                                         "automacao_coleta_informacao=\"12345678909\"\r\n"
                                         "automacao_coleta_retorno=\"0\"\r\n") +
                                  Fim);
    EXPECT_EQ(camposDe(enviadas.at(3)).value("automacao_coleta_informacao"), QStringLiteral("Sim"));
    EXPECT_EQ(camposDe(enviadas.at(4)).value("automacao_coleta_informacao"), QStringLiteral("Credito"));
    EXPECT_EQ(campos, QStringList{"Digite o CPF/X"});
    EXPECT_TRUE(menus.isEmpty());
    // Only the two-option question reached the operator.
    EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("opmYesNo")), QStringList{"opmYesNo: Confirma o valor?"});

    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    TRURoTEFDResp *r = tef->RespostasPendentes()->Resposta(0);
    ASSERT_NE(dynamic_cast<TRURoTEFDRespVeSPague *>(r), nullptr);
    EXPECT_EQ(r->NSU, QStringLiteral("123456"));
    EXPECT_EQ(r->Rede, QStringLiteral("VISA"));
    EXPECT_EQ(r->ValorTotal, Decimal(100));
    EXPECT_TRUE(r->Credito);
    EXPECT_EQ(r->DocumentoVinculado, QStringLiteral("000123"));
    // The ISO date with milliseconds is read exactly.
    EXPECT_EQ(r->DataHoraTransacaoComprovante, QDateTime(QDate(2026, 1, 10), QTime(10, 11, 12, 345)));
    // The receipt spanned three lines on the wire and is one field.
    EXPECT_EQ(r->ImagemComprovante1aVia, (QStringList{"VIA CLIENTE", "VISA CREDITO", "VALOR 100,00"}));
    EXPECT_EQ(r->QtdLinhasComprovante, 3);
    // With a receipt the service confirms by itself: no finalisation key.
    EXPECT_TRUE(r->Finalizacao.isEmpty());
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 03 100,00"))) << ecf.chamadas.join(u',').toStdString();
    // One backup file stands for the one pending response.
    EXPECT_EQ(vs->ArquivosBackup().size(), 1);
    EXPECT_FALSE(vs->AguardandoResposta());
    EXPECT_FALSE(tef->MouseTecladoBloqueado());
}

TEST_F(VeSPague, ATypedAmountIsReadAsTheCashierMeantItOrAskedAgain)
{
    // What the cashier types for an amount the service asks, and what the
    // service is answered.
    const struct
    {
        const char *digitado;
        const char *enviado;
    } casos[] = {{"1.234,56", "1234.56"}, {"17,5", "17.5"}, {"17.5", "17.5"}, {"1.000", "1"}, {"250", "250"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        tef = novo();
        vs = prepara(tef.get());
        ServicoFalso servico;
        servico.roteiro({mensagem({{"automacao_coleta_sequencial", "1"}, {"automacao_coleta_retorno", "0"},
                                   {"automacao_coleta_mensagem", "Valor do saque"}, {"automacao_coleta_tipo", "N"}}),
                         mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "executar"}})});
        vs->TransacaoADM = QStringLiteral("Administracao Saque");
        // A text that is no amount is refused and the field asked again.
        QStringList digitados{QStringLiteral("12,3,4"), QString::fromLatin1(c.digitado)};
        vs->OnObtemCampo = [&](const QString &titulo, const QString &, QChar, QString &resposta, bool &) {
            campos.append(titulo);
            resposta = digitados.isEmpty() ? QString() : digitados.takeFirst();
        };
        campos.clear();
        ecf.mensagens.clear();
        inicia(servico);
        vs->ADM();

        const QList<QMap<QString, QString>> enviadas = servico.campos();
        // Index 0 is iniciar and 1 is executar, so 2 is the answer to the amount field.
        ASSERT_GE(enviadas.size(), 3);
        EXPECT_EQ(enviadas.at(2).value(QStringLiteral("automacao_coleta_informacao")), QLatin1String(c.enviado));
        EXPECT_EQ(campos, (QStringList{"Valor do saque", "Valor do saque"}));
        EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("Valor inválido")).size(), 1)
            << ecf.mensagens.join(u'|').toStdString();
    }
}

TEST_F(VeSPague, ACardIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    // The amount expected in executar for each of the first three VendasCentavos cases. v.pago is
    // whether CRT is expected to succeed, and ConfereVenda checks the rest of the sale.
    const char *enviados[] = {"10", "10.02", "10"};
    for (int i = 0; i < 3; ++i) {
        const kv::test::VendaCentavos &v = kv::test::VendasCentavos[i];
        SCOPED_TRACE(v.valor);
        tef = novo();
        vs = prepara(tef.get());
        kv::test::PreparaVenda(ecf, v);
        ServicoFalso servico;
        // The approval echoes the ECF subtotal as the charged amount.
        servico.roteiro({mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "executar"},
                                   {"transacao_nsu", "123456"}, {"transacao_valor", ecf.subTotal.toString()}})});
        tef->SetAutoEfetuarPagamento(true);
        inicia(servico);

        EXPECT_EQ(vs->CRT(kv::test::ValorDe(v), QStringLiteral("01"), QStringLiteral("000123")), v.pago);
        const QList<QMap<QString, QString>> enviadas = servico.campos();
        ASSERT_GE(enviadas.size(), 2);
        EXPECT_EQ(enviadas.at(1).value(QStringLiteral("transacao_valor")), QLatin1String(enviados[i]));
        kv::test::ConfereVenda(*tef, vs, ecf, v);
    }
}

TEST_F(VeSPague, AWrongSequenceReplyIsAdoptedAndTheSameMessageSentAgain)
{
    ServicoFalso servico;
    // The first reply carries a different sequence with retorno 2. The second reply, with the same
    // sequence, approves.
    servico.roteiro({mensagem({{"sequencial", "40"}, {"retorno", "2"}, {"servico", "executar"}}),
                     mensagem({{"sequencial", "40"}, {"retorno", "1"}, {"servico", "executar"},
                               {"transacao_nsu", "777"}})});
    inicia(servico);

    ASSERT_TRUE(vs->CRT(Decimal::fromString(u"12.5"), QStringLiteral("01")));

    const QList<QByteArray> enviadas = servico.recebidas();
    ASSERT_GE(enviadas.size(), 3);
    QByteArray esperada = enviadas.at(1);
    // The expected resend is the first executar with only its sequence replaced by 40. The
    // EXPECT_NE proves the replacement really changed something, so the equality below is not
    // vacuous.
    esperada.replace("sequencial=\"2\"", "sequencial=\"40\"");
    EXPECT_NE(esperada, enviadas.at(1));
    EXPECT_EQ(enviadas.at(2), esperada);
    EXPECT_EQ(camposDe(enviadas.at(1)).value("transacao_valor"), QStringLiteral("12.5"));
    // The finalisation key carries the sequence the service took.
    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    // The finalisation key is "transaction|sequence", and the component's outgoing sequence stays
    // at 40 afterwards.
    EXPECT_EQ(tef->RespostasPendentes()->Resposta(0)->Finalizacao, QStringLiteral("Cartao Vender|40"));
    EXPECT_EQ(vs->ComandoSaida()->Sequencial(), 40);
}

// Without a set administrative transaction the service's list is offered
// (cards and cheques left out); the chosen one's receipt is printed and
// handed to the application in a list of its own, leaving the cards still
// pending on the coupon alone.
TEST_F(VeSPague, AnAdministrativeTransactionChosenFromTheServicesList)
{
    ServicoFalso servico;
    // The consultar reply lists four transactions separated by ";". The menu shows only the two
    // Administracao ones, in sorted order, and itemMenu 1 picks Reimprimir.
    servico.roteiro({mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "consultar"},
                               {"transacao", "Cartao Vender\";\"Administracao Reimprimir\";\"Administracao "
                                             "Cancelar\";\"Cheque Consultar"}}),
                     mensagem({{"sequencial", "3"}, {"retorno", "1"}, {"servico", "executar"},
                               {"transacao_nsu", "999"}, {"transacao_comprovante_1via", "REIMPRESSAO\nLINHA 2"}})});
    inicia(servico);
    tef->RespostasPendentes()->Add(std::make_unique<TRURoTEFDRespVeSPague>());
    ecf.estado = QLatin1Char('L');
    itemMenu = 1;
    QStringList entregues;
    tef->OnDepoisConfirmarTransacoes = [&](TRURoTEFDRespostasPendentes *lista) {
        for (int i = 0; i < lista->Count(); ++i)
            entregues.append(lista->Resposta(i)->NSU);
    };

    EXPECT_TRUE(vs->ADM());

    EXPECT_EQ(menus, QStringList{"Escolha a Transação:Administracao Cancelar,Administracao Reimprimir"});
    const auto enviadas = servico.campos();
    ASSERT_GE(enviadas.size(), 4);
    EXPECT_EQ(enviadas.at(1).value("servico"), QStringLiteral("consultar"));
    EXPECT_EQ(enviadas.at(2).value("transacao"), QStringLiteral("Administracao Reimprimir"));
    // An administrative transaction without an amount sends no transacao_valor.
    EXPECT_FALSE(enviadas.at(2).contains("transacao_valor"));
    EXPECT_EQ(servico.servicos().last(), QStringLiteral("finalizar/1"));
    EXPECT_TRUE(ecf.chamadas.filter(QStringLiteral("via ")).first().endsWith(QStringLiteral("REIMPRESSAO")))
        << ecf.chamadas.join(u',').toStdString();
    // OnDepoisConfirmarTransacoes receives a list holding only the administrative response, NSU
    // 999.
    EXPECT_EQ(entregues, QStringList{"999"});
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 1);
    EXPECT_TRUE(vs->ArquivosBackup().isEmpty());
}

TEST_F(VeSPague, ConfirmationAndUndoResendTheTransactionWithItsSequence)
{
    ServicoFalso servico;
    inicia(servico);
    // The key "Cartao Vender|17" is split into transacao and sequencial. The service answers
    // retorno 0 and 9 by itself, so no script is needed.
    vs->CNF(QString(), QStringLiteral("1"), QStringLiteral("Cartao Vender|17"));
    vs->NCN(QString(), QStringLiteral("1"), QStringLiteral("Cartao Vender|18"));
    const QList<QByteArray> enviadas = servico.recebidas();
    ASSERT_GE(enviadas.size(), 3);
    // Index 0 is the session opening, so the confirmation is at 1 and the undo at 2.
    EXPECT_EQ(enviadas.at(1), QByteArray("sequencial=\"17\"\r\nretorno=\"0\"\r\nservico=\"executar\"\r\n"
                                         "transacao=\"Cartao Vender\"\r\n") +
                                  Fim);
    EXPECT_EQ(enviadas.at(2), QByteArray("sequencial=\"18\"\r\nretorno=\"9\"\r\nservico=\"executar\"\r\n"
                                         "transacao=\"Cartao Vender\"\r\n") +
                                  Fim);
    // The undo closes the session.
    EXPECT_EQ(servico.servicos().last(), QStringLiteral("finalizar/1"));
}

TEST_F(VeSPague, ADroppedConnectionIsReconnectedOnceForAMessage)
{
    struct Caso
    {
        const char *nome;
        QByteArray segundaConexao;  // the script of the reconnected service
        QString erro;               // "" when the sale completes
    };
    const Caso casos[] = {
        {"the service answers after reconnecting",
         mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "executar"}, {"transacao_nsu", "55"}}), ""},
        {"the service drops it again", "#fecha",
         "Erro ao Receber resposta do V&SPague\r\nEndereço: 127.0.0.1\r\nPorta: %1\r\nErro: 10054-"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tef = novo();
        vs = prepara(tef.get());
        // Two connections are allowed. The first one drops right after answering "iniciar", and
        // the script belongs to the second connection.
        ServicoFalso servico(2);
        servico.fechaAposRespostas(1);
        servico.roteiro({c.segundaConexao});
        inicia(servico);
        // The service dropped the first connection after the session opened.
        for (int i = 0; i < 200 && servico.servidor().atendidas() < 1; ++i)
            QThread::msleep(10);
        QThread::msleep(50);

        // In the second case the reconnected service closes without a reply, giving error 10054
        // with the port filled in.
        const QString erro = kv::test::MensagemDe([&] { vs->CRT(Decimal(10), QStringLiteral("01")); });
        if (QString(c.erro).isEmpty()) {
            EXPECT_EQ(erro, QStringLiteral("(nada)"));
            EXPECT_EQ(tef->RespostasPendentes()->Count(), 1);
        } else {
            EXPECT_TRUE(erro.startsWith(QString(c.erro).arg(servico.porta()))) << erro.toStdString();
            EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
        }
        // The transaction reached the service once, on the new connection.
        EXPECT_EQ(servico.servicos().count(QStringLiteral("executar/1")), 1);
        // Backup files live on disk beyond the TEF object, so they are removed here, not left for
        // the next case's novo().
        for (const QString &b : vs->ArquivosBackup())
            QFile::remove(b);
        tef->RespostasPendentes()->Clear();
    }
}

TEST_F(VeSPague, UntrustedRepliesEndTheExchangeWithAClearError)
{
    struct Caso
    {
        const char *nome;
        QByteArray resposta;
        QString erro;
    };
    const QString recebe = QStringLiteral("Erro ao Receber resposta do V&SPague\r\nEndereço: 127.0.0.1\r\nPorta: %1\r\n");
    const Caso casos[] = {
        {"oversized without terminator", "#lixo:300000", recebe + QStringLiteral("Erro: 10040-")},
        {"no return code", mensagem({{"sequencial", "2"}, {"servico", "executar"}}),
         recebe + QStringLiteral("Erro: -1-Resposta sem código de retorno")},
        {"refused parameters without text", mensagem({{"sequencial", "2"}, {"retorno", "5"}}),
         QStringLiteral("Parâmetros insuficientes ou inválidos")},
        {"service timed out, with its own text",
         mensagem({{"sequencial", "2"}, {"retorno", "8"}, {"mensagem", "Sem resposta do autorizador"}}),
         QStringLiteral("Sem resposta do autorizador")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tef = novo();
        vs = prepara(tef.get());
        ServicoFalso servico;
        servico.roteiro({c.resposta});
        inicia(servico);
        const QString erro = kv::test::MensagemDe([&] { vs->CRT(Decimal(10), QStringLiteral("01")); });
        const QString esperado = c.erro.contains(QLatin1String("%1")) ? c.erro.arg(servico.porta()) : c.erro;
        EXPECT_TRUE(erro.startsWith(esperado)) << erro.toStdString();
        EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(vs->ArquivosBackup().isEmpty());
        EXPECT_FALSE(vs->AguardandoResposta());
    }
}

TEST_F(VeSPague, TimeOutsOnlyAskTheApplicationWhichMayInterrupt)
{
    // A time-out below 100 is refused and leaves the previous 3000 in place.
    EXPECT_EQ(kv::test::MensagemDe([&] { vs->SetTimeOut(99); }), QStringLiteral("Valor mínimo deve ser 100"));
    EXPECT_EQ(vs->TimeOut(), 3000);
    vs->SetTimeOut(100);
    EXPECT_EQ(vs->TimeOut(), 100);

    ServicoFalso servico;
    // Silent until the interruption arrives, then the transaction fails.
    servico.roteiro({"#silencio",
                     mensagem({{"sequencial", "2"}, {"retorno", "5"}, {"mensagem", "Cancelada pelo operador"}})});
    inicia(servico);
    QStringList perguntas;
    tef->OnAguardaResp = [&](const QString &arquivo, int segundos, bool &interromper) {
        perguntas.append(arquivo + QLatin1Char('/') + QString::number(segundos));
        interromper = perguntas.size() == 2;
    };

    EXPECT_EQ(kv::test::MensagemDe([&] { vs->CRT(Decimal(10), QStringLiteral("01")); }),
              QStringLiteral("Cancelada pelo operador"));
    EXPECT_GE(perguntas.size(), 2);
    // The first call reports "23" and 0 seconds, as the component passes them.
    EXPECT_EQ(perguntas.first(), QStringLiteral("23/0"));
    const QList<QByteArray> enviadas = servico.recebidas();
    ASSERT_GE(enviadas.size(), 3);
    // The interruption is a collection answer with retorno 9 and sequence 3, sent on the same
    // connection as message index 2.
    EXPECT_EQ(enviadas.at(2), QByteArray("automacao_coleta_sequencial=\"3\"\r\nautomacao_coleta_retorno=\"9\"\r\n") +
                                  Fim);

    // Without the event nobody can end the wait: the time-out is an error.
    tef->OnAguardaResp = nullptr;
    // With no handler, nothing can interrupt the silence, so the time-out surfaces as socket error
    // 10060.
    servico.roteiro({"#silencio"});
    const QString erro = kv::test::MensagemDe([&] { vs->CRT(Decimal(10), QStringLiteral("01")); });
    EXPECT_TRUE(erro.contains(QStringLiteral("Erro: 10060-"))) << erro.toStdString();
}

TEST_F(VeSPague, AServiceThatKeepsRefusingToCloseTheSessionEndsInItsError)
{
    ServicoFalso servico;
    // Every "finalizar" gets this same refusal, so the component keeps retrying until its attempt
    // limit.
    servico.respostaFinalizar(mensagem({{"sequencial", "1"}, {"retorno", "5"}, {"mensagem", "Sessão ocupada"}}));
    inicia(servico);
    EXPECT_EQ(kv::test::MensagemDe([&] { vs->FinalizarRequisicao(); }), QStringLiteral("Sessão ocupada"));
    // Exactly TentativasSessao closing attempts reach the service before its last error text is
    // raised.
    EXPECT_EQ(servico.servicos().count(QStringLiteral("finalizar/1")), TRURoTEFDVeSPague::TentativasSessao);
}

TEST_F(VeSPague, StartFailuresAndTheClientProgram)
{
    // Without a menu handler, start fails on the event check before any connection is tried.
    auto *semMenu = tef->TEFVeSPague();
    semMenu->OnExibeMenu = nullptr;
    EXPECT_EQ(kv::test::MensagemDe([&] { semMenu->Inicializar(); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    // portaFechada gives a port that refuses connections, so only the missing-event checks and the
    // connection error 10061 can fail.
    vs = prepara(tef.get(), kv::test::ServidorTcp::portaFechada());
    vs->OnObtemCampo = nullptr;
    EXPECT_EQ(kv::test::MensagemDe([&] { vs->Inicializar(); }),
              QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    vs = prepara(tef.get(), kv::test::ServidorTcp::portaFechada());
    EXPECT_TRUE(kv::test::MensagemDe([&] { vs->Inicializar(); })
                    .startsWith(QStringLiteral("Erro ao conectar no V&SPague\r\nEndereço: 127.0.0.1\r\nPorta: ") +
                                vs->Porta + QStringLiteral("\r\nErro: 10061-")));
    EXPECT_FALSE(vs->Inicializado());

    // Starting the client program needs an executable, then parameters in the form "IP Port".
    EXPECT_EQ(kv::test::MensagemDe([&] { vs->AtivarGP(); }),
              QStringLiteral("Linha de comando de execuçao do V&SPague Cliente não definida"));
    vs->SetGPExeName(QStringLiteral("/opt/vespague/cliente"));
    EXPECT_TRUE(kv::test::MensagemDe([&] { vs->AtivarGP(); })
                    .startsWith(QStringLiteral("Parametros de Execução para o V&SPague Cliente não informados\r\n"
                                               "Especifique: IPSerividor Porta  Exemplo:\r\n")));
}

// A refused connection starts the client program once (when it is set and
// may be started) and tries again ten times, a second apart.
TEST_F(VeSPague, ARefusedConnectionStartsTheClientProgramAndTriesAgain)
{
    QStringList iniciados;
    // The hook records each start instead of launching a process, and restaura clears it when the
    // test leaves scope.
    kv::IniciaProcessoHook = [&](const QString &caminho, const QStringList &argumentos) {
        iniciados.append(caminho + QLatin1Char(' ') + argumentos.join(u' '));
    };
    const kv::tef::AoSair restaura([] { kv::IniciaProcessoHook = {}; });
    struct Caso
    {
        const char *nome;
        bool autoAtivar;
        QStringList iniciados;
        qint64 esperaMs;
    };
    const Caso casos[] = {
        {"started", true, {"/opt/vespague/cliente 127.0.0.1 60906"}, 2000 + 10 * 1000},
        {"not to be started", false, {}, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        iniciados.clear();
        vs = prepara(tef.get(), kv::test::ServidorTcp::portaFechada());
        vs->SetGPExeName(QStringLiteral("/opt/vespague/cliente"));
        vs->GPExeParams = QStringLiteral("127.0.0.1 60906");
        vs->AutoAtivarGP = c.autoAtivar;
        // The sleep counter is sampled before each case, so only that case's waits are compared.
        const qint64 antes = relogio.dormidoMs;
        EXPECT_TRUE(kv::test::MensagemDe([&] { vs->Inicializar(); })
                        .startsWith(QStringLiteral("Erro ao conectar no V&SPague")));
        EXPECT_EQ(iniciados, c.iniciados);
        EXPECT_EQ(relogio.dormidoMs - antes, c.esperaMs);
    }
}

TEST_F(VeSPague, ResponseFieldsAndTheThreeDateForms)
{
    struct Caso
    {
        const char *texto;
        QDateTime esperado;
    };
    const Caso datas[] = {
        {"2021-03-04 10:11:12.345", QDateTime(QDate(2021, 3, 4), QTime(10, 11, 12, 345))},
        {"04/03/2021", QDateTime(QDate(2021, 3, 4), QTime(0, 0))},
        {"04/03/2021 10:11:12", QDateTime()},
        {"31/02/2021", QDateTime()},
        {"20210304", QDateTime()},
    };
    for (const Caso &c : datas)
        EXPECT_EQ(TRURoTEFDRespVeSPague::LeDataHora(QString::fromLatin1(c.texto)), c.esperado) << c.texto;

    TRURoTEFDRespVeSPague r;
    // "150,40" with a comma is read as 150.40, while an unreadable "x" for the withdrawal leaves
    // Saque at zero.
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_valor"), QStringLiteral("150,40"));
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_valor_saque"), QStringLiteral("x"));
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_tipo_cartao"), QStringLiteral("DEBITO"));
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_financiado"), QStringLiteral("Estabelecimento"));
    // The escaped \x0A splits the second copy into two lines.
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_comprovante_2via"), QStringLiteral("A\\x0AB"));
    // Installment values and due dates are lists separated by ";". Three entries each yield two
    // installments: the first is due 10/02/2026 and the second is worth 75.20.
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_parcela_valor"), QStringLiteral("150.40\";\"75.20\";\"75.20"));
    r.Conteudo.GravaInformacao(QStringLiteral("transacao_parcela_vencimento"),
                               QStringLiteral("x\";\"10/02/2026\";\"10/03/2026"));
    r.ConteudoToProperty();
    EXPECT_EQ(r.ValorTotal, Decimal::fromString(u"150.40"));
    EXPECT_EQ(r.Saque, Decimal());
    EXPECT_TRUE(r.Debito);
    EXPECT_FALSE(r.Credito);
    EXPECT_EQ(r.TipoTransacao, 20);
    EXPECT_EQ(r.TipoParcelamento, 0);
    // Only the second copy: it gives the line count.
    EXPECT_EQ(r.QtdLinhasComprovante, 2);
    ASSERT_EQ(r.Parcelas.size(), 2u);
    EXPECT_EQ(r.Parcelas.at(0).Vencimento, QDate(2026, 2, 10));
    EXPECT_EQ(r.Parcelas.at(1).Valor, Decimal::fromString(u"75.20"));
}

// A confirmed payment found at start while the coupon is still open is
// cancelled through the service's own cancellation transaction.
TEST_F(VeSPague, AConfirmedPendingPaymentIsCancelledThroughTheService)
{
    // A confirmed CRT response is written as the first backup file, with the coupon state 'V' and
    // the component enabled, so Inicializar acts on it.
    QDir().mkpath(tef->PathBackup());
    TRURoTEFDRespVeSPague guardada;
    guardada.Conteudo.GravaInformacao(899, 100, QStringLiteral("CRT"));
    guardada.Conteudo.GravaInformacao(QStringLiteral("transacao_nsu"), QStringLiteral("654321"));
    guardada.Conteudo.GravaInformacao(QStringLiteral("transacao_valor"), QStringLiteral("50.00"));
    guardada.Conteudo.GravaInformacao(QStringLiteral("transacao_data"), QStringLiteral("2026-01-09 18:00:00.000"));
    guardada.SetCNFEnviado(true);
    guardada.Conteudo.GravarArquivo(tef->PathBackup() + QStringLiteral("/RURo_VeSPague_001.tef"));
    ecf.estado = QLatin1Char('V');
    vs->Habilitado = true;

    ServicoFalso servico;
    inicia(servico);

    const auto enviadas = servico.campos();
    ASSERT_GE(enviadas.size(), 2);
    EXPECT_EQ(enviadas.at(1).value("transacao"), QStringLiteral("Administracao Cancelar"));
    // The stored "50.00" is sent as 50, and its ISO date is sent as dd/MM/yyyy.
    EXPECT_EQ(enviadas.at(1).value("transacao_valor"), QStringLiteral("50"));
    EXPECT_EQ(enviadas.at(1).value("transacao_nsu"), QStringLiteral("654321"));
    EXPECT_EQ(enviadas.at(1).value("transacao_data"), QStringLiteral("09/01/2026"));
    // The operator is told once that a transaction is pending, and the backup is gone afterwards.
    EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("opmOK: Há pelo menos uma transação PENDENTE.")).size(), 1);
    EXPECT_TRUE(vs->ArquivosBackup().isEmpty());
    EXPECT_TRUE(vs->Inicializado());
}

// A sale approved by a cash desk that was killed before confirming: at the
// next start a closed coupon confirms it, an open one undoes it.
TEST_F(VeSPague, ASaleLeftByAKilledCashDeskIsSettledAtTheNextStart)
{
    // Three connections: one for the killed cash desk and one for each start below.
    ServicoFalso servico(3);
    servico.roteiro({mensagem({{"automacao_coleta_sequencial", "1"}, {"automacao_coleta_retorno", "0"},
                               {"automacao_coleta_mensagem", "Forma"}, {"automacao_coleta_opcao", "Credito"}}),
                     mensagem({{"sequencial", "2"}, {"retorno", "1"}, {"servico", "executar"},
                               {"transacao_nsu", "246810"}, {"transacao_valor", "100.00"}})});
    // The cash desk is run through the approval and killed there, leaving its backup file for the
    // starts below.
    ASSERT_TRUE(vendaDeCaixaMorto(vs, {"vespague", QString::number(servico.porta())}))
        << "the cash desk did not reach the approval";

    struct Caso
    {
        const char *nome;
        QChar estado;
        QString retorno;  // of the message that settles it
    };
    const Caso casos[] = {
        {"coupon closed: confirmed", QLatin1Char('L'), "0"},
        {"coupon open: undone", QLatin1Char('V'), "9"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case restores the killed desk's backup and builds a new TEF with the given coupon
        // state.
        ASSERT_TRUE(devolveBackup());
        tef = novo();
        ecf.estado = c.estado;
        vs = prepara(tef.get());
        vs->Habilitado = true;
        // Only messages received after this count are searched, so the first case's settlement
        // cannot satisfy the second.
        const int antes = static_cast<int>(servico.recebidas().size());
        inicia(servico);
        const auto enviadas = servico.campos().mid(antes);
        bool achou = false;
        for (const auto &m : enviadas)
            achou = achou || (m.value("transacao") == QLatin1String("Cartao Vender") &&
                              m.value("sequencial") == QLatin1String("2") && m.value("retorno") == c.retorno);
        EXPECT_TRUE(achou);
        EXPECT_TRUE(vs->ArquivosBackup().isEmpty());
    }
}

} // namespace
