/* A stand-in for the Daruma report library, for the driver's tests: the
 * nine entry points take text arguments and answer 1 unless a test set
 * another result for one of them; every call is recorded as
 * "name(arg|arg|...)" on a line. The report calls write their working file
 * in the folder given as "START\LocalArquivos", named as the real library
 * names it, unless a test asked for no file. */
#include <stdio.h>
#include <stdarg.h>
#include <string.h>

/* Default visibility keeps the entries findable by dlsym even when the build hides symbols by
   default. */
#define KV_EXPORT __attribute__((visibility("default")))

/* The call record is appended line by line; once it is full, snprintf truncates further text
   instead of writing past the end. */
static char chamadas[65536];
/* Set from the "START\LocalArquivos" value and put directly in front of each file name, so that
   value must carry its own trailing separator. */
static char pasta[1024];
/* The name of the entry point forced to fail and the result it then returns; Limpa sets the result
   back to 1. */
static char falhaNome[128];
static int falhaResultado = 1;
/* When nonzero, the report entries succeed without writing their file. */
static int semArquivo = 0;

/* n counts the text arguments that follow. For example, registra("f", 2, "a", NULL) appends
   "f(a|<null>)\n". The end is found again with strlen before each piece, so the pieces chain. */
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

/* Every entry point answers 1 unless its name is the one set by kvDarumaTeste_Falha. */
static int resultado(const char *nome) { return strcmp(nome, falhaNome) == 0 ? falhaResultado : 1; }

/* The path is pasta and the name joined with no separator added. A file that cannot be opened is
   skipped without a report. */
static void escreve(const char *arquivo)
{
    char caminho[2048];
    FILE *f;
    if (semArquivo)
        return;
    snprintf(caminho, sizeof caminho, "%s%s", pasta, arquivo);
    f = fopen(caminho, "w");
    if (f) {
        fputs("relatorio de teste\n", f);
        fclose(f);
    }
}

/* Brings every piece of state back to its value at load: empty record, folder and failure name,
   result 1, files written. */
KV_EXPORT void kvDarumaTeste_Limpa(void)
{
    chamadas[0] = 0;
    pasta[0] = 0;
    falhaNome[0] = 0;
    falhaResultado = 1;
    semArquivo = 0;
}
/* Only one failure is held at a time; a later call replaces both name and code. The name is cut to
   127 characters. */
KV_EXPORT void kvDarumaTeste_Falha(const char *nome, int codigo)
{
    snprintf(falhaNome, sizeof falhaNome, "%s", nome);
    falhaResultado = codigo;
}
KV_EXPORT void kvDarumaTeste_SemArquivo(int sem) { semArquivo = sem; }
KV_EXPORT const char *kvDarumaTeste_Chamadas(void) { return chamadas; }

KV_EXPORT int eCarregarBitmapPromocional_ECF_Daruma(const char *arquivo, const char *indice, const char *alinhamento)
{
    registra("eCarregarBitmapPromocional_ECF_Daruma", 3, arquivo, indice, alinhamento);
    return resultado("eCarregarBitmapPromocional_ECF_Daruma");
}
KV_EXPORT int eDefinirModoRegistro_Daruma(const char *modo)
{
    registra("eDefinirModoRegistro_Daruma", 1, modo);
    return resultado("eDefinirModoRegistro_Daruma");
}
KV_EXPORT int eDefinirProduto(const char *produto)
{
    registra("eDefinirProduto", 1, produto);
    return resultado("eDefinirProduto");
}
KV_EXPORT int regAlterarValor_Daruma(const char *chave, const char *valor)
{
    registra("regAlterarValor_Daruma", 2, chave, valor);
    /* Only this key sets the folder; "START\LocalArquivosRelatorios" is just recorded. */
    if (strcmp(chave, "START\\LocalArquivos") == 0)
        snprintf(pasta, sizeof pasta, "%s", valor);
    return resultado("regAlterarValor_Daruma");
}
KV_EXPORT int rGerarEspelhoMFD_ECF_Daruma(const char *tipo, const char *inicial, const char *final)
{
    registra("rGerarEspelhoMFD_ECF_Daruma", 3, tipo, inicial, final);
    /* A forced result returns before the file is written, so a failing report leaves no file. */
    if (resultado("rGerarEspelhoMFD_ECF_Daruma") != 1)
        return resultado("rGerarEspelhoMFD_ECF_Daruma");
    escreve("Espelho_MFD.txt");
    return 1;
}
/* SINTEGRA and SPED have fixed names. Other purposes give ATO_<purpose>_<type>.TXT with DATAM
   shortened to DATA, so "MF","CRZ" gives ATO_MF_CRZ.TXT and "MFD","DATAM" gives ATO_MFD_DATA.TXT. */
static void escreveAto(const char *finalidade, const char *tipo)
{
    char nome[256];
    if (strcmp(finalidade, "SINTEGRA") == 0)
        snprintf(nome, sizeof nome, "SINTEGRA.TXT");
    else if (strcmp(finalidade, "SPED") == 0)
        snprintf(nome, sizeof nome, "SPED_DRM.TXT");
    else
        snprintf(nome, sizeof nome, "ATO_%s_%s.TXT", finalidade, strcmp(tipo, "DATAM") == 0 ? "DATA" : tipo);
    escreve(nome);
}
KV_EXPORT int rGerarRelatorio_ECF_Daruma(const char *finalidade, const char *tipo, const char *inicial,
                                         const char *final)
{
    registra("rGerarRelatorio_ECF_Daruma", 4, finalidade, tipo, inicial, final);
    if (resultado("rGerarRelatorio_ECF_Daruma") != 1)
        return resultado("rGerarRelatorio_ECF_Daruma");
    escreveAto(finalidade, tipo);
    return 1;
}
KV_EXPORT int rGerarRelatorioOffline_ECF_Daruma(const char *finalidade, const char *tipo, const char *inicial,
                                                const char *final, const char *mf, const char *mfd, const char *inf)
{
    /* The three memory file paths are only recorded; the file naming is the same as for the online
       report. */
    registra("rGerarRelatorioOffline_ECF_Daruma", 7, finalidade, tipo, inicial, final, mf, mfd, inf);
    if (resultado("rGerarRelatorioOffline_ECF_Daruma") != 1)
        return resultado("rGerarRelatorioOffline_ECF_Daruma");
    escreveAto(finalidade, tipo);
    return 1;
}
/* The downloads only record the call and answer; they write no file. */
KV_EXPORT int rEfetuarDownloadMF_ECF_Daruma(const char *arquivo)
{
    registra("rEfetuarDownloadMF_ECF_Daruma", 1, arquivo);
    return resultado("rEfetuarDownloadMF_ECF_Daruma");
}
KV_EXPORT int rEfetuarDownloadMFD_ECF_Daruma(const char *tipo, const char *inicial, const char *final,
                                             const char *arquivo)
{
    registra("rEfetuarDownloadMFD_ECF_Daruma", 4, tipo, inicial, final, arquivo);
    return resultado("rEfetuarDownloadMFD_ECF_Daruma");
}
