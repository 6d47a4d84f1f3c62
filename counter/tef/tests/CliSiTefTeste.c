/* A stand-in for SiTef's client library: the entry points the program
 * resolves, a scripted dialogue of (result, command, field type, sizes,
 * buffer) steps, and a record of every call with its arguments, one line
 * each, the arguments separated by '|'. Without a script it plays an
 * approved credit sale, so the counter can be tried without a terminal.
 * Built without VerificaPresencaPinPad (SEM_EXIGIDA) or without
 * ObtemDadoPinPadDiretoEx (SEM_OPCIONAL) it plays an incomplete library. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Steps past the 64th are ignored by teste_clisitef_passo, so a script holds at most this many. */
#define MAX_PASSOS 64

typedef struct {
    int resultado, comando, tipo, minimo, maximo;
    char *buffer;
} Passo;

/* Each step's buffer is a heap copy owned here and freed only by teste_clisitef_limpa. */
static Passo g_passos[MAX_PASSOS];
/* g_qtd counts the scripted steps and g_proximo is the next one ContinuaFuncaoSiTefInterativo
   hands out. g_roteirado becomes 1 once a step is scripted or the state is cleared, and from then
   on the default script is never loaded. */
static int g_qtd = 0, g_proximo = 0, g_roteirado = 0;
/* The values the entry points return. Inicia starts at 10000, and teste_clisitef_limpa sets it
   back to that. */
static int g_retornoConfigura = 0, g_retornoInicia = 10000, g_retornoPinPad = 0, g_retornoDado = 0;
static char g_saidaDado[24] = "";
/* The record is one growing text kept NUL-terminated; g_tamRegistro counts its bytes without that
   NUL. */
static char *g_registro = NULL;
static size_t g_tamRegistro = 0;

static void registra(const char *texto)
{
    size_t n = strlen(texto);
    /* The two extra bytes hold the newline and the NUL. For example, "Inicia|1" (8 bytes) on an
       empty record allocates 10 bytes and leaves the size at 9. */
    char *novo = (char *)realloc(g_registro, g_tamRegistro + n + 2);
    /* When allocation fails the line is dropped and the record stays as it was. */
    if (!novo)
        return;
    g_registro = novo;
    memcpy(g_registro + g_tamRegistro, texto, n);
    g_tamRegistro += n;
    g_registro[g_tamRegistro++] = '\n';
    g_registro[g_tamRegistro] = '\0';
}

static void registraf(const char *formato, const char *a, const char *b, const char *c, const char *d,
                      const char *e, const char *f, const char *g)
{
    /* The format's own length plus every argument's length bounds the result, and 64 bytes are
       added as slack. */
    size_t n = strlen(formato) + 64;
    const char *partes[] = {a, b, c, d, e, f, g};
    for (int i = 0; i < 7; ++i)
        n += partes[i] ? strlen(partes[i]) : 0;
    char *linha = (char *)malloc(n);
    if (!linha)
        return;
    /* A null argument prints as an empty field, so a null from the caller shows as nothing between
       two bars. */
    snprintf(linha, n, formato, a ? a : "", b ? b : "", c ? c : "", d ? d : "", e ? e : "", f ? f : "",
             g ? g : "");
    registra(linha);
    free(linha);
}

/* --- Control of the tests --- */

void teste_clisitef_limpa(void)
{
    for (int i = 0; i < g_qtd; ++i)
        free(g_passos[i].buffer);
    g_qtd = g_proximo = 0;
    /* Set to 1 rather than 0, so an emptied script stays empty: ContinuaFuncaoSiTefInterativo then
       returns 0 at once instead of playing the default sale. */
    g_roteirado = 1;
    g_retornoConfigura = 0;
    g_retornoInicia = 10000;
    g_retornoPinPad = 0;
    g_retornoDado = 0;
    g_saidaDado[0] = '\0';
    free(g_registro);
    g_registro = NULL;
    g_tamRegistro = 0;
}

void teste_clisitef_passo(int resultado, int comando, int tipo, int minimo, int maximo, const char *buffer)
{
    if (g_qtd >= MAX_PASSOS)
        return;
    Passo *p = &g_passos[g_qtd++];
    p->resultado = resultado;
    p->comando = comando;
    p->tipo = tipo;
    p->minimo = minimo;
    p->maximo = maximo;
    /* A null buffer is stored as an empty string. */
    p->buffer = strdup(buffer ? buffer : "");
    g_roteirado = 1;
}

void teste_clisitef_retornos(int configura, int inicia, int pinPad, int dado)
{
    g_retornoConfigura = configura;
    g_retornoInicia = inicia;
    g_retornoPinPad = pinPad;
    g_retornoDado = dado;
}

/* Up to 23 bytes; exactly 23 leave no terminating NUL in the caller's area. */
void teste_clisitef_saida_dado(const char *saida)
{
    strncpy(g_saidaDado, saida, 23);
    /* Longer input is cut to 23 bytes, and the NUL at index 23 keeps g_saidaDado a string. */
    g_saidaDado[23] = '\0';
}

/* Gives an empty text, never null, before the first call is recorded. */
const char *teste_clisitef_registro(void) { return g_registro ? g_registro : ""; }

static void roteiroPadrao(void)
{
    /* Every step continues with 10000 until the last step, whose result 0 ends the dialogue. */
    teste_clisitef_passo(10000, 4, 0, 0, 0, "Forma de pagamento");
    teste_clisitef_passo(10000, 21, 0, 0, 0, "1:Credito;2:Debito");
    teste_clisitef_passo(10000, 1, 0, 0, 0, "Aguarde, transacao em andamento");
    teste_clisitef_passo(10000, 0, 100, 0, 0, "0200");
    teste_clisitef_passo(10000, 0, 105, 0, 0, "20260110100000");
    teste_clisitef_passo(10000, 0, 133, 0, 0, "123456");
    teste_clisitef_passo(10000, 0, 134, 0, 0, "654321");
    teste_clisitef_passo(10000, 0, 121, 0, 0, "COMPROVANTE CLIENTE\nCREDITO A VISTA\n");
    teste_clisitef_passo(10000, 0, 122, 0, 0, "COMPROVANTE LOJA\nCREDITO A VISTA\n");
    teste_clisitef_passo(0, 0, 0, 0, 0, "");
}

/* --- The library's entry points --- */

int ConfiguraIntSiTefInterativoEx(const char *ip, const char *loja, const char *terminal, short resultado,
                                  const char *parametros)
{
    char r[16];
    snprintf(r, sizeof r, "%d", resultado);
    registraf("Configura|%s|%s|%s|%s|%s", ip, loja, terminal, r, parametros, NULL, NULL);
    return g_retornoConfigura;
}

int IniciaFuncaoSiTefInterativo(int modalidade, const char *valor, const char *cupom, const char *data,
                                const char *hora, const char *operador, const char *restricoes)
{
    char m[16];
    snprintf(m, sizeof m, "%d", modalidade);
    registraf("Inicia|%s|%s|%s|%s|%s|%s|%s", m, valor, cupom, data, hora, operador, restricoes);
    /* The default script is loaded only when nothing was scripted or cleared before. Resetting
       g_proximo makes each Inicia replay the script from its first step. */
    if (!g_roteirado)
        roteiroPadrao();
    g_proximo = 0;
    return g_retornoInicia;
}

int ContinuaFuncaoSiTefInterativo(int *comando, int *tipo, short *minimo, short *maximo, char *buffer,
                                  int tamanho, int continua)
{
    char c[16];
    char t[16];
    size_t usado = 0;
    /* Counts bytes up to the first NUL but never past tamanho, so a caller area without a NUL
       stays bounded. */
    while ((int)usado < tamanho && buffer[usado])
        ++usado;
    snprintf(c, sizeof c, "%d", continua);
    /* A long answer is recorded by its size only. */
    if (usado > 200) {
        /* For example, a 300-byte answer with continua 0 is recorded as "Continua|0|<300 bytes>". */
        snprintf(t, sizeof t, "%zu", usado);
        registraf("Continua|%s|<%s bytes>", c, t, NULL, NULL, NULL, NULL, NULL);
    } else {
        char *copia = (char *)malloc(usado + 1);
        /* Returns -4 before any step is taken, so the script does not advance. */
        if (!copia)
            return -4;
        memcpy(copia, buffer, usado);
        copia[usado] = '\0';
        registraf("Continua|%s|%s", c, copia, NULL, NULL, NULL, NULL, NULL);
        free(copia);
    }
    /* Once the script is used up it returns 0 and leaves every output untouched. */
    if (g_proximo >= g_qtd)
        return 0;
    Passo *p = &g_passos[g_proximo++];
    *comando = p->comando;
    *tipo = p->tipo;
    *minimo = (short)p->minimo;
    *maximo = (short)p->maximo;
    /* With tamanho zero or negative the buffer is left as it was. */
    if (tamanho > 0) {
        /* Copies at most tamanho-1 bytes and always ends the text with a NUL. For example,
           "123456" into an area of 4 becomes "123". */
        strncpy(buffer, p->buffer, (size_t)tamanho - 1);
        buffer[tamanho - 1] = '\0';
    }
    return p->resultado;
}

void FinalizaFuncaoSiTefInterativo(short confirma, const char *cupom, const char *data, const char *hora,
                                   const char *parametros)
{
    char c[16];
    snprintf(c, sizeof c, "%d", confirma);
    registraf("Finaliza|%s|%s|%s|%s|%s", c, cupom, data, hora, parametros, NULL, NULL);
}

int EscreveMensagemPermanentePinPad(const char *mensagem)
{
    registraf("MensagemPinPad|%s", mensagem, NULL, NULL, NULL, NULL, NULL, NULL);
    return g_retornoPinPad;
}

/* This stub and the ones below it, up to KeepAlivePinPad, leave no line in the record. */
int EscreveMensagemPinPad(const char *mensagem) { (void)mensagem; return 0; }
int ObtemQuantidadeTransacoesPendentes(const char *data, const char *cupom) { (void)data; (void)cupom; return 0; }
int ValidaCampoCodigoEmBarras(const char *codigo, short *tipo) { (void)codigo; (void)tipo; return 0; }
int EnviaRecebeSiTefDireto(void) { return 0; }
#ifndef SEM_EXIGIDA
/* Always reports 1 and is not recorded. */
int VerificaPresencaPinPad(void) { return 1; }
#endif
int ObtemVersao(char *versaoCliSiTef, char *versaoCliSiTefI)
{
    (void)versaoCliSiTef;
    (void)versaoCliSiTefI;
    return 0;
}
int KeepAlivePinPad(void) { return 0; }

#ifndef SEM_OPCIONAL
int ObtemDadoPinPadDiretoEx(const char *chave, const char *identificador, const char *entrada, char *saida)
{
    registraf("DadoPinPad|%s|%s|%s", chave, identificador, entrada, NULL, NULL, NULL, NULL);
    /* The area is 23 bytes: no terminating NUL when they are all used. */
    memcpy(saida, g_saidaDado, strlen(g_saidaDado) < 23 ? strlen(g_saidaDado) + 1 : 23);
    return g_retornoDado;
}
#endif

int LeDigitoPinPad(const char *mensagem, char *digito) { (void)mensagem; (void)digito; return 0; }
int LeSimNaoPinPad(const char *mensagem) { (void)mensagem; return 0; }
int ObtemInformacoesPinPad(char *informacoes) { (void)informacoes; return 0; }
