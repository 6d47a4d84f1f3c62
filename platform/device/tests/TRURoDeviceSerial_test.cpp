// The serial side of the device transport against a printer played on a
// pseudo-terminal: reads that end at their terminator, count or time-out
// (measured on an injected clock), the purge, the modem lines a
// pseudo-terminal cannot carry, flow-control settings, library ports, and
// the printer simulator's own behaviours.
#include "platform/device/TRURoDevice.h"

#include "platform/device/PortasImpressao.h"
#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class SerialSimuladoTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    TRURoDevice device;
    qint64 relogio = 0;  // ms on the injected clock
    QString mapa;

    SerialSimuladoTest()
    {
        kv::MapaPortasImpressoraHook = [this] { return mapa; };
        // Each wait of a read moves the injected clock and gives the far
        // end a real moment to deliver.
        device.RelogioMs = [this] { return relogio; };
        device.Pausa = [this](int ms) {
            relogio += ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    ~SerialSimuladoTest() override { kv::MapaPortasImpressoraHook = nullptr; }

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        device.SetPorta(impressora.Caminho());
        device.Ativar();
    }

    // Waits (real time) until the port holds the bytes.
    void aguardaBytes(int quantos)
    {
        for (int i = 0; i < 500 && device.BytesParaLer() < quantos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(device.BytesParaLer(), quantos);
    }
};

TEST_F(SerialSimuladoTest, AReadEndsAtItsTerminatorItsCountOrItsTimeOutWithWhatArrived)
{
    impressora.Envia("ABC\r\nDEFG");
    aguardaBytes(9);
    EXPECT_EQ(device.LeString(1000, 0, "\r\n"), QByteArray("ABC"));  // the terminator is consumed
    EXPECT_EQ(relogio, 0);
    EXPECT_EQ(device.LeString(1000, 2), QByteArray("DE"));
    EXPECT_EQ(relogio, 0);

    // Five asked, two there: the time-out ends the read with those two.
    const qint64 antes = relogio;
    EXPECT_EQ(device.LeString(300, 5), QByteArray("FG"));
    EXPECT_GE(relogio - antes, 300);
    EXPECT_LT(relogio - antes, 310);

    // No count and no terminator: whatever arrives within the time.
    impressora.Envia("xy");
    const qint64 inicio = relogio;
    EXPECT_EQ(device.LeString(200), QByteArray("xy"));
    EXPECT_GE(relogio - inicio, 200);

    // Nothing at all: an empty answer after the time-out, and LeByte refuses.
    EXPECT_EQ(device.LeString(100, 0, "\r\n"), QByteArray());
    EXPECT_THROW(device.LeByte(100), ERURoException);
}

TEST_F(SerialSimuladoTest, ATricklingAnswerIsReadWholeUpToItsTerminator)
{
    impressora.Script({"\x1B" "S", {"OK 123\r\n"}, 0, 5});
    device.EnviaString("\x1B" "S");
    EXPECT_EQ(device.LeString(5000, 0, "\r\n"), QByteArray("OK 123"));
    EXPECT_EQ(impressora.Recebido(2), QByteArray("\x1B" "S"));
}

TEST_F(SerialSimuladoTest, PurgeDropsTheBytesAlreadyWaiting)
{
    impressora.Envia("lixo de outra resposta");
    aguardaBytes(22);
    device.Limpar();
    EXPECT_EQ(device.BytesParaLer(), 0);
    EXPECT_EQ(device.LeString(100), QByteArray());
    impressora.Envia("novo");
    EXPECT_EQ(device.LeString(2000, 4), QByteArray("novo"));
}

TEST_F(SerialSimuladoTest, ModemLinesOfAPseudoTerminalAreNotAvailableAndNothingStops)
{
    EXPECT_EQ(device.CTS(), std::nullopt);
    EXPECT_FALSE(device.ErroLinhas().isEmpty());
    EXPECT_FALSE(device.SetDTR(true));
    EXPECT_FALSE(device.SetRTS(false));
    // With hardware flow a line that cannot tell CTS counts as ready.
    device.Desativar();
    device.SetHandShake(hsRTS_CTS);
    device.Ativar();
    EXPECT_TRUE(device.EmLinha(1));
    device.Desativar();
    device.SetHandShake(hsDTR_DSR);  // raises DTR on opening, where it can
    EXPECT_NO_THROW(device.Ativar());
    device.EnviaString("ok");
    EXPECT_EQ(impressora.Recebido(2), QByteArray("ok"));
    EXPECT_TRUE(device.EmLinha(0));
}

TEST_F(SerialSimuladoTest, ThePrinterAnswersInBlocksNakSilenceAndComesBackAfterAPowerLoss)
{
    impressora.Responde("A\r", {"pri", "meira"}, 20);
    impressora.Responde("B\r", {QByteArray(1, kv::test::TerminalTeste::NAK)});
    impressora.Responde("C\r", {});  // silent
    impressora.Responde("D\r", {"cupom aberto\r\n"});

    device.EnviaString("A\r");
    EXPECT_EQ(device.LeString(5000, 8), QByteArray("primeira"));
    device.EnviaString("B\r");
    EXPECT_EQ(device.LeByte(2000), kv::test::TerminalTeste::NAK);
    device.EnviaString("C\r");
    EXPECT_EQ(device.LeString(300), QByteArray());

    impressora.Desliga();
    device.EnviaString("D\r");
    EXPECT_EQ(device.LeString(300), QByteArray());
    EXPECT_EQ(impressora.PassosRestantes(), 1);
    impressora.Liga();
    device.EnviaString("D\r");
    EXPECT_EQ(device.LeString(5000, 0, "\r\n"), QByteArray("cupom aberto"));
    EXPECT_EQ(impressora.Recebido(10), QByteArray("A\rB\rC\rD\rD\r"));
}

class PortasFiscaisTest : public ::testing::Test
{
protected:
    QString mapa;
    TRURoDevice device;
    PortasFiscaisTest() { kv::MapaPortasImpressoraHook = [this] { return mapa; }; }
    ~PortasFiscaisTest() override { kv::MapaPortasImpressoraHook = nullptr; }
};

TEST_F(PortasFiscaisTest, ALibraryPortActivatesAsAHookAndSendsNothingEvenWhenMappedToAQueue)
{
    mapa = QStringLiteral("DLL1=cups:fila_de_etiquetas\n");
    for (const QString porta : {QStringLiteral("DLL"), QStringLiteral("DLL1"), QStringLiteral("dll2")}) {
        device.SetPorta(porta);
        EXPECT_EQ(device.DeviceType(), dtHook) << porta.toStdString();
        EXPECT_EQ(device.DeviceToString(), QStringLiteral("Hook ") + porta);
        device.Ativar();
        EXPECT_TRUE(device.Ativo());
        EXPECT_NO_THROW(device.EnviaString("nada sai"));
        device.Desativar();
    }
}

TEST_F(PortasFiscaisTest, Com3StillResolvesThroughThePortMappingAndCarriesBytes)
{
    kv::test::TerminalTeste impressora;
    ASSERT_TRUE(impressora.Ativo());
    mapa = QStringLiteral("COM3=") + impressora.Caminho() + u'\n';
    device.SetPorta(QStringLiteral("COM3"));
    EXPECT_EQ(device.DeviceType(), dtSerial);
    device.Ativar();
    device.EnviaString("\x02" "ECF\x03");
    EXPECT_EQ(impressora.Recebido(5), QByteArray("\x02" "ECF\x03"));
    device.Desativar();
    mapa.clear();
    EXPECT_EQ(device.DeviceToString(), QStringLiteral("Serial /dev/ttyS2 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000"));
}

TEST_F(PortasFiscaisTest, TheSerialPortListNamesTheComPortsThatOpenInAscendingOrder)
{
    kv::test::TerminalTeste primeira;
    kv::test::TerminalTeste segunda;
    ASSERT_TRUE(primeira.Ativo() && segunda.Ativo());
    mapa = QStringLiteral("COM7=") + primeira.Caminho() + QStringLiteral("\nCOM5=") + segunda.Caminho()
           + QStringLiteral("\nCOM6=/dev/pts/999999\nCOM9=cups:fila\n");
    const QStringList portas = device.AcharPortasSeriais();
    EXPECT_TRUE(portas.contains("COM5"));
    EXPECT_TRUE(portas.contains("COM7"));
    EXPECT_LT(portas.indexOf("COM5"), portas.indexOf("COM7"));
    EXPECT_FALSE(portas.contains("COM6"));  // a line that is not there
    EXPECT_FALSE(portas.contains("COM9"));  // a print queue is no serial line
    EXPECT_FALSE(portas.contains("COM65"));
}

TEST_F(PortasFiscaisTest, FlowSettingsReadBackAndDefaultsRestoreWhatWasBuilt)
{
    struct Caso {
        TRURoHandShake handShake;
        bool hard;
        bool soft;
    } casos[] = {{hsNenhum, false, false}, {hsXON_XOFF, false, true}, {hsRTS_CTS, true, false}, {hsDTR_DSR, false, false}};
    for (const Caso &c : casos) {
        device.SetHandShake(c.handShake);
        EXPECT_EQ(device.HandShake(), c.handShake);
        EXPECT_EQ(device.HardFlow(), c.hard) << c.handShake;
        EXPECT_EQ(device.SoftFlow(), c.soft) << c.handShake;
    }
    device.SetHardFlow(true);
    EXPECT_EQ(device.HandShake(), hsRTS_CTS);
    device.SetHardFlow(false);
    EXPECT_EQ(device.HandShake(), hsNenhum);

    device.SetParamsString(QStringLiteral("BAUD=115200 data=7 PARITY=E STOP=2 HANDSHAKE=RTS/CTS"));
    EXPECT_EQ(device.Baud, 115200);
    EXPECT_EQ(device.Data, 7);
    EXPECT_EQ(device.Parity, pEven);
    EXPECT_EQ(device.Stop, s2);
    EXPECT_EQ(device.HandShake(), hsRTS_CTS);
    // What the text does not name keeps its value.
    device.SetParamsString(QStringLiteral("BAUD=4800"));
    EXPECT_EQ(device.Parity, pEven);
    EXPECT_THROW(device.SetParamsString(QStringLiteral("PARITY=X")), ERURoException);
    EXPECT_THROW(device.SetParamsString(QStringLiteral("VELOCIDADE=9600")), ERURoException);

    device.DeadLockTimeOut = 2000;
    device.SetDefaultValues();
    EXPECT_EQ(device.Baud, 9600);
    EXPECT_EQ(device.Data, 8);
    EXPECT_EQ(device.Parity, pNone);
    EXPECT_EQ(device.Stop, s1);
    EXPECT_EQ(device.HandShake(), hsNenhum);
    EXPECT_EQ(device.DeadLockTimeOut, 1000);
    EXPECT_EQ(device.TimeOut, 3);
}

} // namespace

TEST_F(SerialSimuladoTest, ASingleByteAPacketAndTheBytesWaiting)
{
    impressora.Responde(QByteArray(1, kv::test::TerminalTeste::ACK), {"\x02" "pacote\x03"});
    device.EnviaByte(kv::test::TerminalTeste::ACK);
    EXPECT_EQ(impressora.Recebido(1), QByteArray(1, kv::test::TerminalTeste::ACK));
    aguardaBytes(8);
    EXPECT_EQ(device.BytesParaLer(), 8);
    // A packet is what waits, at once; then nothing within its time.
    EXPECT_EQ(device.LePacote(1000), QByteArray("\x02" "pacote\x03"));
    EXPECT_EQ(device.BytesParaLer(), 0);
    EXPECT_EQ(device.LePacote(50), QByteArray());
    // No byte in time: the read fails, which the drivers take as byte 0.
    EXPECT_THROW(device.LeByte(50), ERURoException);
}
