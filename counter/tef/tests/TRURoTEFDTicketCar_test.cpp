// TicketCar against a stand-in of its manager: the request layout with the
// sale item's fiscal fields, the manager started for every request, the
// status wait without deadline, a refusal in the status file, receipt lines
// escaped and decoded back, the administrative receipt, the price update and
// the events the commands need.

#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/ui/Forms.h"
#include "shell/ExecutaPrograma.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kv::Decimal;

// The manager program: started through the shell hook, it answers the
// request file it finds on the next pause with its script.
struct GerenteTicketCar
{
    // Paths of the request, status and response files, copied from the component in SetUp.
    QString arqReq, arqSts, arqResp;
    // status and texto are written to the status file as fields 517-000 and 517-001.
    int status = 0;
    QString texto;
    QStringList linhas;   // receipt lines as the manager writes them
    // silencio never answers. semResposta writes the status file but no response file.
    bool silencio = false;
    bool semResposta = false;
    QStringList inicios;  // "program args" of each start
    QStringList requisicao;  // lines of the last request, in file order
    // Set by the start hook and cleared on answering, so each start yields at most one answer.
    bool iniciado = false;

    // Runs on every clock pause. It answers only after a start, and only once the request file
    // exists.
    void Atende()
    {
        if (!iniciado || silencio || !QFileInfo::exists(arqReq))
            return;
        iniciado = false;
        QFile f(arqReq);
        if (f.open(QIODevice::ReadOnly))
            requisicao = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!semResposta) {
            TRURoTEFArquivo r;
            // Field 514 holds the line count and 515-1 to 515-n hold the lines as given.
            r.GravaInformacao(514, 0, QString::number(linhas.size()));
            for (int i = 0; i < linhas.size(); ++i)
                r.GravaInformacao(515, i + 1, linhas.at(i));
            r.GravarArquivoPorRenomeacao(arqResp);
        }
        TRURoTEFArquivo s;
        // The status file is written after the response file.
        s.GravaInformacao(517, 0, QString::number(status));
        s.GravaInformacao(517, 1, texto);
        s.GravarArquivoPorRenomeacao(arqSts);
    }
};

class TicketCar : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        ComponenteTEFTeste::SetUp();
        relogio.agora = QDateTime(QDate(2026, 1, 10), QTime(10, 0, 5));
        tc = tef->TEFTicketCar();
        // Creates the request and response folders so both sides can write there.
        for (const QString &a : {tc->ArqReq(), tc->ArqResp()})
            QDir().mkpath(QFileInfo(a).path());
        gerenteTcs.arqReq = tc->ArqReq();
        gerenteTcs.arqSts = tc->ArqSTS();
        gerenteTcs.arqResp = tc->ArqResp();
        // Each start the component asks for is recorded as the program name plus its arguments and
        // marks the manager as started; no process runs.
        kv::IniciaProcessoHook = [this](const QString &programa, const QStringList &args) {
            gerenteTcs.inicios.append((QStringList{QFileInfo(programa).fileName()} + args).join(u' '));
            gerenteTcs.iniciado = true;
        };
        // The component's waits pause through the clock, and each pause lets the manager answer a
        // request.
        relogio.aoDormir = [this] { gerenteTcs.Atende(); };
        // Desk 2 and shop 4 appear in the request as 502-000 and 505-000.
        tc->NumCaixa = 2;
        tc->NumLoja = 4;
        tc->OnObtemDadosVenda = [](TRURoTEFDTicketCarDadosVenda &d) {
            d.NumGNF = 7;
            d.NumCOO = 123;
            d.NumCNF = 9;
            d.CodProduto = 55;
            d.IndProdServ = 1;
            d.IndISS = 0;
            d.PosTotalizador = 3;
            d.CodTCS = QStringLiteral("TCS1");
            d.DescricaoProduto = QStringLiteral("DIESEL S10");
            d.QuantProduto = Decimal::fromString(u"1.5");
            d.VlrDesconto = Decimal::fromString(u"0.25");
            d.VlrUnitario = Decimal::fromString(u"2.345");
        };
        // Initialised last, so the component starts with the events and numbers above already set.
        tef->Inicializar(gpTicketCar);
    }
    void TearDown() override
    {
        ComponenteTEFTeste::TearDown();
        // The hook captures this fixture; clearing it keeps later tests from calling into a
        // destroyed object.
        kv::IniciaProcessoHook = {};
    }
    bool semArquivosDeTroca() const
    {
        // True when none of the four exchange files remains.
        return !QFileInfo::exists(tc->ArqReq()) && !QFileInfo::exists(tc->ArqSTS()) &&
               !QFileInfo::exists(tc->ArqResp()) && !QFileInfo::exists(tc->ArqTemp());
    }

    GerenteTicketCar gerenteTcs;
    TRURoTEFDTicketCar *tc = nullptr;
};

TEST_F(TicketCar, ACardSaleSendsTheItemFieldsAndBecomesAPendingResponse)
{
    EXPECT_EQ(tc->ArqReq(), pasta.filePath(QStringLiteral("base/TCS/TX/INTTCS.001")));
    EXPECT_EQ(tc->ArqSTS(), pasta.filePath(QStringLiteral("base/TCS/RX/INTTCS.RET")));
    // The component's file-name services serve exchange-file back-ends only.
    EXPECT_EQ(tef->ArqResp(), QString());
    EXPECT_EQ(tef->ArqSTS(), QString());

    // Quotes and brackets around a line are stripped on decode, and the tab inside stays.
    gerenteTcs.linhas = QStringList{QStringLiteral("'COMPROVANTE TICKETCAR'"), QStringLiteral("[A\tB]")};
    QList<int> segundos;
    QStringList arquivosEvento;
    tef->OnAguardaResp = [&](const QString &arquivo, int s, bool &) {
        segundos.append(s);
        arquivosEvento.append(arquivo);
    };
    // The new response takes the next sequence number.
    const int id = tc->IDSeq + 1;
    ASSERT_TRUE(tc->CRT(Decimal::fromString(u"12.34"), QStringLiteral("03"), QStringLiteral("123")));

    // Item data as sent: 12.34 as 1234, the quantity 1.5 as 150, the discount 0.25 as 25 and the
    // unit value 2.345 as 2345, code 55 with its description in 509-000 and 509-001, then the
    // fiscal numbers and the closing 999-999.
    EXPECT_EQ(gerenteTcs.requisicao,
              (QStringList{"500-000 = CRT", "501-000 = 36005", "502-000 = 2", "503-000 = 7", "504-000 = 123",
                           "505-000 = 4", "506-000 = TCS1", "507-000 = 150", "508-000 = 25", "509-000 = 55",
                           "509-001 = DIESEL S10", "510-000 = 1234", "518-000 = 1", "519-000 = 2345",
                           "520-000 = 0", "521-000 = 9", "522-000 = 3", "999-999 = 0"}));
    // The manager program is started once for the sale, with no arguments.
    EXPECT_EQ(gerenteTcs.inicios, QStringList{QStringLiteral("tcs.exe")});
    // The request, status and response files are all removed after the exchange.
    EXPECT_TRUE(semArquivosDeTroca());
    ASSERT_FALSE(segundos.isEmpty());
    // The last wait report gives -1 seconds and no file name, because the status wait has no
    // deadline.
    EXPECT_EQ(segundos.last(), -1);
    EXPECT_EQ(arquivosEvento.last(), QString());

    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    TRURoTEFDResp *r = tef->RespostasPendentes()->Resposta(0);
    EXPECT_NE(dynamic_cast<TRURoTEFDRespTicketCar *>(r), nullptr);
    EXPECT_EQ(r->TipoGP, gpTicketCar);
    EXPECT_EQ(r->Header, QStringLiteral("CRT"));
    EXPECT_EQ(r->ID, id);
    EXPECT_EQ(r->ValorTotal, Decimal::fromString(u"12.34"));
    EXPECT_EQ(r->NSU, QStringLiteral("100005"));
    EXPECT_EQ(r->ModalidadePagtoDescrita, QStringLiteral("T.E.F."));
    EXPECT_EQ(r->IndiceFPG_ECF(), QStringLiteral("03"));
    EXPECT_EQ(r->ImagemComprovante1aVia, (QStringList{"COMPROVANTE TICKETCAR", "A\tB"}));
    EXPECT_EQ(r->ImagemComprovante2aVia, r->ImagemComprovante1aVia);
    // The tab travels escaped in the response and in its backup copy.
    EXPECT_EQ(r->Conteudo.LeInformacao(121, 0)->AsRaw(), QStringLiteral("COMPROVANTE TICKETCAR\\x0D\\x0AA\\x09B"));
    ASSERT_EQ(tc->ArquivosBackup().size(), 1);
    TRURoTEFDRespTicketCar doBackup;
    // Reading the backup file decodes the same receipt, escapes included.
    doBackup.LeArquivo(tc->ArquivosBackup().first());
    EXPECT_EQ(doBackup.ImagemComprovante1aVia, r->ImagemComprovante1aVia);

    // A withdrawal adds to the total.
    TRURoTEFDRespTicketCar comSaque;
    comSaque.Conteudo = r->Conteudo;
    // Field 130 holds 500 cents, so the total becomes 12.34 + 5.00 = 17.34.
    comSaque.Conteudo.GravaInformacao(130, 0, QStringLiteral("500"));
    comSaque.ConteudoToProperty();
    EXPECT_EQ(comSaque.ValorTotal, Decimal::fromString(u"17.34"));
}

// Desk A's card waits for its confirmation, which goes with the coupon:
// desk B neither starts nor sends its sale on the manager's folder until
// the confirmation has gone out.
TEST_F(TicketCar, ASecondDeskWaitsUntilThePendingCardIsConfirmed)
{
    gerenteTcs.linhas = QStringList{QStringLiteral("COMPROVANTE")};
    // With automatic payment and coupon closing off, the card stays unconfirmed until the second
    // step.
    tef->SetAutoEfetuarPagamento(false);
    tef->SetAutoFinalizarCupom(false);
    // Arguments: the back-end, the sale on desk A, the confirmation on desk A, the recorded
    // manager starts, and the setup of desk B's component.
    ConfereSegundoCaixaAteAConfirmacao(
        gpTicketCar,
        [&] {
            ecf.subTotal = Decimal::fromString(u"12.50");
            ASSERT_TRUE(tc->CRT(Decimal::fromString(u"12.50"), QStringLiteral("01")));
        },
        [&] {
            tef->FinalizarCupom(false);
            EXPECT_TRUE(tef->ImprimirTransacoesPendentes());
        },
        [&] { return gerenteTcs.inicios; },
        [&](TRURoTEFDClass &outro) {
            // Desk B's component is of the same back-end type, and it needs the same sale event to
            // build its request.
            auto &t = static_cast<TRURoTEFDTicketCar &>(outro);
            t.OnObtemDadosVenda = tc->OnObtemDadosVenda;
        });
}

TEST_F(TicketCar, ARefusalOrAMissingResponseRaisesWithNothingLeftBehind)
{
    struct Caso
    {
        const char *nome;
        int status;
        bool semResposta;
        QStringList mensagens;
    };
    // Status 5 is a refusal shown to the operator with the manager's text. Status 0 with no
    // response file fails with no message.
    const Caso casos[] = {
        {"recusada", 5, false, {"opmOK: CARTAO BLOQUEADO"}},
        {"sem resposta", 0, true, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        gerenteTcs.status = c.status;
        gerenteTcs.texto = QStringLiteral("CARTAO BLOQUEADO");
        gerenteTcs.semResposta = c.semResposta;
        gerenteTcs.linhas = QStringList{QStringLiteral("'LINHA'")};
        ecf.mensagens.clear();
        // Neither case returns error text from the call.
        EXPECT_EQ(kv::test::MensagemDe([&] { tc->CRT(Decimal(10), QStringLiteral("01")); }), QString());
        EXPECT_EQ(ecf.mensagens, c.mensagens);
        EXPECT_FALSE(QFileInfo::exists(tc->ArqReq()));
        // The status file is checked as removed only for the refusal.
        if (c.status != 0) {
            EXPECT_FALSE(QFileInfo::exists(tc->ArqSTS()));
        }
        // The status content, the pending list, the backups and the waiting flag are all back to
        // empty.
        EXPECT_EQ(tc->ConteudoStatus().Count(), 0);
        EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(tc->ArquivosBackup().isEmpty());
        EXPECT_FALSE(tc->AguardandoResposta());
    }
}

TEST_F(TicketCar, TheStatusWaitHasNoDeadlineButTheApplicationMayInterruptIt)
{
    // The manager never answers, so the wait keeps reporting more seconds.
    gerenteTcs.silencio = true;
    int maior = 0;
    tef->OnAguardaResp = [&maior](const QString &, int s, bool &interromper) {
        maior = std::max(maior, s);
        // Interrupting at 60 seconds ends the wait with the error for the missing status file.
        if (s >= 60)
            interromper = true;
    };
    EXPECT_EQ(kv::test::MensagemDe([&] { tc->CRT(Decimal(10), QStringLiteral("01")); }),
              QStringLiteral("Arquivo: %1 não encontrado").arg(tc->ArqSTS()));
    // Far beyond the seven seconds of the exchange-file protocol.
    EXPECT_EQ(maior, 60);
    EXPECT_FALSE(tc->AguardandoResposta());
    // No request file is left after the interruption.
    EXPECT_FALSE(QFileInfo::exists(tc->ArqReq()));
}

TEST_F(TicketCar, AdministrativeRequestsPrintTheirReceiptAndUpdatePricesWithTheApplicationsLines)
{
    gerenteTcs.linhas = QStringList{QStringLiteral("'ADM 1'"), QStringLiteral("'ADM 2'")};
    ecf.estado = QLatin1Char('L');
    // The first print fails; the operator asks again and the printer is
    // first brought back to free.
    ecf.falhasImpressao = 1;
    // The operator answers Yes to the reprint question and Ok to anything else.
    ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    EXPECT_TRUE(tc->ADM());
    // An administrative request carries only the command, the 501 value and the end line.
    EXPECT_EQ(gerenteTcs.requisicao, (QStringList{"500-000 = ADM", "501-000 = 36005", "999-999 = 0"}));
    EXPECT_EQ(gerenteTcs.inicios, QStringList{QStringLiteral("tcs.exe")});
    EXPECT_EQ(ecf.mensagens, QStringList{QStringLiteral("opmYesNo: ") + TRURoTEFDTicketCar::PerguntaImpressora});
    // The failed print closes the report; after Yes, a new report is opened and printed.
    EXPECT_EQ(ecf.chamadas, (QStringList{"opeAbreGerencial", "opeFechaGerencial", "opeAbreGerencial",
                                          "via trGerencial 1 ADM 1", "opeFechaGerencial"}));
    // Administrative requests leave no backup and no pending response.
    EXPECT_TRUE(tc->ArquivosBackup().isEmpty());
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);

    tc->AtualizaPrecos = true;
    tc->OnObtemListaProdutos = [](QStringList &lista) {
        // With price update on, the list from OnObtemListaProdutos becomes the whole request, and
        // the manager starts with /A.
        lista = QStringList{QStringLiteral("500-000 = ADM"), QStringLiteral("530-001 = 55;2,345"),
                            QStringLiteral("999-999 = 0")};
    };
    gerenteTcs.linhas.clear();
    ecf.chamadas.clear();
    EXPECT_TRUE(tc->ADM());
    EXPECT_EQ(gerenteTcs.requisicao, (QStringList{"500-000 = ADM", "530-001 = 55;2,345", "999-999 = 0"}));
    EXPECT_EQ(gerenteTcs.inicios.last(), QStringLiteral("tcs.exe /A"));
    // No receipt lines: nothing printed, nothing asked.
    EXPECT_TRUE(ecf.chamadas.isEmpty());
}

TEST_F(TicketCar, CommandsWithoutTheirEventOrNotExchangedTouchNothing)
{
    // Without the sale event, CRT stops with a message naming it. With price update on, ADM does
    // the same for the product-list event.
    tc->OnObtemDadosVenda = {};
    EXPECT_EQ(kv::test::MensagemDe([&] { tc->CRT(Decimal(10), QStringLiteral("01")); }),
              QStringLiteral("Evento \"OnObtemDadosVenda\" não programado"));
    tc->AtualizaPrecos = true;
    EXPECT_EQ(kv::test::MensagemDe([&] { tc->ADM(); }),
              QStringLiteral("Evento \"OnObtemListaProdutos\" não programado"));

    // Cheques are refused, cancellations return true and confirmations do nothing. None of them
    // starts the manager or writes a file.
    EXPECT_FALSE(tc->CHQ(Decimal(10), QStringLiteral("01"), QString(), QString(), QLatin1Char('F'), QString(),
                         QDate(), QString(), QString(), QString(), QString(), QString(), QString(), QString()));
    EXPECT_TRUE(tc->CNC(QStringLiteral("R"), QStringLiteral("1"), QDateTime(), Decimal(10)));
    EXPECT_TRUE(tc->CNC());
    tc->CNF(QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("F"));
    tc->NCN(QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("F"));
    tc->CNF();
    tc->NCN();
    EXPECT_TRUE(gerenteTcs.inicios.isEmpty());
    EXPECT_TRUE(semArquivosDeTroca());
    EXPECT_TRUE(ecf.mensagens.isEmpty());
}

TEST_F(TicketCar, APaymentThePrinterRefusesIsUndoneAndReportedAsNotDone)
{
    // With automatic payment on, the printer's single payment refusal is offered for reprint.
    tef->SetAutoEfetuarPagamento(true);
    gerenteTcs.linhas = QStringList{QStringLiteral("'VIA'")};
    ecf.falhasPagamento = 1;
    // The default answer declines the retry, so the coupon is cancelled and CRT reports false.
    EXPECT_FALSE(tc->CRT(Decimal(10), QStringLiteral("01")));
    EXPECT_EQ(ecf.mensagens.value(0),
              QStringLiteral("opmYesNo: Impressora não responde\r\nDeseja imprimir novamente ?"));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("opeCancelaCupom")));
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(tc->ArquivosBackup().isEmpty());

    // Registered at the second attempt.
    ecf = kv::test::EcfFalso();
    // A new printer object must be linked to the component again before use.
    ecf.Liga(*tef);
    ecf.falhasPagamento = 1;
    // Answering Yes retries the payment, which then goes through.
    ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    tef->SetAutoFinalizarCupom(false);
    EXPECT_TRUE(tc->CRT(Decimal(10), QStringLiteral("01")));
    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tef->RespostasPendentes()->Resposta(0)->OrdemPagamento(), 2);
    EXPECT_EQ(tef->RespostasPendentes()->SaldoAPagar, Decimal(90));
}

TEST_F(TicketCar, ASaleCancelledWithItsCouponIsToldToStayChargedAndNotReportedCancelled)
{
    // Whether or not it was confirmed to the application, the manager has
    // charged the card and takes no undoing.
    for (const bool confirmada : {false, true}) {
        SCOPED_TRACE(confirmada ? "confirmed" : "pending");
        ecf.mensagens.clear();
        gerenteTcs.linhas = QStringList{QStringLiteral("'VIA'")};
        // Coupon closing is off, so the card stays pending for the cancellation below.
        tef->SetAutoFinalizarCupom(false);
        ASSERT_TRUE(tc->CRT(Decimal::fromString(u"12.50"), QStringLiteral("01")));
        ASSERT_EQ(tc->ArquivosBackup().size(), 1);
        if (confirmada)
            tef->ConfirmarTransacoesPendentes(false);
        // Starts at -1, so a 0 afterwards proves that the event ran with an empty list.
        int cancelados = -1;
        tef->OnDepoisCancelarTransacoes = [&](TRURoTEFDRespostasPendentes *l) { cancelados = l->Count(); };

        tef->CancelarTransacoesPendentes();
        // The operator is told exactly once that the card stays charged, with the amount shown as
        // 12,50.
        EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("o cartão continua cobrado.\r\nValor: 12,50\r\nÉ preciso "
                                                      "estorná-la no gerenciador TicketCar."))
                      .size(),
                  1)
            << ecf.mensagens.join(u'|').toStdString();
        EXPECT_EQ(cancelados, 0);
        // The backup and the pending response are dropped even so.
        EXPECT_TRUE(tc->ArquivosBackup().isEmpty());
        EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
    }
}

TEST_F(TicketCar, ACardIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    tef->SetAutoEfetuarPagamento(true);
    gerenteTcs.linhas = QStringList{QStringLiteral("'VIA'")};
    // The cent value that each of the three sales must send in field 510.
    const char *enviados[] = {"510-000 = 1000", "510-000 = 1002", "510-000 = 1000"};
    for (int i = 0; i < 3; ++i) {
        const kv::test::VendaCentavos &v = kv::test::VendasCentavos[i];
        SCOPED_TRACE(v.valor);
        kv::test::PreparaVenda(ecf, v);
        // Each entry of VendasCentavos gives the amount and whether CRT is expected to report the
        // payment done.
        EXPECT_EQ(tc->CRT(kv::test::ValorDe(v), QStringLiteral("01")), v.pago);
        EXPECT_TRUE(gerenteTcs.requisicao.contains(QLatin1String(enviados[i])))
            << gerenteTcs.requisicao.join(u',').toStdString();
        // ConfereVenda checks the rest of the outcome for that entry.
        kv::test::ConfereVenda(*tef, tc, ecf, v);
    }
}

} // namespace
