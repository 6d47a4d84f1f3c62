// Reconciling cash movements as checked, undoing it, and reconciling them
// against a bank-statement line: what each command writes, that a command
// changes all of its movements or none, the closed days, and two
// workstations reconciling, or reconciling and closing, at once.

#include "finance/cash/ConciliacaoCaixa.h"

#include "core/Sessao.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/tests/ApoioCaixa.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Conciliacao : ::testing::Test, kv::test::BancoCaixa {
    // Its address is the first argument of every command in these tests.
    const int dono = 0;
    // The reconciliation stamp the commands are given; estado() shows it as "15 09:30:05".
    const QDateTime momento{QDate(2026, 3, 15), QTime(9, 30, 5)};

    Conciliacao()
    {
        // Register 1 is closed up to 10/03; 500 is reconciled, 501 and 502
        // are not.
        Movimento(500, 1, "BR", 1, "80", "2026-03-11");
        Movimento(501, 1, "BP", 2, "30", "2026-03-14");
        Movimento(502, 1, "BP", 2, "12.5", "2026-03-14");
        // Movement 500 starts reconciled by user 7 on 11/03 at 18:00, so commands can meet a
        // movement that is already reconciled.
        tdb.exec("update cxmv set cxmvcheckdt = '2026-03-11 18:00', cxmvcheckusuparcod = 7 where cxmvcod = 500");
        // Lines of register 1 on 12/03 and on 10/03 (a closed day), and one
        // of register 2.
        tdb.exec("insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
                 "cxmvofxtrnamt, cxmvofxchecknum, cxmvofxmemo) values "
                 "(9001, 10, 1, '2026-03-12', 'D', 42.5, '123', 'PAGAMENTO'), "
                 "(9002, 10, 1, '2026-03-10', 'D', 30, '124', 'PAGAMENTO'), "
                 "(9003, 10, 2, '2026-03-22', 'D', 30, '125', 'PAGAMENTO')");
    }
    // The key of a movement: its code with company 10 and register 1, the company and register of
    // the fixture's movements.
    static kv::MovimentoConciliacao movimento(int codigo) { return {codigo, 10, 1}; }
    // movement=reconciled at|user|line|day, in code order.
    QString estado() const
    {
        // Each movement reads as code=reconciled day and time|user|statement line|reconciliation
        // day, with '-' for a null. For example, "501=15 09:30:05|101|-|14".
        return noBanco("select string_agg(cxmvcod || '=' || coalesce(to_char(cxmvcheckdt, 'DD HH24:MI:SS'), '-') || '|' "
                       "|| coalesce(cxmvcheckusuparcod::text, '-') || '|' || coalesce(cxmvcxmvofxcod::text, '-') || "
                       "'|' || to_char(cxmv_d_conc, 'DD'), ' ' order by cxmvcod) from cxmv");
    }
};

TEST_F(Conciliacao, ReconcilingAndUndoingKeepTheReconciliationDay)
{
    // 501 and 502 take momento and user 101. Their reconciliation day stays at their own day 14.
    kv::ConciliaMovimentos(&dono, {movimento(501), movimento(502)}, momento, 101);
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=15 09:30:05|101|-|14 502=15 09:30:05|101|-|14");
    tdb.exec("update cxmv set cxmvcxmvofxcod = 9001 where cxmvcod = 500");
    // Undoing clears the time, user and line but keeps the reconciliation day (11 and 14).
    kv::DesconciliaMovimentos(&dono, {movimento(500), movimento(501)});
    EXPECT_EQ(estado(), "500=-|-|-|11 501=-|-|-|14 502=15 09:30:05|101|-|14");
}

TEST_F(Conciliacao, ACommandWhoseMovementChangedMeanwhileWritesNothing)
{
    // Movement 502 is given status 'X', which stands for a reversed movement.
    tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 502");
    const QString antes = estado();
    // In each case one movement is acceptable and the other is not. Every case must give the same
    // message and leave estado() exactly as it was, so the acceptable movement is not written
    // either.
    const struct {
        const char *caso;
        std::function<void()> comando;
    } casos[] = {
        {"reconciling one already reconciled", [&] { kv::ConciliaMovimentos(&dono, {movimento(501), movimento(500)}, momento, 101); }},
        {"reconciling one reversed", [&] { kv::ConciliaMovimentos(&dono, {movimento(501), movimento(502)}, momento, 101); }},
        {"undoing one not reconciled", [&] { kv::DesconciliaMovimentos(&dono, {movimento(500), movimento(501)}); }},
        {"against a line of another register", [&] { kv::ConciliaComExtrato(&dono, {movimento(501)}, 9003, momento, 101); }},
        {"against a line that is gone", [&] { kv::ConciliaComExtrato(&dono, {movimento(501)}, 9999, momento, 101); }},
    };
    for (const auto &c : casos) {
        // The case name is attached to any failure inside the loop.
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(recusa(c.comando), kv::MensagemConciliacaoAlterada());
        EXPECT_EQ(estado(), antes);
    }
}

TEST_F(Conciliacao, AgainstAStatementLineTheMovementsTakeItsDayAndCode)
{
    // The reconciled movements take the line's day (12) and its code 9001 as well as the stamp and
    // the user.
    kv::ConciliaComExtrato(&dono, {movimento(501), movimento(502)}, 9001, momento, 101);
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=15 09:30:05|101|9001|12 502=15 09:30:05|101|9001|12");
}

TEST_F(Conciliacao, NoMovementIsMovedOntoOrOffAClosedDay)
{
    // The line's day is closed.
    EXPECT_EQ(recusa([&] { kv::ConciliaComExtrato(&dono, {movimento(501)}, 9002, momento, 101); }),
              "Data de Conciliação não permitida. Caixa fechado.");
    // The movement's own day is closed (its reconciliation undone after
    // the closing).
    ReescreveHistorico("update cxmv set cxmv_d_conc = '2026-03-09' where cxmvcod = 502");
    // Movement 502's own day is moved to 09/03, inside the closed period. The whole command is
    // refused even though 501 alone would be allowed.
    EXPECT_EQ(recusa([&] { kv::ConciliaComExtrato(&dono, {movimento(501), movimento(502)}, 9001, momento, 101); }),
              "Data de Conciliação não permitida. Caixa fechado.");
    // Neither movement was reconciled, and 502 keeps the day 09 written just before.
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=-|-|-|14 502=-|-|-|09");
}

// Two workstations at once: B keeps its transaction open while A runs.
struct ConciliacaoDuasEstacoes : Conciliacao, kv::test::SegundaEstacao {
    // The second workstation is given the database part of this fixture to connect with.
    ConciliacaoDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

TEST_F(ConciliacaoDuasEstacoes, TwoWorkstationsReconcilingOneMovementDoItOnce)
{
    // A second stamp, so that estado() shows which workstation's reconciliation stayed.
    const QDateTime outro{QDate(2026, 3, 15), QTime(9, 31, 0)};
    // B's command runs inside its own transaction, which stays open.
    emB([&] { kv::ConciliaMovimentos(&dono, {movimento(501)}, momento, 101); });
    // A has to wait for B. It then finds 501 already reconciled and refuses the whole command, so
    // 502 is left unreconciled too.
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::ConciliaMovimentos(&dono, {movimento(502), movimento(501)}, outro, 7); }),
              kv::MensagemConciliacaoAlterada());
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=15 09:30:05|101|-|14 502=-|-|-|14");

    // Against the statement line, the same.
    emB([&] { kv::ConciliaComExtrato(&dono, {movimento(502)}, 9001, momento, 101); });
    // The same happens against the statement line: only B's line code and day 12 are written to
    // 502.
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::ConciliaComExtrato(&dono, {movimento(502)}, 9001, outro, 7); }),
              kv::MensagemConciliacaoAlterada());
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=15 09:30:05|101|-|14 502=15 09:30:05|101|9001|12");
}

TEST_F(ConciliacaoDuasEstacoes, AStatementLineOnADayBeingClosedIsRefusedOnceTheClosingEnds)
{
    // B closes register 1 up to 12/03 and keeps its transaction open.
    emB([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 12)); });
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::ConciliaComExtrato(&dono, {movimento(501)}, 9001, momento, 101); }),
              "Data de Conciliação não permitida. Caixa fechado.");
    EXPECT_EQ(estado(), "500=11 18:00:00|7|-|11 501=-|-|-|14 502=-|-|-|14");
    // The closing wrote two days after 10/03, days 11 and 12.
    EXPECT_EQ(noBanco("select count(*) from cxf where cxfcxcod = 1 and cxfdfech > '2026-03-10'"), "2");
}

TEST_F(ConciliacaoDuasEstacoes, AClosingWaitsForAReconciliationAndThenSeesIt)
{
    emB([&] { kv::ConciliaMovimentos(&dono, {movimento(501), movimento(502)}, momento, 101); });
    // An empty string means the closing finished without a refusal after B's reconciliation
    // committed.
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); }), QString());
    // Days 11 to 14 are closed.
    EXPECT_EQ(noBanco("select string_agg(to_char(cxfdfech, 'DD'), ' ' order by cxfdfech) from cxf where cxfcxcod = 1 "
                      "and cxfdfech > '2026-03-10'"),
              "11 12 13 14");
}

} // namespace
