// The Epson driver through the maker's library (a stand-in built from our
// own source that records every call): commands on a library port, the
// memory files with their mappings and messages, cheque positions, and the
// formatting and barcode tags.
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/epson/tests/ApoioEpson.h"
#include "platform/util/BibliotecaDinamica.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv::test;

namespace {

// The stand-in library and its test controls (the same loaded copy the
// driver uses).
class BibliotecaTeste
{
public:
    // Loads the library at the path set in KV_TEST_INTERFACE_EPSON and binds its five Teste_
    // controls by name. It then calls limpa, so each fixture starts with an empty call record, no
    // results set, an empty answer queue and file writing on. The driver loads the same file, so
    // these controls act on the very state its calls see.
    BibliotecaTeste()
        : m_lib(pasta(), arquivo())
    {
        limpa = m_lib.Rotina<void (*)()>("Teste_Limpa");
        resultado = m_lib.Rotina<void (*)(const char *, int)>("Teste_Resultado");
        resposta = m_lib.Rotina<void (*)(const char *, const char *)>("Teste_Resposta");
        geraArquivos = m_lib.Rotina<void (*)(int)>("Teste_GeraArquivos");
        registro = m_lib.Rotina<const char *(*)()>("Teste_Registro");
        limpa();
    }
    // pasta and arquivo split that one path into folder and file name, the two parts the driver
    // takes as PastaDLL and ArquivoDLL.
    static QString pasta() { return QFileInfo(QStringLiteral(KV_TEST_INTERFACE_EPSON)).absolutePath(); }
    static QString arquivo() { return QFileInfo(QStringLiteral(KV_TEST_INTERFACE_EPSON)).fileName(); }
    // One entry per recorded call; SkipEmptyParts drops the piece after the record's trailing
    // newline, so an empty record gives an empty list.
    QStringList Chamadas() const
    {
        return QString::fromLatin1(registro()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Null until the constructor binds them, so no control may be called before construction ends.
    void (*limpa)() = nullptr;
    void (*resultado)(const char *, int) = nullptr;
    void (*resposta)(const char *, const char *) = nullptr;
    void (*geraArquivos)(int) = nullptr;
    const char *(*registro)() = nullptr;

private:
    // Members initialise before the constructor body runs, so the library is loaded before any
    // entry point is looked up, and it stays loaded as long as this object lives.
    kv::BibliotecaDinamica m_lib;
};

// The same status text the library returns when its queue is empty; queuing it gives a chosen
// answer with the status left as in the idle case.
constexpr const char *kStatusLivre = "000000000000C0000000";

class BibliotecaEpson : public EpsonFixture
{
protected:
    // Runs after the base fixture has built the driver. It points the driver at the library and
    // makes the temporary folder current; the tests then expect the driver's file prefixes under
    // that folder.
    void SetUp() override
    {
        EpsonFixture::SetUp();
        ecf->PastaDLL = BibliotecaTeste::pasta();
        ecf->ArquivoDLL = BibliotecaTeste::arquivo();
        // The test stops here if the temporary folder could not be made, before anything is
        // written.
        ASSERT_TRUE(pasta.isValid());
        QDir::setCurrent(pasta.path());
    }
    // Leaves the temporary folder before the fixture's destructor deletes it.
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }

    QString caminho(const char *nome) const { return pasta.path() + u'/' + QString::fromLatin1(nome); }
    // ASSERT_TRUE inside a void helper returns only from the helper: a failed open is recorded as
    // a failure, nothing is written, and the test goes on.
    static void escreve(const QString &arquivo, const QByteArray &conteudo)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // A file that cannot be opened reads as "<sem arquivo>", so it never matches the expected
    // contents the way an empty result might.
    static QByteArray le(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

    // Built with the fixture, before SetUp, so each test starts with the library's record and
    // queues cleared.
    BibliotecaTeste dll;
    QTemporaryDir pasta;
};

TEST_F(BibliotecaEpson, CommandsGoThroughTheLibraryOnALibraryPort)
{
    // A port named DLL3 makes activation use the library and open its port 3 at 38400, as the
    // first recorded call shows.
    imp().SetPorta(QStringLiteral("DLL3"));
    // The queued answers are used in order, one per activation command: columns, decimals and
    // cheque unit, the 090A flags, then the model text, whose FBIII sets IsFBIII.
    dll.resposta(kStatusLivre, "48");
    dll.resposta(kStatusLivre, "3|2");
    dll.resposta(kStatusLivre, "||||N||||||||||N");
    dll.resposta(kStatusLivre, "EP0100|MFD01||TM-T88 FBIII||01.00");
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_TRUE(ecf->UsandoDLL);
    EXPECT_TRUE(ecf->IsFBIII);
    EXPECT_EQ(ecf->PaginaDeCodigo, 852);
    // Each command reaches the library as code and extension joined by "|".
    EXPECT_EQ(dll.Chamadas(), QStringList({QStringLiteral("EPSON_Serial_Abrir_Porta(38400,3)"),
                                           QStringLiteral("EPSON_Config_Habilita_EAD(0)"),
                                           QStringLiteral("EPSON_Send_From_FileEXX(0905|0000)"),
                                           QStringLiteral("EPSON_Send_From_FileEXX(0585|0000)"),
                                           QStringLiteral("EPSON_Send_From_FileEXX(090A|0000)"),
                                           QStringLiteral("EPSON_Send_From_FileEXX(0402|0000)")}));
    // Nothing went to the in-memory printer: on a library port every command takes the library
    // path.
    EXPECT_TRUE(imp().Enviado.isEmpty());

    // Parameters unescaped, "|" inside one as "/"; the status words and
    // the fields of the answer.
    dll.limpa();
    // The answer text is split on "|" into Params; the two status values expected below are what
    // the driver reads from this status text.
    dll.resposta("000000000A40C0010000", "12|00|x");
    // Each 0x1C separator becomes "|", and the "|" inside the value "1|2" becomes "/" so it can't
    // split a field.
    ecf->EnviaComando(QStringLiteral("0A05") + QChar(0x1C) + QStringLiteral("0000") + QChar(0x1C)
                      + QStringLiteral("1|2") + QChar(0x1C) + QChar(0x1C));
    EXPECT_EQ(dll.Chamadas(), QStringList{QStringLiteral("EPSON_Send_From_FileEXX(0A05|0000|1/2||)")});
    EXPECT_EQ(ecf->Resposta.StatusImpressora, 0xA4);
    EXPECT_EQ(ecf->Resposta.StatusFiscal, 0xC001);
    EXPECT_EQ(ecf->Resposta.Params, QStringList({QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("x")}));

    // A return code of the printer, and the library's own failure.
    dll.resposta("000000000000C000FFFF", "");
    // The printer's return code FFFF is unknown to the driver and comes back in the error as "Erro
    // desconhecido".
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QStringLiteral("0001")); }),
              QStringLiteral("Erro retornado pela Impressora: Epson\r\n\r\nErro: FFFF - Erro desconhecido."));
    // A nonzero result from the send call gives the generic send error, not a printer code, even
    // though a status is queued.
    dll.resultado("EPSON_Send_From_FileEXX", 1);
    dll.resposta("00000001000000000000", "");
    EXPECT_EQ(erroDe([&] { ecf->EnviaComando(QStringLiteral("0001")); }),
              QStringLiteral("Erro ao enviar comandos para a Impressora Epson "));

    dll.limpa();
    // Deactivation makes one library call, closing the port.
    ecf->Desativar();
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(dll.Chamadas(), QStringList{QStringLiteral("EPSON_Serial_Fechar_Porta()")});
}

// The file is loaded at activation. A missing one fails on the entry point
// EPSON_Obter_Dados_MF_MFD, the message names InterfaceEpson.dll, and the driver stays inactive.
TEST_F(BibliotecaEpson, MissingLibraryOrPortFailure)
{
    imp().SetPorta(QStringLiteral("DLL"));
    ecf->ArquivoDLL = QStringLiteral("NaoExiste.dll");
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("Erro ao carregar a função:EPSON_Obter_Dados_MF_MFD de: InterfaceEpson.dll"));
    EXPECT_FALSE(ecf->Ativo());

    // novo builds a new driver, so the library folder and file set in SetUp must be given again.
    novo();
    ecf->PastaDLL = BibliotecaTeste::pasta();
    ecf->ArquivoDLL = BibliotecaTeste::arquivo();
    imp().SetPorta(QStringLiteral("DLL"));
    // Opening the port returns 5: the error carries that code and the call with its arguments,
    // port 0 for a bare "DLL".
    dll.resultado("EPSON_Serial_Abrir_Porta", 5);
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("Erro: 5 ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(38400, 0)"));
    EXPECT_FALSE(ecf->Ativo());
}

TEST(MapeamentosEpson, DocumentsPurposesAndPaths)
{
    // An empty list and {18} both give 0xFFFF and {0,2} gives 3. {18,2} gives 1, so 18 beside
    // another kind is not the all-documents case, and {5,9} gives 0. The streamed size names the
    // failing row.
    const std::pair<TRURoECFTiposDocumento, int> documentos[] = {
        {{}, 0xFFFF},  {{18}, 0xFFFF}, {{0, 2}, 3}, {{2, 0, 17, 1, 16, 6, 11, 12}, 255},
        {{18, 2}, 1},  {{5, 9}, 0},
    };
    for (const auto &[tipos, mascara] : documentos)
        EXPECT_EQ(TRURoECFEpson::DocumentosEpson(tipos), mascara) << tipos.size();

    // Rows are purpose, library purpose and parameter; in these rows only purposes 7 and 8 carry a
    // nonzero parameter (127 and 256).
    const int finalidades[][3] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 3, 0}, {4, 3, 0},
                                  {5, 2, 0}, {6, 11, 0}, {7, 3, 127}, {8, 3, 256}};
    for (const auto &f : finalidades) {
        EXPECT_EQ(TRURoECFEpson::FinalidadeEpson(f[0]), f[1]) << f[0];
        EXPECT_EQ(TRURoECFEpson::ParametroEpson(f[0]), f[2]) << f[0];
    }

    // Single backslashes are doubled, pairs already doubled stay as they are, and paths without
    // backslashes are unchanged.
    EXPECT_EQ(TRURoECFEpson::DuplicaBarras(QStringLiteral("C:\\mfd\\a.txt")), QStringLiteral("C:\\\\mfd\\\\a.txt"));
    EXPECT_EQ(TRURoECFEpson::DuplicaBarras(QStringLiteral("C:\\\\mfd\\\\a.txt")), QStringLiteral("C:\\\\mfd\\\\a.txt"));
    EXPECT_EQ(TRURoECFEpson::DuplicaBarras(QStringLiteral("/tmp/a.txt")), QStringLiteral("/tmp/a.txt"));
}

TEST_F(BibliotecaEpson, MemoryFilesThroughTheLibrary)
{
    ativa();
    const QString destino = caminho("espelho.txt");
    // Old RURo files exist beforehand; afterwards the _CTP one is gone and _ESP holds the
    // library's output, so old outputs are removed before the library is called.
    escreve(caminho("RURo_ESP.txt"), "ANTIGO");
    escreve(caminho("RURo_CTP.txt"), "ANTIGO");
    imp().Responde("0402", {"EP0100", "MFD01", "", "TM-T81 FBII"});
    // Dates are sent as ddmmyyyy (1 March 2026 gives "01032026"). Documents {0,2} give mask 3, and
    // the mirror sends library purpose 0, which is what makes the library write _ESP.txt.
    ecf->EspelhoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 15), QTime()), destino,
                        {0, 2});
    const QString prefixo = pasta.path() + QStringLiteral("/RURo");
    EXPECT_EQ(dll.Chamadas(),
              QStringList({QStringLiteral("EPSON_Serial_Abrir_Porta(38400,1)"), QStringLiteral("EPSON_Config_Habilita_EAD(0)"),
                           QStringLiteral("EPSON_Obter_Dados_MF_MFD(01032026,15032026,0,3,0,0,%1)").arg(prefixo),
                           QStringLiteral("EPSON_Serial_Fechar_Porta()")}));
    EXPECT_EQ(le(destino), QByteArray("ARQUIVO DE TESTE\n"));
    EXPECT_FALSE(QFileInfo::exists(caminho("RURo_CTP.txt")));  // old files deleted first
    // After the one library session the driver is back on its serial port, and only the model
    // query 0402 reached the in-memory printer.
    EXPECT_TRUE(ecf->Ativo());  // the serial driver active again
    EXPECT_FALSE(ecf->UsandoDLL);
    EXPECT_EQ(imp().Comandos, QStringList{QStringLiteral("0402 0000")});

    // By counter with the COO kind: refused before any file is touched.
    dll.limpa();
    escreve(caminho("RURo_CTP.txt"), "ANTIGO");
    // Range kind 0 with counters is refused before the library is opened or the old _CTP file is
    // removed.
    EXPECT_EQ(erroDe([&] { ecf->ArquivoMFD_DLL(1, 12, caminho("ato.txt"), {}, 0, 0); }),
              QStringLiteral("Função não suportada pelo modelo de ECF utilizado"));
    EXPECT_TRUE(dll.Chamadas().isEmpty());
    EXPECT_EQ(le(caminho("RURo_CTP.txt")), QByteArray("ANTIGO"));

    // By reductions: four digits, range kind 1, the purpose's codes.
    imp().Responde("0402", {"EP0100", "MFD01", "", "TM-T81 FBII"});
    // Kind 1 sends the counters as four digits (1 gives "0001") with range kind 1. Purpose 5 maps
    // to 2 as in the table, so the library writes the _CTP file that is copied to ato.txt.
    ecf->ArquivoMFD_DLL(1, 12, caminho("ato.txt"), {}, 5, 1);
    EXPECT_EQ(dll.Chamadas().value(2),
              QStringLiteral("EPSON_Obter_Dados_MF_MFD(0001,0012,1,0,2,0,%1)").arg(prefixo));
    EXPECT_EQ(le(caminho("ato.txt")), QByteArray("ARQUIVO DE TESTE\n"));
}

TEST_F(BibliotecaEpson, LibraryFailuresNameTheEntryPointAndTheFile)
{
    ativa();
    // Result 7 from the binary MF call gives an error naming the entry point and the code. The
    // library port is still closed last and the serial driver is active again.
    dll.resultado("EPSON_Obter_Arquivo_Binario_MF", 7);
    imp().Responde("0402", {"EP0100", "MFD01", "", "TM-T81 FBII"});
    EXPECT_EQ(erroDe([&] { ecf->ArquivoMF_Binario_DLL(caminho("mf.bin")); }),
              QStringLiteral("Erro ao executar EPSON_Obter_Arquivo_Binario_MF.\r\nCod.: 7"));
    EXPECT_EQ(dll.Chamadas().last(), QStringLiteral("EPSON_Serial_Fechar_Porta()"));
    EXPECT_TRUE(ecf->Ativo());

    dll.limpa();
    // With file writing off, the library reports success but writes nothing; the driver then
    // fails, naming the _ESP file it expected.
    dll.geraArquivos(0);
    imp().Responde("0402", {"EP0100", "MFD01", "", "TM-T81 FBII"});
    EXPECT_EQ(erroDe([&] { ecf->EspelhoMFD_DLL(10, 20, caminho("esp.txt"), {18}); }),
              QStringLiteral("Erro na execução de EPSON_Obter_Dados_MF_MFD.\r\nArquivo: \"%1/RURo_ESP.txt\" não gerado")
                  .arg(pasta.path()));
    // Integer bounds 10 and 20 go out as six digits with range kind 2, and documents {18} as
    // 65535, the 0xFFFF of the table.
    EXPECT_EQ(dll.Chamadas().value(2),
              QStringLiteral("EPSON_Obter_Dados_MF_MFD(000010,000020,2,65535,0,0,%1/RURo)").arg(pasta.path()));

    dll.limpa();
    imp().Responde("0402", {"EP0100", "MFD01", "", "TM-T81 FBII"});
    // The MF file is named MF.bin in the folder of the MFD destination, and both paths go to the
    // library.
    ecf->ArquivoMFD_Binario_DLL(1, caminho("mfd.bin"), QStringLiteral("01032026"), QStringLiteral("02032026"));
    EXPECT_EQ(dll.Chamadas().value(2), QStringLiteral("EPSON_Obter_Arquivos_Binarios(01032026,02032026,0,%1,%2)")
                                           .arg(caminho("MF.bin"), caminho("mfd.bin")));
    EXPECT_TRUE(QFileInfo::exists(caminho("mfd.bin")));
}

TEST_F(BibliotecaEpson, ChequePrintingAndCMC7Reading)
{
    const QStringList padrao = QStringLiteral("840,290,500,330,14,19,37,840,476,240,150,840,205,840,247").split(u',');
    // Without poscheque.dat in the current folder, the built-in fifteen positions are used.
    EXPECT_EQ(ecf->PosicoesCheque(QStringLiteral("1")), padrao);  // no file
    escreve(caminho("poscheque.dat"),
            "000=100,101,102,103,10,11,12,104,105,106,107,108,109,110,111\n"
            "001=200,201,202,203,20,21,22,204,205,206,207,208,209,210,211\n");
    // " 1" finds the line of bank 001, so the bank text is matched as a three-digit number.
    EXPECT_EQ(ecf->PosicoesCheque(QStringLiteral(" 1")).mid(0, 5),
              QStringList({QStringLiteral("200"), QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
                           QStringLiteral("20")}));
    EXPECT_EQ(ecf->PosicoesCheque(QStringLiteral("341")).value(14), QStringLiteral("111"));

    // The cheque: the positions split between the two commands.
    ativa();
    // Answers are consumed in command order: the date from 0502, the two position commands, the
    // print command, then two status polls.
    imp().Responde("0502", {"15032026", "102030"});
    imp().Responde("EE18", {});
    imp().Responde("EE1A", {});
    imp().Responde("EE10", {});
    imp().Responde("0001", {}, 0, 0xC000, 0x0200);
    imp().Responde("0001", {}, 0, 0xC000, 0x0000);
    ecf->ImprimeCheque(QStringLiteral("001"), valorEpson("150.5"), QStringLiteral("FORNECEDOR"), QStringLiteral("LONDRINA"),
                       QDateTime(QDate(2026, 3, 15), QTime()), QStringLiteral("OBS"));
    // Of bank 001's fifteen positions, the first nine (200 to 205) go to EE1A and the last six
    // (206 to 211) to EE18. 150.5 goes out as 15050 and the date as 15032026.
    EXPECT_EQ(imp().Comandos,
              QStringList({QStringLiteral("0502 0000"), QStringLiteral("EE18 0000 01|206|207|208|209|210|211"),
                           QStringLiteral("EE1A 0001 01|200|201|202|203|20|21|22|204|205"),
                           QStringLiteral("EE10 0000 01|15050|FORNECEDOR|LONDRINA|OBS||15032026"),
                           QStringLiteral("0001 0000"), QStringLiteral("0001 0000")}));

    // The CMC7 line: the reader polled while busy, until its bit 4 says done.
    imp().Comandos.clear();
    imp().Responde("0721", {});
    // 0x0600 has bit 4 (0x10) clear, so the reader is polled again; 0x0610 sets it and the line is
    // fetched with 0724.
    imp().Responde("0001", {}, 0, 0xC000, 0x0600);
    imp().Responde("0001", {}, 0, 0xC000, 0x0610);
    imp().Responde("0724", {"<00123456<7890123456>123456789012:"});
    imp().Responde("0722", {});
    EXPECT_EQ(ecf->LeCMC7(), QStringLiteral("<00123456<7890123456>123456789012:"));
    EXPECT_EQ(imp().Comandos, QStringList({QStringLiteral("0721 0000 1|N|N"), QStringLiteral("0001 0000"),
                                           QStringLiteral("0001 0000"), QStringLiteral("0724 0000"),
                                           QStringLiteral("0722 0000")}));
}

TEST(TagsEpson, FormattingStateIsSharedAcrossCalls)
{
    ComponenteTeste comp;
    TRURoECFEpson ecf(&comp);
    comp.driver = &ecf;
    comp.device->SetPorta(QStringLiteral("DLL"));
    // The formatting state is held outside the driver, shared by the free function and the member;
    // it is reset first so earlier tests don't change these results.
    ReiniciaTagsEpson();
    const QString esc(QChar(0x1B));
    EXPECT_EQ(TraduzirTagEpson(QStringLiteral("<n>"), &ecf), esc + QChar(0x01));
    EXPECT_EQ(TraduzirTagEpson(QStringLiteral("<e>"), &ecf), esc + QChar(0x05));
    // An unknown tag gives an empty string.
    EXPECT_EQ(TraduzirTagEpson(QStringLiteral("<x>"), &ecf), QString());
    EXPECT_EQ(ecf.TraduzirTag(QStringLiteral("</n>")), esc + QChar(0x04));
    EXPECT_EQ(ecf.TraduzirTag(QStringLiteral("</e>")), esc + QChar(0x20));  // nothing on, library port
    EXPECT_EQ(ecf.TraduzirTag(QStringLiteral("<s>")), esc + QChar(0x02));
    // The closing code depends on the port as well as on the state: on COM1, </s> gives ESC 0x00.
    comp.device->SetPorta(QStringLiteral("COM1"));
    EXPECT_EQ(ecf.TraduzirTag(QStringLiteral("</s>")), esc + QChar(0x00));
}

TEST(TagsEpson, BarcodesAndQRCodes)
{
    ComponenteTeste comp;
    TRURoECFEpson ecf(&comp);
    comp.driver = &ecf;
    const QString esc(QChar(0x1B));
    EXPECT_EQ(ecf.TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("789")),
              esc + QChar(0x80) + u'C' + QChar(32) + QChar(2) + u'2' + u'0' + QStringLiteral("789"));
    // <b> is not a block tag here, so the content passes through unchanged.
    EXPECT_EQ(ecf.TraduzirTagBloco(QStringLiteral("<b>"), QStringLiteral("789")), QStringLiteral("789"));

    const QString conteudo(300, u'A');
    const QString qr = ecf.TraduzirTagBloco(QStringLiteral("<qrcode>"), conteudo);
    // 300 is 0x012C, and it appears in the header as 0x2C then 0x01, low byte first.
    EXPECT_EQ(qr.left(8), esc + QChar(0x40) + QChar(0xB1) + QChar(0x2C) + QChar(0x01) + u'2' + QChar(0x03) + u'0');
    EXPECT_EQ(qr.mid(8), conteudo);

    // The EscECF driver's code 128: "{B" before the content, NUL after,
    // with the component's barcode settings.
    kv::RegistraDriverECF(ecfEscECF, [](TRURoComponent *dono) { return std::make_unique<DriverTeste>(dono); });
    {
        TRURoECF componente;
        componente.SetModelo(ecfEscECF);
        componente.ConfigBarras.Altura = 300;
        componente.ConfigBarras.LarguraLinha = 9;
        componente.ConfigBarras.MostrarCodigo = false;
        EXPECT_EQ(TraduzirTagBlocoEpson(QStringLiteral("<code128>"), QStringLiteral("123"), &componente.Driver()),
                  esc + QChar(0x80) + u'I' + QChar(255) + QChar(6) + u'0' + u'0' + QStringLiteral("{B123") + QChar(0));
    }
    kv::RegistraDriverECF(ecfEscECF, nullptr);
}

} // namespace
