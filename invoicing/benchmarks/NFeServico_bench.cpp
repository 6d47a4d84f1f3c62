// 100 service invoices of two services each, each built from the database
// into its NF-e, generated, signed and validated against the official
// schema, as Gerar XML does before saving. Printed: the median time per
// note of the whole, next to the median of its signing alone, measured on
// the same notes in the same run, and their ratio (whole over signing): how
// much the building and the validation add to the signature, which no
// caller can avoid. The validation's share is printed beside.
//
// Needs a running cluster with the schema's template database: KV_PGHOST,
// KV_PGPORT and KV_TEMPLATE_DB as the test command sets them. One database
// is created for the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#define TNotifyEvent TNotifyEventDFe
#include "invoicing/tests/ApoioNFeServico.h"
#undef TNotifyEvent

#include "core/PastaPrograma.h"
#include "core/Sessao.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Notas = 100;

// The fixture of the tests, then 99 copies of service invoice 900, numbered
// on from 901.
void preenche(TDatabase &db, const QString &pastaXml)
{
    db.Execute(QStringLiteral("insert into par (parcod, pardes) values (10, 'Empresa');"
                              "insert into conf (confempparcod, conf_nfe_uf, conf_cert_num_serie, conf_dir_arq_xml) "
                              "values (10, 'SP', '0A1B2C3D', '%1')")
                   .arg(pastaXml));
    db.Execute(QString::fromUtf8(nfeservteste::kNotaServico));
    db.Execute(QStringLiteral(R"(
insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servtccod, servvltotal, servtipofrete,
  servtranspcod, servveicod, servdtemi, servnfnum, servnfserie, servcadhorario, servobs)
  select 900 + g, servempparcod, servsta, servcliparcod, servopnfcod, servtccod, servvltotal, servtipofrete,
  servtranspcod, servveicod, servdtemi, 901 + g, servnfserie, servcadhorario, servobs
  from serv, generate_series(1, %1) g where servcod = 900;
insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal, serviobs, servicfopcod,
  servicstpiscofinscod, servibasecalc, servialiqissqn, servivlissqn, servialiqpis, servivlpis, servialiqcofins,
  servivlcofins, servivlpautapis, servivlpautacofins)
  select serviservempparcod, 900 + g, serviproservcod, serviqtde, servivltotal, serviobs, servicfopcod,
  servicstpiscofinscod, servibasecalc, servialiqissqn, servivlissqn, servialiqpis, servivlpis, servialiqcofins,
  servivlcofins, servivlpautapis, servivlpautacofins from servi, generate_series(1, %1) g where serviservcod = 900;
insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod, nfeservnfnum, nfeservnfserie)
  select 900 + g, 10, 50, 901 + g, '1' from generate_series(1, %1) g;
insert into cpr (cprcod, cprempparcod, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprservcod)
  select 1 + g, 10, 50, 50, 901 + g, '1', 900 + g from generate_series(1, %1) g;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta)
  select 1 + g, 10, p, date '2026-03-05' + 30 * p, 50, 72, 'A' from generate_series(1, %1) g, generate_series(1, 2) p;
)")
                   .arg(Notas - 1));
    for (const char *tabela : {"serv", "servi", "nfeserv", "cpr", "cprpg", "par", "cli", "mun"})
        db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(tabela));
}

double mediaNota = 0;
double mediaAssinatura = 0;
double mediaValidacao = 0;

void BM_CemNotasDeServico(benchmark::State &state)
{
    nfeteste::fixarFusoHorario();
    QTemporaryDir programa, certificados, xml;
    kv::DefinePastaPrograma(programa.path());
    QFile::copy(certteste::empresa().pfx, certificados.filePath(QStringLiteral("empresa.pfx")));
    qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(certificados.path()));
    kv::bench::BancoBench banco(QStringLiteral("kv_nfeserv_bench"), qEnvironmentVariable("KV_TEMPLATE_DB"));
    preenche(banco.db, xml.path());
    CodigoEmpresa = 10;

    TServicoPVServNFe servico;
    servico.DMRuroNFE().PastaSchemas = nfeteste::pastaSchemas();
    servico.ConfiguraComponente();
    TRURoNFe &nfe = servico.DMRuroNFE().RURoNFe1;
    nfe.Configuracoes()->Certificados()->SetSenha(certteste::senha());
    // Signing only: the saving of each file is not what is measured.
    nfe.Configuracoes()->Geral()->Salvar = false;
    TNotasFiscais &notas = nfe.NotasFiscais();

    std::vector<double> porNota, assinatura, validacao;
    for (auto _ : state) {
        double total = 0, assinando = 0, validando = 0;
        for (int i = 0; i < Notas; ++i) {
            servico.Codigo = 900 + i;
            QElapsedTimer t;
            t.start();
            servico.GeraNFe();
            notas.GerarNFe();
            const qint64 antes = t.nsecsElapsed();
            notas.Assinar();
            const qint64 depois = t.nsecsElapsed();
            notas.Validar();
            total += t.nsecsElapsed() / 1e6;
            assinando += (depois - antes) / 1e6;
            validando += (t.nsecsElapsed() - depois) / 1e6;
        }
        porNota.push_back(total / Notas);
        assinatura.push_back(assinando / Notas);
        validacao.push_back(validando / Notas);
    }
    mediaNota = kv::bench::mediana(porNota);
    mediaAssinatura = kv::bench::mediana(assinatura);
    mediaValidacao = kv::bench::mediana(validacao);
    state.counters["ms_nota"] = mediaNota;
    state.counters["ms_assinatura"] = mediaAssinatura;
    state.counters["ratio"] = mediaAssinatura > 0 ? mediaNota / mediaAssinatura : 0;
    CodigoEmpresa = 0;
    kv::DefinePastaPrograma(QString());
}

BENCHMARK(BM_CemNotasDeServico)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaAssinatura > 0)
            std::printf("Service notes built, signed and validated: %.2f ms per note against %.2f ms of signing "
                        "alone, ratio %.2f (validation %.2f ms of the note)\n",
                        mediaNota, mediaAssinatura, mediaNota / mediaAssinatura, mediaValidacao);
    });
}
