// The Yanco driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: a whole coupon and the X reading in both
// day states against their golden command streams, a printer that refuses
// every frame, a power loss in the middle of a coupon, and the amount paid
// read back from the state file by a new process.
#include "ecf/yanco/tests/ApoioYanco.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "platform/util/ArquivoIni.h"
#include "tests/support/TerminalTeste.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using kv::Decimal;
using kv::test::frameYanco;
using kv::test::kAckYanco;
using kv::test::respostaYanco;
using kv::test::statusYanco;

// Parses a decimal from Latin-1 text, for the amounts and quantities passed to the driver.
Decimal dec(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

// A component on the pseudo-terminal `porta` with the driver's state file in
// `pasta`; the printer's answers come from the caller's script.
std::unique_ptr<TRURoECF> componenteYanco(const QString &porta, const QString &pasta)
{
    // The program folder is where the driver keeps its state file, set with a trailing slash. A
    // later process started with the same folder reads that file back.
    kv::DefinePastaPrograma(pasta + u'/');
    kv::RegistraDriversECF();
    auto ecf = std::make_unique<TRURoECF>();
    ecf->SetModelo(ecfYanco);
    ecf->SetPorta(porta);
    ecf->SetTimeOut(2);
    // With no automatic retry and a Dormir that returns at once, failures and pauses do not slow
    // the tests. OnMsgRetentar is still asked on refusals.
    ecf->Driver().ReTentar = false;
    ecf->Driver().Dormir = [](int) {};
    return ecf;
}

// The printer's side of one exchange: the frame, then the acknowledge and
// the answer.
struct ImpressoraYanco {
    kv::test::TerminalTeste &terminal;
    // The last sequence handed out. Each step takes the next one, matching a driver whose first
    // frame is numbered 1.
    int seq = 0;

    void passo(const QByteArray &cmd, const QByteArray &dados = "00")
    {
        // Incremented before framing, so the scripted steps and the driver's frames stay in step.
        ++seq;
        terminal.Responde(frameYanco(seq, cmd), {QByteArray(1, kAckYanco), respostaYanco(seq, dados)});
    }
};

class SimuladorYancoTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste terminal;
    ImpressoraYanco impressora{terminal};
    QTemporaryDir pasta;
    std::unique_ptr<TRURoECF> ecf;

    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ativo());
        ASSERT_TRUE(pasta.isValid());
        ecf = componenteYanco(terminal.Caminho(), pasta.path());
        // Activation takes three exchanges in this order: the echo test, a status read, and the
        // operator command with a blank name.
        impressora.passo("1FRURO", "RURO");
        impressora.passo("25", statusYanco('2', '0'));  // the component's look at the printer
        impressora.passo("11" + QByteArray(13, ' '));     // and its operator
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
    }
    void TearDown() override
    {
        // The component goes first, while the program folder still points at the temporary folder.
        // Then the folder setting is cleared for the next test.
        ecf.reset();
        kv::DefinePastaPrograma(QString());
    }
    // For this model the component's driver is a TRURoECFYanco.
    TRURoECFYanco &driver() { return static_cast<TRURoECFYanco &>(ecf->Driver()); }
    TRURoECFEstado estado(char dia, char documento)
    {
        impressora.passo("25", statusYanco(dia, documento));
        return driver().Estado();
    }
    static QByteArray item(const char *codigo, const QByteArray &texto, const QByteArray &campos)
    {
        // Builds an item frame: command 14, the code padded to 13 columns, the numbered
        // description padded to 30, then the numeric fields as given.
        return "14" + QByteArray(codigo).leftJustified(13, ' ') + texto.leftJustified(30, ' ') + campos;
    }
    void vende(const char *codigo, const char *descricao, const char *aliquota, const char *qtd, const char *preco,
               const char *desconto = "0")
    {
        QString a = QString::fromLatin1(aliquota);
        // AchaICMSAliquota rewrites the rate name in place, so T01 and T2 reach the frame as 01
        // and 02, and F1 as 14.
        driver().AchaICMSAliquota(a);
        driver().VendeItem(QString::fromLatin1(codigo), QString::fromLatin1(descricao), a, dec(qtd), dec(preco),
                           dec(desconto), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }
};

TEST_F(SimuladorYancoTest, AWholeCouponMatchesTheGoldenStreamAndMovesThroughItsStates)
{
    // Only the bytes sent from here on go into the golden stream, leaving activation out.
    const qsizetype inicio = terminal.Recebido().size();
    EXPECT_EQ(estado('2', '0'), estLivre);

    impressora.passo("130");
    driver().AbreCupom();
    EXPECT_EQ(estado('2', '2'), estVenda);

    // Quantity 2 at 24.9 goes out as price 000024900, quantity 0002000 and total 000000049800.
    impressora.passo(item("7891", "001 ARROZ 5KG", "000024900" "0002000" "000000049800" "01" "0"));
    vende("7891", "ARROZ 5KG", "T01", "2", "24.9");
    impressora.passo(item("7892", "002 FEIJAO PRETO", "000008990" "0001000" "000000008990" "02" "0"));
    // The 10 percent discount on the second item sends one more command right after its item
    // frame.
    impressora.passo("18" "000000000000" "1000" "1");
    vende("7892", "FEIJAO PRETO", "T2", "1", "8.99", "10");
    impressora.passo(item("7893", "003 OLEO DE SOJA", "000007500" "0003000" "000000022500" "14" "0"));
    vende("7893", "OLEO DE SOJA", "F1", "3", "7.5");

    impressora.passo("1B" "0000000001000" "0000" "0");
    // From here on, the driver's payment flag makes Estado answer payment even while the printer
    // still reports a sale.
    driver().SubtotalizaCupom(dec("-1"), QString());
    EXPECT_EQ(estado('2', '2'), estPagamento);  // the printer has not noticed yet

    impressora.passo("15" "01" "0000000050000");
    driver().EfetuaPagamento(QStringLiteral("01"), dec("50"), QString(), false, 0);
    // TotalPago adds up each payment: 50 + 29.39 = 79.39.
    EXPECT_EQ(driver().TotalPago(), dec("50"));
    impressora.passo("15" "03" "0000000029390");
    driver().EfetuaPagamento(QStringLiteral("03"), dec("29.39"), QString(), false, 0);
    EXPECT_EQ(driver().TotalPago(), dec("79.39"));

    // The closing message loses its line breaks and is padded to 168 columns after 1600.
    impressora.passo("1600" + QByteArray("OBRIGADO, VOLTE SEMPRE!").leftJustified(168, ' '));
    driver().FechaCupom(QStringLiteral("OBRIGADO,\n VOLTE SEMPRE!\n"), 0);
    // Closing the coupon resets the paid total to zero.
    EXPECT_EQ(driver().TotalPago(), Decimal());
    EXPECT_EQ(estado('2', '0'), estLivre);
    EXPECT_EQ(terminal.PassosRestantes(), 0);

    // The bytes received are reduced to their command stream and set against the golden file.
    const QByteArray fluxo = kv::test::comandosYanco(terminal.Recebido().mid(inicio));
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_yanco.txt"), fluxo));
}

TEST_F(SimuladorYancoTest, TheXReadingFollowsTheDayState)
{
    const qsizetype inicio = terminal.Recebido().size();
    driver().Operador = QStringLiteral("CAIXA 01");
    // With day digit 3 the X reading is command 121. With the day free it is 241, followed by the
    // operator padded to 13 columns.
    impressora.passo("25", statusYanco('3', '0'));
    impressora.passo("121");
    driver().LeituraX();
    impressora.passo("25", statusYanco('2', '0'));
    impressora.passo("241" "CAIXA 01     ");
    driver().LeituraX();
    EXPECT_EQ(terminal.PassosRestantes(), 0);

    const QByteArray fluxo = kv::test::comandosYanco(terminal.Recebido().mid(inicio));
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("leitura_x_yanco.txt"), fluxo));
}

TEST_F(SimuladorYancoTest, APrinterThatRefusesEveryFrameIsAskedAboutEachTime)
{
    int perguntas = 0;
    driver().OnMsgRetentar = [&](const QString &mensagem, const QString &situacao, bool &resultado) {
        // With NAK, every question comes from reading the acknowledge and starts with the refusal
        // text.
        EXPECT_EQ(situacao, QStringLiteral("LerACK"));
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Impressora Yanco não reconheceu o Comando\r\n")));
        // The handler says yes twice, then no, giving three frames and three questions.
        resultado = ++perguntas < 3;
    };
    // This is the frame AbreGaveta sends, using the next sequence after the scripted steps.
    const QByteArray frame = frameYanco(impressora.seq + 1, "26");
    for (int i = 0; i < 3; ++i)
        terminal.Responde(frame, {QByteArray(1, kv::test::TerminalTeste::NAK)});
    const qsizetype inicio = terminal.Recebido().size();
    QString erro;
    try {
        driver().AbreGaveta();
    } catch (const ERURoECFSemResposta &e) {
        erro = MensagemDeECF(e);
    }
    EXPECT_EQ(erro, QStringLiteral("Impressora Yanco não reconheceu o Comando"));
    EXPECT_EQ(perguntas, 3);
    // Each retry resent the same bytes, sequence included.
    EXPECT_EQ(terminal.Recebido().mid(inicio), frame.repeated(3));
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(SimuladorYancoTest, APowerLossInTheMiddleOfACouponEndsInTheTimeOutAndTheCouponCanBeCancelled)
{
    impressora.passo("130");
    driver().AbreCupom();
    impressora.passo(item("1", "001 ARROZ", "000010000" "0001000" "000000010000" "01" "0"));
    vende("1", "ARROZ", "T01", "1", "10");
    impressora.passo(item("2", "002 FEIJAO", "000008990" "0001000" "000000008990" "01" "0"));
    vende("2", "FEIJAO", "T01", "1", "8.99");
    EXPECT_EQ(terminal.PassosRestantes(), 0);

    // The third item is acknowledged, then the power goes.
    ++impressora.seq;
    // Only the acknowledge is scripted. The answer never comes, so the driver's read ends in
    // ERURoECFTimeOut.
    terminal.Responde(frameYanco(impressora.seq, item("3", "003 SAL", "000002000" "0001000" "000000002000" "01" "0")),
                      {QByteArray(1, kAckYanco)});
    EXPECT_THROW(vende("3", "SAL", "T01", "1", "2"), ERURoECFTimeOut);
    terminal.Desliga();
    // A timeout leaves the component active.
    EXPECT_TRUE(ecf->Ativo());
    // While it stays off, nothing acknowledges a frame.
    ++impressora.seq;
    EXPECT_EQ(kv::test::mensagemDe([&] { driver().Estado(); }), QStringLiteral("Impressora Yanco não responde (ACK = 0)"));
    EXPECT_TRUE(ecf->Ativo());

    terminal.Liga();
    // Back on, the printer is still in the sale, and the component reports it.
    EXPECT_EQ(estado('2', '2'), estVenda);
    // CancelaCupom reads the status, sends 1D, reads the status again and reads the subtotal, in
    // that order.
    impressora.passo("25", statusYanco('2', '2'));
    impressora.passo("1D");
    impressora.passo("25", statusYanco('2', '0'));
    impressora.passo("34072", "0");
    driver().CancelaCupom(0);
    // After the cancel, the driver no longer holds a coupon as open.
    EXPECT_FALSE(driver().CupomAberto);
    EXPECT_EQ(estado('2', '0'), estLivre);
    EXPECT_EQ(terminal.PassosRestantes(), 0);
}

TEST_F(SimuladorYancoTest, ACouponCancelledWhileOpenIsNeverTakenAsClosed)
{
    // Opens a coupon, sells one item and cancels it, scripting every exchange.
    const auto cancela = [&] {
        impressora.passo("130");
        driver().AbreCupom();
        impressora.passo(item("1", "001 ARROZ", "000010000" "0001000" "000000010000" "01" "0"));
        vende("1", "ARROZ", "T01", "1", "10");
        impressora.passo("25", statusYanco('2', '2'));
        impressora.passo("1D");
        impressora.passo("25", statusYanco('2', '0'));
        impressora.passo("34072", "0");
        driver().CancelaCupom(0);
    };
    // Scripts the printer's answers when it is looked at: a free status, then the coupon number
    // zero-padded to six digits.
    const auto le = [&](int coo) {
        impressora.passo("25", statusYanco('2', '0'));
        impressora.passo("34077", QByteArray::number(coo).rightJustified(6, '0'));
    };
    // The protocol keeps no count of cancelled coupons: the printer free at
    // the coupon's number may have closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    // The outcome has to be unknown rather than closed, and the error text has to contain 001001.
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(terminal.PassosRestantes(), 0);
}

TEST_F(SimuladorYancoTest, ANewProcessReadsTheAmountPaidBackAndClosingWritesZero)
{
    impressora.passo("130");
    driver().AbreCupom();
    impressora.passo(item("1", "001 ARROZ", "000030000" "0001000" "000000030000" "01" "0"));
    vende("1", "ARROZ", "T01", "1", "30");
    driver().SubtotalizaCupom(Decimal(), QString());  // no discount: nothing is sent
    impressora.passo("15" "01" "0000000012500");
    driver().EfetuaPagamento(QStringLiteral("01"), dec("12.5"), QString(), false, 0);
    ASSERT_EQ(terminal.PassosRestantes(), 0);
    ecf.reset();  // the program closes in the middle of the coupon

    // The new process numbers its frames from 1 again; the printer is paying.
    ImpressoraYanco nova{terminal};
    nova.passo("1FRURO", "RURO");
    nova.passo("25", statusYanco('2', '4'));  // the paid total of the file, confirmed
    // A second status read, then the subtotal 3000 in hundredths, 30.00, which the remaining 17.50
    // completes.
    nova.passo("25", statusYanco('2', '4'));
    nova.passo("34072", "3000");
    nova.passo("11" + QByteArray(13, ' '));
    nova.passo("15" "01" "0000000017500");
    // Closing with an empty message sends 1600 followed by 168 blanks.
    nova.passo("1600" + QByteArray(168, ' '));

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The environment carries the terminal and the folder to the child. Without them the child
    // test skips.
    ambiente.insert(QStringLiteral("KV_YANCO_PORTA"), terminal.Caminho());
    ambiente.insert(QStringLiteral("KV_YANCO_PASTA"), pasta.path());
    processo.setProcessEnvironment(ambiente);
    // The same test binary runs again in a new process, filtered to just the restart test.
    processo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=ReinicioYanco.NovoProcessoLeOTotalPago")});
    // The parent waits up to 60 s, so a child stuck on the terminal fails the test here.
    ASSERT_TRUE(processo.waitForFinished(60000));
    const QByteArray saida = processo.readAllStandardOutput();
    EXPECT_EQ(processo.exitCode(), 0) << saida.constData() << processo.readAllStandardError().constData();
    // The child prints the paid total it read back, in the state file's number format.
    EXPECT_TRUE(saida.contains("TotalPago lido: " + TextoNumeroEstadoECF(dec("12.5")).toUtf8())) << saida.constData();
    EXPECT_EQ(terminal.PassosRestantes(), 0);

    // Once the child has closed the coupon, the state file holds zero as the paid total.
    kv::ArquivoIni ini(pasta.filePath(QStringLiteral("RURoECFYanco.ini")));
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), QString()),
              TextoNumeroEstadoECF(Decimal()));
}

// The new process of the test above: started by it, skipped otherwise.
TEST(ReinicioYanco, NovoProcessoLeOTotalPago)
{
    // Only the restart test sets these variables and starts this test.
    const QString porta = qEnvironmentVariable("KV_YANCO_PORTA");
    if (porta.isEmpty())
        GTEST_SKIP() << "run by the restart test";
    auto ecf = componenteYanco(porta, qEnvironmentVariable("KV_YANCO_PASTA"));
    ecf->Ativar();
    // Flushed at once, so the line is in the parent's pipe before the driver talks to the printer
    // again.
    std::printf("TotalPago lido: %s\n", qPrintable(TextoNumeroEstadoECF(ecf->TotalPago())));
    std::fflush(stdout);
    // The 12.5 paid before the first process ended comes back here.
    EXPECT_EQ(ecf->TotalPago(), dec("12.5"));
    auto &driver = static_cast<TRURoECFYanco &>(ecf->Driver());
    // 17.5 more makes 30, the coupon's subtotal.
    driver.EfetuaPagamento(QStringLiteral("01"), dec("17.5"), QString(), false, 0);
    EXPECT_EQ(driver.TotalPago(), dec("30"));
    driver.FechaCupom(QString(), 0);
    EXPECT_EQ(driver.TotalPago(), Decimal());
    // The component is destroyed while the folder is still set, then the folder setting is
    // cleared.
    ecf.reset();
    kv::DefinePastaPrograma(QString());
}

} // namespace
