// Banese against a stand-in of its card manager: the sale record compared
// with its golden file, the response's first line cut into receipt lines of
// 40, the copy kept for reprints, the confirmation record, a refusal shown
// and not paid, the three administrative items, an interrupted wait, an
// oversized response, and a sale left by a killed cash desk settled at the
// next start.

#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/ui/Forms.h"
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// A first response line: status at characters 19-20, text from 25 on.
QString linhaResposta(const char *status, const QString &texto)
{
    return QStringLiteral("BANESE000000000000") + QLatin1String(status) + QStringLiteral("XXXX") + texto;
}

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Banese : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        ComponenteTEFTeste::SetUp();
        bn = tef->TEFBanese();
        for (const QString &a : {bn->ArqReq(), bn->ArqResp(), bn->ArqRespBkp()})
            QDir().mkpath(QFileInfo(a).path());
        manager.arqReq = bn->ArqReq();
        manager.arqSts = bn->ArqSTS();
        manager.arqResp = bn->ArqResp();
        relogio.aoDormir = [this] { manager.Atende(); };
        tef->Inicializar(gpBanese);
    }
    bool semArquivosDeTroca() const
    {
        return !QFileInfo::exists(bn->ArqReq()) && !QFileInfo::exists(bn->ArqSTS()) &&
               !QFileInfo::exists(bn->ArqResp()) && !QFileInfo::exists(bn->ArqTemp());
    }

    kv::test::GerenteBaneseFalso manager;
    TRURoTEFDBanese *bn = nullptr;
};

TEST_F(Banese, ACardSaleSendsItsRecordConfirmsAndBecomesAPendingResponse)
{
    EXPECT_EQ(bn->ArqReq(), base(QStringLiteral("bcard/req/pergunta.txt")));
    EXPECT_EQ(bn->ArqRespBkp(), base(QStringLiteral("bcard/resposta.txt")));
    EXPECT_EQ(tef->ArqResp(), QString());
    const QString recibo = QString(40, u'A') + QString(40, u'B') + QStringLiteral("CC");
    manager.primeiraLinha = linhaResposta("00", recibo);
    QList<int> segundos;
    tef->OnAguardaResp = [&](const QString &, int s, bool &) { segundos.append(s); };
    relogio.agora = QDateTime(QDate(2026, 1, 10), QTime(9, 8, 7));
    tef->SetAutoEfetuarPagamento(true);

    ASSERT_TRUE(bn->CRT(Decimal::fromString(u"12.50"), QStringLiteral("03"), QStringLiteral("123")));

    QFile golden(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/counter/tef/tests/golden/banese_venda.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(manager.ultimaRequisicao, golden.readAll());
    EXPECT_EQ(manager.registros, (QStringList{"SP0001TTTTC000000001250", "CF0000TTTT00"}));
    EXPECT_TRUE(semArquivosDeTroca());
    EXPECT_TRUE(conteudo(bn->ArqRespBkp()).startsWith(kv::textoParaCp1252(manager.primeiraLinha) + "\r\n"));
    ASSERT_FALSE(segundos.isEmpty());
    EXPECT_EQ(segundos.last(), -1);
    EXPECT_FALSE(bn->AguardandoResposta());

    ASSERT_EQ(tef->RespostasPendentes()->Count(), 1);
    TRURoTEFDResp *r = tef->RespostasPendentes()->Resposta(0);
    ASSERT_NE(dynamic_cast<TRURoTEFDRespBanese *>(r), nullptr);
    EXPECT_EQ(r->TipoGP, gpBanese);
    EXPECT_EQ(r->NSU, QStringLiteral("090807"));
    EXPECT_EQ(r->Rede, QStringLiteral("CRT"));
    EXPECT_EQ(r->Header, QStringLiteral("CRT"));
    EXPECT_EQ(r->ValorTotal, Decimal::fromString(u"12.50"));
    EXPECT_EQ(r->TextoEspecialOperador, QStringLiteral("IMPRIMINDO..."));
    EXPECT_EQ(r->IndiceFPG_ECF(), QStringLiteral("03"));
    const QStringList linhas{QString(40, u'A'), QString(40, u'B'), QStringLiteral("CC")};
    EXPECT_EQ(r->ImagemComprovante1aVia, linhas);
    EXPECT_EQ(r->ImagemComprovante2aVia, linhas);
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("pagamento 03 12,50"))) << ecf.chamadas.join(u',').toStdString();
    EXPECT_EQ(bn->ArquivosBackup().size(), 1);
}

// Desk A's card waits for its confirmation, which goes with the coupon:
// desk B neither starts nor sends its sale on the manager's folder until
// the confirmation has gone out.
TEST_F(Banese, ASecondDeskWaitsUntilThePendingCardIsConfirmed)
{
    manager.primeiraLinha = linhaResposta("00", QStringLiteral("COMPROVANTE"));
    tef->SetAutoEfetuarPagamento(false);
    tef->SetAutoFinalizarCupom(false);
    ConfereSegundoCaixaAteAConfirmacao(
        gpBanese,
        [&] {
            ecf.subTotal = Decimal::fromString(u"12.50");
            ASSERT_TRUE(bn->CRT(Decimal::fromString(u"12.50"), QStringLiteral("01")));
            ASSERT_EQ(manager.registros.last(), QStringLiteral("SP0001TTTTC000000001250"));
        },
        [&] {
            tef->FinalizarCupom(false);
            EXPECT_TRUE(tef->ImprimirTransacoesPendentes());
            EXPECT_EQ(manager.registros.last(), QStringLiteral("CF0000TTTT00"));
        },
        [&] { return manager.registros; });
}

TEST_F(Banese, ReceiptLinesAreCutFromCharacter25InPiecesOf40)
{
    struct Caso
    {
        int comprimento;
        int linhas;
    };
    const Caso casos[] = {{24 + 80, 2}, {25, 0}, {26, 1}, {24 + 81, 2}, {24 + 82, 3}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comprimento);
        const QStringList l = TRURoTEFDBanese::LinhasComprovante(QString(c.comprimento, u'x'));
        EXPECT_EQ(l.size(), c.linhas);
    }
}

TEST_F(Banese, AFailedResponseShowsItsTextAndNothingIsPaidOrConfirmed)
{
    manager.primeiraLinha = linhaResposta("01", QStringLiteral("CARTAO INVALIDO"));
    EXPECT_FALSE(bn->CRT(Decimal(10), QStringLiteral("01")));
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmOK: CARTAO INVALIDO")));
    EXPECT_EQ(manager.registros, QStringList{"SP0001TTTTC000000001000"});
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(bn->ArquivosBackup().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bn->ArqRespBkp()));
    EXPECT_TRUE(semArquivosDeTroca());
    EXPECT_FALSE(ecf.chamadas.join(u' ').contains(QStringLiteral("pagamento")));
}

TEST_F(Banese, ASaleIsChargedInCentsOnceAndReportedUndoneWhenThePrinterRefusesIt)
{
    manager.primeiraLinha = linhaResposta("00", QStringLiteral("COMPROVANTE"));
    tef->SetAutoEfetuarPagamento(true);
    const char *registros[] = {"SP0001TTTTC000000001000", "SP0001TTTTC000000001002", "SP0001TTTTC000000001000"};
    for (int i = 0; i < 3; ++i) {
        const kv::test::VendaCentavos &v = kv::test::VendasCentavos[i];
        SCOPED_TRACE(v.valor);
        manager.registros.clear();
        kv::test::PreparaVenda(ecf, v);
        EXPECT_EQ(bn->CRT(kv::test::ValorDe(v), QStringLiteral("01")), v.pago);
        EXPECT_EQ(manager.registros.value(0), QLatin1String(registros[i]));
        // The manager is confirmed only once the printer has the payment.
        EXPECT_EQ(manager.registros.contains(QStringLiteral("CF0000TTTT00")), v.pago)
            << manager.registros.join(u' ').toStdString();
        kv::test::ConfereVenda(*tef, bn, ecf, v);
    }
}

// The manager has no cancellation: a sale it confirmed and then cancelled
// with the coupon is not reported as cancelled; the cashier is told it
// stays charged.
TEST_F(Banese, AConfirmedSaleCancelledWithTheCouponIsToldToStayCharged)
{
    manager.primeiraLinha = linhaResposta("00", QStringLiteral("COMPROVANTE"));
    tef->SetAutoEfetuarPagamento(true);
    ASSERT_TRUE(bn->CRT(Decimal(10), QStringLiteral("01")));
    ASSERT_EQ(manager.registros, (QStringList{"SP0001TTTTC000000001000", "CF0000TTTT00"}));
    int cancelados = -1;
    tef->OnDepoisCancelarTransacoes = [&](TRURoTEFDRespostasPendentes *l) { cancelados = l->Count(); };

    tef->CancelarTransacoesPendentes();
    EXPECT_EQ(ecf.mensagens.filter(QStringLiteral("o cartão continua cobrado")).size(), 1)
        << ecf.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cancelados, 0);
    EXPECT_EQ(manager.registros.size(), 2);
    EXPECT_TRUE(bn->ArquivosBackup().isEmpty());
}

TEST_F(Banese, UntrustedOrMissingAnswersEndTheOperationCleanly)
{
    // The application interrupts the wait for the status file: false, and
    // the request does not stay behind for the manager.
    manager.silencio = true;
    tef->OnAguardaResp = [](const QString &, int s, bool &interromper) { interromper = s >= 3; };
    EXPECT_FALSE(bn->CRT(Decimal(10), QStringLiteral("01")));
    EXPECT_FALSE(bn->AguardandoResposta());
    EXPECT_FALSE(QFileInfo::exists(bn->ArqReq()));
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);

    // An oversized response is malformed: refused, never read whole.
    manager.silencio = false;
    tef->OnAguardaResp = {};
    manager.primeiraLinha = linhaResposta("00", QString(int(TRURoTEFDBanese::TamanhoMaximoResposta), u'9'));
    EXPECT_EQ(kv::test::MensagemDe([&] { bn->CRT(Decimal(10), QStringLiteral("01")); }),
              QStringLiteral("Arquivo de resposta inválido:\r\n") + bn->ArqResp());
    EXPECT_EQ(tef->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(bn->ArquivosBackup().isEmpty());
}

TEST_F(Banese, AdministrativeItemsPrintReportAndRebuildFromTheStoredResponse)
{
    // Without the event the operation is refused before anything is sent.
    EXPECT_EQ(kv::test::MensagemDe([&] { bn->ADM(); }),
              QStringLiteral("Evento \"OnObtemInformacao\" não programado"));
    int item = 0;
    bn->OnObtemInformacao = [&item](int &i) {
        EXPECT_EQ(i, -1);
        i = item;
    };

    item = 1;
    EXPECT_FALSE(bn->ADM());
    EXPECT_EQ(ecf.mensagens, QStringList{"opmOK: Não existe arquivo de resposta para imprimir"});
    EXPECT_TRUE(ecf.chamadas.isEmpty());
    EXPECT_TRUE(manager.registros.isEmpty());

    struct Caso
    {
        int item;
        const char *registros;
        bool movimento;  // kept in the movement copy
    };
    const Caso casos[] = {
        {3, "SP0001TTTTM", true},
        {2, "SP0001TTTTL CF0000TTTT00", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.item);
        QFile::remove(bn->ArqRespBkp());
        QFile::remove(bn->ArqRespMovBkp());
        manager.registros.clear();
        ecf.chamadas.clear();
        ecf.estado = QLatin1Char('L');
        manager.primeiraLinha = linhaResposta("00", QStringLiteral("RELATORIO %1").arg(c.item));
        item = c.item;
        EXPECT_TRUE(bn->ADM());
        EXPECT_EQ(manager.registros.join(u' '), QLatin1String(c.registros));
        EXPECT_EQ(QFileInfo::exists(bn->ArqRespMovBkp()), c.movimento);
        EXPECT_EQ(QFileInfo::exists(bn->ArqRespBkp()), !c.movimento);
        EXPECT_EQ(ecf.chamadas, (QStringList{"opeAbreGerencial", QStringLiteral("via trGerencial 1 RELATORIO %1")
                                                                     .arg(c.item), "opeFechaGerencial"}));
    }

    // Item 1 reprints the stored sale response without the manager; a
    // printer failure asks to print again.
    item = 1;
    manager.registros.clear();
    ecf.chamadas.clear();
    ecf.mensagens.clear();
    ecf.falhasImpressao = 1;
    ecf.responde = [](TRURoTEFDOperacaoMensagem op, const QString &) { return op == opmYesNo ? mrYes : mrOk; };
    EXPECT_TRUE(bn->ADM());
    EXPECT_TRUE(manager.registros.isEmpty());
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmYesNo: ") + TRURoTEFDBanese::PerguntaImpressora));
    EXPECT_TRUE(ecf.chamadas.contains(QStringLiteral("via trGerencial 1 RELATORIO 2")));
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmExibirMsgOperador: IMPRIMINDO...")));

    // Any other item builds an ADM response from the stored one.
    item = 0;
    EXPECT_TRUE(bn->ADM());
    EXPECT_EQ(bn->Resp()->Conteudo.LeInformacao(899, 100)->AsString(), QStringLiteral("ADM"));
    EXPECT_EQ(bn->Resp()->Conteudo.LeInformacao(121, 0)->AsString(), QStringLiteral("RELATORIO 2\r\n"));
}

TEST_F(Banese, CommandsWithoutExchangeAndActivation)
{
    EXPECT_FALSE(bn->CHQ(Decimal(10), {}, {}, {}, QLatin1Char('F'), {}, {}, {}, {}, {}, {}, {}, {}, {}));
    EXPECT_TRUE(bn->CNC(QStringLiteral("R"), QStringLiteral("1"), QDateTime(), Decimal(10)));
    bn->NCN(QStringLiteral("R"), QStringLiteral("1"), QString());
    EXPECT_TRUE(manager.registros.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bn->ArqTemp()));
    EXPECT_EQ(kv::test::MensagemDe([&] { bn->AtivarGP(); }),
              QStringLiteral("CliBanese não pode ser ativado localmente"));
}

// A cash desk killed between the approval and the coupon's end leaves its
// backup; the next start settles it: confirmed with the manager's record
// when the coupon was closed, undone without any exchange otherwise.
TEST_F(Banese, ASaleLeftByAKilledCashDeskIsSettledAtTheNextStart)
{
    ASSERT_TRUE(vendaDeCaixaMorto(bn, {"banese"})) << "the cash desk did not reach the approval";

    struct Caso
    {
        const char *nome;
        QChar estado;
        QStringList registros;
    };
    const Caso casos[] = {
        {"coupon closed: confirmed", QLatin1Char('L'), {"CF0000TTTT00"}},
        {"coupon open: undone", QLatin1Char('V'), {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(devolveBackup());
        tef = novo();
        ecf.estado = c.estado;
        tef->ConfirmarAntesDosComprovantes = true;
        bn = tef->TEFBanese();
        manager.registros.clear();
        tef->Inicializar(gpBanese);
        EXPECT_EQ(manager.registros, c.registros);
        EXPECT_TRUE(bn->ArquivosBackup().isEmpty());
    }
}

} // namespace
