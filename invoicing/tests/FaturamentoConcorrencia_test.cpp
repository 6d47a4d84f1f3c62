// Two workstations at once. The second workstation is this test program
// started again in a mode of its own (FaturamentoEstacaoTrabalhador), which
// runs the invoicing run on the test's database; a gate connection holds
// the lock of table el, so that the worker's run stops at its first number
// with every row of its selection locked, while this process runs its own.

#include "core/NumeracaoNotaFiscal.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

const char *const kModo = "KV_FATURAMENTO_ESTACAO";
const char *const kBanco = "KV_FATURAMENTO_BANCO";

struct FaturamentoConcorrencia : ::testing::Test, kv::test::BancoFaturamento {
    TDatabase portao;

    FaturamentoConcorrencia()
    {
        portao.SetConnectionString(tdb.conninfo());
        portao.Open();
    }
    void pedido(int codigo, int cliente)
    {
        kv::test::Pedido(tdb, codigo, cliente, 211);
    }
    // Starts the other workstation on the filter; it is left waiting at the
    // el lock the gate holds.
    void iniciaEstacao(QProcess &estacao, const QString &filtro)
    {
        portao.StartTransaction();
        portao.Execute(QStringLiteral("LOCK TABLE el IN ACCESS EXCLUSIVE MODE"));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(kModo), filtro);
        ambiente.insert(QString::fromLatin1(kBanco), tdb.conninfo() + QStringLiteral(" application_name=kv-estacao"));
        estacao.setProcessEnvironment(ambiente);
        estacao.setProcessChannelMode(QProcess::ForwardedChannels);
        estacao.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=FaturamentoEstacaoTrabalhador.*")});
        ASSERT_TRUE(estacao.waitForStarted());
        kv::test::waitForLockWaiter(tdb);
        ASSERT_EQ(valor("select count(*) from pg_stat_activity where application_name = 'kv-estacao' and "
                        "wait_event_type = 'Lock'"),
                  "1")
            << "the other workstation never reached its numbering";
    }
    // Runs this workstation's invoicing while the other waits: once this one
    // waits too, the gate opens.
    bool faturaAoMesmoTempo(const QString &filtro, bool &esperou)
    {
        std::thread abre([&] {
            kv::test::EsperaConexoesEsperando(tdb, 2);
            esperou = kv::test::ConexoesEsperando(tdb) >= 2;
            portao.Commit();
        });
        const bool resultado = fatura(filtro);
        abre.join();
        return resultado;
    }
};

TEST_F(FaturamentoConcorrencia, TwoWorkstationsInvoicingTheSameOrderLeaveOneInvoice)
{
    pedido(700, 50);
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    QProcess estacao;
    iniciaEstacao(estacao, QStringLiteral("pvcod in (700)"));
    bool esperou = false;
    kv::ModalScript script;
    // The second finds the order invoiced once the first has committed.
    EXPECT_TRUE(faturaAoMesmoTempo(QStringLiteral("pvcod in (700)"), esperou));
    EXPECT_TRUE(estacao.waitForFinished(60000));
    EXPECT_EQ(estacao.exitCode(), 0);
    EXPECT_TRUE(esperou) << "this workstation did not wait for the other";
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(linhas("nf"), 1);
    EXPECT_EQ(valor("select count(*) from pvs where pvspvsta = 'FT'"), "1");
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estprocod = 1 and estempparcod = 10"), "1176");
    EXPECT_EQ(linhas("cpr"), 1);
}

TEST_F(FaturamentoConcorrencia, TwoWorkstationsInvoicingOneBatchProductNeverTakeMoreThanTheBatchHolds)
{
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (302, 3, 'A', 'UNIDADE', "
             "'UN', 1);"
             "insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values "
             "(1, 'L1', 3, 10, 10, '2030-01-01')");
    pedido(700, 50);
    kv::test::Item(tdb, 700, 3, 302, "8", "1");
    pedido(701, 51);
    kv::test::Item(tdb, 701, 3, 302, "8", "1");
    QProcess estacao;
    iniciaEstacao(estacao, QStringLiteral("pvcod in (700)"));
    bool esperou = false;
    EXPECT_TRUE(faturaAoMesmoTempo(QStringLiteral("pvcod in (701)"), esperou));
    EXPECT_TRUE(estacao.waitForFinished(60000));
    EXPECT_EQ(estacao.exitCode(), 0);
    EXPECT_TRUE(esperou) << "this workstation did not wait for the other's batches";
    EXPECT_EQ(linhas("nf"), 2);
    // The first took 8; the second finds the 2 left.
    EXPECT_EQ(valor("select string_agg(nfippcod || ':' || trim_scale(nfiltqtde), ' ' order by nfippcod) from nfilote "
                    "join nfi on nfinfcod = nfilotenfcod"),
              "700:8 701:2");
    EXPECT_EQ(valor("select trim_scale(ltestoque) from lote"), "0");
}

// One connection of its own numbering in a transaction: begin, the table
// lock, one number, commit.
int numeraNaOutraConexao(const QString &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    int numero = 0;
    try {
        if (PQstatus(c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c));
        for (const char *sql : {"begin", "LOCK TABLE el IN ACCESS EXCLUSIVE MODE", "select f_elseqserie(10, 212)",
                                "commit"}) {
            PGresult *r = PQexec(c, sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            if (ok && PQntuples(r) > 0)
                numero = kv::LeRespostaNumeracao(QString::fromUtf8(PQgetvalue(r, 0, 0))).numero;
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            if (!ok)
                throw std::runtime_error(erro);
        }
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
    return numero;
}

TEST_F(FaturamentoConcorrencia, ASecondConnectionNumberingDuringARunWaitsThenProceeds)
{
    pedido(700, 50);
    kv::test::Item(tdb, 700, 1, 101, "1", "60");
    // The run stops after its number, at its history row, until the gate
    // opens.
    tdb.exec(R"(create function tst_portao() returns trigger language plpgsql as $$
begin
  perform pg_advisory_xact_lock(4343);
  return null;
end $$;
create trigger tst_portao after insert on nfs for each row execute function tst_portao())");
    portao.Execute(QStringLiteral("select pg_advisory_lock(4343)"));
    int numeroB = 0;
    bool esperou = false;
    std::thread outra([&] {
        kv::test::waitForLockWaiter(tdb);
        std::thread numera([&] { numeroB = numeraNaOutraConexao(tdb.conninfo()); });
        kv::test::EsperaConexoesEsperando(tdb, 2);
        esperou = kv::test::ConexoesEsperando(tdb) >= 2;
        portao.Execute(QStringLiteral("select pg_advisory_unlock(4343)"));
        numera.join();
    });
    EXPECT_TRUE(fatura(QStringLiteral("pvcod in (700)")));
    outra.join();
    EXPECT_TRUE(esperou) << "the other connection numbered while the run held the el lock";
    EXPECT_EQ(valor("select nfnum from nf"), "101");
    EXPECT_EQ(numeroB, 102);
    EXPECT_EQ(valor("select elseq from el where elempparcod = 10 and ellaycod = 41"), "102");
}

// --- the other workstation ---------------------------------------------------

TEST(FaturamentoEstacaoTrabalhador, FaturaOFiltro)
{
    const QString filtro = qEnvironmentVariable(kModo);
    if (filtro.isEmpty())
        GTEST_SKIP() << "a workstation the tests of two workstations start in a process of their own";
    TDatabase banco;
    banco.SetConnectionString(qEnvironmentVariable(kBanco));
    banco.Open();
    vuzov = &banco;
    TControleTransacao::DefineDatabase(&banco);
    CodigoEmpresa = 10;
    CodigoUsuario = 101;
    TDMVen vendas;
    TDMFaturamento faturamento;
    vendas.QueryNF = [&] { return static_cast<TDataSet *>(&faturamento.QueryNF); };
    kv::ModalScript script;
    EXPECT_TRUE(kv::FaturaPedidosRodada(0, 10, 0, 0, 0, filtro, QStringLiteral("balcao_pv"), false));
    EXPECT_TRUE(script.shown().empty());
    TControleTransacao::DefineDatabase(nullptr);
    vuzov = nullptr;
}

} // namespace
