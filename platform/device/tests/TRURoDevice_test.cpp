// The device transport: the kind of port a name leads to, opening and
// refusing ports, bytes reaching a TCP printer, a print-server queue and a
// serial line whole, the pause between bytes, and the identification of
// USB-attached equipment.
#include "platform/device/TRURoDevice.h"

#include "platform/device/PortasImpressao.h"
#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"
#include "tests/support/ServidorTcp.h"
#include "tests/support/TerminalTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <vector>

namespace {

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a failed
// comparison shows that marker instead of matching an empty file.
QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every byte value, so no translation on the way can hide.
QByteArray todosOsBytes()
{
    QByteArray b;
    // Values 0 to 255 in order, 256 bytes, NUL and CR/LF included.
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// Each test gets its own port mapping, temporary folder and device; the mapping hook is installed
// for the fixture's life and cleared afterwards.
class TRURoDeviceTest : public ::testing::Test
{
protected:
    // Text of the port mapping, one NAME=target per line; empty unless a test sets it, so names
    // fall to their defaults.
    QString mapa;
    QTemporaryDir pasta;
    TRURoDevice device;

    TRURoDeviceTest()
    {
        // The hook reads mapa through this each time it is called, so a test may set mapa after
        // construction and before SetPorta.
        kv::MapaPortasImpressoraHook = [this] { return mapa; };
    }
    // Cleared so nothing later calls back into a destroyed fixture.
    ~TRURoDeviceTest() override { kv::MapaPortasImpressoraHook = nullptr; }
};

TEST_F(TRURoDeviceTest, PortNamesGiveTheirKindThroughTheOneMapping)
{
    // Names match regardless of case (lpt2 finds LPT2); "cups:" names a queue, "arquivo:" a file,
    // and a bare path takes the kind of that path.
    mapa = QStringLiteral("LPT1=cups:etiquetas\nlpt2=/dev/usb/lp0\nCOM2=/dev/ttyUSB0\nLPT3=arquivo:/tmp/x.prn\n"
                          "COM3=cups:fila\n");
    // Unmapped COM1 falls to /dev/ttyS0 at 9600 8N1, unmapped LPT4 and any other bare name become
    // a queue of that name, and "USB" with no equipment sought reports type 0.
    struct Caso {
        QString porta;
        TRURoDeviceType tipo;
        QString descricao;
    } casos[] = {
        {"", dtNenhum, "Nenhum"},
        {"COM1", dtSerial, "Serial /dev/ttyS0 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000"},
        {"COM2", dtSerial, "Serial /dev/ttyUSB0 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000"},
        {"COM3", dtRawPrinter, "Fila fila"},
        {"LPT1", dtRawPrinter, "Fila etiquetas"},
        {"LPT2", dtUSB, "USB /dev/usb/lp0"},
        {"LPT3", dtFile, "Arquivo /tmp/x.prn"},
        {"LPT4", dtRawPrinter, "Fila LPT4"},
        {"Zebra_GK420t", dtRawPrinter, "Fila Zebra_GK420t"},
        {"TCP:10.0.0.5:9100", dtTCP, "TCP 10.0.0.5:9100"},
        {"RAW:Argox", dtRawPrinter, "Fila Argox"},
        {"USB", dtUSB, "USB (equipamento tipo 0)"},
        {"/dev/rfcomm0", dtBlueTooth, "Bluetooth /dev/rfcomm0 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000"},
        {"/dev/lp0", dtParallel, "Paralela /dev/lp0"},
        {"/tmp/etiqueta.prn", dtFile, "Arquivo /tmp/etiqueta.prn"},
    };
    for (const Caso &c : casos) {
        device.SetPorta(c.porta);
        EXPECT_EQ(device.DeviceType(), c.tipo) << c.porta.toStdString();
        EXPECT_EQ(device.DeviceToString(), c.descricao) << c.porta.toStdString();
    }
    // A nonzero pause between bytes is appended to the description.
    device.SendBytesInterval = 20;
    EXPECT_EQ(device.DeviceToString(), QStringLiteral("Arquivo /tmp/etiqueta.prn SendBytesInterval:20"));
}

TEST_F(TRURoDeviceTest, ThePortCannotChangeWhileActiveAndAnEmptyPortSendsNothing)
{
    const QString arquivo = pasta.filePath("etiqueta.prn");
    device.SetPorta(arquivo);
    device.Ativar();
    try {
        // Changing the port while active must throw with this message and leave the port as it
        // was.
        device.SetPorta(QStringLiteral("COM1"));
        ADD_FAILURE() << "changed the port while active";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo"));
    }
    EXPECT_EQ(device.Porta(), arquivo);
    // Setting the port already in use is accepted while active.
    device.SetPorta(arquivo);  // the same port is no change
    device.EnviaString("N\r\n");
    device.EnviaString("P1\r\n");
    device.Desativar();
    // Both texts reach the file in order once the device is deactivated.
    EXPECT_EQ(conteudo(arquivo), QByteArray("N\r\nP1\r\n"));
    EXPECT_THROW(device.EnviaString("x"), ERURoException);  // inactive

    // An empty port activates and counts as active, yet sends go nowhere and raise nothing.
    device.SetPorta(QString());
    device.Ativar();
    EXPECT_TRUE(device.Ativo());
    EXPECT_NO_THROW(device.EnviaString("^XA^XZ"));
}

TEST_F(TRURoDeviceTest, PortsThatCannotOpenRaiseSayingWhichAndStayInactive)
{
    // Three targets that cannot open: a file in a missing folder, a relative path and a terminal
    // that does not exist.
    mapa = QStringLiteral("LPT7=arquivo:") + pasta.filePath("nao/existe/x.prn")
           + QStringLiteral("\nLPT8=relativo/lp0\nCOM9=/dev/ttyKV_inexistente\n");
    // A local port the support server reports as closed, so the connect attempt is refused.
    const int fechada = kv::test::ServidorTcp::portaFechada();
    struct Caso {
        QString porta;
        QString inicio;
    } casos[] = {
        {QStringLiteral("TCP:127.0.0.1:%1").arg(fechada), QStringLiteral("Não foi possível conectar a 127.0.0.1:%1: ").arg(fechada)},
        {"TCP:127.0.0.1", "Porta TCP:127.0.0.1: informe TCP:endereço:porta"},
        {"LPT7", "Não foi possível abrir a porta LPT7 (" + pasta.filePath("nao/existe/x.prn") + "): "},
        {"LPT8", "Porta LPT8: dispositivo de impressão inválido (relativo/lp0)"},
        {"COM9", "Não foi possível abrir a porta COM9 (/dev/ttyKV_inexistente): "},
        {"RAW:-o", "Porta RAW:-o: fila de impressão inválida"},
    };
    // Only the start of each message is compared: the tail after ": " varies. Every failure must
    // leave the device inactive.
    for (const Caso &c : casos) {
        device.SetPorta(c.porta);
        try {
            device.Ativar();
            ADD_FAILURE() << "opened " << c.porta.toStdString();
        } catch (const ERURoException &e) {
            EXPECT_TRUE(e.message().startsWith(c.inicio)) << e.message().toStdString();
        }
        EXPECT_FALSE(device.Ativo()) << c.porta.toStdString();
    }
}

TEST_F(TRURoDeviceTest, BytesReachATcpPrinterWithThePauseBetweenThemOnTheInjectedSleep)
{
    // Filled by the server's handler and checked only after the block, once the server has gone
    // out of scope.
    QByteArray recebido;
    {
        // The handler reads until recv returns 0 or less, that is until the device closes the
        // connection.
        kv::test::ServidorTcp servidor([&](int fd) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                recebido.append(buffer, n);
        });
        std::vector<int> pausas;
        // Records each pause instead of sleeping, so the test takes no real time.
        device.Pausa = [&](int ms) { pausas.push_back(ms); };
        device.SendBytesInterval = 7;
        device.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.porta));
        device.Ativar();
        // "^XA\r\n" is 5 bytes, "^PQ1\r\n" 6 and "^XZ\r\n" 5: 16 bytes, so 15 pauses of 7 ms.
        device.EnviaString("^XA\r\n^PQ1\r\n^XZ\r\n");
        EXPECT_EQ(pausas, std::vector<int>(15, 7));  // between the 16 bytes, not after the last
        // With interval 0 no pause is asked for: the count stays at 15 after 256 more bytes.
        device.SendBytesInterval = 0;
        device.EnviaString(todosOsBytes());
        EXPECT_EQ(pausas.size(), 15u);
        // Deactivating closes the connection, which ends the handler's loop; the wait below allows
        // up to 5000 ms for that.
        device.Desativar();
        EXPECT_TRUE(servidor.aguardaAtendimento(5000));
    }
    EXPECT_EQ(recebido, QByteArray("^XA\r\n^PQ1\r\n^XZ\r\n") + todosOsBytes());
}

TEST_F(TRURoDeviceTest, APrintServerQueueGetsOneRawJobPerText)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    // Pausa fails the test if called: text sent to a queue goes as one job, with no pause even at
    // 50 ms.
    device.SendBytesInterval = 50;  // a queue takes the job whole
    device.Pausa = [](int) { ADD_FAILURE() << "paused on a queue"; };
    // With and without the "RAW:" prefix, the same queue receives one job each.
    for (const QString &porta : {QStringLiteral("RAW:") + servidor.Fila(), servidor.Fila()}) {
        device.SetPorta(porta);
        device.Ativar();
        device.EnviaString(todosOsBytes());
        device.Desativar();
    }
    for (int job = 1; job <= 2; ++job) {
        // Jobs are numbered 1 and 2 by arrival; an empty result means that job never came.
        const auto recebido = servidor.AguardaJob(job);
        ASSERT_TRUE(recebido.has_value()) << job;
        EXPECT_EQ(recebido->dados, todosOsBytes());
    }
    // An unknown queue still activates; the failure comes from EnviaString, naming the queue.
    device.SetPorta(QStringLiteral("RAW:fila_que_nao_existe"));
    device.Ativar();
    try {
        device.EnviaString("x");
        ADD_FAILURE() << "an unknown queue took the job";
    } catch (const ERURoException &e) {
        EXPECT_TRUE(e.message().startsWith("Não foi possível imprimir em fila_que_nao_existe: ")) << e.message().toStdString();
    }
}

TEST_F(TRURoDeviceTest, ASerialLineGetsEveryByteUnchanged)
{
    kv::test::TerminalTeste terminal;
    ASSERT_TRUE(terminal.Ativo());
    // The terminal's device path mapped to COM4 keeps the serial kind of a COM name.
    mapa = QStringLiteral("COM4=") + terminal.Caminho();
    device.SetPorta(QStringLiteral("COM4"));
    EXPECT_EQ(device.DeviceType(), dtSerial);
    device.Ativar();
    // More than a terminal buffers at once: the write waits for the reader.
    QByteArray job;
    // 200 copies of the 256 values, 51200 bytes in all.
    for (int i = 0; i < 200; ++i)
        job += todosOsBytes();
    device.EnviaString(job);
    device.Desativar();
    EXPECT_EQ(terminal.Recebido(job.size()), job);
}

TEST_F(TRURoDeviceTest, UsbEquipmentIsIdentifiedByVendorAndProduct)
{
    // A plain file in the temporary folder stands as the attached printer, so what is sent can be
    // read back.
    const QString impressora = pasta.filePath("lp1");
    // Replaces the USB scan with a fixed list of path, vendor and product.
    device.ListaUSB = [&] {
        return std::vector<TRURoDispositivoUSB>{
            {"/dev/ttyUSB0", 0x0A5F, 0x0123},  // Zebra, any product
            {"/dev/usb/lp0", 0x04B8, 0x0202},  // Epson receipt printer
            {"/dev/usb/lp2", 0x1234, 0x0001},  // unknown
            {impressora, 0x1203, 0x0001},      // TSC
        };
    };
    // procurado is the equipment kind sought; 0 means take the kind of the equipment at the named
    // port, while "USB" picks by the kind sought.
    struct Caso {
        QString porta;
        int procurado;
        int tipo;
        int protocolo;
    } casos[] = {
        {"/dev/ttyUSB0", 0, teImpressoraEtiqueta, 3},
        {"/dev/usb/lp0", 0, teImpressoraRecibo, 0},
        {"/dev/usb/lp2", 0, -1, -1},           // not in the table: left alone
        {"/dev/usb/lp9", 0, -1, -1},           // not attached
        {"TCP:127.0.0.1:9100", 0, -1, -1},     // not a serial or USB port
        {"USB", teImpressoraEtiqueta, teImpressoraEtiqueta, 3},
        {"USB", teImpressoraRecibo, teImpressoraRecibo, 0},
    };
    for (const Caso &c : casos) {
        device.SetPorta(c.porta);
        device.TipoEquipamentoUSB = c.procurado;
        // Starting at -1 shows whether DetectarTipoEProtocolo left them untouched.
        int tipo = -1;
        int protocolo = -1;
        device.DetectarTipoEProtocolo(tipo, protocolo);
        EXPECT_EQ(tipo, c.tipo) << c.porta.toStdString() << " " << c.procurado;
        EXPECT_EQ(protocolo, c.protocolo) << c.porta.toStdString() << " " << c.procurado;
    }

    // The port "USB" opens the first attached equipment of the kind sought.
    device.ListaUSB = [&] { return std::vector<TRURoDispositivoUSB>{{impressora, 0x1203, 0x0001}}; };
    // "USB" resolves to the one attached label printer, and the description then shows its path.
    device.SetPorta(QStringLiteral("USB"));
    device.TipoEquipamentoUSB = teImpressoraEtiqueta;
    device.Ativar();
    device.EnviaString("SIZE 40 mm,25 mm\n");
    EXPECT_EQ(device.DeviceToString(), QStringLiteral("USB ") + impressora);
    device.Desativar();
    EXPECT_EQ(conteudo(impressora), QByteArray("SIZE 40 mm,25 mm\n"));
    // No attached equipment is of the fiscal kind, so activation throws and the device stays
    // inactive.
    device.TipoEquipamentoUSB = teModuloFiscal;
    EXPECT_THROW(device.Ativar(), ERURoException);
    EXPECT_FALSE(device.Ativo());
}

} // namespace
