// The Sweda memory readings: printed, captured through the serial line in
// blocks, and written by the maker's library (a stand-in here that records
// its calls), which holds the port while it works.
#include "ecf/sweda/tests/ApoioSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::frameSweda;

// Same helper as in the document tests: the message of a thrown ERURoECFErro, or empty on success.
QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

class MemoriaSwedaTest : public kv::test::SwedaFixture
{
protected:
    // Letter G with register H "01.00.05 ST1" gives the family that error texts name "Sweda ST1000
    // (ST)".
    void nivel5()
    {
        kv::test::identificacaoSweda(device(), 'G', "0.1");
        passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
        ecf->Ativar();
        device().Enviado.clear();
    }
};

TEST_F(MemoriaSwedaTest, ASerialReadingGathersItsBlocksInOrder)
{
    nivel5();
    ecf->ReTentar = true;
    // Range 1 to 5 goes as "00010005"; each following block is asked for with "++".
    passo("1500010005|S", ".+0001LINHA 1}");
    passo("++", ".+0002LINHA 2}");
    // A block without ".+" is taken whole; the end mark goes.
    passo("++", "SEM PREFIXO}.]}");
    // The earlier content is replaced, not appended to.
    QStringList linhas{QStringLiteral("antiga")};
    ecf->LeituraMemoriaFiscalSerial(1, 5, linhas, true);
    EXPECT_EQ(linhas, QStringList({"LINHA 1", "LINHA 2", "SEM PREFIXO"}));
    EXPECT_EQ(device().Enviado, frameSweda("1500010005|S") + frameSweda("++") + frameSweda("++"));
    // ReTentar is restored to the value set before the reading.
    EXPECT_TRUE(ecf->ReTentar);
    EXPECT_EQ(ecf->TempoInicioMsg, 3);
}

TEST_F(MemoriaSwedaTest, ACaptureFailingMidWayStopsThePrinterAndKeepsNoLine)
{
    nivel5();
    passo("55000010000020#", ".+0001LINHA 1}");
    // The second block is an error, so the driver sends "41" to stop the printer, then raises.
    passo("++", ".-0001ERRO DE LEITURA}");
    passo("41", ".+0000}");
    QStringList linhas{QStringLiteral("antiga")};
    EXPECT_EQ(erro([&] { ecf->LeituraMFDSerial(10, 20, linhas, {}); }),
              "Erro retornado pela Impressora: Sweda ST1000 (ST)\r\n\r\nERRO DE LEITURA");
    // Both the earlier content and the block already read are discarded.
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_TRUE(device().Enviado.endsWith(frameSweda("41")));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(MemoriaSwedaTest, DetailMemoryReadingsOnlyOnLevelFive)
{
    ativa();  // level 3
    QStringList linhas{QStringLiteral("antiga")};
    // A level-3 printer leaves this list untouched, while LeituraXSerial clears it; neither sends
    // anything.
    ecf->LeituraMFDSerial(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 2), QTime()), linhas, {});
    EXPECT_EQ(linhas, QStringList{QStringLiteral("antiga")});
    ecf->LeituraXSerial(linhas);
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(MemoriaSwedaTest, PrintedReadingsByFamily)
{
    nivel5();
    passo("1500030009NS", ".+0000}");
    passo("23", ".+0000}");
    ecf->LeituraMemoriaFiscal(3, 9, true);
    // The dates 1 and 15 March 2026 go as "010326" and "150326"; each printed reading ends with a
    // "23" poll.
    passo("16010326150326", ".+0000}");
    passo("23", ".+0000}");
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 15), QTime()), false);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

// ---- The maker's library ----

TRURoECFSweda *g_driver = nullptr;
// Holds the driver's and the port's active states at the moment the library opens the port.
QStringList g_estados;
void aoAbrirPorta()
{
    g_estados << QStringLiteral("ativo=%1 porta=%2").arg(g_driver->Ativo()).arg(g_driver->Device()->Ativo());
}

class BibliotecaSwedaTest : public MemoriaSwedaTest
{
protected:
    QTemporaryDir pastaDLL;
    QTemporaryDir pastaArquivos;
    void *handle = nullptr;
    void (*limpa)() = nullptr;
    void (*falha)(const char *, int) = nullptr;
    void (*semArquivo)(int) = nullptr;
    void (*aoAbrir)(void (*)()) = nullptr;
    const char *(*chamadasDLL)() = nullptr;

    void SetUp() override
    {
        MemoriaSwedaTest::SetUp();
        // The temporary folder lasts for the whole fixture, so the copy is made only on the first
        // SetUp.
        const QString destino = pastaDLL.path() + QStringLiteral("/CONVECF.DLL");
        if (!QFile::exists(destino))
            ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_SWEDA_CONVECF), destino));
        // Creating the empty helper file lets ArquivoMF_Binario_DLL find it; one test removes it.
        QFile aux(pastaDLL.path() + QStringLiteral("/Swmfd.dll"));
        ASSERT_TRUE(aux.open(QIODevice::WriteOnly));
        // The test holds the library too, to read its record.
        if (!handle)
            handle = dlopen(QFile::encodeName(destino).constData(), RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
        limpa = reinterpret_cast<void (*)()>(dlsym(handle, "kvSwedaTeste_Limpa"));
        falha = reinterpret_cast<void (*)(const char *, int)>(dlsym(handle, "kvSwedaTeste_Falha"));
        semArquivo = reinterpret_cast<void (*)(int)>(dlsym(handle, "kvSwedaTeste_SemArquivo"));
        aoAbrir = reinterpret_cast<void (*)(void (*)())>(dlsym(handle, "kvSwedaTeste_AoAbrir"));
        chamadasDLL = reinterpret_cast<const char *(*)()>(dlsym(handle, "kvSwedaTeste_Chamadas"));
        // Clears the call record, fault setting and callback from the previous case.
        limpa();
        g_driver = &*ecf;
        g_estados.clear();
        // The library calls aoAbrirPorta from ECF_AbrePortaSerial, recording the driver's state at
        // that moment.
        aoAbrir(&aoAbrirPorta);
        ecf->PastaDLL = pastaDLL.path();
        // Left by an earlier run of the library: removed before it starts.
        QFile ini(pastaDLL.path() + QStringLiteral("/SWC.INI"));
        // Creating SWC.INI beforehand lets the cases check that the driver deletes it before the
        // library opens the port.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // The driver is destroyed before the library is closed.
        ecf.reset();
        if (handle)
            dlclose(handle);
    }
    // The identification the driver runs when it takes the port back.
    void reidentifica()
    {
        kv::test::identificacaoSweda(device(), 'G', "0.1");
        passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
    }
    // Each recorded call ends with a newline, so empty parts are skipped.
    QStringList chamadas() const { return QString::fromLocal8Bit(chamadasDLL()).split(u'\n', Qt::SkipEmptyParts); }
    QString arquivo(const char *nome) const { return pastaArquivos.path() + u'/' + QString::fromLatin1(nome); }
};

TEST_F(BibliotecaSwedaTest, EachOperationMakesItsCallsAndHandsThePortBack)
{
    const QString mfd = arquivo("espelho.txt"), mf = arquivo("MF.BIN"), cotepe = arquivo("cotepe.txt"),
                  binario = arquivo("memoria.bin");
    const QDateTime inicio(QDate(2026, 3, 1), QTime()), fim(QDate(2026, 3, 15), QTime());
    struct Caso {
        const char *nome;
        std::function<void(TRURoECFSweda &)> operacao;
        QStringList chamadas;
    } casos[] = {
        {"mirror by dates", [&](auto &e) { e.EspelhoMFD_DLL(inicio, fim, mfd, {}); },
         {"ECF_DownloadMFD(" + mfd + "|1|01/03/26|15/03/26|0)"}},
        {"mirror by COO", [&](auto &e) { e.EspelhoMFD_DLL(12, 345, mfd, {}); },
         {"ECF_DownloadMFD(" + mfd + "|2|000012|000345|0)"}},
        {"legal file by dates", [&](auto &e) { e.ArquivoMFD_DLL(inicio, fim, cotepe, {}, 0); },
         {"ECF_DownloadMF(" + mf + ")",
          "ECF_ReproduzirMemoriaFiscalMFD(2|01/03/26|15/03/26|" + cotepe + "|" + mf + ")"}},
        {"legal file by reductions", [&](auto &e) { e.ArquivoMFD_DLL(1, 20, cotepe, {}, 0, 1); },
         {"ECF_DownloadMF(" + mf + ")", "ECF_ReproduzirMemoriaFiscalMFD(2|0001|0020|" + cotepe + "|" + mf + ")"}},
        {"legal file by COO", [&](auto &e) { e.ArquivoMFD_DLL(1, 20, cotepe, {}, 0, 0); },
         {"ECF_DownloadMF(" + mf + ")",
          "ECF_ReproduzirMemoriaFiscalMFD(2|0000001|0000020|" + cotepe + "|" + mf + ")"}},
        {"binary fiscal memory, whole path", [&](auto &e) { e.ArquivoMF_Binario_DLL(binario); },
         {"ECF_DownloadMF(" + binario + ")"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        nivel5();
        reidentifica();
        c.operacao(*ecf);
        QStringList esperadas{QStringLiteral("ECF_AbrePortaSerial()")};
        esperadas << c.chamadas << QStringLiteral("ECF_FechaPortaSerial()");
        EXPECT_EQ(chamadas(), esperadas);  // no "SWC.INI presente": deleted first
        // While the library holds the port, the driver and its device both report inactive;
        // afterwards both are active again.
        EXPECT_EQ(g_estados, QStringList{QStringLiteral("ativo=0 porta=0")});
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_TRUE(device().Ativo());
        EXPECT_FALSE(QFile::exists(pastaDLL.path() + QStringLiteral("/SWC.INI")));
        EXPECT_EQ(device().PassosRestantes(), 0);
    }

    // An inactive driver stays inactive.
    SetUp();
    nivel5();
    // With the driver inactive, no reidentification is scripted, and the driver stays inactive
    // after the call.
    ecf->Desativar();
    ecf->EspelhoMFD_DLL(12, 345, mfd, {});
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(BibliotecaSwedaTest, FailuresGiveTheirTextsAndTheDriverComesBack)
{
    const QString cotepe = arquivo("cotepe.txt");
    struct Caso {
        const char *nome;
        const char *falhaEm;  // entry point answering -2; empty: none
        bool semArquivo;
        std::function<void(TRURoECFSweda &)> operacao;
        QString mensagem;
        QString ultimaChamada;
    } casos[] = {
        {"port refused", "ECF_AbrePortaSerial", false, [&](auto &e) { e.EspelhoMFD_DLL(1, 2, cotepe, {}); },
         "Erro: -2 ao abrir a Porta com:\r\nECF_AbrePortaSerial", "ECF_FechaPortaSerial()"},
        {"download refused", "ECF_DownloadMFD", false, [&](auto &e) { e.EspelhoMFD_DLL(1, 2, cotepe, {}); },
         "Erro ao executar ECF_DownloadMFD.\r\nCod.: -2", "ECF_FechaPortaSerial()"},
        {"fiscal memory refused", "ECF_DownloadMF", false,
         [&](auto &e) { e.ArquivoMFD_DLL(1, 2, cotepe, {}, 0, 1); }, "Erro ao executar xECFDownloadMF\r\nCod.: -2",
         "ECF_FechaPortaSerial()"},
        {"reproduction refused", "ECF_ReproduzirMemoriaFiscalMFD", false,
         [&](auto &e) { e.ArquivoMFD_DLL(1, 2, cotepe, {}, 0, 1); },
         "Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.\r\nCod.: -2", "ECF_FechaPortaSerial()"},
        {"unknown counter kind", "", false, [&](auto &e) { e.ArquivoMFD_DLL(1, 2, cotepe, {}, 0, 7); },
         "Tipo de contador desconhecido, tipos válidos: CRZ, COO", "ECF_FechaPortaSerial()"},
        {"file not written", "", true, [&](auto &e) { e.EspelhoMFD_DLL(1, 2, cotepe, {}); },
         "Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"" + cotepe + "\" não gerado", "ECF_FechaPortaSerial()"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        nivel5();
        // Removes the file a previous case may have written, so the "not written" case cannot find
        // an old one.
        QFile::remove(cotepe);
        reidentifica();
        // An empty name sets no fault.
        if (*c.falhaEm)
            falha(c.falhaEm, -2);
        semArquivo(c.semArquivo);
        EXPECT_EQ(erro([&] { c.operacao(*ecf); }), c.mensagem);
        EXPECT_EQ(chamadas().value(0), "ECF_AbrePortaSerial()");
        // Even after a failure, closing the port is the last library call.
        EXPECT_EQ(chamadas().back(), c.ultimaChamada);
        // The driver is active again after each failure.
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(BibliotecaSwedaTest, TheHelperLibraryMustLieBesideIt)
{
    nivel5();
    QFile::remove(pastaDLL.path() + QStringLiteral("/Swmfd.dll"));
    // The missing helper is detected before any library call, so the port is never released and
    // the driver stays active.
    EXPECT_EQ(erro([&] { ecf->ArquivoMF_Binario_DLL(arquivo("mf.bin")); }),
              "Não foi encontrada a dll auxiliar Swmfd.dll.");
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(ecf->Ativo());
}

} // namespace
