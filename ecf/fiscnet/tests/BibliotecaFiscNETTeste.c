/* A stand-in for the makers' memory libraries of the FiscNET printers, for
 * the driver's tests: one library with every entry point of the three
 * groups, copied under each maker's file name. Every call is recorded as
 * "name(arg|arg|...)" on a line; the Elgin entry points answer 1 and the
 * others 0 unless a test set another result for the next calls of one of
 * them. A successful call that is given an output file writes a small file
 * there. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Gives each exported entry point default visibility, so it stays visible to the dynamic loader
   even when the library is built with hidden visibility by default. */
#define KV_EXPORT __attribute__((visibility("default")))

/* The call log is one NUL-terminated string that gets one line per call. Every append is bounded
   by the space left, so once it is full, later calls are cut short instead of overrunning it.
   kvFNTeste_Limpa empties it. */
static char chamadas[65536];
/* Only one forced result is pending at a time. A new kvFNTeste_Falha replaces the previous one,
   and only calls whose name matches exactly use it up. */
static char falhaNome[128];
static int falhaVezes = 0;
static int falhaResultado = 0;

/* `n` is the number of string arguments that follow; a NULL argument is logged as "<null>". For
   example, registra("X", 2, "a", NULL) appends "X(a|<null>)\n". */
static void registra(const char *nome, int n, ...)
{
    va_list ap;
    /* The end of the log is measured again before each append, because each snprintf moves it. */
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

/* If a forced result is pending for this exact name, it uses up one of the remaining calls and
   returns that result. Otherwise it returns `sucesso`, which is the entry point's own success
   code. */
static int resultado(const char *nome, int sucesso)
{
    if (falhaVezes > 0 && strcmp(nome, falhaNome) == 0) {
        --falhaVezes;
        return falhaResultado;
    }
    return sucesso;
}

/* A null or empty path writes nothing, and a file that cannot be opened is ignored without error. */
static void escreve(const char *caminho)
{
    FILE *f;
    if (!caminho || !*caminho)
        return;
    f = fopen(caminho, "w");
    if (f) {
        fputs("memoria de teste\n", f);
        fclose(f);
    }
}

KV_EXPORT void kvFNTeste_Limpa(void)
{
    /* Only the count is reset. The old name and result stay stored but have no effect while
       falhaVezes is zero. */
    chamadas[0] = 0;
    falhaVezes = 0;
}

KV_EXPORT const char *kvFNTeste_Chamadas(void) { return chamadas; }

/* The next `vezes` calls of `nome` answer `r` (and write no file). */
KV_EXPORT void kvFNTeste_Falha(const char *nome, int r, int vezes)
{
    /* The name is copied, truncated to 127 characters. */
    snprintf(falhaNome, sizeof falhaNome, "%s", nome);
    falhaResultado = r;
    falhaVezes = vezes;
}

/* DLLG2_Gerador.dll */
#define GERADOR(nome)                                                                                          \
    KV_EXPORT int nome(const char *porta, const char *modelo, const char *arquivo, const char *ini,         \
                       const char *fim)                                                                    \
    {                                                                                                      \
        int r = resultado(#nome, 0);                                                                       \
        registra(#nome, 5, porta, modelo, arquivo, ini, fim);                                              \
        if (r == 0)                                                                                        \
            escreve(arquivo);                                                                              \
        return r;                                                                                          \
    }
/* In this group, 0 means success. The result is fixed before the call is logged, so a forced
   failure is still recorded, and the output file is written only when the result is 0. */
GERADOR(Gera_AtoCotepe1704_Periodo_MFD)
GERADOR(Gera_AtoCotepe1704_Periodo_MF)
GERADOR(Gera_PAF)

/* Elgin.dll */
KV_EXPORT int Elgin_AbrePortaSerial(void)
{
    /* No file is involved, so a forced result here only changes the return value. */
    registra("Elgin_AbrePortaSerial", 0);
    return resultado("Elgin_AbrePortaSerial", 1);
}

KV_EXPORT int Elgin_FechaPortaSerial(void)
{
    /* Never consults the forced result, so closing the port always answers 1. */
    registra("Elgin_FechaPortaSerial", 0);
    return 1;
}

KV_EXPORT int Elgin_DownloadMFD(const char *arquivo, const char *tipo, const char *ini, const char *fim,
                                const char *usuario)
{
    /* In this group, 1 means success, the opposite of the generator and reading groups. */
    int r = resultado("Elgin_DownloadMFD", 1);
    registra("Elgin_DownloadMFD", 5, arquivo, tipo, ini, fim, usuario);
    if (r == 1)
        escreve(arquivo);
    return r;
}

KV_EXPORT int Elgin_FormatoDadosMFD(const char *origem, const char *destino, const char *formato, const char *tipo,
                                    const char *ini, const char *fim, const char *usuario)
{
    int r = resultado("Elgin_FormatoDadosMFD", 1);
    registra("Elgin_FormatoDadosMFD", 7, origem, destino, formato, tipo, ini, fim, usuario);
    /* The converted file goes to `destino`; `origem` is only logged. */
    if (r == 1)
        escreve(destino);
    return r;
}

KV_EXPORT int Elgin_LeMemoriasBinario(const char *arquivo, const char *serie, int usuario)
{
    char u[16];
    int r = resultado("Elgin_LeMemoriasBinario", 1);
    /* The integer user is logged as decimal text, so it fits the log's string-only arguments. */
    snprintf(u, sizeof u, "%d", usuario);
    registra("Elgin_LeMemoriasBinario", 3, arquivo, serie, u);
    if (r == 1)
        escreve(arquivo);
    return r;
}

KV_EXPORT int Elgin_GeraArquivoATO17Binario(const char *origem, const char *destino, const char *ini, const char *fim,
                                            char faixa, const char *usuario, const char *tipo)
{
    /* The single `faixa` character is logged as a one-character string. */
    char f[2] = {faixa, 0};
    int r = resultado("Elgin_GeraArquivoATO17Binario", 1);
    registra("Elgin_GeraArquivoATO17Binario", 7, origem, destino, ini, fim, f, usuario, tipo);
    if (r == 1)
        escreve(destino);
    return r;
}

/* Leitura.dll and ATO17.dll */
KV_EXPORT int DLLReadLeMemorias(const char *porta, const char *arquivo, const char *serie, char usuario)
{
    char u[2] = {usuario, 0};
    /* Like the generator group, this reading entry point treats 0 as success. */
    int r = resultado("DLLReadLeMemorias", 0);
    registra("DLLReadLeMemorias", 4, porta, arquivo, serie, u);
    if (r == 0)
        escreve(arquivo);
    return r;
}

KV_EXPORT int DLLATO17GeraArquivo(const char *origem, const char *destino, const char *ini, const char *fim,
                                  char faixa, const char *usuario, const char *tipo)
{
    char f[2] = {faixa, 0};
    int r = resultado("DLLATO17GeraArquivo", 0);
    registra("DLLATO17GeraArquivo", 7, origem, destino, ini, fim, f, usuario, tipo);
    if (r == 0)
        escreve(destino);
    return r;
}
