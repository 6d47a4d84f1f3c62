// Saving a counter order of 200 lines in a company that holds 50,000 open
// order lines, against the same statements sent raw through the data layer
// in the same run: the save's transaction (customer locked, credit checked
// again, the stock rows of the order's products locked, every line served
// against stock and the sales restrictions, header and lines written, the
// freight spread by the server, the reservations recounted) and the counter
// loading's transaction. The ratio of the medians is printed at the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/counter_order/GravacaoBalcao.h"

#include <QVariantList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int LinhasAbertas = 50000;
constexpr int Produtos = 200;
constexpr int Pedido = 900001;

struct BaseBalcao {
    kv::bench::BancoBench banco{QStringLiteral("kv_gravabalcao"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    BaseBalcao()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) values (10, 'MATRIZ', 'A'), (7, 'VENDEDOR', 'A'), (101, 'OPERADOR', 'A');
insert into emp (empparcod) values (10);
insert into rca (rcaparcod) values (7);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp) values (4, '30 DIAS', 30, 'S');
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax) values (2, 'BOLETO', 'BO', 1, 60);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (1, 'VENDA', 'G', 'NF', 'S', 'A', 'VE', 1);
alter table par disable trigger user; alter table pv disable trigger user; alter table pvi disable trigger user;
insert into par (parcod, pardes, parsit) select 1000 + g, 'CLIENTE ' || g, 'A' from generate_series(1, 500) g;
insert into cli (cliparcod, clilim, clibloqauto) select 1000 + g, 100000000, 'N' from generate_series(1, 500) g;
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, %2) g;
insert into uve (uvecod, uveprocod, uvetipo, uvemult) select 10000 + g, g, 'P', 1 from generate_series(1, %2) g;
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont) select 10, g, 1000000, 0, 0
  from generate_series(1, %2) g;
insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, restrvendadias)
  select 10, g, 10000 + g, 1000000, 30 from generate_series(1, %2, 2) g;
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod,
                pvtccod, pvvltotal, pvvltotalate, pvvlfrete, pvcadhorario)
  select 10, g, g, 'AA', 'APROVADO', 'BL', 1001 + g % 500, 7, 1, 4, 2, 50, 50, 0, now() - (g % 60) * interval '1 day'
  from generate_series(1, %1 / 5) g;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar,
                 pviuvemult, pvivlven, pvivltotal)
  select 10, 1 + (g - 1) / 5, 1 + (g - 1) % 5, 1 + g % %2, 10001 + g % %2, 1, 1, 1, 1, 10, 10
  from generate_series(1, %1) g;
alter table par enable trigger user; alter table pv enable trigger user; alter table pvi enable trigger user;
)")
                             .arg(LinhasAbertas)
                             .arg(Produtos));
        banco.db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                                        "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, "
                                        "pvcadhorario) values (10, %1, %1, 'AA', 'DIGITANDO', 'BL', 1050, 7, 1, 4, 2, "
                                        "15, now());"
                                        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                        "pviqtde, pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) select 10, %1, g, "
                                        "g, 10000 + g, 3, 2, 2, 1, 5 from generate_series(1, %2) g;")
                             .arg(Pedido)
                             .arg(Produtos));
        for (const char *tabela : {"pv", "pvi", "est", "restrvenda", "cli", "par", "car"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~BaseBalcao()
    {
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // The order and its loading back as they were before a save.
    void desfaz()
    {
        banco.db.Execute(QStringLiteral("update pv set pvsit = 'DIGITANDO', pvsta = 'AA', pvcarcod = null where pvcod = "
                                        "%1; delete from car;")
                             .arg(Pedido));
    }

    // The counter's save as its screen runs it, its writes standing for the
    // screen's datasets, then the loading.
    void grava()
    {
        kv::GravacaoPedido g;
        g.pedido = Pedido;
        g.empresa = 10;
        g.cliente = 1050;
        g.rca = 7;
        g.alvo = QStringLiteral("AA");
        g.verificaValorMinimo = false;
        g.marcaBloqueioAutomatico = false;
        g.credito = {Pedido, 10, 1050, 7, 4, 2, g.alvo, QStringLiteral("G"), kv::Decimal(Produtos * 15), {}};
        g.atendimento.pedido = Pedido;
        g.atendimento.empresa = 10;
        g.atendimento.cliente = 1050;
        g.atendimento.tipoOperacao = QStringLiteral("G");
        g.atendimento.statusCarregado = QStringLiteral("AA");
        g.atendimento.alvo = QStringLiteral("AA");
        g.atendimento.frete = kv::Decimal(15);
        g.atendimento.atendidoSoZeraOrcamento = true;
        for (int i = 1; i <= Produtos; ++i) {
            kv::ItemAtendimento item;
            item.sequencia = i;
            item.produto = i;
            item.embalagem = 10000 + i;
            item.quantidade = kv::Decimal(3);
            item.atendida = kv::Decimal(2);
            item.carregada = kv::Decimal(2);
            item.valorVenda = kv::Decimal(5);
            g.itens.push_back(item);
        }
        kv::PassosGravacao passos;
        passos.aplica = [](const kv::GravacaoPedido &gravacao) {
            for (const kv::ItemAtendimento &i : gravacao.itens)
                ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric), pviqtdeatecar = cast(:1 "
                                          "as numeric), pvivltotal = cast(:2 as numeric) where pvipvempparcod = :3 "
                                          "and pvipvcod = :4 and pviseq = :5"),
                           QVariantList{i.atendida.toVariant(), i.carregada.toVariant(), i.valorTotal.toVariant(),
                                        gravacao.empresa, gravacao.pedido, i.sequencia});
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1 where pvempparcod = :2 and pvcod = :3"),
                       QVariantList{gravacao.status, gravacao.situacao, gravacao.empresa, gravacao.pedido});
        };
        static const int dono = 0;
        kv::GravaPedido(g, passos, &dono);
        kv::CriaCarregamentoBalcao(Pedido, 10, QStringLiteral("BL"), QStringLiteral("AA"));
    }

    // The same statements sent raw: one text per statement, no dataset, no
    // rule between them.
    void cru()
    {
        TDatabase &db = banco.db;
        const QString p = QString::number(Pedido);
        db.Execute(QStringLiteral("begin"));
        db.Execute(QStringLiteral("select cliparcod from cli where cliparcod = 1050 for update"));
        db.Execute(QStringLiteral("select pvsta from pv where pvcod = %1 for update").arg(p));
        db.Execute(QStringLiteral("select coalesce(sum(pvvltotalate),0) from pv where pvempparcod = 10 and pvcliparcod "
                                  "= 1050 and pvsta in ('AA','FN','MT','MP','AB')"));
        db.Execute(QStringLiteral("select estprocod from est where estempparcod = 10 and estprocod in (select pviprocod "
                                  "from pvi where pvipvcod = %1) order by estprocod for update")
                       .arg(p));
        for (int i = 1; i <= Produtos; ++i) {
            db.Execute(QStringLiteral(R"(select trunc((estqtde - estqtderes) / uvemult), pviqtdeate, restrvendaqtde,
  (select coalesce(sum(pviqtde),0) from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod
    where pvempparcod = 10 and pvcliparcod = 1050 and pviprocod = %1 and pviuvecod = %2
      and pvsta not in ('EX','AP') and pvcadhorario::date >= current_date - 30)
from est join uve on uvecod = %2 join pvi on pvipvcod = %3 and pviseq = %1
left join restrvenda on restrvendaempparcod = 10 and restrvendaprocod = %1 and restrvendauvecod = %2
where estempparcod = 10 and estprocod = %1)")
                           .arg(i)
                           .arg(10000 + i)
                           .arg(p));
            db.Execute(QStringLiteral("update pvi set pviqtdeate = 3 where pvipvempparcod = 10 and pvipvcod = %1 and "
                                      "pviseq = %2")
                           .arg(p)
                           .arg(i));
            db.Execute(QStringLiteral("update pvi set pviqtdeate = 2, pviqtdeatecar = 2, pvivltotal = 10 where "
                                      "pvipvempparcod = 10 and pvipvcod = %1 and pviseq = %2")
                           .arg(p)
                           .arg(i));
        }
        db.Execute(QStringLiteral("update pv set pvsta = 'AA', pvsit = 'APROVADO' where pvempparcod = 10 and pvcod = %1")
                       .arg(p));
        db.Execute(QStringLiteral("select f_ratear_frete_pedido(%1)").arg(p));
        db.Execute(QStringLiteral("commit"));
        db.Execute(QStringLiteral("begin"));
        db.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('car.carnum'), 10)"));
        db.Execute(QStringLiteral("select max(carnum) from car where carempparcod = 10"));
        db.Execute(QStringLiteral("select pvcarcod from pv where pvcod = %1 and pvempparcod = 10 for update").arg(p));
        db.Execute(QStringLiteral("insert into car (carcod, carempparcod, carnum, carsta) values "
                                  "(nextval('car_carcod_seq'), 10, 1, 'MT')"));
        db.Execute(QStringLiteral("update pv set pvcarcod = currval('car_carcod_seq') where pvcod = %1").arg(p));
        db.Execute(QStringLiteral("commit"));
    }
};

double medianaSave = 0, medianaCru = 0;

void BM_GravaPedidoBalcao200ItensContraCru(benchmark::State &state)
{
    std::vector<double> tSave, tCru;
    {
        BaseBalcao base;
        for (auto _ : state) {
            base.desfaz();
            const auto t0 = std::chrono::steady_clock::now();
            base.cru();
            const auto t1 = std::chrono::steady_clock::now();
            base.desfaz();
            const auto t2 = std::chrono::steady_clock::now();
            base.grava();
            const auto t3 = std::chrono::steady_clock::now();
            tCru.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tSave.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        }
    }
    medianaCru = kv::bench::mediana(tCru);
    medianaSave = kv::bench::mediana(tSave);
    state.counters["ms_save"] = medianaSave;
    state.counters["ms_raw"] = medianaCru;
    state.counters["ratio"] = medianaCru > 0 ? medianaSave / medianaCru : 0;
}

BENCHMARK(BM_GravaPedidoBalcao200ItensContraCru)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaCru > 0)
            std::printf("Counter order save of 200 lines with 50,000 open order lines in the company, against the same "
                        "statements sent raw: %.2f (median %.1f ms against %.1f ms)\n",
                        medianaSave / medianaCru, medianaSave, medianaCru);
    });
}
