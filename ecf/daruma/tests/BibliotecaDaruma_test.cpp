// The Daruma memory reports through the maker's library, played by a
// stand-in built in this folder under the real file name: the calls and
// their text arguments in order, result 1 as success and any other as the
// error text, the library unloaded and the driver's activity restored
// whatever happens, the working copy moved to the requested file.
#include "ecf/daruma/tests/ApoioDaruma.h"

#include "ecf/base/ExcecoesECF.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::FamiliaDaruma;

class BibliotecaDarumaTest : public kv::test::DarumaFixture
{
protected:
    // Holds a copy of the test library under the file name the driver loads. The driver's PastaDLL
    // points here, and the copy is made only when it is missing, so repeated SetUp calls reuse it.
    QTemporaryDir pastaDLL;
    // The folder the tests request their report files in. Its path with a trailing slash is what
    // the driver gives the library as its file location.
    QTemporaryDir pastaRelatorios;
    // Opened once and kept across the repeated SetUp calls that looped tests make, so the single
    // dlclose in TearDown balances it.
    void *handle = nullptr;
    // These are control entries of the test library, looked up by name on every SetUp: reset,
    // force a result for one entry point, suppress the working file, and read the call record.
    void (*limpa)() = nullptr;
    void (*falha)(const char *, int) = nullptr;
    void (*semArquivo)(int) = nullptr;
    const char *(*chamadasDLL)() = nullptr;

    // Looped tests call this again to start each case afresh. The base fixture setup is repeated
    // and the library's record is wiped, while the copied file and the handle stay.
    void SetUp() override
    {
        DarumaFixture::SetUp();
        const QString destino = pastaDLL.path() + QStringLiteral("/DarumaFrameWork.dll");
        if (!QFile::exists(destino)) {
            // An ASSERT leaves SetUp at once, so a failed copy stops before dlopen is tried.
            ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DARUMA_FRAMEWORK), destino));
        }
        // The test holds the library too, so its record survives the
        // driver's unloading.
        if (!handle)
            handle = dlopen(QFile::encodeName(destino).constData(), RTLD_NOW);
        // dlerror's text says why the load failed.
        ASSERT_NE(handle, nullptr) << dlerror();
        limpa = reinterpret_cast<void (*)()>(dlsym(handle, "kvDarumaTeste_Limpa"));
        falha = reinterpret_cast<void (*)(const char *, int)>(dlsym(handle, "kvDarumaTeste_Falha"));
        semArquivo = reinterpret_cast<void (*)(int)>(dlsym(handle, "kvDarumaTeste_SemArquivo"));
        chamadasDLL = reinterpret_cast<const char *(*)()>(dlsym(handle, "kvDarumaTeste_Chamadas"));
        // Clears the record, the working folder, any forced failure and the no-file switch, so
        // each case sees only its own calls.
        limpa();
        // The driver loads the library from this folder, so it opens the same file the test holds.
        ecf->PastaDLL = pastaDLL.path();
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
    QStringList chamadas() const
    {
        // The record holds one "name(arg|arg)" line per call, each ending in a line feed; the
        // empty piece after the last one is dropped.
        return QString::fromLatin1(chamadasDLL()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString arquivo(const char *nome) const { return pastaRelatorios.path() + u'/' + QString::fromLatin1(nome); }
    // Passed with the slash because the test library joins the folder straight to its file names.
    QString pastaComBarra() const { return pastaRelatorios.path() + u'/'; }
};

TEST_F(BibliotecaDarumaTest, AMirrorIsMadeThroughTheLibraryAndCopiedToTheRequestedFile)
{
    ativa(FamiliaDaruma::MFD);
    // Queued because the driver closes the port while the library works and must reactivate
    // afterwards.
    scriptAtivacao(FamiliaDaruma::MFD);  // reactivated afterwards
    const QString pedido = arquivo("espelho.txt");
    // The period from 1 to 15 March 2026 reaches the library as "010326|150326": day, month and
    // two-digit year.
    ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 15), QTime()), pedido, {});

    const QString pasta = pastaComBarra();
    EXPECT_EQ(chamadas(), (QStringList{
                              QStringLiteral("eDefinirModoRegistro_Daruma(2)"),
                              QStringLiteral("regAlterarValor_Daruma(START\\Produto|ECF)"),
                              QStringLiteral("regAlterarValor_Daruma(ECF\\ControleAutomatico|1)"),
                              QStringLiteral("regAlterarValor_Daruma(ECF\\PortaSerial|COM1)"),
                              QStringLiteral("regAlterarValor_Daruma(ECF\\Velocidade|9600)"),
                              QStringLiteral("regAlterarValor_Daruma(START\\LocalArquivos|") + pasta + u')',
                              QStringLiteral("regAlterarValor_Daruma(START\\LocalArquivosRelatorios|") + pasta + u')',
                              QStringLiteral("rGerarEspelhoMFD_ECF_Daruma(1|010326|150326)"),
                          }));
    // The library wrote Espelho_MFD.txt in the folder and the driver moved it, so only the
    // requested name is left.
    EXPECT_TRUE(QFile::exists(pedido));
    EXPECT_FALSE(QFile::exists(arquivo("Espelho_MFD.txt")));
    // Success leaves the library unloaded, the driver active again and every queued device step
    // consumed.
    EXPECT_FALSE(ecf->DLLCarregada());
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(BibliotecaDarumaTest, AFailingCallRaisesItsTextUnloadsAndRestoresTheDriver)
{
    // Each case holds the entry point made to fail, the code it returns and a fragment of the
    // expected message. An unknown code such as -300 gives "Erro desconhecido".
    struct Caso {
        const char *funcao;
        int codigo;
        const char *texto;
        bool desativou = true;  // the failure came after the port was closed
    } casos[] = {
        {"rGerarEspelhoMFD_ECF_Daruma", -6, "Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: -6 Impressora Desligada."},
        {"rGerarEspelhoMFD_ECF_Daruma", 0, "Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: 0 Erro durante a execução."},
        {"rGerarEspelhoMFD_ECF_Daruma", -300, "Cod.: -300 Erro desconhecido."},
        {"eDefinirModoRegistro_Daruma", -4,
         "Erro: -4 Chave do Registry não encontrada.\r\nao chamar: \r\nxeDefinirModoRegistro_Daruma( \"2\" )", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // Each case starts over, with a fresh record and no failure carried over from the previous
        // case.
        SetUp();
        ativa(FamiliaDaruma::Classica);
        // When desativou is false, no reactivation exchange is queued, and PassosRestantes at the
        // end confirms that none was used.
        if (c.desativou)
            scriptAtivacao(FamiliaDaruma::Classica);
        falha(c.funcao, c.codigo);
        try {
            ecf->EspelhoMFD_DLL(1, 5, arquivo("espelho.txt"), {});
            ADD_FAILURE() << "no error";
        } catch (const ERURoECFErro &e) {
            // The expected text is checked as a fragment of the driver's message, not as the whole
            // message.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.texto))) << e.message().toStdString();
        }
        // Even after a failure the library is unloaded, the driver is active again and no file
        // appears at the requested name.
        EXPECT_FALSE(ecf->DLLCarregada());
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_FALSE(QFile::exists(arquivo("espelho.txt")));
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(BibliotecaDarumaTest, LegalFilesGoOffLineWhenTheDriverIsInactive)
{
    // Without ativa the driver is inactive, so the report goes through the offline entry point
    // with Daruma.mf, .mfd and .inf in the report folder. Purpose 1 becomes MFD, and the dates go
    // as DATAM with four-digit years.
    ecf->ArquivoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 2), QTime()),
                        arquivo("ato.txt"), {}, 1);
    const QString pasta = pastaComBarra();
    EXPECT_EQ(chamadas().last(), QStringLiteral("rGerarRelatorioOffline_ECF_Daruma(MFD|DATAM|01032026|02032026|")
                                     + pasta + QStringLiteral("Daruma.mf|") + pasta + QStringLiteral("Daruma.mfd|")
                                     + pasta + QStringLiteral("Daruma.inf)"));
    EXPECT_TRUE(QFile::exists(arquivo("ato.txt")));
    // The library names its file ATO_MFD_DATA.TXT, and that name is gone after the move.
    EXPECT_FALSE(QFile::exists(arquivo("ATO_MFD_DATA.TXT")));
    EXPECT_FALSE(ecf->Ativo());

    // A library that writes nothing: the error names the mode and the file.
    limpa();
    // The library now answers 1 but writes nothing.
    semArquivo(1);
    try {
        // Purpose 0 with counter type 1 becomes "MF|CRZ", with the counters 7 and 9 padded to
        // "000007" and "000009".
        ecf->ArquivoMFD_DLL(7, 9, arquivo("crz.txt"), {}, 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFErro &e) {
        // The message cites xrGerarRelatorio_ECF_Daruma and code 1 even though the offline entry
        // point was called, then names the mode and the file that was not made.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: 1")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Modo: Off-Line\r\nArquivo: \"ATO_MF_CRZ.TXT\" não gerado")))
            << e.message().toStdString();
    }
    // The library call was still made before the missing file was noticed.
    EXPECT_EQ(chamadas().last(), QStringLiteral("rGerarRelatorioOffline_ECF_Daruma(MF|CRZ|000007|000009|") + pasta
                                     + QStringLiteral("Daruma.mf|") + pasta + QStringLiteral("Daruma.mfd|") + pasta
                                     + QStringLiteral("Daruma.inf)"));
}

TEST_F(BibliotecaDarumaTest, RefusedPurposesAndCountersNeverLoadTheLibrary)
{
    struct Caso {
        // Each case breaks one rule, and every one is refused before the library is loaded.
        std::function<void(TRURoECFDaruma &)> chamada;
        const char *texto;
    } casos[] = {
        {[this](TRURoECFDaruma &e) { e.ArquivoMFD_DLL(1, 2, arquivo("x.txt"), {}, 7, 0); },
         "Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO"},
        {[this](TRURoECFDaruma &e) { e.ArquivoMFD_DLL(1, 2, arquivo("x.txt"), {}, 3, 0); },
         "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM"},
        {[this](TRURoECFDaruma &e) { e.ArquivoMFD_DLL(1, 2, arquivo("x.txt"), {}, 1, 2); },
         "Tipo de contador desconhecido, tipos válidos: CRZ, COO"},
        {[this](TRURoECFDaruma &e) { e.ArquivoMFD_DLL(QDateTime(), QDateTime(), arquivo("x.txt"), {}, 9); },
         "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM, SINTEGRA, SPED"},
    };
    for (const Caso &c : casos) {
        try {
            c.chamada(*ecf);
            ADD_FAILURE() << c.texto;
        } catch (const ERURoECFErro &e) {
            // The whole message is compared. Purpose 7 with a counter gets the SINTEGRA/SPED text,
            // and counter type 2 is unknown. The list for purpose 3 by counter omits SINTEGRA and
            // SPED, while the list for purpose 9 by date includes them.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.texto));
        }
    }
    // No call reached the library, and it was never loaded.
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_FALSE(ecf->DLLCarregada());
}

TEST_F(BibliotecaDarumaTest, DownloadsAndDailyFilesPassTheirArguments)
{
    // With type 0 the given counters are not used: the call asks for COO 000001 to 999999, and the
    // library receives only the file name, without its folder.
    ecf->ArquivoMFD_Binario_DLL(0, arquivo("mfd.bin"), QStringLiteral("000010"), QStringLiteral("000020"));
    EXPECT_EQ(chamadas().last(), QStringLiteral("rEfetuarDownloadMFD_ECF_Daruma(COO|000001|999999|mfd.bin)"));
    // Type 1 passes the given dates as DATAM.
    ecf->ArquivoMFD_Binario_DLL(1, arquivo("mfd.bin"), QStringLiteral("01032026"), QStringLiteral("02032026"));
    EXPECT_EQ(chamadas().last(), QStringLiteral("rEfetuarDownloadMFD_ECF_Daruma(DATAM|01032026|02032026|mfd.bin)"));
    ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin"));
    EXPECT_EQ(chamadas().last(), QStringLiteral("rEfetuarDownloadMF_ECF_Daruma(mf.bin)"));

    // The daily files: one call for the whole period, its files in the given
    // folder itself (a folder passed as the file name would send its parent).
    limpa();
    ecf->ArquivosMFDDiarios(pastaRelatorios.path(), QStringLiteral("DR0512345678"),
                            QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 3), QTime()));
    const QStringList feitas = chamadas();
    EXPECT_TRUE(feitas.contains(QStringLiteral("regAlterarValor_Daruma(START\\LocalArquivos|") + pastaComBarra() + u')'))
        << feitas.join(u'\n').toStdString();
    // Three days cost a single report call.
    EXPECT_EQ(feitas.filter(QStringLiteral("rGerarRelatorio")).size(), 1);
    // The driver was never activated, so the report goes offline, as NFPTDM by date for 1 to 3
    // March.
    EXPECT_TRUE(feitas.last().startsWith(QStringLiteral("rGerarRelatorioOffline_ECF_Daruma(NFPTDM|DATAM|01032026|03032026|")));
}

} // namespace
