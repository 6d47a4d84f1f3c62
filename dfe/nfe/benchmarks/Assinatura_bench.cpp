// Signs 1,000 typical 20-item invoices written by TNFeXmlWriter with the
// facade (text in, signed text out: canonical form, digests, RSA signature)
// against the bare RSA signature of the same key over a SignedInfo-sized
// text, measured in the same run. Reports both rates and their ratio
// (signed invoices per second / raw signatures per second): the share of
// the time that goes to the XML work around the RSA operation.

#include "../tests/ApoioNFeTeste.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int notas = 1000;
constexpr int itensPorNota = 20;

QString notaTipica(int numero)
{
    TNFe n;
    nfeteste::preencherBase(n);
    n.ide.nNF = numero;
    n.ide.cNF = 10000000 + numero;
    for (int i = 1; i <= itensPorNota; ++i) {
        TDetCollectionItem &item = nfeteste::novoItem(n, QStringLiteral("P%1").arg(i), "3", 12.5, "37.50");
        item.prod.xProd = QStringLiteral("Parafuso sextavado de aço inox número %1").arg(i);
    }
    nfeteste::somarTotais(n);
    nfeteste::novoPagamento(n, fpDinheiro, "750.00");
    TNFeXmlWriter w(&n);
    w.GerarXml();
    return w.Document()->GetXml();
}

double segundosProcessador()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

EVP_PKEY *chaveDaFolha()
{
    FILE *f = std::fopen(certteste::chaveFolha().toLocal8Bit().constData(), "r");
    EVP_PKEY *chave = f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr;
    if (f)
        std::fclose(f);
    return chave;
}

void BM_AssinaturaNFe(benchmark::State &state)
{
    nfeteste::fixarFusoHorario();

    std::vector<QString> textos;
    textos.reserve(notas);
    for (int i = 1; i <= notas; ++i)
        textos.push_back(notaTipica(i));

    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(certteste::empresa().pfx);
    ssl.SetSenha(certteste::senha());
    ssl.GarantirCertificadoCarregado();

    // A canonical SignedInfo is about this long.
    const QByteArray signedInfo(620, 'x');
    EVP_PKEY *chave = chaveDaFolha();
    if (!chave) {
        state.SkipWithError("chave de teste não lida");
        return;
    }

    // Both run in turns of a few signatures and are timed on the thread's
    // own processor clock, so that other work on a busy machine weighs on
    // neither side more than on the other.
    constexpr int vez = 50;
    double segundosNotas = 0;
    double segundosRSA = 0;
    for (auto _ : state) {
        for (int inicio = 0; inicio < notas; inicio += vez) {
            const double t0 = segundosProcessador();
            for (int i = inicio; i < inicio + vez; ++i)
                benchmark::DoNotOptimize(
                    ssl.Assinar(textos[static_cast<std::size_t>(i)], QStringLiteral("NFe"), QStringLiteral("infNFe"))
                        .size());
            const double t1 = segundosProcessador();
            for (int i = inicio; i < inicio + vez; ++i) {
                unsigned char assinatura[512];
                size_t tamanho = sizeof assinatura;
                EVP_MD_CTX *ctx = EVP_MD_CTX_new();
                EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave);
                EVP_DigestSign(ctx, assinatura, &tamanho,
                               reinterpret_cast<const unsigned char *>(signedInfo.constData()),
                               static_cast<size_t>(signedInfo.size()));
                EVP_MD_CTX_free(ctx);
                benchmark::DoNotOptimize(assinatura[0]);
            }
            const double t2 = segundosProcessador();
            segundosNotas += t1 - t0;
            segundosRSA += t2 - t1;
        }
    }
    EVP_PKEY_free(chave);

    const double total = static_cast<double>(state.iterations()) * notas;
    const double notasPorSegundo = total / segundosNotas;
    const double rsaPorSegundo = total / segundosRSA;
    state.counters["notas_assinadas_por_s"] = notasPorSegundo;
    state.counters["rsa_puro_por_s"] = rsaPorSegundo;
    state.counters["razao_notas_sobre_rsa"] = notasPorSegundo / rsaPorSegundo;
}

BENCHMARK(BM_AssinaturaNFe)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

// The test certificates are made with the openssl command, which needs the
// application object for its process handling.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
