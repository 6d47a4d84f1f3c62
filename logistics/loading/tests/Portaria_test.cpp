// The gate service: exits, entries and undos of loading and occurrence
// trips, their refusals, the loading's gate stamps, a failure half-way, and
// two gate workstations posting one exit at once.

#include "core/tests/ApoioSessao.h"
#include "logistics/loading/TDMPortaria.h"
#include "logistics/loading/TServicoPortaria.h"
#include "platform/db/Exceptions.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const QDateTime kPostagem(QDate(2026, 5, 4), QTime(7, 58, 10));

class GatePortaria : public kv::test::SessaoTest
{
protected:
    GatePortaria()
    {
        tdb.exec("insert into car (carcod, carempparcod, carnum) values (40, 10, 1), (41, 10, 2);"
                 "insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, portocorrveicod, "
                 "portocorrmotparcod) values (7, 10, 'BUSCAR PALETES', 3, 55)");
    }

    // Runs one event; the error's message, or "" when it was recorded.
    QString evento(TServicoPortaria::Tipo tipo, int codigo, TServicoPortaria::Operacao op, int km,
                   const QDateTime &quando, const QString &obs = QString())
    {
        TServicoPortaria s(tipo, codigo, op);
        s.DM().RelogioEstacao = [] { return kPostagem; };
        s.KM = km;
        s.DataHoraEvento = quando;
        s.Observacao = obs;
        s.Veiculo = 3;
        s.Motorista = 55;
        try {
            s.Executar();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    QString saida(int carregamento, int km, const QDateTime &quando)
    {
        return evento(TServicoPortaria::tpCarregamento, carregamento, TServicoPortaria::opSaida, km, quando,
                      QStringLiteral("SAIU"));
    }
    QString entrada(int portaria, int km, const QDateTime &quando)
    {
        return evento(TServicoPortaria::tpCarregamento, portaria, TServicoPortaria::opEntrada, km, quando,
                      QStringLiteral("VOLTOU"));
    }
    int ultimaPortaria() const { return tdb.scalar("select coalesce(max(portcod), 0) from portaria").toInt(); }
    QString estampas(int carregamento) const
    {
        return tdb.scalar(QStringLiteral("select coalesce(carportariasaidahorariolan::text, '-') || ' ' || "
                                         "coalesce(carportariaentradahorariolan::text, '-') from car where carcod = %1")
                              .arg(carregamento));
    }

    const QDateTime manha{QDate(2026, 5, 4), QTime(8, 0)};
    const QDateTime tarde{QDate(2026, 5, 4), QTime(17, 30)};
};

TEST_F(GatePortaria, ExitAndEntryAreRecordedWithTheirStampsAndObservations)
{
    ASSERT_EQ(saida(40, 1200, manha), "");
    const int codigo = ultimaPortaria();
    EXPECT_EQ(tdb.scalar(QStringLiteral(
                  "select concat_ws('|', portempparcod, porttipooper, portcarcod, portveicod, portmotparcod, "
                  "portsaidausuparcod, portsaidakm, portsaidahorario, portsaidahorariolan, portcadusuparcod, "
                  "portcadhorario, portsaidaobs, coalesce(portentradausuparcod, 0)) from portaria where portcod = %1")
                           .arg(codigo)),
              "10|C|40|3|55|101|1200|2026-05-04 08:00:00|2026-05-04 07:58:10|101|2026-05-04 07:58:10|SAIU|0");
    EXPECT_EQ(estampas(40), "2026-05-04 07:58:10 -");

    ASSERT_EQ(entrada(codigo, 1350, tarde), "");
    EXPECT_EQ(tdb.scalar(QStringLiteral("select concat_ws('|', portentradausuparcod, portentradakm, "
                                        "portentradahorario, portaltusuparcod, portentradaobs, portsaidaobs) from "
                                        "portaria where portcod = %1")
                             .arg(codigo)),
              "101|1350|2026-05-04 17:30:00|101|VOLTOU|SAIU");
    EXPECT_EQ(estampas(40), "2026-05-04 07:58:10 2026-05-04 07:58:10");
    EXPECT_EQ(tdb.scalar("select count(*) from portaria"), "1");
}

TEST_F(GatePortaria, EventsOutOfOrderAreRefusedAndWriteNothing)
{
    // Gate record 900: loading 41 left at 08:00 with 1200 km.
    tdb.exec("insert into portaria (portcod, portcarcod, porttipooper, portsaidausuparcod, portsaidakm, "
             "portsaidahorario) values (900, 41, 'C', 101, 1200, '2026-05-04 08:00')");
    const QString antes = tdb.scalar("select string_agg(portaria::text, ';') from portaria");
    const struct {
        const char *caso;
        std::function<QString()> faz;
        QString recusa;
    } casos[] = {
        {"entry without exit", [&] { return entrada(0, 10, tarde); }, "Este carregamento não saiu."},
        {"second exit", [&] { return saida(41, 1300, tarde); }, "Este carregamento já saiu."},
        {"negative KM", [&] { return entrada(900, -1, tarde); },
         "Informe um valor válido para KM (maior que zero)."},
        {"entry before the exit", [&] { return entrada(900, 1300, manha.addSecs(-1)); },
         "A Data da Entrada deve ser Posterior à Data da Saída.\nData da Entrada: 04/05/2026 07:59:59\n"
         "Data da Saída  : 04/05/2026 08:00:00"},
        {"entry KM below the exit's", [&] { return entrada(900, 1199, tarde); },
         "O KM da Entrada deve ser maior do que o KM da Saída.\nKM Entrada: 1199\nKM Saída  : 1200"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(c.faz(), c.recusa);
        EXPECT_EQ(tdb.scalar("select string_agg(portaria::text, ';') from portaria"), antes);
    }
    // Equal readings and times are accepted; then the record is complete.
    EXPECT_EQ(entrada(900, 1200, manha), "");
    EXPECT_EQ(entrada(900, 1300, tarde), "Este carregamento já entrou.");
    EXPECT_EQ(saida(41, 1300, tarde), "Este carregamento já saiu.");
}

TEST_F(GatePortaria, AnUndoRemovesTheRecordAndTheLoadingLeavesAgain)
{
    ASSERT_EQ(saida(40, 1200, manha), "");
    const int primeira = ultimaPortaria();
    ASSERT_EQ(entrada(primeira, 1300, tarde), "");
    ASSERT_EQ(evento(TServicoPortaria::tpCarregamento, primeira, TServicoPortaria::opDesfazer, 0, QDateTime()), "");
    EXPECT_EQ(tdb.scalar("select count(*) from portaria"), "0");
    EXPECT_EQ(estampas(40), "- -");

    ASSERT_EQ(saida(40, 1400, tarde), "");
    EXPECT_GT(ultimaPortaria(), primeira);
    EXPECT_EQ(tdb.scalar("select portsaidakm from portaria"), "1400");

    // A second gate screen still shows the first record and undoes it: it
    // is told, and the new record stays.
    EXPECT_EQ(evento(TServicoPortaria::tpCarregamento, primeira, TServicoPortaria::opDesfazer, 0, QDateTime()),
              "Este registro de portaria já foi desfeito em outra estação.");
    EXPECT_EQ(tdb.scalar("select count(*) || ' ' || max(portsaidakm) from portaria"), "1 1400");
}

TEST_F(GatePortaria, AnOccurrenceTripRecordsItsVehicleDriverAndType)
{
    ASSERT_EQ(evento(TServicoPortaria::tpOcorrencia, 7, TServicoPortaria::opSaida, 50, manha), "");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', porttipooper, portportocorrcod, coalesce(portcarcod, 0), portveicod, "
                         "portmotparcod) from portaria"),
              "S|7|0|3|55");
    EXPECT_EQ(evento(TServicoPortaria::tpOcorrencia, 7, TServicoPortaria::opSaida, 60, tarde),
              "Este carregamento já saiu.");
}

TEST_F(GatePortaria, AFailureWritingTheObservationLeavesNoRecord)
{
    tdb.exec("create function falha_obs() returns trigger language plpgsql as $$ begin "
             "if new.portsaidaobs is not null then raise exception 'observacao recusada'; end if; return new; end $$;"
             "create trigger falha_obs before update on portaria for each row execute function falha_obs()");
    EXPECT_NE(saida(40, 1200, manha), "");
    EXPECT_EQ(tdb.scalar("select count(*) from portaria"), "0");
    EXPECT_EQ(estampas(40), "- -");
    EXPECT_FALSE(database.InTransaction());

    tdb.exec("drop trigger falha_obs on portaria");
    EXPECT_EQ(saida(40, 1200, manha), "");
    EXPECT_EQ(tdb.scalar("select count(*) from portaria"), "1");
}

TEST_F(GatePortaria, TwoGateWorkstationsPostingOneExitRecordItOnce)
{
    // Workstation B has recorded the exit in its open transaction; A posts
    // the same exit meanwhile, waits for B's lock and then sees B's record.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    {
        TServicoPortaria b(TServicoPortaria::tpCarregamento, 40, TServicoPortaria::opSaida);
        b.KM = 1200;
        b.DataHoraEvento = manha;
        b.Executar();
    }
    vuzov = &database;
    TControleTransacao::DefineDatabase(&database);
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString recusa = saida(40, 1210, manha);
    terminaB.join();
    EXPECT_EQ(recusa, "Este carregamento já saiu.");
    EXPECT_EQ(tdb.scalar("select count(*) || ' ' || max(portsaidakm) from portaria"), "1 1200");
}

} // namespace
