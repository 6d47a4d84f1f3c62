/*
 * Drives card and cheque payments through the component with the test back-end and checks their
 * effects: the commands the manager received, the printer's document calls and messages, backup
 * files, pending responses and the reply file. The Caixa fixture registers the test manager on a
 * temporary folder and wires a fake printer and clock to the component; the clock's sleep hook
 * runs one pass of the manager, so the manager answers only while the component waits. Each test
 * builds its own Caixa, starts it with inicia, then sets the manager's mode, printer failures or
 * reply adjustments before paying. Table tests run each case in a fresh Caixa under SCOPED_TRACE,
 * so no state carries between cases.
 */
#include "counter/tef/TRURoTEFArquivo.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;

// Parses a dotted decimal text such as "60.01".
Decimal reais(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// A cash desk: the component with the test back-end, the manager answering
// in the test process, a printer and a clock that moves only when waited on.
struct Caixa
{
    // The test manager is registered on the folder before the component is built. The sleep hook
    // makes every wait of the component one pass of the manager. gp is the gpTefDial back-end that
    // every helper drives.
    Caixa()
    {
        kv::test::RegistraGerenciadorTeste(pasta.path());
        tef = std::make_unique<TRURoTEFD>();
        ecf.Liga(*tef);
        relogio.Liga(*tef);
        relogio.aoDormir = [this] { gerente.Atende(); };
        tef->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        gp = tef->Gerenciador(gpTefDial);
    }
    // The component is destroyed before the manager is unregistered.
    ~Caixa()
    {
        tef.reset();
        kv::test::RemoveGerenciadorTeste();
    }
    void inicia() { tef->Inicializar(gpTefDial); }
    // Started, with one approved card of `valor` left pending on the open
    // coupon: its backup file.
    QString cartaoPendente(const char *valor)
    {
        inicia();
        tef->SetAutoFinalizarCupom(false);
        EXPECT_TRUE(crt(valor));
        const QStringList backups = gp->ArquivosBackup();
        EXPECT_EQ(backups.size(), 1);
        return backups.value(0);
    }
    // Defaults: payment index "01", document "000123".
    bool crt(const char *valor, const char *indice = "01", const char *documento = "000123")
    {
        return gp->CRT(reais(valor), QString::fromLatin1(indice), QString::fromLatin1(documento));
    }
    // Cheque with only amount, index, document and 'F' set; every other field empty.
    bool chq(const char *valor, const char *indice)
    {
        return gp->CHQ(reais(valor), QString::fromLatin1(indice), QStringLiteral("000123"), QString(),
                       QLatin1Char('F'), QString(), QDate(), QString(), QString(), QString(), QString(), QString(),
                       QString(), QString());
    }
    // What the manager received, without the liveness checks.
    QStringList comandos() const
    {
        // Each request line starts with its command; section keeps the first word, so "CRT 1 ..."
        // gives "CRT". Lines starting with ATV are dropped.
        QStringList r;
        for (const QString &l : gerente.requisicoes)
            if (!l.startsWith(QStringLiteral("ATV")))
                r.append(l.section(u' ', 0, 0));
        return r;
    }
    // The printer calls that open, pay and close documents.
    QStringList documentos() const
    {
        // Keeps payments, linked coupons and the open, close and cancel operations, in call order.
        QStringList r;
        for (const QString &c : ecf.chamadas)
            if (c.startsWith(QStringLiteral("pagamento")) || c.startsWith(QStringLiteral("vinculado")) ||
                c.startsWith(QStringLiteral("opeFecha")) || c.startsWith(QStringLiteral("opeAbre")) ||
                c.startsWith(QStringLiteral("opeCancela")))
                r.append(c);
        return r;
    }
    // Message of a kv::BaseException thrown by f, or empty when none is thrown; other exceptions
    // pass through.
    QString erroDe(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir pasta;
    std::unique_ptr<TRURoTEFD> tef;
    kv::test::EcfFalso ecf;
    kv::test::RelogioFalso relogio;
    // Built from pasta.path(), which works because pasta is declared, and so constructed, before
    // gerente.
    kv::test::GerenteTEFFalso gerente{pasta.path()};
    TRURoTEFDClass *gp = nullptr;
};

// Each case starts a fresh desk, prepares it, pays by card and expects either the exact error text
// or an approval.
TEST(PagamentosTEF, ChecksBeforeAPaymentAcceptOrRefuseWithTheirTexts)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Caixa &)> prepara;
        const char *valor;
        QString erro;  // empty: the card is approved
    };
    // Prefix of the refusals once multiple cards are limited to 2.
    const QString limite2 = QStringLiteral("Multiplos Cartões Limitado a 2 operações.");
    const std::vector<Caso> casos = {
        {"zero", [](Caixa &) {}, "0", QStringLiteral("Valor inválido")},
        {"printer free", [](Caixa &c) { c.ecf.estado = QLatin1Char('L'); }, "10",
         QStringLiteral("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\"")},
        {"above the balance without change", [](Caixa &c) { c.ecf.subTotal = Decimal(50); }, "50.01",
         QStringLiteral("Operação TEF deve ser limitada ao Saldo restante a Pagar")},
        {"change at the limit",
         [](Caixa &c) {
             // With a balance of 50 and change limited to 10, 60.00 and 60.01 pass (10.00 and
             // 10.01 of change) while 60.02 (10.02) is refused: the limit lets one cent through.
             c.ecf.subTotal = Decimal(50);
             c.tef->TrocoMaximo = Decimal(10);
         },
         "60.00", QString()},
        {"change a cent over the limit",
         [](Caixa &c) {
             c.ecf.subTotal = Decimal(50);
             c.tef->TrocoMaximo = Decimal(10);
         },
         "60.01", QString()},
        {"change two cents over the limit",
         [](Caixa &c) {
             c.ecf.subTotal = Decimal(50);
             c.tef->TrocoMaximo = Decimal(10);
         },
         "60.02", QStringLiteral("Operação TEF permite Troco Máximo de R$ 10,00")},
        {"second card not the balance",
         [](Caixa &c) {
             c.tef->SetMultiplosCartoes(true);
             c.tef->SetNumeroMaximoCartoes(2);
             // After a first card of 60, the second must equal the balance: 40 is accepted and 30
             // refused.
             ASSERT_TRUE(c.crt("60"));
         },
         "30", limite2 + QStringLiteral("\r\nEsta Operação TEF deve ser igual ao Saldo a Pagar")},
        {"second card the balance",
         [](Caixa &c) {
             c.tef->SetMultiplosCartoes(true);
             c.tef->SetNumeroMaximoCartoes(2);
             ASSERT_TRUE(c.crt("60"));
         },
         "40", QString()},
        {"cards used up",
         [](Caixa &c) {
             c.tef->SetMultiplosCartoes(true);
             c.tef->SetNumeroMaximoCartoes(2);
             c.tef->SetAutoFinalizarCupom(false);
             c.tef->TrocoMaximo = Decimal(10);
             // Two approved cards use up the limit, so even 1 is refused with the bare limit text.
             ASSERT_TRUE(c.crt("60"));
             ASSERT_TRUE(c.crt("40"));
         },
         "1", limite2},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Caixa c;
        c.inicia();
        caso.prepara(c);
        bool aprovado = false;
        // aprovado stays false when crt throws, so a case with an error must leave it false.
        const QString erro = c.erroDe([&] { aprovado = c.crt(caso.valor); });
        EXPECT_EQ(erro, caso.erro);
        EXPECT_EQ(aprovado, caso.erro.isEmpty());
    }
}

TEST(PagamentosTEF, TwoPaymentMethodsGiveTwoLinkedCouponsInPaymentOrder)
{
    Caixa c;
    c.inicia();
    c.tef->SetMultiplosCartoes(true);
    ASSERT_TRUE(c.crt("60", "01", "000777"));
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 1);
    // The first backup of the desk takes number 001.
    EXPECT_EQ(QFileInfo(c.tef->RespostasPendentes()->Resposta(0)->ArqBackup()).fileName(),
              QStringLiteral("RURo_TEFTeste_001.tef"));
    ASSERT_TRUE(c.crt("40", "02", "000777"));

    // The first card is confirmed when the second starts, the second after
    // its receipt is printed.
    EXPECT_EQ(c.comandos(), (QStringList{"CRT", "CNF", "CRT", "CNF"}));
    // Both payments come before the coupon is closed; the linked coupons follow in payment order,
    // each closed before the next opens.
    EXPECT_EQ(c.documentos(), (QStringList{"pagamento 01 60,00", "pagamento 02 40,00", "opeFechaCupom",
                                           "vinculado 000777 01 60,00", "opeFechaVinculado",
                                           "vinculado 000777 02 40,00", "opeFechaVinculado"}));
    EXPECT_EQ(c.ecf.chamadas.first(), QStringLiteral("opeSubTotalizaCupom"));
    // Both copies of each receipt, a tear-off pause between copies but not
    // after the last one.
    EXPECT_EQ(c.ecf.chamadas.filter(QStringLiteral("via trVinculado")).size(), 4);
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("opmDestaqueVia")).size(), 3);
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(c.gp->ArquivosBackup().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c.gp->ArqResp()));
}

TEST(PagamentosTEF, AChequeInAManagementReportComesAfterTheLinkedCoupons)
{
    Caixa c;
    c.inicia();
    c.tef->SetMultiplosCartoes(true);
    c.tef->CHQEmGerencial = true;
    ASSERT_TRUE(c.chq("40", "03"));
    ASSERT_TRUE(c.crt("60", "01"));
    // The cheque is paid first, yet its management report is printed only after the card's linked
    // coupon.
    EXPECT_EQ(c.documentos(),
              (QStringList{"pagamento 03 40,00", "pagamento 01 60,00", "opeFechaCupom", "vinculado 000123 01 60,00",
                           "opeFechaVinculado", "opeAbreGerencial", "opeFechaGerencial"}));
    EXPECT_EQ(c.ecf.chamadas.filter(QStringLiteral("via trGerencial")).size(), 2);
    // The cheque's authentication is shown once everything is printed.
    EXPECT_TRUE(c.ecf.mensagens.last().startsWith(QStringLiteral("opmOK: Favor anotar no verso do Cheque:\r\nAUT")));
    EXPECT_EQ(c.comandos(), (QStringList{"CHQ", "CNF", "CRT", "CNF"}));
}

TEST(PagamentosTEF, ARefusedCardAloneOnlyShowsTheRefusal)
{
    Caixa c;
    c.inicia();
    // Recusa makes the manager refuse the card, so nothing is printed, pending or backed up.
    c.gerente.modo = kv::test::ModoGerente::Recusa;
    EXPECT_FALSE(c.crt("100"));
    EXPECT_EQ(c.ecf.mensagens, QStringList{QStringLiteral("opmOK: TRANSACAO NEGADA")});
    EXPECT_TRUE(c.documentos().isEmpty());
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(c.gp->ArquivosBackup().isEmpty());
}

TEST(PagamentosTEF, ARefusalCoveringTheBalanceLetsTheOperatorUndoEverything)
{
    Caixa c;
    c.inicia();
    c.tef->SetMultiplosCartoes(true);
    ASSERT_TRUE(c.crt("60"));
    // The second card is refused after the first was already confirmed.
    c.gerente.modo = kv::test::ModoGerente::Recusa;
    EXPECT_FALSE(c.crt("40"));
    EXPECT_TRUE(c.ecf.mensagens.contains(
        QStringLiteral("opmYesNo: Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")));
    // The first card was confirmed when the second began: it is cancelled.
    EXPECT_EQ(c.comandos(), (QStringList{"CRT", "CNF", "CRT", "CNC"}));
    // With the balance unpaid, the coupon itself is cancelled.
    EXPECT_EQ(c.documentos(), QStringList{"opeCancelaCupom"});
    EXPECT_TRUE(c.gp->ArquivosBackup().isEmpty());
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
}

TEST(PagamentosTEF, APaymentThePrinterRefusesIsRetriedOrUndone)
{
    struct Caso
    {
        const char *nome;
        // automatico off defers registering the payment to when the coupon is closed.
        bool automatico;  // registered on approval, else when the coupon is closed
        int resposta;     // to "Erro na impressão"
        bool aprovado;
        QStringList comandos;
    };
    const Caso casos[] = {
        {"retried", true, mrYes, true, {"CRT", "CNF"}},
        {"declined", true, mrNo, false, {"CRT", "NCN"}},
        {"declined when the coupon is closed", false, mrNo, false, {"CRT", "NCN"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Caixa c;
        c.inicia();
        c.tef->SetAutoEfetuarPagamento(caso.automatico);
        // The printer refuses the first payment only, so a retry succeeds.
        c.ecf.falhasPagamento = 1;
        // Answers only the print-error question with the case's answer; every other message gets
        // OK.
        c.ecf.responde = [&](TRURoTEFDOperacaoMensagem op, const QString &texto) {
            return op == opmYesNo && texto.startsWith(QStringLiteral("Erro na impressão")) ? caso.resposta : mrOk;
        };
        EXPECT_EQ(c.crt("100"), caso.aprovado);
        EXPECT_EQ(c.comandos(), caso.comandos);
        EXPECT_TRUE(c.gp->ArquivosBackup().isEmpty());
        EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
    }
}

TEST(PagamentosTEF, AConfirmationThatKeepsFailingIsLeftForTheNextStartOnTheOperatorsWord)
{
    Caixa c;
    const QString backup = c.cartaoPendente("100");
    ASSERT_FALSE(backup.isEmpty());

    // Silencio with AutoAtivarGP off means the confirmation at the next step never gets an answer.
    c.gerente.modo = kv::test::ModoGerente::Silencio;
    c.gp->AutoAtivarGP = false;
    // The coupon is finished without the card's confirmation succeeding; the error is shown once,
    // the backup stays for the next start and the pending list is emptied.
    c.tef->FinalizarCupom(false);
    c.tef->ImprimirTransacoesPendentes();
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Erro ao tratar transação TEF pendente")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
}

TEST(PagamentosTEF, AStartThatCannotConfirmTheCardsOfAClosedCouponNeverSaysTheyWereConfirmed)
{
    const QString sucesso = QStringLiteral("Transação T.E.F. realizada com sucesso");
    // Runs the same pending card once with the manager silent and once with it answering.
    for (const bool gerenteAtende : {false, true}) {
        SCOPED_TRACE(gerenteAtende ? "the manager answers" : "the manager is silent");
        Caixa c;
        const QString backup = c.cartaoPendente("100");
        ASSERT_FALSE(backup.isEmpty());
        const QString nsu = c.tef->RespostasPendentes()->Resposta(0)->NSU;
        ASSERT_FALSE(kv::aparar(nsu).isEmpty());

        // The coupon was closed before the desk stopped: the card is to be
        // confirmed at the next start.
        c.ecf.estado = QLatin1Char('L');
        c.ecf.mensagens.clear();
        if (!gerenteAtende) {
            c.gerente.modo = kv::test::ModoGerente::Silencio;
            c.gp->AutoAtivarGP = false;
        }
        // The pending card is settled as a start would; with the manager silent no success text
        // may appear, and the backup must survive.
        c.gp->VerificarTransacoesPendentesClass(true);

        const QStringList ditas = c.ecf.mensagens.filter(sucesso);
        if (gerenteAtende) {
            ASSERT_EQ(ditas.size(), 1);
            // The success message names the card's own NSU.
            EXPECT_TRUE(ditas.first().contains(QStringLiteral("NSU: ") + nsu));
            EXPECT_FALSE(QFileInfo::exists(backup));
        } else {
            EXPECT_TRUE(ditas.isEmpty()) << c.ecf.mensagens.join(u'|').toStdString();
            EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Erro ao tratar transação TEF pendente")).size(), 1);
            EXPECT_TRUE(QFileInfo::exists(backup));
        }
    }
}

TEST(PagamentosTEF, AReceiptWhoseConfirmationFailsKeepsItsBackupAndTheOperatorIsTold)
{
    Caixa c;
    c.inicia();
    c.ecf.estado = QLatin1Char('L');
    // The manager stops answering once the receipt is printing: the
    // confirmation cannot reach it.
    const auto imprime = c.tef->OnComandaECFImprimeVia;
    c.tef->OnComandaECFImprimeVia = [&](TRURoTEFDTipoRelatorio tipo, int via, const QStringList &img, int &ret) {
        c.gerente.modo = kv::test::ModoGerente::Silencio;
        c.gp->AutoAtivarGP = false;
        imprime(tipo, via, img, ret);
    };
    EXPECT_TRUE(c.gp->ADM());
    const QStringList backups = c.gp->ArquivosBackup();
    ASSERT_EQ(backups.size(), 1) << "the backup is the only record of the unconfirmed transaction";
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Não foi possível confirmar a transação TEF")).size(), 1)
        << c.ecf.mensagens.join(u'|').toStdString();

    // The next start settles it.
    c.tef->OnComandaECFImprimeVia = imprime;
    c.gerente.modo = kv::test::ModoGerente::Normal;
    // With the manager answering again, the start confirms the one left backup and removes it.
    c.gp->VerificarTransacoesPendentesClass(true);
    EXPECT_TRUE(c.gp->ArquivosBackup().isEmpty());
    EXPECT_EQ(c.comandos().filter(QStringLiteral("CNF")).size(), 1) << c.comandos().join(u',').toStdString();
}

TEST(PagamentosTEF, AConfirmedCardWhoseCancellationIsRefusedIsToldToStayCharged)
{
    Caixa c;
    c.inicia();
    c.tef->SetAutoFinalizarCupom(false);
    c.tef->SetMultiplosCartoes(true);
    // Two cards on the coupon: the first is confirmed when the second starts.
    ASSERT_TRUE(c.crt("60"));
    ASSERT_TRUE(c.crt("40"));
    // The first card's confirmation was already sent when the second began.
    ASSERT_TRUE(c.tef->RespostasPendentes()->Resposta(0)->CNFEnviado());
    // The network refuses the cancellation; the cashier does not try again.
    c.gerente.ajustaResposta = [](const QString &header, TRURoTEFArquivo &r) {
        if (header == QLatin1String("CNC"))
            r.GravaInformacao(9, 0, QStringLiteral("05"));
    };
    int cancelados = -1;
    // Records how many responses the cancellation left to report; the test expects only the second
    // card.
    c.tef->OnDepoisCancelarTransacoes = [&](TRURoTEFDRespostasPendentes *l) { cancelados = l->Count(); };
    c.ecf.mensagens.clear();

    c.tef->CancelarTransacoesPendentes();
    EXPECT_EQ(c.comandos().filter(QStringLiteral("CNC")).size(), 1) << c.comandos().join(u',').toStdString();
    EXPECT_EQ(cancelados, 1) << "the second card, undone";
    // The cashier is told that the confirmed first card, 60,00, stays charged and must be reversed
    // in the manager.
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("A transação TEF TEFTeste não foi cancelada: o cartão continua "
                                                    "cobrado.\r\nValor: 60,00\r\nÉ preciso estorná-la no "
                                                    "gerenciador TEFTeste."))
                  .size(),
              1)
        << c.ecf.mensagens.join(u'|').toStdString();
}

TEST(PagamentosTEF, ABackupTakesTheFirstFreeNumber)
{
    Caixa c;
    c.inicia();
    c.tef->SetAutoFinalizarCupom(false);
    // Empty backups numbered 001 and 003 already exist, so the new one must take 002.
    for (const char *n : {"001", "003"}) {
        QFile f(QDir(c.tef->PathBackup()).filePath(QStringLiteral("RURo_TEFTeste_%1.tef").arg(QLatin1String(n))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(c.crt("100"));
    EXPECT_EQ(QFileInfo(c.tef->RespostasPendentes()->Resposta(0)->ArqBackup()).fileName(),
              QStringLiteral("RURo_TEFTeste_002.tef"));
    TRURoTEFDRespTXT copia;
    // Reads the backup back to check it holds the card's NSU and payment index.
    copia.LeArquivo(c.tef->RespostasPendentes()->Resposta(0)->ArqBackup());
    EXPECT_EQ(copia.NSU, c.tef->RespostasPendentes()->Resposta(0)->NSU);
    EXPECT_EQ(copia.IndiceFPG_ECF(), QStringLiteral("01"));
}

TEST(PagamentosTEF, AnApprovalWithoutTheAmountAskedIsUndoneAndLeavesTheBalanceOpen)
{
    const QString naoTraz = QStringLiteral("opmOK: Resposta TEF inválida: a transação aprovada não traz um valor "
                                           "válido.\r\nA transação foi desfeita.");
    const QString outro = QStringLiteral("opmOK: Resposta TEF inválida: o valor aprovado (R$ 50,00) difere do valor "
                                         "solicitado (R$ 100,00).\r\nA transação foi desfeita.");
    struct Caso
    {
        const char *nome;
        const char *comando;
        const char *valor;  // field 003-000 of the approval; null: no such line
        QString mensagem;   // empty: accepted
    };
    // Each case replaces field 003-000 of the CRT or CHQ reply before the component reads it.
    const Caso casos[] = {
        {"amount missing", "CRT", nullptr, naoTraz},
        {"amount unreadable", "CRT", "ABC", naoTraz},
        {"amount negative", "CRT", "-10000", naoTraz},
        {"another amount", "CRT", "5000", outro},
        {"a cheque for another amount", "CHQ", "5000", outro},
        {"the amount asked", "CRT", "10000", QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Caixa c;
        c.inicia();
        c.tef->SetAutoFinalizarCupom(false);
        c.gerente.ajustaResposta = [&](const QString &header, TRURoTEFArquivo &resposta) {
            if (header == QLatin1String(caso.comando))
                resposta.GravaInformacao(3, 0, caso.valor ? QString::fromLatin1(caso.valor) : QString());
        };
        const bool aceito = caso.mensagem.isEmpty();
        // The cheque uses payment index 02; both ask for 100.
        const bool pago = QByteArray(caso.comando) == "CRT" ? c.crt("100") : c.chq("100", "02");
        EXPECT_EQ(pago, aceito);
        const QString comando = QString::fromLatin1(caso.comando);
        // An accepted approval sends only its command; a rejected one is undone with NCN right
        // after.
        EXPECT_EQ(c.comandos(), aceito ? QStringList{comando} : (QStringList{comando, QStringLiteral("NCN")}));
        EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Resposta TEF inválida")),
                  aceito ? QStringList() : QStringList{caso.mensagem});
        // Undone, the card leaves the whole balance to pay, and nothing of
        // it stays for the next start.
        EXPECT_EQ(c.tef->RespostasPendentes()->Count(), aceito ? 1 : 0);
        // A rejected approval leaves the whole 100 to pay.
        EXPECT_EQ(c.tef->RespostasPendentes()->SaldoRestante(), aceito ? Decimal() : Decimal(100));
        EXPECT_EQ(c.gp->ArquivosBackup().size(), aceito ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(c.gp->ArqResp()), aceito);
        EXPECT_TRUE(c.documentos().isEmpty());
    }
}

TEST(PagamentosTEF, ABackupThatCannotBeWrittenUndoesTheCardBeforeRaising)
{
    Caixa c;
    c.inicia();
    // A folder where the backup is first written: it cannot be written.
    ASSERT_TRUE(QDir(c.tef->PathBackup()).mkpath(QStringLiteral("RURo_TEFTeste_001.tef.tmp")));

    // crt's result is ignored; only the raised message is checked.
    const QString erro = c.erroDe([&] { c.crt("100"); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao gravar o arquivo:\r\n") + c.tef->PathBackup()))
        << erro.toStdString();
    // The card was approved and then undone before the error was raised.
    EXPECT_EQ(c.comandos(), (QStringList{"CRT", "NCN"}));
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Última Transação TEF foi cancelada")).size(), 1);
    EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(c.documentos().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c.gp->ArqResp()));
}

// A manager that approves and then stops answering: the undoing of an
// approval that cannot stand is not delivered, so its reply stays (no
// request of ours deletes it), the cashier is not told it was undone, and
// the next start undoes it, once.
TEST(PagamentosTEF, AnApprovalWhoseUndoingIsNotDeliveredIsUndoneOnceAtTheNextStart)
{
    const QString adiada = QStringLiteral("Não foi possível desfazer a transação agora: ela será desfeita no próximo "
                                          "início do TEF.");
    struct Caso
    {
        const char *nome;
        bool valorIlegivel;
        bool semBackup;
    };
    // One case gets an unreadable amount, the other a backup that cannot be written; both leave
    // the approval to undo.
    const Caso casos[] = {{"amount unreadable", true, false}, {"backup cannot be written", false, true}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Caixa c;
        c.inicia();
        c.tef->SetAutoFinalizarCupom(false);
        c.gp->AutoAtivarGP = false;
        // A folder where the backup is first written: it cannot be written.
        const QString bloqueio = QDir(c.tef->PathBackup()).filePath(QStringLiteral("RURo_TEFTeste_001.tef.tmp"));
        if (caso.semBackup)
            ASSERT_TRUE(QDir().mkpath(bloqueio));
        // Silences the manager right after it builds the CRT reply, so the following NCN is never
        // answered.
        c.gerente.ajustaResposta = [&](const QString &header, TRURoTEFArquivo &resposta) {
            if (header != QLatin1String("CRT"))
                return;
            if (caso.valorIlegivel)
                resposta.GravaInformacao(3, 0, QStringLiteral("ABC"));
            c.gerente.modo = kv::test::ModoGerente::Silencio;
        };
        bool pago = false;
        const QString erro = c.erroDe([&] { pago = c.crt("100"); });
        EXPECT_FALSE(pago);
        // Only the failed backup raises an error; the unreadable amount just refuses the payment.
        EXPECT_EQ(erro.isEmpty(), !caso.semBackup) << erro.toStdString();
        EXPECT_EQ(c.comandos(), QStringList{QStringLiteral("CRT")});
        EXPECT_TRUE(c.ecf.mensagens.filter(QStringLiteral("foi desfeita")).isEmpty());
        EXPECT_TRUE(c.ecf.mensagens.filter(QStringLiteral("foi cancelada")).isEmpty());
        EXPECT_EQ(c.ecf.mensagens.filter(adiada).size(), 1) << c.ecf.mensagens.join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.gp->ArqResp()));
        EXPECT_EQ(c.tef->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(c.documentos().isEmpty());

        // The next start, with the manager answering again.
        c.tef.reset();
        if (caso.semBackup)
            ASSERT_TRUE(QDir(bloqueio).removeRecursively());
        c.gerente.modo = kv::test::ModoGerente::Normal;
        c.ecf.mensagens.clear();
        c.tef = std::make_unique<TRURoTEFD>();
        c.ecf.Liga(*c.tef);
        c.relogio.Liga(*c.tef);
        c.tef->SetPathBackup(c.pasta.filePath(QStringLiteral("backup")));
        c.gp = c.tef->Gerenciador(gpTefDial);
        c.inicia();
        EXPECT_EQ(c.comandos(), (QStringList{QStringLiteral("CRT"), QStringLiteral("NCN")}));
        // The approval's own NSU is undone.
        const QString crt = c.gerente.requisicoes.filter(QRegularExpression(QStringLiteral("^CRT "))).value(0);
        const QString ncn = c.gerente.requisicoes.filter(QRegularExpression(QStringLiteral("^NCN "))).value(0);
        // The NCN's third word must be "NSU" followed by the CRT request's second word.
        EXPECT_EQ(ncn.section(u' ', 2, 2), QStringLiteral("NSU") + crt.section(u' ', 1, 1)) << ncn.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.gp->ArqResp()));
        EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Última Transação TEF foi cancelada")).size(), 1);
    }
}

// The same desk's next request, the manager answering again, first
// delivers the undoing it owes: the held reply is never taken for another
// request's left-over.
TEST(PagamentosTEF, AnApprovalLeftToUndoIsUndoneBeforeTheDesksNextRequest)
{
    Caixa c;
    c.inicia();
    c.tef->SetAutoFinalizarCupom(false);
    // Without automatic activation, the silent manager makes the undoing wait rather than retry.
    c.gp->AutoAtivarGP = false;
    c.gerente.ajustaResposta = [&](const QString &header, TRURoTEFArquivo &resposta) {
        if (header != QLatin1String("CRT"))
            return;
        resposta.GravaInformacao(3, 0, QStringLiteral("ABC"));
        c.gerente.modo = kv::test::ModoGerente::Silencio;
    };
    EXPECT_FALSE(c.crt("100"));
    ASSERT_TRUE(QFileInfo::exists(c.gp->ArqResp()));

    c.gerente.modo = kv::test::ModoGerente::Normal;
    // Its result is ignored; the order of commands is what is checked.
    c.gp->ADM();
    // The administrative request comes after the undoing, and its receipt
    // is confirmed as usual.
    EXPECT_EQ(c.comandos(), (QStringList{QStringLiteral("CRT"), QStringLiteral("NCN"), QStringLiteral("ADM"),
                                         QStringLiteral("CNF")}));
    EXPECT_EQ(c.ecf.mensagens.filter(QStringLiteral("Última Transação TEF foi cancelada")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(c.gp->ArqResp()));
}

TEST(PagamentosTEF, TheAmountGoesToCentsOnceForTheRequestTheChecksAndTheCoupon)
{
    struct Caso
    {
        const char *valor;
        const char *centavos;  // field 003-000 of the request
        const char *saldo;     // left to pay on the coupon
        const char *cupom;
    };
    // Halves go to the even cent.
    const Caso casos[] = {
        {"10.005", "1000", "10.00", "10,00"},
        {"10.015", "1002", "10.02", "10,02"},
        {"10.025", "1002", "10.02", "10,02"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor);
        Caixa c;
        c.inicia();
        // The balance is exactly the rounded amount: the checks take that one.
        c.ecf.subTotal = reais(caso.saldo);
        c.tef->SetAutoEfetuarPagamento(true);
        ASSERT_TRUE(c.crt(caso.valor));
        const QStringList crt = c.gerente.requisicoes.filter(QRegularExpression(QStringLiteral("^CRT ")));
        ASSERT_EQ(crt.size(), 1);
        // The last word of the CRT request is the amount in cents.
        EXPECT_EQ(crt.first().section(u' ', -1), QLatin1String(caso.centavos));
        EXPECT_EQ(c.documentos().value(0), QStringLiteral("pagamento 01 ") + QLatin1String(caso.cupom));
        // The printer must get the rounded decimal itself, not a value that would merely print the
        // same.
        EXPECT_EQ(c.ecf.valoresPagos, QStringList{reais(caso.saldo).toString()});
        // The coupon is paid in full and closed with the receipt.
        EXPECT_TRUE(c.documentos().contains(QStringLiteral("opeFechaCupom")));
        EXPECT_EQ(c.comandos(), (QStringList{"CRT", "CNF"}));
    }
}

} // namespace
