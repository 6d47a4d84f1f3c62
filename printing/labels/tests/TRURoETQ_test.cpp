// The label printer component: how a job is assembled from its calls, the
// model change, activation with the port's identification, the log, and a
// job reaching a TCP printer, a print-server queue and a serial line.
#include "printing/labels/TRURoETQ.h"

#include "printing/labels/tests/ApoioEtiquetas.h"

#include "platform/device/PortasImpressao.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"
#include "tests/support/ServidorTcp.h"
#include "tests/support/TerminalTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <vector>

namespace {

// Reads the whole file; a file that cannot be opened gives the `<missing>` marker, so a test
// expecting an empty result fails on a missing file instead of passing.
QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A ZPL II label with the component's defaults opens with these lines; the
// job ends with the memory clearing.
const QByteArray kAbre = "^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n";
const QByteArray kLimpa = "^MCY\r\n";
QByteArray fecha(int copias, bool avanco = false)
{
    // Example: fecha(2, true) gives "^PQ2\r\n^XZ\r\n^PH\r\n"; the cases below get `avanco` true
    // from a label finished with a nonzero advance.
    return "^PQ" + QByteArray::number(copias) + "\r\n^XZ\r\n" + (avanco ? "^PH\r\n" : "");
}
// Two items: a box and a text, in tenths of a millimetre at 203 dpi.
const QByteArray kCaixa = "^FO8,8^GB80,40,2,B,0^FS^FS\r\n";
// At 203 dpi a tenth of a millimetre is 0.8 dots: texto's horizontal 20 and vertical 100 become
// ^FO16,80, and its font "0" and sizes 30,30 pass unchanged.
const QByteArray kTexto = "^FO16,80^A0N,30,30^FDY^FS\r\n";
// Scaled like kCaixa: origin 10,10 becomes 8,8, size 100x50 becomes 80x40, and the thickness 3
// (2.4 dots) becomes 2.
void caixa(TRURoETQ &e) { e.ImprimirCaixa(10, 10, 100, 50, 3, 3); }
void texto(TRURoETQ &e) { e.ImprimirTexto(orNormal, QStringLiteral("0"), 30, 30, 100, 20, QStringLiteral("Y")); }

// Every test gets a component set to ZPL II that writes its job to a file; `zpl` is declared
// before `etq` and `saida`, so their initializers read an already constructed object.
class TRURoETQTest : public ::testing::Test
{
protected:
    // A folder for the log files, removed with the fixture.
    QTemporaryDir pasta;
    kv::test::EtiquetaEmArquivo zpl{etqZPLII};
    TRURoETQ &etq = zpl.etq;
    QString saida = zpl.Arquivo();
};

// All cases run on the same component, so each case also checks that the command list is empty and
// both label flags are off before the next one starts.
TEST_F(TRURoETQTest, JobsAreAssembledFromTheirCallsInOrder)
{
    using Passo = std::function<void(TRURoETQ &)>;
    const Passo inicia = [](TRURoETQ &e) { e.IniciarEtiqueta(); };
    // The factories capture the copies and the advance by value, so every step keeps its own
    // numbers.
    const auto finaliza = [](int c, int a) { return Passo([c, a](TRURoETQ &e) { e.FinalizarEtiqueta(c, a); }); };
    // In the cases, Imprimir(1, …) after FinalizarEtiqueta(2, 5) keeps that label's 2 copies,
    // while Imprimir(3, …) replaces them with 3; the ^PH line is present either way.
    const auto imprime = [](int c, int a) { return Passo([c, a](TRURoETQ &e) { e.Imprimir(c, a); }); };
    struct Caso {
        const char *nome;
        std::vector<Passo> passos;
        QByteArray job;
    } casos[] = {
        {"print without starting a label", {caixa, imprime(1, 0)}, kAbre + kCaixa + fecha(1) + kLimpa},
        {"items before the first label", {caixa, inicia, texto, imprime(1, 0)}, kAbre + kCaixa + kTexto + fecha(1) + kLimpa},
        {"finished with 2 copies, printed with 1", {inicia, caixa, finaliza(2, 5), imprime(1, 0)},
         kAbre + kCaixa + fecha(2, true) + kLimpa},
        {"finished with 2 copies, printed with 3", {inicia, caixa, finaliza(2, 5), imprime(3, 0)},
         kAbre + kCaixa + fecha(3, true) + kLimpa},
        {"two labels in one job", {inicia, caixa, finaliza(1, 0), inicia, texto, imprime(1, 0)},
         kAbre + kCaixa + fecha(1) + kAbre + kTexto + fecha(1) + kLimpa},
        {"started twice", {inicia, inicia, caixa, imprime(1, 0)}, kAbre + kAbre + kCaixa + fecha(1) + kLimpa},
        {"finished twice feeds an empty label", {inicia, caixa, finaliza(1, 0), finaliza(2, 0), imprime(1, 0)},
         kAbre + kCaixa + fecha(1) + kAbre + fecha(2) + kLimpa},
    };
    for (const Caso &c : casos) {
        for (const Passo &p : c.passos)
            p(etq);
        EXPECT_EQ(zpl.Job(), c.job) << c.nome;
        EXPECT_EQ(etq.ListaCmd().Count(), 0) << c.nome;
        EXPECT_FALSE(etq.EtiquetaIniciada() || etq.EtiquetaFinalizada()) << c.nome;
    }
}

// A component that was never given a model still prints, writing nothing, but it refuses items
// with an exception that names the undefined model.
TEST_F(TRURoETQTest, WithoutAModelAnEmptyJobSendsAnEmptyTextAndItemsAreRefused)
{
    TRURoETQ nenhum;
    nenhum.SetPorta(saida);
    nenhum.Imprimir();
    nenhum.Desativar();
    // Because `conteudo` marks a missing file, this equality proves the file was created and left
    // empty.
    EXPECT_EQ(conteudo(saida), QByteArray());
    try {
        nenhum.ImprimirCaixa(0, 0, 10, 10, 1, 1);
        ADD_FAILURE() << "a box without a model";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Metodo: ComandoImprimirCaixa não implementada em: Não Definida"));
    }
}

// 1000 is outside 1 to 999; the refused call must also drop everything gathered so far.
TEST_F(TRURoETQTest, ARefusedCopyCountClearsTheJobAndSendsNothing)
{
    etq.IniciarEtiqueta();
    caixa(etq);
    try {
        etq.Imprimir(1000, 0);
        ADD_FAILURE() << "1000 copies were accepted";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("NumCopias deve ser de 1 a 999"));
    }
    EXPECT_EQ(etq.ListaCmd().Count(), 0);
    EXPECT_FALSE(etq.EtiquetaIniciada() || etq.EtiquetaFinalizada());
    texto(etq);
    etq.Imprimir();
    // Only the text shows, so the box queued before the refused call was discarded and the failed
    // call sent no bytes.
    EXPECT_EQ(zpl.Job(), kAbre + kTexto + fecha(1) + kLimpa);
}

// Nine settings are changed before the model switch. Six of them survive it, while the code page,
// the origin and the cutter go back to none or off.
TEST_F(TRURoETQTest, TheModelChangesOnlyWhileInactiveAndKeepsSixSettings)
{
    etq.SetTemperatura(7);
    etq.SetDPI(dpi300);
    etq.SetUnidade(etqMilimetros);
    etq.SetLimparMemoria(false);
    etq.SetAvanco(4);
    etq.SetVelocidade(3);
    etq.SetPaginaDeCodigo(pce850);
    etq.SetOrigem(ogBottom);
    etq.SetGuilhotina(true);
    etq.SetModelo(etqEpl2);
    EXPECT_EQ(etq.ETQ().ModeloStr, QStringLiteral("EPL2"));
    EXPECT_EQ(etq.Temperatura(), 7);
    EXPECT_EQ(etq.DPI(), dpi300);
    EXPECT_EQ(etq.Unidade(), etqMilimetros);
    EXPECT_FALSE(etq.LimparMemoria());
    EXPECT_EQ(etq.Avanco(), 4);
    EXPECT_EQ(etq.Velocidade(), 3);
    EXPECT_EQ(etq.PaginaDeCodigo(), pceNone);
    EXPECT_EQ(etq.Origem(), ogNone);
    EXPECT_FALSE(etq.Guilhotina());

    // An empty port lets Ativar succeed without a device.
    etq.SetPorta(QString());
    etq.Ativar();
    // Setting the model it already has is accepted while active. A different model throws and
    // leaves the model, its name and the settings as they were.
    EXPECT_NO_THROW(etq.SetModelo(etqEpl2));
    try {
        etq.SetModelo(etqTSPL);
        ADD_FAILURE() << "the model changed while active";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não é possível mudar o Modelo com RURoETQ Ativo"));
    }
    EXPECT_EQ(etq.Modelo(), etqEpl2);
    EXPECT_EQ(etq.ETQ().ModeloStr, QStringLiteral("EPL2"));
    EXPECT_EQ(etq.Temperatura(), 7);
}

TEST_F(TRURoETQTest, NumericFontsWidthTextsMarginAndCodePageReachTheDriver)
{
    // No Ativar: the commands are checked in ListaCmd, not in a job.
    etq.SetPorta(QString());
    // The margin of 100 tenths becomes 80 dots, added to horizontal 0 in every ^FO below.
    etq.MargemEsquerda = 100;
    // The numeric font 12 is written as the letter C; the font 3 below stays 3.
    etq.ImprimirTexto(orNormal, 12, 20, 20, 0, 0, QStringLiteral("Ação"));
    etq.SetPaginaDeCodigo(pce850);
    etq.ImprimirTexto(orNormal, 3, 20, 20, 0, 0, QStringLiteral("Ação"));
    // Bar width texts: digits are the number, letters count from "A" = 10.
    for (const char *largura : {"b", "c", "A", "", "12"})
        etq.ImprimirBarras(orNormal, QStringLiteral("C"), QStringLiteral("3"), QString::fromLatin1(largura), 0, 0,
                           QStringLiteral("é"), 100);
    // The varied width is the thin bar, which ^BY carries: "b" gives 11, "c" 12, and an empty text
    // 10 like "A"; the height 100 gives ^BC's 80 dots.
    const QStringList esperado = {
        "^FO80,0^ACN,20,20^FDAcao^FS",              // no code page: without accents
        "^FO80,0^A3N,20,20^FH\\^FDA\\87\\C6o^FS",   // code page 850
        "^FO80,0^BY11,,100^BCN,80,N,N^FH\\^FD\\E9^FS",  // a barcode's text is not converted
        "^FO80,0^BY12,,100^BCN,80,N,N^FH\\^FD\\E9^FS",
        "^FO80,0^BY10,,100^BCN,80,N,N^FH\\^FD\\E9^FS",
        "^FO80,0^BY10,,100^BCN,80,N,N^FH\\^FD\\E9^FS",
        "^FO80,0^BY12,,100^BCN,80,N,N^FH\\^FD\\E9^FS",
    };
    // ASSERT, so the indexing below never goes past the list.
    ASSERT_EQ(etq.ListaCmd().Count(), esperado.size());
    for (qsizetype i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(etq.ListaCmd()[i], esperado.at(i)) << i;
}

// Each entry starts with the fixed clock as day/month and time with milliseconds after a colon;
// the activation block also shows a two-digit year.
TEST_F(TRURoETQTest, TheLogGoesToItsEventAndToTheFileUnderTheFixedClock)
{
    const QString arquivo = pasta.filePath("etq.log");
    etq.ArqLOG = arquivo;
    etq.Relogio = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)); };
    QStringList eventos;
    // Every entry reaches the event, while one that the handler marks `Tratado` stays out of the
    // file.
    etq.OnGravarLog = [&](const QString &linha, bool &Tratado) {
        eventos << linha;
        Tratado = linha.startsWith(QStringLiteral("- ImprimirCaixa"));  // kept out of the file
    };
    etq.SetPorta(QString());
    etq.SetModelo(etqZPLII);
    etq.Ativar();
    // Rotated 90: horizontal 50 becomes x 40 and vertical 40 becomes y 32, the multipliers are
    // written as 3,2, reverse adds ^FR, and without a code page the accent is dropped.
    etq.ImprimirTexto(or90, 12, 2, 3, 40, 50, QStringLiteral("Preço"), 0, true);
    // The log shows the wide bar "b" as 11; ^BY takes the thin 2. Positions 1 and 2 (0.8 and 1.6
    // dots) round to ^FO2,1, and becSIM becomes the Y in ^BC.
    etq.ImprimirBarras(orNormal, QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("2"), 1, 2,
                       QStringLiteral("789"), 100, becSIM);
    caixa(etq);
    // Without IniciarEtiqueta, Imprimir logs IniciarEtiqueta and FinalizarEtiqueta itself, after
    // its own entry.
    etq.Imprimir(1, 0);
    etq.Desativar();

    // Eighty dashes frame the activation entry.
    const QString traco(80, u'-');
    const QString quando = QStringLiteral("-- 05/03 14:07:09:045 ");
    const QString esperado =
        quando + "- SetModelo. etqZPLII\r\n"
        + quando + "\r\n" + traco + "\r\nATIVAR - 05/03/24 14:07:09:045 - Modelo: ZPLII - Porta:  - Device: Nenhum\r\n"
        + traco + "\r\n\r\n"
        + quando + "- ImprimirTexto:  Orientacao:or90, Fonte:C, MultiplicadorH:2, MultiplicadorV:3, Vertical:40, "
                   "Horizontal:50, Texto:Preço, SubFonte:0, ImprimirReverso:True\r\n"
        + quando + "- ImprimirBarras:  Orientacao:orNormal, TipoBarras:C, LarguraBarraLarga:11, LarguraBarraFina:2, "
                   "Vertical:1, Horizontal:2, Texto:789, AlturaCodBarras:100, ExibeCodigo:becSIM\r\n"
        + quando + "- Imprimir. Copias:1, AvancoEtq:0\r\n"
        + quando + "- IniciarEtiqueta\r\n"
        + quando + "- FinalizarEtiqueta: Copias:1, AvancoEtq:0\r\n"
        + quando + "^XA[CR][LF]^MMT[CR][LF]^MCY[CR][LF]~SD10[CR][LF]^PON[CR][LF]"
                   "^FO40,32^ACR,3,2^FR^FDPreco^FS[CR][LF]"
                   "^FO2,1^BY2,,100^BCN,80,Y,N^FD789^FS[CR][LF]"
                   "^FO8,8^GB80,40,2,B,0^FS^FS[CR][LF]"
                   "^PQ1[CR][LF]^XZ[CR][LF]^MCY[CR][LF]\r\n"
        + quando + "DESATIVAR\r\n";
    // The job's line ends show as [CR][LF], so the whole job stays on one log line.
    EXPECT_EQ(QString::fromUtf8(conteudo(arquivo)), esperado);
    // Nine entries in the file plus the handled ImprimirCaixa make 10 events.
    EXPECT_EQ(eventos.size(), 10);
    EXPECT_TRUE(eventos.contains(QStringLiteral("- ImprimirCaixa:  Vertical:10, Horizontal:10, Largura:100, "
                                                "Altura:50, EspessuraVertical:3, EspessuraHorizontal:3, Canto:0")));

    // A log file that cannot be written does not stop the printing.
    etq.ArqLOG = pasta.filePath("nao/existe/etq.log");
    // With the event cleared, the unwritable file is the only place the log can go.
    etq.OnGravarLog = nullptr;
    EXPECT_NO_THROW(etq.Imprimir());
}

// The pause between bytes goes through the injected Pausa, so the test records it instead of
// sleeping.
TEST_F(TRURoETQTest, AJobReachesATcpPrinterByteForByteWithThePauseOnTheInjectedSleep)
{
    QByteArray recebido;
    std::vector<int> pausas;
    {
        // recv returns 0 when the component closes the connection and a negative value on error;
        // either ends the loop.
        kv::test::ServidorTcp servidor([&](int fd) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                recebido.append(buffer, n);
        });
        etq.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.porta));
        etq.Device().SendBytesInterval = 3;
        etq.Device().Pausa = [&](int ms) { pausas.push_back(ms); };
        etq.Ativar();
        caixa(etq);
        etq.Imprimir();
        etq.Desativar();
        // The checks come after the server's scope has ended.
        EXPECT_TRUE(servidor.aguardaAtendimento(5000));
    }
    const QByteArray job = kAbre + kCaixa + fecha(1) + kLimpa;
    EXPECT_EQ(recebido, job);
    // A job of n bytes gets n-1 pauses of 3 ms, one between each pair of bytes and none after the
    // last.
    EXPECT_EQ(pausas, std::vector<int>(job.size() - 1, 3));
}

TEST_F(TRURoETQTest, AJobToAPrinterNameThatIsARawQueueArrivesAsOneJob)
{
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    etq.SetPorta(servidor.Fila());
    // Code page 1252 adds ^CI27 after the opening lines, and the accented text goes out
    // hex-escaped under ^FH.
    etq.SetPaginaDeCodigo(pce1252);
    etq.IniciarEtiqueta();
    etq.ImprimirTexto(orNormal, 0, 30, 30, 100, 20, QStringLiteral("Ação"));
    // The label was started and not finished, so Imprimir's 2 copies close it, with no ^PH because
    // the advance is 0.
    etq.Imprimir(2, 0);
    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->dados, QByteArray("^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n^CI27\r\n"
                                     "^FO16,80^A0N,30,30^FH\\^FDA\\E7\\E3o^FS\r\n")
                              + fecha(2) + kLimpa);
}

// The component starts with no model; activation takes it from the USB identifiers that ListaUSB
// reports for the port.
TEST_F(TRURoETQTest, ActivationIdentifiesTheUsbPrinterOnASerialPort)
{
    kv::test::TerminalTeste terminal;
    ASSERT_TRUE(terminal.Ativo());
    TRURoETQ zebra;
    zebra.SetPorta(terminal.Caminho());
    EXPECT_EQ(zebra.Modelo(), etqNenhum);
    std::vector<TRURoDispositivoUSB> lista{{terminal.Caminho(), 0x0A5F, 0x00D3}};
    // The lambda captures `lista` by reference, so reassigning it below changes what the next
    // Ativar sees.
    zebra.Device().ListaUSB = [&] { return lista; };
    zebra.Ativar();
    EXPECT_EQ(zebra.Modelo(), etqZPLII);  // the printer said which language it speaks
    caixa(zebra);
    zebra.Imprimir();
    zebra.Desativar();
    const QByteArray job = kAbre + kCaixa + fecha(1) + kLimpa;
    // Reads exactly as many bytes as the job has.
    EXPECT_EQ(terminal.Recebido(job.size()), job);

    // A receipt printer on the port is not a label printer.
    lista = {{terminal.Caminho(), 0x04B8, 0x0202}};
    try {
        zebra.Ativar();
        ADD_FAILURE() << "activated on a receipt printer";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Porta: ") + terminal.Caminho()
                                   + QStringLiteral(" não está conectada a uma Impressora de Etiquetas"));
    }
    // A refused activation leaves the component inactive.
    EXPECT_FALSE(zebra.Ativo());
}

TEST_F(TRURoETQTest, APortThatCannotOpenLeavesTheComponentInactiveAndAnEmptyPortSendsNothing)
{
    etq.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(kv::test::ServidorTcp::portaFechada()));
    caixa(etq);
    // Imprimir activates an inactive component on its own, so a port that cannot open makes
    // Imprimir throw.
    EXPECT_THROW(etq.Imprimir(), ERURoException);
    EXPECT_FALSE(etq.Ativo());

    etq.SetPorta(QString());
    QStringList log;
    etq.OnGravarLog = [&](const QString &linha, bool &) { log << linha; };
    etq.Imprimir();
    // With an empty port, activation succeeds and the job reaches only the log.
    EXPECT_TRUE(etq.Ativo());
    EXPECT_EQ(log.last(), QStringLiteral("^XA[CR][LF]^MMT[CR][LF]^MCY[CR][LF]~SD10[CR][LF]^PON[CR][LF]"
                                         "^FO8,8^GB80,40,2,B,0^FS^FS[CR][LF]^PQ1[CR][LF]^XZ[CR][LF]^MCY[CR][LF]"));
    EXPECT_EQ(etq.ListaCmd().Count(), 0);
    etq.OnGravarLog = nullptr;  // the list goes before the component
}

// A product name or barcode carrying line breaks, a language's command
// prefix or quotes gives, in every language, exactly the job of the same
// label with blanks in their place: the data never adds a command.
TEST(EtiquetaDadosDeFora, ControlCharactersInFieldsNeverBecomeCommands)
{
    // The string literal is split after \x1B and \x7F because otherwise the hex escape would also
    // take the following hex digit; a CR LF pair becomes two blanks.
    const struct {
        const char *campo, *limpo;
    } campos[] = {
        {"ARROZ 5KG\nP999", "ARROZ 5KG P999"},
        {"ARROZ 5KG\r\nP999", "ARROZ 5KG  P999"},
        {"ARROZ\r^XZ^XA", "ARROZ ^XZ^XA"},
        {"FEIJAO \"1KG\"\n\"P9", "FEIJAO \"1KG\" \"P9"},
        {"\x02L\x1B" "A\x7F" "1", " L A 1"},
    };
    for (const TRURoETQModelo modelo : {etqPpla, etqZPLII, etqEpl2, etqEscLabel, etqTSPL}) {
        for (const auto &c : campos) {
            // A new component for every call, so the dirty job and the clean job both start from
            // the same state.
            const auto job = [modelo](const char *texto, const char *barras) {
                kv::test::EtiquetaEmArquivo e{modelo};
                e.etq.Ativar();
                e.etq.ImprimirTexto(orNormal, 2, 1, 1, 10, 10, QString::fromLatin1(texto));
                e.etq.ImprimirBarras(orNormal, e.etq.ETQ().CodigoTipoBarras(4), 2, 1, 50, 10,
                                     QString::fromLatin1(barras), 80);
                e.etq.Imprimir(1, 0);
                return e.Job();
            };
            // The trace names the model number and the clean text.
            SCOPED_TRACE(std::to_string(int(modelo)) + " " + c.limpo);
            const QByteArray sujo = job(c.campo, c.campo);
            EXPECT_EQ(sujo, job(c.limpo, c.limpo));
        }
    }
}

} // namespace
