/* A stand-in for the PayGo Web client library: the entry points the program
 * resolves, a scripted transaction (each PW_iExecTransac takes the next step:
 * a result and the data-request records it hands out), values per
 * information identifier for PW_iGetResult (every PW_iAddParam is kept as
 * such a value too), a queue of PIN-pad events, the result of any entry
 * point set by its name, and a record of every call with its arguments, one
 * line each, the arguments separated by '|'. The version transaction answers
 * with a version of its own. */

#include "../PW_GetData.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Caps of the static tables; additions beyond them are silently ignored by the teste_pgweb_*
   functions. */
#define MAX_INFOS 1024
#define MAX_PASSOS 32
#define MAX_EVENTOS 32
#define MAX_RETORNOS 64
#define MAX_IDLE 64

/* One scripted PW_iExecTransac answer: its result and up to 10 data-request records, quantos of
   them used. */
typedef struct {
    int resultado, quantos;
    PW_GetData registros[10];
} Passo;

/* Value PW_iGetResult gives for an identifier; valor is heap-owned and freed on replacement or by
   teste_pgweb_limpa, and NULL counts as absent. */
typedef struct {
    unsigned id;
    char *valor;
} Info;

/* Result override for one entry point, found by exact name; names are kept to 39 characters. */
typedef struct {
    char nome[40];
    int valor;
} Retorno;

typedef struct {
    int resultado;
    char texto[513];
} Evento;

/* Identifier values, filled both by the test and by each accepted PW_iAddParam. */
static Info g_infos[MAX_INFOS];
static int g_qtdInfos = 0;
/* Heap-allocated steps, consumed in order by g_proximoPasso and never reused until
   teste_pgweb_limpa. */
static Passo *g_passos[MAX_PASSOS];
static int g_qtdPassos = 0, g_proximoPasso = 0;
/* PIN-pad event queue consumed by PW_iPPEventLoop through g_proximoEvento. */
static Evento g_eventos[MAX_EVENTOS];
static int g_qtdEventos = 0, g_proximoEvento = 0;
static Retorno g_retornos[MAX_RETORNOS];
static int g_qtdRetornos = 0;
/* Thread of each PW_iIdleProc call, at most 64 kept. */
static pthread_t g_threadsIdle[MAX_IDLE];
static int g_qtdIdle = 0;
/* Default version text, restored by teste_pgweb_limpa. */
static char g_versao[64] = "0004.0000.0090.0000";
static char g_dadoPinPad[256] = "";
/* Last operation given to PW_iNewTransac; operation 252 changes how PW_iGetResult and
   PW_iExecTransac answer. */
static int g_operacao = 0;
/* Growable record of calls; g_tamRegistro is its length without the terminator. */
static char *g_registro = NULL;
static size_t g_tamRegistro = 0;

/* Declared with the printf format attribute so each registra call's format is checked against its
   arguments. */
static void registra(const char *formato, ...)
    __attribute__((format(printf, 1, 2)));

#include <stdarg.h>

/* Two passes: vsnprintf with a null buffer measures the line, the record grows by that length plus
   2 for the newline and terminator, then the line is formatted in place. va_start is called again
   because a va_list cannot be reused after vsnprintf. Example: "PW_iInit|/tmp" measures 13, grows
   the record by 15. If realloc fails the line is dropped and the old record stays intact. */
static void registra(const char *formato, ...)
{
    va_list a;
    va_start(a, formato);
    int n = vsnprintf(NULL, 0, formato, a);
    va_end(a);
    if (n < 0)
        return;
    char *novo = (char *)realloc(g_registro, g_tamRegistro + (size_t)n + 2);
    if (!novo)
        return;
    g_registro = novo;
    va_start(a, formato);
    vsnprintf(g_registro + g_tamRegistro, (size_t)n + 1, formato, a);
    va_end(a);
    g_tamRegistro += (size_t)n;
    g_registro[g_tamRegistro++] = '\n';
    g_registro[g_tamRegistro] = '\0';
}

/* First override with this exact name, else the default the caller passes (0 at every call site). */
static int retorno(const char *nome, int padrao)
{
    for (int i = 0; i < g_qtdRetornos; ++i)
        if (strcmp(g_retornos[i].nome, nome) == 0)
            return g_retornos[i].valor;
    return padrao;
}

/* Linear search; returns NULL when the identifier was never set. */
static Info *info(unsigned id)
{
    for (int i = 0; i < g_qtdInfos; ++i)
        if (g_infos[i].id == id)
            return &g_infos[i];
    return NULL;
}

/* --- Control of the tests --- */

void teste_pgweb_info(unsigned id, const char *valor)
{
    /* An unknown identifier with a null value adds nothing; a known one is freed and left with a
       NULL value, so the slot stays but PW_iGetResult treats it as absent. Setting an identifier
       again replaces its value. */
    Info *i = info(id);
    if (!i) {
        if (!valor || g_qtdInfos >= MAX_INFOS)
            return;
        i = &g_infos[g_qtdInfos++];
        i->id = id;
        i->valor = NULL;
    }
    free(i->valor);
    i->valor = valor ? strdup(valor) : NULL;
}

/* Frees every heap value, step and the record, zeroes all counts and queue positions, and restores
   the default version and an empty PIN-pad datum. */
void teste_pgweb_limpa(void)
{
    for (int i = 0; i < g_qtdInfos; ++i)
        free(g_infos[i].valor);
    g_qtdInfos = 0;
    for (int i = 0; i < g_qtdPassos; ++i)
        free(g_passos[i]);
    g_qtdPassos = g_proximoPasso = 0;
    g_qtdEventos = g_proximoEvento = 0;
    g_qtdRetornos = 0;
    g_qtdIdle = 0;
    strcpy(g_versao, "0004.0000.0090.0000");
    g_dadoPinPad[0] = '\0';
    g_operacao = 0;
    free(g_registro);
    g_registro = NULL;
    g_tamRegistro = 0;
}

/* The next PW_iExecTransac returns this result and hands out the records
 * added to the step afterwards. */
void teste_pgweb_passo(int resultado)
{
    /* calloc leaves quantos at 0, so records attach through teste_pgweb_registro_dados afterwards. */
    if (g_qtdPassos >= MAX_PASSOS)
        return;
    Passo *p = (Passo *)calloc(1, sizeof(Passo));
    if (!p)
        return;
    p->resultado = resultado;
    g_passos[g_qtdPassos++] = p;
}

/* Attaches the record, copied by value, to the most recently added step; with no step yet it is
   ignored, and past 10 records it is dropped. */
void teste_pgweb_registro_dados(const PW_GetData *dados)
{
    if (g_qtdPassos == 0)
        return;
    Passo *p = g_passos[g_qtdPassos - 1];
    if (p->quantos < 10)
        p->registros[p->quantos++] = *dados;
}

void teste_pgweb_evento(int resultado, const char *texto)
{
    if (g_qtdEventos >= MAX_EVENTOS)
        return;
    g_eventos[g_qtdEventos].resultado = resultado;
    /* A null text counts as empty; longer texts are cut to 512 characters. */
    snprintf(g_eventos[g_qtdEventos].texto, sizeof g_eventos[0].texto, "%s", texto ? texto : "");
    ++g_qtdEventos;
}

/* Replaces an existing override of the same name, else adds one. */
void teste_pgweb_retorno(const char *entrada, int valor)
{
    for (int i = 0; i < g_qtdRetornos; ++i)
        if (strcmp(g_retornos[i].nome, entrada) == 0) {
            g_retornos[i].valor = valor;
            return;
        }
    if (g_qtdRetornos >= MAX_RETORNOS)
        return;
    snprintf(g_retornos[g_qtdRetornos].nome, sizeof g_retornos[0].nome, "%s", entrada);
    g_retornos[g_qtdRetornos++].valor = valor;
}

void teste_pgweb_versao(const char *versao)
{
    snprintf(g_versao, sizeof g_versao, "%s", versao);
}

void teste_pgweb_dado_pinpad(const char *dado)
{
    snprintf(g_dadoPinPad, sizeof g_dadoPinPad, "%s", dado);
}

const char *teste_pgweb_registro(void)
{
    return g_registro ? g_registro : "";
}

/* How many idle calls came from a thread other than this one. */
int teste_pgweb_idle_fora_de(pthread_t thread)
{
    int n = 0;
    for (int i = 0; i < g_qtdIdle; ++i)
        if (!pthread_equal(g_threadsIdle[i], thread))
            ++n;
    return n;
}

int teste_pgweb_qtd_idle(void)
{
    return g_qtdIdle;
}

/* --- The library --- */

short PW_iInit(const char *pszWorkingDir)
{
    registra("PW_iInit|%s", pszWorkingDir);
    return (short)retorno("PW_iInit", 0);
}

/* Not recorded. Under operation 252, identifier 66 answers with g_versao instead of the scripted
   values. Returns -2496 when no value exists and -2492 when the buffer cannot hold the value and
   its terminator: "abc" needs ulDataSize of at least 4. */
short PW_iGetResult(unsigned short iInfo, char *pszData, unsigned int ulDataSize)
{
    const char *valor = NULL;
    if (g_operacao == 252 && iInfo == 66)
        valor = g_versao;
    else {
        Info *i = info(iInfo);
        if (i && i->valor)
            valor = i->valor;
    }
    if (!valor)
        return -2496;
    if (strlen(valor) + 1 > ulDataSize)
        return -2492;
    strcpy(pszData, valor);
    return 0;
}

/* Stores the operation before the result is looked up, so a failing override still changes
   g_operacao. */
short PW_iNewTransac(unsigned char bOper)
{
    registra("PW_iNewTransac|%d", bOper);
    g_operacao = bOper;
    return (short)retorno("PW_iNewTransac", 0);
}

/* Each identifier has its own override name, wParam 243 giving "PW_iAddParam243"; only when that
   result is 0 does the value become readable through PW_iGetResult. */
short PW_iAddParam(unsigned short wParam, const char *pszValue)
{
    registra("PW_iAddParam|%u|%s", wParam, pszValue);
    char nome[40];
    snprintf(nome, sizeof nome, "PW_iAddParam%u", wParam);
    int r = retorno(nome, 0);
    if (r == 0)
        teste_pgweb_info(wParam, pszValue);
    return (short)r;
}

/* Records the caller's capacity before changing it. Under operation 252 it returns 0 with no
   records and consumes no step. With no steps left it returns the "PW_iExecTransac" override.
   Otherwise the next step is consumed and its records are clipped to the caller's capacity: a step
   with 3 records and capacity 2 hands out 2, and the third is lost with the step. */
short PW_iExecTransac(PW_GetData vstParam[], short *piNumParam)
{
    registra("PW_iExecTransac|%d", *piNumParam);
    if (g_operacao == 252) {
        *piNumParam = 0;
        return 0;
    }
    if (g_proximoPasso >= g_qtdPassos) {
        *piNumParam = 0;
        return (short)retorno("PW_iExecTransac", 0);
    }
    Passo *p = g_passos[g_proximoPasso++];
    int n = p->quantos < *piNumParam ? p->quantos : *piNumParam;
    for (int i = 0; i < n; ++i)
        vstParam[i] = p->registros[i];
    *piNumParam = (short)n;
    return (short)p->resultado;
}

short PW_iConfirmation(unsigned int ulResult, const char *pszReqNum, const char *pszLocRef, const char *pszExtRef,
                       const char *pszVirtMerch, const char *pszAuthSyst)
{
    registra("PW_iConfirmation|%u|%s|%s|%s|%s|%s", ulResult, pszReqNum, pszLocRef, pszExtRef, pszVirtMerch,
             pszAuthSyst);
    return (short)retorno("PW_iConfirmation", 0);
}

/* Keeps the calling thread so teste_pgweb_idle_fora_de can tell which thread called. */
short PW_iIdleProc(void)
{
    registra("PW_iIdleProc");
    if (g_qtdIdle < MAX_IDLE)
        g_threadsIdle[g_qtdIdle++] = pthread_self();
    return 0;
}

/* Not recorded; always reports no operations. */
short PW_iGetOperations(unsigned char bType, void *vstOper, short *piNumOper)
{
    (void)bType;
    (void)vstOper;
    *piNumOper = 0;
    return 0;
}

/* Once the queue is exhausted it returns 0 and leaves the display untouched; otherwise the display
   gets the event's text cut to ulDisplaySize. */
short PW_iPPEventLoop(char *pszDisplay, unsigned int ulDisplaySize)
{
    registra("PW_iPPEventLoop");
    if (g_proximoEvento >= g_qtdEventos)
        return 0;
    Evento *e = &g_eventos[g_proximoEvento++];
    snprintf(pszDisplay, ulDisplaySize, "%s", e->texto);
    return (short)e->resultado;
}

short PW_iPPAbort(void)
{
    registra("PW_iPPAbort");
    return (short)retorno("PW_iPPAbort", 0);
}

/* Defines a one-index entry point that records "name|index" and returns the override under its own
   name. */
#define COMANDO(nome)                                       \
    short nome(unsigned short uiIndex)                      \
    {                                                       \
        registra(#nome "|%u", uiIndex);                     \
        return (short)retorno(#nome, 0);                    \
    }

COMANDO(PW_iPPGetCard)
COMANDO(PW_iPPGetPIN)
COMANDO(PW_iPPGetData)
COMANDO(PW_iPPGoOnChip)
COMANDO(PW_iPPFinishChip)
COMANDO(PW_iPPConfirmData)
COMANDO(PW_iPPGenericCMD)
COMANDO(PW_iPPDataConfirmation)
COMANDO(PW_iPPTestKey)

short PW_iPPDisplay(const char *pszMsg)
{
    registra("PW_iPPDisplay|%s", pszMsg);
    return (short)retorno("PW_iPPDisplay", 0);
}

/* On success copies the scripted PIN-pad datum with its terminator into pszData; on a nonzero
   override pszData is left as it was. */
short PW_iPPGetUserData(unsigned short uiMessageId, unsigned char bMinLen, unsigned char bMaxLen, short iToutSec,
                        char *pszData)
{
    registra("PW_iPPGetUserData|%u|%u|%u|%d", uiMessageId, bMinLen, bMaxLen, iToutSec);
    int r = retorno("PW_iPPGetUserData", 0);
    if (r == 0)
        memcpy(pszData, g_dadoPinPad, strlen(g_dadoPinPad) + 1);
    return (short)r;
}

/* Not recorded; always reports event 0. */
short PW_iPPWaitEvent(unsigned int *pulEvent)
{
    *pulEvent = 0;
    return 0;
}

short PW_iPPRemoveCard(void)
{
    registra("PW_iPPRemoveCard");
    return (short)retorno("PW_iPPRemoveCard", 0);
}

/* Not recorded; answers with an empty response. */
short PW_iTransactionInquiry(const char *pszXmlRequest, char *pszXmlResponse, unsigned int ulXmlResponseLen)
{
    (void)pszXmlRequest;
    (void)ulXmlResponseLen;
    pszXmlResponse[0] = '\0';
    return 0;
}

short PW_iPPSetIdleImage(const char *pszMsg, const char *pszImage)
{
    registra("PW_iPPSetIdleImage|%s|%s", pszMsg, pszImage);
    return (short)retorno("PW_iPPSetIdleImage", 0);
}

/* Recorded but has no override: always 0. */
short PW_End(void)
{
    registra("PW_End");
    return 0;
}
