/*
 * Checks how invoice numbers are drawn from a layout's sequence. It covers the parser that splits
 * a "number;series" reply, draws through kv::NumeraNotaFiscal inside the session transaction, and
 * rollbacks that return numbers. It also covers refusals that name the operation or layout, and
 * the lock that makes a second connection wait. Extra workstations are separate connections: one
 * through TDatabase and four over raw libpq in threads. The shared counter that contador reads
 * must end at the last number handed out.
 */
#include "core/NumeracaoNotaFiscal.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/util/BaseException.h"
#include "tests/support/LockWait.h"

#include <libpq-fe.h>

#include <QSet>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The reply splits at the first semicolon only, so "7;A;B" keeps "A;B" as the series. An empty
// series is accepted, but an empty or non-numeric number part, or a reply with no semicolon,
// throws.
TEST(NumeracaoResposta, TheNumberIsBeforeTheFirstSemicolonAndTheSeriesAfterIt)
{
    const struct {
        const char *resposta;
        int numero;
        const char *serie;
    } casos[] = {{"1234;1", 1234, "1"}, {"1234;", 1234, ""}, {"7;A;B", 7, "A;B"}, {"0;G", 0, "G"}};
    for (const auto &c : casos) {
        const kv::NumeroSerieNF n = kv::LeRespostaNumeracao(c.resposta);
        EXPECT_EQ(n.numero, c.numero) << c.resposta;
        EXPECT_EQ(n.serie, c.serie) << c.resposta;
    }
    for (const char *recusada : {"abc;1", ";1", "12a;1", "1234", ""})
        EXPECT_ANY_THROW(kv::LeRespostaNumeracao(recusada)) << recusada;
}

class NumeracaoNotaFiscalTest : public kv::test::SessaoTest
{
protected:
    NumeracaoNotaFiscalTest()
    {
        // Operations 211 and 212 print with layout 41, whose sequence stands
        // at 100; 213 prints with layout 16, which has no sequence.
        tdb.exec("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 211, 41), (10, 212, 41), (10, 213, 16);"
                 "insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 100, '1'), (11, 41, 500, '9')");
    }
    // Reads company 10's layout 41 row as "elseq/elnfnum", so one string shows both columns after
    // a draw.
    QString contador() const
    {
        return tdb.scalar("select elseq || '/' || elnfnum from el where elempparcod = 10 and ellaycod = 41");
    }
};

TEST_F(NumeracaoNotaFiscalTest, TwoDrawsInOneTransactionAreConsecutiveAndCommittedTogether)
{
    database.StartTransaction();
    const kv::NumeroSerieNF primeira = kv::NumeraNotaFiscal(10, 211);
    // The lock is taken again by the same transaction without waiting.
    const kv::NumeroSerieNF segunda = kv::NumeraNotaFiscal(10, 212);
    // Layout 41 stands at 100 for company 10, so the two draws are 101 and 102, with series "1".
    EXPECT_EQ(primeira.numero, 101);
    EXPECT_EQ(primeira.serie, "1");
    EXPECT_EQ(segunda.numero, 102);
    database.Commit();
    EXPECT_EQ(contador(), "102/102");
    // Company 11 uses layout 41 too but has its own row, which stays at 500.
    EXPECT_EQ(tdb.scalar("select elseq from el where elempparcod = 11"), "500");
}

TEST_F(NumeracaoNotaFiscalTest, ARolledBackRunGivesItsNumbersBack)
{
    database.StartTransaction();
    kv::NumeraNotaFiscal(10, 211);
    // The second draw skips the lock with TravaNumeracao::Nenhuma, and the rollback undoes it just
    // the same.
    kv::NumeraNotaFiscal(10, 211, kv::TravaNumeracao::Nenhuma);
    database.Rollback();
    EXPECT_EQ(contador(), "100/100");
    database.StartTransaction();
    // After the rollback, 101 is handed out again.
    EXPECT_EQ(kv::NumeraNotaFiscal(10, 211).numero, 101);
    database.Commit();
}

TEST_F(NumeracaoNotaFiscalTest, AnOperationWithoutLayoutOrSequenceIsRefusedNamingIt)
{
    const struct {
        int operacao;
        const char *mensagem;
    } casos[] = {
        {999, "A operação 999 não tem layout de nota fiscal na empresa 10"},
        {213, "O layout 16 não tem sequência de notas fiscais na empresa 10 (operação 213)"},
    };
    // Each refusal runs in its own transaction and is rolled back, so the next case starts from
    // 100.
    for (const auto &c : casos) {
        database.StartTransaction();
        try {
            kv::NumeraNotaFiscal(10, c.operacao);
            ADD_FAILURE() << c.operacao << " was numbered";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        database.Rollback();
    }
    // Neither refusal moved the counter.
    EXPECT_EQ(contador(), "100/100");
}

TEST_F(NumeracaoNotaFiscalTest, ASecondWorkstationsLockedDrawWaitsForTheFirstRunToEnd)
{
    database.StartTransaction();
    // A keeps its transaction open, so the lock is still held while B tries to draw.
    ASSERT_EQ(kv::NumeraNotaFiscal(10, 211).numero, 101);
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    vuzov = &estacaoB;
    // B's own backend is watched: another connection's passing wait must
    // not count as B's.
    const QString pidB = RetornaValor(QStringLiteral("select pg_backend_pid()")).toString();
    bool esperou = false;
    // Commits A only once B's backend is seen waiting on a lock, polling every 5 ms. After 30 s it
    // commits anyway so B is not stuck, and the expectation below then reports that B did not
    // wait.
    std::thread terminaA([&] {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!esperou && std::chrono::steady_clock::now() < limite) {
            esperou = tdb.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and "
                                                "wait_event_type = 'Lock'")
                                     .arg(pidB))
                      != QLatin1String("0");
            if (!esperou)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        database.Commit();
    });
    estacaoB.StartTransaction();
    // Returns only after the thread has committed A, then draws the next number, 102.
    const int numeroB = kv::NumeraNotaFiscal(10, 212).numero;
    estacaoB.Commit();
    terminaA.join();
    EXPECT_TRUE(esperou) << "B drew without waiting for A's run";
    EXPECT_EQ(numeroB, 102);
    EXPECT_EQ(contador(), "102/102");
}

// One workstation drawing numbers in transactions of its own, over a
// connection of its own.
std::vector<int> sorteia(const QString &conninfo, bool trava, int vezes)
{
    // A raw libpq connection apart from the session's database, so each workstation has its own
    // backend.
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    std::vector<int> numeros;
    // Runs one statement and returns the first column of its first row, or an empty string when
    // there is none. A failed statement throws with the server's error text.
    const auto executa = [&](const char *sql) {
        PGresult *r = PQexec(c, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const QString valor = ok && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        const QString erro = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            throw std::runtime_error(erro.toStdString());
        return valor;
    };
    try {
        if (PQstatus(c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c));
        for (int i = 0; i < vezes; ++i) {
            executa("begin");
            // Locking workstations take an exclusive lock on el before drawing; the others draw
            // without it.
            if (trava)
                executa("LOCK TABLE el IN ACCESS EXCLUSIVE MODE");
            numeros.push_back(kv::LeRespostaNumeracao(executa("select f_elseqserie(10, 211)")).numero);
            executa("commit");
        }
    } catch (...) {
        // The connection is closed on any failure before the error is passed on.
        PQfinish(c);
        throw;
    }
    PQfinish(c);
    return numeros;
}

TEST_F(NumeracaoNotaFiscalTest, FourWorkstationsAtOnceTwoWithoutTheLockCommitNoNumberTwice)
{
    constexpr int vezes = 10;
    std::mutex guarda;
    std::vector<int> todos;
    QStringList falhas;
    std::vector<std::thread> estacoes;
    // Two workstations lock and two do not, all running at once, and each draws ten numbers.
    for (const bool trava : {true, false, true, false})
        estacoes.emplace_back([&, trava] {
            try {
                const std::vector<int> n = sorteia(tdb.conninfo(), trava, vezes);
                // Numbers and failures are gathered under one mutex and checked from the test's
                // own thread after every join.
                const std::lock_guard<std::mutex> g(guarda);
                todos.insert(todos.end(), n.begin(), n.end());
            } catch (const std::exception &e) {
                const std::lock_guard<std::mutex> g(guarda);
                falhas << QString::fromUtf8(e.what());
            }
        });
    for (std::thread &t : estacoes)
        t.join();
    ASSERT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
    ASSERT_EQ(todos.size(), 4u * vezes);
    QSet<int> distintos;
    for (const int n : todos)
        distintos.insert(n);
    EXPECT_EQ(distintos.size(), 4 * vezes) << "a number was handed out twice";
    // Forty distinct draws starting after 100, with 101 as the lowest and 140 as the highest,
    // cover 101 to 140 with no gap or repeat. The counter must therefore end at 140/140.
    EXPECT_EQ(*std::min_element(todos.begin(), todos.end()), 101);
    EXPECT_EQ(*std::max_element(todos.begin(), todos.end()), 100 + 4 * vezes);
    EXPECT_EQ(contador(), QStringLiteral("%1/%1").arg(100 + 4 * vezes));
}

TEST_F(NumeracaoNotaFiscalTest, TheRowFormNumbersTheSameSequenceAndAnswersZerosWithoutOne)
{
    // f_seqnf answers one row of company, layout, number and series, joined here with "|".
    const QString linha = "select concat_ws('|', empresa, layout, numero, serie) from f_seqnf(10, %1)";
    EXPECT_EQ(tdb.scalar(linha.arg(211)), "10|41|101|1");
    EXPECT_EQ(tdb.scalar(linha.arg(212)), "10|41|102|1");
    // Operation 213 has a layout but no sequence, and 999 has no layout. Both answer a row of
    // zeros with an empty series instead of raising an error.
    for (const int semNumeracao : {213, 999})
        EXPECT_EQ(tdb.scalar(linha.arg(semNumeracao)), "0|0|0|") << semNumeracao;
    // The row form drew from the same counter, so its two numbers leave it at 102/102.
    EXPECT_EQ(contador(), "102/102");
}

} // namespace
