// The USB receipt-printer hooks over stand-ins of the two makers' libraries,
// copied into the program's folder under the libraries' own names.
#include "core/PastaPrograma.h"
#include "ecf/paf/TRURoPosPrinterHook.h"
#include "platform/util/BibliotecaDinamica.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each test gets its own temporary folder and sets it as the program folder, so the hooks load the
// libraries that instala copies there. TearDown clears the setting, so no later test reaches a
// folder that has already been removed.
class HooksImpressoraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder; without this check the test would go on
        // with an unusable path.
        ASSERT_TRUE(pasta.isValid());
        kv::DefinePastaPrograma(pasta.path());
    }
    void TearDown() override { kv::DefinePastaPrograma(QString()); }

    // Puts the stand-in in place and opens it for the test's own calls (the
    // hook's load of the same file reaches the same library).
    void instala(const char *origem, const QString &nome)
    {
        const QString destino = QDir(pasta.path()).filePath(nome);
        // QFile::copy will not overwrite an existing file, but every test starts with a new empty
        // folder, so this copy is always the first one there.
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(origem), destino));
        // The handle stays open for the whole test, so the test's "Teste" calls and the hook's own
        // calls reach the same static state in the library.
        teste = std::make_unique<kv::BibliotecaDinamica>(pasta.path(), nome);
    }
    template <class Fn>
    Fn f(const char *nome)
    {
        // Fn must match the C signature of the exported entry point. For example,
        // TesteHprtReinicia is void(int, int), so it is fetched as void (*)(int, int).
        return teste->Rotina<Fn>(nome);
    }
    // Returns the message of an ERURoException, or an empty string when nothing was thrown.
    // Comparing the result with the expected text therefore also fails when the call does not
    // throw. Any other exception type passes through and fails the test.
    static QString erro(const std::function<void()> &operacao)
    {
        try {
            operacao();
        } catch (const ERURoException &e) {
            return e.message();
        }
        return QString();
    }

    QTemporaryDir pasta;
    std::unique_ptr<kv::BibliotecaDinamica> teste;
};

TEST_F(HooksImpressoraTest, PortNamesAndSendingBeforeOpening)
{
    instala(KV_TEST_HPRT_PRINTER, QStringLiteral("HprtPrinter.dll"));
    // Zero results make both PrtPrinterCreatorW and PrtPortOpenW succeed, and all kept data is
    // cleared.
    f<void (*)(int, int)>("TesteHprtReinicia")(0, 0);
    TElginUSBPrinter elgin;
    // Before Inicializar, sending reports that there is no connection and opening reports that the
    // hook is not initialised; neither call sets Conectada or Porta.
    EXPECT_EQ(erro([&] { elgin.EnviarDados("x"); }), QStringLiteral("Não conectado a impressora ELGIN"));
    EXPECT_EQ(erro([&] { elgin.Abrir(QStringLiteral("USB")); }), QStringLiteral("TElginUSBPrinter não foi inicializada"));
    EXPECT_FALSE(elgin.Conectada);
    EXPECT_EQ(elgin.Porta, QString());

    elgin.Inicializar();
    // Inicializar passes a model name to PrtPrinterCreatorW, and the library keeps it in narrowed
    // form as "i7".
    EXPECT_EQ(QString::fromLatin1(f<const char *(*)()>("TesteHprtModelo")()), QStringLiteral("i7"));
    struct Caso {
        QString porta;
        QString esperada;
    };
    // "usb001", "DLL" and "dll:Elgin" all reach PrtPortOpenW as "USB", while a serial name such as
    // "COM1" is passed on unchanged.
    const Caso casos[] = {
        {QStringLiteral("usb001"), QStringLiteral("USB")},
        {QStringLiteral("DLL"), QStringLiteral("USB")},
        {QStringLiteral("dll:Elgin"), QStringLiteral("USB")},
        {QStringLiteral("COM1"), QStringLiteral("COM1")},
    };
    for (const Caso &c : casos) {
        elgin.Abrir(c.porta);
        EXPECT_EQ(elgin.Porta, c.esperada) << c.porta.toStdString();
        EXPECT_EQ(QString::fromLatin1(f<const char *(*)()>("TesteHprtPorta")()), c.esperada);
        // Closing after each case makes every Abrir start from a closed port.
        elgin.Fechar();
        EXPECT_FALSE(elgin.Conectada);
    }
}

TEST_F(HooksImpressoraTest, ElginSendsAndReadsThroughDirectIOAndReportsLibraryFailures)
{
    instala(KV_TEST_HPRT_PRINTER, QStringLiteral("HprtPrinter.dll"));
    f<void (*)(int, int)>("TesteHprtReinicia")(0, 0);
    {
        TElginUSBPrinter elgin;
        EXPECT_TRUE(elgin.DLLDisponivel());
        elgin.Inicializar();
        elgin.Abrir(QStringLiteral("USB"));
        elgin.EnviarDados(QByteArray("\x1b@TESTE", 7));
        unsigned char enviado[64];
        // Reads back the bytes that reached PrtDirectIO; the 64-byte buffer holds the seven bytes
        // that were sent.
        const unsigned int n = f<unsigned int (*)(unsigned char *, unsigned int)>("TesteHprtEnviado")(enviado, 64);
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(enviado), static_cast<int>(n)), QByteArray("\x1b@TESTE", 7));
        // The queued answer contains a zero byte, so LerDados must keep the length and not stop at
        // the NUL. The library hands the answer out once and then clears it.
        f<void (*)(const unsigned char *, unsigned int)>("TesteHprtResposta")(
            reinterpret_cast<const unsigned char *>("\x12\x00"), 2);
        QByteArray lido;
        elgin.LerDados(lido);
        EXPECT_EQ(lido, QByteArray("\x12\x00", 2));
    }
    // The destructor closed the port.
    EXPECT_EQ(f<int (*)()>("TesteHprtPortaAberta")(), 0);

    // PrtPrinterCreatorW returns -3, and the hook puts that code at the end of its message.
    f<void (*)(int, int)>("TesteHprtReinicia")(-3, 0);
    TElginUSBPrinter semObjeto;
    EXPECT_EQ(erro([&] { semObjeto.Inicializar(); }),
              QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: -3"));
    EXPECT_FALSE(semObjeto.GetInicializada());

    // Creation succeeds but opening the port returns 7, so Conectada and Porta stay unset.
    f<void (*)(int, int)>("TesteHprtReinicia")(0, 7);
    TElginUSBPrinter semPorta;
    semPorta.Inicializar();
    EXPECT_EQ(erro([&] { semPorta.Abrir(QStringLiteral("USB")); }),
              QStringLiteral("Erro ao Abrir porta USB da impressora ELGIN"));
    EXPECT_FALSE(semPorta.Conectada);
    EXPECT_EQ(semPorta.Porta, QString());
}

TEST_F(HooksImpressoraTest, EpsonAnswersStatusAndIdentificationFromTheLibrary)
{
    // IniciaPorta returns the value given here; 1 is the value the library also treats as an open
    // port.
    instala(KV_TEST_EPSON_NF, QStringLiteral("InterfaceEpsonNF.dll"));
    f<void (*)(int)>("TesteEpsonReinicia")(1);
    TEpsonUSBPrinter epson;
    EXPECT_EQ(erro([&] { epson.EnviarDados("x"); }), QStringLiteral("Não conectado a impressora EPSON"));
    epson.Inicializar();
    epson.Abrir(QStringLiteral("USB"));
    // Reads back what reached ComandoTX. It is used to show that status and identification
    // requests are answered by the hook without being sent to the library.
    const auto enviado = [&] {
        unsigned char b[256];
        const int n = f<int (*)(unsigned char *, int)>("TesteEpsonEnviado")(b, 256);
        return QByteArray(reinterpret_cast<char *>(b), n);
    };
    const auto status = f<void (*)(int, int, const char *)>("TesteEpsonStatus");
    const auto pede = [&](const QByteArray &comando) {
        epson.EnviarDados(comando);
        QByteArray r;
        epson.LerDados(r);
        return r;
    };

    // DLE EOT n: nothing sent, one status byte answered, then nothing.
    struct CasoStatus {
        int n, leStatus, gaveta;
        const char *slip;
        unsigned char esperado;
    };
    // Each row sets Le_Status, Le_Status_Gaveta and the four slip characters, sends DLE EOT with
    // n, and expects exactly one byte back. Rows with the same n but different library values show
    // that the byte follows the library rather than being fixed.
    const CasoStatus casos[] = {
        {2, 0, 0, "    ", 0x40}, {2, 9, 0, "    ", 0x04}, {2, 32, 0, "    ", 0x20}, {2, 7, 0, "    ", 0x00},
        {4, 5, 0, "    ", 0x04}, {4, 32, 0, "    ", 0x40}, {1, 0, 2, "    ", 0x04}, {1, 0, 1, "    ", 0x00},
        {5, 0, 0, "111 ", 0x0E}, {5, 0, 0, "0   ", 0x66}, {3, 9, 2, "    ", 0x00},
    };
    for (const CasoStatus &c : casos) {
        status(c.leStatus, c.gaveta, c.slip);
        EXPECT_EQ(pede(QByteArray("\x10\x04", 2) + char(c.n)), QByteArray(1, static_cast<char>(c.esperado)))
            << "n=" << c.n << " status=" << c.leStatus;
    }
    // After the loop, one more read returns nothing, so answers do not pile up between requests.
    QByteArray vazio;
    epson.LerDados(vazio);
    EXPECT_EQ(vazio, QByteArray());
    EXPECT_EQ(enviado(), QByteArray());

    // GS I n and FS b.
    EXPECT_EQ(pede("\x1dIB"), QByteArray("_EPSON"));
    EXPECT_EQ(pede("\x1dIA"), QByteArray("A"));
    EXPECT_EQ(pede("\x1dIC"), QByteArray("TM-T88V"));
    // The library returns "  X4B012345 " with spaces around it; the hook answers with the spaces
    // removed.
    EXPECT_EQ(pede("\x1dID"), QByteArray("X4B012345"));
    EXPECT_EQ(pede("\x1dI2"), QByteArray(1, char(2)));
    EXPECT_EQ(pede("\x1dI"), QByteArray());
    EXPECT_EQ(pede("\x1c\x62"), QByteArray());
    // The model is read once until the next initialisation.
    EXPECT_EQ(f<int (*)()>("TesteEpsonLeiturasModelo")(), 1);
    EXPECT_EQ(enviado(), QByteArray());

    // Ordinary print data goes to ComandoTX unchanged.
    epson.EnviarDados("\x1b@linha\n");
    EXPECT_EQ(enviado(), QByteArray("\x1b@linha\n"));

    // After the model is changed and the hook is reinitialised, GS I 2 answers 10 instead of 2.
    // This shows that Desinicializar drops the cached model.
    f<void (*)(const char *)>("TesteEpsonModelo")("TM-H6000IV");
    epson.Desinicializar();
    epson.Inicializar();
    epson.Abrir(QStringLiteral("USB"));
    EXPECT_EQ(pede("\x1dI2"), QByteArray(1, char(10)));
}

TEST_F(HooksImpressoraTest, AbsentLibraryAndRegistry)
{
    // No library is copied in this test, so both hooks report it missing. Inicializar then fails,
    // naming the first function it looks up and the file it looked in.
    TEpsonUSBPrinter epson;
    TElginUSBPrinter elgin;
    EXPECT_FALSE(epson.DLLDisponivel());
    EXPECT_FALSE(elgin.DLLDisponivel());
    EXPECT_EQ(erro([&] { epson.Inicializar(); }),
              QStringLiteral("Erro ao carregar a função: IniciaPorta na Biblioteca: InterfaceEpsonNF.dll"));
    EXPECT_EQ(erro([&] { elgin.Inicializar(); }),
              QStringLiteral("Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: HprtPrinter.dll"));
    EXPECT_FALSE(epson.GetInicializada());
    EXPECT_FALSE(elgin.GetInicializada());

    // Registering twice, and registering TEpsonUSBPrinter again by name, still leaves one entry
    // for each of the two names.
    kv::RegistraHooksImpressoraPOS();
    kv::RegistraHooksImpressoraPOS();
    kv::RegistrarHook(QStringLiteral("TEpsonUSBPrinter"), [] { return std::make_unique<TEpsonUSBPrinter>(); });
    EXPECT_EQ(kv::HooksRegistrados(), (QStringList{QStringLiteral("TElginUSBPrinter"), QStringLiteral("TEpsonUSBPrinter")}));
    auto hook = kv::CriaHook(QStringLiteral("TElginUSBPrinter"));
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->NomeModelo(), QStringLiteral("ELGIN"));
    // An unknown name creates nothing.
    EXPECT_EQ(kv::CriaHook(QStringLiteral("TOutra")), nullptr);
}

} // namespace
