// The EscECF driver's memories: the last reduction Z by maker, the totals
// found by name and rate, the fiscal-memory reading, and a memory file made
// by the maker's own driver while it borrows the device.
#include "ecf/escecf/tests/ApoioEscECF.h"

#include "platform/device/TRURoDevice.h"
#include "platform/util/BibliotecaDinamica.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QLocale>

using namespace kv::test;

namespace {

TEST_F(EscECFFixture, ReducaoZSemDadosDepoisDeTresLeituras)
{
    // The CRZ comes from field 1 of "1|4", here 12. The empty "5|0" answer leaves no rates loaded,
    // and the register of Z 12 goes unanswered.
    ativa(QStringLiteral("X"));
    imp().Sempre(QStringLiteral("26:1|4"), {"4", "12"});
    imp().Sempre(QStringLiteral("26:5|0"), QStringList());
    EXPECT_EQ(erroDe([&] { ecf->DadosUltimaReducaoZ(); }), QStringLiteral("Erro ao obter Dados da Redução Z: 12"));
    // The driver asks "26|17|12" three times before it gives up with the CRZ in the message.
    EXPECT_EQ(imp().Comandos.count(QStringLiteral("26|17|12")), 3);

    limpa();
    // A single answer that is an error text comes back as the error itself.
    imp().Responde(QStringLiteral("26:17|12"), {"ERRO: memória"});
    EXPECT_EQ(erroDe([&] { ecf->DadosUltimaReducaoZ(); }), QStringLiteral("ERRO: memória"));
    // A CRZ that is not a number stops before any register is read.
    imp().Sempre(QStringLiteral("26:1|4"), {"4", "abc"});
    EXPECT_EQ(erroDe([&] { ecf->DadosUltimaReducaoZ(); }), QStringLiteral("Erro ao obter CRZ atual"));
}

TEST_F(EscECFFixture, TotalPorNomeEAliquota)
{
    const struct {
        const char *fabricante;
        QStringList campos;
        const char *nome;
        const char *aliquota;
        const char *total;
    } casos[] = {
        {"X", {"x", "T", "1800", "12345", "y"}, "T", "18", "123.45"},
        {"X", {"x", "T", "18,00", "500", "y"}, "T", "18", "5"},
        {"X", {"x", "T", "18.00", "500", "y"}, "T", "18", "5"},
        {"X", {"x", "T", "1700", "500", "y"}, "T", "18", "-1"},
        {"X", {"F1", "0", "700", "y"}, "F1", "0", "7"},
        {"DARUMA", {"F1", "700", "0", "y"}, "F1", "0", "7"},
        {"X", {"T", "1800", "500"}, "T", "18", "5"},
        {"X", {"x", "y", "T", "1800"}, "T", "18", "-1"},  // the last two fields are never a name
    };
    // Only the maker name and the answer fields are set, so AchaTotalRZ runs here without
    // activation.
    for (const auto &c : casos) {
        ecf->NomeFabricante = QString::fromLatin1(c.fabricante);
        ecf->Resposta.Params = c.campos;
        EXPECT_EQ(ecf->AchaTotalRZ(QString::fromLatin1(c.nome), valorEsc(c.aliquota)), valorEsc(c.total))
            << c.campos.join(u'|').toStdString();
    }
}

TEST_F(EscECFFixture, DadosDaUltimaReducaoZ)
{
    ativa(QStringLiteral("X"));
    imp().Sempre(QStringLiteral("26:1|4"), {"4", "12"});
    // The single rate, T 18%, comes from "5|0" so that the ICMS total of the register can be
    // matched to it.
    imp().Sempre(QStringLiteral("26:5|0"), {"01", "T", "1800", "0"});
    // Field 3 of "8|0", "987654", becomes the grand total, 9876.54.
    imp().Sempre(QStringLiteral("26:8|0"), {"05032026", "0", "100", "987654"});
    imp().Responde(QStringLiteral("26:17|12"),
                   {"12", "05032026", "05032026233000", "2", "100", "150", "", "100000", "100", "200", "300", "0", "0",
                    "0", "T", "18,00", "5000", "F1", "0", "700", "F2", "0", "300", "N1", "0", "50", "x", "y"});
    const QString texto = ecf->DadosUltimaReducaoZ();
    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    EXPECT_EQ(rz.NumCRZ, 12);
    EXPECT_EQ(rz.NumCOO, 150);
    EXPECT_EQ(rz.NumCOOInicial, QStringLiteral("100"));
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 5));
    EXPECT_EQ(rz.VendaBruta, valorEsc("1000"));
    EXPECT_EQ(rz.TotalCancelamentos, valorEsc("3"));
    EXPECT_EQ(rz.TotalSubstituicaoTributaria, valorEsc("10"));
    EXPECT_EQ(rz.TotalNaoTributado, valorEsc("0.5"));
    EXPECT_EQ(rz.GrandeTotal, valorEsc("9876.54"));
    ASSERT_EQ(rz.AliquotasICMS().size(), 1u);
    EXPECT_EQ(rz.AliquotasICMS().at(0)->Total, valorEsc("50"));
    EXPECT_FALSE(texto.isEmpty());
}

TEST_F(EscECFFixture, BematechQueRespondeOutraReducaoLeAMemoriaFiscal)
{
    ativa(QStringLiteral("BEMATECH"));
    imp().Sempre(QStringLiteral("26:1|4"), {"4", "12"});
    imp().Sempre(QStringLiteral("26:5|0"), {"01", "T", "1800", "0"});
    imp().Sempre(QStringLiteral("26:8|0"), {"05032026", "0", "100", "987654"});
    // The register answers CRZ 11 while 12 was asked, so for BEMATECH the driver reads the fiscal
    // memory instead.
    imp().Responde(QStringLiteral("26:17|12"), {"11", "04032026"});
    // The rate line is written with the locale's decimal point, so it parses on any test machine.
    const QString sep = QLocale().decimalPoint();
    const QString linhas = QStringLiteral("LEITURA DA MEMORIA FISCAL\r\n")
                           + QStringLiteral("CRZ   CRO   COO       DATA\r\n")
                           + QStringLiteral("0012       002  000000150  05/03/2026\r\n")
                           + QStringLiteral("CFC    VENDA BRUTA\r\n")
                           + QStringLiteral("000003 1.234,56\r\n")
                           + QStringLiteral("DT=            1,00     AT=            2,00     \r\n")
                           + QStringLiteral("T18") + sep + QStringLiteral("00%=       10,00     F1=            3,00     \r\n")
                           + QString(40, u'-') + QStringLiteral("\r\nDT=          99,00\r\n");
    imp().Responde(QStringLiteral("22"), {linhas});
    ecf->DadosUltimaReducaoZ();
    // The reading asks for the CRZ range 12 to 12.
    EXPECT_TRUE(imp().Comandos.contains(QStringLiteral("22|1|1|2|12|12")));
    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    EXPECT_EQ(rz.NumCRZ, 12);
    EXPECT_EQ(rz.NumCRO, 2);
    EXPECT_EQ(rz.NumCOO, 150);
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 5));
    EXPECT_EQ(rz.NumCFC, 3);
    EXPECT_EQ(rz.VendaBruta, valorEsc("1234.56"));
    // DT, AT and F1 become the discounts, surcharges and substitution total; T18 at 10,00 becomes
    // the single ICMS total.
    EXPECT_EQ(rz.TotalDescontos, valorEsc("1"));
    EXPECT_EQ(rz.TotalAcrescimos, valorEsc("2"));
    EXPECT_EQ(rz.TotalSubstituicaoTributaria, valorEsc("3"));
    ASSERT_EQ(rz.AliquotasICMS().size(), 1u);
    EXPECT_EQ(rz.AliquotasICMS().at(0)->Total, valorEsc("10"));
    // The grand total still comes from "8|0", not from the printed text.
    EXPECT_EQ(rz.GrandeTotal, valorEsc("9876.54"));
}

TEST_F(EscECFFixture, ContadoresEpsonDoRegistro9930)
{
    ativa(QStringLiteral("EPSON"));
    imp().Sempre(QStringLiteral("26:1|4"), {"4", "7"});
    imp().Sempre(QStringLiteral("26:5|0"), QStringList());
    imp().Responde(QStringLiteral("26:17|7"), {"7", "05032026", "05032026233000", "1", "1", "2", "", "0"});
    // Counts at fields 4, 5, 7 and 9 all 0: NumGNF at 11, GrandeTotal at 22;
    // then the non-taxed names from 41 (one entry) and the service ones at 44 (none).
    QStringList p(60, QStringLiteral("0"));
    // The index 11 sets NumGNF. Position 14 gives NumCCF.
    p[11] = QStringLiteral("31");
    p[14] = QStringLiteral("41");
    // 123456 in cents is the grand total 1234.56.
    p[22] = QStringLiteral("123456");
    // Field 41 holds the count of non-taxed entries. Here it is one entry, N1 with 250, so 2.5.
    p[41] = QStringLiteral("1");
    p[42] = QStringLiteral("N1");
    p[43] = QStringLiteral("250");
    // For EPSON the counters come from register 30 of the same Z, asked as "99|30&7".
    imp().Responde(QStringLiteral("26:99|30&7"), p);
    ecf->DadosUltimaReducaoZ();
    EXPECT_EQ(ecf->DadosRZ.NumGNF, 31);
    EXPECT_EQ(ecf->DadosRZ.NumCCF, 41);
    EXPECT_EQ(ecf->DadosRZ.GrandeTotal, valorEsc("1234.56"));
    EXPECT_EQ(ecf->DadosRZ.TotalNaoTributado, valorEsc("2.5"));
}

TEST_F(EscECFFixture, LeituraMemoriaFiscalSerialEmLinhas)
{
    ativa(QStringLiteral("X"));
    // The text arrives in two blocks that split "LINHA 2" at the block edge. The driver joins the
    // blocks before it breaks the text into lines.
    imp().Responde(QStringLiteral("22"), respostaEmBlocos({"LINHA 1\r\nLIN|", "HA 2\r\nFIM|"}));
    // The old content of the list must be replaced, not appended to.
    QStringList linhas{QStringLiteral("antiga")};
    ecf->LeituraMemoriaFiscalSerial(3, 5, linhas, true);
    EXPECT_EQ(imp().Comandos.value(0), QStringLiteral("22|1|2|2|3|5"));
    // CR LF ends each line, and the trailing separators are dropped.
    EXPECT_EQ(linhas, QStringList({"LINHA 1", "LINHA 2", "FIM"}));
    limpa();
    // The same reading by dates sends them as ddMMyyyy.
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 1, 2), QTime()), QDateTime(QDate(2026, 1, 31), QTime()), false);
    EXPECT_EQ(imp().Comandos.value(0), QStringLiteral("22|0|1|1|02012026|31012026"));
}

// ---- The maker's driver borrows the device ----

class ArquivoFabricante : public EscECFFixture
{
protected:
    void SetUp() override
    {
        EscECFFixture::SetUp();
        // The test library is linked into the temporary folder under the maker's library name,
        // where the driver will look for it through PastaDLL.
        ASSERT_TRUE(QFile::link(QStringLiteral(KV_TEST_INTERFACE_EPSON),
                                pasta.path() + QStringLiteral("/InterfaceEpson.dll")));
        // The recording and the set results live in the loaded library, so the test resets them
        // through the same library before each case.
        limpaLib = m_lib.Rotina<void (*)()>("Teste_Limpa");
        resultado = m_lib.Rotina<void (*)(const char *, int)>("Teste_Resultado");
        limpaLib();
        // The current folder is the temporary one while the test runs, and TearDown moves away
        // from it again.
        QDir::setCurrent(pasta.path());
    }
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }
    void prepara()
    {
        ecf->PastaDLL = pasta.path();
        imp().Baud = 19200;
        imp().Parity = pEven;
        // Sempre rather than Responde, because the driver reads the identification again when it
        // takes the device back.
        imp().Sempre(QStringLiteral("26:15|0"),
                     {"EPSON", "TM-T900F", "", "", "1", "", "", "", "", "", "", "2", "3", "01.00.00"});
        imp().Sempre(QStringLiteral("26:4|2"), {"4", "100000"});
        ecf->Ativar();
        // ASSERT inside a helper returns only from prepara, so the test goes on after a failure.
        ASSERT_TRUE(ecf->Ativo());
    }
    void confere()
    {
        // After the maker's library has used the port, the device must be back on COM1 with the
        // same speed and parity. The driver must be active and hold no saved port.
        EXPECT_EQ(imp().Porta(), QStringLiteral("COM1"));
        EXPECT_EQ(imp().Baud, 19200);
        EXPECT_EQ(imp().Parity, pEven);
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_TRUE(ecf->PortaSalva.isEmpty());
    }

    // The library is loaded by its build path, the same file the link above points to.
    kv::BibliotecaDinamica m_lib{QString(), QStringLiteral(KV_TEST_INTERFACE_EPSON)};
    void (*limpaLib)() = nullptr;
    void (*resultado)(const char *, int) = nullptr;
};

TEST_F(ArquivoFabricante, EpsonGeraOArquivoEDevolveADevice)
{
    prepara();
    const QString arquivo = pasta.path() + QStringLiteral("/espelho.txt");
    ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 5), QTime()), arquivo, {});
    EXPECT_TRUE(QFile::exists(arquivo));
    confere();
    // Activated again: the identification read anew.
    EXPECT_EQ(imp().Comandos.count(QStringLiteral("26|15|0")), 2);
}

TEST_F(ArquivoFabricante, ErroDoFabricanteDepoisDaDeviceDevolvida)
{
    prepara();
    // The maker's routine answers 7, and the driver turns it into the error below.
    resultado("EPSON_Obter_Dados_MF_MFD", 7);
    QString erro;
    try {
        ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 5), QTime()),
                            pasta.path() + QStringLiteral("/espelho.txt"), {});
    } catch (const std::exception &e) {
        erro = MensagemDeECF(e);
        // Checked inside the catch: the device is already returned when the error surfaces.
        confere();
    }
    EXPECT_EQ(erro, QStringLiteral("Erro ao executar EPSON_Obter_Dados_MF_MFD.\r\nCod.: 7"));

    // Without a known maker: the base's unsupported error, nothing lent.
    ecf->NomeFabricante = QStringLiteral("OUTRA");
    EXPECT_TRUE(erroDe([&] { ecf->ArquivoMF_Binario_DLL(QStringLiteral("x.bin")); })
                    .contains(QStringLiteral("ArquivoMF_Binario_DLL")));
    // No device was lent, so the driver stays active.
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(EscECFFixture, DarumaEmprestadoFicaEm115200)
{
    const QString biblioteca = pasta.path() + QStringLiteral("/DarumaFrameWork.dll");
    // The test Daruma library is copied, not linked, under the name the driver loads from
    // PastaDLL.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DARUMA_FRAMEWORK), biblioteca));
    kv::BibliotecaDinamica lib(QString(), biblioteca);
    lib.Rotina<void (*)()>("kvDarumaTeste_Limpa")();
    ecf->PastaDLL = pasta.path();
    imp().Sempre(QStringLiteral("26:15|0"), {"DARUMA", "FS700", "", "", "1", "", "", "", "", "", "", "2", "3", "1"});
    ecf->Ativar();
    // The baud rate is 9600 at activation. It becomes 115200 after the Daruma library has used the
    // port, as checked below.
    ASSERT_EQ(imp().Baud, 9600);
    const QString arquivo = pasta.path() + QStringLiteral("/espelho.txt");
    ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 5), QTime()), arquivo, {});
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(imp().Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(imp().Baud, 115200);
    EXPECT_TRUE(ecf->Ativo());
}

} // namespace
