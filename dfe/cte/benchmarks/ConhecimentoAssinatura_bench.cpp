// Generates, signs and validates 50 CT-e, each carrying 100 NF-e keys, as
// the component does before a batch is sent, and reports the time per
// document next to the time of one bare RSA-SHA1 signature with the same
// key, measured in the same run: the ratio is what the document work adds
// to the signature itself. Until every group writer is built the generated
// documents are not yet complete, so their schema validation fails; it is
// timed all the same and the count of valid documents is reported.

#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double agora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_ConhecimentoGerarAssinarValidar(benchmark::State &state)
{
    QTemporaryDir pasta;
    cte::TRURoCTe componente;
    cte::TConfiguracoesCTe *conf = componente.GetConfiguracoes();
    conf->Arquivos()->SetPathSalvar(pasta.path());
    conf->Arquivos()->SetPathSchemas(kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400_RTC")));
    conf->Arquivos()->Salvar = false;
    const QString servicos = pasta.path() + QStringLiteral("/servicos.ini");
    QFile f(servicos);
    f.open(QIODevice::WriteOnly);
    f.write("[CTe_SP_H]\nURL-QRCode=https://sp.local/qrcode\n");
    f.close();
    conf->Arquivos()->SetIniServicos(servicos);
    conf->Geral()->SetSSLCryptLib(cryOpenSSL);
    conf->Geral()->SetSSLXmlSignLib(xsLibXml2);
    conf->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
    conf->Certificados()->SetSenha(certteste::senha());

    constexpr int documentos = 50;
    constexpr int assinaturasBrutas = 200;
    double segundosDocumentos = 0;
    double segundosAssinatura = 0;
    int validos = 0;
    for (auto _ : state) {
        componente.Conhecimentos().Clear();
        for (int i = 0; i < documentos; ++i) {
            cte::Conhecimento &item = componente.Conhecimentos().Add();
            cteescrita::preencherCTe(item.CTe());
            item.CTe().ide.nCT = i + 1;
            for (int n = 0; n < 100; ++n)
                item.CTe().infCTeNorm.infDoc.infNFe.New()->chave =
                    QStringLiteral("3524031144477700016155001%1100000456").arg(n, 9, 10, QLatin1Char('0'));
        }
        const double t0 = agora();
        for (int i = 0; i < documentos; ++i) {
            cte::Conhecimento &item = componente.Conhecimentos()[i];
            item.Assinar();
            try {
                item.Validar();
                ++validos;
            } catch (const std::exception &) {
            }
        }
        segundosDocumentos += agora() - t0;

        const QString chave = componente.Conhecimentos()[0].NumID();
        const double t1 = agora();
        for (int i = 0; i < assinaturasBrutas; ++i)
            benchmark::DoNotOptimize(componente.SSL()->CalcHash(chave + QString::number(i), dgstSHA1, fshBase64, true));
        segundosAssinatura += agora() - t1;
    }
    const double porDocumento = segundosDocumentos / (documentos * static_cast<double>(state.iterations()));
    const double porAssinatura = segundosAssinatura / (assinaturasBrutas * static_cast<double>(state.iterations()));
    state.counters["ms_por_documento"] = porDocumento * 1000.0;
    state.counters["ms_por_assinatura_bruta"] = porAssinatura * 1000.0;
    state.counters["razao_documento_sobre_assinatura"] = porDocumento / porAssinatura;
    state.counters["documentos_validos"] = validos;
}

BENCHMARK(BM_ConhecimentoGerarAssinarValidar)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
