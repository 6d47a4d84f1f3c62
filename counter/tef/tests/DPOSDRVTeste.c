/* Stand-in of the D-TEF client library, driven by the tests through its
   dtef_teste_* functions (the test loads the same file as the back-end, so
   both see one state). Every entry point is recorded as "name|arg|arg";
   a transaction writes its receipt file (the control number and the
   terminal as its name, or ULTIMO.PRN for reprints and instalment queries)
   and leaves the scripted log records for ObtemLogUltimaTransacao. */

#include <stdio.h>
#include <string.h>

/* Every entry point's call, appended by anota as "name|arg|arg" plus a newline;
   dtef_teste_registro hands it out and dtef_teste_limpa empties it. Text past its 64 KiB is
   dropped. */
static char registro[65536];
static char pasta[1024];
static char terminal[64];
static char plano[1024];
static char estendido[1024];
/* The text written into every receipt file this library produces; an empty text with a folder set
   still creates an empty file. */
static char recibo[200000];
/* Control number used by the cancellation entry points: copied into the caller's area and used to
   name their receipt file. */
static char controle[64];
/* Result of every transaction entry point; only 0 makes them write a receipt. */
static int retornoTransacao;
/* Result returned by every Confirma* entry point. */
static int retornoConfirma;
/* Nonzero makes ObtemLogUltimaTransacao fill its 258 bytes with 'X' and no terminator. */
static int logSemFim;

/* Appends one record line at the end of registro. snprintf returns the length it would have
   written, so after truncation usado can pass the buffer's size; the loop condition and the final
   check stop any later write once it does. Example: anota("Fim", 2, {"a", "b"}) appends
   "Fim|a|b\n". */
static void anota(const char *nome, int n, const char **args)
{
    size_t usado = strlen(registro);
    int i;
    usado += (size_t)snprintf(registro + usado, sizeof registro - usado, "%s", nome);
    for (i = 0; i < n && usado < sizeof registro; ++i)
        usado += (size_t)snprintf(registro + usado, sizeof registro - usado, "|%s", args[i]);
    if (usado < sizeof registro)
        snprintf(registro + usado, sizeof registro - usado, "\n");
}

/* Writes the whole of recibo to pasta followed directly by nome, with no separator between them,
   so the configured folder must end with its own separator. It returns without writing only when
   both recibo and pasta are empty, or when the file cannot be opened. */
static void escreve(const char *nome)
{
    char caminho[2048];
    FILE *f;
    if (!recibo[0] && !pasta[0])
        return;
    snprintf(caminho, sizeof caminho, "%s%s", pasta, nome);
    f = fopen(caminho, "wb");
    if (!f)
        return;
    fwrite(recibo, 1, strlen(recibo), f);
    fclose(f);
}

/* Names the receipt "<number>.<terminal>": number "000123" on terminal "01" gives "000123.01"; a
   name over 255 characters is cut. */
static void escreveDoControle(const char *numero)
{
    char nome[256];
    snprintf(nome, sizeof nome, "%s.%s", numero, terminal);
    escreve(nome);
}

/* Empties every text and zeroes every result; the state is static and shared with the back-end
   that loaded this file, so each test calls this before scripting. */
void dtef_teste_limpa(void)
{
    registro[0] = pasta[0] = terminal[0] = plano[0] = estendido[0] = recibo[0] = controle[0] = 0;
    retornoTransacao = retornoConfirma = logSemFim = 0;
}
/* Folder and terminal used to build receipt paths; values longer than their buffers are cut. */
void dtef_teste_configura(const char *p, const char *t)
{
    snprintf(pasta, sizeof pasta, "%s", p);
    snprintf(terminal, sizeof terminal, "%s", t);
}
void dtef_teste_retornos(int transacao, int confirma)
{
    retornoTransacao = transacao;
    retornoConfirma = confirma;
}
/* Plain and extended log texts for ObtemLogUltimaTransacao, and whether it returns them
   unterminated. */
void dtef_teste_log(const char *p, const char *e, int semFim)
{
    snprintf(plano, sizeof plano, "%s", p);
    snprintf(estendido, sizeof estendido, "%s", e);
    logSemFim = semFim;
}
void dtef_teste_recibo(const char *texto) { snprintf(recibo, sizeof recibo, "%s", texto); }
void dtef_teste_controle(const char *numero) { snprintf(controle, sizeof controle, "%s", numero); }
const char *dtef_teste_registro(void) { return registro; }

int InicializaDPOS(void) { anota("InicializaDPOS", 0, 0); return 0; }
int FinalizaDPOS(void) { anota("FinalizaDPOS", 0, 0); return 0; }
int IdentificacaoAutomacaoComercial(char *a, char *b, char *c)
{
    const char *args[] = {a, b, c};
    anota("IdentificacaoAutomacaoComercial", 3, args);
    return 0;
}

/* Shared body of the four card entry points: records value, document and number, and on success
   writes the receipt named after the caller's number. */
static int cartao(const char *nome, char *valor, char *documento, char *numero)
{
    const char *args[] = {valor, documento, numero};
    anota(nome, 3, args);
    if (retornoTransacao == 0)
        escreveDoControle(numero);
    return retornoTransacao;
}
int TransacaoCartaoCredito(char *v, char *d, char *n) { return cartao("TransacaoCartaoCredito", v, d, n); }
int TransacaoCartaoDebito(char *v, char *d, char *n) { return cartao("TransacaoCartaoDebito", v, d, n); }
int TransacaoCartaoVoucher(char *v, char *d, char *n) { return cartao("TransacaoCartaoVoucher", v, d, n); }
int TransacaoCartaoFrota(char *v, char *d, char *n) { return cartao("TransacaoCartaoFrota", v, d, n); }
/* Same as the card entry points with seven arguments; the receipt is named after the third one. */
int TransacaoCheque(char *v, char *d, char *n, char *a, char *b, char *c, char *e)
{
    const char *args[] = {v, d, n, a, b, c, e};
    anota("TransacaoCheque", 7, args);
    if (retornoTransacao == 0)
        escreveDoControle(n);
    return retornoTransacao;
}
int TransacaoQRCode(char *v, char *d, char *n, char *x)
{
    const char *args[] = {v, d, n, x};
    anota("TransacaoQRCode", 4, args);
    if (retornoTransacao == 0)
        escreveDoControle(n);
    return retornoTransacao;
}
/* Copies at most the first 6 characters of controle into the caller's area, adding no terminator,
   and names the receipt after controle rather than after anything the caller passed. */
int TransacaoCancelamentoPagamento(char *area)
{
    anota("TransacaoCancelamentoPagamento", 0, 0);
    memcpy(area, controle, strlen(controle) < 6 ? strlen(controle) : 6);
    if (retornoTransacao == 0)
        escreveDoControle(controle);
    return retornoTransacao;
}
/* Only the last two arguments are recorded; up to 8 characters of controle go into the third. */
int TransacaoCancelamentoPagamentoCompleta(char *a, char *b, char *c, char *s, char *q)
{
    const char *args[] = {s, q};
    anota("TransacaoCancelamentoPagamentoCompleta", 2, args);
    (void)a;
    (void)b;
    memcpy(c, controle, strlen(controle) < 8 ? strlen(controle) : 8);
    if (retornoTransacao == 0)
        escreveDoControle(controle);
    return retornoTransacao;
}
/* Writes ULTIMO.PRN only on success and when a receipt text was scripted. */
int TransacaoReimpressaoCupom(void)
{
    anota("TransacaoReimpressaoCupom", 0, 0);
    if (retornoTransacao == 0 && recibo[0])
        escreve("ULTIMO.PRN");
    return retornoTransacao;
}
int TransacaoResumoVendas(char *n)
{
    const char *args[] = {n};
    anota("TransacaoResumoVendas", 1, args);
    if (retornoTransacao == 0)
        escreveDoControle(n);
    return retornoTransacao;
}
int TransacaoConsultaParcelas(char *n)
{
    const char *args[] = {n};
    anota("TransacaoConsultaParcelas", 1, args);
    if (retornoTransacao == 0 && recibo[0])
        escreve("ULTIMO.PRN");
    return retornoTransacao;
}
/* Recorded and returns the scripted result, but writes no receipt. */
int TransacaoResgatePremio(char *d, char *n)
{
    const char *args[] = {d, n};
    anota("TransacaoResgatePremio", 2, args);
    return retornoTransacao;
}
int TransacaoRecargaCelular(char *a, char *b, char *n)
{
    const char *args[] = {a, b, n};
    anota("TransacaoRecargaCelular", 3, args);
    if (retornoTransacao == 0)
        escreveDoControle(n);
    return retornoTransacao;
}
/* Shared body of the Confirma* entry points: one recorded argument, result from
   dtef_teste_retornos. */
static int confirma(const char *nome, char *n)
{
    const char *args[] = {n};
    anota(nome, 1, args);
    return retornoConfirma;
}
int ConfirmaCartao(char *n) { return confirma("ConfirmaCartao", n); }
int ConfirmaCartaoCredito(char *n) { return confirma("ConfirmaCartaoCredito", n); }
int ConfirmaCartaoDebito(char *n) { return confirma("ConfirmaCartaoDebito", n); }
int ConfirmaCartaoVoucher(char *n) { return confirma("ConfirmaCartaoVoucher", n); }
int ConfirmaCartaoFrota(char *n) { return confirma("ConfirmaCartaoFrota", n); }
int FinalizaTransacao(void) { anota("FinalizaTransacao", 0, 0); return 0; }
/* The caller's area is both input and output: "LOGESTENDIDO" in it selects the extended log,
   anything else the plain one. The copy is capped at 258 bytes including its terminator, so a
   longer scripted log comes back cut. Not recorded in registro. */
int ObtemLogUltimaTransacao(char *area)
{
    const char *fonte = strcmp(area, "LOGESTENDIDO") == 0 ? estendido : plano;
    if (logSemFim) {
        memset(area, 'X', 258);
        return 0;
    }
    snprintf(area, 258, "%s", fonte);
    return 0;
}
/* Neither of these two is recorded; both just return 0. */
int TransacaoPreAutorizacaoCartaoCredito(void) { return 0; }
#ifndef SEM_TRANSACAO_ESPECIAL
/* Exists only when SEM_TRANSACAO_ESPECIAL is undefined, so a test build can leave this entry point
   out of the library. */
int TransacaoEspecial(void) { return 0; }
#endif
