// The supplier NF-e captured into an entry from a purchase order on the
// screen (checks, quantities met, the entry calculated from the order, the
// note's copy, the comparison, the HTML report) for a note of 300 items
// against one of 30, in the same run. The ratio of the medians is printed at
// the end; near 10 means no per-item work grows with the note (the report
// is shown in batches, not once per fragment).
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them.
#include "core/benchmarks/ApoioBench.h"

#include "core/Privilegios.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/tests/ApoioXMLEntrada.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Itens = 300;

struct Base {
    kv::bench::BancoBench banco{QStringLiteral("kv_captura_xml_pedido"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    QTemporaryDir pasta;
    QString pequeno, grande;

    Base()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("bench");
        kv::DireitosRotinaAtual = [] { return kv::DireitosRotina{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")}; };
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parsit, parcnpjcpf, parmuncod) values (10, 'MATRIZ', 'A', '11222333000181', 1),
  (20, 'ALIMENTOS SA', 'A', '12345678000195', 1), (101, 'OPERADOR', 'A', '', 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into forn (forparcod, fortccod) values (20, 1);
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into marcas (marcascod, marcasdes) values (1, 'GERAL');
insert into seg (segcod, segdes) values (1, 'GERAL') on conflict do nothing;
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'DESPESAS', '2');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values (2, '2.01', 'COMPRAS', 3, 'A');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfcpr, opnfcv, opnfcped,
                  opnfsit) values (13, 'COMPRA XML', 'E', 'CO', 'GC', 'NF', 2, 'S', 'S', 'N', 'A');
insert into cfop_reverso values (10, 20, 5102, 1102);
insert into cst_reverso (cstrevempparcod, cstrevforparcod, cstrevcstcod, cstrevcstreverso) values (10, 20, '01', '50');
insert into pro (procod, prodes, promarcascod, prosegcod, proncm) select g, 'PRODUTO ' || g, 1, 1, '10063021'
  from generate_series(1, %1) g;
insert into est (estprocod, estempparcod) select g, 10 from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr)
  select 1000 + g, g, 'P', 'CAIXA', 'CX', 1, 'S' from generate_series(1, %1) g;
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn)
  select 10, g, 20, 1, 'C-' || g from generate_series(1, %1) g;
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pctipofrete, pcvt, pcvt_prcontabil) values
  (500, 10, 'AA', 20, 13, 'C', 100 * %1, 100 * %1);
insert into pci (pcipccod, pcipcempparcod, pciprocod, pciuvessegcod, pciuveun, pciuvemult, pciqtde, pciprcompra,
                 pcialiqicms, pci_valor_vbcicms) select 500, 10, g, 1000 + g, 'CX', 1, 10, 100, 18, 100
  from generate_series(1, %1) g;
analyze;
)")
                             .arg(Itens));
        pequeno = nota(30, QStringLiteral("pequena.xml"));
        grande = nota(Itens, QStringLiteral("grande.xml"));
    }
    ~Base()
    {
        TControleTransacao::DefineDatabase(nullptr);
        kv::DireitosRotinaAtual = {};
    }
    QString nota(int itens, const QString &nome) const { return kv::test::NotaDeItens(itens).Grava(pasta, nome); }

    // One capture into a new entry from the order; its time in milliseconds.
    double captura(const QString &arquivo)
    {
        TFormNFPedCompra f;
        f.show();
        f.EscolhePedido(500, 10);
        kv::ModalScript script;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = f.CapturaArquivo(arquivo);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!ok || f.QueryNFI.RecordCount() == 0)
            std::fprintf(stderr, "the note was not captured\n");
        f.QueryNF.Cancel();
        return ms;
    }
};

double mediaPequena = 0, mediaGrande = 0;

void BM_CapturaXMLPedido300Contra30(benchmark::State &state)
{
    for (auto _ : state) {
        Base base;
        base.captura(base.pequeno); // warms the connection and the server's plans
        std::vector<double> pequenas, grandes;
        for (int i = 0; i < 3; ++i) {
            pequenas.push_back(base.captura(base.pequeno));
            grandes.push_back(base.captura(base.grande));
        }
        mediaPequena = kv::bench::mediana(pequenas);
        mediaGrande = kv::bench::mediana(grandes);
    }
    state.counters["ms_30"] = mediaPequena;
    state.counters["ms_300"] = mediaGrande;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_CapturaXMLPedido300Contra30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The capture of a 300-item supplier NF-e against a 30-item one: %.2f (median %.0f ms against "
                        "%.0f ms; expected near 10)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
