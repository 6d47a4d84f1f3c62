/* A stand-in of the Elgin printer library for the tests: it keeps what it
   was given and answers what the test asked it to. The "Teste" entry
   points are the test's side. */
#include <string.h>

/* The address of criado is the handle that PrtPrinterCreatorW hands out. PrtPortOpenW refuses any
   other pointer, so a hook that passes a wrong handle fails to open. */
static int criado = 0;
/* The values PrtPrinterCreatorW and PrtPortOpenW return; zero is success. TesteHprtReinicia sets
   them. */
static int resultadoCriar = 0;
static int resultadoAbrir = 0;
static int portaAberta = 0;
static char modelo[64];
static char porta[64];
static unsigned char enviado[4096];
static unsigned int tamanhoEnviado = 0;
static unsigned char resposta[2048];
static unsigned int tamanhoResposta = 0;
static int fechamentos = 0;

/* Narrows each UTF-16 unit by keeping only its low byte. It copies at most max-1 units and always
   terminates, and a null text gives an empty string. */
static void deUtf16(const unsigned short *texto, char *destino, int max)
{
    int i = 0;
    while (texto && texto[i] && i < max - 1) {
        destino[i] = (char)texto[i];
        ++i;
    }
    destino[i] = 0;
}

int PrtPrinterCreatorW(void **impressora, const unsigned short *nomeModelo)
{
    /* The model name is kept even when creation then fails, so the test can read it either way. */
    deUtf16(nomeModelo, modelo, sizeof modelo);
    if (resultadoCriar != 0)
        return resultadoCriar;
    criado = 1;
    *impressora = &criado;
    return 0;
}

int PrtPortOpenW(void *impressora, const unsigned short *nomePorta)
{
    if (impressora != &criado)
        return -1;
    deUtf16(nomePorta, porta, sizeof porta);
    if (resultadoAbrir != 0)
        return resultadoAbrir;
    portaAberta = 1;
    return 0;
}

int PrtPortClose(void *impressora)
{
    (void)impressora;
    portaAberta = 0;
    ++fechamentos;
    return 0;
}

int PrtDirectIO(void *impressora, const unsigned char *escrita, unsigned int tamanhoEscrita, unsigned char *leitura,
                unsigned int tamanhoLeitura, unsigned int *lidos)
{
    (void)impressora;
    /* A write that would overflow the 4096-byte buffer is dropped whole, not cut short; writes
       that fit are appended. */
    if (escrita && tamanhoEscrita && tamanhoEnviado + tamanhoEscrita <= sizeof enviado) {
        memcpy(enviado + tamanhoEnviado, escrita, tamanhoEscrita);
        tamanhoEnviado += tamanhoEscrita;
    }
    if (lidos)
        *lidos = 0;
    /* The queued answer is handed out once: up to tamanhoLeitura bytes are copied, the rest is
       lost, and the queue is cleared. */
    if (leitura && lidos) {
        unsigned int n = tamanhoResposta < tamanhoLeitura ? tamanhoResposta : tamanhoLeitura;
        memcpy(leitura, resposta, n);
        *lidos = n;
        tamanhoResposta = 0;
    }
    return 0;
}

/* Clears all kept data and sets the next results of creation and opening; each test calls this
   before using the hooks. */
void TesteHprtReinicia(int criar, int abrir)
{
    criado = 0;
    portaAberta = 0;
    resultadoCriar = criar;
    resultadoAbrir = abrir;
    modelo[0] = porta[0] = 0;
    tamanhoEnviado = tamanhoResposta = 0;
    fechamentos = 0;
}

void TesteHprtResposta(const unsigned char *dados, unsigned int tamanho)
{
    /* Answers longer than 2048 bytes are cut to fit. */
    if (tamanho > sizeof resposta)
        tamanho = sizeof resposta;
    memcpy(resposta, dados, tamanho);
    tamanhoResposta = tamanho;
}

unsigned int TesteHprtEnviado(unsigned char *destino, unsigned int max)
{
    unsigned int n = tamanhoEnviado < max ? tamanhoEnviado : max;
    memcpy(destino, enviado, n);
    return n;
}

const char *TesteHprtModelo(void) { return modelo; }
const char *TesteHprtPorta(void) { return porta; }
int TesteHprtPortaAberta(void) { return portaAberta; }
int TesteHprtFechamentos(void) { return fechamentos; }
