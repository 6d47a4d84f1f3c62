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
static int g_reducoes = 0, g_leiturasX = 0, g_leiturasMemoria = 0;

void teste_define_leituras(int retorno)
{
    g_retornoLeitura = retorno;
    g_reducoes = 0;
    g_leiturasX = 0;
    g_leiturasMemoria = 0;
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

/* The fiscal memory reading: the period of the last call is kept. */
static char g_memoriaInicial[32], g_memoriaFinal[32];

int teste_leituras_memoria(void) { return g_leiturasMemoria; }
const char *teste_memoria_inicial(void) { return g_memoriaInicial; }
const char *teste_memoria_final(void) { return g_memoriaFinal; }

int Bematech_FI_LeituraMemoriaFiscalData(const char *inicial, const char *final_)
{
    ++g_leiturasMemoria;
    snprintf(g_memoriaInicial, sizeof g_memoriaInicial, "%s", inicial ? inicial : "");
    snprintf(g_memoriaFinal, sizeof g_memoriaFinal, "%s", final_ ? final_ : "");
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

static int escolhido(const char *rotina, int chamada, int retorno);
static int g_downloadsMFD;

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
/* Set by the download tests: the record files then write their small file
 * when no text was given for them. */
static int g_modoDownloads = 0;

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
    g_modoDownloads = 1;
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
    int retorno;
    snprintf(linha, sizeof linha, "DownloadMFD(%s|%s|%s|%s|%s)", arquivo, tipo, inicial, final_, usuario);
    registra(linha);
    retorno = escolhido("DownloadMFD", ++g_downloadsMFD, g_retornoDownload);
    if (retorno == 1)
        grava(arquivo, "download\n");
    return retorno;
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
    /* The first argument is an empty text for the program and the integer 0
     * for the driver: a null pointer here. */
    const char *args[11] = {a1 ? a1 : "", arquivo, inicio, fim, a5, cfop, a7, a8, a9, a10, a11};
    char linha[1024];
    int i;
    snprintf(linha, sizeof linha, "GeraRegistrosSpedCompleto(%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s)", a1 ? a1 : "0",
             arquivo, inicio, fim, a5, cfop, a7, a8, a9, a10, a11);
    registra(linha);
    ++g_arquivosGerados;
    g_ultimaChamada[0] = '\0';
    for (i = 0; i < 11; ++i)
        junta(args[i], i == 0);
    if (g_conteudo)
        escreve(arquivo, NULL);
    else if (g_modoDownloads)
        grava(arquivo, "sped\n");
    return g_retornoArquivo != 1 ? g_retornoArquivo : g_retornoDownload;
}

int Bematech_FI_RelatorioSintegraMFD(int tipo, const char *arquivo, const char *mes, const char *ano,
                                     const char *razao, const char *rua, const char *numero_, const char *complemento,
                                     const char *bairro, const char *municipio, const char *cep, const char *fone,
                                     const char *fax, const char *contato)
{
    const char *args[13] = {arquivo, mes, ano, razao, rua, numero_, complemento, bairro, municipio, cep, fone, fax,
                            contato};
    char anoMes[12];
    char linha[1024];
    int i, m = 0;
    snprintf(linha, sizeof linha, "RelatorioSintegraMFD(%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s)", tipo, arquivo,
             mes, ano, razao, rua, numero_, complemento, bairro, municipio, cep, fone, fax, contato);
    registra(linha);
    ++g_arquivosGerados;
    g_ultimaChamada[0] = '\0';
    snprintf(anoMes, sizeof anoMes, "%d", tipo);
    junta(anoMes, 1);
    for (i = 0; i < 13; ++i)
        junta(args[i], 0);
    sscanf(mes, "%d", &m);
    snprintf(anoMes, sizeof anoMes, "%.4s%02d", ano, m % 100);
    if (g_conteudo)
        escreve(arquivo, anoMes);
    else if (g_modoDownloads)
        grava(arquivo, "sintegra\n");
    return g_retornoArquivo != 1 ? g_retornoArquivo : g_retornoDownload;
}

/* The last coupon and its cancellation, and the CAT-52 records. The coupon
 * number the printer reports (up to six characters), the code each call
 * answers, and the number reported after a successful cancellation (none:
 * the number stays). One chosen call can fail: the n-th call (counted from
 * 1 since teste_define_cupom) of the named entry point answers the given
 * code instead. The CAT-52 generation writes a line with its day into the
 * file it is given. */
static char g_cupom[8] = "000123";
static char g_cupomDepois[8] = "";
static int g_retornoCupom = 1, g_retornoCancela = 1, g_retornoCat52 = 1;
static int g_cancelamentos = 0, g_geracoesCat52 = 0;
static char g_falhaRotina[64] = "";
static int g_falhaChamada = 0, g_falhaCodigo = 0;

void teste_define_cupom(const char *numero, int retornoNumero, int retornoCancela, const char *numeroDepois,
                        int retornoCat52)
{
    snprintf(g_cupom, sizeof g_cupom, "%s", numero ? numero : "");
    snprintf(g_cupomDepois, sizeof g_cupomDepois, "%s", numeroDepois ? numeroDepois : "");
    g_retornoCupom = retornoNumero;
    g_retornoCancela = retornoCancela;
    g_retornoCat52 = retornoCat52;
    g_cancelamentos = 0;
    g_geracoesCat52 = 0;
    g_downloadsMFD = 0;
    g_falhaRotina[0] = '\0';
    g_falhaChamada = 0;
    g_log[0] = '\0';
}

void teste_falha_chamada(const char *rotina, int chamada, int codigo)
{
    snprintf(g_falhaRotina, sizeof g_falhaRotina, "%s", rotina);
    g_falhaChamada = chamada;
    g_falhaCodigo = codigo;
}

int teste_cancelamentos(void) { return g_cancelamentos; }
int teste_geracoes_cat52(void) { return g_geracoesCat52; }
int teste_downloads_mfd(void) { return g_downloadsMFD; }

static int escolhido(const char *rotina, int chamada, int retorno)
{
    return strcmp(g_falhaRotina, rotina) == 0 && g_falhaChamada == chamada ? g_falhaCodigo : retorno;
}

int Bematech_FI_NumeroCupom(char *numero)
{
    size_t i, n = strlen(g_cupom);
    registra("NumeroCupom");
    for (i = 0; i < 6; ++i)
        numero[i] = i < n ? g_cupom[i] : ' ';
    return g_retornoCupom;
}

int Bematech_FI_CancelaCupom(void)
{
    int retorno = escolhido("CancelaCupom", ++g_cancelamentos, g_retornoCancela);
    registra("CancelaCupom");
    if (retorno == 1 && g_cupomDepois[0])
        snprintf(g_cupom, sizeof g_cupom, "%s", g_cupomDepois);
    return retorno;
}

int Bematech_FI_GeraRegistrosCAT52MFDEx(const char *arquivo, const char *data, const char *destino)
{
    char linha[1024];
    int retorno = escolhido("GeraRegistrosCAT52MFDEx", ++g_geracoesCat52, g_retornoCat52);
    FILE *f;
    snprintf(linha, sizeof linha, "GeraRegistrosCAT52MFDEx(%s|%s|%s)", arquivo, data, destino);
    registra(linha);
    if (retorno == 1 && destino && *destino) {
        f = fopen(destino, "w");
        if (f) {
            fprintf(f, "CAT52 %s\n", data);
            fclose(f);
        }
    }
    return retorno;
}

/* The partial totalisers: the text the "printer" writes into the buffer
 * (up to the 445 blanks it is given) and the code it answers. The
 * formatting of a downloaded memory file is logged, answers its own code
 * and writes a small file where it was asked to. */
static char g_totalizadores[446] = "";
static int g_retornoTotalizadores = 1, g_retornoFormato = 1;

void teste_define_totalizadores(const char *texto, int retorno, int retornoFormato)
{
    snprintf(g_totalizadores, sizeof g_totalizadores, "%s", texto ? texto : "");
    g_retornoTotalizadores = retorno;
    g_retornoFormato = retornoFormato;
}

int Bematech_FI_VerificaTotalizadoresParciais(char *totalizadores)
{
    size_t n = strlen(g_totalizadores);
    registra("VerificaTotalizadoresParciais");
    memcpy(totalizadores, g_totalizadores, n > 445 ? 445 : n);
    return g_retornoTotalizadores;
}

int Bematech_FI_FormatoDadosMFD(const char *origem, const char *destino, const char *formato, const char *tipo,
                                const char *inicial, const char *final_, const char *usuario)
{
    char linha[1024];
    FILE *f;
    snprintf(linha, sizeof linha, "FormatoDadosMFD(%s|%s|%s|%s|%s|%s|%s)", origem, destino, formato, tipo, inicial,
             final_, usuario);
    registra(linha);
    if (g_retornoFormato == 1 && destino && *destino) {
        f = fopen(destino, "w");
        if (f) {
            fputs("formatado\n", f);
            fclose(f);
        }
    }
    return g_retornoFormato;
}
