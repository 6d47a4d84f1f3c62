// The fiscal printer's routines over a stand-in of the vendor library,
// loaded by path as the workstation's setting names it.
#include "core/RotinasBematech.h"

#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <initializer_list>

namespace bematech_teste {

// Flags expected on error boxes and on notice boxes.
constexpr int kErro = 0x10;
constexpr int kInformacao = 0x40;

// Points the routines at the library named by KV_TEST_IMPRESSORA_FISCAL through a temporary
// settings folder, and captures the application shutdown hook.
class Bematech : public ::testing::Test
{
protected:
    Bematech()
    {
        // Settings live in a temporary folder, so the key written below is the only library path
        // the routines can read.
        kv::definirPastaRegistro(registro.path());
        GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
        // The same handle the routines get, so the test can set its answers.
        handle = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
        // teste_define takes five values that set the library's next answers; teste_chamadas
        // reports the calls it received.
        define = reinterpret_cast<Define>(dlsym(handle, "teste_define"));
        chamadas = reinterpret_cast<int (*)()>(dlsym(handle, "teste_chamadas"));
        // Counts shutdown requests instead of ending the test process.
        kv::EncerraAplicacaoHook = [this] { ++encerramentos; };
    }
    ~Bematech() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away.
        kv::EncerraAplicacaoHook = {};
        dlclose(handle);
    }

    using Define = void (*)(int, int, int, int, int);
    QTemporaryDir registro;
    void *handle = nullptr;
    Define define = nullptr;
    int (*chamadas)() = nullptr;
    int encerramentos = 0;
};

// One return code, with the text and the kind of box expected for it.
struct CasoRetorno {
    int codigo;
    const char *mensagem;
    bool erro;
};

} // namespace bematech_teste

using namespace bematech_teste;

TEST(VerificaRetornoBematech, OnlyTheSuccessCodePassesEveryOtherShowsItsTextOrItsCodeAndFails)
{
    // Each code has its own text, and erro marks whether it shows as an error box or as a notice.
    const CasoRetorno casos[] = {
        {0, "Erro de Comunicação !", true},
        {-1, "Erro de Execução na Função. Verifique!", true},
        {-2, "Parâmetro Inválido !", true},
        {-3, "Alíquota não programada !", false},
        {-4, "Arquivo BemaFI32.INI não encontrado. Verifique!", false},
        {-5, "Erro ao Abrir a Porta de Comunicação", true},
        {-6, "Impressora Desligada ou Desconectada", false},
        {-7, "Banco Não Cadastrado no Arquivo BemaFI32.ini", false},
        {-8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt", true},
        {-18, "Não foi possível abrir arquivo INTPOS.001 !", false},
        {-19, "Parâmetro diferentes !", false},
        {-20, "Transação cancelada pelo Operador !", false},
        {-21, "A Transação não foi aprovada !", false},
        {-22, "Não foi possível terminal a Impressão !", false},
        {-23, "Não foi possível terminal a Operação !", false},
        {-24, "Forma de pagamento não programada.", false},
        {-25, "Totalizador não fiscal não programado.", false},
        {-26, "Transação já Efetuada !", false},
        {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).", false},
        {-28, "Não há Informações para serem Impressas !", false},
    };
    for (const CasoRetorno &c : casos) {
        SCOPED_TRACE(c.codigo);
        kv::ModalScript script;
        // Answers the box with 0, so it closes without user input.
        script.result(0);
        // Every code in the table fails, including 0.
        EXPECT_FALSE(VerificaRetornoBematech(c.codigo));
        ASSERT_EQ(script.shown().size(), 1u);
        // The vendor's own box: no login line in front of the text.
        EXPECT_EQ(script.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().caption, c.erro ? "Erro" : "Atenção");
        EXPECT_EQ(script.last().flags, c.erro ? kErro : kInformacao);
    }
    kv::ModalScript sucesso;
    // Only 1 succeeds, and it shows no box.
    EXPECT_TRUE(VerificaRetornoBematech(1));
    EXPECT_TRUE(sucesso.shown().empty());
    // A code outside the table is no success: it used to pass silently.
    for (int codigo : {-9, 2, -29, -30}) {
        SCOPED_TRACE(codigo);
        kv::ModalScript script;
        script.result(0);
        EXPECT_FALSE(VerificaRetornoBematech(codigo));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text, QStringLiteral("A biblioteca da impressora fiscal respondeu o código %1, "
                                                     "desconhecido: a operação não foi feita.")
                                          .arg(codigo));
        EXPECT_EQ(script.last().caption, "Erro");
    }
}

TEST_F(Bematech, DrawerStateAndOpeningGoThroughTheLibrary)
{
    // With first value 0 the drawer reads as open, and with 1 as closed. The second value is what
    // AcionaGavetaBematech returns, -6 here.
    define(0, 1, 6, 0, 0);
    EXPECT_TRUE(GavetaAberta());
    define(1, -6, 6, 0, 0);
    EXPECT_FALSE(GavetaAberta());
    EXPECT_EQ(AcionaGavetaBematech(), -6);
    EXPECT_EQ(chamadas(), 2);
}

TEST_F(Bematech, AcknowledgedStatusListsTheSetBitsAndAppendsThemToTheMemo)
{
    // Third value 6 is the acknowledgement, and the fourth and fifth are ST1 and ST2. ST1 = 129
    // sets bits 7 and 0, which are listed from the highest bit down.
    define(1, 1, 6, 129, 0);
    TMemo memo;
    memo.SetLines({QStringLiteral("antes")});
    const auto lista = StatusImpressoraMFD(&memo);
    ASSERT_TRUE(lista.has_value());
    EXPECT_EQ(*lista, QStringList({"BIT 7 - Fim de Papel", "BIT 0 - Nº de Parâmetros Inválidos"}));
    // The bit lines are appended after what the memo already held.
    EXPECT_EQ(memo.Lines(), QStringList({"antes", "BIT 7 - Fim de Papel", "BIT 0 - Nº de Parâmetros Inválidos"}));

    // ST2 follows ST1, each from bit 7 down.
    define(1, 1, 6, 2, 0x81);
    // ST1 = 2 is bit 1, and ST2 = 0x81 is bits 7 and 0, each shown with ST2's own texts.
    EXPECT_EQ(*StatusImpressoraMFD(), QStringList({"BIT 1 - Cupom Aberto", "BIT 7 - Tipo de Parâmetro Inválido",
                                                   "BIT 0 - Comando não Executado"}));

    // Another acknowledgement gives an empty list, whatever the bytes.
    define(1, 1, 0, 255, 255);
    const auto vazia = StatusImpressoraMFD(&memo);
    ASSERT_TRUE(vazia.has_value());
    EXPECT_TRUE(vazia->isEmpty());
    // The memo keeps its three lines, and the application is not ended.
    EXPECT_EQ(memo.Lines().size(), 3);
    EXPECT_EQ(encerramentos, 0);
}

TEST_F(Bematech, RefusedCommandShowsTheNakMessageAndEndsTheApplicationOnce)
{
    // Third value 21 is the refusal; the status bytes are not listed.
    define(1, 1, 21, 128, 0);
    kv::ModalScript script;
    script.result(0);
    // The refusal returns no list, shows one error box and ends the application once through the
    // hook.
    EXPECT_FALSE(StatusImpressoraMFD().has_value());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().text, "A Impressora retornou NAK. O programa será abortado!");
    EXPECT_EQ(script.last().caption, "Erro");
    EXPECT_EQ(script.last().flags, kErro);
    EXPECT_EQ(encerramentos, 1);
}

TEST_F(Bematech, WithoutAConfiguredLibraryNothingIsCalled)
{
    // Answers are set so that a status call would end the application; the counts below show that
    // no call got through.
    define(0, 1, 21, 0, 0);
    // An empty setting means no library is configured.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QString());
    // The message names the setting and the file where it is set.
    const QString mensagem = QStringLiteral("Biblioteca da impressora fiscal não configurada: informe o caminho da "
                                            "biblioteca do fabricante na configuração \"BibliotecaImpressoraFiscal\" "
                                            "deste usuário (arquivo \"%1\").")
                                 .arg(kv::ArquivoRegistro());
    // The file named in the message is an absolute path.
    EXPECT_TRUE(QFileInfo(kv::ArquivoRegistro()).isAbsolute());
    // All three routines must throw the same configuration message without reaching the library.
    for (const auto &rotina : std::initializer_list<std::function<void()>>{
             [] { GavetaAberta(); }, [] { AcionaGavetaBematech(); }, [] { StatusImpressoraMFD(); }}) {
        try {
            rotina();
            ADD_FAILURE() << "expected the missing library to be reported";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
    }
    // Neither the library nor the shutdown hook was reached.
    EXPECT_EQ(chamadas(), 0);
    EXPECT_EQ(encerramentos, 0);

    // A path that does not load is reported with the loader's message.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), registro.filePath("nada.so"));
    try {
        GavetaAberta();
        ADD_FAILURE() << "expected the load failure";
    } catch (const Exception &e) {
        // Only the start of the message is fixed; the rest is the loader's own text.
        EXPECT_TRUE(e.Message().startsWith("Não foi possível carregar a biblioteca da impressora fiscal"))
            << e.Message().toStdString();
    }
}
