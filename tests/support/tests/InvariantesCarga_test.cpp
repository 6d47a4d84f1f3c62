// The checker of the load benchmark: silent on a consistent day's work, and
// each of its rules reports the fault it is there for, among them an
// oversale where products without stock are locked and the
// duplicate numbers that two workstations draw when the numbering's lock is
// taken away.
#include "tests/support/InvariantesCarga.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <barrier>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using kv::test::QuebraInvariante;
namespace Regra = kv::test::RegraCarga;

// Company 10 with its invoice sequence at 100, one product of 50 units and
// one register; the start kept by the checker's own call.
const char *const kInicio = R"(
insert into par (parcod, pardes, parsit) values (10, 'MATRIZ', 'A'), (50, 'CLIENTE A', 'A'), (51, 'CLIENTE B', 'A');
insert into emp (empparcod) values (10);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id)
  values (211, 'VENDA', 'S', 'VE', 'NF', 'GC', 'A', 1), (3, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'NF', 'GC', 'A', 1);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 41, 100, '1');
insert into pro (procod, prodes) values (1, 'ARROZ');
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdebloq)
  values (10, 1, 50, 50, 0, 0);
insert into cx (cxempparcod, cxcod, cxdes, cxsta) values (10, 1, 'CAIXA', 'A');
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo)
  values (10, 1, current_date - 5, now() - interval '5 days', 0);
)";

// A day's work after the start, all of it consistent: invoice 101 of 30
// with its title of two instalments, three units sold, the first
// instalment's document written off into the register two days ago, and
// that day closed with it; a customer's own invoice 101 of series 1 (a
// return he issued) is his number, not the company's.
const char *const kDia = R"(
update el set elseq = 101;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nftipoemissao)
  values (1, 10, 50, 101, '1', 'NA', 211, 30, 'P'), (4, 10, 51, 101, '1', 'NA', 3, 0, 'T');
select f_insert_estmv(10, 1, null, 'UN', 'UN', 1, 'S', 'GC', 3, 'TESTE', 'VENDA', 1, 101);
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvcliparcod) values (10, 1, 1, 'FT', 50);
insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt)
  values (10, 1, 'CRC', 'FT', 50, 101, '1', 30);
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values (10, 1, 1, 10), (10, 1, 2, 20);
insert into doc (docempparcod, doccod, doctipo, docsta, docv) values (10, 1, 'CRC', 'BA', 10);
insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd) values (10, 1, 'LA', now()), (10, 1, 'BA', now());
insert into cxmv (cxmvempparcod, cxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod)
  values (10, 1, 'B', 'C', 1, now() - interval '2 days', current_date - 2, 10, 1);
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo)
  values (10, 1, current_date - 2, now() - interval '1 day', 10);
)";

// The rules the checker reports broken.
std::set<QString> RegrasQuebradas(const kv::test::TestDatabase &banco)
{
    std::set<QString> r;
    for (const QuebraInvariante &q : kv::test::ConfereInvariantesCarga(banco.conninfo()))
        r.insert(q.regra);
    return r;
}

// The start loaded and kept.
struct BancoCarga {
    kv::test::TestDatabase tdb{QString::fromLatin1(kInicio)};
    BancoCarga() { kv::test::FotografaInicioCarga(tdb.conninfo()); }
};

TEST(InvariantesCarga, AConsistentDayBreaksNoRule)
{
    BancoCarga banco;
    banco.tdb.exec(QString::fromLatin1(kDia));
    EXPECT_EQ(RegrasQuebradas(banco.tdb), std::set<QString>{});
}

// Each fault on top of the consistent day is reported under its own rule
// and under no other.
// The company's stock rows written anew with one change, with the check at
// commit switched off for the statement, as an older installation may hold
// them.
QString kRegravaEst(const char *mudanca)
{
    return QStringLiteral("create temp table e as select * from est; update e set %1; delete from est; "
                          "alter table est disable trigger est_confere; insert into est select * from e; "
                          "alter table est enable trigger est_confere")
        .arg(QLatin1String(mudanca));
}

TEST(InvariantesCarga, EachFaultIsReportedUnderItsRule)
{
    struct Caso {
        const char *falha;
        QString sql;
        const char *regra;
    };
    const Caso casos[] = {
        {"a number drawn and given up", "update el set elseq = 102", Regra::NumeracaoNotas},
        {"one number on two invoices",
         "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc) values (2, 10, 51, 101, "
         "'1', 'NA', 211, 0)",
         Regra::NumeracaoNotas},
        {"a return of the company's own issue numbered as an invoice",
         "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, nftipoemissao) values "
         "(3, 10, 51, 101, '1', 'NA', 3, 0, 'P')",
         Regra::NumeracaoNotas},
        {"one order number twice", "insert into pv (pvempparcod, pvcod, pvnumped, pvsta) values (10, 2, 1, 'FT')",
         Regra::NumeroPedido},
        // The database refuses these at commit; a stock row written anew
        // with its check switched off still carries them to the checker.
        {"stock written without its movement", kRegravaEst("estqtde = estqtde - 1"), Regra::Estoque},
        {"accounting stock written without its movement", kRegravaEst("estqtdecont = estqtdecont + 2"),
         Regra::Estoque},
        {"a reservation no order holds", kRegravaEst("estqtderes = 5"), Regra::Reserva},
        {"blocked stock no entry holds", kRegravaEst("estqtdebloq = 2"), Regra::Bloqueio},
        {"a posting that slipped into a closed day",
         "alter table cxmv disable trigger user; insert into cxmv (cxmvempparcod, cxmvcod, cxmvsta, cxmvtipo, "
         "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv) values (10, 2, 'B', 'C', 1, now(), current_date - 3, 7); alter "
         "table cxmv enable trigger user",
         Regra::CaixaFechado},
        {"a document written off a second time",
         "insert into cxmv (cxmvempparcod, cxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
         "cxmvdoccod) values (10, 3, 'B', 'C', 1, now(), current_date, 10, 1); insert into docs (docsdocempparcod, "
         "docsdoccod, docsdocsta, docsd) values (10, 1, 'BA', now())",
         Regra::BaixaDupla},
        {"instalments that miss their title", "update cprpg set cprpgv = 21 where cprpgcod = 2", Regra::Parcelas},
        {"a title that misses its invoice", "update nf set nfvc = 31", Regra::Parcelas},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.falha);
        BancoCarga banco;
        banco.tdb.exec(QString::fromLatin1(kDia));
        banco.tdb.exec(c.sql);
        EXPECT_EQ(RegrasQuebradas(banco.tdb), std::set<QString>{QString::fromUtf8(c.regra)});
    }
}

// An order that reserves 48 units while 47 are left after the day's sale:
// an oversale where the company locks products without stock (the database
// refuses it at commit, so the day keeps no breach), the office's choice
// where it does not.
TEST(InvariantesCarga, AnOversaleIsCaughtWhereTheCompanyLocksProductsWithoutStock)
{
    const QString pedido =
        "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvcliparcod, pvopnfcod) values (10, 3, 3, 'AA', 51, 211);"
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
        "(10, 3, 1, 1, 48, 48, 1);";
    const QString excesso = pedido + "update est set estqtderes = 48";
    const struct {
        const char *caso;
        const char *trava;
        QString reserva;
        bool quebra;
    } casos[] = {
        {"the lock on, 48 reserved of 47", "S", excesso, false},
        {"the lock on, 48 reserved of 47 in a stock row written anew", "S",
         pedido + kRegravaEst("estqtderes = 48"), true},
        {"the lock off, 48 reserved of 47", "N", excesso, false},
        {"the lock on, the last 47 reserved", "S",
         "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvcliparcod, pvopnfcod) values (10, 3, 3, 'AA', 51, "
         "211); insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
         "(10, 3, 1, 1, 47, 47, 1); update est set estqtderes = 47",
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        BancoCarga banco;
        banco.tdb.exec(QString::fromLatin1(kDia));
        banco.tdb.exec(QStringLiteral("insert into conf (confempparcod) select 10 where not exists (select 1 from conf "
                                      "where confempparcod = 10); update conf set conftravaprodutosemestoque = '%1' "
                                      "where confempparcod = 10")
                           .arg(QLatin1String(c.trava)));
        QString recusa;
        try {
            banco.tdb.exec(c.reserva);
        } catch (const std::runtime_error &e) {
            recusa = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(recusa.contains(QStringLiteral("O estoque livre do produto 1 - ARROZ na empresa 10 ficaria em -1 (era 47)")),
                  QLatin1String(c.trava) == QLatin1String("S") && c.reserva == excesso)
            << recusa.toStdString();
        EXPECT_EQ(RegrasQuebradas(banco.tdb),
                  c.quebra ? std::set<QString>{QString::fromUtf8(Regra::EstoqueLivre)} : std::set<QString>{});
    }
}

// A workstation's connection for the race below.
class Estacao
{
public:
    explicit Estacao(const QString &conninfo) : m_c(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_c));
    }
    ~Estacao() { PQfinish(m_c); }
    std::string executa(const std::string &sql)
    {
        PGresult *r = PQexec(m_c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string valor = ok && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw std::runtime_error(valor);
        return valor;
    }

private:
    PGconn *m_c;
};

// An invoice of `cliente` numbered from the company's sequence, the way a
// save draws its number: read the sequence, write it one further, store
// the invoice. `trava` takes the sequence's row lock for the read, as the
// save must; `depoisDeLer` runs between the read and the write.
void NumeraNota(Estacao &e, int nota, int cliente, bool trava, const std::function<void()> &depoisDeLer)
{
    e.executa("begin");
    const std::string numero = e.executa(std::string("select elseq + 1 from el where elempparcod = 10 and ellaycod = 41")
                                         + (trava ? " for update" : ""));
    depoisDeLer();
    e.executa("update el set elseq = " + numero + " where elempparcod = 10 and ellaycod = 41");
    e.executa("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc) values ("
              + std::to_string(nota) + ", 10, " + std::to_string(cliente) + ", " + numero + ", '1', 'NA', 211, 0)");
    e.executa("commit");
}

// Two workstations numbering at once: without the lock both read 101 and
// the checker reports the number used twice; with it they queue and it
// reports nothing. (The locked pair is not held at the read: the second
// waits for the first's lock there.)
TEST(InvariantesCarga, TwoWorkstationsNumberingWithoutTheLockAreCaught)
{
    for (const bool trava : {false, true}) {
        SCOPED_TRACE(trava ? "locked" : "unlocked");
        BancoCarga banco;
        Estacao a(banco.tdb.conninfo()), b(banco.tdb.conninfo());
        std::barrier ambasLeram(2);
        const std::function<void()> espera = trava ? std::function<void()>([] {})
                                                   : std::function<void()>([&] { ambasLeram.arrive_and_wait(); });
        std::thread primeira([&] { NumeraNota(a, 1, 50, trava, espera); });
        NumeraNota(b, 2, 51, trava, espera);
        primeira.join();
        EXPECT_EQ(banco.tdb.scalar("select string_agg(nfnum::text, ',' order by nfnum) from nf"),
                  trava ? "101,102" : "101,101");
        EXPECT_EQ(RegrasQuebradas(banco.tdb), trava ? std::set<QString>{} : std::set<QString>{QString::fromUtf8(Regra::NumeracaoNotas)});
    }
}

} // namespace
