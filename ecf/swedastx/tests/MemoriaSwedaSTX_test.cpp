// The SwedaSTX memory files through a stand-in for the maker's library: the
// calls and their argument texts, SWC.INI, the port handed to the library
// and back in every case, and the error texts.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

#include "core/PastaPrograma.h"
#include "platform/util/ArquivoIni.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace kv::test {
namespace {

// DescricaoErroDLL adds a description only for the codes it knows, here 0 and the negative ones,
// while 1 and 5 come back as the bare "Cod.: n". NumeroPortaDLL reads the digits at the end of the
// port name: "COM12" gives 12 and "/dev/ttyUSB1" gives 1. A name with no digits, or an empty one,
// gives 0.
TEST(SwedaSTXBiblioteca, ErrorTextsAndPortNumbers)
{
    const struct {
        int resultado;
        const char *texto;
    } erros[] = {
        {1, "Cod.: 1"},
        {5, "Cod.: 5"},
        {0, "Cod.: 0 - Erro de comunicação."},
        {-2, "Cod.: -2 - Parâmetro inválido na função."},
        {-27, "Cod.: -27 - Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3)."},
        {-30, "Cod.: -30 - Não implementado no modelo conectado."},
    };
    for (const auto &e : erros)
        EXPECT_EQ(TRURoECFSwedaSTX::DescricaoErroDLL(e.resultado), QString::fromUtf8(e.texto)) << e.resultado;
    const struct {
        const char *porta;
        int numero;
    } portas[] = {{"COM3", 3}, {"COM12", 12}, {"/dev/ttyUSB1", 1}, {"/dev/ttyS", 0}, {"", 0}};
    for (const auto &p : portas)
        EXPECT_EQ(TRURoECFSwedaSTX::NumeroPortaDLL(QString::fromLatin1(p.porta)), p.numero) << p.porta;
}

// The open callback is a plain function pointer with no context argument, so it reaches the driver
// through this global, which SetUp sets before the callback is registered.
TRURoECFSwedaSTX *g_driver = nullptr;
// One line for each connection the library opens, written from inside that open call.
QStringList g_estados;
// Records whether the driver and its port were active at the moment the library opened its own
// connection; the tests expect both off, which shows the driver had released the line first.
void aoAbrirConexao()
{
    g_estados << QStringLiteral("ativo=%1 porta=%2").arg(g_driver->Ativo()).arg(g_driver->Device()->Ativo());
}

// Copies the library into a temporary folder, points the driver's PastaDLL at it and opens the
// same file with dlopen. Through that handle the test can clear the library's call record, make a
// chosen call fail, stop it writing files, register the open callback and read the record of
// calls.
class BibliotecaSTXFixture : public FixtureSwedaSTX
{
protected:
    // Folder holding CONVECF.DLL; pastaApp is the program folder, where SWC.INI, the library log
    // and the SWEDA tree go, and pastaArquivos receives the output files.
    QTemporaryDir pastaDLL;
    QTemporaryDir pastaApp;
    QTemporaryDir pastaArquivos;
    void *handle = nullptr;
    void (*limpa)() = nullptr;
    void (*falha)(const char *, int, int) = nullptr;
    void (*semArquivo)(int) = nullptr;
    void (*aoAbrir)(void (*)()) = nullptr;
    const char *(*chamadasDLL)() = nullptr;
    // Ends with '/', since file names such as "SWC.INI" are appended to it directly.
    QString app;

    void SetUp() override
    {
        app = pastaApp.path() + u'/';
        // Set before the base SetUp, so whatever that setup does already sees this program folder;
        // the library's open call is expected to receive it as its argument.
        kv::DefinePastaPrograma(app);
        FixtureSwedaSTX::SetUp();
        const QString destino = pastaDLL.path() + QStringLiteral("/CONVECF.DLL");
        // The driver looks for this exact file name: pointing PastaDLL at a folder without it
        // gives the load error naming CONVECF.DLL.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_SWEDASTX_CONVECF), destino));
        // The test holds the library too, to read its record.
        handle = dlopen(QFile::encodeName(destino).constData(), RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        limpa = reinterpret_cast<void (*)()>(dlsym(handle, "kvSTXTeste_Limpa"));
        falha = reinterpret_cast<void (*)(const char *, int, int)>(dlsym(handle, "kvSTXTeste_Falha"));
        semArquivo = reinterpret_cast<void (*)(int)>(dlsym(handle, "kvSTXTeste_SemArquivo"));
        aoAbrir = reinterpret_cast<void (*)(void (*)())>(dlsym(handle, "kvSTXTeste_AoAbrir"));
        chamadasDLL = reinterpret_cast<const char *(*)()>(dlsym(handle, "kvSTXTeste_Chamadas"));
        // Starts each test with an empty record, so calls from an earlier test never appear in
        // chamadas().
        limpa();
        g_driver = &*ecf;
        g_estados.clear();
        aoAbrir(&aoAbrirConexao);
        ecf->PastaDLL = pastaDLL.path();
    }
    void TearDown() override
    {
        // The driver is destroyed before the test's handle is closed, and the program folder is
        // cleared so later tests don't inherit the temporary one.
        ecf.reset();
        if (handle)
            dlclose(handle);
        kv::DefinePastaPrograma(QString());
    }
    // The driver takes the port back: its activation reads its registers.
    void reativacao()
    {
        // After each library operation the driver activates again on the scripted port; this
        // scripts that exchange and moves seq four steps, so the test's sequence stays in step
        // with the driver's afterwards.
        scriptAtivacaoSTX(device(), seq);
        for (int i = 0; i < 4; ++i)
            seq = seguinteSTX(seq);
    }
    // The next operation with a clean record and the sequence from 43.
    void recomeca()
    {
        // Clears the record and registers the callback again, then sets Sequencia to 42 so the
        // next frame carries 43, the first number of the sequence range.
        limpa();
        aoAbrir(&aoAbrirConexao);
        g_estados.clear();
        ecf->Sequencia = 42;
        seq = 42;
    }
    // The record holds one call per line, written as the name with its arguments separated by '|'.
    QStringList chamadas() const { return QString::fromUtf8(chamadasDLL()).split(u'\n', Qt::SkipEmptyParts); }
    QString arquivo(const char *nome) const { return pastaArquivos.path() + u'/' + QString::fromLatin1(nome); }
};

TEST_F(BibliotecaSTXFixture, EachOperationMakesItsCallsAndHandsThePortBack)
{
    const QString espelho = arquivo("espelho.txt"), mf = arquivo("MF.BIN"), ato = arquivo("ato.txt");
    const QDateTime inicio(QDate(2026, 3, 1), QTime()), fim(QDate(2026, 3, 3), QTime());
    const QString abre = QStringLiteral("ECF_AbreConnectC(0|") + app + u')';
    const QString fecha = QStringLiteral("ECF_FechaPortaSerial()");
    // Dates go out as dd/MM/yy, COO ranges as six digits for the mirror and seven for a
    // reproduction, and CRZ ranges as four. Purpose 2 sends type 3, and the other purposes send 2.
    // For the tax office (purpose 0), the fiscal memory is first downloaded to MF.BIN and that
    // path goes to the reproduction. By COO with another purpose nothing is downloaded. By dates
    // with purpose 2, the download goes to RURo.MF and the reproduction gets TMP.MF. The daily
    // records make one CAT52 call per day, both ends included, so 1 to 3 March gives three.
    const struct {
        const char *nome;
        std::function<void(TRURoECFSwedaSTX &)> operacao;
        QStringList chamadas;
    } casos[] = {
        {"mirror by dates", [&](auto &e) { e.EspelhoMFD_DLL(inicio, fim, espelho, {}); },
         {"ECF_DownloadMFD(" + espelho + "|1|01/03/26|03/03/26|0)"}},
        {"mirror by COO", [&](auto &e) { e.EspelhoMFD_DLL(15, 20, espelho, {}); },
         {"ECF_DownloadMFD(" + espelho + "|2|000015|000020|0)"}},
        {"reproduction by CRZ for the tax office",
         [&](auto &e) { e.ArquivoMFD_DLL(1, 10, ato, {}, 0, 1); },
         {"ECF_DownloadMF(" + mf + ")", "ECF_ReproduzirMemoriaFiscalMFD(2|0001|0010|" + ato + "|" + mf + ")"}},
        {"reproduction by COO, another purpose", [&](auto &e) { e.ArquivoMFD_DLL(1, 10, ato, {}, 1, 0); },
         {"ECF_ReproduzirMemoriaFiscalMFD(2|0000001|0000010|" + ato + "|)"}},
        {"reproduction by COO, purpose 2", [&](auto &e) { e.ArquivoMFD_DLL(1, 10, ato, {}, 2, 0); },
         {"ECF_ReproduzirMemoriaFiscalMFD(3|0000001|0000010|" + ato + "|)"}},
        {"reproduction by dates, purpose 2", [&](auto &e) { e.ArquivoMFD_DLL(inicio, fim, ato, {}, 2); },
         {"ECF_DownloadMF(RURo.MF)", "ECF_ReproduzirMemoriaFiscalMFD(3|01/03/26|03/03/26|" + ato + "|TMP.MF)"}},
        {"reproduction by dates for the tax office", [&](auto &e) { e.ArquivoMFD_DLL(inicio, fim, ato, {}, 0); },
         {"ECF_DownloadMF(" + mf + ")", "ECF_ReproduzirMemoriaFiscalMFD(2|01/03/26|03/03/26|" + ato + "|" + mf + ")"}},
        {"daily records of three days",
         [&](auto &e) { e.ArquivosMFDDiarios(QStringLiteral("/nao/usada"), QString(), inicio, fim); },
         {"ECF_DownloadMF(RURo.MF)", "ECF_GeraRegistrosCAT52MFD(RURo.MF|01/03/2026)",
          "ECF_GeraRegistrosCAT52MFD(RURo.MF|02/03/2026)", "ECF_GeraRegistrosCAT52MFD(RURo.MF|03/03/2026)"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a clean record and removes the files of the case before, so a
        // leftover file cannot make an operation look successful.
        recomeca();
        QFile::remove(espelho);
        QFile::remove(ato);
        reativacao();
        c.operacao(*ecf);
        // Every operation is framed by one open and one close of the library's connection, with
        // its own calls in between.
        EXPECT_EQ(chamadas(), QStringList{abre} + c.chamadas + QStringList{fecha});
        // The library had the line to itself; the driver is active again.
        EXPECT_EQ(g_estados, QStringList{QStringLiteral("ativo=0 porta=0")});
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_TRUE(device().Ativo());
        EXPECT_EQ(device().PassosRestantes(), 0);
    }

    // SWC.INI is written in the program folder. PORTA is the number NumeroPortaDLL takes from the
    // fixture's port name, here 1, and VELOCIDADE is the port's baud rate. LOG and DIRETORIO point
    // into the program folder.
    kv::ArquivoIni ini(app + QStringLiteral("SWC.INI"));
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("PORTA"), QString()), "1");
    EXPECT_EQ(ini.ReadString(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("VELOCIDADE"), QString()),
              QString::number(device().Baud));
    EXPECT_EQ(ini.ReadString(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("LOG"), QString()),
              app + QStringLiteral("LogDLLSweda.txt"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("SWEDA"), QStringLiteral("DIRETORIO"), QString()), app);
}

// After the driver moves to "/dev/ttyACM", whose name has no digits, SWC.INI gets port 0 and the
// operation still ends with the driver active.
TEST_F(BibliotecaSTXFixture, APortNameWithoutDigitsGivesPortZero)
{
    ecf->Desativar();
    device().SetPorta(QStringLiteral("/dev/ttyACM"));
    ativaSTX(*ecf, device());
    reativacao();
    ecf->EspelhoMFD_DLL(1, 2, arquivo("e.txt"), {});
    kv::ArquivoIni ini(app + QStringLiteral("SWC.INI"));
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("COMUNICAÇÃO"), QStringLiteral("PORTA"), QString()), "0");
    EXPECT_TRUE(ecf->Ativo());
}

// The library leaves the fiscal memory under SWEDA/<serial>/<serial>.MF in the program folder, and
// the driver copies it to the requested path; the call itself receives only the file name.
TEST_F(BibliotecaSTXFixture, BinaryMemoriesAreCopiedFromWhereTheLibraryLeavesThem)
{
    const QString serie = QStringLiteral("SW031300000000012345");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("SWEDA/") + serie));
    QFile memoria(app + QStringLiteral("SWEDA/") + serie + u'/' + serie + QStringLiteral(".MF"));
    ASSERT_TRUE(memoria.open(QIODevice::WriteOnly));
    memoria.write("memoria fiscal");
    memoria.close();
    const QString destino = arquivo("mf.bin");
    reativacao();
    ecf->ArquivoMF_Binario_DLL(destino);
    EXPECT_TRUE(chamadas().contains(QStringLiteral("ECF_DownloadMF(mf.bin)")));
    QFile copia(destino);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "memoria fiscal");

    // The detail memory where the library leaves nothing: not written.
    recomeca();
    // Another serial is answered here, so the driver looks in a folder the library never filled
    // and reports the file as not generated.
    responde("34|I32", "01SW031300000000099999");
    reativacao();
    const QString mfd = arquivo("mfd.bin");
    EXPECT_EQ(erroDe([&] { ecf->ArquivoMFD_Binario_DLL(2, mfd, QStringLiteral("000010"), QStringLiteral("000020")); }),
              QStringLiteral("Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"") + mfd + QStringLiteral("\" não gerado"));
    EXPECT_TRUE(chamadas().contains(QStringLiteral("ECF_DownloadMFD(mfd.bin|2|000010|000020|0)")));
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(BibliotecaSTXFixture, FailuresStillHandThePortBack)
{
    const QDateTime inicio(QDate(2026, 3, 1), QTime()), fim(QDate(2026, 3, 3), QTime());

    // The second day fails: the loop stops with its date.
    falha("ECF_GeraRegistrosCAT52MFD", 2, -2);
    reativacao();
    EXPECT_EQ(erroDe([&] { ecf->ArquivosMFDDiarios(QString(), QString(), inicio, fim); }),
              QStringLiteral("Erro ao executar ECF_DownloadMF.\r\nCod.: -2 - Parâmetro inválido na função.\r\n"
                             "Para a data de: \"02/03/2026\""));
    // The third day is never tried, and the connection is still closed.
    EXPECT_EQ(chamadas().filter(QStringLiteral("CAT52")).size(), 2);
    EXPECT_EQ(chamadas().last(), QStringLiteral("ECF_FechaPortaSerial()"));
    EXPECT_TRUE(ecf->Ativo());

    // The connection refused.
    recomeca();
    // The first open answers 0; the error names the open, and the close is still made.
    falha("ECF_AbreConnectC", 1, 0);
    reativacao();
    EXPECT_EQ(erroDe([&] { ecf->EspelhoMFD_DLL(inicio, fim, arquivo("e.txt"), {}); }),
              QStringLiteral("Erro: 0 ao abrir a Porta com:\r\nECF_AbrePortaSerial"));
    EXPECT_EQ(chamadas().last(), QStringLiteral("ECF_FechaPortaSerial()"));
    EXPECT_TRUE(ecf->Ativo());

    // A call that answers an error: its text; the file is not looked for.
    recomeca();
    // A negative result from the download is reported with its code text, and the output file is
    // not checked.
    falha("ECF_DownloadMFD", 1, -3);
    reativacao();
    EXPECT_EQ(erroDe([&] { ecf->EspelhoMFD_DLL(1, 2, arquivo("e.txt"), {}); }),
              QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\nCod.: -3 - Não existe movimento"));
    EXPECT_TRUE(ecf->Ativo());

    // A successful call that wrote nothing.
    recomeca();
    // semArquivo(1) lets the call report success without writing the file, so the driver's own
    // check of the file raises the not-generated error.
    semArquivo(1);
    reativacao();
    const QString semNada = arquivo("nada.txt");
    EXPECT_EQ(erroDe([&] { ecf->EspelhoMFD_DLL(1, 2, semNada, {}); }),
              QStringLiteral("Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"") + semNada
                  + QStringLiteral("\" não gerado"));
    EXPECT_EQ(device().PassosRestantes(), 0);

}

// With PastaDLL pointing to a folder without the library, loading fails before the port is
// released: no reactivation, no bytes sent, no library calls, and the driver stays active.
TEST_F(BibliotecaSTXFixture, WithoutTheLibraryNothingIsTouched)
{
    ecf->PastaDLL = pastaArquivos.path();
    const int ativacoes = device().Ativacoes;
    EXPECT_EQ(erroDe([&] { ecf->EspelhoMFD_DLL(1, 2, arquivo("e.txt"), {}); }),
              QStringLiteral("Erro ao carregar a função:ECF_AbreConnectC de: CONVECF.DLL"));
    EXPECT_EQ(device().Ativacoes, ativacoes);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_TRUE(device().Enviado.isEmpty());
    EXPECT_TRUE(chamadas().isEmpty());
}

} // namespace
} // namespace kv::test
