// The counter notes built from the invoice tables over a register of
// 200,000 partners of whom 150,000 are customers, against the same on 2,000
// partners (1,500 customers) measured in the same run: one invoice of 50
// items, and ten such invoices. Printed for each: the median time of the
// notes' statement (opened and read to its last row) and of the whole
// build, and the statement's ratio large over small; the goal is under 2,
// which holds only when the recipient's partner and customer rows are
// reached through their keys' indexes.
//
// Needs a running cluster with the schema's template database: KV_PGHOST,
// KV_PGPORT and KV_TEMPLATE_DB as the test command sets them. Two databases
// are created for the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/issuing/TDMNFe.h"
#include "dfe/nfe/issuing/tests/CadastrosNota.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QElapsedTimer>
#include <QList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Itens = 50;
constexpr int Notas = 10;
constexpr int Repeticoes = 15;

// Company 10 selling from São Paulo with the registers of the building tests;
// partners 1001 onwards, the first three quarters of them customers
// delivered in Campinas; ten invoices of 50 items each to customers spread
// over the register, each with its nfe row and a receivable of two
// instalments.
void preenche(TDatabase &db, int parceiros)
{
    const int clientes = parceiros / 4 * 3;
    db.Execute(QStringLiteral(
        R"(insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod, pardddfone,
  parfone) values (10, 'Kelvora Distribuição Ltda', 'KELVORA', '11222333000181', '110.042.490.114', 'Rua das Flores',
  'Centro', '01001-000', 1, '11', '33334444'))"));
    db.Execute(emissaoteste::CadastrosNota(Itens));
    db.Execute(QStringLiteral(R"(
insert into conf (confempparcod, conf_nfe_uf, conf_mostra_desc_itens_nfe, conf_nfe_ordem_default,
  conf_nfe_cof_ref_prod, conf_danfe_lay) values (10, 'SP', 'N', 0, 0, 1);
insert into emp (empparcod, emp_crt) values (10, 3);
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod, pardddfone, parfone)
  select 1000 + g, 'Parceiro ' || g, 'FANTASIA ' || g, lpad(g::text, 14, '0'), '', 'Rua ' || g, 'Bairro',
  '13010-000', 1, '19', '32325555' from generate_series(1, %1) g;
insert into cli (cliparcod, climuncodent, cli_ie_ent) select 1000 + g, 2, '' from generate_series(1, %2) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfdtsai, nfhrsai,
  nfvl, nftipofrete, nftranspcod, nfmotparcod, nfveicod, nfpvcod, nfplpgcod, nfcarcod, nfobs, nfpesobruto,
  nfpesoliq, nfnumvol, nftccod)
  select n, 10, 1000 + n * (%2 / (%4 + 1)), 500 + n, '1', 5, 'P', '2026-03-05', '2026-03-05', '10:30:00',
  %3 * 20, 'C', 30, 31, 1, 100, 2, 33, 'Entregar pela manhã', 12.5, 11, 4, 1 from generate_series(1, %4) n;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, nfivlunit, nfivl,
  nfivldesc, nficstcod, nficstpiscofinscod, nfibcicms, nfialiqicms, nfivlicms, nfivlpis, nfialiqpis, nfivlcofins,
  nfialiqcofins, nfivlipi, nfivloutrasdesp, nfivlfrete)
  select n, g, 1000 + g, 10, 5102, 'CX', 2, 10, 20, 0, '000', '01', 20, 18, 3.6, 0.33, 1.65, 1.52, 7.6, 0, 0, 0
  from generate_series(1, %4) n, generate_series(1, %3) g;
insert into nfe (nfenfcod) select n from generate_series(1, %4) n;
insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie)
  select nfcod, 10, nfparcod, nfnum, '1' from nf;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod)
  select cprcod, 10, p, date '2026-03-05' + 30 * p, %3 * 10, 1 from cpr, generate_series(1, 2) p;
)")
                   .arg(parceiros)
                   .arg(clientes)
                   .arg(Itens)
                   .arg(Notas));
    // One statement each: a vacuum runs outside any transaction.
    for (const char *tabela : {"par", "cli", "mun", "nf", "nfi", "nfe", "pro", "est", "uve", "cpr", "cprpg"})
        db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(tabela));
}

struct Base {
    explicit Base(int parceiros)
        : banco(QStringLiteral("kv_nfe_bench_%1").arg(parceiros), qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        preenche(banco.db, parceiros);
    }
    kv::bench::BancoBench banco;
};

// The caller's invoice list of the receipt screen, the first `notas`
// invoices marked.
std::unique_ptr<TQuery> lista(int notas)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabase(vuzov);
    q->SQL.SetText(QStringLiteral(
        R"(select case when nfcod <= :0 then 'X' else ' ' end as "check",
nfnum||'-'||nfserie as nfnum, nfcod
from nf where nfempparcod = 10 order by nfcod)"));
    q->Params[0].SetAsInteger(notas);
    q->SetCachedUpdates(true);
    q->Open();
    return q;
}

// The invoice codes the build would list for those invoices.
QList<int> identidades(int notas)
{
    QList<int> r;
    auto q = lista(notas);
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            r << q->FieldByName(QStringLiteral("nfcod"))->AsInteger();
    return r;
}

struct Medida {
    std::vector<double> sql, montagem;
    int linhas = 0;
    int notas = 0;
};

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// One pass on one base: the statement opened and read, then the whole build.
void passo(Base &base, TDMNFe &dm, const QList<int> &chaves, int notas, Medida &m)
{
    vuzov = &base.banco.db;
    QElapsedTimer t;
    t.start();
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(dm.MontaSQL(chaves));
    for (qsizetype i = 0; i < chaves.size(); ++i)
        q.Params[int(i)].SetAsInteger(chaves[i]);
    q.Params[int(chaves.size())].SetAsInteger(CodigoEmpresa);
    q.Open();
    int linhas = 0;
    for (; !q.Eof(); q.Next())
        ++linhas;
    m.sql.push_back(ms(t));
    m.linhas = linhas;

    auto l = lista(notas);
    t.restart();
    dm.MontaNotas(l.get(), 0, false, QDateTime(), QString());
    m.montagem.push_back(ms(t));
    m.notas = dm.RURoNFe1.NotasFiscais().Count();
}

// Both bases, built once for the run.
struct Bases {
    Bases() { CodigoEmpresa = 10; }
    Base pequena{2000};
    Base grande{200000};
};

Bases &bases()
{
    static Bases b;
    return b;
}

Medida umaPequena, umaGrande, dezPequena, dezGrande;

// Both bases in turn per iteration, each first every other time, so that the
// load of the machine weighs on both alike; a first pass of each warms its
// caches and is not counted.
void mede(benchmark::State &state, int notas, Medida &mp, Medida &mg)
{
    Base &pequena = bases().pequena;
    Base &grande = bases().grande;
    vuzov = &pequena.banco.db;
    TDMNFe dmp;
    const QList<int> chavesp = identidades(notas);
    vuzov = &grande.banco.db;
    TDMNFe dmg;
    const QList<int> chavesg = identidades(notas);
    passo(pequena, dmp, chavesp, notas, mp);
    passo(grande, dmg, chavesg, notas, mg);
    mp = Medida();
    mg = Medida();
    bool pequenaPrimeiro = true;
    for (auto _ : state) {
        if (pequenaPrimeiro) {
            passo(pequena, dmp, chavesp, notas, mp);
            passo(grande, dmg, chavesg, notas, mg);
        } else {
            passo(grande, dmg, chavesg, notas, mg);
            passo(pequena, dmp, chavesp, notas, mp);
        }
        pequenaPrimeiro = !pequenaPrimeiro;
    }
    vuzov = nullptr;
    const double sqlp = kv::bench::mediana(mp.sql);
    const double sqlg = kv::bench::mediana(mg.sql);
    state.counters["ms_2k"] = sqlp;
    state.counters["ms_200k"] = sqlg;
    state.counters["ratio"] = sqlp > 0 ? sqlg / sqlp : 0;
}

void imprime(const char *caso, const Medida &pequena, const Medida &grande)
{
    const double sqlp = kv::bench::mediana(pequena.sql);
    const double sqlg = kv::bench::mediana(grande.sql);
    if (sqlp <= 0)
        return;
    std::printf("%s: statement %.2f ms on 200,000 partners against %.2f ms on 2,000, ratio %.2f (goal: under 2); "
                "whole build %.2f ms against %.2f ms; %d rows, %d notes\n",
                caso, sqlg, sqlp, sqlg / sqlp, kv::bench::mediana(grande.montagem),
                kv::bench::mediana(pequena.montagem), grande.linhas, grande.notas);
}

void BM_UmaNotaDe50Itens(benchmark::State &state)
{
    mede(state, 1, umaPequena, umaGrande);
}

void BM_DezNotasDe50Itens(benchmark::State &state)
{
    mede(state, Notas, dezPequena, dezGrande);
}

BENCHMARK(BM_UmaNotaDe50Itens)->Iterations(Repeticoes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DezNotasDe50Itens)->Iterations(Repeticoes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        imprime("One invoice of 50 items", umaPequena, umaGrande);
        imprime("Ten invoices of 50 items", dezPequena, dezGrande);
    });
}
