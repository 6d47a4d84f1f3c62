// The import of a carrier's spreadsheet of 5,000 freight bills against one
// of 500, in the same run: the XLSX file read within its bounds and every
// row inserted in one transaction. The ratio of the medians is printed at
// the end; near 10 means no per-row work grows with the sheet.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "purchasing/freight/PlanilhaConhecimentos.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Base {
    kv::bench::BancoBench banco{QStringLiteral("kv_importa_fretes"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    QTemporaryDir pasta;

    Base()
    {
        CodigoEmpresa = 10;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parsit, parcnpjcpf, parmuncod) values (10, 'MATRIZ', 'A', '11222333000181', 1),
  (21, 'TRANSPORTADORA', 'A', '24680135000103', 2), (30, 'CLIENTE', 'A', '11444777000161', 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into forn (forparcod, fortforcod) values (21, 'TR');
analyze;
)"));
    }
    ~Base() { TControleTransacao::DefineDatabase(nullptr); }

    QString planilha(int linhas)
    {
        const QString caminho = pasta.filePath(QStringLiteral("fretes-%1.xlsx").arg(linhas));
        if (QFile::exists(caminho))
            return caminho;
        lxw_workbook *livro = workbook_new(QFile::encodeName(caminho).constData());
        lxw_worksheet *f = workbook_add_worksheet(livro, nullptr);
        worksheet_write_string(f, 0, 0, "SEQ", nullptr);
        for (int i = 1; i <= linhas; ++i) {
            const lxw_row_t r = lxw_row_t(i);
            worksheet_write_number(f, r, 0, i, nullptr);
            worksheet_write_number(f, r, 3, i, nullptr);
            worksheet_write_string(f, r, 4, "10/11/2025", nullptr);
            worksheet_write_string(f, r, 8, "11444777000161", nullptr);
            worksheet_write_string(f, r, 14, i % 2 ? "CIF" : "FOB", nullptr);
            worksheet_write_number(f, r, 19, 100 + i % 50, nullptr);
            worksheet_write_number(f, r, 21, 100 + i % 50, nullptr);
            worksheet_write_number(f, r, 22, i % 3 ? 12 : 0, nullptr);
            worksheet_write_number(f, r, 23, 12, nullptr);
        }
        workbook_close(livro);
        return caminho;
    }

    // Reads and imports the sheet; its time in milliseconds.
    double importa(int linhas)
    {
        const QString arquivo = planilha(linhas);
        kv::DadosImportacaoConhecimentos d;
        d.empresa = 10;
        d.fornecedor = 21;
        d.data = QDate(2025, 11, 15);
        const auto t0 = std::chrono::steady_clock::now();
        kv::ImportaConhecimentos(*kv::LePlanilha(arquivo), d);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

double mediaPequena = 0, mediaGrande = 0;

void BM_ImportacaoConhecimentos5000Contra500(benchmark::State &state)
{
    for (auto _ : state) {
        Base base;
        base.importa(500); // warms the connection and the server's plans
        std::vector<double> pequenas, grandes;
        for (int i = 0; i < 3; ++i) {
            pequenas.push_back(base.importa(500));
            grandes.push_back(base.importa(5000));
        }
        mediaPequena = kv::bench::mediana(pequenas);
        mediaGrande = kv::bench::mediana(grandes);
    }
    state.counters["ms_500"] = mediaPequena;
    state.counters["ms_5000"] = mediaGrande;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_ImportacaoConhecimentos5000Contra500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The import of 5,000 freight bills against 500: %.2f (median %.0f ms against %.0f ms; "
                        "expected near 10)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
