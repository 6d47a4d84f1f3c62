// Closing a register over 365 days of 200 movements each in one run, against
// closing another register over one day of 200 movements, in the same run:
// the run locks the register, reads its last closing and the movements'
// reconciliation again and writes a closing row per day. The ratio printed
// is the time per day of the long run over the one-day closing's time; what
// matters is that a day does not cost more the more days a run closes.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "finance/cash/FechamentoCaixa.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Dias = 365;
constexpr int PorDia = 200;
const QDate Inicio(2025, 1, 1);

struct BaseFechamento {
    kv::bench::BancoBench banco{QStringLiteral("kv_fechcx"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    BaseFechamento()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes) values (10, 'MATRIZ'), (101, 'OPERADOR');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'OPERACIONAL', '1');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
  (1, 'VENDAS', '1', 1, 'R'), (2, 'DESPESAS', '2', 1, 'D');
insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 1, 'ANO', 'CAIXA', 'A'), (10, 2, 'DIA', 'CAIXA', 'A');
insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) values (10, 1, '%1', 0), (10, 2, '%1', 0);
-- History loaded in bulk: the closed-day rule of each posting is held off.
alter table cxmv disable trigger cxmv_dia_fechado;
insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv, cxmv_conta_id,
                  cxmv_d_conc, cxmvcheckdt)
  select 10, g, 1, 'B', 'C', 1, d, 10.25, 1 + g % 2, d, d
    from (select g, date '%1' + 1 + (g - 1) / %3 as d from generate_series(1, %2 * %3) g) s;
insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv, cxmv_conta_id,
                  cxmv_d_conc, cxmvcheckdt)
  select 10, %2 * %3 + g, 1, 'B', 'C', 2, date '%1' + 1, 10.25, 1 + g % 2, date '%1' + 1, now()
    from generate_series(1, %3) g;
alter table cxmv enable trigger cxmv_dia_fechado;
)")
                             .arg(Inicio.toString(Qt::ISODate))
                             .arg(Dias)
                             .arg(PorDia));
        for (const char *tabela : {"cxmv", "cxf"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~BaseFechamento()
    {
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void reabre() { banco.db.Execute(QStringLiteral("delete from cxf where cxfdfech > '%1'").arg(Inicio.toString(Qt::ISODate))); }
};

double medianaAno = 0, medianaDia = 0;

void BM_Fecha365DiasContraUm(benchmark::State &state)
{
    std::vector<double> tAno, tDia;
    {
        BaseFechamento base;
        static const int dono = 0;
        for (auto _ : state) {
            base.reabre();
            const auto t0 = std::chrono::steady_clock::now();
            kv::GerarFechamento(&dono, 2, Inicio.addDays(1));
            const auto t1 = std::chrono::steady_clock::now();
            kv::GerarFechamento(&dono, 1, Inicio.addDays(Dias));
            const auto t2 = std::chrono::steady_clock::now();
            tDia.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tAno.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count() / Dias);
        }
    }
    medianaDia = kv::bench::mediana(tDia);
    medianaAno = kv::bench::mediana(tAno);
    state.counters["ms_dia_isolado"] = medianaDia;
    state.counters["ms_por_dia_no_ano"] = medianaAno;
    state.counters["ratio"] = medianaDia > 0 ? medianaAno / medianaDia : 0;
}

BENCHMARK(BM_Fecha365DiasContraUm)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaDia > 0)
            std::printf("Cash closing of 365 days of %d movements, time per day against a one-day closing: %.3f "
                        "(median %.2f ms per day against %.2f ms)\n",
                        PorDia, medianaAno / medianaDia, medianaAno, medianaDia);
    });
}
