// The Bematech memory files through the maker's library, against the
// library stand-in built from core/tests/ImpressoraFiscalTeste.c: the
// version check, the settings file and the second opening after -4, the
// library's codes, every download's call, and the port going back to the
// driver in the state it had.
#include "ecf/bematech/tests/ApoioBematech.h"

#include "platform/util/ArquivoIni.h"
#include "platform/util/BibliotecaDinamica.h"
#include "CaminhosTeste.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv::test;

namespace {

using FnDefine = void (*)(const char *, int, const int *, int, int, int);
using FnLog = const char *(*)();

// Copies the test library into a temporary folder, points the driver at that copy and programs its
// answers through `define`. `chamadas` reads back the calls the library recorded, one name per
// line, with its arguments where the call has any.
class BibliotecaBematechTest : public BematechFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so that `ecf` exists before `PastaDLL` and `ArquivoDLL` are
        // set on it below.
        BematechFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        const QFileInfo original(QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        // The copy sits in the temporary folder, so the settings file the driver writes next to
        // the library lands there. The tests then read that file and count the .ini files in the
        // folder.
        ASSERT_TRUE(QFile::copy(original.filePath(), pasta.filePath(original.fileName())));
        // The test holds the library too, so its record outlives the
        // driver's unloading.
        biblioteca = std::make_unique<kv::BibliotecaDinamica>(pasta.path(), original.fileName());
        // `define` programs the next run: the version text, the version call's return, the returns
        // of successive port openings, the download's return and whether the output file gets
        // written.
        define = biblioteca->Rotina<FnDefine>("teste_bema_define");
        registro = biblioteca->Rotina<FnLog>("teste_bema_log");
        ecf->PastaDLL = pasta.path();
        ecf->ArquivoDLL = original.fileName();
        // The default run: an accepted version, no scripted opening codes (one opening that
        // succeeds), a successful download and a written file.
        biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
    }
    void TearDown() override
    {
        // The driver goes before the library handle the test holds, so the driver's unloading
        // happens while the test still keeps the library and its record loaded.
        ecf.reset();
        biblioteca.reset();
    }
    void biblioteca_(const QString &versao, int retornoVersao, std::vector<int> aberturas, int retornoDownload,
                     bool gravaArquivo)
    {
        // An empty `aberturas` passes its data pointer with a count of 0. The tests show that this
        // gives a single successful opening.
        define(versao.toLatin1().constData(), retornoVersao, aberturas.data(), int(aberturas.size()),
               retornoDownload, gravaArquivo ? 1 : 0);
    }
    // The tests rely on each `define` starting a fresh record. The loop in
    // EachDownloadCallsItsEntryPoint checks a size of 5 after every case.
    QStringList chamadas() const { return QString::fromLatin1(registro()).split(u'\n', Qt::SkipEmptyParts); }
    // Active on an older printer, with the probe scripted again for the
    // activation after the download.
    void ativaParaDownload()
    {
        // Activation consumes the scripted answers and clears `Enviado` and `log`. The second
        // script queues the answers again, because the driver gives the port to the library and
        // then activates once more.
        ativa(false);
        scriptAtivacao(false);
    }

    // The folder holds the library copy, the settings file and every output file. It is removed
    // with the fixture.
    QTemporaryDir pasta;
    std::unique_ptr<kv::BibliotecaDinamica> biblioteca;
    FnDefine define = nullptr;
    FnLog registro = nullptr;
};

// A comma counts as a dot and surrounding spaces are trimmed, so " 10,0 " reads as 10. It passes
// because 10 is compared with 6 as a number, not as text.
TEST_F(BibliotecaBematechTest, TheLibraryVersionIsCheckedWhenItsCallAnswers)
{
    const struct {
        const char *versao;
        int retorno;
        const char *erro;
    } casos[] = {
        {"6,1,1,5", 1, "A versão de %1 é: 6.1.1.5\r\nVocê deve atualizar para no mímimo: 6.1.1.6"},
        {"6.1.1.6", 1, "<nenhum erro>"},
        {"6.2", 1, "<nenhum erro>"},
        {" 10,0 ", 1, "<nenhum erro>"},
        {"1.0", 0, "<nenhum erro>"},  // the version call failed: no check
    };
    for (const auto &c : casos) {
        biblioteca_(QString::fromLatin1(c.versao), c.retorno, {}, 1, true);
        const QString arquivo = pasta.filePath(QStringLiteral("mf.bin"));
        // `mensagemDe` gives "<nenhum erro>" when nothing is thrown. The expected text takes the
        // library's file name in place of %1.
        EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMF_Binario_DLL(arquivo); }),
                  QString::fromUtf8(c.erro).replace(QStringLiteral("%1"), ecf->ArquivoDLL))
            << c.versao;
        // A rejected version stops right after VersaoDll. Otherwise the run ends with the port
        // closed.
        EXPECT_EQ(chamadas().last(), c.erro[0] == '<' ? "FechaPortaSerial" : "VersaoDll") << c.versao;
    }
}

TEST_F(BibliotecaBematechTest, TheSettingsFileIsWrittenAndThePortOpenedOnceMoreAfterMinusFour)
{
    // The first opening answers -4. The driver then writes the settings file and opens a second
    // time, which succeeds, as the expected call list shows.
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {-4, 1}, 1, true);
    const QString arquivo = pasta.filePath(QStringLiteral("mf.bin"));
    ecf->ArquivoMF_Binario_DLL(arquivo);
    EXPECT_EQ(chamadas(), (QStringList{"VersaoDll", "ReloadINIFile", "AbrePortaSerial", "AbrePortaSerial",
                                       "DownloadMF(" + arquivo + ")", "FechaPortaSerial"}));
    kv::ArquivoIni ini(pasta.filePath(QStringLiteral("BemaFI32.INI")));
    ini.Carregar();
    // Porta is the device's port, Path is the library's folder, and ProtocoloUnico follows the
    // driver's protocol, which is false here by default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Porta"), QString()), "COM1");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("ControlePorta"), QString()), "1");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Path"), QString()), pasta.path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("ProtocoloUnico"), QString()), "0");
    EXPECT_TRUE(QFile::exists(arquivo));

    // Twice -4: the library's code and text.
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {-4, -4}, 1, true);
    // When the second opening also answers -4, the error names the entry point and carries the
    // library's own text for that code.
    EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMF_Binario_DLL(arquivo); }),
              "Erro em Bematech_FI_AbrePortaSerial\r\nCod.: -4 - Arquivo BemaFI32.INI não encontrado. Verifique!");
    // The file from the previous successful run is deleted before the download is attempted, so a
    // failed run leaves no stale output behind.
    EXPECT_FALSE(QFile::exists(arquivo));  // an earlier run's file is gone
    EXPECT_EQ(chamadas().last(), "FechaPortaSerial");
}

TEST_F(BibliotecaBematechTest, AFileOfAnyCaseIsTheOneUpdated)
{
    // The file already there is lower case. The driver must update it in place instead of creating
    // BemaFI32.INI beside it.
    QFile f(pasta.filePath(QStringLiteral("bemafi32.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Sistema]\nPorta=COM9\nVelocidade=115200\n[Formato]\n000=51,04,01,05,06,60,65,81,01,06,08,11,14\n");
    f.close();
    ecf->ArquivoMF_Binario_DLL(pasta.filePath(QStringLiteral("mf.bin")));
    kv::ArquivoIni ini(f.fileName());
    ini.Carregar();
    // Porta is overwritten, while Velocidade and the whole Formato section are kept.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Porta"), QString()), "COM1");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Velocidade"), QString()), "115200");
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Formato")));
    // QDir name filters ignore case by default. A count of 1 therefore means that no second file,
    // in another case, was created.
    EXPECT_EQ(QDir(pasta.path()).entryList(QStringList{QStringLiteral("*.ini"), QStringLiteral("*.INI")}).size(), 1);
}

// Codes with a known meaning get their text after "Cod.: n - ". Unknown codes (-9, and even 1)
// give only the number.
TEST_F(BibliotecaBematechTest, LibraryCodesBecomeTheirMessages)
{
    const struct {
        int codigo;
        const char *mensagem;
    } casos[] = {
        {0, "Cod.: 0 - Erro de Comunicação !"},
        {-4, "Cod.: -4 - Arquivo BemaFI32.INI não encontrado. Verifique!"},
        {-28, "Cod.: -28 - Não há Informações para serem Impressas !"},
        {-9, "Cod.: -9"},
        {1, "Cod.: 1"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TRURoECFBematech::MensagemErroDLL(c.codigo), QString::fromUtf8(c.mensagem)) << c.codigo;
}

// Each case traces the argument text. Dates are written as dd/MM/yyyy, COO numbers as six digits
// (12 becomes 000012) and reduction numbers as four (3 becomes 0003), each followed by its flag D,
// C or Z.
TEST_F(BibliotecaBematechTest, EachDownloadCallsItsEntryPointWithItsArguments)
{
    const QDateTime d1(QDate(2026, 3, 1), QTime(8, 0));
    const QDateTime d2(QDate(2026, 3, 15), QTime(18, 0));
    const QString a = pasta.filePath(QStringLiteral("saida.txt"));
    const struct {
        const char *nome;
        std::function<void(TRURoECFBematech &)> chamada;
        QString esperado;
    } casos[] = {
        {"mirror by dates", [&](TRURoECFBematech &e) { e.EspelhoMFD_DLL(d1, d2, a, {}); },
         "EspelhoMFD(" + a + "|01/03/2026|15/03/2026|D|1|256|256)"},
        {"mirror by COO", [&](TRURoECFBematech &e) { e.EspelhoMFD_DLL(12, 345, a, {}); },
         "EspelhoMFD(" + a + "|000012|000345|C|1|256|256)"},
        {"MFD file by dates, purpose 1", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(d1, d2, a, {}, 1); },
         "ArquivoMFDPath(0|" + a + "|01/03/2026|15/03/2026|D|1|1|256|256|1)"},
        {"MFD file, another purpose is TDM", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(d1, d2, a, {}, 2); },
         "ArquivoMFDPath(0|" + a + "|01/03/2026|15/03/2026|D|1|2|256|256|1)"},
        {"MFD file by reductions", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(3, 17, a, {}, 4, 1); },
         "ArquivoMFDPath(0|" + a + "|0003|0017|Z|1|4|256|256|1)"},
        {"MFD file by COO", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(3, 17, a, {}, 0, 0); },
         "ArquivoMFDPath(0|" + a + "|000003|000017|C|1|0|256|256|1)"},
        {"Sintegra", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(d1, d2, a, {}, 7); },
         "RelatorioSintegraMFD(63|" + a
             + "|03|2026|RAZAOSOCIAL|ENDERECO|12345|COMP|BAIRRO|CIDADE|12345678|12345678|12345678|CONTATO)"},
        {"SPED", [&](TRURoECFBematech &e) { e.ArquivoMFD_DLL(d1, d2, a, {}, 8); },
         "GeraRegistrosSpedCompleto(0|" + a + "|01/03/2026|15/03/2026|T|5102| |00,00|00,00|TESTE|1234567)"},
        {"binary MFD", [&](TRURoECFBematech &e) { e.ArquivoMFD_Binario_DLL(2, a, QStringLiteral("1"), QStringLiteral("9")); },
         "DownloadMFD(" + a + "|2|1|9|1)"},
        {"binary MFD, other kind", [&](TRURoECFBematech &e) { e.ArquivoMFD_Binario_DLL(7, a, QStringLiteral("x"), QStringLiteral("y")); },
         "DownloadMFD(" + a + "|0|x|y|1)"},
    };
    for (const auto &c : casos) {
        biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
        c.chamada(*ecf);
        const QStringList ch = chamadas();
        // The five calls are VersaoDll, ReloadINIFile, AbrePortaSerial, the download and
        // FechaPortaSerial, so index 3 is the download itself.
        ASSERT_EQ(ch.size(), 5) << c.nome;
        EXPECT_EQ(ch.at(3), c.esperado) << c.nome;
        EXPECT_EQ(ch.last(), "FechaPortaSerial") << c.nome;
    }

    // Purpose 5: the port goes over and back, nothing is called.
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
    // Purpose 5 has no entry point, yet the port is still opened and closed.
    ecf->ArquivoMFD_DLL(d1, d2, a, {}, 5);
    EXPECT_EQ(chamadas(), (QStringList{"VersaoDll", "ReloadINIFile", "AbrePortaSerial", "FechaPortaSerial"}));
}

TEST_F(BibliotecaBematechTest, FailuresSayWhatTheLibraryAnsweredOrThatNoFileCame)
{
    const QDateTime d1(QDate(2026, 3, 1), QTime(8, 0));
    const QString a = pasta.filePath(QStringLiteral("saida.txt"));
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, -2, true);
    // A failing return (-2) gives the entry point's name followed by the library's text for that
    // code.
    EXPECT_EQ(mensagemDe([&] { ecf->EspelhoMFD_DLL(d1, d1, a, {}); }),
              "Erro ao executar Bematech_FI_EspelhoMFD.\r\nCod.: -2 - Parâmetro Inválido !");
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, false);
    // A return of success with no file written is reported as a file that was not generated,
    // naming the path.
    EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMFD_DLL(d1, d1, a, {}, 1); }),
              "Erro na execução de xBematech_FI_ArquivoMFDPath.\r\nArquivo: \"" + a + "\" não gerado");
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
    // Sintegra accepts at most one month. A range from d1 to one month after d1 is refused, and
    // the port is still closed afterwards.
    EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMFD_DLL(d1, d1.addMonths(1), a, {}, 7); }),
              "Permitido somente o período de um mês.");
    EXPECT_EQ(chamadas().last(), "FechaPortaSerial");

    // No library in the folder: the loading message.
    ecf->ArquivoDLL = QStringLiteral("Bemafi32.dll");
    // With no library file in the folder, loading fails at the first entry point the driver
    // resolves, VersaoDll.
    EXPECT_EQ(mensagemDe([&] { ecf->ArquivoMF_Binario_DLL(a); }),
              "Erro ao carregar a função:Bematech_FI_VersaoDll de: Bemafi32.dll");
}

TEST_F(BibliotecaBematechTest, TheDailyRunGeneratesOneFilePerDay)
{
    const struct {
        QDate inicio;
        QDate fim;
        QStringList dias;
    } casos[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 3), {"01/03/2026", "02/03/2026", "03/03/2026"}},
        {QDate(2026, 3, 5), QDate(2026, 3, 3), {"05/03/2026"}},
    };
    // The whole range is downloaded once, with kind 1, into download.mfd in the given folder. One
    // CAT52 call per day then reads that file.
    const QString mfd = QDir(pasta.path()).filePath(QStringLiteral("download.mfd"));
    for (const auto &c : casos) {
        biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
        // In the second case the end date comes before the start. Only the start day is generated,
        // and the download still carries both dates as given.
        ecf->ArquivosMFDDiarios(pasta.path(), QString(), QDateTime(c.inicio, QTime(0, 0)),
                                QDateTime(c.fim, QTime(0, 0)));
        QStringList esperado{"VersaoDll", "ReloadINIFile", "AbrePortaSerial",
                             "DownloadMFD(" + mfd + "|1|" + c.inicio.toString(QStringLiteral("dd/MM/yyyy")) + "|"
                                 + c.fim.toString(QStringLiteral("dd/MM/yyyy")) + "|1)"};
        for (const QString &d : c.dias)
            esperado << "GeraRegistrosCAT52MFD(" + mfd + "|" + d + ")";
        esperado << "FechaPortaSerial";
        EXPECT_EQ(chamadas(), esperado);
    }
}

TEST_F(BibliotecaBematechTest, ThePortComesBackInTheStateItHad)
{
    // Active before: active after, on the same port, whatever failed.
    ativaParaDownload();
    // Both a successful and a failing download (return 0) must leave the driver and the device
    // active on COM1. The log shows exactly one reactivation each time.
    for (int retorno : {1, 0}) {
        log.clear();
        biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, retorno, true);
        const QString erro = mensagemDe([&] { ecf->ArquivoMF_Binario_DLL(pasta.filePath(QStringLiteral("mf.bin"))); });
        EXPECT_EQ(erro, retorno == 1 ? QStringLiteral("<nenhum erro>")
                                     : QStringLiteral("Erro ao executar xBematech_FI_ArquivoMF.\r\nCod.: 0 - Erro de "
                                                      "Comunicação !"));
        EXPECT_TRUE(ecf->Ativo()) << retorno;
        EXPECT_TRUE(device().Ativo()) << retorno;
        EXPECT_EQ(device().Porta(), "COM1");
        EXPECT_EQ(log.filter(QStringLiteral("Ativar RURo: SIM")).size(), 1) << retorno;
        // The reactivation consumed the answers, so they are queued again for the next round.
        scriptAtivacao(false);
    }
    // Inactive before: stays inactive.
    ecf->Desativar();
    log.clear();
    biblioteca_(QStringLiteral("6.1.1.6"), 1, {}, 1, true);
    ecf->ArquivoMF_Binario_DLL(pasta.filePath(QStringLiteral("mf.bin")));
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(log.filter(QStringLiteral("Ativar RURo: NAO")).size(), 1);
}

} // namespace
