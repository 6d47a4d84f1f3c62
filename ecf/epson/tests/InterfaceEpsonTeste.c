/* A stand-in for the printer maker's library, for the tests of the Epson
 * driver: every call is recorded with its arguments, each entry point
 * answers the result the test set for it (0 unless set), the command call
 * fills its status and answer buffers from a queue the test fills (a
 * printer in fiscal operation with nothing to say when the queue is
 * empty), and the file calls write the files they name. The test reaches
 * the Teste_ functions through the same loaded library. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Fixed capacities; answers or results past them are dropped without notice. */
#define MAX_REGISTRO 65536
#define MAX_RESPOSTAS 32
#define MAX_ROTINAS 16

/* Every call as one line, kept NUL-terminated for Teste_Registro. */
static char registro[MAX_REGISTRO];
static size_t tamanhoRegistro = 0;

/* Results by entry point name; names missing from the table answer 0. */
static struct {
    char nome[64];
    int valor;
} resultados[MAX_ROTINAS];
static int nResultados = 0;

/* Twenty status characters and up to 4096 answer characters, each with its NUL. These sizes are
   the exact byte counts EPSON_Send_From_FileEXX copies. */
static struct {
    char status[21];
    char resposta[4097];
} respostas[MAX_RESPOSTAS];
static int nRespostas = 0;
/* Answers are not removed once used; only Teste_Limpa empties the queue. */
static int proximaResposta = 0;
static int geraArquivos = 1;

/* vsnprintf returns the length it would have written, not what fit. So the size is clamped to
   MAX_REGISTRO - 2, leaving room for the newline and the NUL. */
static void anota(const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    int n = vsnprintf(registro + tamanhoRegistro, MAX_REGISTRO - tamanhoRegistro - 1, formato, args);
    va_end(args);
    if (n > 0) {
        tamanhoRegistro += (size_t)n;
        if (tamanhoRegistro > MAX_REGISTRO - 2)
            tamanhoRegistro = MAX_REGISTRO - 2;
        registro[tamanhoRegistro++] = '\n';
        registro[tamanhoRegistro] = '\0';
    }
}

static int resultado(const char *nome)
{
    for (int i = 0; i < nResultados; ++i)
        if (strcmp(resultados[i].nome, nome) == 0)
            return resultados[i].valor;
    return 0;
}

/* A path with every doubled backslash made single again. */
static void caminho(const char *origem, char *destino, size_t tamanho)
{
    size_t j = 0;
    for (size_t i = 0; origem[i] && j + 1 < tamanho; ++i) {
        destino[j++] = origem[i];
        if (origem[i] == '\\' && origem[i + 1] == '\\')
            ++i;
    }
    destino[j] = '\0';
}

static void escreve(const char *arquivo, const char *sufixo)
{
    char nome[4096];
    /* Sixteen bytes are held back so that strcat can add the suffix, at most the eight characters
       of "_ESP.txt". */
    caminho(arquivo, nome, sizeof nome - 16);
    strcat(nome, sufixo);
    /* A file that cannot be opened is skipped without error; the fixed text is what the tests read
       back. */
    FILE *f = fopen(nome, "wb");
    if (f) {
        fputs("ARQUIVO DE TESTE\n", f);
        fclose(f);
    }
}

/* ---- Test control ---- */

void Teste_Limpa(void)
{
    /* Every control returns to its start state, file writing on again. */
    tamanhoRegistro = 0;
    registro[0] = '\0';
    nResultados = 0;
    nRespostas = 0;
    proximaResposta = 0;
    geraArquivos = 1;
}

/* Setting a name again replaces its value; names past 63 characters are cut. */
void Teste_Resultado(const char *rotina, int valor)
{
    for (int i = 0; i < nResultados; ++i)
        if (strcmp(resultados[i].nome, rotina) == 0) {
            resultados[i].valor = valor;
            return;
        }
    if (nResultados < MAX_ROTINAS) {
        snprintf(resultados[nResultados].nome, sizeof resultados[0].nome, "%s", rotina);
        resultados[nResultados++].valor = valor;
    }
}

void Teste_Resposta(const char *status, const char *resposta)
{
    if (nRespostas >= MAX_RESPOSTAS)
        return;
    snprintf(respostas[nRespostas].status, sizeof respostas[0].status, "%s", status);
    snprintf(respostas[nRespostas].resposta, sizeof respostas[0].resposta, "%s", resposta);
    ++nRespostas;
}

void Teste_GeraArquivos(int sim) { geraArquivos = sim; }

const char *Teste_Registro(void) { return registro; }

/* ---- The library's entry points ---- */

int EPSON_Serial_Abrir_Porta(int baud, int porta)
{
    anota("EPSON_Serial_Abrir_Porta(%d,%d)", baud, porta);
    return resultado("EPSON_Serial_Abrir_Porta");
}

int EPSON_Serial_Fechar_Porta(void)
{
    anota("EPSON_Serial_Fechar_Porta()");
    return resultado("EPSON_Serial_Fechar_Porta");
}

int EPSON_Config_Habilita_EAD(int habilita)
{
    anota("EPSON_Config_Habilita_EAD(%d)", habilita);
    return resultado("EPSON_Config_Habilita_EAD");
}

/* The result does not depend on the queue, so a call that fails still uses up a queued answer. */
int EPSON_Send_From_FileEXX(const char *comando, char *status, char *resposta)
{
    anota("EPSON_Send_From_FileEXX(%s)", comando);
    if (proximaResposta < nRespostas) {
        memcpy(status, respostas[proximaResposta].status, 21);
        memcpy(resposta, respostas[proximaResposta].resposta, 4097);
        ++proximaResposta;
    } else {
        strcpy(status, "000000000000C0000000");
        resposta[0] = '\0';
    }
    return resultado("EPSON_Send_From_FileEXX");
}

int EPSON_Obter_Dados_MF_MFD(const char *inicial, const char *final_, int tipoFaixa, int documentos, int finalidade,
                             int parametro, const char *prefixo)
{
    anota("EPSON_Obter_Dados_MF_MFD(%s,%s,%d,%d,%d,%d,%s)", inicial, final_, tipoFaixa, documentos, finalidade,
          parametro, prefixo);
    int r = resultado("EPSON_Obter_Dados_MF_MFD");
    /* Files are written only on success with writing on: purpose 0 appends _ESP.txt to the prefix,
       any other purpose _CTP.txt. */
    if (r == 0 && geraArquivos)
        escreve(prefixo, finalidade == 0 ? "_ESP.txt" : "_CTP.txt");
    return r;
}

int EPSON_Obter_Arquivo_Binario_MF(const char *arquivo)
{
    anota("EPSON_Obter_Arquivo_Binario_MF(%s)", arquivo);
    int r = resultado("EPSON_Obter_Arquivo_Binario_MF");
    if (r == 0 && geraArquivos)
        escreve(arquivo, "");
    return r;
}

int EPSON_Obter_Arquivo_Binario_MFD(const char *arquivo)
{
    anota("EPSON_Obter_Arquivo_Binario_MFD(%s)", arquivo);
    int r = resultado("EPSON_Obter_Arquivo_Binario_MFD");
    if (r == 0 && geraArquivos)
        escreve(arquivo, "");
    return r;
}

int EPSON_Obter_Arquivos_Binarios(const char *inicial, const char *final_, int tipoFaixa, const char *arquivoMF,
                                  const char *arquivoMFD)
{
    anota("EPSON_Obter_Arquivos_Binarios(%s,%s,%d,%s,%s)", inicial, final_, tipoFaixa, arquivoMF, arquivoMFD);
    int r = resultado("EPSON_Obter_Arquivos_Binarios");
    /* Both files are written, each with the same fixed text. */
    if (r == 0 && geraArquivos) {
        escreve(arquivoMF, "");
        escreve(arquivoMFD, "");
    }
    return r;
}
