// The items page of the order entry screen: applying the 200th item of an
// order (checks, writing, totals and the write of order and items) and an
// order discount spread over 200 items, each against applying the first
// item of an empty order in the same run. The ratios are printed at the end.
//
// The order is a telemarketing order of one customer whose book prices 200
// products, each with one packaging and a tax rule.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/TotaisPV.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int Produtos = 200;

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_itenspv_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    // These three are built from references to the queries and to each other, so they must stay
    // declared after QueryPV and QueryPVI; members are built in declaration order.
    kv::PedidoPV pedido{QueryPV, QueryPVI};
    kv::TotaisPV totais{pedido};
    kv::EntradaItemPV entrada{pedido, totais};

    Fixture()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 1;
        // Points the transaction control at this run's database; the destructor clears it, and
        // because members die after the destructor body, the pointer is gone before banco drops
        // the database.
        TControleTransacao::DefineDatabase(&banco.db);
        // %1 is Produtos, so pro, uve, est and preco get one row per product, codes 1 to 200, with
        // uvecod equal to procod, which aplica relies on. Order 900 of company 10 is the one the
        // query parameters open.
        banco.db.Execute(QStringLiteral(R"(
select setval('uve_uvecod_seq', 100000);
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parmuncod) values (10, 'EMPRESA', 1), (50, 'CLIENTE', 1), (60, 'VENDEDOR', 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'LIVRO', 'SP', 10);
insert into conf (confempparcod, conflpcod) values (10, 5) on conflict (confempparcod) do update set conflpcod = 5;
insert into cli (cliparcod, climuncodent) values (50, 1);
insert into rca (rcaparcod) values (60);
insert into plpg (plpgcod, plpgdes) values (1, '30 DIAS');
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
insert into gt (gtcod, gtdes, gtaliqicms, gtstiva, gtstaliqicms) values (20, 'ST', 18, 40, 18);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'SP', '10063021', 20);
insert into pro (procod, prodes, promarcascod, proncm) select g, 'PRODUTO ' || g, 1, '10063021'
  from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesobruto, uvedispven)
  select g, g, 'P', 'CAIXA', 'CX', 12, 12, 6, 'S' from generate_series(1, %1) g;
insert into est (estempparcod, estprocod, estqtde, estdispven, estcstpiscofinscod, estaliqipi)
  select 10, g, 12000, 'S', '01', 10 from generate_series(1, %1) g;
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc) select 5, g, 1 + g / 100.0, 10
  from generate_series(1, %1) g;
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvrcaparcod, pvcliparcod, pvplpgcod, pvtccod, pvvldesc, pvvlfrete,
                pvvlseguro, pvvltotal, pvvltotalate, pvvltotalatecar, pvmetrocubico)
  values (10, 900, 'AB', 'TL', 60, 50, 1, 1, 0, 0, 0, 0, 0, 0, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)")
                             .arg(Produtos));
        // Statistics refreshed after the bulk inserts, so the planner sees the real row counts.
        for (const char *tabela : {"pro", "uve", "est", "preco"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));

        QueryPV.SetDatabase(&banco.db);
        QueryPV.SQL.SetText(QStringLiteral("select pv.*, 0 as descpvcod from pv where pvcod = :0 and pvempparcod = :1"));
        QueryPV.SetCachedUpdates(true);
        kv::DefineAtualizacao(UsPV, QStringLiteral("pv"),
                              {QStringLiteral("pvvldesc"), QStringLiteral("pvvltotal"), QStringLiteral("pvvltotalate"),
                               QStringLiteral("pvvltotalatecar"), QStringLiteral("pvmetrocubico")},
                              {QStringLiteral("pvcod")});
        QueryPV.SetUpdateObject(&UsPV);
        QueryPVI.SetDatabase(&banco.db);
        entrada.ConfiguraItens(QueryPVI, UsPVI);
        // Both queries take order 900 and company 10 as their first two parameters, matching
        // CodigoEmpresa and the order inserted above.
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Params[0].SetAsInteger(900);
            q->Params[1].SetAsInteger(10);
        }
        pedido.Config.Canal = QStringLiteral("TL");
        pedido.Config.LivroPreco = 5;
        pedido.Config.TipoEstoque = QStringLiteral("G");
    }
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }

    // The order with its first `itens` products as items, opened for typing.
    void pedidoCom(int itens)
    {
        // Deletes every item and inserts items 1 to itens, item g being one box of product g. With
        // itens 0, generate_series(1, 0) is empty and the order starts with no items.
        banco.db.Execute(QStringLiteral("delete from pvi; insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                        "pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, "
                                        "pvidescflex) select 10, 900, g, g, g, 1, 1, 1, 12, 12, 12, 10 "
                                        "from generate_series(1, %1) g;")
                             .arg(itens));
        // Reopened so the queries hold the rows just written rather than those of the last
        // iteration.
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Close();
            q->Open();
        }
        // The header is put in edit before the totals are computed, so the totals can be written
        // into it.
        QueryPV.Edit();
        totais.TotalizaItens();
    }

    // Milliseconds of applying one box of the product as a typed item.
    double aplica(int produto)
    {
        // The timing covers clearing the entry, reading the product and applying it. A refused
        // item is only reported, and its time still goes into the median.
        const auto t0 = std::chrono::steady_clock::now();
        entrada.LimpaEntrada();
        entrada.Entrada.ProCod = QString::number(produto);
        entrada.Entrada.UVECod = QString::number(produto);
        entrada.EditProCodExit();
        if (!entrada.AplicaItem())
            std::fprintf(stderr, "the item %d was refused\n", produto);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    double desconto()
    {
        const auto t0 = std::chrono::steady_clock::now();
        // Enter, new value, then Exit, in the order the field would see them: entering, typing 3
        // %, leaving. The spread over the items happens inside these calls.
        totais.EditTotalPercDescEnter();
        pedido.Totais.TotalPercDesc = QStringLiteral("3");
        totais.EditTotalPercDescExit();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

// The fixture is built on the first call and shared by every iteration, so the database is seeded
// once per run.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

double primeiro = 0, ducentesimo = 0, rateio = 0;

void BM_ItemEDescontoContraPrimeiroItem(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<double> tPrimeiro, tUltimo, tRateio;
    for (auto _ : state) {
        // The baseline: product 1 applied to an order with no items.
        f.pedidoCom(0);
        tPrimeiro.push_back(f.aplica(1));
        // 199 items, then product 200, which none of them holds, becomes the 200th item.
        f.pedidoCom(Produtos - 1);
        tUltimo.push_back(f.aplica(Produtos));
        // The discount runs on the order just left with 200 items.
        tRateio.push_back(f.desconto());
    }
    primeiro = kv::bench::mediana(tPrimeiro);
    ducentesimo = kv::bench::mediana(tUltimo);
    rateio = kv::bench::mediana(tRateio);
    state.counters["ms_1st"] = primeiro;
    state.counters["ms_200th"] = ducentesimo;
    state.counters["ms_discount"] = rateio;
    // A zero first-item median leaves the ratios at 0 instead of dividing by zero.
    state.counters["ratio_200th"] = primeiro > 0 ? ducentesimo / primeiro : 0;
    state.counters["ratio_discount"] = primeiro > 0 ? rateio / primeiro : 0;
}

BENCHMARK(BM_ItemEDescontoContraPrimeiroItem)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Printed after the benchmarks; if the benchmark never ran, primeiro stays 0 and nothing is
    // printed.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (primeiro > 0)
            std::printf("Applying the %dth item against the first: %.2f (%.1f ms against %.1f ms); an order "
                        "discount over %d items against the first item: %.2f (%.1f ms)\n",
                        Produtos, ducentesimo / primeiro, ducentesimo, primeiro, Produtos, rateio / primeiro,
                        rateio);
    });
}
