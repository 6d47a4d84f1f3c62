// The stock functions of the database: movements of stock, pending stock,
// reprocessing stock and batches, batch picking, and the recomputation of
// reserved and blocked stock, called the way the program calls them
// (parameters bound by position, untyped) and from two connections at once.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using kv::test::TestDatabase;

constexpr int kEmp = 901;
constexpr int kOutra = 902;
constexpr int kPro = 9001;

// One workstation: a connection of its own, statements with bound
// parameters, and statements sent without waiting for them.
class Estacao {
public:
    explicit Estacao(const TestDatabase &db) : m_c(PQconnectdb(db.conninfo().toUtf8().constData()))
    {
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    ~Estacao() { PQfinish(m_c); }
    Estacao(const Estacao &) = delete;
    Estacao &operator=(const Estacao &) = delete;

    // Runs a statement with its parameters bound as untyped text, as the
    // data-access layer does; throws with the server's message.
    QString exec(const QString &sql, const QStringList &params = {}) const
    {
        std::vector<QByteArray> bytes;
        std::vector<const char *> values;
        for (const QString &p : params)
            bytes.push_back(p.toUtf8());
        for (const QByteArray &b : bytes)
            values.push_back(b.constData());
        return take(PQexecParams(m_c, sql.toUtf8().constData(), int(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0));
    }
    void send(const QString &sql) const
    {
        if (!PQsendQuery(m_c, sql.toUtf8().constData()))
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    // The result of what send() started (the last statement's first value).
    QString wait() const
    {
        QString last;
        while (PGresult *r = PQgetResult(m_c))
            last = take(r);
        return last;
    }
    int pid() const { return PQbackendPID(m_c); }

private:
    static QString take(PGresult *r)
    {
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(msg);
        }
        QString v;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
            v = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return v;
    }
    PGconn *m_c;
};

// Polls the server until the given backend waits for a lock; a bounded
// number of queries, no timers.
bool esperaBloqueio(const Estacao &observador, int pid)
{
    for (int i = 0; i < 20000; ++i) {
        if (observador.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = $1 and wait_event_type = 'Lock'"),
                            {QString::number(pid)}) == "1")
            return true;
    }
    return false;
}

// The full form, the invoice last; without it, the form every other
// writer calls.
const QString kMv17 = QStringLiteral(
    "select f_insert_estmv($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),cast($7 as text),"
    "cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),$12,$13,$14,$15,cast($16 as text),$17)");
const QString kMv16 = QString(kMv17).replace(QStringLiteral(",$17)"), QStringLiteral(")"));
const QString kMv13 = QStringLiteral(
    "select %1($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),cast($7 as text),"
    "cast($8 as text),cast($9 as numeric),cast($10 as text),cast($11 as text),$12,$13)");
const QString kLoteMv = QStringLiteral(
    "select %1($1,$2,$3,cast($4 as text),cast($5 as text),cast($6 as numeric),$7,cast($8 as text),"
    "cast($9 as text),cast($10 as numeric),cast($11 as text),cast($12 as text),$13,$14)");

class FuncoesEstoque : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the stock count's operation the movements name
        db.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
                "(212, 'CONTAGEM ESTOQUE', 'E', 'AJ', 'NF', 1)");
        // The movements that explain the starting stock are not the tests'
        // to count: each test counts the movements it writes.
        db.exec(QStringLiteral(
            "insert into est (estprocod, estempparcod, estqtde, estqtdecont, estqtderes, estqtdebloq, estqtdepend, estqtdereprocesso) "
            "values (%1, %2, 100, 50, 0, 0, 10, 0), (%1, %3, 100, 50, 0, 0, 0, 0)"
            "; select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()")
                    .arg(kPro).arg(kEmp).arg(kOutra));
        db.exec("delete from estmv; delete from estpendmv");
    }
    QString est(const QString &col, int emp = kEmp) const
    {
        return db.scalar(QStringLiteral("select %1::numeric(14,4) from est where estprocod = %2 and estempparcod = %3")
                             .arg(col).arg(kPro).arg(emp));
    }
    // Batches 1 to 3 of the product in the company, expiring in the order 2, 3, 1.
    void lotes() const
    {
        db.exec(QStringLiteral(
            "insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc, lotelab) values "
            "(71, %1, 'L71', 'P71', '2026-01-01', '2027-09-01', 'LAB'), "
            "(72, %1, 'L72', 'P72', '2026-01-01', '2027-03-01', 'LAB'), "
            "(73, %1, 'L73', 'P73', '2026-01-01', '2027-06-01', 'LAB');"
            "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values "
            "(%2, %1, 71, 30, 0), (%2, %1, 72, 10, 2), (%2, %1, 73, 20, 0)")
                    .arg(kPro).arg(kEmp));
    }
    TestDatabase db;
};

QStringList args13(const QString &nat, const QString &esp, const QString &qtde, const QString &mult)
{
    return {QString::number(kEmp), QString::number(kPro), "7", "CX 6", "CX", mult, nat, esp, qtde,
            "AJUSTE DE ESTOQUE [v1]", "historico", "555", "3"};
}

TEST_F(FuncoesEstoque, MovementMovesExactlyItsKindByQuantityTimesMultiplierAndRecordsEveryArgument)
{
    const struct {
        const char *nat, *esp, *qtde, *mult, *estqtde, *estqtdecont;
    } casos[] = {
        {"E", "G", "2", "6", "112.0000", "50.0000"},
        {"S", "G", "2", "6", "88.0000", "50.0000"},
        {"E", "C", "1.5", "2", "100.0000", "53.0000"},
        {"S", "C", "3", "1", "100.0000", "47.0000"},
        {"E", "GC", "4", "0.5", "102.0000", "52.0000"},
        {"S", "GC", "4", "0.5", "98.0000", "48.0000"},
        {"E ", "G", "1", "1", "101.0000", "50.0000"},  // an operation's padded nature
    };
    Estacao w(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.nat) + c.esp);
        db.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, "
                "'estqtdecont', 50) from est");
        db.exec("delete from estmv");
        QStringList a = args13(c.nat, c.esp, c.qtde, c.mult);
        a << QString::number(kOutra) << "212" << "CONTAGEM ESTOQUE" << "4321";
        w.exec(kMv17, a);
        EXPECT_EQ(est("estqtde"), c.estqtde);
        EXPECT_EQ(est("estqtdecont"), c.estqtdecont);
        EXPECT_EQ(est("estqtde", kOutra), "100.0000");
        EXPECT_EQ(db.scalar(
                      "select string_agg(concat_ws('|', estmvempparcod, estmvprocod, estmvuvecod, estmvuvedes, estmvuveun, "
                      "estmvuvemult, estmvnatcod, estmvesp, estmvqtde, estmvrotina, estmvhistorico, estmvdoccod, "
                      "estmvcadusuparcod, estmvparcod, estmvopnfcod, estmvorigem, estmvnfcod, estmvcadhorario is not "
                      "null), ';') from estmv"),
                  QStringLiteral("%1|%2|7|CX 6|CX|%3|%4|%5|%6|AJUSTE DE ESTOQUE [v1]|historico|555|3|%7|212|CONTAGEM ESTOQUE|"
                                 "4321|t")
                      .arg(kEmp).arg(kPro).arg(c.mult).arg(QString(c.nat).trimmed()).arg(c.esp).arg(c.qtde).arg(kOutra));
    }

    // The short form resolves on its own, with the company as partner, no
    // operation, no origin and no invoice; the form without the invoice
    // records none.
    db.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est");
    db.exec("delete from estmv");
    w.exec(kMv13.arg("f_insert_estmv"), args13("S", "G", "5", "2"));
    EXPECT_EQ(est("estqtde"), "90.0000");
    EXPECT_EQ(db.scalar("select concat_ws('|', estmvparcod, estmvopnfcod, coalesce(estmvorigem, 'NULL'), trim_scale(estmvestqtde), "
                        "coalesce(estmvnfcod::text, 'NULL')) from estmv"),
              QStringLiteral("%1|0|NULL|90|NULL").arg(kEmp));
    w.exec(kMv16, args13("S", "G", "1", "1") << QString::number(kOutra) << "212" << "CONTAGEM ESTOQUE");
    EXPECT_EQ(db.scalar("select string_agg(coalesce(estmvnfcod::text, 'NULL'), ' ') from estmv"), "NULL NULL");
}

TEST_F(FuncoesEstoque, PendingReprocessingAndBatchMovementsMoveTheirOwnColumn)
{
    lotes();
    const struct {
        const char *nome;
        QString chamada;
        QStringList args;
        QString valor;  // the moved column after the call
        const char *esperado;
        const char *tabela;  // where the one movement row goes
    } casos[] = {
        {"pendente", kMv13.arg("f_insert_estpendmv"), args13("S", "G", "2", "3"), "select estqtdepend::numeric(14,4) from est where estempparcod = 901",
         "4.0000", "estpendmv"},
        {"reprocesso", kMv13.arg("f_insert_estreprocessomv"), args13("E", "G", "2", "3"),
         "select estqtdereprocesso::numeric(14,4) from est where estempparcod = 901", "6.0000", "estmv"},
        {"lote", kLoteMv.arg("f_insert_estlotemv"),
         {"901", "9001", "7", "CX", "CX", "2", "71", "S", "G", "5", "t", "h", "10", "3"},
         "select estloteqtde::numeric(14,4) || '/' || estloteqtdepend::numeric(14,4) from estlote where estlotelotecod = 71",
         "20.0000/0.0000", "estlotemv"},
        {"lote pendente", kLoteMv.arg("f_insert_estlotependmv"),
         {"901", "9001", "7", "CX", "CX", "2", "71", "E", "G", "5", "t", "h", "10", "3"},
         "select estloteqtde::numeric(14,4) || '/' || estloteqtdepend::numeric(14,4) from estlote where estlotelotecod = 71",
         "20.0000/10.0000", "estlotependmv"},
    };
    Estacao w(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        w.exec(c.chamada, c.args);
        EXPECT_EQ(db.scalar(c.valor), c.esperado);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from %1").arg(c.tabela)), "1");
        EXPECT_EQ(est("estqtde"), "100.0000") << "only its own column moves";
        db.exec("delete from estmv; delete from estpendmv; delete from estlotemv; delete from estlotependmv");
    }
}

TEST_F(FuncoesEstoque, AMovementThatCannotBeMadeFailsNamingWhatIsMissingAndLeavesNothing)
{
    lotes();
    Estacao w(db);
    const struct {
        QString chamada;
        QStringList args;
        const char *mensagem;
    } casos[] = {
        {kMv13.arg("f_insert_estmv"), {"901", "9999", "7", "CX", "CX", "1", "S", "G", "1", "t", "h", "1", "3"},
         "Estoque do produto 9999 não encontrado na empresa 901"},
        {kMv13.arg("f_insert_estpendmv"), {"903", "9001", "7", "CX", "CX", "1", "S", "G", "1", "t", "h", "1", "3"},
         "Estoque do produto 9001 não encontrado na empresa 903"},
        {kLoteMv.arg("f_insert_estlotemv"), {"901", "9001", "7", "CX", "CX", "1", "79", "S", "G", "1", "t", "h", "1", "3"},
         "Lote 79 do produto 9001 não encontrado na empresa 901"},
        {kMv13.arg("f_insert_estmv"), {"901", "9001", "7", "CX", "CX", "1", "X", "G", "1", "t", "h", "1", "3"},
         "Natureza de movimento de estoque inválida"},
        {kMv13.arg("f_insert_estmv"), {"901", "9001", "7", "CX", "CX", "1", "E", "Z", "1", "t", "h", "1", "3"},
         "Espécie de estoque inválida"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        w.exec("begin");
        w.exec(kMv13.arg("f_insert_estmv"), args13("E", "G", "1", "1"));  // the caller's earlier step
        try {
            w.exec(c.chamada, c.args);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.mensagem))) << e.what();
        }
        w.exec("rollback");
        EXPECT_EQ(est("estqtde"), "100.0000");
        EXPECT_EQ(db.scalar("select (select count(*) from estmv) + (select count(*) from estpendmv) + (select count(*) from estlotemv)"),
                  "0");
    }
}

TEST_F(FuncoesEstoque, BatchPickingTakesEarliestExpiryFirstUpToWhatEachBatchHasFree)
{
    lotes();  // free: 72 -> 8 (10 less 2 pending), 73 -> 20, 71 -> 30
    const struct {
        const char *pedido;
        const char *linhas;
    } casos[] = {
        {"5", "72:5"},
        {"8", "72:8"},
        {"15.5", "72:8;73:7.5"},
        {"40", "72:8;73:20;71:12"},
        {"100", "72:8;73:20;71:30"},  // not covered: everything free
        {"0", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pedido);
        const QString linhas = db.scalar(QStringLiteral(
            "select coalesce(string_agg(faplotecod || ':' || faploteqtdeate::numeric(14,4)::float8, ';'), '') from "
            "(select faploteempparcod,faploteprocod,faplotecod,faplotedes,faplotepartida,faplotedtfab,faplotedtvenc,"
            "faplotelab,faploteqtdeped,faploteqtdedisp,faploteqtdeate from f_apontar_lote(%1,%2,cast(%3 as numeric(14,4))) "
            "where faploteqtdeate>0) q").arg(kEmp).arg(kPro).arg(c.pedido));
        EXPECT_EQ(linhas, c.linhas);
    }
    EXPECT_EQ(db.scalar("select concat_ws('|', faplotedes, faplotepartida, faplotedtfab, faplotedtvenc, faplotelab, "
                        "faploteqtdeped, faploteqtdedisp) from f_apontar_lote(901, 9001, cast(3 as numeric(14,4))) limit 1"),
              "L72|P72|2026-01-01|2027-03-01|LAB|3.0000|8");
}

TEST_F(FuncoesEstoque, RecomputationsCorrectAWrongFigureAndAreStableWhenRunTwice)
{
    // Open orders: one reserving (status AB), one of an accounting-only
    // operation, one closed; a production order consuming the product; an
    // entry invoice awaiting the entry update, one already posted and one
    // awaiting it under an operation that moves no stock (its units never
    // entered, so none of them is blocked).
    db.exec(QStringLiteral(
        "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfesp, opnftopnfcod, opnfnat, opnfsta, opnf_nao_mov_est) "
        "values (8801, 0, 'VENDA', 'NF', 'VE', 'S', 'GC', null), (8802, 0, 'SIMPLES', 'NF', 'VE', 'S', 'C', null), "
        "(8803, 0, 'ENTRADA', 'NF', 'CO', 'E', 'GC', 'N'), (8804, 0, 'SEM ESTOQUE', 'NF', 'CO', 'E', 'GC', 'S');"
        "insert into pv (pvcod, pvempparcod, pvsta, pvopnfcod) values (1, %1, 'AB', 8801), (2, %1, 'AA', 8802), (3, %1, 'FT', 8801), (4, %2, 'AA', 8801);"
        "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
        "(1, %1, %3, 2, 2, 6), (2, %1, %3, 1, 1, 6), (3, %1, %3, 5, 5, 1), (4, %2, %3, 9, 9, 1);"
        "insert into op (opcod, opempparcod, opsta) values (61, %1, 'AA');"
        "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (61, 9100, 10, 4);"
        "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (61, 9100, %3, 0.5);"
        "insert into nf (nfcod, nfempparcod, nfnum, nfparcod, nfserie, nfopnfcod, nfsta) values "
        "(5001, %1, 1, 50, '1', 8803, 'NA'), (5002, %1, 2, 50, '1', 8803, 'FT'), (5003, %1, 3, 50, '1', 8804, 'NA');"
        "insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values "
        "(5001, %1, %3, 1, 3, 12), (5002, %1, %3, 1, 7, 1), (5003, %1, %3, 1, 4, 1)")
                .arg(kEmp).arg(kOutra).arg(kPro));
    // A figure stored wrong (no transaction can leave one now: only a row
    // written so, as before the checks at commit existed); the other
    // figure at its recount, which every commit checks.
    const auto errado = [this](const char *coluna) {
        db.exec(QStringLiteral("delete from est; insert into est (estprocod, estempparcod, estqtde, estqtdecont, "
                               "estqtdepend, estqtderes, estqtdebloq) values (%1, %2, 100, 50, 10, 15, 36), "
                               "(%1, %3, 100, 50, 0, 9, 0); select teste_estoque_inseridos(); commit; "
                               "select teste_estoque_inseridos_sem_movimentos()")
                    .arg(kPro)
                    .arg(kEmp)
                    .arg(kOutra));
        db.exec(QStringLiteral("select teste_estoque_legado(null, %1, '%2', 777)")
                    .arg(kPro)
                    .arg(QLatin1String(coluna)));
    };
    const struct {
        const char *funcao, *coluna, *esperado;
    } casos[] = {
        {"f_tratar_reserva", "estqtderes", "15.0000"},  // 2 x 6 + 0.5 x (10 - 4)
        {"f_corrige_res", "estqtderes", "15.0000"},
        {"f_tratar_bloqueada", "estqtdebloq", "36.0000"},
        {"f_corrige_bloq", "estqtdebloq", "36.0000"},
    };
    Estacao w(db);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.funcao);
        errado(c.coluna);
        for (int vez = 0; vez < 2; ++vez) {
            w.exec(QStringLiteral("select %1($1)").arg(c.funcao), {QString::number(kEmp)});
            EXPECT_EQ(est(c.coluna), c.esperado);
        }
        EXPECT_EQ(est(c.coluna, kOutra), "777.0000") << "another company is left alone";
    }
    // The recount of given products reads their lines alone and counts them
    // by the same rule.
    errado("estqtderes");
    w.exec(QStringLiteral("select f_tratar_reserva($1, cast($2 as integer[]))"),
           {QString::number(kEmp), QStringLiteral("{%1}").arg(kPro)});
    EXPECT_EQ(est("estqtderes"), "15.0000");
    EXPECT_EQ(est("estqtderes", kOutra), "777.0000") << "another company is left alone";
}

TEST_F(FuncoesEstoque, TwoWorkstationsMovingOneProductEndWithTheSumOfBoth)
{
    Estacao a(db), b(db), observador(db);
    a.exec("begin");
    a.exec(kMv13.arg("f_insert_estmv"), args13("S", "G", "3", "2"));
    b.send(QStringLiteral("select f_insert_estmv(%1,%2,7,'CX','CX',1::numeric,'E','GC',10::numeric,'t','h',1,3)").arg(kEmp).arg(kPro));
    ASSERT_TRUE(esperaBloqueio(observador, b.pid()));
    a.exec("commit");
    b.wait();
    EXPECT_EQ(est("estqtde"), "104.0000");
    EXPECT_EQ(est("estqtdecont"), "60.0000");
    EXPECT_EQ(db.scalar("select count(*) from estmv"), "2");
}

TEST_F(FuncoesEstoque, AnOrderCommittingWhileReservationsAreRecomputedIsStillCounted)
{
    db.exec("insert into pv (pvcod, pvempparcod, pvsta) values (1, 901, 'AB')");
    Estacao a(db), b(db), observador(db);
    a.exec("begin");
    a.exec("select f_tratar_reserva(901)");
    // The second workstation saves an order and recomputes in its own save.
    b.exec("begin");
    b.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values (1, 901, 9001, 4, 4, 1)");
    b.send("select f_tratar_reserva(901)");
    ASSERT_TRUE(esperaBloqueio(observador, b.pid()));
    a.exec("commit");
    b.wait();
    b.exec("commit");
    EXPECT_EQ(est("estqtderes"), "4.0000");

    // The order committed before a recomputation that was already waiting.
    a.exec("begin");
    a.exec("select f_tratar_reserva(901)");
    b.send("select f_tratar_reserva(901)");
    ASSERT_TRUE(esperaBloqueio(observador, b.pid()));
    observador.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values (1, 901, 9001, 1, 1, 1)");
    a.exec("commit");
    b.wait();
    EXPECT_EQ(est("estqtderes"), "5.0000");
}

TEST_F(FuncoesEstoque, RawMaterialIsReservedForTheRunsNeitherProducedNorLost)
{
    // One unit of raw material a run; planned, produced and lost runs of an
    // item by the order's status.
    db.exec("insert into op (opcod, opempparcod, opsta) values (61, 901, 'AA');"
            "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda) values (61, 9100, 12, 4, 6);"
            "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (61, 9100, 9001, 1)");
    const struct {
        const char *status;
        int planejadas, produzidas, perdidas;
        const char *reservado;
    } casos[] = {
        {"AA", 12, 4, 6, "2.0000"},
        {"SP", 12, 0, 0, "12.0000"},
        {"AA", 12, 4, 0, "8.0000"},
        {"AA", 12, 0, 12, "0.0000"},
        {"AA", 12, 4, 10, "0.0000"},  // more lost than left: nothing, never less
        {"AA", 12, 12, 0, "0.0000"},
        {"PD", 12, 4, 6, "0.0000"},
        {"EX", 12, 0, 0, "0.0000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.planejadas) + "/" + std::to_string(c.produzidas)
                     + "/" + std::to_string(c.perdidas));
        db.exec(QStringLiteral("update op set opsta = '%1'; update opi set opiqtde = %2, opiqtdeate = %3, "
                               "opiqtdeperda = %4; select f_tratar_reserva(901)")
                    .arg(c.status).arg(c.planejadas).arg(c.produzidas).arg(c.perdidas));
        EXPECT_EQ(est("estqtderes"), c.reservado);
    }
}

TEST_F(FuncoesEstoque, ARecountOfSomeProductsReadsAndWritesOnlyThem)
{
    // Figures stored wrong, as rows written before the checks at commit.
    db.exec("delete from est; insert into est (estprocod, estempparcod, estqtde, estqtderes) values "
            "(9001, 901, 100, 12), (9001, 902, 100, 0), (9002, 901, 100, 1), (9003, 901, 100, 0);"
            "insert into pv (pvcod, pvempparcod, pvsta) values (1, 901, 'AA');"
            "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
            "(1, 901, 9001, 2, 2, 6), (1, 901, 9002, 1, 1, 1); select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()");
    db.exec("select teste_estoque_legado(null, 9001, 'estqtderes', 777), "
            "teste_estoque_legado(901, 9002, 'estqtderes', 55), teste_estoque_legado(901, 9003, 'estqtderes', 66)");
    db.exec("select f_tratar_reserva(901, cast('{9001,9002}' as integer[]))");
    EXPECT_EQ(db.scalar("select string_agg(estprocod || ':' || estqtderes::numeric(14,4), ' ' order by estprocod) "
                        "from est where estempparcod = 901"),
              "9001:12.0000 9002:1.0000 9003:66.0000");
    EXPECT_EQ(est("estqtderes", kOutra), "777.0000") << "another company is left alone";
    // No products, nothing to do.
    db.exec("select f_tratar_reserva(901, cast('{}' as integer[]))");
}

TEST_F(FuncoesEstoque, TwoWorkstationsMovingStockAndRecomputingOneAfterTheOtherNeverDeadlock)
{
    // Both products' reservations are wrong, so each recomputation must
    // write both rows. Each workstation takes the company's stock lock
    // before its movement, as every caller that moves and recomputes does:
    // B waits at its first statement instead of holding the product A's
    // recomputation needs (without that lock: "deadlock detected").
    db.exec("delete from est where estempparcod = 901; insert into est (estprocod, estempparcod, estqtde, estqtderes) "
            "values (9001, 901, 100, 3), (9002, 901, 100, 4);"
            "insert into pv (pvcod, pvempparcod, pvsta) values (1, 901, 'AA');"
            "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
            "(1, 901, 9001, 1, 1, 3), (1, 901, 9002, 1, 1, 4); select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()");
    db.exec("select teste_estoque_legado(901, 9001, 'estqtderes', 50), "
            "teste_estoque_legado(901, 9002, 'estqtderes', 50)");
    const auto move = [](int produto) {
        return QStringLiteral("select f_insert_estmv(901,%1,7,'CX','CX',1::numeric,'S','G',1::numeric,'t','h',1,3)")
            .arg(produto);
    };
    Estacao a(db), b(db), observador(db);
    a.exec("begin");
    a.exec("select f_trava_estoque_empresa(901)");
    a.exec(move(9001));
    b.send(QStringLiteral("begin; select f_trava_estoque_empresa(901); %1; select f_tratar_reserva(901)").arg(move(9002)));
    ASSERT_TRUE(esperaBloqueio(observador, b.pid()));
    a.exec("select f_tratar_reserva(901)");
    a.exec("commit");
    EXPECT_NO_THROW(b.wait());
    b.exec("commit");
    EXPECT_EQ(db.scalar("select string_agg(estprocod || ':' || estqtde::numeric(14,4) || '/' || "
                        "estqtderes::numeric(14,4), ' ' order by estprocod) from est where estempparcod = 901"),
              "9001:99.0000/3.0000 9002:99.0000/4.0000");
}

TEST_F(FuncoesEstoque, ARecomputationWaitsForASaveMovingTwoProductsOutOfProductOrder)
{
    // A save moves the second product first (its lines' order). It locked
    // both rows in product order before, as every writer of several
    // products does; the recomputation, which locks only the rows it
    // changes and in product order too, then waits for the save instead of
    // holding the first product the save still has to move.
    db.exec("delete from est where estempparcod = 901; insert into est (estprocod, estempparcod, estqtde, estqtderes) "
            "values (9001, 901, 100, 1), (9002, 901, 100, 0);"
            "insert into pv (pvcod, pvempparcod, pvsta) values (1, 901, 'AA'), (2, 901, 'AP');"
            "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
            "(1, 901, 9001, 1, 1, 1), (2, 901, 9002, 5, 5, 1), (2, 901, 9001, 7, 7, 1)"
            "; select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()");
    db.exec("select teste_estoque_legado(901, 9001, 'estqtderes', 50), "
            "teste_estoque_legado(901, 9002, 'estqtderes', 50)");
    Estacao salva(db), recalcula(db), observador(db);
    salva.exec("begin");
    salva.exec("select f_trava_estoque_produtos(901, cast('{9002,9001}' as integer[]))");
    salva.exec("update pv set pvsta = 'AA' where pvcod = 2 and pvempparcod = 901");
    // What the order now reserves, as its save writes it.
    salva.exec("update est set estqtderes = 5 where estprocod = 9002 and estempparcod = 901");
    recalcula.send("select f_tratar_reserva(901)");
    ASSERT_TRUE(esperaBloqueio(observador, recalcula.pid()));
    salva.exec("update est set estqtderes = 8 where estprocod = 9001 and estempparcod = 901");
    salva.exec("commit");
    EXPECT_NO_THROW(recalcula.wait());
    EXPECT_EQ(db.scalar("select string_agg(estprocod || ':' || estqtderes::numeric(14,4), ' ' order by estprocod) "
                        "from est where estempparcod = 901"),
              "9001:8.0000 9002:5.0000");
}

TEST_F(FuncoesEstoque, OfTwoInvoicesAllocatingTheSameBatchesTheSecondGetsWhatTheFirstLeft)
{
    lotes();  // free: 72 -> 8, 73 -> 20, 71 -> 30
    const QString aponta = QStringLiteral(
        "select string_agg(faplotecod || ':' || faploteqtdeate::numeric(14,4)::float8, ';') from f_apontar_lote(901, 9001, %1)");
    Estacao a(db), b(db), observador(db);
    a.exec("begin");
    EXPECT_EQ(a.exec(aponta.arg(25)), "72:8;73:17");
    b.send(QStringLiteral("begin; %1").arg(aponta.arg(25)));
    ASSERT_TRUE(esperaBloqueio(observador, b.pid()));
    a.exec(kLoteMv.arg("f_insert_estlotemv"), {"901", "9001", "1", "UN", "UN", "1", "72", "S", "G", "8", "t", "h", "1", "3"});
    a.exec(kLoteMv.arg("f_insert_estlotemv"), {"901", "9001", "1", "UN", "UN", "1", "73", "S", "G", "17", "t", "h", "1", "3"});
    a.exec("commit");
    EXPECT_EQ(b.wait(), "73:3;71:22");
    b.exec("commit");
}

} // namespace
