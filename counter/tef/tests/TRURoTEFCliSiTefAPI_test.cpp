/*
 * Tests the binding to the CliSiTef library: translation of configuration and transaction return
 * codes into operator texts, on-demand loading from PastaBiblioteca and ArquivoBiblioteca, and the
 * error that names the first required function not found. It also tests the input layouts
 * ObterDadoPinPad sends and how it extracts the answer. CliSiTefFalsa records the calls made
 * through the library at KV_CLISITEF_FALSA and sets what they return, so each PIN pad case clears
 * it first.
 */
#include "counter/tef/TRURoTEFCliSiTefAPI.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the message of an ERURoTEFCliSiTef raised by f, or "(nada)" when nothing is raised, so
// success can be compared as text.
QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ERURoTEFCliSiTef &e) {
        return e.message();
    }
    return QStringLiteral("(nada)");
}

// Splits a full library path into the folder and file name the binding loads from.
void apontaPara(TRURoTEFCliSiTefAPI &api, const QString &caminho)
{
    api.PastaBiblioteca = QFileInfo(caminho).path();
    api.ArquivoBiblioteca = QFileInfo(caminho).fileName();
}

TEST(CliSiTefAPI, ResultCodesTranslateIntoTheOperatorsTexts)
{
    struct Caso
    {
        bool configuracao;
        int codigo;
        const char *texto;
    };
    // Configuration codes 0 and 4 give empty text. For transactions, some negative codes have
    // fixed texts and -7 adds the code. Positive codes read as refused by the authorizer, with the
    // code appended.
    const Caso casos[] = {
        {true, 0, ""},
        {true, 1, "Endereço IP inválido ou não resolvido"},
        {true, 4, ""},
        {true, 13, "Caminho da Biblioteca é inválido"},
        {false, 0, ""},
        {false, -2, "Operação cancelada pelo operador"},
        {false, -7, "Erros detectados internamente pela rotina (-7)"},
        {false, -100, "Result interno do módulo"},
        {false, 5, "Negada pelo autorizador (5)"},
        {false, 10000, "Negada pelo autorizador (10000)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(c.configuracao ? TRURoTEFCliSiTefAPI::TraduzirRetornoConfiguracao(c.codigo)
                                 : TRURoTEFCliSiTefAPI::TraduzirRetornoTransacao(c.codigo),
                  QString::fromUtf8(c.texto));
    }
}

TEST(CliSiTefAPI, LoadsOnDemandOnceAndUnloadsOnlyWhatIsLoaded)
{
    kv::test::CliSiTefFalsa falsa(QStringLiteral(KV_CLISITEF_FALSA));
    TRURoTEFCliSiTefAPI api;
    apontaPara(api, QStringLiteral(KV_CLISITEF_FALSA));
    EXPECT_EQ(api.ArquivoBiblioteca, TRURoTEFCliSiTefAPI::ArquivoPadrao) << "the stand-in keeps the real name";
    // Unloading when nothing is loaded, or loading twice, must leave the flag consistent.
    api.SetBibliotecaCarregada(false);
    EXPECT_FALSE(api.BibliotecaCarregada());
    api.SetBibliotecaCarregada(true);
    api.SetBibliotecaCarregada(true);
    EXPECT_TRUE(api.BibliotecaCarregada());
    api.SetBibliotecaCarregada(false);
    EXPECT_FALSE(api.BibliotecaCarregada());
    // A call on an unloaded binding loads it.
    EXPECT_EQ(api.EscreveMensagemPermanentePinPad(QStringLiteral("CAIXA LIVRE")), 0);
    EXPECT_TRUE(api.BibliotecaCarregada());
    EXPECT_EQ(falsa.Chamadas(QStringLiteral("MensagemPinPad")), QStringList{QStringLiteral("CAIXA LIVRE")});
}

TEST(CliSiTefAPI, AMissingRequiredFunctionIsNamedAndALaterLoadTakesTheLibraryOnceItIsThere)
{
    TRURoTEFCliSiTefAPI api;
    apontaPara(api, QStringLiteral(KV_CLISITEF_SEM_EXIGIDA));
    // The load fails naming VerificaPresencaPinPad and the file name, and the binding stays
    // unloaded.
    EXPECT_EQ(mensagemDe([&] { api.LoadDLLFunctions(); }),
              QStringLiteral("Erro ao carregar método: VerificaPresencaPinPad da biblioteca: ") +
                  QFileInfo(QStringLiteral(KV_CLISITEF_SEM_EXIGIDA)).fileName());
    EXPECT_FALSE(api.BibliotecaCarregada());

    // No library in the folder: the first function is the one missing.
    QTemporaryDir pasta;
    TRURoTEFCliSiTefAPI ausente;
    ausente.PastaBiblioteca = pasta.path();
    // With no file in the folder, the default name CliSiTef32I.dll is used, and the first function
    // looked up, ConfiguraIntSiTefInterativoEx, is reported.
    EXPECT_EQ(mensagemDe([&] { ausente.SetBibliotecaCarregada(true); }),
              QStringLiteral("Erro ao carregar método: ConfiguraIntSiTefInterativoEx da biblioteca: CliSiTef32I.dll"));
    EXPECT_FALSE(ausente.BibliotecaCarregada());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_CLISITEF_FALSA),
                            QDir(pasta.path()).filePath(QStringLiteral("CliSiTef32I.dll"))));
    // After a failed load, the same object loads once the file is present.
    EXPECT_EQ(mensagemDe([&] { ausente.SetBibliotecaCarregada(true); }), QStringLiteral("(nada)"));
    EXPECT_TRUE(ausente.BibliotecaCarregada());
}

TEST(CliSiTefAPI, PinPadReadsSendTheirLayoutAndKeepTheirPartOfTheAnswer)
{
    kv::test::CliSiTefFalsa falsa(QStringLiteral(KV_CLISITEF_FALSA));
    TRURoTEFCliSiTefAPI api;
    apontaPara(api, QStringLiteral(KV_CLISITEF_FALSA));
    struct Caso
    {
        int tipo;
        const char *saida;  // what the library writes into the 23-byte area
        int retorno;
        const char *esperado;
        const char *entrada;
    };
    // Kinds 1 to 3 each send their layout and take the answer from the fifth character on; for
    // example "0111" followed by "123.456.789-01" gives the CPF. A nonzero return gives empty
    // text. Kind 4 gives empty text without calling DadoPinPad.
    const Caso casos[] = {
        {1, "0111123.456.789-01  ", 0, "123.456.789-01",
         "011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  "},
        // All 23 bytes used, no NUL: characters 5 to 23, less 9 and 10.
        {2, "xxxx12345678ab000195zzz", 0, "12345678000195zzz",
         "020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     0606CNPJ Entre os 6 digitos "
         "finais  Confirma os 6 ? |xxxx-xx         "},
        {3, "011111987654321", 0, "11987654321",
         "011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  "},
        {1, "0111123.456.789-01", -6, "", nullptr},
        {4, "0111123.456.789-01", 0, "", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        falsa.Limpa();
        falsa.Retornos(0, 10000, 0, c.retorno);
        falsa.SaidaDadoPinPad(c.saida);
        EXPECT_EQ(api.ObterDadoPinPad(c.tipo, QStringLiteral("chave"), QStringLiteral("id")),
                  QString::fromLatin1(c.esperado));
        const QStringList chamadas = falsa.Chamadas(QStringLiteral("DadoPinPad"));
        if (!c.entrada) {
            if (c.tipo == 4) {
                EXPECT_TRUE(chamadas.isEmpty()) << "an unknown kind is not asked";
            }
            continue;
        }
        ASSERT_EQ(chamadas.size(), 1);
        // The recorded call joins key, id and layout with '|'.
        EXPECT_EQ(chamadas.first(), QStringLiteral("chave|id|") + QString::fromLatin1(c.entrada));
    }

    TRURoTEFCliSiTefAPI semLeitura;
    apontaPara(semLeitura, QStringLiteral(KV_CLISITEF_SEM_OPCIONAL));
    // This library lacks an optional function; loading still succeeds, and a PIN pad read returns
    // empty text.
    semLeitura.SetBibliotecaCarregada(true);
    EXPECT_TRUE(semLeitura.BibliotecaCarregada()) << "an optional function may be missing";
    EXPECT_EQ(semLeitura.ObterDadoPinPad(1, {}, {}), QString());
}

} // namespace
