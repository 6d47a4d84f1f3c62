// The NCR driver on the in-memory line with an injected clock: the state
// over the answers of commands 65, 60 and 64, the readings, and the
// document and table operations whose parameters or refusals matter.
#include "ecf/ncr/tests/ApoioNCR.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/ncr/TRURoECFNCR.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kv::test::dec;

// Each test starts from an activated driver: the script answers synchronisation and commands 63
// and 187, Ativar runs against it, and the sent bytes are cleared, so each test scripts only its
// own exchanges, in the order the driver sends them.
class OperacoesNCRTest : public ::testing::Test
{
protected:
    kv::test::ComponenteTeste componente;
    // Held in optionals so that they are built in SetUp, after the component whose fake device
    // they use.
    std::optional<TRURoECFNCR> ecf;
    kv::test::RelogioTeste relogio;
    std::optional<kv::test::RoteiroNCR<kv::test::DispositivoFalso>> roteiro;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        // The script keeps its own sequence, starting at 0x10; each scripted step takes the next
        // number, as the printer expects after synchronisation.
        roteiro.emplace(kv::test::RoteiroNCR<kv::test::DispositivoFalso>{*componente.Falso()});
        roteiro->ativacao();
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device().Enviado.clear();
    }
    kv::test::DispositivoFalso &device() { return *componente.Falso(); }
    // ENQ lines are dropped, leaving one "<seq> <command> <parameters>" line per packet.
    QByteArray fluxo() const { return kv::test::fluxoNCR(componente.Falso()->Enviado).replace("ENQ\n", ""); }
};

TEST_F(OperacoesNCRTest, StateFollowsTheDayAndDocumentAnswers)
{
    struct Caso {
        const char *nome;
        QStringList dia;        // command 65
        QString movimento;      // field 2 of command 60 (empty: not asked)
        QTime hora;             // the computer's clock on 16/03/2026
        QStringList documento;  // command 64 (empty: not asked)
        TRURoECFEstado esperado;
    };
    const QStringList nenhum;
    // The clock is 16/03/2026. A day of 15/03 left open with "000000" has its limit at 16/03
    // 02:00, so 02:00:01 needs a reading X and 01:50 is blocked; a movement date of "000000" has
    // no limit. A payment stage of "05" beats the coupon type, and type "20" matches nothing.
    const Caso casos[] = {
        {"reduction due", {"9", "150326"}, {}, QTime(10, 0), nenhum, estRequerZ},
        {"yesterday's day still open after 02:00", {"1", "000000"}, "150326", QTime(2, 0, 1), nenhum, estRequerX},
        {"yesterday's day before 02:00", {"1", "000000"}, "150326", QTime(1, 50), nenhum, estBloqueada},
        {"no date kept: no limit", {"1", "000000"}, "000000", QTime(0, 10), nenhum, estRequerX},
        {"idle", {"0", "160326"}, {}, QTime(10, 0), {"15", "00"}, estLivre},
        {"coupon", {"0", "160326"}, {}, QTime(10, 0), {"04", "00"}, estVenda},
        {"coupon being paid: the payment field wins", {"0", "160326"}, {}, QTime(10, 0), {"04", "05"}, estPagamento},
        {"managerial report", {"0", "160326"}, {}, QTime(10, 0), {"14", "00"}, estRelatorio},
        {"non-fiscal receipt", {"0", "160326"}, {}, QTime(10, 0), {"07", "00"}, estNaoFiscal},
        {"credit or debit receipt", {"0", "160326"}, {}, QTime(10, 0), {"09", "00"}, estNaoFiscal},
        {"an unknown document", {"0", "160326"}, {}, QTime(10, 0), {"20", "00"}, estDesconhecido},
    };
    for (const Caso &c : casos) {
        relogio.agora = QDateTime(QDate(2026, 3, 16), c.hora);
        roteiro->passo(65, {}, c.dia);
        // Command 60 is scripted only where the day answer sends Estado to read it, and command 64
        // only where the day answer decides nothing.
        if (!c.movimento.isEmpty())
            roteiro->passo(60, {}, {"1", c.movimento});
        if (!c.documento.isEmpty())
            roteiro->passo(64, {}, c.documento);
        EXPECT_EQ(ecf->Estado(), c.esperado) << c.nome;
        // No scripted step may be left over, so each case checks which commands were asked as well
        // as the state.
        EXPECT_EQ(device().PassosRestantes(), 0) << c.nome;
    }
    // After deactivation Estado answers with no scripted exchange.
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

TEST_F(OperacoesNCRTest, ReadingsTurnFieldsIntoAmountsDatesAndTexts)
{
    // Cents in an 18-digit field: 1234 becomes 12.34.
    roteiro->passo(70, {"98"}, {"000000000000001234"});
    EXPECT_EQ(ecf->TotalPago(), dec("12.34"));
    // Idle printer: no document open, nothing paid.
    roteiro->erro(70, {"98"}, 12, 15);
    EXPECT_EQ(ecf->TotalPago(), dec("0"));
    roteiro->erro(70, {"95"}, 12, 15);
    EXPECT_EQ(ecf->Subtotal(), dec("0"));
    // Any other error goes on.
    roteiro->erro(70, {"95"}, 12, 4);
    EXPECT_THROW(ecf->Subtotal(), ERURoECFSemResposta);

    roteiro->passo(189, {"0"}, {"01", "02", "03"});
    EXPECT_EQ(ecf->NumVersao(), "01.02.03");
    // VendaBruta reads 71 before 69: 1500.50 less 1000.00 gives 500.50.
    roteiro->passo(71, {"10"}, {"000000000000100000"});
    roteiro->passo(69, {"10"}, {"000000000000150050"});
    EXPECT_EQ(ecf->VendaBruta(), dec("500.50"));
    roteiro->passo(65, {}, {"0", "150326"});
    EXPECT_EQ(ecf->DataMovimento(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    roteiro->passo(65, {}, {"1", "000000"});
    EXPECT_FALSE(ecf->DataMovimento().isValid());
    // The third field "1" fills the daylight-saving cache that the next line reads.
    roteiro->passo(12, {}, {"160326", "143005", "1"});
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 16), QTime(14, 30, 5)));
    EXPECT_TRUE(ecf->HorarioVerao());  // from the cache: no command
    // With the cache saying daylight saving is on, the expected switch is command 11 with
    // parameter "0".
    roteiro->passo(11, {"0"});
    ecf->MudaHorarioVerao();
    // The store, CNPJ and state registration come in one answer, once.
    roteiro->passo(3, {"0"}, {"001", "12345678000199", "110042490114"});
    EXPECT_EQ(ecf->CNPJ(), "12345678000199");
    EXPECT_EQ(ecf->IE(), "110042490114");
    EXPECT_EQ(ecf->NumLoja(), "001");
    // Every scripted step was consumed, so the three getters shared the one command 3.
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesNCRTest, CouponParametersFollowThePrinterRules)
{
    // An increase takes the discount number first: the sequence moves by two.
    const quint8 antes = roteiro->seq;
    // One number is skipped without a script, so the packets of commands 40 and 36 carry the
    // initial sequence plus 2 and plus 3; each parameter ends in a backslash, and command 36 has
    // none.
    roteiro->proximo();
    roteiro->passo(40, {"2,5"});
    roteiro->passo(36);
    ecf->SubtotalizaCupom(dec("2.5"), QString());
    EXPECT_EQ(fluxo(), QByteArray::number(antes + 2) + " 40 2,5\\\n" + QByteArray::number(antes + 3) + " 36 \n");

    // A 5 % increase on an item and a 1,50 discount on another.
    roteiro->passo(30, {"7", "LEITE", "2", "LT", "3,9", "7,8", "2", "0,00"});
    // The 5 % increase on 2 x 3,90 = 7,80 goes out as the value 0,39 through command 33, and the
    // 1,50 discount on the next item through command 31.
    roteiro->passo(33, {"0", "0,39"});
    ecf->VendeItem("7", "LEITE", "I", dec("2"), dec("3.9"), dec("5"), "LT", "%", "A", 0);
    roteiro->passo(30, {"8", "PAO", "1", "UN", "4", "4", "4", "0,00"});
    roteiro->passo(31, {"0", "1,5"});
    ecf->VendeItem("8", "PAO", "N", dec("1"), dec("4"), dec("1.5"), "UN", "$", "D", 0);

    // The consumer once, then the message in its first two wrapped lines.
    ecf->Consumidor.AtribuiConsumidor("12345678909", "MARIA", "RUA A 1");
    // Command 207 carries the consumer with an empty fourth parameter, and 233 only the first two
    // of the five lines, before 22 closes the coupon.
    roteiro->passo(207, {"12345678909", "MARIA", "RUA A 1", ""});
    roteiro->passo(233, {"LINHA UM", "LINHA DOIS"});
    roteiro->passo(22);
    ecf->FechaCupom("LINHA UM\nLINHA DOIS\nLINHA TRES\nLINHA QUATRO\nLINHA CINCO", 0);

    // A request for 0 lines is expected as command 205 with 7.
    roteiro->passo(205, {"7"});
    ecf->PulaLinhas(0);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesNCRTest, RefusalsComeBeforeAnyFurtherCommand)
{
    // Command 68 answering "0" makes CancelaCupom refuse with its message and send nothing more.
    roteiro->passo(68, {}, {"0"});
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->CancelaCupom(0); }), QStringLiteral("Não existe documento para ser cancelado."));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // A payment of another form only: no linked receipt.
    roteiro->passo(224, {}, {"0001", "0000", "0001"});
    roteiro->passo(225, {"1"}, {"01", "01", "1", "01", "000000000000001000"});
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->AbreCupomVinculado("", "02", "", dec("10")); }),
              QStringLiteral("Não registrado nenhum pagamento para comprovante vinculado."));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // Closing a report the printer already closed is no error.
    roteiro->erro(22, {}, 12, 15);
    EXPECT_NO_THROW(ecf->FechaRelatorio());

    // No cheque printer: nothing is sent.
    device().Enviado.clear();
    ecf->ImprimeCheque("001", dec("10"), "JOSE", "CURITIBA", QDateTime(), QString());
    EXPECT_EQ(ecf->LeCMC7(), QString());
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(OperacoesNCRTest, ReadingXDependsOnTheStoredState)
{
    ecf->TempoInicioMsg = 3;
    // The stored state, not a fresh reading, chooses the command: 18 while a reading X is
    // required, 19 otherwise.
    ecf->fpEstado = estRequerX;
    roteiro->passo(18);
    ecf->LeituraX();
    ecf->fpEstado = estLivre;
    roteiro->passo(19);
    ecf->LeituraX();
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesNCRTest, TablesLoadProgramAndRefuseWhenFull)
{
    // Forms load as a count from 167, then 168, then 169 and 166 for each index; the second field
    // of 166 becomes the description.
    roteiro->passo(167, {}, {"03"});
    roteiro->passo(168);
    for (const char *indice : {"01", "02", "03"}) {
        roteiro->passo(169, {}, {indice});
        roteiro->passo(166, {indice}, {"1", QStringLiteral("FORMA %1").arg(indice), "", "", ""});
    }
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 3);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(1)->Descricao, "FORMA 02");
    // Each form's total comes from 74: 12345 cents gives 123.45.
    roteiro->passo(74, {"01"}, {"000000000000012345"});
    roteiro->passo(74, {"02"}, {"0"});
    roteiro->passo(74, {"03"}, {"0"});
    ecf->LerTotaisFormaPagamento();
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Total, dec("123.45"));

    // Position 25 is out of range: the first free number without leading
    // zeros, compared with indexes that have them, is 2.
    QString descricao = QStringLiteral("CARTAO DE CREDITO VISA");
    // The description is cut to 15 characters, and the form is sent at position 2 with "1" for a
    // linked receipt.
    roteiro->passo(109, {"2", "1", "CARTAO DE CREDI"});
    ecf->ProgramaFormaPagamento(descricao, true, "25");
    EXPECT_EQ(descricao, "CARTAO DE CREDI");

    // Every number from 2 to 20 taken: refused without a command.
    for (int n = 3; n <= 20; ++n) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QString::number(n);
        ecf->GetFormasPagamento()->Add(f);
    }
    device().Enviado.clear();
    QString outra = QStringLiteral("PIX");
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->ProgramaFormaPagamento(outra, false, ""); }),
              QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    EXPECT_TRUE(device().Enviado.isEmpty());

    // Non-fiscal receipts load the same way through 163, 164, 165 and 162; adding indexes 1 to 20
    // afterwards leaves no free number.
    roteiro->passo(163, {}, {"01"});
    roteiro->passo(164);
    roteiro->passo(165, {}, {"01"});
    roteiro->passo(162, {"01"}, {"SANGRIA"});
    ASSERT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 1);
    for (int n = 1; n <= 20; ++n) {
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = QString::number(n);
        ecf->GetComprovantesNaoFiscais()->Add(c);
    }
    device().Enviado.clear();
    QString cnf = QStringLiteral("TROCO");
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->ProgramaComprovanteNaoFiscal(cnf, "", ""); }),
              QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    EXPECT_TRUE(device().Enviado.isEmpty());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
