/*
 * Runs the SiTef back-end of the TEF component against a scripted library and checks the
 * configuration text it sends, the answers it gives on each pass of the library's dialogue, what
 * the printer and operator are shown, and whether each transaction is confirmed or undone. Every
 * component comes from novoComponente, which wires the printer and clock doubles, a backup folder
 * inside a temporary directory, and menu, field and wait handlers that log what they receive into
 * the fixture's lists. Each test scripts the library's steps with Passo, runs one operation, then
 * compares the recorded Configura, Inicia, Continua and Finaliza calls. Leftover backups are
 * settled across restarts, including one left by a cash desk process that was killed after
 * approval.
 */
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFCliSiTefAPI.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "counter/tef/TRURoTEFDRespCliSiTef.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/ui/Forms.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;

// A component with the SiTef back-end over the library stand-in, set up as
// the counter's data module does, with the menu and field handlers
// recording what they were shown.
class BackEndCliSiTef : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registers the TEF managers before any component is built, because backEnd looks up the
        // gpCliSiTef manager. TearDown clears that entry again.
        kv::RegistraGerenciadoresTEF();
        // The scripted library is created before the component from KV_CLISITEF_FALSA, and
        // novoComponente points the back-end's library folder at the same path.
        falsa = std::make_unique<kv::test::CliSiTefFalsa>(QStringLiteral(KV_CLISITEF_FALSA));
        tef = novoComponente();
        sitef = backEnd(*tef);
    }
    void TearDown() override
    {
        // The component is destroyed before its manager registration is cleared, so it never
        // outlives the registration.
        tef.reset();
        kv::RegistraGerenciadorTEF(gpCliSiTef, {});
    }

    // Each call builds an independent component. Tests call it again to get fresh state, such as
    // an uninitialised back-end or a restart that reads leftover backups. All components share the
    // fixture's folder, handlers and log lists.
    std::unique_ptr<TRURoTEFD> novoComponente()
    {
        auto t = std::make_unique<TRURoTEFD>();
        ecf.Liga(*t);
        relogio.Liga(*t);
        // Backups go into the "backup" subfolder that backups() lists.
        t->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        // Logs the tag of every wait. While interrupcoes is positive, each wait uses up one
        // interruption and asks to interrupt, so a value of 1 interrupts only the first wait.
        t->OnAguardaResp = [this](const QString &tag, int, bool &interromper) {
            esperas.append(tag);
            if (interrupcoes > 0) {
                --interrupcoes;
                interromper = true;
            }
        };
        TRURoTEFDCliSiTef *s = backEnd(*t);
        // The library folder comes from the scripted library's own path. Tests swap only
        // ArquivoBiblioteca to load variants that lack a function.
        s->CliSiTefAPI()->PastaBiblioteca = QFileInfo(QStringLiteral(KV_CLISITEF_FALSA)).path();
        s->EnderecoIP = QStringLiteral("127.0.0.1");
        s->CodigoLoja = QStringLiteral("00000000");
        s->NumeroTerminal = QStringLiteral("00000001");
        // Records "title > opt1|opt2" and answers with escolha as the index and voltarMenu as the
        // back flag. With escolha = 1 the second option is picked, and the library then receives
        // that option's code.
        s->OnExibeMenu = [this](const QString &titulo, const QStringList &opcoes, int &item, bool &voltar) {
            menus.append(titulo + QStringLiteral(" > ") + opcoes.join(QLatin1Char('|')));
            item = escolha;
            voltar = voltarMenu;
        };
        // Logs "type title [text]" with the answer as it arrives, so tests can see what the
        // back-end prefilled. Without aoObterCampo the answer becomes "4111".
        s->OnObtemCampo = [this](const QString &titulo, int, int, int tipo, TRURoTEFDCliSiTefOperacaoCampo,
                                 QString &resposta, bool &digitado, bool &) {
            campos.append(QStringLiteral("%1 %2 [%3]").arg(tipo).arg(titulo, resposta));
            if (aoObterCampo)
                aoObterCampo(resposta, digitado);
            else
                resposta = QStringLiteral("4111");
        };
        return t;
    }
    static TRURoTEFDCliSiTef *backEnd(TRURoTEFD &t)
    {
        // Yields null when the registered manager is not a TRURoTEFDCliSiTef.
        return dynamic_cast<TRURoTEFDCliSiTef *>(t.Gerenciador(gpCliSiTef));
    }
    // What the program answered on each pass: "Continua|buffer".
    QStringList respostas() const { return falsa->Chamadas(QStringLiteral("Continua")); }
    // An empty list means no transaction is left pending on disk.
    QStringList backups() const
    {
        return QDir(pasta.filePath(QStringLiteral("backup"))).entryList({QStringLiteral("*.tef")}, QDir::Files);
    }

    QTemporaryDir pasta;
    std::unique_ptr<kv::test::CliSiTefFalsa> falsa;
    kv::test::EcfFalso ecf;
    kv::test::RelogioFalso relogio;
    std::unique_ptr<TRURoTEFD> tef;
    TRURoTEFDCliSiTef *sitef = nullptr;
    QStringList menus, campos, esperas;
    // Out-of-range or negative values are used to exercise cancelling from a menu.
    int escolha = 0;
    bool voltarMenu = false;
    // Number of upcoming waits still to be interrupted.
    int interrupcoes = 0;
    // Optional per-test field behaviour that replaces the default "4111" answer.
    std::function<void(QString &, bool &)> aoObterCampo;
};

TEST_F(BackEndCliSiTef, TheParameterTextReachesTheLibraryAsConfigured)
{
    struct Caso
    {
        const char *nome;
        QStringList parametros;
        int porta;
        bool cnpjs;
        bool automacao;
        const char *esperado;
    };
    // Each case builds configuration text from its pieces. Extra lines are joined by ';' inside
    // brackets. A nonzero port replaces an existing PortaPinPad line or is appended. The two CNPJs
    // form a second bracket. An automation-version line is added only when a software house and a
    // subtotal handler are set. With no pieces the text is empty.
    const Caso casos[] = {
        {"both CNPJs alone", {}, 0, true, false, "[ParmsClient=1=11222333000181;2=44555666000199]"},
        {"lines without CNPJs", {QStringLiteral("A=1"), QStringLiteral("B=2")}, 0, false, false, "[A=1;B=2]"},
        {"the port replaces its line", {QStringLiteral("PortaPinPad=1")}, 3, false, false, "[PortaPinPad=3]"},
        {"the port is added, then the CNPJs", {QStringLiteral("A=1")}, 2, true, false,
         "[A=1;PortaPinPad=2];[ParmsClient=1=11222333000181;2=44555666000199]"},
        {"the automation version when the program pays", {QStringLiteral("A=1")}, 0, false, true,
         "[A=1;VersaoAutomacaoCielo=KELVORA 10]"},
        {"nothing", {}, 0, false, false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears earlier recordings so that exactly this case's single Configura call is compared.
        falsa->Limpa();
        auto t = novoComponente();
        TRURoTEFDCliSiTef *s = backEnd(*t);
        s->ParametrosAdicionais = c.parametros;
        s->PortaPinPad = c.porta;
        if (c.cnpjs) {
            s->CNPJEstabelecimento = QStringLiteral("11222333000181");
            s->CNPJSoftwareHouse = QStringLiteral("44555666000199");
        }
        if (c.automacao) {
            t->Identificacao.SoftwareHouse = QStringLiteral("KELVORA SISTEMAS");
            t->OnComandaECFSubtotaliza = [](const Decimal &, int &r) { r = 1; };
        }
        t->Inicializar(gpCliSiTef);
        EXPECT_TRUE(t->Inicializado(gpCliSiTef));
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("Configura")),
                  QStringList{QStringLiteral("127.0.0.1|00000000|00000001|0|") + QString::fromLatin1(c.esperado)});
    }
}

TEST_F(BackEndCliSiTef, InitialisationRefusesMissingEventsAndARefusedConfiguration)
{
    // With both handlers unset the menu handler is reported first. The field handler is reported
    // only after the menu one is set, and neither attempt calls the library.
    sitef->OnExibeMenu = {};
    sitef->OnObtemCampo = {};
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->Inicializar(gpCliSiTef); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    sitef->OnExibeMenu = [](const QString &, const QStringList &, int &, bool &) {};
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->Inicializar(gpCliSiTef); }),
              QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    EXPECT_TRUE(falsa->Registro().isEmpty()) << "the library is not touched";

    auto t = novoComponente();
    // Scripts the library's returns so configuration is refused. The back-end raises its message
    // for that return and stays uninitialised.
    falsa->Retornos(3, 10000);
    try {
        t->Inicializar(gpCliSiTef);
        ADD_FAILURE() << "a refused configuration initialised";
    } catch (const ERURoTEFDErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Código de terminal inválido"));
    }
    EXPECT_FALSE(t->Inicializado(gpCliSiTef));

    // Before initialisation no function starts.
    auto u = novoComponente();
    // An operation on a back-end that was never initialised raises instead of starting.
    EXPECT_EQ(kv::test::MensagemDe([&] { backEnd(*u)->ADM(); }), QStringLiteral("CliSiTEF não inicializado"));

    // A library that lacks a required function names it.
    auto v = novoComponente();
    // A library file without a required function fails to load, and the message names both the
    // function and the file.
    backEnd(*v)->CliSiTefAPI()->ArquivoBiblioteca = QFileInfo(QStringLiteral(KV_CLISITEF_SEM_EXIGIDA)).fileName();
    EXPECT_EQ(kv::test::MensagemDe([&] { v->Inicializar(gpCliSiTef); }),
              QStringLiteral("Erro ao carregar método: VerificaPresencaPinPad da biblioteca: ") +
                  QFileInfo(QStringLiteral(KV_CLISITEF_SEM_EXIGIDA)).fileName());
}

TEST_F(BackEndCliSiTef, ACardSaleRunsTheDialogueIsPaidPrintedAndConfirmedOnce)
{
    // With automatic payment the component registers the payment on the printer itself after
    // approval, as the "pagamento 01 100,00" call shows.
    tef->SetAutoEfetuarPagamento(true);
    tef->Inicializar(gpCliSiTef);
    falsa->Limpa();
    // Steps are consumed in order, one per pass, each giving a return code, a command, a field id
    // and a buffer. The last step's return code ends the dialogue: 0 here, -2 in tests that expect
    // failure. Here the steps are a menu title and options, a typed field 512, two values of field
    // 600, a question, an unknown command, a message, the result fields and two receipts.
    falsa->Passo(10000, 4, 0, "Forma de pagamento");
    falsa->Passo(10000, 21, 0, "1:Credito;2:Debito");
    falsa->Passo(10000, 30, 512, "Numero do cartao");
    falsa->Passo(10000, 0, 600, "PRIMEIRO");
    falsa->Passo(10000, 0, 600, "SEGUNDO");
    falsa->Passo(10000, 20, 0, "");
    falsa->Passo(10000, 99, 0, "comando que o programa nao conhece");
    falsa->Passo(10000, 1, 0, "Aguarde@processando");
    falsa->Passo(10000, 0, 100, "0203");
    falsa->Passo(10000, 0, 505, "3");
    falsa->Passo(10000, 0, 105, "20260110100000");
    falsa->Passo(10000, 0, 133, "998877");
    falsa->Passo(10000, 0, 134, "123456");
    falsa->Passo(10000, 0, 121, "VIA CLIENTE\nCREDITO 3X\n");
    falsa->Passo(10000, 0, 122, "VIA LOJA\nCREDITO 3X\n");
    falsa->Passo(0, 0, 0, "");
    escolha = 1;
    ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    std::unique_ptr<TRURoTEFDRespCliSiTef> confirmada;
    tef->OnDepoisConfirmarTransacoes = [&](TRURoTEFDRespostasPendentes *p) {
        ASSERT_EQ(p->Count(), 1);
        confirmada = std::make_unique<TRURoTEFDRespCliSiTef>();
        confirmada->Assign(*p->GetObject(0));
    };

    ASSERT_TRUE(sitef->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000123")));

    // The first Inicia field depends on the operation: 0 for this sale, 200 for the cancellation
    // further down. It is followed by the amount with a decimal comma and the document.
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("Inicia")).value(0).section(QLatin1Char('|'), 0, 2),
              QStringLiteral("0|100,00|000123"));
    EXPECT_EQ(menus, QStringList{QStringLiteral("Forma de pagamento > 1:Credito|2:Debito")});
    EXPECT_EQ(campos, QStringList{QStringLiteral("512 Numero do cartao []")});
    const QStringList r = respostas();
    // The first Continua is sent before any step, and the closing step gets no answer. So answer i
    // replies to step i-1, and 16 steps produce 16 answers: r.at(2) answers the options step,
    // r.at(3) the field and r.at(6) the question.
    ASSERT_EQ(r.size(), 16);
    EXPECT_EQ(r.at(2), QStringLiteral("0|2")) << "the second option's code";
    EXPECT_EQ(r.at(3), QStringLiteral("0|4111")) << "the typed field";
    EXPECT_EQ(r.at(6), QStringLiteral("0|0")) << "yes to the question";
    // The question arrived with an empty buffer and is shown as "CONFIRMA ?". The printer double
    // answers yes, which is sent as "0".
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmYesNo: CONFIRMA ?")));
    // The '@' in the message buffer becomes a CRLF line break.
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmExibirMsgOperador: Aguarde\r\nprocessando")));

    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 01 100,00")));
    // Each receipt field becomes one linked print, the customer copy (121) first and the store
    // copy (122) second.
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trVinculado 1 VIA CLIENTE")));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trVinculado 2 VIA LOJA")));
    ASSERT_TRUE(confirmada);
    EXPECT_EQ(confirmada->ModalidadePagto, QStringLiteral("0203"));
    EXPECT_TRUE(confirmada->Credito);
    EXPECT_EQ(confirmada->ValorTotal, Decimal(100));
    EXPECT_EQ(confirmada->NSU, QStringLiteral("123456"));
    ASSERT_EQ(confirmada->Parcelas.size(), 3u);
    // 100 split into 3 installments gives 33.33, 33.33 and 33.34, so the leftover cent goes to the
    // last installment.
    EXPECT_EQ(confirmada->Parcelas[2].Valor, Decimal::fromString(u"33.34"));
    // Repeated field 600 values are kept as occurrences 1 and 2, while the typed field 512 is
    // stored at occurrence 0.
    EXPECT_EQ(confirmada->Conteudo.LeInformacao(600, 1)->AsString(), QStringLiteral("PRIMEIRO"));
    EXPECT_EQ(confirmada->Conteudo.LeInformacao(600, 2)->AsString(), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(confirmada->Conteudo.LeInformacao(512, 0)->AsString(), QStringLiteral("4111"));

    const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(finalizacoes.size(), 1);
    // The confirmation carries flag 1, the document, the field 105 timestamp split into date and
    // time, and the field 100 modality.
    EXPECT_EQ(finalizacoes.first(), QStringLiteral("1|000123|20260110|100000|0203"));
    // A later CNF for the same document sends no second Finaliza, and no backup file remains.
    sitef->CNF(QString(), QString(), QString(), QStringLiteral("000123"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("Finaliza")).size(), 1) << "a document is finalised once";
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(tef->MouseTecladoBloqueado());
}

TEST_F(BackEndCliSiTef, ACardIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    tef->Inicializar(gpCliSiTef);
    tef->SetAutoEfetuarPagamento(true);
    // Each shared case gives a sale value, the amount text the library must receive in Inicia, and
    // whether the printer accepts the payment.
    for (const kv::test::VendaCentavos &v : kv::test::VendasCentavos) {
        SCOPED_TRACE(v.valor);
        falsa->Limpa();
        falsa->Passo(10000, 0, 134, "123456");
        falsa->Passo(0, 0, 0, "");
        kv::test::PreparaVenda(ecf, v);
        EXPECT_EQ(sitef->CRT(kv::test::ValorDe(v), QStringLiteral("01"), QStringLiteral("000123")), v.pago);
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("Inicia")).value(0).section(QLatin1Char('|'), 1, 1),
                  QLatin1String(v.cupom));
        // Checks the component's and printer's side of the same sale.
        kv::test::ConfereVenda(*tef, sitef, ecf, v);
        // Paid, the card is confirmed with the coupon's receipt; refused by
        // the printer, it is undone.
        const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
        ASSERT_EQ(finalizacoes.size(), 1);
        EXPECT_TRUE(finalizacoes.first().startsWith(v.pago ? QStringLiteral("1|000123|")
                                                           : QStringLiteral("0|000123|")));
    }
}

TEST_F(BackEndCliSiTef, UndoingTellsTheOperatorWhatBecameOfTheTransaction)
{
    tef->Inicializar(gpCliSiTef);
    struct Caso
    {
        const char *nome;
        bool confirmarSempre;  // the library sent a field 110
        QChar estado;
        const char *confirma;
        const char *mensagem;
    };
    // ADM ends with NSU 5678 and no receipt, and NCN later finalises under document 777. If field
    // 110 was sent, the transaction is still confirmed and the operator is shown the reprint text
    // with the NSU. Otherwise it is undone, and the message depends on the printer state.
    const Caso casos[] = {
        {"a transaction the library confirms anyway", true, QLatin1Char('V'), "1|",
         "Transação T.E.F. realizada com sucesso.\r\nPara reimpressão, favor solicitar o último cupom.\r\n5678\r\n"
         "No caso da Cielo, utilize apenas os 6 últimos dígitos"},
        {"coupon still open", false, QLatin1Char('V'), "0|", "Transação T.E.F. não efetuada.\r\nFavor reter o Cupom"},
        {"printer state unknown", false, QLatin1Char('O'), "0|", "Transação T.E.F. não efetuada."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        if (c.confirmarSempre)
            falsa->Passo(10000, 0, 110, "");
        falsa->Passo(10000, 0, 134, "5678");
        falsa->Passo(0, 0, 0, "");
        // With no receipt printed, ADM itself finalises nothing, so the only Finaliza comes from
        // NCN.
        ASSERT_TRUE(sitef->ADM());
        EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Finaliza")).isEmpty()) << "no receipt, nothing to confirm";
        ecf.estado = c.estado;
        sitef->NCN(QString(), QString(), QString(), Decimal(), QStringLiteral("777"));
        const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
        ASSERT_EQ(finalizacoes.size(), 1);
        EXPECT_TRUE(finalizacoes.first().startsWith(QString::fromLatin1(c.confirma) + QStringLiteral("777|")));
        // Only the last message shown to the operator is compared.
        EXPECT_EQ(ecf.mensagens.value(ecf.mensagens.size() - 1),
                  QStringLiteral("opmOK: ") + QString::fromUtf8(c.mensagem));
    }
}

TEST_F(BackEndCliSiTef, EachWayOfCancellingSendsMinusOne)
{
    tef->Inicializar(gpCliSiTef);
    // With ExibirErroRetorno on, the final -2 return is shown to the operator as a cancellation
    // message.
    sitef->ExibirErroRetorno = true;
    struct Caso
    {
        const char *nome;
        int comando;
        int escolhaMenu;
        bool digita;
        int interrupcoes;
    };
    // Four ways of cancelling: a menu index of 2 past a two-option list, an index of -1, a field
    // left untyped, and an interruption during the wait of command 23. Each must answer the first
    // step with -1.
    const Caso casos[] = {
        {"menu index past the last line", 21, 2, true, 0},
        {"menu left without a choice", 21, -1, true, 0},
        {"field not typed", 30, 0, false, 0},
        {"interrupted through the wait event", 23, 0, true, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        falsa->Limpa();
        falsa->Passo(10000, c.comando, 0, "1:Credito;2:Debito");
        falsa->Passo(-2, 0, 0, "");
        escolha = c.escolhaMenu;
        interrupcoes = c.interrupcoes;
        // Captures the case by reference, which stays valid because the handler is replaced on
        // every iteration.
        aoObterCampo = [&](QString &, bool &digitado) { digitado = c.digita; };
        ecf.mensagens.clear();
        EXPECT_FALSE(sitef->ADM());
        // value(1) is the answer to the first scripted step.
        EXPECT_EQ(respostas().value(1).section(QLatin1Char('|'), 0, 0), QStringLiteral("-1"));
        EXPECT_EQ(sitef->UltimoRetorno(), -2);
        EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmOK: Operação cancelada pelo operador")));
    }
    // The log builds up across all cases and holds a single "23", so only the waiting command
    // called the wait handler.
    EXPECT_EQ(esperas, QStringList{QStringLiteral("23")});
}

TEST_F(BackEndCliSiTef, AfterAnInterruptionEveryPassCancelsUntilTheQuestionIsAnsweredNo)
{
    tef->Inicializar(gpCliSiTef);
    falsa->Limpa();
    falsa->Passo(10000, 23, 0, "");
    falsa->Passo(10000, 1, 0, "AGUARDE");
    falsa->Passo(10000, 20, 5013, "Cancelar a transacao?");
    falsa->Passo(10000, 1, 0, "CONTINUANDO");
    falsa->Passo(-2, 0, 0, "");
    interrupcoes = 1;
    // Answers trace as: the opening "0|"; "-1|" to the interrupted wait; "-1|" to the message that
    // follows; "0|1" to the cancel question, since the printer double's default answer is sent as
    // 1; and then "0|" again once the dialogue continues.
    sitef->ADM();
    EXPECT_EQ(respostas(), QStringList({QStringLiteral("0|"), QStringLiteral("-1|"), QStringLiteral("-1|"),
                                        QStringLiteral("0|1"), QStringLiteral("0|")}));
}

TEST_F(BackEndCliSiTef, AnInterruptionTheLibraryAllowsUndoesTheTransactionAtTheEnd)
{
    tef->Inicializar(gpCliSiTef);
    // The document is set before ADM, so the undoing at the end is filed under 4455.
    sitef->SetDocumentoFiscal(QStringLiteral("4455"));
    falsa->Limpa();
    // A field 107 step comes before command 3. Interrupting that command's wait logs tag "52", not
    // the command number.
    falsa->Passo(10000, 0, 107, "");
    falsa->Passo(10000, 3, 0, "Aguarde a senha");
    falsa->Passo(-2, 0, 0, "");
    interrupcoes = 1;
    EXPECT_FALSE(sitef->ADM());
    EXPECT_EQ(esperas, QStringList{QStringLiteral("52")});
    // The step carrying command 3 is answered with -1.
    EXPECT_EQ(respostas().value(2), QStringLiteral("-1|"));
    const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(finalizacoes.size(), 1);
    EXPECT_TRUE(finalizacoes.first().startsWith(QStringLiteral("0|4455|"))) << "undone under its own document";
}

TEST_F(BackEndCliSiTef, AHandlerThatRaisesFailsTheOperationAndTheNextOneRuns)
{
    tef->Inicializar(gpCliSiTef);
    // A second operation from inside the dialogue is refused...
    falsa->Limpa();
    falsa->Passo(10000, 30, 512, "Numero do cartao");
    falsa->Passo(-2, 0, 0, "");
    QString recusa;
    // Starting ADM from inside the field handler is refused while the first request is active. The
    // outer ADM then ends false because the field is left untyped.
    aoObterCampo = [&](QString &, bool &digitado) {
        recusa = kv::test::MensagemDe([&] { sitef->ADM(); });
        digitado = false;
    };
    EXPECT_FALSE(sitef->ADM());
    EXPECT_EQ(recusa, QStringLiteral("Requisição anterior não concluida"));

    // ...and a handler that raises ends it with its message, keyboard free.
    falsa->Limpa();
    falsa->Passo(10000, 30, 512, "Numero do cartao");
    falsa->Passo(-2, 0, 0, "");
    // An exception from a handler escapes with its own message and leaves no wait pending and the
    // keyboard unlocked.
    aoObterCampo = [](QString &, bool &) { throw ERURoTEFDErro(QStringLiteral("Leitor de cartão desligado")); };
    EXPECT_EQ(kv::test::MensagemDe([&] { sitef->ADM(); }), QStringLiteral("Leitor de cartão desligado"));
    EXPECT_FALSE(sitef->AguardandoResposta());
    EXPECT_FALSE(tef->MouseTecladoBloqueado());

    falsa->Limpa();
    falsa->Passo(0, 0, 0, "");
    // MensagemDe yields "(nada)" when nothing is raised, proving the next operation runs normally.
    EXPECT_EQ(kv::test::MensagemDe([&] { EXPECT_TRUE(sitef->ADM()); }), QStringLiteral("(nada)"));
}

TEST_F(BackEndCliSiTef, BadInputFromTheLibraryAndTheHandlersIsBounded)
{
    tef->Inicializar(gpCliSiTef);
    falsa->Limpa();
    falsa->Passo(10000, 30, 512, "Observacao");
    falsa->Passo(10000, 4, 0, "Titulo");
    falsa->Passo(0, 0, 0, "");
    // A 25000-character answer is cut to the buffer. The scripted library records an over-long
    // answer by its byte count, here "<20000 bytes>".
    aoObterCampo = [](QString &resposta, bool &) { resposta = QString(25000, QLatin1Char('A')); };
    EXPECT_TRUE(sitef->ADM());
    EXPECT_EQ(respostas().value(1), QStringLiteral("0|<20000 bytes>")) << "cut to the buffer";
}

TEST_F(BackEndCliSiTef, ChequesAndCancellationsArePreFilledAndField56SuppressesTheFinalisation)
{
    tef->Inicializar(gpCliSiTef);
    falsa->Limpa();
    // CHQ prefills field 517 with text built from its arguments and field 501 with 0 for person
    // type 'F'. The handler leaves both untouched, so the logs show exactly the prefilled text.
    falsa->Passo(10000, 30, 517, "Dados do cheque");
    falsa->Passo(10000, 30, 501, "Pessoa");
    falsa->Passo(-2, 0, 0, "");
    aoObterCampo = [](QString &, bool &) {};
    EXPECT_FALSE(sitef->CHQ(Decimal(50), QStringLiteral("02"), QString(), QString(), QLatin1Char('F'), QString(),
                            QDate(), QStringLiteral("1"), QStringLiteral("45"), QString(),
                            QStringLiteral("12-3"), QString(), QString(), QString()));
    EXPECT_EQ(campos, QStringList({QStringLiteral("517 Dados do cheque [0:00000100450000000012300000000]"),
                                   QStringLiteral("501 Pessoa [0]")}));
    // For a cheque, Inicia's last field is a bracketed list, checked only by its ending.
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Inicia")).value(0).endsWith(QStringLiteral("|[15;25]")));

    // A cancellation answers the value, date and NSU of the sale it undoes.
    falsa->Limpa();
    campos.clear();
    falsa->Passo(10000, 30, 146, "Valor");
    falsa->Passo(10000, 30, 515, "Data");
    falsa->Passo(10000, 30, 516, "NSU");
    falsa->Passo(-2, 0, 0, "");
    // CNC prefills the value with a decimal comma and no thousands separator, the date as
    // ddMMyyyy, and the NSU. Inicia instead sends the amount as "1.234,50".
    EXPECT_FALSE(sitef->CNC(QStringLiteral("REDE"), QStringLiteral("654321"),
                            QDateTime(QDate(2026, 1, 9), QTime(15, 0)), Decimal::fromString(u"1234.5")));
    EXPECT_EQ(campos, QStringList({QStringLiteral("146 Valor [1234,50]"), QStringLiteral("515 Data [09012026]"),
                                   QStringLiteral("516 NSU [654321]")}));
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Inicia")).value(0).startsWith(QStringLiteral("200|1.234,50|")));

    // A field 56 leaves the transaction to the library: no confirmation.
    falsa->Limpa();
    // After field 56 and with the printer in state 'L', the receipt is printed as a management
    // report, not as a linked one. Neither ADM nor the later NCN finalises anything.
    falsa->Passo(10000, 0, 56, "1");
    falsa->Passo(10000, 0, 121, "COMPROVANTE\n");
    falsa->Passo(0, 0, 0, "");
    ecf.estado = QLatin1Char('L');
    EXPECT_TRUE(sitef->ADM());
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trGerencial 1 COMPROVANTE")));
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Finaliza")).isEmpty());
    sitef->NCN(QString(), QString(), QString(), Decimal(), QString());
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Finaliza")).isEmpty());
}

TEST_F(BackEndCliSiTef, ATypedAmountIsReadAsTheCashierMeantItOrAskedAgain)
{
    tef->Inicializar(gpCliSiTef);
    const struct
    {
        const char *digitado;
        const char *enviado;
    } casos[] = {{"1.234,56", "1.234,56"}, {"17.5", "17,50"}, {"17,5", "17,50"}, {"250", "250,00"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        falsa->Limpa();
        campos.clear();
        ecf.mensagens.clear();
        falsa->Passo(10000, 34, 130, "Valor do saque");
        falsa->Passo(-2, 0, 0, "");
        // A text that is no amount is refused and the field asked again.
        QStringList digitados{QStringLiteral("12,3,4"), QString::fromLatin1(c.digitado)};
        // The first typed text "12,3,4" is refused with one message and the field is asked again,
        // which is why two field calls are expected.
        aoObterCampo = [&](QString &resposta, bool &) { resposta = digitados.takeFirst(); };
        sitef->ADM();
        EXPECT_EQ(campos.size(), 2) << campos.join(u'|').toStdString();
        EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("Valor inválido para o campo \"Valor do saque\"")).size(), 1)
            << ecf.mensagens.join(u'|').toStdString();
        EXPECT_EQ(respostas().value(1), QStringLiteral("0|") + QString::fromLatin1(c.enviado))
            << respostas().join(u',').toStdString();
    }
}

TEST_F(BackEndCliSiTef, PinPadMessagesAndCustomerDocuments)
{
    tef->Inicializar(gpCliSiTef);
    // The third scripted return, -43, makes the PIN-pad message fail with the back-end's text for
    // that code.
    falsa->Retornos(0, 10000, -43);
    EXPECT_EQ(kv::test::MensagemDe([&] { sitef->ExibirMensagemPinPad(QStringLiteral("CAIXA LIVRE")); }),
              QStringLiteral("Problema na execução de alguma das rotinas no pinpad"));
    falsa->Retornos(0, 10000, 0);
    // CDP returns the document without the leading characters of the PIN-pad output, as the
    // expected value shows.
    falsa->SaidaDadoPinPad("0111123.456.789-01");
    QString documento;
    EXPECT_TRUE(sitef->CDP(QStringLiteral("F"), documento));
    EXPECT_EQ(documento, QStringLiteral("123.456.789-01"));

    auto t = novoComponente();
    // A library without the optional function still initialises, but CDP then returns false and
    // leaves the document empty.
    backEnd(*t)->CliSiTefAPI()->ArquivoBiblioteca =
        QFileInfo(QStringLiteral(KV_CLISITEF_SEM_OPCIONAL)).fileName();
    t->Inicializar(gpCliSiTef);
    EXPECT_FALSE(backEnd(*t)->CDP(QStringLiteral("F"), documento));
    EXPECT_TRUE(documento.isEmpty());
}

// A cash desk killed between the approval and the confirmation leaves the
// backup; the next start settles it through the library, once.
TEST_F(BackEndCliSiTef, ABackupLeftByAKilledCashDeskIsSettledAtTheNextStart)
{
    const QString backup = pasta.filePath(QStringLiteral("backup"));
    const QString marcador = pasta.filePath(QStringLiteral("aprovado"));
    // Runs the cash desk program with the folder, backup path, marker and library path, and kills
    // it once the marker shows approval. Exactly one backup file is left behind.
    ASSERT_TRUE(kv::test::MataCaixaAposAprovacao(QStringLiteral(KV_CAIXA_FALSO),
                                                 {pasta.path(), backup, marcador, QStringLiteral(KV_CLISITEF_FALSA)},
                                                 marcador))
        << "the cash desk did not reach the approval";
    const QStringList deixados = backups();
    ASSERT_EQ(deixados, QStringList{QStringLiteral("RURo_CliSiTef_001.tef")});
    // A copy is kept so that each case starts from the same backup.
    const QString guardado = pasta.filePath(QStringLiteral("guardado.tef"));
    ASSERT_TRUE(QFile::copy(QDir(backup).filePath(deixados.first()), guardado));

    struct Caso
    {
        const char *nome;
        QChar estado;
        const char *finaliza;
    };
    // At the next start, printer state 'L' confirms the leftover card and 'V' undoes it, both
    // under document 000123, and the backup is then deleted.
    const Caso casos[] = {
        {"coupon closed: confirmed", QLatin1Char('L'), "1|"},
        {"coupon open: undone", QLatin1Char('V'), "0|"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(QDir(backup).filePath(deixados.first()));
        ASSERT_TRUE(QFile::copy(guardado, QDir(backup).filePath(deixados.first())));
        falsa->Limpa();
        ecf.estado = c.estado;
        auto t = novoComponente();
        t->Inicializar(gpCliSiTef);
        const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
        ASSERT_EQ(finalizacoes.size(), 1);
        EXPECT_TRUE(finalizacoes.first().startsWith(QString::fromLatin1(c.finaliza)));
        EXPECT_EQ(finalizacoes.first().section(QLatin1Char('|'), 1, 1), QStringLiteral("000123"));
        EXPECT_TRUE(backups().isEmpty());

        falsa->Limpa();
        auto outro = novoComponente();
        // A further start finds no backup and sends no Finaliza.
        outro->Inicializar(gpCliSiTef);
        EXPECT_TRUE(falsa->Chamadas(QStringLiteral("Finaliza")).isEmpty()) << "nothing is settled twice";
    }
}

TEST_F(BackEndCliSiTef, ACardConfirmedBeforeTheNextOfItsCouponIsCancelledOnItsOwn)
{
    ecf.estado = QLatin1Char('L');
    tef->Inicializar(gpCliSiTef);
    ASSERT_TRUE(tef->Inicializado(gpCliSiTef));
    falsa->Limpa();
    // Coupon 000123 paid with three cards: the first confirmed when the
    // second began, the other two still open in the library.
    const QDir backup(pasta.filePath(QStringLiteral("backup")));
    const struct
    {
        const char *nsu;
        bool confirmado;
    } cartoes[] = {{"111", true}, {"222", false}, {"333", false}};
    int n = 0;
    for (const auto &c : cartoes) {
        TRURoTEFDRespCliSiTef r;
        // Each backup mimics one card of coupon 000123. The 899 fields hold the operation, a
        // sequence number, the document and the value 2500, which Inicia later sends as 25,00. The
        // NSU is written to both fields 133 and 134.
        r.Conteudo.GravaInformacao(899, 100, QStringLiteral("CRT"));
        r.Conteudo.GravaInformacao(899, 101, QString::number(++n));
        r.Conteudo.GravaInformacao(899, 102, QStringLiteral("000123"));
        r.Conteudo.GravaInformacao(899, 103, QStringLiteral("2500"));
        r.Conteudo.GravaInformacao(133, 0, QString::fromLatin1(c.nsu));
        r.Conteudo.GravaInformacao(134, 0, QString::fromLatin1(c.nsu));
        // Only the first card is marked as already confirmed.
        r.SetCNFEnviado(c.confirmado);
        r.Conteudo.GravarArquivo(backup.filePath(QStringLiteral("RURo_CliSiTef_00%1.tef").arg(n)));
    }
    int cancelados = -1;
    tef->OnDepoisCancelarTransacoes = [&](TRURoTEFDRespostasPendentes *l) { cancelados = l->Count(); };

    // One Finaliza with flag 0 undoes the document's open cards. The confirmed card instead starts
    // its own cancellation (Inicia 200). All three are reported as cancelled and every backup is
    // removed.
    tef->CancelarTransacoesPendentes();
    // One undoing settles the document's open cards; the confirmed one gets
    // a cancellation of its own.
    const QStringList finalizacoes = falsa->Chamadas(QStringLiteral("Finaliza"));
    ASSERT_FALSE(finalizacoes.isEmpty());
    EXPECT_TRUE(finalizacoes.first().startsWith(QStringLiteral("0|000123|")));
    const QStringList inicios = falsa->Chamadas(QStringLiteral("Inicia"));
    ASSERT_EQ(inicios.size(), 1);
    EXPECT_TRUE(inicios.first().startsWith(QStringLiteral("200|25,00|"))) << inicios.first().toStdString();
    EXPECT_EQ(cancelados, 3);
    EXPECT_TRUE(backups().isEmpty());
}

} // namespace
