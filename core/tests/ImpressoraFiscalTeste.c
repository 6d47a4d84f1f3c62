/* A stand-in for the fiscal printer's vendor library: the entry points the
 * program calls, answering what the test set, and counting the calls. */

#include <stdio.h>
#include <string.h>


static int g_gaveta = 1;
static int g_retornoAciona = 1;
static int g_ack = 6, g_st1 = 0, g_st2 = 0;
static int g_chamadas = 0;

void teste_define(int gaveta, int retornoAciona, int ack, int st1, int st2)
{
    g_gaveta = gaveta;
    g_retornoAciona = retornoAciona;
    g_ack = ack;
    g_st1 = st1;
    g_st2 = st2;
    g_chamadas = 0;
}

int teste_chamadas(void) { return g_chamadas; }

int Bematech_FI_VerificaEstadoGaveta(int *estado)
{
    ++g_chamadas;
    *estado = g_gaveta;
    return 1;
}

int Bematech_FI_AcionaGaveta(void)
{
    ++g_chamadas;
    return g_retornoAciona;
}

int Bematech_FI_RetornoImpressoraMFD(int *ack, int *st1, int *st2, int *st3)
{
    ++g_chamadas;
    *ack = g_ack;
    *st1 = g_st1;
    *st2 = g_st2;
    *st3 = 0;
    return 1;
}

static int g_retornoLeitura = 1;
static int g_reducoes = 0, g_leiturasX = 0;

void teste_define_leituras(int retorno)
{
    g_retornoLeitura = retorno;
    g_reducoes = 0;
    g_leiturasX = 0;
}

int teste_reducoes(void) { return g_reducoes; }
int teste_leituras_x(void) { return g_leiturasX; }

int Bematech_FI_ReducaoZ(const char *data, const char *hora)
{
    (void)data;
    (void)hora;
    ++g_reducoes;
    return g_retornoLeitura;
}

int Bematech_FI_LeituraX(void)
{
    ++g_leiturasX;
    return g_retornoLeitura;
}

static int g_retornoSerie = 1;
static int g_leiturasSerie = 0;

void teste_define_serie(int retorno)
{
    g_retornoSerie = retorno;
    g_leiturasSerie = 0;
}

int teste_leituras_serie(void) { return g_leiturasSerie; }

static char numero[16] = "BE051234567890A";

/* Another printer answers with its own serial (up to 15 characters; the
 * rest of the buffer stays blank). */
void teste_define_numero_serie(const char *serie)
{
    int i = 0;
    for (; i < 15 && serie[i]; ++i)
        numero[i] = serie[i];
    for (; i < 15; ++i)
        numero[i] = ' ';
}

int Bematech_FI_NumeroSerie(char *serie)
{
    ++g_leiturasSerie;
    for (int i = 0; i < 15; ++i)
        serie[i] = numero[i];
    return g_retornoSerie;
}

/* The record files: the test gives the code to return and the text the
 * "printer" writes (none: no file appears). In the Sintegra text every
 * "AAAAMM" becomes the asked year and month, so each month's file differs.
 * The arguments of the last call are kept joined by ";". */
static int g_retornoArquivo = 1;
static const char *g_conteudo = NULL;
static int g_arquivosGerados = 0;
static char g_ultimaChamada[2048];

void teste_define_arquivo(int retorno, const char *conteudo)
{
    g_retornoArquivo = retorno;
    g_conteudo = conteudo;
    g_arquivosGerados = 0;
    g_ultimaChamada[0] = '\0';
}

int teste_arquivos_gerados(void) { return g_arquivosGerados; }
const char *teste_ultima_chamada(void) { return g_ultimaChamada; }

/* Every argument but the first after a ";" (an empty one included). */
static void junta(const char *texto, int primeiro)
{
    size_t usado = strlen(g_ultimaChamada);
    if (!primeiro && usado + 1 < sizeof g_ultimaChamada)
        g_ultimaChamada[usado++] = ';', g_ultimaChamada[usado] = '\0';
    strncat(g_ultimaChamada, texto, sizeof g_ultimaChamada - usado - 1);
}

static void escreve(const char *arquivo, const char *anoMes)
{
    FILE *f;
    const char *p;
    if (!g_conteudo || g_retornoArquivo != 1)
        return;
    f = fopen(arquivo, "wb");
    if (!f)
        return;
    for (p = g_conteudo; *p; ++p) {
        if (anoMes && strncmp(p, "AAAAMM", 6) == 0) {
            fputs(anoMes, f);
            p += 5;
        } else {
            fputc(*p, f);
        }
    }
    fclose(f);
}

int Bematech_FI_GeraRegistrosSpedCompleto(const char *a1, const char *arquivo, const char *inicio, const char *fim,
                                          const char *a5, const char *cfop, const char *a7, const char *a8,
                                          const char *a9, const char *a10, const char *a11)
{
    const char *args[11] = {a1, arquivo, inicio, fim, a5, cfop, a7, a8, a9, a10, a11};
    int i;
    ++g_arquivosGerados;
    g_ultimaChamada[0] = '\0';
    for (i = 0; i < 11; ++i)
        junta(args[i], i == 0);
    escreve(arquivo, NULL);
    return g_retornoArquivo;
}

int Bematech_FI_RelatorioSintegraMFD(int tipo, const char *arquivo, const char *mes, const char *ano,
                                     const char *razao, const char *rua, const char *numero_, const char *complemento,
                                     const char *bairro, const char *municipio, const char *cep, const char *fone,
                                     const char *fax, const char *contato)
{
    const char *args[13] = {arquivo, mes, ano, razao, rua, numero_, complemento, bairro, municipio, cep, fone, fax,
                            contato};
    char anoMes[12];
    int i, m = 0;
    ++g_arquivosGerados;
    g_ultimaChamada[0] = '\0';
    snprintf(anoMes, sizeof anoMes, "%d", tipo);
    junta(anoMes, 1);
    for (i = 0; i < 13; ++i)
        junta(args[i], 0);
    sscanf(mes, "%d", &m);
    snprintf(anoMes, sizeof anoMes, "%.4s%02d", ano, m % 100);
    escreve(arquivo, anoMes);
    return g_retornoArquivo;
}
