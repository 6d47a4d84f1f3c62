// The Bematech driver over a pseudo-terminal standing for the serial port,
// with the printer simulator at the far end: a whole coupon, a power loss
// in the middle of one, and the cost of a command against the bare round
// trip of the same bytes.
#include "ecf/bematech/TRURoECFBematech.h"
#include "ecf/bematech/tests/SimuladorBematech.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"
#include "platform/device/TRURoDevice.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/resource.h>

#include <iostream>

using namespace kv::test;

namespace {

using SimuladorPty = SimuladorBematech<TerminalTeste>;

// Turns text such as "4.39" into the kv::Decimal the driver's calls take.
kv::Decimal valor(const char *t) { return kv::Decimal::fromString(QString::fromLatin1(t)); }

// Builds the sale command the driver is expected to send for item n. The tests pair vende's price
// 2.5 with "000002500" and 1.99 with "000001990", so preco9 is nine digits with three implied
// decimals.
QByteArray item(int n, const QByteArray &preco9)
{
    // The decimal text of n is used both as the product code and in the description "ITEM n",
    // matching what vende passes.
    const QByteArray codigo = QByteArray::number(n);
    return "?01" + preco9 + "0001000" + QByteArray(20, '0') + "01" + QByteArray(20, '0') + "UN" + codigo + '\0'
           + "ITEM " + codigo + '\0';
}

// Each test gets a fresh pseudo-terminal, a simulator speaking the unique protocol, a component
// and a driver.
class PtyBematechTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a pseudo-terminal the test stops here, before any driver is built.
        ASSERT_TRUE(terminal.Ativo());
        ecf = std::make_unique<TRURoECFBematech>(&comp);
        comp.driver = ecf.get();
        comp.dispositivo.SetPorta(terminal.Caminho());
        comp.dispositivo.TimeOut = 2;
        // Setting KV_LOG_BEMATECH to a file path makes the driver log its traffic there.
        if (qEnvironmentVariableIsSet("KV_LOG_BEMATECH"))
            ecf->ArqLOG = qEnvironmentVariable("KV_LOG_BEMATECH");
        // The retry callback records "situation|message" and always answers no. A timeout then
        // becomes an exception after one question, which the tests count in perguntas.
        ecf->OnMsgRetentar = [this](const QString &msg, const QString &situacao, bool &resultado) {
            perguntas << situacao + u'|' + msg;
            resultado = false;
        };
    }
    void TearDown() override { ecf.reset(); }

    // Activation on a thermal printer of the unique protocol; answers the
    // frames it expects to see.
    QByteArray ativa()
    {
        // The answers are scripted in the order the driver asks: the status poll, then registers
        // 41, 60, 11 and 40, padded to the widths the driver reads.
        sim.Responde("\x13");
        sim.Registrador(41, SimuladorPty::Bcd("010100"));
        sim.Registrador(60, QByteArray("BEMATECH MP-4000 TH FI").leftJustified(42, ' '));
        sim.Registrador(11, SimuladorPty::Bcd("0001"));
        sim.Registrador(40, QByteArray("BE0909100000011").leftJustified(20, ' '));
        ecf->Ativar();
        // Returns the activation frames in the order they were scripted, so a test can start its
        // expected line bytes with them.
        return sim.QuadroDe("\x13") + sim.QuadroDe(QByteArray("#") + char(41)) + sim.QuadroDe(QByteArray("#") + char(60))
               + sim.QuadroDe(QByteArray("#") + char(11)) + sim.QuadroDe(QByteArray("#") + char(40));
    }
    // Sells one unit at the given price under aliquota "01", with a zero discount.
    void vende(int n, const char *preco)
    {
        ecf->VendeItem(QString::number(n), QStringLiteral("ITEM %1").arg(n), QStringLiteral("01"), valor("1"),
                       valor(preco), valor("0"), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }

    TerminalTeste terminal;
    // The simulator holds a reference to terminal, so terminal must stay declared before it.
    SimuladorPty sim{terminal, true};
    ComponentePty comp;
    std::unique_ptr<TRURoECFBematech> ecf;
    QStringList perguntas;
};

TEST_F(PtyBematechTest, AWholeCouponLeavesItsFramesOnTheLine)
{
    QByteArray esperado = ativa();
    const QByteArray abre(1, '\0');
    const QByteArray itens[] = {item(1, "000002500"), item(2, "000001990"), item(3, "000010000")};
    const QByteArray subtotal = " d00000000000100";
    // These pair the payments of 10 and 4.39 with 14 digits each, so the value field carries two
    // implied decimals.
    const QByteArray pagamentos[] = {"H0100000000001000", "H0200000000000439"};
    const QByteArray fecha = "\"Obrigado\nOperador: Ana\n";
    // Imprime also scripts a status poll, which is why the expected bytes carry a status frame
    // after the opening and after the closing.
    sim.Imprime(abre);
    for (const QByteArray &i : itens)
        sim.Responde(i);
    sim.Responde(subtotal);
    for (const QByteArray &p : pagamentos)
        sim.Responde(p);
    sim.Imprime(fecha);

    ecf->Operador = QStringLiteral("Ana");
    ecf->AbreCupom();
    vende(1, "2.5");
    vende(2, "1.99");
    vende(3, "10");
    ecf->SubtotalizaCupom(valor("-1"), QString());
    ecf->EfetuaPagamento(QStringLiteral("01"), valor("10"), QString(), false, 0);
    ecf->EfetuaPagamento(QStringLiteral("02"), valor("4.39"), QString(), false, 0);
    ecf->FechaCupom(QStringLiteral("Obrigado"), 0);

    const QByteArray status = sim.QuadroDe("\x13");
    esperado += sim.QuadroDe(abre) + status;
    for (const QByteArray &i : itens)
        esperado += sim.QuadroDe(i);
    esperado += sim.QuadroDe(subtotal) + sim.QuadroDe(pagamentos[0]) + sim.QuadroDe(pagamentos[1]) + sim.QuadroDe(fecha)
                + status;
    // Both sides are compared as spaced hex, so a mismatch shows the byte that differs.
    EXPECT_EQ(terminal.Recebido(esperado.size()).toHex(' '), esperado.toHex(' '));
    // Zero remaining steps means the driver consumed every scripted answer, no more and no fewer.
    EXPECT_EQ(terminal.PassosRestantes(), 0);
    EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(PtyBematechTest, APowerLossInTheMiddleOfACouponLeavesItOpenToCancel)
{
    ativa();
    sim.Imprime(QByteArray(1, '\0'));
    sim.Responde(item(1, "000002500"));
    sim.Responde(item(2, "000001990"));
    // The printer acknowledges but never sends the answer block. The driver waits out its TimeOut,
    // asks once, is told no and throws.
    sim.RespondeSo(item(3, "000010000"), SimuladorPty::ACK);  // acknowledged, then the power goes
    ecf->AbreCupom();
    vende(1, "2.5");
    vende(2, "1.99");
    EXPECT_THROW(vende(3, "10"), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(perguntas.size(), 1);

    // Back on, with the coupon still open.
    sim.Registrador(17, "\x01");
    EXPECT_EQ(ecf->Estado(), estVenda);
    // This is the script for CancelaCupom: register 17, register 65, command 0x0E with its status
    // poll, then registers 17, 65 and 27.
    sim.Registrador(17, "\x01");
    sim.Registrador(65, QByteArray(1, '\0'));
    sim.Imprime("\x0e");
    sim.Registrador(17, QByteArray(1, '\0'));
    sim.Registrador(65, QByteArray(1, '\0'));
    sim.Registrador(27, SimuladorPty::Bcd("000000"));
    ecf->CancelaCupom(0);
    EXPECT_EQ(ecf->fpEstado, estLivre);
    EXPECT_EQ(terminal.PassosRestantes(), 0);
}

// Returns the process's user plus system CPU time in seconds.
double cpuSegundos()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(PtyBematechTest, BenchmarkFiftyItemsAgainstTheBarePtyRoundTrip)
{
    ativa();
    // With no pause after each command, the measured time is only the exchange itself.
    ecf->IntervaloAposComando = 0;
    constexpr int kItens = 50;
    QList<QByteArray> cmds;
    for (int i = 1; i <= kItens; ++i)
        cmds << item(i, "000001000");
    for (const QByteArray &c : cmds)
        sim.Responde(c);

    QElapsedTimer relogio;
    relogio.start();
    for (int i = 1; i <= kItens; ++i)
        vende(i, "1");
    const double driverMs = double(relogio.nsecsElapsed()) / 1e6 / kItens;

    // A printer that takes 300 ms to answer: what the waiting costs.
    constexpr int kLentos = 5;
    // Each of these answers comes 300 ms after its frame, so the driver spends nearly all of this
    // loop waiting.
    for (int i = 1; i <= kLentos; ++i)
        terminal.Responde(sim.QuadroDe(item(i, "000001000")), {QByteArray(1, SimuladorPty::ACK), sim.Status(0, 0, 0)},
                          300);
    const double cpu0 = cpuSegundos();
    relogio.restart();
    for (int i = 1; i <= kLentos; ++i)
        vende(i, "1");
    // The ratio of CPU time to wall time while waiting. For example, 0.03 s of CPU over 1.5 s of
    // wall time gives 0.02, printed as 2 %.
    const double cpuEsperando = (cpuSegundos() - cpu0) / (double(relogio.nsecsElapsed()) / 1e9);
    // Deactivating releases the port, so the test can open the same path directly.
    ecf->Desativar();

    // The same frames written and their answers read straight on the line.
    const int fd = ::open(terminal.Caminho().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    for (const QByteArray &c : cmds)
        sim.Responde(c);
    relogio.restart();
    for (const QByteArray &c : cmds) {
        const QByteArray quadro = sim.QuadroDe(c);
        ASSERT_EQ(::write(fd, quadro.constData(), size_t(quadro.size())), quadro.size());
        int lidos = 0;
        char buffer[16];
        // Under the unique protocol each answer is 5 bytes: ACK, ST1, ST2 and ST3 low and high.
        // Reads are gathered until all 5 have arrived.
        while (lidos < 5) {
            pollfd p{fd, POLLIN, 0};
            ASSERT_GT(::poll(&p, 1, 2000), 0);
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            lidos += int(n);
        }
    }
    const double brutoMs = double(relogio.nsecsElapsed()) / 1e6 / kItens;
    ::close(fd);

    std::cout << "[ BENCH    ] Bematech, " << kItens << " items: " << driverMs << " ms per command through the driver, "
              << brutoMs << " ms bare round trip, ratio " << driverMs / brutoMs << ", CPU while waiting "
              << cpuEsperando * 100 << " %" << std::endl;
    // These values go into gtest's XML report as properties of the test.
    RecordProperty("ms_por_comando", QString::number(driverMs, 'f', 3).toStdString());
    RecordProperty("razao_round_trip", QString::number(driverMs / brutoMs, 'f', 1).toStdString());
    RecordProperty("cpu_percentual", QString::number(cpuEsperando * 100, 'f', 1).toStdString());
    // Waiting polls the line in slices: the process stays mostly idle.
    EXPECT_LT(cpuEsperando, 0.2);
    EXPECT_EQ(terminal.PassosRestantes(), 0);
}

} // namespace
