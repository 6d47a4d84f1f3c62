// The loadings list of the settlement screen (its first tab, as it opens:
// the current company's pending loadings) over a large database (20,000
// loadings of 50 invoices each, a million invoices with one title and two
// instalments each, the newest 1 % still to settle) against the same list
// over a database a hundred times smaller, in the same run. The median of
// each and their ratio are printed at the end, and the time of the whole
// list (every situation) over the large one beside them.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created
// for the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "finance/receivables/ConsultasEfetivacao.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int NotasPorCarregamento = 50;

// A database of `carregamentos` loadings, the newest 1 % pending.
struct Base {
    kv::bench::BancoBench banco;
    int carregamentos;

    Base(const QString &nome, int quantos) : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB")), carregamentos(quantos)
    {
        const int pendentes = std::max(1, carregamentos / 100);
        const int notas = carregamentos * NotasPorCarregamento;
        banco.db.Execute(
            QStringLiteral(
                "insert into par (parcod, pardes, parfan) values (1, 'MATRIZ', 'MATRIZ'), (50, 'CLIENTE', 'CLIENTE'), "
                "(70, 'MOTORISTA', 'MOTORISTA');"
                "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO');"
                "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values "
                "(301, 'VENDA', 'S', 'VE', 'NF', 'G', 1);"
                "insert into car (carcod, carempparcod, carnum, carsta, carmotparcod, carcadhorario) select g, 1, g, "
                "'AT', 70, timestamp '2026-01-01' + g * interval '10 minutes' from generate_series(1, %1) g;"
                "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, nfcarcod, "
                "nftccod, nfefetusuparcod, nfefetdt) select g, 1, 50, g, '1', 301, 'FT', 100, (g - 1) / %3 + 1, 1, "
                "case when (g - 1) / %3 + 1 <= %1 - %2 then 1 end, case when (g - 1) / %3 + 1 <= %1 - %2 then "
                "timestamp '2026-02-01' end from generate_series(1, %4) g;"
                "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod) select 1, g, 'CRC', 50, g from "
                "generate_series(1, %4) g;"
                "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) select 1, "
                "g, p, 50, 1, case when (g - 1) / %3 + 1 <= %1 - %2 then 'E' else 'A' end from generate_series(1, %4) "
                "g cross join generate_series(1, 2) p;")
                .arg(carregamentos)
                .arg(pendentes)
                .arg(NotasPorCarregamento)
                .arg(notas));
        banco.db.Execute(QStringLiteral("vacuum analyze"));
    }

    // Opens the list as the screen does; its time in ms and its rows.
    double abre(int situacao, int &linhas)
    {
        kv::FiltroCarregamentosEf filtro;
        filtro.empresa = 1;
        filtro.situacao = situacao;
        QVariantList valores;
        TQuery lista;
        lista.SetDatabase(&banco.db);
        const auto t0 = std::chrono::steady_clock::now();
        kv::AbreComValores(lista, kv::SQLCarregamentosEfetivacao(filtro, valores), valores);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        linhas = lista.RecordCount();
        return ms;
    }
};

std::unique_ptr<Base> grande, pequena;
double mediaGrande = 0, mediaPequena = 0, mediaTudo = 0;
int linhasGrande = 0, linhasPequena = 0, linhasTudo = 0;

void BM_ListaCarregamentos(benchmark::State &state)
{
    if (!grande) {
        pequena = std::make_unique<Base>(QStringLiteral("kv_ef_pequena"), 200);
        grande = std::make_unique<Base>(QStringLiteral("kv_ef_grande"), 20000);
    }
    std::vector<double> tGrande, tPequena, tTudo;
    for (auto _ : state) {
        tPequena.push_back(pequena->abre(0, linhasPequena));
        tGrande.push_back(grande->abre(0, linhasGrande));
        tTudo.push_back(grande->abre(2, linhasTudo));
    }
    mediaGrande = kv::bench::mediana(tGrande);
    mediaPequena = kv::bench::mediana(tPequena);
    mediaTudo = kv::bench::mediana(tTudo);
    state.counters["ms_grande"] = mediaGrande;
    state.counters["ms_pequena"] = mediaPequena;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_ListaCarregamentos)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int resultado = kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("Pending loadings list, a million invoices against ten thousand: %.2f (median %.0f ms, %d "
                        "loadings, against %.0f ms, %d loadings; goal under 2000 ms); every situation over the "
                        "large one: %.0f ms, %d loadings\n",
                        mediaGrande / mediaPequena, mediaGrande, linhasGrande, mediaPequena, linhasPequena, mediaTudo,
                        linhasTudo);
    });
    grande.reset();
    pequena.reset();
    return resultado;
}
