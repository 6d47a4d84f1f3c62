/*
 * Drives the PayGo Web back-end of the TEF component against the scripted library whose folder is
 * set from KV_PGWEB_FALSA. Each test scripts steps, data requests, info values and return codes on
 * `falsa`, calls CRT, ADM, CNC, CNF, NCN or CDP on `pgweb`, and checks what the library received
 * through its recorded calls and parameters. The fixture routes the component's menu, field and
 * message events into `menus`, `titulos` and `mensagens`, and answers fields from `respostas`, so
 * assertions can read the dialogue back in order. The fixture also writes RURo_PayGoWeb_*.tef
 * backups to act as pending card payments, and tests check how start-up, confirmation and
 * cancellation settle and remove them.
 */
#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFDPayGoWeb.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "counter/tef/tests/PGWebFalsa.h"
#include "platform/ui/Forms.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kv::Decimal;
using kv::test::Opcao;
using kv::test::Pedido;
using kv::test::Texto;

// The component with the PayGo Web back-end over the library stand-in, the
// application's dialogue answering from scripts.
class BackEndPayGoWeb : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        // The base set-up must run first because it creates `tef` and `pasta`, which `prepara`
        // uses.
        ComponenteTEFTeste::SetUp();
        falsa = std::make_unique<kv::test::PGWebFalsa>(QStringLiteral(KV_PGWEB_FALSA));
        // Split out from SetUp so tests that build a fresh component with novo() can wire it the
        // same way.
        prepara(*tef);
    }
    void prepara(TRURoTEFD &t)
    {
        pgweb = t.TEFPayGoWeb();
        // Points the API at the folder of the scripted library and gives it a working folder
        // inside the test folder.
        pgweb->PGWebAPI()->PastaBiblioteca = QFileInfo(QStringLiteral(KV_PGWEB_FALSA)).path();
        pgweb->PGWebAPI()->DiretorioTrabalho = pasta.filePath(QStringLiteral("PGWeb"));
        // Records each menu as "title > options joined by |" and always picks index `escolha`,
        // which is 0 unless a test changes it.
        pgweb->SetOnExibeMenu([this](const QString &titulo, const QStringList &opcoes, int &item, bool &) {
            menus.append(titulo + QStringLiteral(" > ") + opcoes.join(QLatin1Char('|')));
            item = escolha;
        });
        pgweb->SetOnObtemCampo([this](const TRURoTEFPGWebAPIDefinicaoCampo &c, QString &resposta, bool &,
                                      bool &cancelado) {
            titulos.append(c.Titulo);
            // When the scripted answers run out, the field is cancelled instead of answered. A
            // test that scripts no answers therefore sees every field request cancelled.
            if (respostas.isEmpty())
                cancelado = true;
            else
                resposta = respostas.takeFirst();
        });
        pgweb->SetOnExibeMensagem([this](const QString &m, TRURoTEFPGWebAPITerminalMensagem t, int ms) {
            // Empty messages are dropped so that only real text shows up as
            // "text|terminal|milliseconds".
            if (!m.isEmpty())
                mensagens.append(QStringLiteral("%1|%2|%3").arg(m, NomeTerminalMensagem(t)).arg(ms));
        });
        pgweb->SetOnAguardaPinPad([](TRURoTEFPGWebAPIOperacaoPinPad, bool &) {});
        // The printer side says yes to every yes/no question and OK to any other prompt, so no
        // flow stops on a prompt.
        ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    }
    QString backup(const QString &nome) const { return QDir(tef->PathBackup()).filePath(nome); }
    QStringList backups() const
    {
        // Lists only the PayGo Web backup files. Tests compare this list to see which pending
        // payments are still on disk.
        return QDir(tef->PathBackup()).entryList({QStringLiteral("RURo_PayGoWeb_*.tef")}, QDir::Files);
    }
    // A backup copy of a card payment as the base writes it.
    void gravaBackup(const QString &nome, const char *header, bool confirmada, bool exige, const char *nsu,
                     const char *requisicao)
    {
        // The backup folder may not exist yet in a fresh test folder, so it is created before
        // writing.
        QDir().mkpath(tef->PathBackup());
        TRURoTEFDRespPayGoWeb r;
        // Field 899/100 holds the header (for example "CRT"), which the pending-transaction
        // handler later reads back.
        r.Conteudo.GravaInformacao(899, 100, QString::fromLatin1(header));
        r.Conteudo.GravaInformacao(0, 0, QStringLiteral("0"));
        r.Conteudo.GravaInformacao(37, 0, QStringLiteral("2500"));
        r.Conteudo.GravaInformacao(49, 0, QStringLiteral("20260110093000"));
        r.Conteudo.GravaInformacao(50, 0, QString::fromLatin1(requisicao));
        r.Conteudo.GravaInformacao(53, 0, QStringLiteral("REDE"));
        r.Conteudo.GravaInformacao(54, 0, QStringLiteral("LOJA1"));
        r.Conteudo.GravaInformacao(67, 0, exige ? QStringLiteral("1") : QStringLiteral("0"));
        // The confirmation strings in the tests are built from these fields: requisicao (50),
        // "LOC"+nsu (68), nsu (69), LOJA1 (54) and REDE (53). For example, nsu "N1" with
        // requisicao "11" gives "289|11|LOCN1|N1|LOJA1|REDE".
        r.Conteudo.GravaInformacao(68, 0, QStringLiteral("LOC") + QString::fromLatin1(nsu));
        r.Conteudo.GravaInformacao(69, 0, QString::fromLatin1(nsu));
        // Marks whether the confirmation was already sent for this payment. Start-up settlement
        // only confirms or undoes backups where this is false.
        r.SetCNFEnviado(confirmada);
        r.Conteudo.GravarArquivo(backup(nome));
    }

    std::unique_ptr<kv::test::PGWebFalsa> falsa;
    TRURoTEFDPayGoWeb *pgweb = nullptr;
    QStringList menus, titulos, mensagens, respostas;
    int escolha = 0;
};

TEST_F(BackEndPayGoWeb, ACardSaleRunsTheLibrarysDialogueIsPaidPrintedAndConfirmed)
{
    tef->SetAutoEfetuarPagamento(true);
    // Turns on the option to ask for a typed card number after a cancelled card read.
    pgweb->SetPerguntarCartaoDigitadoAposCancelarLeitura(true);
    tef->Inicializar(gpPayGoWeb);
    ASSERT_TRUE(tef->Inicializado(gpPayGoWeb));
    // Clears the calls that initialisation made, so the later checks see only this sale.
    falsa->Limpa();

    PW_GetData menu = Pedido(PWINFO_CARDTYPE, PWDAT_MENU, "TIPO DE CARTAO");
    Opcao(menu, "CREDITO", "1");
    Opcao(menu, "DEBITO", "2");
    menu.bTeclasDeAtalho = 1;
    PW_GetData telefone = Pedido(58, PWDAT_TYPED, "TELEFONE");
    // Double entry: the library asks for the field again under szMsgConfirmacao. If the two
    // entries differ, it shows szMsgValidacao and asks again.
    telefone.bValidacaoDado = PWVAL_DuplaDigitacao;
    Texto(telefone.szMsgConfirmacao, "REDIGITE O TELEFONE");
    Texto(telefone.szMsgValidacao, "TELEFONES DIFERENTES");
    PW_GetData cartao = Pedido(PWINFO_CARDFULLPAN, PWDAT_CARDINF, "NUMERO DO CARTAO");
    cartao.ulTipoEntradaCartao = 3;
    cartao.bCapturarDataVencCartao = 1;
    // Three input steps, one for each scripted request, then an event step that ends the dialogue.
    falsa->Passo(-2497);
    falsa->Dados(menu);
    falsa->Passo(-2497);
    falsa->Dados(telefone);
    falsa->Passo(-2497);
    falsa->Dados(cartao);
    falsa->Evento(-2491);
    // The first telephone is "…0000". The retyped "…0001" does not match, so the library asks
    // again and "…0000" is accepted. The last answer is the card number. This is why "REDIGITE O
    // TELEFONE" appears twice in `titulos`.
    respostas = {QStringLiteral("11999990000"), QStringLiteral("11999990001"), QStringLiteral("11999990000"),
                 QStringLiteral("5555666677778888")};
    // What the library knows of the approved sale.
    const std::pair<int, const char *> dados[] = {
        {41, "1"}, {42, "MASTERCARD"}, {49, "20260110100000"}, {50, "4321"}, {53, "cielo"}, {54, "LOJA1"},
        {59, "4"}, {60, "2"}, {66, "APROVADA"}, {67, "1"}, {68, "LOC1"}, {69, "NSU1"}, {70, "AUT1"},
        {83, "VIA LOJA\r\nCREDITO"}, {84, "VIA CLIENTE\r\nCREDITO"}};
    for (const auto &[id, valor] : dados)
        falsa->Info(id, valor);

    QStringList backupsDuranteImpressao;
    // Keeps the fixture's print handler so the wrapper can chain to it after taking a snapshot of
    // the backups present at print time.
    const auto imprime = tef->OnComandaECFImprimeVia;
    tef->OnComandaECFImprimeVia = [&](TRURoTEFDTipoRelatorio tipo, int via, const QStringList &img, int &ret) {
        backupsDuranteImpressao = backups();
        imprime(tipo, via, img, ret);
    };
    std::unique_ptr<TRURoTEFDRespPayGoWeb> confirmada;
    tef->OnDepoisConfirmarTransacoes = [&](TRURoTEFDRespostasPendentes *p) {
        // If this ASSERT fails it only leaves the lambda, so `confirmada` stays empty and the
        // later ASSERT_TRUE(confirmada) catches it.
        ASSERT_EQ(p->Count(), 1);
        confirmada = std::make_unique<TRURoTEFDRespPayGoWeb>();
        // Copies the response, because the pending list is not kept after the event returns.
        confirmada->Assign(*p->GetObject(0));
    };

    // 100 in currency units must reach the library as cents: "37|10000".
    ASSERT_TRUE(pgweb->CRT(Decimal(100), QStringLiteral("01"), QStringLiteral("000123")));

    EXPECT_EQ(menus, QStringList{QStringLiteral("TIPO DE CARTAO > 1 - CREDITO|2 - DEBITO")});
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("TELEFONE"), QStringLiteral("REDIGITE O TELEFONE"),
                                    QStringLiteral("REDIGITE O TELEFONE"), QStringLiteral("NUMERO DO CARTAO")}));
    EXPECT_TRUE(mensagens.contains(QStringLiteral("TELEFONES DIFERENTES|tmOperador|5000")));
    const QStringList p = falsa->Parametros();
    const QStringList esperado = {QStringLiteral("39|2"), QStringLiteral("37|10000"), QStringLiteral("38|986"),
                                  QStringLiteral("40|000123"), QStringLiteral("41|1"), QStringLiteral("58|11999990000"),
                                  QStringLiteral("193|5555666677778888")};
    // Compares only the tail that starts at "39|2", so parameters set earlier (at initialisation)
    // do not affect the order being checked.
    EXPECT_EQ(p.mid(p.indexOf(QStringLiteral("39|2"))), esperado);
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iNewTransac")), QStringList{QStringLiteral("33")});

    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 01 100,00")));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trVinculado 1 VIA CLIENTE")));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trVinculado 2 VIA LOJA")));
    // Exactly one backup exists while the receipts print. It is gone once the confirmation has
    // been sent, as the next checks show.
    EXPECT_EQ(backupsDuranteImpressao, QStringList{QStringLiteral("RURo_PayGoWeb_001.tef")});
    // The confirmation fields come from the info values scripted above: 50 "4321", 68 "LOC1", 69
    // "NSU1", 54 "LOJA1" and 53 "cielo".
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")),
              QStringList{QStringLiteral("289|4321|LOC1|NSU1|LOJA1|cielo")});
    EXPECT_TRUE(backups().isEmpty());

    ASSERT_TRUE(confirmada);
    EXPECT_TRUE(confirmada->Sucesso);
    EXPECT_EQ(confirmada->ValorTotal, Decimal(100));
    EXPECT_EQ(confirmada->Moeda, 0);
    EXPECT_EQ(confirmada->DocumentoVinculado, QStringLiteral("000123"));
    EXPECT_EQ(confirmada->Header, QStringLiteral("CRT"));
    EXPECT_TRUE(confirmada->Credito);
    EXPECT_EQ(confirmada->ParceladoPor, parcLoja);
    ASSERT_EQ(confirmada->Parcelas.size(), 2u);
    // With 2 instalments (info 60) over 100, the second one is 50 and falls due on 2026-03-11,
    // counted from the sale dated 20260110.
    EXPECT_EQ(confirmada->Parcelas[1].Valor, Decimal(50));
    EXPECT_EQ(confirmada->Parcelas[1].Vencimento, QDate(2026, 3, 11));
    EXPECT_EQ(confirmada->NFCeSAT.CodCredenciadora, QStringLiteral("012"));
    EXPECT_EQ(confirmada->NFCeSAT.CNPJCredenciadora, QStringLiteral("01.027.058/0001-91"));
    EXPECT_EQ(confirmada->NumeroCartao(), QStringLiteral("5555666677778888"));

    // An administrative transaction sends no amount.
    falsa->Limpa();
    ASSERT_TRUE(pgweb->ADM());
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iNewTransac")), QStringList{QStringLiteral("32")});
    for (const QString &par : falsa->Parametros())
        EXPECT_FALSE(par.startsWith(QLatin1String("37|")) || par.startsWith(QLatin1String("38|")) ||
                     par.startsWith(QLatin1String("39|")))
            << par.toStdString();
}

TEST_F(BackEndPayGoWeb, ACardIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    tef->SetAutoEfetuarPagamento(true);
    tef->Inicializar(gpPayGoWeb);
    // The cents string the library must receive for each of the three sales in
    // kv::test::VendasCentavos, in the same order.
    const char *enviados[] = {"37|1000", "37|1002", "37|1000"};
    for (int i = 0; i < 3; ++i) {
        const kv::test::VendaCentavos &v = kv::test::VendasCentavos[i];
        SCOPED_TRACE(v.valor);
        falsa->Limpa();
        // Only an NSU is scripted, so each sale is approved with the library's defaults.
        falsa->Info(69, "NSU1");
        kv::test::PreparaVenda(ecf, v);
        EXPECT_EQ(pgweb->CRT(kv::test::ValorDe(v), QStringLiteral("01"), QStringLiteral("000123")), v.pago);
        EXPECT_TRUE(falsa->Parametros().contains(QLatin1String(enviados[i])))
            << falsa->Parametros().join(u',').toStdString();
        kv::test::ConfereVenda(*tef, pgweb, ecf, v);
    }
}

TEST_F(BackEndPayGoWeb, ACancelledSaleShowsTheLibrarysTextAndReturnsFalse)
{
    tef->Inicializar(gpPayGoWeb);
    falsa->Limpa();
    falsa->Info(PWINFO_CNCDSPMSG, "OPERACAO CANCELADA");
    falsa->Passo(-2491);
    bool ok = true;
    // MensagemDe returns "(nada)" when nothing was shown through the component's message box. The
    // cancel text reaches the operator only through the message event.
    EXPECT_EQ(kv::test::MensagemDe([&] { ok = pgweb->CRT(Decimal(100), QStringLiteral("01")); }),
              QStringLiteral("(nada)"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("OPERACAO CANCELADA|tmOperador|5000")});
    EXPECT_FALSE(ecf.chamadas.contains(QStringLiteral("pagamento 01 100,00")));
    EXPECT_FALSE(pgweb->Resp()->Sucesso);
    EXPECT_EQ(pgweb->Resp()->TextoEspecialOperador, QStringLiteral("OPERACAO CANCELADA"));
    // The response keeps the library's return code in field 0 and the component's sequence number
    // in 899/102.
    EXPECT_EQ(pgweb->Resp()->Conteudo.LeInformacao(0)->AsInteger(), -2491);
    EXPECT_EQ(pgweb->Resp()->Conteudo.LeInformacao(899, 102)->AsString(), QString::number(pgweb->IDSeq));
    // A cancelled sale leaves no backup behind.
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(BackEndPayGoWeb, CancellingTheLastSaleSendsItsReferences)
{
    tef->Inicializar(gpPayGoWeb);
    falsa->Limpa();
    // The sale to be cancelled: its date 20260110100000 becomes "87|100126" (date part) and
    // "115|100000" (time part) in the cancellation request.
    for (const auto &[id, valor] : {std::pair<int, const char *>{41, "1"}, {49, "20260110100000"}, {50, "4321"},
                                    {53, "REDE"}, {54, "LOJA1"}, {56, "EST9"}, {59, "4"}, {68, "LOC1"}, {69, "NSU1"},
                                    {70, "AUT1"}})
        falsa->Info(id, valor);
    ASSERT_TRUE(pgweb->ADM());
    // The sale's data as the response holds them: now cancel it.
    pgweb->Resp()->ValorTotal = Decimal::fromString(u"10.29");
    falsa->Limpa();
    ASSERT_TRUE(pgweb->CNC());
    const QStringList p = falsa->Parametros();
    EXPECT_EQ(p.mid(p.indexOf(QStringLiteral("39|2"))),
              (QStringList{QStringLiteral("39|2"), QStringLiteral("37|1029"), QStringLiteral("38|986"),
                           QStringLiteral("53|REDE"), QStringLiteral("88|NSU1"), QStringLiteral("87|100126"),
                           QStringLiteral("115|100000"), QStringLiteral("96|1029"), QStringLiteral("98|AUT1"),
                           QStringLiteral("254|AUT1"), QStringLiteral("120|LOC1"), QStringLiteral("114|4321"),
                           QStringLiteral("41|1"), QStringLiteral("54|LOJA1"), QStringLiteral("56|EST9"),
                           QStringLiteral("59|4")}));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iNewTransac")), QStringList{QStringLiteral("34")});

    // Another transaction's cancellation stops after the authorisation.
    falsa->Limpa();
    // Cancelling a sale by explicit references. Its parameters must end with the authorisation
    // "254|A2".
    ASSERT_TRUE(pgweb->CNC(QStringLiteral("REDE"), QStringLiteral("OUTRO"), QDateTime(QDate(2026, 1, 9), QTime(8, 0)),
                           Decimal(5), QStringLiteral("A2")));
    const QStringList q = falsa->Parametros();
    EXPECT_EQ(q.last(), QStringLiteral("254|A2"));
}

TEST_F(BackEndPayGoWeb, ConfirmationsAndCustomerDataOnThePinPad)
{
    tef->Inicializar(gpPayGoWeb);
    falsa->Limpa();
    // Nothing asked confirmation: nothing is sent.
    pgweb->Resp()->ExigeConfirmacao = false;
    pgweb->CNF();
    EXPECT_TRUE(falsa->Chamadas(QStringLiteral("PW_iConfirmation")).isEmpty());
    pgweb->Resp()->NumeroLoteTransacao = 8;
    pgweb->Resp()->Estabelecimento = QStringLiteral("LOJA1");
    // The empty network argument means the current response's references are used: lot 8, LOJA1,
    // and the given NSU and finalisation. NCN sends the other status code with the network "R".
    pgweb->CNF(QString(), QStringLiteral("N"), QStringLiteral("L"));
    pgweb->NCN(QStringLiteral("R"), QStringLiteral("N"), QStringLiteral("L"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")),
              (QStringList{QStringLiteral("289|8|L|N|LOJA1|"), QStringLiteral("602417|8|L|N|LOJA1|R")}));

    // A pending card of its own is confirmed with its own references.
    falsa->Limpa();
    auto outro = std::make_unique<TRURoTEFDRespPayGoWeb>();
    outro->Rede = QStringLiteral("R2");
    outro->NSU = QStringLiteral("N2");
    outro->Finalizacao = QStringLiteral("L2");
    outro->NumeroLoteTransacao = 9;
    outro->Estabelecimento = QStringLiteral("LOJA2");
    // A pending response whose network, NSU and finalisation match the CNF arguments supplies its
    // own lot (9) and store (LOJA2) in place of the current response's values.
    tef->RespostasPendentes()->Add(std::move(outro));
    pgweb->CNF(QStringLiteral("R2"), QStringLiteral("N2"), QStringLiteral("L2"));
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")), QStringList{QStringLiteral("289|9|L2|N2|LOJA2|R2")});
    // Emptied so the pending response does not affect the CDP cases.
    tef->RespostasPendentes()->Clear();

    struct Caso
    {
        const char *entidade;
        const char *chamada;
    };
    // Each capture entity and the PW_iPPGetUserData arguments it must produce. "12" is passed
    // through as a numeric entity.
    const Caso casos[] = {{"F", "7|11|11|30"}, {"X", "3|8|9|30"}, {"J", "13|14|14|30"}, {"12", "12|3|5|30"}};
    falsa->DadoPinPad("12345");
    for (const Caso &c : casos) {
        falsa->Limpa();
        // Clearing resets the scripted pin-pad data as well, so it is set again in each case.
        falsa->DadoPinPad("12345");
        QString resposta;
        EXPECT_TRUE(pgweb->CDP(QString::fromLatin1(c.entidade), resposta));
        EXPECT_EQ(resposta, QStringLiteral("12345"));
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iPPGetUserData")), QStringList{QString::fromLatin1(c.chamada)});
    }
    QString resposta;
    // Entity codes are case-sensitive: lowercase "f" is refused with a message that names the
    // class.
    EXPECT_EQ(kv::test::MensagemDe([&] { pgweb->CDP(QStringLiteral("f"), resposta); }),
              QStringLiteral("Captura Tipo: f não suportada por: TRURoTEFDPayGoWeb"));
    // A failing pin-pad call makes CDP return false instead of showing a message.
    falsa->Retorno("PW_iPPGetUserData", -2490);
    EXPECT_FALSE(pgweb->CDP(QStringLiteral("F"), resposta));
    EXPECT_EQ(kv::test::MensagemDe([&] { pgweb->AtivarGP(); }), QStringLiteral("AtivarGP não se aplica a PayGoWeb"));
}

TEST_F(BackEndPayGoWeb, ATransactionTheHostHoldsPendingIsSettledAsTheSettingOrTheApplicationSays)
{
    tef->Inicializar(gpPayGoWeb);
    // Scripts a sale that the host reports as pending through info 32517–32521, then runs it. The
    // sale fails, and the lambda returns whatever confirmation the component sent for the pending
    // one.
    const auto roda = [&] {
        falsa->Limpa();
        for (const auto &[id, valor] : {std::pair<int, const char *>{32517, "REDEX"}, {32518, "V9"}, {32519, "R9"},
                                        {32520, "L9"}, {32521, "EXT9"}, {66, "TRANSACAO PENDENTE"}})
            falsa->Info(id, valor);
        falsa->Passo(-2599);
        EXPECT_FALSE(pgweb->CRT(Decimal(100), QStringLiteral("01")));
        return falsa->Chamadas(QStringLiteral("PW_iConfirmation"));
    };
    pgweb->SetConfirmarTransacoesPendentes(false);
    // The status sent for the pending transaction depends on SetConfirmarTransacoesPendentes:
    // 12849 when false and 12833 when true. The references come from 32519, 32520, 32521, 32518
    // and 32517, in that order.
    EXPECT_EQ(roda(), QStringList{QStringLiteral("12849|R9|L9|EXT9|V9|REDEX")});
    pgweb->SetConfirmarTransacoesPendentes(true);
    EXPECT_EQ(roda(), QStringList{QStringLiteral("12833|R9|L9|EXT9|V9|REDEX")});

    QString vista;
    QString cabecalho;
    // When the application's handler is set, it replaces the setting. Status 0 sends no
    // confirmation.
    pgweb->OnAvaliarTransacaoPendente = [&](uint32_t &status, const QString &mensagem, TRURoTEFDResp *r) {
        vista = mensagem;
        cabecalho = r->Conteudo.LeInformacao(899, 100)->AsString();
        status = 0;
    };
    EXPECT_TRUE(roda().isEmpty()) << "0 sends nothing";
    // The message shown for a host-held pending sale names the network (32517) and the NSU from
    // 32521.
    EXPECT_EQ(vista, QStringLiteral("Transação Pendente.\r\nREDEX\r\nNSU: EXT9"));
    EXPECT_EQ(cabecalho, QStringLiteral("CRT"));
}

TEST_F(BackEndPayGoWeb, PendingBackupsAreSettledAtStartAsTheSettingSays)
{
    struct Caso
    {
        const char *nome;
        bool confirmar;
        int retornoCNC;  // the cancellation transaction's result
        QStringList confirmacoes;
        QStringList transacoes;
        QString mensagem;
    };
    // In each case, 001 was already confirmed and 002 was not, so only 002 is settled. If its
    // cancellation transaction ("34") fails, the payment stands and the message reports it as
    // confirmed, listing only N1.
    const Caso casos[] = {
        {"confirmed", true, 0, {QStringLiteral("12833|22|LOCN2|N2|LOJA1|REDE")}, {},
         QStringLiteral("opmOK: Transação TEF Confirmada.\r\nFavor reimprimir último Comprovante.\r\nN2\r\nN1\r\n")},
        {"undone", false, 0, {QStringLiteral("536881|22|LOCN2|N2|LOJA1|REDE")}, {QStringLiteral("34")},
         QStringLiteral("opmOK: Transação TEF Cancelada.\r\nN2\r\nN1\r\n")},
        {"a cancellation that fails stands", false, -2491, {QStringLiteral("536881|22|LOCN2|N2|LOJA1|REDE")},
         {QStringLiteral("34")}, QStringLiteral("opmOK: Transação TEF Confirmada.\r\nFavor reimprimir último "
                                                "Comprovante.\r\nN1\r\n")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh component for each case, so each start settles the backups again from scratch.
        tef = novo();
        prepara(*tef);
        falsa->Limpa();
        gravaBackup(QStringLiteral("RURo_PayGoWeb_001.tef"), "CRT", true, true, "N1", "11");
        gravaBackup(QStringLiteral("RURo_PayGoWeb_002.tef"), "CRT", false, true, "N2", "22");
        pgweb->SetConfirmarTransacoesPendentes(c.confirmar);
        // Scripts the result of the executed transaction, which is used by the cancellation in the
        // undo cases.
        falsa->Retorno("PW_iExecTransac", c.retornoCNC);
        tef->Inicializar(gpPayGoWeb);
        EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")), c.confirmacoes);
        QStringList transacoes = falsa->Chamadas(QStringLiteral("PW_iNewTransac"));
        // Drops the "252" transaction calls so that only the settlement's own transactions are
        // compared.
        transacoes.removeAll(QStringLiteral("252"));
        EXPECT_EQ(transacoes, c.transacoes);
        EXPECT_TRUE(ecf.mensagens.contains(c.mensagem)) << ecf.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(backups().isEmpty());
    }

    // The application decides: 289 confirms whatever the setting.
    tef = novo();
    prepara(*tef);
    falsa->Limpa();
    gravaBackup(QStringLiteral("RURo_PayGoWeb_001.tef"), "CRT", false, true, "N1", "11");
    pgweb->SetConfirmarTransacoesPendentes(false);
    QString vista;
    // A status from the handler overrides the false setting: PWCNF_CNF_AUTO confirms with 289.
    pgweb->OnAvaliarTransacaoPendente = [&](uint32_t &status, const QString &mensagem, TRURoTEFDResp *) {
        vista = mensagem;
        status = PWCNF_CNF_AUTO;
    };
    tef->Inicializar(gpPayGoWeb);
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")),
              QStringList{QStringLiteral("289|11|LOCN1|N1|LOJA1|REDE")});
    EXPECT_TRUE(ecf.mensagens.contains(
        QStringLiteral("opmOK: Transação TEF Confirmada.\r\nFavor reimprimir último Comprovante.\r\nN1\r\n")));
    // The prompt is built from the backup: 20260110093000 becomes "10/01/2026 09:30:00", 2500
    // becomes "R$ 25,00", and then the network and NSU follow.
    EXPECT_EQ(vista, QStringLiteral("Transação Pendente.\r\n10/01/2026 09:30:00\r\nR$ 25,00\r\nREDE\r\nNSU: N1 - "
                                    "Autorização: "));
}

TEST_F(BackEndPayGoWeb, AFailedBackupStaysForTheNextStartAndAVanishedOneIsSkipped)
{
    // The first needs no confirmation and goes; the second is a confirmed
    // payment whose cancellation cannot start.
    gravaBackup(QStringLiteral("RURo_PayGoWeb_001.tef"), "CRT", false, false, "N1", "11");
    gravaBackup(QStringLiteral("RURo_PayGoWeb_002.tef"), "CRT", true, true, "N2", "22");
    pgweb->SetConfirmarTransacoesPendentes(false);
    // Lets new transactions start until the first pending backup is evaluated.
    falsa->Retorno("PW_iNewTransac", 0);
    // The version transaction at start must run: the refusal comes after.
    int transacoes = 0;
    pgweb->OnAvaliarTransacaoPendente = [&](uint32_t &, const QString &, TRURoTEFDResp *) {
        // From the first evaluation onwards, any new transaction is refused. The cancellation for
        // 002 then cannot start, initialisation fails with the installation message, and 002 stays
        // on disk.
        if (++transacoes == 1)
            falsa->Retorno("PW_iNewTransac", -2498);
    };
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->Inicializar(gpPayGoWeb); }),
              QStringLiteral("É necessário efetuar uma transação de Instalação"));
    EXPECT_FALSE(tef->Inicializado(gpPayGoWeb));
    EXPECT_EQ(backups(), QStringList{QStringLiteral("RURo_PayGoWeb_002.tef")});

    // A file removed while another is handled is skipped.
    tef = novo();
    prepara(*tef);
    falsa->Limpa();
    // Removes the file the failed start left behind, so this part begins with only the two files
    // written next.
    QFile::remove(backup(QStringLiteral("RURo_PayGoWeb_002.tef")));
    gravaBackup(QStringLiteral("RURo_PayGoWeb_001.tef"), "CRT", false, true, "N1", "11");
    gravaBackup(QStringLiteral("RURo_PayGoWeb_002.tef"), "CRT", false, true, "N2", "22");
    // Whichever backup is handled first deletes the other one. The component must skip the missing
    // file, so only one confirmation is sent.
    pgweb->OnAvaliarTransacaoPendente = [&](uint32_t &, const QString &, TRURoTEFDResp *r) {
        QFile::remove(backup(r->NSU == QLatin1String("N1") ? QStringLiteral("RURo_PayGoWeb_002.tef")
                                                            : QStringLiteral("RURo_PayGoWeb_001.tef")));
    };
    tef->Inicializar(gpPayGoWeb);
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")).size(), 1);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(BackEndPayGoWeb, TwoCardsOfOneCouponAreEachUndoneWhenTheCouponIsCancelled)
{
    tef->Inicializar(gpPayGoWeb);
    ASSERT_TRUE(tef->Inicializado(gpPayGoWeb));
    falsa->Limpa();
    // Two cards paying coupon 000123, the first confirmed when the second
    // began: each is the library's own transaction.
    gravaBackup(QStringLiteral("RURo_PayGoWeb_001.tef"), "CRT", true, true, "N1", "11");
    gravaBackup(QStringLiteral("RURo_PayGoWeb_002.tef"), "CRT", false, true, "N2", "22");
    gravaBackup(QStringLiteral("RURo_PayGoWeb_003.tef"), "CRT", false, true, "N3", "33");
    // Rewrites each backup with 899/102 set to coupon "000123", so that all three belong to the
    // coupon being cancelled.
    for (const char *nome : {"RURo_PayGoWeb_001.tef", "RURo_PayGoWeb_002.tef", "RURo_PayGoWeb_003.tef"}) {
        TRURoTEFDRespPayGoWeb r;
        r.LeArquivo(backup(QString::fromLatin1(nome)));
        r.Conteudo.GravaInformacao(899, 102, QStringLiteral("000123"));
        r.Conteudo.GravarArquivo(backup(QString::fromLatin1(nome)));
    }
    int cancelados = -1;
    tef->OnDepoisCancelarTransacoes = [&](TRURoTEFDRespostasPendentes *l) { cancelados = l->Count(); };

    tef->CancelarTransacoesPendentes();
    // The two unconfirmed cards are each undone with status 602417, newest first (003, then 002).
    // The already-confirmed 001 needs its own cancellation transaction, which is the single "34".
    EXPECT_EQ(falsa->Chamadas(QStringLiteral("PW_iConfirmation")),
              (QStringList{QStringLiteral("602417|33|LOCN3|N3|LOJA1|REDE"),
                           QStringLiteral("602417|22|LOCN2|N2|LOJA1|REDE")}));
    QStringList transacoes = falsa->Chamadas(QStringLiteral("PW_iNewTransac"));
    EXPECT_EQ(transacoes, QStringList{QStringLiteral("34")});
    // All three responses reach the after-cancel event.
    EXPECT_EQ(cancelados, 3);
    EXPECT_TRUE(backups().isEmpty());
}

} // namespace
