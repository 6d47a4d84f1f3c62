// The save of an order of the order entry screen with the recount of its
// reservations, in a company of 100,000 products against one of 1,000, in
// the same run: the recount reads the products the order held and holds,
// not the catalogue, so the two should cost about the same. Each company
// holds 5,000 open orders of two lines over its products; the order saved
// has ten lines. The ratio of the medians is printed at the end.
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

#include <cstdio>

namespace {

constexpr int EmpresaPequena = 10;
constexpr int EmpresaGrande = 20;
constexpr int ProdutosPequena = 1000;
constexpr int ProdutosGrande = 100000;
constexpr int Abertos = 5000;
constexpr int Linhas = 10;
constexpr int Pedido = 900000;

struct BaseReserva {
    kv::bench::BancoBench banco{QStringLiteral("kv_reservapv"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    BaseReserva()
    {
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) values (10, 'PEQUENA', 'A'), (20, 'GRANDE', 'A'), (7, 'VENDEDOR', 'A'),
  (1050, 'CLIENTE', 'A');
insert into emp (empparcod) values (10), (20);
insert into rca (rcaparcod) values (7);
insert into cli (cliparcod, clilim, clibloqauto) values (1050, 100000000, 'N');
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp) values (4, '30 DIAS', 30, 'S');
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax) values (2, 'BOLETO', 'BO', 1, 60);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (1, 'VENDA', 'G', 'NF', 'S', 'A', 'VE', 1);
alter table pro disable trigger user; alter table uve disable trigger user; alter table est disable trigger user;
alter table pv disable trigger user; alter table pvi disable trigger user;
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, %2) g;
insert into uve (uvecod, uveprocod, uvetipo, uvemult) select 1000000 + g, g, 'P', 1 from generate_series(1, %2) g;
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont)
  select 10, g, 1000000, 0, 0 from generate_series(1, %1) g
  union all select 20, g, 1000000, 0, 0 from generate_series(1, %2) g;
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod,
                pvvltotal, pvvltotalate, pvvlfrete, pvcadhorario)
  select e.e, e.e * 1000000 + g, g, 'AA', 'APROVADO', 1050, 7, 1, 4, 2, 10, 10, 0, now()
  from generate_series(1, %3) g, (values (10), (20)) e(e);
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar,
                 pviuvemult, pvivlven, pvivltotal)
  select e.e, e.e * 1000000 + g, s, p, 1000000 + p, 1, 1, 1, 1, 5, 5
  from generate_series(1, %3) g, (values (10, %1), (20, %2)) e(e, n), generate_series(1, 2) s,
       lateral (select 1 + (g * 7 + s * 3331) % e.n as p) x;
alter table pro enable trigger user; alter table uve enable trigger user; alter table est enable trigger user;
alter table pv enable trigger user; alter table pvi enable trigger user;
)")
                             .arg(ProdutosPequena)
                             .arg(ProdutosGrande)
                             .arg(Abertos));
        for (const int empresa : {EmpresaPequena, EmpresaGrande})
            banco.db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcliparcod, "
                                            "pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvlfrete, pvcadhorario) "
                                            "values (%1, %2, %2, 'AB', 'DIGITANDO', 1050, 7, 1, 4, 2, 0, now());"
                                            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                            "pviqtde, pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) select %1, %2, "
                                            "g, g, 1000000 + g, 3, 2, 2, 1, 5 from generate_series(1, %3) g;"
                                            "select f_tratar_reserva(%1)")
                                 .arg(empresa)
                                 .arg(Pedido + empresa)
                                 .arg(Linhas));
        for (const char *tabela : {"pro", "uve", "est", "pv", "pvi", "cli", "par"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~BaseReserva()
    {
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // One save of the order of the company, alternately served 2 and 3 of
    // each line, so that every save moves its reservations.
    void grava(int empresa, int vez)
    {
        CodigoEmpresa = empresa;
        const int pedido = Pedido + empresa;
        const kv::Decimal servida(vez % 2 == 0 ? 3 : 2);
        kv::GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = empresa;
        g.cliente = 1050;
        g.rca = 7;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        g.credito = {pedido, empresa, 1050, 7, 4, 2, g.alvo, QStringLiteral("G"), kv::Decimal(Linhas * 15), {}};
        g.atendimento.pedido = pedido;
        g.atendimento.empresa = empresa;
        g.atendimento.cliente = 1050;
        g.atendimento.tipoOperacao = QStringLiteral("G");
        // Stored blocked and saved approved: served again from nothing (the
        // screen's part leaves the stored status as it is).
        g.atendimento.statusCarregado = QStringLiteral("AB");
        g.atendimento.alvo = QStringLiteral("AA");
        for (int i = 1; i <= Linhas; ++i) {
            kv::ItemAtendimento item;
            item.sequencia = i;
            item.produto = i;
            item.embalagem = 1000000 + i;
            item.quantidade = servida;
            item.valorVenda = kv::Decimal(5);
            g.itens.push_back(item);
        }
        kv::PassosGravacao passos;
        passos.aplica = [](const kv::GravacaoPedido &gravacao) {
            for (const kv::ItemAtendimento &i : gravacao.itens)
                ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric) where pvipvempparcod = :1 "
                                          "and pvipvcod = :2 and pviseq = :3"),
                           QVariantList{i.atendida.toVariant(), gravacao.empresa, gravacao.pedido, i.sequencia});
        };
        static const int dono = 0;
        kv::GravaPedido(g, passos, &dono);
    }
};

double medianaPequena = 0, medianaGrande = 0;

void BM_GravaPedidoCemMilContraMilProdutos(benchmark::State &state)
{
    BaseReserva base;
    int vez = 0;
    const kv::bench::Turnos t = kv::bench::medeEmTurnos(
        state, [&] { base.grava(EmpresaPequena, vez); }, [&] { base.grava(EmpresaGrande, vez++); });
    medianaPequena = t.primeiro;
    medianaGrande = t.segundo;
    state.counters["ms_1000"] = medianaPequena;
    state.counters["ms_100000"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
}

BENCHMARK(BM_GravaPedidoCemMilContraMilProdutos)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Order save with its reservations recounted, 100,000 products in the company against 1,000: "
                        "%.2f (median %.1f ms against %.1f ms; goal at most 2)\n",
                        medianaGrande / medianaPequena, medianaGrande, medianaPequena);
    });
}
