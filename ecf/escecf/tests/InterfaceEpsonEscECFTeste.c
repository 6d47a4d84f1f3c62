/* A stand-in for the printer maker's library as the EscECF driver calls
 * it: every call is recorded with its arguments, each entry point answers
 * the result the test set for it (0 unless set), and the command call
 * copies the next scripted answer text into the caller's buffer (an empty
 * success, "0|0|0|0|0|", when none is left). The test reaches the Teste_
 * functions through the same loaded library. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define MAX_REGISTRO 65536
#define MAX_RESPOSTAS 32
#define MAX_ROTINAS 8

static char registro[MAX_REGISTRO];
static size_t tamanhoRegistro = 0;

static struct {
    char nome[64];
    int valor;
} resultados[MAX_ROTINAS];
static int nResultados = 0;

static char respostas[MAX_RESPOSTAS][4097];
static int nRespostas = 0;
static int proximaResposta = 0;

static void anota(const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    int n = vsnprintf(registro + tamanhoRegistro, MAX_REGISTRO - tamanhoRegistro - 1, formato, args);
    va_end(args);
    if (n > 0 && tamanhoRegistro + (size_t)n < MAX_REGISTRO - 2) {
        tamanhoRegistro += (size_t)n;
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

void Teste_Limpa(void)
{
    tamanhoRegistro = 0;
    registro[0] = '\0';
    nResultados = 0;
    nRespostas = 0;
    proximaResposta = 0;
}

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

void Teste_Resposta(const char *resposta)
{
    if (nRespostas < MAX_RESPOSTAS)
        snprintf(respostas[nRespostas++], sizeof respostas[0], "%s", resposta);
}

const char *Teste_Registro(void) { return registro; }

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

int EPSON_Send_From_FileEX(const char *comando, char *resposta)
{
    anota("EPSON_Send_From_FileEX(%s)", comando);
    const char *texto = proximaResposta < nRespostas ? respostas[proximaResposta++] : "0|0|0|0|0|";
    strcpy(resposta, texto);
    return resultado("EPSON_Send_From_FileEX");
}
