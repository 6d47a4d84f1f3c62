/* A stand-in for the Sweda maker's library, for the driver's tests: the five
 * entry points take text arguments and answer 1 unless a test set another
 * result for one of them; every call is recorded as "name(arg|arg|...)" on a
 * line, and the opening of the port also notes whether the settings file
 * SWC.INI lay beside the library. The download calls write a small file at
 * the path they are given (the MFD file, MF.BIN) unless a test asked for no
 * file. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define KV_EXPORT __attribute__((visibility("default")))

static char chamadas[65536];
static char falhaNome[128];
static int falhaResultado = 1;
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

static int resultado(const char *nome) { return strcmp(nome, falhaNome) == 0 ? falhaResultado : 1; }

static void escreve(const char *caminho)
{
    FILE *f;
    if (semArquivo)
        return;
    f = fopen(caminho, "w");
    if (f) {
        fputs("memoria de teste\n", f);
        fclose(f);
    }
}

KV_EXPORT void kvSwedaTeste_Limpa(void)
{
    chamadas[0] = 0;
    falhaNome[0] = 0;
    falhaResultado = 1;
    semArquivo = 0;
    aoAbrir = 0;
}
KV_EXPORT void kvSwedaTeste_Falha(const char *nome, int codigo)
{
    snprintf(falhaNome, sizeof falhaNome, "%s", nome);
    falhaResultado = codigo;
}
KV_EXPORT void kvSwedaTeste_SemArquivo(int sem) { semArquivo = sem; }
KV_EXPORT void kvSwedaTeste_AoAbrir(void (*f)(void)) { aoAbrir = f; }
KV_EXPORT const char *kvSwedaTeste_Chamadas(void) { return chamadas; }

KV_EXPORT int ECF_AbrePortaSerial(void)
{
    Dl_info info;
    char ini[2048];
    const char *barra;
    registra("ECF_AbrePortaSerial", 0);
    if (dladdr((void *)&ECF_AbrePortaSerial, &info) && info.dli_fname) {
        barra = strrchr(info.dli_fname, '/');
        snprintf(ini, sizeof ini, "%.*sSWC.INI", barra ? (int)(barra - info.dli_fname + 1) : 0, info.dli_fname);
        if (access(ini, F_OK) == 0)
            registra("SWC.INI presente", 0);
    }
    if (aoAbrir)
        aoAbrir();
    return resultado("ECF_AbrePortaSerial");
}
KV_EXPORT int ECF_FechaPortaSerial(void)
{
    registra("ECF_FechaPortaSerial", 0);
    return resultado("ECF_FechaPortaSerial");
}
KV_EXPORT int ECF_DownloadMFD(const char *arquivo, const char *tipo, const char *inicio, const char *fim,
                              const char *usuario)
{
    registra("ECF_DownloadMFD", 5, arquivo, tipo, inicio, fim, usuario);
    if (resultado("ECF_DownloadMFD") == 1)
        escreve(arquivo);
    return resultado("ECF_DownloadMFD");
}
KV_EXPORT int ECF_DownloadMF(const char *arquivo)
{
    registra("ECF_DownloadMF", 1, arquivo);
    if (resultado("ECF_DownloadMF") == 1)
        escreve(arquivo);
    return resultado("ECF_DownloadMF");
}
KV_EXPORT int ECF_ReproduzirMemoriaFiscalMFD(const char *tipo, const char *inicio, const char *fim, const char *arquivo,
                                             const char *arquivoMF)
{
    registra("ECF_ReproduzirMemoriaFiscalMFD", 5, tipo, inicio, fim, arquivo, arquivoMF);
    if (resultado("ECF_ReproduzirMemoriaFiscalMFD") == 1)
        escreve(arquivo);
    return resultado("ECF_ReproduzirMemoriaFiscalMFD");
}
