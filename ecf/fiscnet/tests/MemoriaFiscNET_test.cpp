// The FiscNET memory files through the makers' libraries, played by a
// stand-in copied under each maker's file name: the library follows the
// brand, missing entry points, the Elgin port settings file, the error
// table, the former active state restored and the library's port closed
// after a failure, and the file names the operations choose.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

#include "CaminhosTeste.h"
#include "core/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace kv::test {
namespace {

// One copy of the stand-in, held by the test to read its record.
struct CopiaBiblioteca {
    // Set by dlopen in instala and closed in TearDown only after the driver is destroyed.
    void *handle = nullptr;
    // Returns the copy's record of calls; stays null when the symbol is missing, and Chamadas()
    // then gives an empty string.
    const char *(*chamadas)() = nullptr;
    // Makes a named entry point fail with a code; by the tests, the third argument counts failing
    // calls: 2 makes both opening attempts fail, 1 only the first.
    void (*falha)(const char *, int, int) = nullptr;

    QString Chamadas() const { return chamadas ? QString::fromLatin1(chamadas()) : QString(); }
};

// The four file names the library is copied under; the brand test expects calls in the first three
// and none in the fourth.
const char *const kArquivos[] = {"DLLG2_Gerador.dll", "Elgin.dll", "Leitura.dll", "ATO17.dll"};

class MemoriaFiscNET : public FiscNETFixture
{
protected:
    // The driver loads the makers' libraries from this folder, so only copies installed here can
    // be found.
    QTemporaryDir pastaDLL;
    // Also given as the driver's application path, so files the driver writes, such as the
    // settings file and temporary memory files, land here.
    QTemporaryDir saida;
    std::map<QString, CopiaBiblioteca> copias;

    void SetUp() override
    {
        FiscNETFixture::SetUp();
        ASSERT_TRUE(pastaDLL.isValid() && saida.isValid());
        ecf->PastaDLL = pastaDLL.path();
        ecf->PathApp = saida.path() + u'/';
        // The printer answers the activation and the readings by name.
        quando("LeTexto;NomeTexto=\"VersaoSW\"", {respostaFN(0, "ValorTexto=\"01.01.05\"")});
        quando("LeTexto;NomeTexto=\"TextoLivre\"", {respostaFN(0, "ValorTexto=\"\"")});
        quando("LeTexto;NomeTexto=\"Modelo\"", {respostaFN(0, "ValorTexto=\"ELGIN K\"")});
        quando("LeTexto;NomeTexto=\"NumeroSerieECF\"", {respostaFN(0, "ValorTexto=\"EL0123456789\"")});
        quando("LeInteiro;NomeInteiro=\"ContadorProprietarios\"", {respostaFN(0, "ValorInteiro=2")});
    }
    void TearDown() override
    {
        // The driver goes first so that no library is unloaded while the driver may still hold it.
        ecf.reset();
        for (auto &[nome, c] : copias)
            dlclose(c.handle);
    }
    // Copies the built library under the given name and opens it with RTLD_NOW; an ASSERT failing
    // in this void helper returns only from the helper, not from the test.
    void instala(const char *arquivo)
    {
        const QString destino = pastaDLL.path() + u'/' + QString::fromLatin1(arquivo);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_FISCNET_BIBLIOTECA), destino));
        CopiaBiblioteca c;
        c.handle = dlopen(QFile::encodeName(destino).constData(), RTLD_NOW);
        ASSERT_NE(c.handle, nullptr) << dlerror();
        c.chamadas = reinterpret_cast<const char *(*)()>(dlsym(c.handle, "kvFNTeste_Chamadas"));
        c.falha = reinterpret_cast<void (*)(const char *, int, int)>(dlsym(c.handle, "kvFNTeste_Falha"));
        copias[QString::fromLatin1(arquivo)] = c;
    }
    void instalaTodas()
    {
        for (const char *a : kArquivos)
            instala(a);
    }
    void ativaMarca(const QByteArray &marca)
    {
        // The brand answer must be registered before Ativar, since the brand is read during
        // activation.
        quando("LeTexto;NomeTexto=\"Marca\"", {respostaFN(0, "ValorTexto=\"" + marca + "\"")});
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
    }
    QString arquivo(const char *nome) const { return saida.path() + u'/' + QString::fromLatin1(nome); }
};

TEST_F(MemoriaFiscNET, TheLibraryFollowsTheBrand)
{
    instalaTodas();
    struct Caso {
        QByteArray marca;
        const char *biblioteca;
        const char *chamada;
    } casos[] = {{" DataRegis ", "DLLG2_Gerador.dll", "Gera_PAF("},
                 {"TermoPrinter", "DLLG2_Gerador.dll", "Gera_PAF("},
                 {"ELGIN", "Elgin.dll", "Elgin_LeMemoriasBinario("},
                 {"", "Leitura.dll", "DLLReadLeMemorias("}};
    // The same copies serve all cases, so each case counts only the calls made after its own
    // activation.
    for (const Caso &c : casos) {
        ecf->Desativar();
        ativaMarca(c.marca);
        const auto antes = copias[QString::fromLatin1(c.biblioteca)].Chamadas().size();
        ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin"));
        const QString novas = copias[QString::fromLatin1(c.biblioteca)].Chamadas().mid(antes);
        EXPECT_TRUE(novas.startsWith(QLatin1StringView(c.chamada)) || novas.contains(QLatin1StringView(c.chamada)))
            << c.marca.constData() << ": " << novas.toStdString();
        // The target file exists after each brand's call, and the driver stays active.
        EXPECT_TRUE(QFile::exists(arquivo("mf.bin"))) << c.marca.constData();
        EXPECT_TRUE(ecf->Ativo());
    }
    // Nothing calls the fourth copy, whatever the brand.
    EXPECT_TRUE(copias[QStringLiteral("ATO17.dll")].Chamadas().isEmpty());
    // The first library gets the port, the model, a temporary file in the output folder and a
    // fixed range, not the target file name.
    EXPECT_TRUE(copias[QStringLiteral("DLLG2_Gerador.dll")].Chamadas().contains(
        QStringLiteral("Gera_PAF(COM1|ELGIN K|") + arquivo("RURoMF.MF") + QStringLiteral("|000001|999999)")));
}

TEST_F(MemoriaFiscNET, AMissingLibraryNamesTheEntryPointAndLeavesTheDriverActive)
{
    // With no library installed, the error names the first entry point the driver needed and its
    // file; the unchanged deactivation count shows the device was not deactivated.
    ativaMarca("Elgin");
    const int desativacoes = device().Desativacoes;
    EXPECT_EQ(erroFN([&] {
                  ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 2), QTime()),
                                      arquivo("espelho.txt"), {kTipoDocumentoTodos});
              }),
              "Erro ao carregar a função:Elgin_AbrePortaSerial de: Elgin.dll");
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(device().Desativacoes, desativacoes);
}

TEST_F(MemoriaFiscNET, ElginPortSettingsAreWrittenAndTheOpenTriedOnceMore)
{
    instala("Elgin.dll");
    ativaMarca("Elgin");
    CopiaBiblioteca &elgin = copias[QStringLiteral("Elgin.dll")];
    // Both opening attempts fail with -4, so the error reports that code.
    elgin.falha("Elgin_AbrePortaSerial", -4, 2);
    EXPECT_EQ(erroFN([&] { ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin")); }),
              "Erro: -4 ao abrir a Porta com:\r\nElgin_AbrePortaSerial()");
    // The settings file is written into the application path before the port is opened.
    QFile ini(saida.path() + QStringLiteral("/ELGIN.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("[Sistema]")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Porta=COM1")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Path=") + saida.path() + u'/'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Gera_RFD_REDZ=1")));
    // Exactly two opening attempts: one before the settings file is relied on and one more after
    // it.
    EXPECT_EQ(elgin.Chamadas().count(QStringLiteral("Elgin_AbrePortaSerial()")), 2);
    EXPECT_TRUE(ecf->Ativo());

    // Opened on the second try: the file goes on.
    elgin.falha("Elgin_AbrePortaSerial", -5, 1);
    EXPECT_EQ(erroFN([&] { ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin")); }), QString());
    EXPECT_TRUE(QFile::exists(arquivo("mf.bin")));
}

TEST_F(MemoriaFiscNET, AFailingCallRestoresTheFormerStateAndClosesTheLibrarysPort)
{
    instala("Elgin.dll");
    ativaMarca("Elgin");
    CopiaBiblioteca &elgin = copias[QStringLiteral("Elgin.dll")];
    // Opening succeeds here; only the generation fails, with code 0.
    elgin.falha("Elgin_GeraArquivoATO17Binario", 0, 1);
    const QDateTime ini(QDate(2026, 3, 1), QTime()), fim(QDate(2026, 3, 31), QTime());
    EXPECT_EQ(erroFN([&] { ecf->ArquivoMFD_DLL(ini, fim, arquivo("ato.txt"), {kTipoDocumentoTodos}, 2); }),
              "Erro ao executar Elgin_GeraArquivoATO17Binario.\r\nCod.: 0");
    EXPECT_TRUE(ecf->Ativo());
    // The library's port is closed as its last recorded call, even though the generation failed.
    EXPECT_TRUE(elgin.Chamadas().endsWith(QStringLiteral("Elgin_FechaPortaSerial()\n")));
    // The call gets a temporary file in the output folder, the target, both dates as year, month
    // and day, a D and the number 2 passed to ArquivoMFD_DLL.
    EXPECT_TRUE(elgin.Chamadas().contains(QStringLiteral("Elgin_GeraArquivoATO17Binario(") + saida.path()
                                          + QStringLiteral("/Memoria.tdm|") + arquivo("ato.txt")
                                          + QStringLiteral("|20260301|20260331|D|2|TDM)")));

    // A driver that was inactive stays so.
    ecf->Desativar();
    // The driver was deactivated first, so after the failure it is left inactive rather than
    // activated.
    elgin.falha("Elgin_LeMemoriasBinario", -1, 1);
    EXPECT_FALSE(erroFN([&] { ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin")); }).isEmpty());
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(MemoriaFiscNET, DataRegisFilesNameTheirErrorsAndCompleteADailyName)
{
    instalaTodas();
    ativaMarca("DataRegis");
    CopiaBiblioteca &g = copias[QStringLiteral("DLLG2_Gerador.dll")];
    // The -8 failure makes the error text append the table's description of that code.
    g.falha("Gera_AtoCotepe1704_Periodo_MF", -8, 1);
    const QDateTime dia(QDate(2026, 3, 14), QTime());
    EXPECT_EQ(erroFN([&] { ecf->ArquivoMFD_DLL(dia, dia, arquivo("mf.txt"), {}, 0); }),
              QStringLiteral("Erro ao executar Gera_AtoCotepe1704_Periodo_MFD.\r\nCod.: -8 - Não existe redução "
                             "executada na data informada."));

    // A target ending in '/' is a folder: the file name is completed by NomeArquivoMFDDiario from
    // the serial number read and the day.
    ecf->ArquivoMFD_DLL(dia, dia, saida.path() + u'/', {}, 6);
    const QString diario = saida.path() + u'/' + ecf->NomeArquivoMFDDiario(QStringLiteral("EL0123456789"), dia.date());
    EXPECT_TRUE(QFile::exists(diario)) << g.Chamadas().toStdString();
    EXPECT_TRUE(g.Chamadas().contains(QStringLiteral("Gera_AtoCotepe1704_Periodo_MFD(COM1|ELGIN K|") + diario
                                      + QStringLiteral("|14/03/2026|14/03/2026)")));
    // The error table gives an empty text for -18 and a description for -1.
    EXPECT_EQ(TRURoECFFiscNET::DescricaoErroDLL(-18), QString());
    EXPECT_EQ(TRURoECFFiscNET::DescricaoErroDLL(-1), "Erro ao executar comando EmiteLeituraX.");
}

TEST_F(MemoriaFiscNET, BinaryFilesAreCopiedOntoTheTargetUnlessItIsTheLibrarysOwn)
{
    instalaTodas();
    ativaMarca("");
    const QString temporario = arquivo("RURoMFD.MFD");
    // When the target is the library's own temporary name, the file stays where the library wrote
    // it.
    ecf->ArquivoMFD_Binario_DLL(0, temporario, QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_TRUE(QFile::exists(temporario));
    // Any other target gets a copy of the library's file.
    ecf->ArquivoMFD_Binario_DLL(0, arquivo("copia.mfd"), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_TRUE(QFile::exists(arquivo("copia.mfd")));
    // A failing library: its file is still copied when it left one.
    copias[QStringLiteral("Leitura.dll")].falha("DLLReadLeMemorias", -6, 1);
    // The failure gives the call's name, its code and the table's text, and the driver stays
    // active.
    EXPECT_EQ(erroFN([&] { ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin")); }),
              "Erro ao executar DLLReadLeMemorias.\r\nCod.: -6 - Erro ao acessar o arquivo.");
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(MemoriaFiscNET, TheMirrorOfOtherBrandsIsReadOverTheSerialLine)
{
    // A brand with no maker's library: the mirror is printed to the line and read back by
    // LeImpressao until an empty text ends it.
    ativaMarca("Bematech");
    const int desativacoes = device().Desativacoes;
    quando("EmiteLeituraFitaDetalhe;DataFinal=#02/03/2026# DataInicial=#01/03/2026# Destino=\"S\"", {respostaFN(0)});
    quando("LeImpressao;", {respostaFN(0, "TextoImpressao=\"LINHA 1\\x0ALINHA 2\""), respostaFN(0, "TextoImpressao=\"\"")});
    ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 2), QTime()),
                        arquivo("espelho.txt"), {kTipoDocumentoTodos});
    QFile f(arquivo("espelho.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The escaped line break between the two lines is written to the file as CR LF.
    EXPECT_EQ(f.readAll(), "LINHA 1\r\nLINHA 2");
    // The deactivation count is unchanged, so the device stays open throughout.
    EXPECT_EQ(device().Desativacoes, desativacoes);
    EXPECT_TRUE(ecf->Ativo());
}

} // namespace
} // namespace kv::test
