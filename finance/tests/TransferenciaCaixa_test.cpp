// Transfers between registers: the checks in their order, the two "TR"
// halves with their remarks and history, the cheque mode, a failure after
// the first half, and a closing of the destination made meanwhile.

#include "finance/cash/TransferenciaCaixa.h"

#include "core/ValidaCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/tests/ApoioCheque.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Both reconciliation dates default to this day. Register 4 is open at any date, and register 2 is
// closed only up to 20/03, so the base transfer is not refused for a closed day.
const QDateTime kDia = QDateTime(QDate(2026, 3, 25), QTime(11, 0));

struct Transferencia : ::testing::Test, kv::test::BancoCheque {
    // Only the address of this field is used, passed as the owner argument of GravaTransferencia.
    const char dono = 0;

    // From register 1 to register 4, accounts 4 (debit) and 3 (credit).
    static kv::TransferenciaCaixa Base()
    {
        kv::TransferenciaCaixa t;
        t.origem = 1;
        t.destino = 4;
        t.contaDebito = 4;
        t.contaCredito = 3;
        t.valor = Decimal::fromString(u"250.5");
        t.conciliacaoDebito = kDia;
        t.conciliacaoCredito = kDia;
        // Each remark names the register on the other side. The debit remark reads
        // "Deb.Transf-Cx.Dest:4" and the credit remark reads "Cred.Transf-Cx.Orig:1".
        t.observacaoDebito = kv::ObservacaoDebitoTransferencia(4);
        t.observacaoCredito = kv::ObservacaoCreditoTransferencia(1);
        return t;
    }
    // "direction register document value account remark cheque status
    // [history]" of every movement.
    QString Movimentos() const
    {
        // One entry is produced per movement in code order. The cheque column shows 0 when there
        // is no cheque, and each history item ends with whether its interval is closed.
        return noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvcxcod, cxmvnumdoc, round(cxmvv, 2), "
                       "cxmv_conta_id, cxmvobs, cxmv_cheq_id_transf, cxmvsta, trim(tcxmvsigla), cxmv_d_conc::date, "
                       "(select string_agg(cxmvsobs || '/' || cxmvscxmvsta || '/' || (cxmvsdhf is not null), ';') "
                       "from cxmvs where cxmvscxmvcod = cxmvcod)), ', ' order by cxmvcod) from cxmv join tcxmv on "
                       "tcxmvcod = cxmvtcxmvcod");
    }
    QString Cheques() const
    {
        return noBanco("select string_agg(concat_ws(' ', cheq_id, cheq_numero, cheq_valor, cheq_ban_id, cheq_agencia, "
                       "cheq_ccorr, cheq_emitente, cheq_funparcod, coalesce(cheq_nominal, '-'), "
                       "coalesce(cheq_juros::text, '-')), ', ') from cheque");
    }
};

// Each case changes a fresh Base by one thing, so it shows the single refusal and the field to
// focus. "One register on both sides" is reported on Origem, not Destino.
TEST_F(Transferencia, TheChecksRefuseInTheScreensOrder)
{
    const struct {
        const char *caso;
        std::function<void(kv::TransferenciaCaixa &)> muda;
        const char *mensagem;
        kv::CampoTransferencia campo;
    } casos[] = {
        {"no source", [](auto &t) { t.origem = 0; }, "Informe de qual caixa saíra a transferência.",
         kv::CampoTransferencia::Origem},
        {"source closed on the debit day",
         [](auto &t) { t.conciliacaoDebito = QDateTime(QDate(2026, 3, 10), QTime(23, 0)); },
         "Data de Lançamento não permitida. Caixa de envio fechado.", kv::CampoTransferencia::ConciliacaoDebito},
        {"no destination", [](auto &t) { t.destino = 0; }, "Informe para qual caixa irá a transferência.",
         kv::CampoTransferencia::Destino},
        {"destination closed on the credit day",
         [](auto &t) {
             // The destination becomes register 2 because register 4 is open even on 1900-01-01,
             // so only register 2 has a closing date to hit.
             t.destino = 2;
             t.conciliacaoCredito = QDateTime(QDate(2026, 3, 20), QTime(8, 0));
         },
         "Data de Lançamento não permitida. Caixa de destino fechado.", kv::CampoTransferencia::ConciliacaoCredito},
        {"one register on both sides", [](auto &t) { t.destino = 1; },
         "A transferência deve ser feita entre caixas distintos.", kv::CampoTransferencia::Origem},
        {"no credit account", [](auto &t) { t.contaCredito = 0; }, "Informe a Conta Crédito de Transferência.",
         kv::CampoTransferencia::ContaCredito},
        {"no debit account", [](auto &t) { t.contaDebito = 0; }, "Informe a Conta Débito de Transferência.",
         kv::CampoTransferencia::ContaDebito},
        {"no value", [](auto &t) { t.valor = Decimal(); }, "Informe o valor.", kv::CampoTransferencia::Valor},
        {"a cheque without a number",
         [](auto &t) {
             // "ABC" gives no cheque number, so the cheque branch refuses even with every other
             // field valid.
             t.cheque = true;
             t.numeroCheque = QStringLiteral("ABC");
         },
         "Informe o número do cheque", kv::CampoTransferencia::NumeroCheque},
        {"everything given", [](auto &) {}, "", kv::CampoTransferencia::Nenhum},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::TransferenciaCaixa t = Base();
        c.muda(t);
        const kv::RecusaTransferencia r = kv::ConfereTransferencia(t);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.campo, c.campo);
    }
    // Open the day after the last closing.
    EXPECT_FALSE(DataCaixaAberta(2, QDateTime(QDate(2026, 3, 20), QTime(23, 59))));
    EXPECT_TRUE(DataCaixaAberta(2, QDateTime(QDate(2026, 3, 21), QTime(0, 0))));
    EXPECT_TRUE(DataCaixaAberta(4, QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
}

TEST_F(Transferencia, WritesADebitAndACreditNamingTheOtherRegister)
{
    // Without a cheque, 0 is returned, and both halves carry 0 as their cheque id.
    EXPECT_EQ(kv::GravaTransferencia(Base(), &dono), 0);
    EXPECT_EQ(Movimentos(),
              "D 1 4 250.50 4 Deb.Transf-Cx.Dest:4 0 B TR 2026-03-25 Deb.Transf-Cx.Dest:4/B/true, "
              "C 4 1 250.50 3 Cred.Transf-Cx.Orig:1 0 B TR 2026-03-25 Cred.Transf-Cx.Orig:1/B/true");
    // Unlinked halves, each the company's and the user's.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod is null and cxmvempparcod = 10 and cxmvfunparcod = 101"),
              "2");
    EXPECT_EQ(Cheques(), "");
}

TEST_F(Transferencia, ByChequeTheChequeIsRecordedAndTheCounterTakesItsNumber)
{
    kv::TransferenciaCaixa t = Base();
    t.origem = 2;
    t.conciliacaoDebito = kDia;
    t.cheque = true;
    t.numeroCheque = QStringLiteral("0004571");
    t.agencia = QStringLiteral("1234");
    t.contaCorrente = QStringLiteral("5678-9");
    t.emitente = QStringLiteral("EMPRESA DEZ COMERCIO DE ALIMENTOS E BEBIDAS LTDA");
    // The returned 71 is the new cheque id, stored on both halves. The number "0004571" is kept as
    // "000457" and the issuer is cut to 40 characters. Register 2's counter then reads 457.
    EXPECT_EQ(kv::GravaTransferencia(t, &dono), 71);
    EXPECT_EQ(Cheques(), "71 000457 250.5000 237 1234 5678-9 EMPRESA DEZ COMERCIO DE ALIMENTOS E BEBI 101 - -");
    EXPECT_EQ(Contador(2), "457");
    EXPECT_EQ(noBanco("select string_agg(cxmv_cheq_id_transf::text, ' ') from cxmv"), "71 71");
}

TEST_F(Transferencia, AFailureAfterTheDebitLeavesNothing)
{
    // The trigger lets the debit through and rejects the credit, so the failure comes after the
    // first half is written. No movement, history row or cheque may remain, and the counter stays
    // at 500.
    tdb.exec(R"(create function falha_credito() returns trigger language plpgsql as $$
                begin
                  if new.cxmvtipo = 'C' then raise exception 'credito recusado'; end if;
                  return new;
                end $$;
                create trigger falha_credito before insert on cxmv for each row execute function falha_credito();)");
    kv::TransferenciaCaixa t = Base();
    t.origem = 2;
    t.cheque = true;
    t.numeroCheque = QStringLiteral("457");
    t.agencia = QStringLiteral("1234");
    t.contaCorrente = QStringLiteral("5678-9");
    EXPECT_TRUE(recusa([&] { kv::GravaTransferencia(t, &dono); }).contains("credito recusado"));
    EXPECT_EQ(Movimentos(), "");
    EXPECT_EQ(noBanco("select count(*) from cxmvs"), "0");
    EXPECT_EQ(Cheques(), "");
    EXPECT_EQ(Contador(2), "500");
}

struct TransferenciaDuasEstacoes : Transferencia, kv::test::SegundaEstacao {
    TransferenciaDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// B closes the destination up to the transfer's day and keeps its
// transaction open; A's transfer, checked before, waits for the register
// and is then refused: nothing is written.
TEST_F(TransferenciaDuasEstacoes, AClosingOfTheDestinationMadeMeanwhileRefusesTheTransfer)
{
    // The check passes before B closes the register, so the later refusal must come from the write
    // path itself.
    ASSERT_EQ(kv::ConfereTransferencia(Base()).mensagem, "");
    const char donoB = 0;
    // B closes register 4 through kDia's date and leaves the transaction open. A's write then runs
    // while B finishes and is refused with the destination message.
    emB([&] { kv::GerarFechamento(&donoB, 4, kDia.date()); });
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GravaTransferencia(Base(), &dono); }),
              "Data de Lançamento não permitida. Caixa de destino fechado.");
    EXPECT_EQ(Movimentos(), "");
}

} // namespace
