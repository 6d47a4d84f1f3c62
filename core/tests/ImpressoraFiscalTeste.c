/* A stand-in for the fiscal printer's vendor library: the entry points the
 * program calls, answering what the test set, and counting the calls. */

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

int Bematech_FI_NumeroSerie(char *serie)
{
    static const char numero[] = "BE051234567890A";
    ++g_leiturasSerie;
    for (int i = 0; i < 15; ++i)
        serie[i] = numero[i];
    return g_retornoSerie;
}

/* The download entry points: every call is written to a log of lines
 * "Name(arg|arg|...)", the results come from the test's script (the
 * opening of the port from a sequence, the others from one code), and a
 * successful download writes a small file where it was asked to. */

#include <stdio.h>
#include <string.h>

static char g_log[16384];
static char g_versao[16] = "6.1.1.6";
static int g_retornoVersao = 1;
static int g_abertura[8];
static int g_aberturas = 0, g_proximaAbertura = 0;
static int g_retornoDownload = 1;
static int g_gravaArquivo = 1;

static void registra(const char *linha)
{
    size_t usado = strlen(g_log), n = strlen(linha);
    if (usado + n + 2 < sizeof g_log) {
        memcpy(g_log + usado, linha, n);
        g_log[usado + n] = '\n';
        g_log[usado + n + 1] = 0;
    }
}

static void grava(const char *arquivo, const char *conteudo)
{
    FILE *f;
    if (!g_gravaArquivo || g_retornoDownload != 1)
        return;
    f = fopen(arquivo, "w");
    if (f) {
        fputs(conteudo, f);
        fclose(f);
    }
}

/* The version text and its call's result; up to 8 results of the port's
 * opening in turn (then 1); the result of every download; whether a
 * successful download writes its file. */
void teste_bema_define(const char *versao, int retornoVersao, const int *aberturas, int quantas, int retornoDownload,
                       int gravaArquivo)
{
    int i;
    strncpy(g_versao, versao, sizeof g_versao - 1);
    g_retornoVersao = retornoVersao;
    g_aberturas = quantas > 8 ? 8 : quantas;
    for (i = 0; i < g_aberturas; ++i)
        g_abertura[i] = aberturas[i];
    g_proximaAbertura = 0;
    g_retornoDownload = retornoDownload;
    g_gravaArquivo = gravaArquivo;
    g_log[0] = 0;
}

const char *teste_bema_log(void) { return g_log; }

int Bematech_FI_VersaoDll(char *versao)
{
    size_t n = strlen(g_versao);
    registra("VersaoDll");
    memcpy(versao, g_versao, n > 10 ? 10 : n);
    return g_retornoVersao;
}

int Bematech_FI_ReloadINIFile(void)
{
    registra("ReloadINIFile");
    return 1;
}

int Bematech_FI_AbrePortaSerial(void)
{
    registra("AbrePortaSerial");
    return g_proximaAbertura < g_aberturas ? g_abertura[g_proximaAbertura++] : 1;
}

int Bematech_FI_FechaPortaSerial(void)
{
    registra("FechaPortaSerial");
    return 1;
}

int Bematech_FI_EspelhoMFD(const char *arquivo, const char *inicial, const char *final_, const char *tipo,
                           const char *usuario, const char *chave1, const char *chave2)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "EspelhoMFD(%s|%s|%s|%s|%s|%zu|%zu)", arquivo, inicial, final_, tipo, usuario,
             strlen(chave1), strlen(chave2));
    registra(linha);
    grava(arquivo, "espelho\n");
    return g_retornoDownload;
}

int Bematech_FI_ArquivoMFDPath(int zero, const char *arquivo, const char *inicial, const char *final_,
                               const char *tipo, const char *usuario, int finalidade, const char *chave1,
                               const char *chave2, int um)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "ArquivoMFDPath(%d|%s|%s|%s|%s|%s|%d|%zu|%zu|%d)", zero, arquivo, inicial, final_,
             tipo, usuario, finalidade, strlen(chave1), strlen(chave2), um);
    registra(linha);
    grava(arquivo, "mfd\n");
    return g_retornoDownload;
}

int Bematech_FI_DownloadMFD(const char *arquivo, const char *tipo, const char *inicial, const char *final_,
                            const char *usuario)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "DownloadMFD(%s|%s|%s|%s|%s)", arquivo, tipo, inicial, final_, usuario);
    registra(linha);
    grava(arquivo, "download\n");
    return g_retornoDownload;
}

int Bematech_FI_DownloadMF(const char *arquivo)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "DownloadMF(%s)", arquivo);
    registra(linha);
    grava(arquivo, "mf\n");
    return g_retornoDownload;
}

int Bematech_FI_GeraRegistrosCAT52MFD(const char *arquivo, const char *data)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "GeraRegistrosCAT52MFD(%s|%s)", arquivo, data);
    registra(linha);
    return g_retornoDownload;
}

int Bematech_FI_RelatorioSintegraMFD(int tipo, const char *arquivo, const char *mes, const char *ano,
                                     const char *razao, const char *endereco, const char *numero,
                                     const char *complemento, const char *bairro, const char *cidade,
                                     const char *cep, const char *telefone, const char *fax, const char *contato)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "RelatorioSintegraMFD(%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s)", tipo, arquivo,
             mes, ano, razao, endereco, numero, complemento, bairro, cidade, cep, telefone, fax, contato);
    registra(linha);
    grava(arquivo, "sintegra\n");
    return g_retornoDownload;
}

int Bematech_FI_GeraRegistrosSpedCompleto(int zero, const char *arquivo, const char *inicial, const char *final_,
                                          const char *a, const char *b, const char *c, const char *d,
                                          const char *e, const char *f, const char *g)
{
    char linha[1024];
    snprintf(linha, sizeof linha, "GeraRegistrosSpedCompleto(%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s)", zero, arquivo,
             inicial, final_, a, b, c, d, e, f, g);
    registra(linha);
    grava(arquivo, "sped\n");
    return g_retornoDownload;
}
