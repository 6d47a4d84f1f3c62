// The supplier NF-e read into a new goods entry on the screen (every check,
// the report box, the entry filled) for a note of 300 items against one of
// 30, in the same run. The ratio of the medians is printed at the end; near
// 10 means no per-item work grows with the note (the report box is laid out
// once, not per line).
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them.
#include "core/benchmarks/ApoioBench.h"

#include "core/Privilegios.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/tests/ApoioXMLEntrada.h"

#include <QFileDialog>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The size of the large note and the number of products seeded with packing unit, stock row and
// supplier code 'C-' || g.
constexpr int Itens = 300;

// Builds the database and writes the two note files once; each importa then opens a fresh form
// against them.
struct Base {
    kv::bench::BancoBench banco{QStringLiteral("kv_importacao_xml"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    QTemporaryDir pasta;
    // Paths of the 30-item and Itens-item note files, kept for the life of pasta.
    QString pequeno, grande;

    Base()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("bench");
        // Grants "S" for all three rights of the current routine, so the form's checks let the
        // import through; cleared in the destructor.
        kv::DireitosRotinaAtual = [] { return kv::DireitosRotina{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")}; };
        // Registered before any form is created, and cleared in the destructor before banco goes.
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parsit, parcnpjcpf, parmuncod) values (10, 'MATRIZ', 'A', '11222333000181', 1),
  (20, 'ALIMENTOS SA', 'A', '12345678000195', 1), (101, 'OPERADOR', 'A', '', 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into forn (forparcod, fortccod) values (20, 1);
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into marcas (marcascod, marcasdes) values (1, 'GERAL');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'DESPESAS', '2');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values (2, '2.01', 'COMPRAS', 3, 'A');
insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_ativo) values (5, '1', 'COMPRAS', 1, 'S');
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_nat,
                          cstpiscofins_cstcompra, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values
  ('01', 1, 'TRIBUTAVEL', 'S', '50', null, null), ('50', 1, 'CREDITO', 'E', null, 1.65, 7.60);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfnaovalidanfentrada, opnfpiscofins)
  values (13, 'COMPRA XML', 'E', 'CO', 'GC', 'NF', 2, 5, 'S', 'S', 'N', 'T', 'A', 'N', 'S', 'N');
insert into cfop_reverso values (10, 20, 5102, 1102);
insert into pro (procod, prodes, promarcascod, proncm) select g, 'PRODUTO ' || g, 1, '10063021' from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr)
  select 1000 + g, g, 'P', 'CAIXA', 'CX', 1, 'S' from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, estcstpiscofinscod) select g, 10, '01' from generate_series(1, %1) g;
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn)
  select 10, g, 20, 1, 'C-' || g from generate_series(1, %1) g;
analyze;
)")
                             .arg(Itens));
        // Written after the script has run, so the files are built only once the database rows
        // exist.
        pequeno = nota(30, QStringLiteral("pequena.xml"));
        grande = nota(Itens, QStringLiteral("grande.xml"));
    }
    // Restores both globals, so later code sees neither the destroyed database nor the granted
    // rights.
    ~Base()
    {
        TControleTransacao::DefineDatabase(nullptr);
        kv::DireitosRotinaAtual = {};
    }
    QString nota(int itens, const QString &nome) const { return kv::test::NotaDeItens(itens).Grava(pasta, nome); }

    // One import into a new entry; its time in milliseconds.
    double importa(const QString &arquivo)
    {
        // A new form per import: a new record is opened, and operation 13 is set and its rules
        // applied before the capture, outside the timed span.
        TFormNF f;
        f.show();
        f.tbNovo->Click();
        f.QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetAsInteger(13);
        f.AplicaRegrasOperacao();
        // Queued before the capture because bbCapturarXMLClick opens the dialogs itself. The step
        // treats the first dialog as a QFileDialog, points it at the note's folder and file, and
        // accepts it.
        kv::ModalScript script;
        script.call([arquivo](QDialog &d) {
            auto &dialogo = static_cast<QFileDialog &>(d);
            dialogo.setDirectory(QFileInfo(arquivo).path());
            dialogo.selectFile(arquivo);
            d.done(QDialog::Accepted);
        });
        script.result(1);
        // Only the capture is timed: reading the file, every check, the report box and filling the
        // entry.
        const auto t0 = std::chrono::steady_clock::now();
        f.bbCapturarXMLClick(nullptr);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // A note with no items read is reported on stderr, but its time still counts in the
        // median.
        if (f.QueryNFI.RecordCount() == 0)
            std::fprintf(stderr, "the note was not imported\n");
        // The filled entry is discarded unsaved, so each import starts again from a new record.
        f.QueryNF.Cancel();
        return ms;
    }
};

double mediaPequena = 0, mediaGrande = 0;

void BM_ImportacaoXML300Contra30(benchmark::State &state)
{
    for (auto _ : state) {
        // One database per run, with both note files written before any timing.
        Base base;
        base.importa(base.pequeno); // warms the connection and the server's plans
        std::vector<double> pequenas, grandes;
        // Small and large imports alternate so any drift over the run falls on both medians.
        for (int i = 0; i < 3; ++i) {
            pequenas.push_back(base.importa(base.pequeno));
            grandes.push_back(base.importa(base.grande));
        }
        mediaPequena = kv::bench::mediana(pequenas);
        mediaGrande = kv::bench::mediana(grandes);
    }
    state.counters["ms_30"] = mediaPequena;
    state.counters["ms_300"] = mediaGrande;
    // A zero small median yields 0 rather than a division by zero.
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

// The body runs once; the counters carry the medians and their ratio.
BENCHMARK(BM_ImportacaoXML300Contra30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The line is printed only when the benchmark ran and set mediaPequena.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The import of a 300-item supplier NF-e against a 30-item one: %.2f (median %.0f ms against "
                        "%.0f ms; expected near 10)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
