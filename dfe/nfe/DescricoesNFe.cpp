/*
 * Turns the coded values of an NF-e into the Portuguese texts the DANFE prints. Codes that run
 * without gaps from ordinal 0 are looked up by position in plain string arrays through
 * textoDoValor, which returns an empty string past the end. Vehicle codes that skip numbers or
 * start at 1 are kept as code/text pairs and searched by textoDoCodigo. When no pair matches, that
 * search returns the printed code followed by a fallback word. Codes that arrive as text are first
 * read as integers by codigoDoTexto, so "07" and "7" reach the same entry.
 */
#include "dfe/nfe/DescricoesNFe.h"

#include <iterator>

namespace kv::descricoesnfe {

// A numeric code paired with its printed text, used for lists whose codes are not a dense run
// starting at 0.
struct TextoDoCodigo
{
    int codigo;
    const char *texto;  // UTF-8
};

// Indexed by the TdfFormaPagamento ordinal, so the order of these texts must follow the enum's
// order exactly.
const char *const ddFormaPagamento[] = {
    "Dinheiro",          "Cheque",            "Cartão de Crédito",  "Cartão de Débito",
    "Cartão da Loja (Private Label)", "Vale Alimentação", "Vale Refeição", "Vale Presente",
    "Vale Combustível",  "Duplicata Mercantil", "Boleto Bancário",   "Deposito Bancário",
    "PIX - Dinâmico",    "Transferência Bancária", "Programa Fidelidade", "Sem Pagamento",
    "Regime Especial NFF", "Outro",           "PIX - Estático",     "Crédito em Loja",
    "Falha de hardware do sistema emissor", "Pagamento Posterior", "PIX - Automatico", "TEF - Book Transfer"};
// Ties the array length to the ordinal of fpTEFBookTransfer plus one, so adding or removing a text
// without moving that bound stops the build. The check covers only the count, not the order.
static_assert(std::size(ddFormaPagamento) == fpTEFBookTransfer + 1);

// The position selects the text, not the digit it prints. The sixth entry, printed as 9, is
// reached by ordinal 5.
const char *const ddFreteAntigo[] = {"0 - EMITENTE",  "1 - DEST/REM",  "2 - TERCEIROS",
                                     "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE"};
// Differs from ddFreteAntigo only in the first two texts. ModFreteToDescricao picks this array for
// ve400.
const char *const ddFrete400[] = {"0 - REMETENTE", "1 - DESTINATARIO", "2 - TERCEIROS",
                                  "3 - PROP/REMT", "4 - PROP/DEST",    "9 - SEM FRETE"};
const char *const ddIndicadorProcesso[] = {"SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL",
                                           "SECEX / RFB", "CONFAZ", "OUTROS"};
// "0-OUTROS" sits last, so ordinal 3 prints code 0.
const char *const ddTipoOperacao[] = {"1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA",
                                      "0-OUTROS"};
const char *const ddCondicao[] = {"1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO"};
const char *const ddArma[] = {"0-USO PERMITIDO", "1-USO RESTRITO"};

// The restriction codes jump from 4 to 9, so they are matched by code rather than by position.
const TextoDoCodigo ddRestricao[] = {{0, "0-NÃO HÁ"},
                                     {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
                                     {2, "2-RESERVA DE DOMICÍLIO"},
                                     {3, "3-RESERVA DE DOMÍNIO"},
                                     {4, "4-PENHOR DE VEÍCULOS"},
                                     {9, "9-OUTRAS"}};
const TextoDoCodigo ddEspecie[] = {{1, "01-PASSAGEIRO"}, {2, "02-CARGA"},    {3, "03-MISTO"},   {4, "04-CORRIDA"},
                                   {5, "05-TRAÇÃO"},     {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"}};
const TextoDoCodigo ddTipoVeiculo[] = {
    {1, "01-BICICLETA"},      {2, "02-CICLOMOTOR"},        {3, "03-MOTONETA"},          {4, "04-MOTOCICLETA"},
    {5, "05-TRICICLO"},       {6, "06-AUTOMÓVEL"},         {7, "07-MICROONIBUS"},       {8, "08-ONIBUS"},
    {9, "09-BONDE"},          {10, "10-REBOQUE"},          {11, "11-SEMI-REBOQUE"},     {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},     {14, "14-CAMINHÃO"},         {15, "15-CARROÇA"},          {16, "16-CARRO DE MÃO"},
    {17, "17-CAMINHÃO TRATOR"}, {18, "18-TRATOR DE RODAS"}, {19, "19-TRATOR DE ESTEIRAS"}, {20, "20-TRATOR MISTO"},
    {21, "21-QUADRICICLO"},   {22, "22-CHASSI/PLATAFORMA"}, {23, "23-CAMINHONETE"},     {24, "24-SIDE-CAR"},
    {25, "25-UTILITÁRIO"},    {26, "26-MOTOR-CASA"}};
const TextoDoCodigo ddCor[] = {{1, "01-AMARELO"}, {2, "02-AZUL"},     {3, "03-BEGE"},      {4, "04-BRANCA"},
                               {5, "05-CINZA"},   {6, "06-DOURADA"},  {7, "07-GRENÁ"},     {8, "08-LARANJA"},
                               {9, "09-MARROM"},  {10, "10-PRATA"},   {11, "11-PRETA"},    {12, "12-ROSA"},
                               {13, "13-ROXA"},   {14, "14-VERDE"},   {15, "15-VERMELHA"}, {16, "16-FANTASIA"}};
const TextoDoCodigo ddCombustivel[] = {
    {1, "01-ÁLCOOL"},
    {2, "02-GASOLINA"},
    {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},
    {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"},
    {8, "08-GASOLINA/GNC"},
    {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},
    {11, "11-VIDE CAMPO OBSERVAÇÃO"},
    {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"},
    {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"},
    {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
    {19, "19-GASOLINA/ÁLCOOL/ELÉTRICO"},
    {20, "20-GÁS/NATURAL/LIQUEFEITO"},
    {21, "21-DIESEL/ELÉTRICO"},
    {22, "22-HÍBRIDO"},
    {23, "23-HÍBRIDO PLUG-IN"},
    {24, "24-ELÉTRICO"},
    {25, "25-CÉLULA COMBUSTÍVEL"},
    {26, "26-HÍBRIDO/GÁS NATURAL VEICULAR"},
    {27, "27-ETANOL/ELÉTRICO"}};

// Appended straight after the unknown code with no separator, for example restriction 5 prints as
// "5NÃO DEFINIDO". Restriction, vehicle type and fuel use this form.
const char *const naoDefinido = "NÃO DEFINIDO";
// Used by species, colour and the VIN fallback.
const char *const naoDefinida = "NÃO DEFINIDA";

template <typename E, std::size_t N>
QString textoDoValor(E v, const char *const (&textos)[N])
{
    // A negative enum value wraps to a huge size_t here, so the single `i < N` test rejects it as
    // well as values past the end. Both cases give an empty QString.
    const auto i = static_cast<std::size_t>(v);
    return i < N ? QString::fromUtf8(textos[i]) : QString();
}

// The text of the code, or `codigoImpresso` followed directly by the
// fallback word.
template <std::size_t N>
QString textoDoCodigo(int codigo, const TextoDoCodigo (&lista)[N], const QString &codigoImpresso,
                      const char *padrao)
{
    // Linear search where the first matching entry wins. The longest list has 27 pairs.
    for (const TextoDoCodigo &t : lista)
        if (t.codigo == codigo)
            return QString::fromUtf8(t.texto);
    // For example, species 9 with codigoImpresso "9" gives "9NÃO DEFINIDA".
    return codigoImpresso + QString::fromUtf8(padrao);
}

// Reads a code held as text: "07" gives 7, and "" or "AB" gives 0. Neither ddCor nor ddCombustivel
// has code 0, so an empty or non-numeric text falls back with the text itself printed before the
// fallback word.
int codigoDoTexto(const QString &texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? n : 0;
}

} // namespace kv::descricoesnfe

using namespace kv::descricoesnfe;

QString FormaPagamentoToDescricao(TdfFormaPagamento v, const QString &xPag)
{
    // The free description replaces the fixed text only for fpOutro. An empty xPag still prints
    // "Outro".
    if (v == fpOutro && !xPag.isEmpty())
        return xPag;
    return textoDoValor(v, ddFormaPagamento);
}

QString ModFreteToDescricao(TdfModalidadeFrete v, TdfVersaoDF versao)
{
    // Any version other than ve400 gets the older texts.
    return versao == ve400 ? textoDoValor(v, ddFrete400) : textoDoValor(v, ddFreteAntigo);
}

QString IndicadorProcessoToDescricao(TdfIndicadorProcesso v) { return textoDoValor(v, ddIndicadorProcesso); }
QString VeiculoTipoOperacaoToDescricao(TdfTipoOperacaoVeiculo v) { return textoDoValor(v, ddTipoOperacao); }
QString VeiculoCondicaoToDescricao(TdfCondicaoVeiculo v) { return textoDoValor(v, ddCondicao); }
QString ArmaTipoToDescricao(TdfTipoArma v) { return textoDoValor(v, ddArma); }

QString VeiculoRestricaoToDescricao(int tpRest)
{
    return textoDoCodigo(tpRest, ddRestricao, QString::number(tpRest), naoDefinido);
}

QString VeiculoEspecieToDescricao(int espVeic)
{
    return textoDoCodigo(espVeic, ddEspecie, QString::number(espVeic), naoDefinida);
}

QString VeiculoTipoToDescricao(int tpVeic)
{
    return textoDoCodigo(tpVeic, ddTipoVeiculo, QString::number(tpVeic), naoDefinido);
}

QString VeiculoCorToDescricao(const QString &cCorDENATRAN)
{
    // The fallback prints the code exactly as received, not the parsed number. For example, "17"
    // gives "17NÃO DEFINIDA".
    return textoDoCodigo(codigoDoTexto(cCorDENATRAN), ddCor, cCorDENATRAN, naoDefinida);
}

QString VeiculoCombustivelToDescricao(const QString &tpComb)
{
    return textoDoCodigo(codigoDoTexto(tpComb), ddCombustivel, tpComb, naoDefinido);
}

QString VeiculoVINToDescricao(const QString &vin)
{
    // The comparisons are exact, so "r" or " R" get naoDefinida.
    if (vin == u"R")
        return QStringLiteral("R-REMARCADO");
    if (vin == u"N")
        return QStringLiteral("N-NORMAL");
    return QString::fromUtf8(naoDefinida);
}
