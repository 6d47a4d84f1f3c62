/* A stand-in of the Epson non-fiscal printer library for the tests: it
   keeps what was sent and answers the status and identification the test
   set. The "Teste" entry points are the test's side. */
#include <string.h>

static char porta[64];
static int portaAberta = 0;
/* Starts at 1, the value IniciaPorta returns and treats as an open port. */
static int resultadoIniciar = 1;
static unsigned char enviado[4096];
static int tamanhoEnviado = 0;
static int status = 0;
static int gaveta = 0;
static char slip[5] = "    ";
static char modelo[33] = "TM-T88V";
static int leiturasModelo = 0;

int IniciaPorta(const char *nome)
{
    /* Copies at most 63 bytes. porta[63] is never written and stays zero, so the name is always
       terminated. */
    strncpy(porta, nome ? nome : "", sizeof porta - 1);
    if (resultadoIniciar == 1)
        portaAberta = 1;
    return resultadoIniciar;
}

int FechaPorta(void)
{
    portaAberta = 0;
    return 1;
}

int ComandoTX(const char *dados, int tamanho)
{
    /* Data that would overflow the 4096-byte buffer is dropped whole; the call reports 1 either
       way. */
    if (tamanho > 0 && tamanhoEnviado + tamanho <= (int)sizeof enviado) {
        memcpy(enviado + tamanhoEnviado, dados, (size_t)tamanho);
        tamanhoEnviado += tamanho;
    }
    return 1;
}

int Le_Status(void) { return status; }
int Le_Status_Gaveta(void) { return gaveta; }

/* Writes exactly four bytes with no terminator, so the caller's buffer must hold at least four. */
int Le_Status_Slip(char *buffer)
{
    memcpy(buffer, slip, 4);
    return 1;
}

/* Counts every read so the test can check that the hook caches the model. The name is copied
   without its terminator. */
int LeModelo(char *buffer)
{
    ++leiturasModelo;
    memcpy(buffer, modelo, strlen(modelo));
    return 1;
}

int LeNumeroSerie(char *buffer)
{
    /* Gives a twelve-byte serial number with spaces around it and no terminator. */
    memcpy(buffer, "  X4B012345 ", 12);
    return 1;
}

int LeMICR(char *buffer)
{
    (void)buffer;
    return 1;
}

void TesteEpsonReinicia(int iniciar)
{
    porta[0] = 0;
    portaAberta = 0;
    resultadoIniciar = iniciar;
    tamanhoEnviado = 0;
    status = gaveta = 0;
    /* Five bytes, so the terminator is restored as well. */
    memcpy(slip, "    ", 5);
    strcpy(modelo, "TM-T88V");
    leiturasModelo = 0;
}

void TesteEpsonStatus(int novoStatus, int novaGaveta, const char *novoSlip)
{
    status = novoStatus;
    gaveta = novaGaveta;
    memcpy(slip, novoSlip, 4);
}

void TesteEpsonModelo(const char *nome)
{
    /* Copies at most 32 bytes, so modelo[32] stays zero. strncpy pads a shorter name with zeros,
       so no part of a longer earlier name is left behind. */
    strncpy(modelo, nome, sizeof modelo - 1);
}

int TesteEpsonEnviado(unsigned char *destino, int max)
{
    int n = tamanhoEnviado < max ? tamanhoEnviado : max;
    memcpy(destino, enviado, (size_t)n);
    return n;
}

const char *TesteEpsonPorta(void) { return porta; }
int TesteEpsonPortaAberta(void) { return portaAberta; }
int TesteEpsonLeiturasModelo(void) { return leiturasModelo; }
