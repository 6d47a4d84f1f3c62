// Saving an order of 200 lines against saving an order of one line, in the
// same run, in a company that holds 20,000 open orders: the save's
// transaction (customer locked, credit checked again, every line served
// against stock and the sales restrictions, header and lines written, the
// freight spread by the server, the reservations of the order's products
// recounted). The ratio of the medians is printed at the end; what matters is
// that a line costs the same however many orders the company holds.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/pv/GravacaoPedido.h"

#include <QVariantList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Abertos = 20000;
constexpr int Produtos = 200;
constexpr int PedidoGrande = 900001;
constexpr int PedidoPequeno = 900002;

struct BaseGravacao {
    kv::bench::BancoBench banco{QStringLiteral("kv_gravapv"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    BaseGravacao()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) values (10, 'MATRIZ', 'A'), (7, 'VENDEDOR', 'A');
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
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod,
                pvvltotal, pvvltotalate, pvvlfrete, pvcadhorario)
  select 10, g, g, 'AA', 'APROVADO', 1001 + g % 500, 7, 1, 4, 2, 10, 10, 0, now() - (g % 60) * interval '1 day'
  from generate_series(1, %1) g;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar,
                 pviuvemult, pvivlven, pvivltotal)
  select 10, g, 1, 1 + g % %2, 10001 + g % %2, 1, 1, 1, 1, 10, 10 from generate_series(1, %1) g;
alter table par enable trigger user; alter table pv enable trigger user; alter table pvi enable trigger user;
)")
                             .arg(Abertos)
                             .arg(Produtos));
        for (const int pedido : {PedidoGrande, PedidoPequeno}) {
            const int linhas = pedido == PedidoGrande ? Produtos : 1;
            banco.db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcliparcod, "
                                            "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, pvcadhorario) "
                                            "values (10, %1, %1, 'AA', 'DIGITANDO', 1050, 7, 1, 4, 2, 15, now());"
                                            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                            "pviqtde, pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) select 10, %1, "
                                            "g, g, 10000 + g, 3, 2, 2, 1, 5 from generate_series(1, %2) g;")
                                 .arg(pedido)
                                 .arg(linhas));
        }
        for (const char *tabela : {"pv", "pvi", "est", "restrvenda", "cli", "par"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~BaseGravacao()
    {
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // One save of the order as the screen runs it, its writes standing for
    // the screen's datasets.
    void grava(int pedido, int linhas)
    {
        kv::GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = 10;
        g.cliente = 1050;
        g.rca = 7;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        g.credito = {pedido, 10, 1050, 7, 4, 2, g.alvo, QStringLiteral("G"), kv::Decimal(linhas * 15), {}};
        g.atendimento.pedido = pedido;
        g.atendimento.empresa = 10;
        g.atendimento.cliente = 1050;
        g.atendimento.tipoOperacao = QStringLiteral("G");
        g.atendimento.statusCarregado = QStringLiteral("AA");
        g.atendimento.alvo = QStringLiteral("AA");
        g.atendimento.frete = kv::Decimal(15);
        for (int i = 1; i <= linhas; ++i) {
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
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1, pvvltotal = cast(:2 as numeric), "
                                      "pvvltotalate = cast(:3 as numeric), pvvltotalatecar = cast(:4 as numeric) "
                                      "where pvempparcod = :5 and pvcod = :6"),
                       QVariantList{gravacao.status, gravacao.situacao, gravacao.totais.pedido.toVariant(),
                                    gravacao.totais.atendido.toVariant(), gravacao.totais.carregado.toVariant(),
                                    gravacao.empresa, gravacao.pedido});
        };
        static const int dono = 0;
        kv::GravaPedido(g, passos, &dono);
    }
};

double medianaGrande = 0, medianaPequena = 0;

void BM_GravaPedido200ItensContraUm(benchmark::State &state)
{
    std::vector<double> tGrande, tPequeno;
    {
        BaseGravacao base;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            base.grava(PedidoPequeno, 1);
            const auto t1 = std::chrono::steady_clock::now();
            base.grava(PedidoGrande, Produtos);
            const auto t2 = std::chrono::steady_clock::now();
            tPequeno.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tGrande.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    medianaPequena = kv::bench::mediana(tPequeno);
    medianaGrande = kv::bench::mediana(tGrande);
    state.counters["ms_1"] = medianaPequena;
    state.counters["ms_200"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
}

BENCHMARK(BM_GravaPedido200ItensContraUm)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Order save with 20,000 open orders in the company, 200 lines against 1 line: %.2f (median "
                        "%.1f ms against %.1f ms)\n",
                        medianaGrande / medianaPequena, medianaGrande, medianaPequena);
    });
}
