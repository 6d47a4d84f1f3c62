// The invoicing run over a loading of 50 customers x 20 lines against one of
// 5 x 20, on the same database, every product with batches. The ratio of the
// two times is printed (linear growth gives 10; the goal is no more than
// about 12), with the time each run held the lock of table el, measured by a
// second connection watching the server's locks.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "invoicing/run/FaturamentoPedidos.h"

#include "core/GanchosFaturamento.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

// 50 more customers in 10 localities of route 3; products 11 to 30 with
// their packaging, stock and three batches each.
const char *const kCarga = R"(
insert into rota (rotacod, rotades) values (3, 'BENCH');
insert into loc (loccod, locdes, locrotacod, locseq) select 100 + g, 'LOC ' || g, 3, g from generate_series(1, 10) g;
insert into par (parcod, pardes, parmuncod, parsit) select 1000 + g, 'CLIENTE ' || g, 1, 'A'
  from generate_series(1, 50) g;
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent)
  select 1000 + g, 60, 'S', 101 + g % 10, 1 from generate_series(1, 50) g;
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(11, 30) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol)
  select 1000 + g, g, 'P', 'CX 6', 'CX', 6, 6, 6.2, 1 from generate_series(11, 30) g;
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estgtcode, estgtcodi)
  select 10, g, 100000, 100000, 0, 0, 1, 1 from generate_series(11, 30) g;
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade)
  select p * 10 + b, 'L' || p || '-' || b, p, 10, 2000, date '2030-01-01' + b from generate_series(11, 30) p,
         generate_series(1, 3) b;
insert into car (carcod, carempparcod, carsta) values (1, 10, 'MP'), (2, 10, 'MP'), (3, 10, 'MP');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

// One order of 20 lines for each of the first `clientes` customers, on the
// loading.
void carga(const kv::test::TestDatabase &tdb, int carregamento, int clientes)
{
    tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, "
                            "pvopnfcod, pvvtate, pvvtatecar, pvcarcod, pvdlanc) select 10, %1 * 1000 + g, 'MP', 1000 + "
                            "g, 60, 1, 2, 211, 1, 1, %1, now() from generate_series(1, %2) g;"
                            "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, pviuvemult, "
                            "pviqtde, pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select 10, %1 * 1000 + g, p, 1000 + p, "
                            "'CX', 6, 2, 2, 2, 10.5, 10.5 from generate_series(1, %2) g, generate_series(11, 30) p;"
                            "analyze pv; analyze pvi")
                 .arg(carregamento)
                 .arg(clientes));
}

struct Medida {
    double total = 0;
    double travaEl = 0;
};

// Runs the loading and measures it, with the el lock watched meanwhile.
Medida fatura(const kv::test::TestDatabase &tdb, int carregamento)
{
    std::atomic<bool> fim{false};
    std::atomic<long long> travadoUs{0};
    std::thread vigia([&] {
        TDatabase olho;
        olho.SetConnectionString(tdb.conninfo());
        olho.Open();
        Relogio::time_point desde;
        bool travado = false;
        while (!fim) {
            const QByteArray travas = olho.Execute(QStringLiteral("select count(*) from pg_locks l join pg_class c "
                                                                  "on c.oid = l.relation where c.relname = 'el' and "
                                                                  "l.granted and l.mode = 'ShareUpdateExclusiveLock'"))
                                          ->value(0, 0);
            const bool agora = travas != "0";
            const auto instante = Relogio::now();
            if (agora && !travado)
                desde = instante;
            if (!agora && travado)
                travadoUs += std::chrono::duration_cast<std::chrono::microseconds>(instante - desde).count();
            travado = agora;
        }
        if (travado)
            travadoUs += std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - desde).count();
    });
    const auto inicio = Relogio::now();
    const bool ok = kv::FaturaPedidosRodada(carregamento, 10, 0, 0, 0, QString(), QStringLiteral("balcao_pv"), false);
    const auto duracao = Relogio::now() - inicio;
    fim = true;
    vigia.join();
    if (!ok)
        std::fprintf(stderr, "the run of loading %d failed\n", carregamento);
    return {std::chrono::duration<double, std::milli>(duracao).count(), travadoUs / 1000.0};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    {
        kv::test::BancoFaturamento banco;
        banco.tdb.exec(QString::fromLatin1(kCarga));
        carga(banco.tdb, 3, 1);
        carga(banco.tdb, 1, 5);
        carga(banco.tdb, 2, 50);
        fatura(banco.tdb, 3);  // warms the connection and the server's plans
        const Medida pequena = fatura(banco.tdb, 1);
        const Medida grande = fatura(banco.tdb, 2);
        std::printf("Invoicing run of 50 customers x 20 lines against 5 x 20: %.2f (%.0f ms against %.0f ms; %s "
                    "invoices); el lock held %.0f ms against %.0f ms\n",
                    grande.total / pequena.total, grande.total, pequena.total,
                    qPrintable(banco.tdb.scalar("select count(*) from nf")), grande.travaEl, pequena.travaEl);
    }
    return script.shown().empty() ? 0 : 1;
}
