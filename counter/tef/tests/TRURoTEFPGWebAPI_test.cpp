#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/TRURoTEFPGWebAPI.h"
#include "counter/tef/tests/PGWebFalsa.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::test::Opcao;
using kv::test::Pedido;
using kv::test::Texto;

// Only the binding's own exception is turned into its message. Any other exception propagates and
// fails the test, and a call that raises nothing gives "(nada)".
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ERURoTEFPayGoWeb &e) {
        return e.message();
    }
    return QStringLiteral("(nada)");
}

// The binding over the library stand-in, its events recording what the
// application was shown and answering from scripts.
class PGWebAPI : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a valid temporary folder, the working folder below could not be created, so the
        // test stops here.
        ASSERT_TRUE(pasta.isValid());
        falsa = std::make_unique<kv::test::PGWebFalsa>(QStringLiteral(KV_PGWEB_FALSA));
        api = nova();
    }

    std::unique_ptr<TRURoTEFPGWebAPI> nova()
    {
        auto a = std::make_unique<TRURoTEFPGWebAPI>();
        a->PastaBiblioteca = QFileInfo(QStringLiteral(KV_PGWEB_FALSA)).path();
        a->DiretorioTrabalho = pasta.filePath(QStringLiteral("PGWeb"));
        a->Agora = [this] { return agora; };
        a->Dorme = [](int) {};
        a->OnGravarLog = [this](const QString &l) { log.append(l); };
        // The chosen item and the cancel flag come from escolha and cancelarMenu, read at the
        // moment the menu is shown.
        a->OnExibeMenu = [this](const QString &titulo, const QStringList &opcoes, int &item, bool &cancelado) {
            menus.append(titulo + QStringLiteral(" > ") + opcoes.join(QLatin1Char('|')));
            item = escolha;
            cancelado = cancelarMenu;
        };
        a->OnObtemCampo = [this](const TRURoTEFPGWebAPIDefinicaoCampo &c, QString &resposta, bool &validado,
                                 bool &cancelado) {
            campos.append(c);
            // Scripted answers are consumed in order. When they run out, the field is cancelled,
            // so a test gives exactly as many answers as fields.
            if (respostas.isEmpty()) {
                cancelado = true;
                return;
            }
            resposta = respostas.takeFirst();
            // "<erro>" makes the application raise while asked. "<ok>" marks an answer the
            // application validated itself, and its 4 characters are stripped, so "<ok> 5 " sends
            // " 5 ".
            if (resposta == QLatin1String("<erro>"))
                throw ERURoTEFErro(QStringLiteral("Tela fechada"));
            if (resposta.startsWith(QLatin1String("<ok>"))) {
                resposta = resposta.mid(4);
                validado = true;
            }
        };
        a->OnExibeMensagem = [this](const QString &m, TRURoTEFPGWebAPITerminalMensagem t, int ms) {
            mensagens.append(QStringLiteral("%1|%2|%3").arg(m, NomeTerminalMensagem(t)).arg(ms));
        };
        a->OnAguardaPinPad = [this](TRURoTEFPGWebAPIOperacaoPinPad op, bool &cancelar) {
            esperas.append(NomeOperacaoPinPad(op));
            cancelar = cancelarPinPad;
        };
        a->OnExibeQRCode = [this](const QString &qr) { qrcodes.append(qr); };
        return a;
    }
    // Initialised, with the record of the start left out.
    void inicia()
    {
        api->Inicializar();
        falsa->Limpa();
        mensagens.clear();
    }
    // The clear-all message, empty text to every terminal with -1, is dropped, leaving the
    // messages a test cares about.
    QStringList mensagensSemLimpeza() const
    {
        QStringList m = mensagens;
        m.removeAll(QStringLiteral("|tmTodas|-1"));
        return m;
    }

    QTemporaryDir pasta;
    std::unique_ptr<kv::test::PGWebFalsa> falsa;
    std::unique_ptr<TRURoTEFPGWebAPI> api;
    QDateTime agora = QDateTime(QDate(2024, 5, 10), QTime(10, 0, 0));
    QStringList log, menus, mensagens, esperas, qrcodes;
    QList<TRURoTEFPGWebAPIDefinicaoCampo> campos;
    QStringList respostas;
    int escolha = 0;
    bool cancelarMenu = false;
    bool cancelarPinPad = false;
};

TEST_F(PGWebAPI, LoadingNamesWhatIsMissing)
{
    // Before loading, every query is refused with this message.
    EXPECT_EQ(erroDe([&] { api->ObterInfo(PWINFO_RESULTMSG); }),
              QStringLiteral("Biblioteca PGWebLib ainda NÃO foi carregada"));

    // A missing OnAguardaPinPad stops initialising, and the refusal is also logged with the
    // exception's class name in front.
    api->OnAguardaPinPad = nullptr;
    EXPECT_EQ(erroDe([&] { api->Inicializar(); }), QStringLiteral("Evento OnAguardaPinPad não atribuido"));
    EXPECT_TRUE(log.contains(QStringLiteral("ERURoTEFPayGoWeb: Evento OnAguardaPinPad não atribuido")));

    // Another maker's library lacks the first entry point.
    auto outra = nova();
    // The other library loads but lacks PW_iInit, so the error names that entry point and the
    // file. The binding ends neither loaded nor initialised.
    outra->PastaBiblioteca = QFileInfo(QStringLiteral(KV_CLISITEF_FALSA)).path();
    outra->ArquivoBiblioteca = QFileInfo(QStringLiteral(KV_CLISITEF_FALSA)).fileName();
    EXPECT_EQ(erroDe([&] { outra->Inicializar(); }),
              QStringLiteral("Erro ao carregar método: PW_iInit da biblioteca: ") +
                  QStringLiteral(KV_CLISITEF_FALSA));
    EXPECT_FALSE(outra->Carregada());
    EXPECT_FALSE(outra->Inicializada());
}

// Each case scripts PW_iInit's result and the library version, then checks the message raised and
// whether the binding counts as initialised.
TEST_F(PGWebAPI, InitialisationAcceptsOrRefusesTheLibrarysAnswer)
{
    const QString pastaTrabalho = pasta.filePath(QStringLiteral("PGWeb")) + QLatin1Char('/');
    struct Caso
    {
        int retornoInit;
        const char *versao;
        QString erro;
        bool inicializada;
    };
    // -2494 is accepted like 0. -2485 names the working folder, and -2490 shows the library's
    // result message. A version below the minimum raises but still leaves the binding initialised.
    const Caso casos[] = {
        {0, "0004.0000.0082.0003", QStringLiteral("(nada)"), true},
        {-2494, "0004.0000.0100.0000", QStringLiteral("(nada)"), true},
        {-2485, "", QStringLiteral("Falha de gravação no diretório ") + pastaTrabalho, false},
        {-2490, "", QStringLiteral("TEMPO ESGOTADO"), false},
        {0, "0004.0000.0082.0002",
         QStringLiteral("Biblioteca %1 tem versão 0004.0000.0082.0002, inferior a 0004.0000.0082.0003")
             .arg(QString::fromUtf8(KV_PGWEB_FALSA)),
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.retornoInit);
        falsa->Limpa();
        falsa->Retorno("PW_iInit", c.retornoInit);
        falsa->Info(PWINFO_RESULTMSG, "TEMPO ESGOTADO");
        falsa->Versao(c.versao);
        auto a = nova();
        EXPECT_EQ(erroDe([&] { a->Inicializar(); }), c.erro);
        EXPECT_EQ(a->Inicializada(), c.inicializada);
        // PW_iInit is called exactly once, with the working folder ending in '/'.
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iInit")), QStringList{pastaTrabalho});
    }
    // The PIN pad's idle message: the software house and the application,
    // 16 characters each.
    falsa->Limpa();
    // The idle image pads the software house to 16 columns, then adds the application's name and
    // version.
    auto a = nova();
    a->SetSoftwareHouse(QStringLiteral("KELVORA"));
    a->SetNomeAplicacao(QStringLiteral("Caixa"));
    a->SetVersaoAplicacao(QStringLiteral("1.0"));
    a->Inicializar();
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPSetIdleImage")),
              QStringList{QStringLiteral("KELVORA         Caixa 1.0|")});
    // Destroying an initialised binding calls PW_End once.
    a.reset();
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_End")).size(), 1);
}

TEST_F(PGWebAPI, TheMandatoryDataFollowTheSettings)
{
    // Each case checks the parameters IniciarTransacao sends. The value sent for 36 depends on the
    // QR mode and on withdrawals: auto and PIN pad give 396, checkout with withdrawal 397,
    // unsupported 140.
    inicia();
    struct Caso
    {
        TRURoTEFPGWebAPIExibicaoQRCode qr;
        bool saque;
        const char *capacidade;
        const char *preferenciaQR;
    };
    const Caso casos[] = {
        {qreAuto, false, "396", nullptr},
        {qreExibirNoPinPad, false, "396", "1"},
        {qreExibirNoCheckOut, true, "397", "2"},
        {qreNaoSuportado, false, "140", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.capacidade);
        falsa->Limpa();
        api->ExibicaoQRCode = c.qr;
        api->SuportaSaque = c.saque;
        api->IniciarTransacao(PWOPER_SALE);
        QStringList esperado = {QStringLiteral("21|"), QStringLiteral("22|"), QStringLiteral("23|"),
                                QStringLiteral("36|") + QLatin1String(c.capacidade),
                                QStringLiteral("243|RURoTEFPGWebAPI 1.0.1")};
        // A QR preference is sent only for the two explicit modes, 1 for the PIN pad and 2 for the
        // checkout.
        if (c.preferenciaQR)
            esperado << QStringLiteral("32592|") + QLatin1String(c.preferenciaQR);
        esperado << QStringLiteral("108|0");
        EXPECT_EQ(falsa->Parametros(), esperado);
        // Running the transaction ends it, so the next case's IniciarTransacao is not refused for
        // a transaction already started.
        EXPECT_TRUE(api->ExecutarTransacao());
    }
}

// The text form is "id=value", split at the first '='. "40=" sends an empty value, and "41=a=b"
// sends "a=b". An empty, non-numeric or negative id, or a missing '=', is dropped without error.
TEST_F(PGWebAPI, TheTextFormOfAParameterIgnoresMalformedEntries)
{
    inicia();
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    for (const char *entrada : {"37=1000", "=5", "abc=1", "-3=1", "sem igual", "40=", "41=a=b"})
        api->AdicionarParametro(QString::fromLatin1(entrada));
    EXPECT_EQ(falsa->Parametros(),
              (QStringList{QStringLiteral("37|1000"), QStringLiteral("40|"), QStringLiteral("41|a=b")}));
}

// A refused mandatory parameter raises with the value and the parameter's name. Because the
// scripted data ask for confirmation, the transaction is undone with the request number and
// references joined by '|'.
TEST_F(PGWebAPI, AFailedParameterUndoesTheTransactionAndTheNextOneStarts)
{
    inicia();
    falsa->Retorno("PW_iAddParam243", -2499);
    falsa->Info(PWINFO_CNFREQ, "1");
    falsa->Info(PWINFO_REQNUM, "77");
    falsa->Info(PWINFO_AUTLOCREF, "L1");
    falsa->Info(PWINFO_AUTEXTREF, "E1");
    falsa->Info(PWINFO_VIRTMERCH, "V1");
    falsa->Info(PWINFO_AUTHSYST, "REDE");
    EXPECT_EQ(erroDe([&] { api->IniciarTransacao(PWOPER_SALE); }),
              QStringLiteral("Valor RURoTEFPGWebAPI 1.0.1 Inválido para parâmetro PWINFO_MERCHADDDATA4"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")),
              QStringList{QStringLiteral("274737|77|L1|E1|V1|REDE")});
    EXPECT_FALSE(api->EmTransacao());

    // After the undo, no transaction is left open, so the next start succeeds, and a second start
    // without running is refused.
    falsa->Retorno("PW_iAddParam243", 0);
    EXPECT_EQ(erroDe([&] { api->IniciarTransacao(PWOPER_SALE); }), QStringLiteral("(nada)"));
    EXPECT_EQ(erroDe([&] { api->IniciarTransacao(PWOPER_SALE); }), QStringLiteral("Já foi iniciada uma Transação"));
}

// Every information value in range is collected after an approval, with control characters
// escaped: the CR LF in the result becomes "\\x0D\\x0A". PWINFO_PPINFO and id 65500 are not
// collected.
TEST_F(PGWebAPI, AnApprovedTransactionCollectsEveryDatumEscaped)
{
    inicia();
    falsa->Info(PWINFO_RESULTMSG, "APROVADA\r\nOBRIGADO");
    falsa->Info(PWINFO_PPINFO, "nunca lido");
    falsa->Info(65500, "fora da faixa");
    api->IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api->ExecutarTransacao());
    TRURoTEFParametros *d = api->DadosDaTransacao();
    EXPECT_EQ(d->ValueInfo(PWINFO_RET), QStringLiteral("0"));
    EXPECT_EQ(d->ValueInfo(PWINFO_RESULTMSG), QStringLiteral("APROVADA\\x0D\\x0AOBRIGADO"));
    EXPECT_EQ(d->ValueInfo(PWINFO_MERCHADDDATA4), QStringLiteral("RURoTEFPGWebAPI 1.0.1"));
    EXPECT_TRUE(d->ValueInfo(PWINFO_PPINFO).isEmpty());
    EXPECT_TRUE(d->ValueInfo(65500).isEmpty());
    EXPECT_FALSE(api->EmTransacao());
    // The application clears its messages at the end.
    EXPECT_EQ(mensagens.value(mensagens.size() - 1), QStringLiteral("|tmTodas|-1"));
}

// Step -2491 ends the transaction as failed, without raising. The cancel message is shown to the
// operator for 5000 ms and its PIN-pad text is displayed. Because confirmation is asked for, the
// undo carries request number 5, and the result stays -2491.
TEST_F(PGWebAPI, AFailedTransactionIsShownUndoneAndReturnsFalse)
{
    inicia();
    falsa->Info(PWINFO_CNCDSPMSG, "OPERACAO CANCELADA");
    falsa->Info(PWINFO_CNCPPMSG, "CANCELADA");
    falsa->Info(PWINFO_CNFREQ, "1");
    falsa->Info(PWINFO_REQNUM, "5");
    falsa->Passo(-2491);
    api->IniciarTransacao(PWOPER_SALE);
    bool ok = true;
    EXPECT_EQ(erroDe([&] { ok = api->ExecutarTransacao(); }), QStringLiteral("(nada)"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(mensagensSemLimpeza(), QStringList{QStringLiteral("OPERACAO CANCELADA|tmOperador|5000")});
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPDisplay")), QStringList{QStringLiteral("CANCELADA")});
    ASSERT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")).size(), 1);
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("PW_iConfirmation")).first().startsWith(QLatin1String("274737|5|")));
    EXPECT_EQ(api->DadosDaTransacao()->ValueInfo(PWINFO_RET), QStringLiteral("-2491"));

    // The application's own failure ends the transaction the same way, with
    // the library's last result.
    falsa->Limpa();
    mensagens.clear();
    falsa->Passo(-2497);
    falsa->Dados(Pedido(PWINFO_TOTAMNT, PWDAT_TYPED, "VALOR"));
    respostas = {QStringLiteral("<erro>")};
    api->IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api->ExecutarTransacao());
    EXPECT_EQ(mensagensSemLimpeza(), QStringList{QStringLiteral("Tela fechada|tmOperador|5000")});
    EXPECT_EQ(api->DadosDaTransacao()->ValueInfo(PWINFO_RET), QStringLiteral("-2497"));
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("PW_iConfirmation")).isEmpty()) << "nothing asked to be confirmed";
}

// The option titles are shown numbered from 1, and the index the application returns picks the
// option whose value is sent. Index 2 picks VOUCHER, so the card-type parameter receives 4.
TEST_F(PGWebAPI, MenusAnswerTheChosenValueOrCancel)
{
    inicia();
    PW_GetData menu = Pedido(PWINFO_CARDTYPE, PWDAT_MENU, "TIPO DE CARTAO");
    Opcao(menu, "CREDITO", "1");
    Opcao(menu, "DEBITO", "2");
    Opcao(menu, "VOUCHER", "4");
    menu.bTeclasDeAtalho = 1;
    falsa->Passo(-2497);
    falsa->Dados(menu);
    escolha = 2;
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    falsa->Passo(-2497);
    falsa->Dados(menu);
    EXPECT_TRUE(api->ExecutarTransacao());
    EXPECT_EQ(menus, QStringList{QStringLiteral("TIPO DE CARTAO > 1 - CREDITO|2 - DEBITO|3 - VOUCHER")});
    EXPECT_EQ(falsa->Parametros(), QStringList{QStringLiteral("41|4")});

    // The index past the last option is a cancellation.
    escolha = 3;
    // With three options, index 3 is past the end and counts as a cancellation: nothing is sent
    // and the result is -2491.
    falsa->Limpa();
    falsa->Passo(-2497);
    falsa->Dados(menu);
    falsa->Info(PWINFO_CNCDSPMSG, "CANCELADO");
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    falsa->Passo(-2497);
    falsa->Dados(menu);
    EXPECT_FALSE(api->ExecutarTransacao());
    EXPECT_TRUE(falsa->Parametros().isEmpty());
    EXPECT_EQ(api->DadosDaTransacao()->ValueInfo(PWINFO_RET), QStringLiteral("-2491"));
}

// The capture point keeps digits only, cut to 11: "12.345.678/9012-3456" gives "12345678901". The
// establishment's identifier must pass its check digits: the one ending 80 is refused, and the one
// ending 81 is kept.
TEST_F(PGWebAPI, AutomaticAnswersComeFromTheSettingsAndMustBeAmongTheOptions)
{
    api->SetPontoCaptura(QStringLiteral("12.345.678/9012-3456"));
    EXPECT_EQ(api->PontoCaptura(), QStringLiteral("12345678901"));
    EXPECT_EQ(erroDe([&] { api->SetCNPJEstabelecimento(QStringLiteral("11.222.333/0001-80")); }),
              QStringLiteral("SetCNPJEstabelecimento: CNPJ inválido"));
    api->SetCNPJEstabelecimento(QStringLiteral("11.222.333/0001-81"));
    inicia();
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    falsa->Passo(-2497);
    // Three requests the binding answers from its settings. The identifier is sent as digits and
    // the PIN-pad use as 1, but the capture point is not among the POSID options, so the run fails
    // with that message and no field is asked.
    falsa->Dados(Pedido(PWINFO_MERCHCNPJCPF, PWDAT_TYPED));
    falsa->Dados(Pedido(PWINFO_USINGPINPAD, PWDAT_TYPED));
    PW_GetData posid = Pedido(PWINFO_POSID, PWDAT_MENU);
    Opcao(posid, "PDV 1", "1");
    falsa->Dados(posid);
    falsa->Info(PWINFO_RESULTMSG, "ERRO");
    EXPECT_FALSE(api->ExecutarTransacao());
    EXPECT_TRUE(campos.isEmpty()) << "nobody was asked";
    EXPECT_EQ(falsa->Parametros(), (QStringList{QStringLiteral("28|11222333000181"), QStringLiteral("32513|1")}));
    EXPECT_EQ(mensagensSemLimpeza(),
              QStringList{QStringLiteral("ParametrosAdicionais: Valor 12345678901 é inválido para PWINFO_POSID|"
                                         "tmOperador|5000")});
}

// Each case gives the answers in order: a wrong one shows the field's message and the field is
// asked again, and the first accepted answer is sent.
TEST_F(PGWebAPI, TypedAnswersAreValidatedBeforeTheyReachTheLibrary)
{
    struct Caso
    {
        const char *nome;
        uint8_t validacao;
        uint8_t tipos;
        uint32_t minimo, maximo;
        QStringList respostas;
        QStringList falhas;  // the messages shown, in order
        const char *enviado;
    };
    // For example, the DDMMAA case refuses a day past the month's end and accepts a valid day. The
    // double-entry case refuses a second typing that differs from the first, and then accepts a
    // third typing equal to the first.
    const Caso casos[] = {
        {"check digit of a single 0", PWVAL_Modulo10, 0, 0, 0, {QStringLiteral("5"), QStringLiteral("0")},
         {QStringLiteral("INVALIDO")}, "0"},
        {"check digit over several digits", PWVAL_Modulo10, 0, 0, 0,
         {QStringLiteral("1234-1"), QStringLiteral("12340")}, {QStringLiteral("INVALIDO")}, "12340"},
        {"CPF keeps its digits", PWVAL_CPF_CNPJ, 0, 0, 0,
         {QStringLiteral("111.444.777-00"), QStringLiteral("111.444.777-35")}, {QStringLiteral("INVALIDO")},
         "11144477735"},
        {"month and year", PWVAL_MMAA, 0, 0, 0, {QStringLiteral("13/25"), QStringLiteral("12/25")},
         {QStringLiteral("INVALIDO")}, "1225"},
        {"day, month and year", PWVAL_DDMMAA, 0, 0, 0, {QStringLiteral("310224"), QStringLiteral("290224")},
         {QStringLiteral("INVALIDO")}, "290224"},
        {"not empty", PWVAL_NaoVazio, 0, 0, 0, {QStringLiteral("  "), QStringLiteral(" X ")},
         {QStringLiteral("INVALIDO")}, "X"},
        {"letters below the minimum", 0, PWTYP_Numerico, 1, 0, {QStringLiteral("ABC"), QStringLiteral("99999")},
         {QStringLiteral("MENOR")}, "99999"},
        {"above the maximum", 0, PWTYP_Numerico, 1, 500, {QStringLiteral("501"), QStringLiteral("500")},
         {QStringLiteral("MAIOR")}, "500"},
        {"the application's word", PWVAL_Modulo10, 0, 0, 0, {QStringLiteral("<ok> 5 ")}, {}, " 5 "},
        {"double entry", PWVAL_DuplaDigitacao, 0, 0, 0,
         {QStringLiteral("1234"), QStringLiteral("9999"), QStringLiteral("1234")}, {QStringLiteral("INVALIDO")},
         "1234"},
    };
    // Each case opens its own transaction; ExecutarTransacao closes it, so the loop can start the
    // next.
    inicia();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PW_GetData campo = Pedido(PWINFO_TOTAMNT, PWDAT_TYPED, "DIGITE");
        campo.bValidacaoDado = c.validacao;
        campo.bTiposEntradaPermitidos = c.tipos;
        campo.ulValorMinimo = c.minimo;
        campo.ulValorMaximo = c.maximo;
        Texto(campo.szMsgValidacao, "INVALIDO");
        Texto(campo.szMsgDadoMenor, "MENOR");
        Texto(campo.szMsgDadoMaior, "MAIOR");
        Texto(campo.szMsgConfirmacao, "CONFIRME");
        api->IniciarTransacao(PWOPER_SALE);
        falsa->Limpa();
        mensagens.clear();
        campos.clear();
        falsa->Passo(-2497);
        falsa->Dados(campo);
        respostas = c.respostas;
        EXPECT_TRUE(api->ExecutarTransacao());
        QStringList falhas;
        for (const QString &m : mensagensSemLimpeza())
            falhas << m.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(falhas, c.falhas);
        EXPECT_EQ(falsa->Parametros(), QStringList{QStringLiteral("37|") + QString::fromLatin1(c.enviado)});
        // In double entry, the first typing is asked under the field's title and the later typings
        // under its confirmation text. Each typing is compared with the first.
        if (c.validacao == PWVAL_DuplaDigitacao) {
            ASSERT_EQ(campos.size(), 3);
            EXPECT_EQ(campos.at(0).Titulo, QStringLiteral("DIGITE"));
            EXPECT_EQ(campos.at(1).Titulo, QStringLiteral("CONFIRME"));
            EXPECT_EQ(campos.at(2).Titulo, QStringLiteral("CONFIRME")) << "still compared with the first typing";
        }
    }
}

// A manager password request is given its own title and a hidden entry, and the instalment field
// gets its own validation code. Both are passed to the application as field definitions.
TEST_F(PGWebAPI, PasswordsAndInstalmentsTellTheApplicationWhatIsAsked)
{
    inicia();
    api->IniciarTransacao(PWOPER_ADMIN);
    falsa->Limpa();
    falsa->Passo(-2497);
    falsa->Dados(Pedido(PWINFO_AUTHMNGTUSER, PWDAT_USERAUTH));
    falsa->Dados(Pedido(PWINFO_INSTALLMENTS, PWDAT_TYPED, "PARCELAS"));
    respostas = {QStringLiteral("senha"), QStringLiteral("3")};
    EXPECT_TRUE(api->ExecutarTransacao());
    ASSERT_EQ(campos.size(), 2);
    EXPECT_EQ(campos.at(0).Titulo, QStringLiteral("INFORME A SENHA DO GERENTE"));
    EXPECT_EQ(campos.at(0).ValidacaoDado, 100);
    EXPECT_EQ(campos.at(0).TiposEntradaPermitidos, 7);
    EXPECT_TRUE(campos.at(0).OcultarDadosDigitados);
    EXPECT_EQ(campos.at(1).ValidacaoDado, 102);
}

// With PerguntarCartaoDigitadoAposCancelarLeitura on, a card read ended by -2491 falls back to two
// typed fields. The number is numeric only, and the expiry is masked "@@/@@" and sent without the
// slash: "12/30" becomes "1230".
TEST_F(PGWebAPI, ACancelledCardReadFallsBackToTypingTheNumberAndExpiry)
{
    api->PerguntarCartaoDigitadoAposCancelarLeitura = true;
    inicia();
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    PW_GetData cartao = Pedido(PWINFO_CARDFULLPAN, PWDAT_CARDINF, "DIGITE O CARTAO");
    cartao.ulTipoEntradaCartao = 3;
    falsa->Passo(-2497);
    falsa->Dados(cartao);
    // The read's scripted event message is shown on every terminal with no time limit, and the
    // wait is reported once as ppGetCard.
    falsa->Evento(-2495, "INSIRA OU PASSE O CARTAO");
    falsa->Evento(-2491);
    respostas = {QStringLiteral("4111111111111111"), QStringLiteral("12/30")};
    EXPECT_TRUE(api->ExecutarTransacao());
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPGetCard")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(mensagens.contains(QStringLiteral("INSIRA OU PASSE O CARTAO|tmTodas|-1")));
    EXPECT_EQ(esperas, QStringList{QStringLiteral("ppGetCard")});
    ASSERT_EQ(campos.size(), 2);
    EXPECT_EQ(campos.at(0).TiposEntradaPermitidos, PWTYP_Numerico);
    EXPECT_EQ(campos.at(1).Titulo, QStringLiteral("VENCIMENTO CARTAO"));
    EXPECT_EQ(campos.at(1).MascaraDeCaptura, QStringLiteral("@@/@@"));
    EXPECT_EQ(falsa->Parametros(),
              (QStringList{QStringLiteral("193|4111111111111111"), QStringLiteral("194|1230")}));
}

// Each case fails one PIN-pad request, through an entry point's result, a scripted event or an
// unknown data type. The case's message is shown to the operator for 5000 ms and the result is
// stored. PW_iPPAbort is called only when the application cancels the wait.
TEST_F(PGWebAPI, PinPadCommandsFailWithTheirMessagesAndCanBeCancelled)
{
    struct Caso
    {
        const char *nome;
        unsigned tipo;
        const char *entrada;  // an entry point's result, or none
        int retorno;
        QList<int> eventos;
        bool cancelar;
        const char *mensagem;
        int resultado;
    };
    const Caso casos[] = {
        {"wrong index", PWDAT_PPENCPIN, "PW_iPPGetPIN", -2499, {}, false,
         "O valor de uiIndex informado não corresponde a uma captura de dados deste tipo.", -2497},
        {"library not initialised", PWDAT_CARDOFF, "PW_iPPGoOnChip", -2487, {}, false,
         "Biblioteca PGWebLib não foi inicializada", -2497},
        {"no capture running", PWDAT_PPENTRY, nullptr, 0, {-2494}, false,
         "Não há captura de dados no PIN-pad em curso.", -2497},
        {"PIN pad unreachable", PWDAT_PPCONF, nullptr, 0, {-2484}, false, "Falha na comunicação com o PIN-pad.",
         -2497},
        {"a type the program does not know", 4, nullptr, 0, {}, false, "Não sei tratar Tipo de Dado: 4", -2497},
        {"cancelled while waiting", PWDAT_CARDONL, nullptr, 0, {-2493}, true, "CANCELADA NO PDV", -2491},
    };
    inicia();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        api->IniciarTransacao(PWOPER_SALE);
        falsa->Limpa();
        mensagens.clear();
        esperas.clear();
        // Only cases naming an entry point script its result; the others fail through their events
        // or the data type.
        if (c.entrada)
            falsa->Retorno(c.entrada, c.retorno);
        for (int e : c.eventos)
            falsa->Evento(e);
        falsa->Info(PWINFO_CNCDSPMSG, "CANCELADA NO PDV");
        falsa->Passo(-2497);
        falsa->Dados(Pedido(PWINFO_TOTAMNT, c.tipo));
        cancelarPinPad = c.cancelar;
        EXPECT_FALSE(api->ExecutarTransacao());
        EXPECT_EQ(mensagensSemLimpeza(),
                  QStringList{QString::fromUtf8(c.mensagem) + QStringLiteral("|tmOperador|5000")});
        EXPECT_EQ(api->DadosDaTransacao()->ValueInfo(PWINFO_RET), QString::number(c.resultado));
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPAbort")).size(), c.cancelar ? 1 : 0);
    }
}

// bNumeroCapturas of 3 asks the same field three times, and each answer is sent as its own
// parameter in order. The log records the run, the request, each loop and each parameter added.
TEST_F(PGWebAPI, ARequestIsPerformedAsManyTimesAsItSaysAndEveryCallIsLogged)
{
    inicia();
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    log.clear();
    PW_GetData repetido = Pedido(PWINFO_TOTAMNT, PWDAT_TYPED, "VALOR");
    repetido.bNumeroCapturas = 3;
    falsa->Passo(-2497);
    falsa->Dados(repetido);
    falsa->Info(PWINFO_RESULTMSG, "APROVADA");
    respostas = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_TRUE(api->ExecutarTransacao());
    EXPECT_EQ(falsa->Parametros(),
              (QStringList{QStringLiteral("37|1"), QStringLiteral("37|2"), QStringLiteral("37|3")}));
    for (const char *linha : {"TRURoTEFPGWebAPI.ExecutarTransacao", "PW_iExecTransac()",
                              "  PWRET_MOREDATA, NumParams: 1", "TRURoTEFPGWebAPI.ObterDados( 1 )",
                              "   Loop:3, TipoDeDado:PWDAT_TYPED", "PW_iAddParam( PWINFO_TOTAMNT, 3 )",
                              "  PWRET_OK, NumParams: 0", "  PWINFO_RESULTMSG=APROVADA"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(linha))) << linha;
    EXPECT_TRUE(log.contains(QStringLiteral("  OnExibeMensagem( , tmTodas, -1 )")));
}

// Two steps show the same QR code, but the application receives it once. At the end it receives an
// empty string to remove it, while each step still waits on the PIN pad.
TEST_F(PGWebAPI, TheSameQRCodeIsShownOnceAndRemovedAtTheEnd)
{
    inicia();
    api->IniciarTransacao(PWOPER_SALE);
    falsa->Limpa();
    falsa->Info(PWINFO_AUTHPOSQRCODE, "QR-1");
    for (int i = 0; i < 2; ++i) {
        falsa->Passo(-2497);
        falsa->Dados(Pedido(8081, PWDAT_DSPQRCODE, "LEIA O QR CODE"));
    }
    EXPECT_TRUE(api->ExecutarTransacao());
    EXPECT_EQ(qrcodes, (QStringList{QStringLiteral("QR-1"), QString()}));
    EXPECT_EQ(esperas, (QStringList{QStringLiteral("ppLerQRCode"), QStringLiteral("ppLerQRCode")}));
    EXPECT_EQ(falsa->Parametros(), (QStringList{QStringLiteral("8081|"), QStringLiteral("8081|")}));
}

// A PIN-pad read returns the typed data. Result -2113 returns empty instead of raising, and -2484
// raises the communication failure.
TEST_F(PGWebAPI, PinPadReadsReturnEmptyWhenCancelled)
{
    inicia();
    falsa->DadoPinPad("12345678909");
    EXPECT_EQ(api->ObterDadoPinPad(7, 11, 11, 30), QStringLiteral("12345678909"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPGetUserData")), QStringList{QStringLiteral("7|11|11|30")});
    falsa->Retorno("PW_iPPGetUserData", -2113);
    EXPECT_EQ(api->ObterDadoPinPad(7, 11, 11, 30), QString());
    falsa->Retorno("PW_iPPGetUserData", -2484);
    EXPECT_EQ(erroDe([&] { api->ObterDadoPinPad(7, 11, 11, 30); }),
              QStringLiteral("Falha na comunicação com o PIN-pad."));
    // '|' in a PIN-pad message becomes '\r' before reaching the library.
    api->ExibirMensagemPinPad(QStringLiteral("LINHA 1|LINHA 2"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPDisplay")), QStringList{QStringLiteral("LINHA 1\rLINHA 2")});
}

TEST_F(PGWebAPI, TheIdleProcedureRunsWhenAskedAndAlwaysOnTheUserInterfaceThread)
{
    inicia();
    // A moment already past: at once.
    api->AgendarIdleProc(QStringLiteral("240510095959"));
    // A moment just before the fixed clock runs the idle procedure at once, and leaves nothing
    // scheduled.
    EXPECT_EQ(falsa->QtdIdle(), 1);
    EXPECT_FALSE(api->IdleAgendado());

    // A far one: the timer waits at most five minutes.
    api->AgendarIdleProc(QStringLiteral("991231235959"));
    // A moment far ahead is kept as the next idle time, but the timer is set to at most 300000 ms,
    // so it is checked again every five minutes.
    EXPECT_EQ(api->ProximoIdle(), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    EXPECT_TRUE(api->IdleAgendado());
    EXPECT_EQ(api->IntervaloIdle(), 300000);

    // A near one: the timer's thread hands the call over.
    falsa->Limpa();
    // The clock is set 20 ms before the scheduled moment, so the timer's interval is 20 ms.
    agora = QDateTime(QDate(2024, 5, 10), QTime(10, 0, 0)).addMSecs(-20);
    api->AgendarIdleProc(QStringLiteral("240510100000"));
    EXPECT_EQ(api->IntervaloIdle(), 20);
    QElapsedTimer relogio;
    relogio.start();
    // Events are processed while waiting, up to 10 seconds, because the timer's call is handed to
    // this thread and runs only from its event loop.
    while (falsa->QtdIdle() == 0 && relogio.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_EQ(falsa->QtdIdle(), 1);
    // No idle call ran on a thread other than this one, and the schedule is cleared after the
    // single call.
    EXPECT_EQ(falsa->IdleForaDe(pthread_self()), 0);
    EXPECT_FALSE(api->IdleAgendado()) << "one call per scheduling";
}

} // namespace
