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
