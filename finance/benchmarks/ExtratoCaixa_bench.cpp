// The cash statement of one register over one month, as "&Selecionar" reads
// it (the statement, its four summaries and the bank-statement lines), over
// two million movements (50 registers, five years) against the same shape
// with 20,000 movements, in the same run. The ratio printed is the large
// base's time over the small one's; the goal is the six statements within
// 3 s on the large base.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "finance/cash/ExtratoCaixa.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Caixas = 50;
const QDate Inicio(2021, 1, 1);
constexpr int Dias = 5 * 365;

// Registers 1..50 of one company (register 1 a bank account with its
// statement lines), `movimentos` movements spread evenly over the five years
// and the registers, credits and debits on two accounts and two cost centres.
struct BaseExtrato {
    kv::bench::BancoBench banco;

    BaseExtrato(const QString &nome, int movimentos)
        : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes) values (10, 'MATRIZ'), (101, 'OPERADOR'), (102, 'FORNECEDOR');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'OPERACIONAL', '1');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
  (1, 'VENDAS', '1', 1, 'R'), (2, 'DESPESAS', '2', 1, 'D');
insert into centro_custo (cc_id, cc_descricao) values (1, 'LOJA'), (2, 'ESCRITORIO');
insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta, cxusaofx)
  select 10, g, 'CAIXA ' || g, case when g = 1 then 'BANCO' else 'CAIXA' end, 'A', 'N'
    from generate_series(1, %1) g;
-- History loaded in bulk: the closed-day rule of each posting is held off.
alter table cxmv disable trigger cxmv_dia_fechado;
insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv,
                  cxmvfunparcod, cxmvobs, cxmv_conta_id, cxmv_cc_id, cxmv_d_conc, cxmvparcod)
  select 10, g, 1, 'DOC ' || g, case when g % 97 = 0 then 'X' else 'B' end, case when g % 3 = 0 then 'D' else 'C' end,
         1 + g % %1, d, 10 + g % 50, 101, 'MOVIMENTO', 1 + g % 2, 1 + g % 2, d, 102
    from (select g, date '%2' + ((g - 1)::bigint * %3 / %4)::int as d from generate_series(1, %4) g) s;
alter table cxmv enable trigger cxmv_dia_fechado;
insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, cxmvofxtrnamt,
                     cxmvofxchecknum, cxmvofxmemo)
  select g, 10, 1, date '%2' + g, case when g % 2 = 0 then 'D' else 'C' end, 100, '', 'LINHA ' || g
    from generate_series(0, %3 - 1) g;
)")
                             .arg(Caixas)
                             .arg(Inicio.toString(Qt::ISODate))
                             .arg(Dias)
                             .arg(movimentos));
        for (const char *tabela : {"cxmv", "cxmvofx", "cx"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
};

// Register 1 over one month of the fourth year.
kv::FiltroExtrato filtroMes()
{
    kv::FiltroExtrato f;
    f.inicio = QDate(2024, 3, 1);
    f.fim = QDate(2024, 3, 31);
    f.caixa.codigo = QStringLiteral("1");
    return f;
}

// The six statements of a rebuild; the statement's rows.
int selecionaExtrato(TDatabase &db)
{
    const kv::FiltroExtrato filtro = filtroMes();
    auto abre = [&db](const QString &sql, const QVariantList &valores) {
        TQuery q;
        q.SetDatabase(&db);
        kv::AbreComValores(q, sql, valores);
        return q.RecordCount();
    };
    QVariantList valores;
    const int linhas = abre(kv::SqlExtrato(filtro, valores), valores);
    for (const kv::ResumoExtrato r : {kv::ResumoExtrato::Conta, kv::ResumoExtrato::GrupoConta,
                                      kv::ResumoExtrato::CentroCusto, kv::ResumoExtrato::Caixa}) {
        valores.clear();
        abre(kv::SqlResumoExtrato(r, filtro, valores), valores);
    }
    valores.clear();
    abre(kv::SqlResumoOfxExtrato(filtro, valores), valores);
    return linhas;
}

double medianaPequena = 0, medianaGrande = 0;
int linhasPequena = 0, linhasGrande = 0;

void BM_ExtratoMesDoisMilhoesContraVinteMil(benchmark::State &state)
{
    {
        BaseExtrato pequena(QStringLiteral("kv_extcx_p"), 20000);
        BaseExtrato grande(QStringLiteral("kv_extcx_g"), 2000000);
        const kv::bench::Turnos t = kv::bench::medeEmTurnos(
            state, [&] { linhasPequena = selecionaExtrato(pequena.banco.db); },
            [&] { linhasGrande = selecionaExtrato(grande.banco.db); });
        medianaPequena = t.primeiro;
        medianaGrande = t.segundo;
    }
    state.counters["ms_20k"] = medianaPequena;
    state.counters["ms_2M"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
    state.counters["rows_20k"] = linhasPequena;
    state.counters["rows_2M"] = linhasGrande;
}

BENCHMARK(BM_ExtratoMesDoisMilhoesContraVinteMil)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Cash statement of one register and one month, its four summaries and the bank-statement "
                        "lines, on 2,000,000 movements against 20,000: %.2f (median %.0f ms against %.0f ms, "
                        "%d and %d rows; goal: within 3000 ms)\n",
                        medianaGrande / medianaPequena, medianaGrande, medianaPequena, linhasGrande, linhasPequena);
    });
}
