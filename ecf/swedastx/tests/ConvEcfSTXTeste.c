/* A stand-in for the Sweda maker's library as the SwedaSTX driver calls it,
 * for the driver's tests: the six entry points record every call as
 * "name(arg|arg|...)" on a line and answer 1, unless a test set another
 * result for the n-th call of one of them. The calls that are given a path
 * with a folder write a small file there (the mirror, the reproduction,
 * MF.BIN) unless a test asked for no files. A test may also have a routine
 * of its own run when the connection is opened. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define KV_EXPORT __attribute__((visibility("default")))

static char chamadas[65536];
static char falhaNome[128];
static int falhaChamada = 0;
static int falhaResultado = 1;
static int contagem = 0;
static int semArquivo = 0;
static void (*aoAbrir)(void) = 0;

static void registra(const char *nome, int n, ...)
{
    va_list ap;
    size_t usado = strlen(chamadas);
    snprintf(chamadas + usado, sizeof chamadas - usado, "%s(", nome);
    va_start(ap, n);
    for (int i = 0; i < n; ++i) {
        const char *a = va_arg(ap, const char *);
        usado = strlen(chamadas);
        snprintf(chamadas + usado, sizeof chamadas - usado, "%s%s", i ? "|" : "", a ? a : "<null>");
    }
    va_end(ap);
    usado = strlen(chamadas);
    snprintf(chamadas + usado, sizeof chamadas - usado, ")\n");
}

static int resultado(const char *nome)
{
    if (strcmp(nome, falhaNome) != 0)
        return 1;
    ++contagem;
    return contagem == falhaChamada ? falhaResultado : 1;
}

static void escreve(const char *caminho)
{
    FILE *f;
    if (semArquivo || !caminho || !strchr(caminho, '/'))
        return;
    f = fopen(caminho, "w");
    if (f) {
        fputs("memoria de teste\n", f);
        fclose(f);
    }
}

KV_EXPORT void kvSTXTeste_Limpa(void)
{
    chamadas[0] = 0;
    falhaNome[0] = 0;
    falhaChamada = 0;
    falhaResultado = 1;
    contagem = 0;
    semArquivo = 0;
    aoAbrir = 0;
}

KV_EXPORT const char *kvSTXTeste_Chamadas(void) { return chamadas; }

/* The `chamada`-th call of `nome` answers `r`. */
KV_EXPORT void kvSTXTeste_Falha(const char *nome, int chamada, int r)
{
    snprintf(falhaNome, sizeof falhaNome, "%s", nome);
    falhaChamada = chamada;
    falhaResultado = r;
    contagem = 0;
}

KV_EXPORT void kvSTXTeste_SemArquivo(int sem) { semArquivo = sem; }

KV_EXPORT void kvSTXTeste_AoAbrir(void (*rotina)(void)) { aoAbrir = rotina; }

KV_EXPORT int ECF_AbreConnectC(int zero, const char *pasta)
{
    char n[16];
    snprintf(n, sizeof n, "%d", zero);
    registra("ECF_AbreConnectC", 2, n, pasta);
    if (aoAbrir)
        aoAbrir();
    return resultado("ECF_AbreConnectC");
}

KV_EXPORT int ECF_DownloadMFD(const char *arquivo, const char *tipo, const char *inicio, const char *fim,
                              const char *usuario)
{
    int r;
    registra("ECF_DownloadMFD", 5, arquivo, tipo, inicio, fim, usuario);
    r = resultado("ECF_DownloadMFD");
    if (r == 1)
        escreve(arquivo);
    return r;
}

KV_EXPORT int ECF_GeraRegistrosCAT52MFD(const char *memoria, const char *dia)
{
    registra("ECF_GeraRegistrosCAT52MFD", 2, memoria, dia);
    return resultado("ECF_GeraRegistrosCAT52MFD");
}

KV_EXPORT int ECF_DownloadMF(const char *arquivo)
{
    int r;
    registra("ECF_DownloadMF", 1, arquivo);
    r = resultado("ECF_DownloadMF");
    if (r == 1)
        escreve(arquivo);
    return r;
}

KV_EXPORT int ECF_ReproduzirMemoriaFiscalMFD(const char *tipo, const char *inicio, const char *fim,
                                             const char *arquivo, const char *memoria)
{
    int r;
    registra("ECF_ReproduzirMemoriaFiscalMFD", 5, tipo, inicio, fim, arquivo, memoria);
    r = resultado("ECF_ReproduzirMemoriaFiscalMFD");
    if (r == 1)
        escreve(arquivo);
    return r;
}

KV_EXPORT int ECF_FechaPortaSerial(void)
{
    registra("ECF_FechaPortaSerial", 0);
    return 1;
}
