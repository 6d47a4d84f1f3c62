/*
 * Holds one constant code table per fiscal enumeration and the typed converters built on them.
 * Each table is indexed by the enumerator's ordinal. Writing goes through kv::codigoDoEnumerado,
 * which indexes the table directly. Reading goes through kv::enumeradoDoCodigo, which searches for
 * an exact match with kv::posicaoCodigoExato and raises through kv::erroValorStringInvalido when
 * nothing matches. ICMS CST uses separate read and write tables. The IBS/CBS CST also accepts
 * unnamed three-digit codes.
 */
#include "dfe/core/ConversaoFiscal.h"

#include <algorithm>

namespace {

// One code per value, indexed by the value's ordinal.
const char *const cfTipoImpressao[] = {"0", "1", "2", "3", "4", "5", "6"};
const char *const cfTipoAmbiente[] = {"1", "2"};
const char *const cfTipoEmissao[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char *const cfProcessoEmissao[] = {"0", "1", "2", "3", "4"};
const char *const cfModal[] = {"01", "02", "03", "04", "05", "06"};
// The order is inverted against the digits: indSim (ordinal 0) writes "1" and indNao writes "0".
const char *const cfIndicador[] = {"1", "0"};
// indExNenhum writes an empty code, so reading "" gives indExNenhum rather than raising.
const char *const cfIndicadorEx[] = {"", "1", "0"};
const char *const cfTipoNF[] = {"0", "1"};
const char *const cfOrigemMercadoria[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
const char *const cfTipoRodado[] = {"00", "01", "02", "03", "04", "05", "06"};
const char *const cfTipoCarroceria[] = {"00", "01", "02", "03", "04", "05"};
const char *const cftpIntegra[] = {"", "1", "2"};
const char *const cfUnidTransp[] = {"1", "2", "3", "4", "5", "6", "7"};
const char *const cfUnidCarga[] = {"1", "2", "3", "4"};
const char *const cftpProp[] = {"0", "1", "2"};
const char *const cfUnidMed[] = {"00", "01", "02", "03", "04", "05"};
const char *const cfTipoNavegacao[] = {"0", "1"};
// The codes are not the ordinals: ie9 sits at ordinal 2 and writes "9", and reading "9" returns
// ordinal 2.
const char *const cfindIEDest[] = {"1", "2", "9"};
// rtNenhum is last and writes "0", so reading "0" gives rtNenhum (position 6).
const char *const cfRegTribISSQN[] = {"1", "2", "3", "4", "5", "6", "0"};
const char *const cfindIncentivo[] = {"1", "2"};
const char *const cftpEnteGov[] = {"", "1", "2", "3", "4", "5", "6"};
const char *const cftpOperGov[] = {"", "1", "2", "3", "4"};
// cpNenhum takes position 0 with an empty code, so each cpNN sits at ordinal NN (for example cp13
// is at 13).
const char *const cfcCredPres[] = {"", "01", "02", "03", "04", "05", "06", "07",
                                   "08", "09", "10", "11", "12", "13"};
const char *const cfIndAceitacao[] = {"0", "1"};
const char *const cftpALCZFMCBS[] = {"0", "1"};

// The codes StrToCSTIcms tells apart, and the codes written into the XML.
const char *const cfCSTIcmsLido[] = {
    "", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70",
    "80", "81", "90", "91", "SN", "10part", "90part", "41rep", "60rep", "02", "15", "53",
    "61", "01", "12", "13", "14", "21", "72", "73", "74", "20part"};
// Same positions as the read table, but the variants carry their base code. cstPart10 writes "10",
// cst91 writes "90" and cstRep60 writes "60". Reading that written code gives the base value, for
// example cst10.
const char *const cfCSTIcmsEscrito[] = {
    "", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70",
    "80", "81", "90", "90", "SN", "10", "90", "41", "60", "02", "15", "53",
    "61", "01", "12", "13", "14", "21", "72", "73", "74", "20"};
const char *const cfCSOSN[] = {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
// Shared by PIS and COFINS, whose enumerations list the same codes in the same order.
const char *const cfCSTPisCofins[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
const char *const cfCSTIBSCBS[] = {"", "000", "010", "011", "200", "220", "221", "222", "400", "410",
                                   "510", "515", "550", "620", "800", "810", "811", "820", "830"};

// Several codes occur twice, for example "110112" for both teEncerramento and
// teCancelamentoPorSubstituicao. Writing is by ordinal, so each value still gets its own entry.
const char *const cfTpEvento[] = {
    "-99999", // teNaoMapeado
    "110110", // teCCe
    "110111", // teCancelamento
    "210200", // teManifDestConfirmacao
    "210210", // teManifDestCiencia
    "210220", // teManifDestDesconhecimento
    "210240", // teManifDestOperNaoRealizada
    "110112", // teEncerramento
    "110113", // teEPEC
    "110114", // teInclusaoCondutor
    "110160", // teMultiModal
    "310620", // teRegistroPassagem
    "510620", // teRegistroPassagemBRId
    "110140", // teEPECNFe
    "610600", // teRegistroCTe
    "610501", // teRegistroPassagemNFeCancelado
    "610550", // teRegistroPassagemNFeRFID
    "610601", // teCTeCancelado
    "610611", // teMDFeCancelado
    "990900", // teVistoriaSuframa
    "111500", // tePedProrrog1
    "111501", // tePedProrrog2
    "111502", // teCanPedProrrog1
    "111503", // teCanPedProrrog2
    "411500", // teEventoFiscoPP1
    "411501", // teEventoFiscoPP2
    "411502", // teEventoFiscoCPP1
    "411503", // teEventoFiscoCPP2
    "610500", // teRegistroPassagemNFe
    "990910", // teConfInternalizacao
    "000000", // teCTeAutorizado
    "610610", // teMDFeAutorizado
    "610110", // tePrestDesacordo
    "110170", // teGTV
    "310610", // teMDFeAutorizado2
    "110115", // teNaoEmbarque
    "310611", // teMDFeCancelado2
    "610614", // teMDFeAutorizadoComCTe
    "610510", // teRegPasNfeProMDFe
    "610514", // teRegPasNfeProMDFeCte
    "610554", // teRegPasAutMDFeComCte
    "610615", // teCancelamentoMDFeAutComCTe
    "790700", // teAverbacaoExportacao
    "240130", // teAutCteComplementar
    "240131", // teCancCteComplementar
    "240140", // teCTeSubstituicao
    "240150", // teCTeAnulacao
    "240160", // teLiberacaoEPEC
    "240170", // teLiberacaoPrazoCanc
    "440130", // teAutorizadoRedespacho
    "440140", // teAutorizadoRedespIntermed
    "440150", // teAutorizadoSubcontratacao
    "440160", // teAutorizadoServMultimodal
    "110112", // teCancelamentoPorSubstituicao
    "110116", // teAlteracaoPoltrona
    "110180", // teComprEntrega
    "110181", // teCancComprEntrega
    "110115", // teInclusaoDFe
    "240140", // teAutorizadoSubstituicao
    "240150", // teAutorizadoAjuste
    "240170", // teLiberacaoPrazoCancelado
    "110116", // tePagamentoOperacao
    "110117", // teExcessoBagagem
    "310112", // teEncerramentoFisco
    "110130", // teComprEntregaNFe
    "110131", // teCancComprEntregaNFe
    "110150", // teAtorInteressadoNFe
    "610130", // teComprEntregaCTe
    "610131", // teCancComprEntregaCTe
    "110117", // teConfirmaServMDFe
    "110118", // teAlteracaoPagtoServMDFe
    "610111", // teCancPrestDesacordo
    "110190", // teInsucessoEntregaCTe
    "110191", // teCancInsucessoEntregaCTe
    "110192", // teInsucessoEntregaNFe
    "110193", // teCancInsucessoEntregaNFe
    "110750", // teConcFinanceira
    "110751", // teCancConcFinanceira
    "510630", // teRegistroPassagemMDFe
    "110001", // teCancGenerico
    "112110", // tePagIntegLibCredPresAdq
    "112120", // teImporALCZFM
    "112130", // tePerecPerdaRouboFurtoTranspContratFornec
    "112140", // teFornecNaoRealizPagAntec
    "211110", // teSolicApropCredPres
    "211124", // tePerecPerdaRouboFurtoTranspContratAqu
    "211128", // teAceiteDebitoApuracaoNotaCredito
    "211130", // teImobilizacaoItem
    "211140", // teSolicApropCredCombustivel
    "211150", // teSolicApropCredBensServicos
    "212110", // teManifPedTransfCredIBSSucessao
    "212120", // teManifPedTransfCredCBSSucessao
    "112150", // teAtualizacaoDataPrevisaoEntrega
    "110300", // teVinculoPagamento
    "110301", // teCancVinculoPgto
};

// Each table checked here must hold exactly one code per enumerator up to the named last one, so
// an added enumerator without its code stops the build. A table left unchecked that runs short
// makes codigoDoEnumerado return an empty string for the missing values.
static_assert(std::size(cfTipoImpressao) == tiSimplificadoTipo2 + 1);
static_assert(std::size(cfTipoEmissao) == teOffLine + 1);
static_assert(std::size(cfOrigemMercadoria) == oeVazio + 1);
static_assert(std::size(cfRegTribISSQN) == rtNenhum + 1);
static_assert(std::size(cfcCredPres) == cp13 + 1);
static_assert(std::size(cfCSTIcmsLido) == cstPart20 + 1);
static_assert(std::size(cfCSTIcmsEscrito) == cstPart20 + 1);
static_assert(std::size(cfCSOSN) == csosn900 + 1);
// The second check keeps the PIS and COFINS ordinals aligned, so one table serves both.
static_assert(std::size(cfCSTPisCofins) == pis99 + 1 && int(pis99) == int(cof99));
static_assert(std::size(cfCSTIBSCBS) == cstibs830 + 1);
static_assert(std::size(cfTpEvento) == teCancVinculoPgto + 1);

} // namespace

namespace kv {

// A linear scan that returns the first match, so a code listed twice always resolves to its
// earlier position.
int posicaoCodigoExato(const QString &s, std::span<const char *const> codigos)
{
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        // The comparison is case-sensitive with no trimming: " 1" or "sn" never matches "1" or
        // "SN".
        if (s == QLatin1StringView(codigos[i]))
            return static_cast<int>(i);
    }
    return -1;
}

void erroValorStringInvalido(const char *nomeTipo, const QString &s)
{
    // %1 takes the type name and %2 takes the rejected text. The function never returns normally.
    throw ERURoException(QStringLiteral("Valor string inválido para %1: %2")
                             .arg(QLatin1StringView(nomeTipo), s));
}

} // namespace kv

using kv::codigoDoEnumerado;
using kv::enumeradoDoCodigo;

QString TipoImpressaoToStr(TRURoTipoImpressao v) { return codigoDoEnumerado(v, cfTipoImpressao); }
TRURoTipoImpressao StrToTipoImpressao(const QString &s)
{
    return enumeradoDoCodigo<TRURoTipoImpressao>(s, cfTipoImpressao, "TRURoTipoImpressao");
}
// taProducao writes "1" and taHomologacao writes "2". Reading "2" finds position 1
// (taHomologacao), and "3" raises.
QString TipoAmbienteToStr(TRURoTipoAmbiente v) { return codigoDoEnumerado(v, cfTipoAmbiente); }
TRURoTipoAmbiente StrToTipoAmbiente(const QString &s)
{
    return enumeradoDoCodigo<TRURoTipoAmbiente>(s, cfTipoAmbiente, "TRURoTipoAmbiente");
}
// Reading "9" finds position 8, which is teOffLine.
TRURoTipoEmissao StrToTipoEmissao(const QString &s)
{
    return enumeradoDoCodigo<TRURoTipoEmissao>(s, cfTipoEmissao, "TRURoTipoEmissao");
}
QString ProcessoEmissaoToStr(TRURoProcessoEmissao v) { return codigoDoEnumerado(v, cfProcessoEmissao); }
TRURoProcessoEmissao StrToProcessoEmissao(const QString &s)
{
    return enumeradoDoCodigo<TRURoProcessoEmissao>(s, cfProcessoEmissao, "TRURoProcessoEmissao");
}
QString ModalToStr(TModal v) { return codigoDoEnumerado(v, cfModal); }
TModal StrToModal(const QString &s) { return enumeradoDoCodigo<TModal>(s, cfModal, "TModal"); }
QString IndicadorToStr(TIndicador v) { return codigoDoEnumerado(v, cfIndicador); }
TIndicador StrToIndicador(const QString &s)
{
    return enumeradoDoCodigo<TIndicador>(s, cfIndicador, "TIndicador");
}
// Because position 0 holds "", an absent or empty field reads as indExNenhum.
QString IndicadorExToStr(TIndicadorEx v) { return codigoDoEnumerado(v, cfIndicadorEx); }
TIndicadorEx StrToIndicadorEx(const QString &s)
{
    return enumeradoDoCodigo<TIndicadorEx>(s, cfIndicadorEx, "TIndicadorEx");
}
QString TipoNFToStr(TTipoNF v) { return codigoDoEnumerado(v, cfTipoNF); }
// oeVazio writes an empty code.
QString OrigemMercadoriaToStr(TOrigemMercadoria v) { return codigoDoEnumerado(v, cfOrigemMercadoria); }
QString TipoRodadoToStr(TTipoRodado v) { return codigoDoEnumerado(v, cfTipoRodado); }
TTipoRodado StrToTipoRodado(const QString &s)
{
    return enumeradoDoCodigo<TTipoRodado>(s, cfTipoRodado, "TTipoRodado");
}
QString TipoCarroceriaToStr(TTipoCarroceria v) { return codigoDoEnumerado(v, cfTipoCarroceria); }
TTipoCarroceria StrToTipoCarroceria(const QString &s)
{
    return enumeradoDoCodigo<TTipoCarroceria>(s, cfTipoCarroceria, "TTipoCarroceria");
}
QString tpIntegraToStr(TtpIntegra v) { return codigoDoEnumerado(v, cftpIntegra); }
QString UnidTranspToStr(TUnidTransp v) { return codigoDoEnumerado(v, cfUnidTransp); }
TUnidTransp StrToUnidTransp(const QString &s)
{
    return enumeradoDoCodigo<TUnidTransp>(s, cfUnidTransp, "TUnidTransp");
}
QString UnidCargaToStr(TUnidCarga v) { return codigoDoEnumerado(v, cfUnidCarga); }
TUnidCarga StrToUnidCarga(const QString &s)
{
    return enumeradoDoCodigo<TUnidCarga>(s, cfUnidCarga, "TUnidCarga");
}
QString tpPropToStr(TtpProp v) { return codigoDoEnumerado(v, cftpProp); }
TtpProp StrTotpProp(const QString &s) { return enumeradoDoCodigo<TtpProp>(s, cftpProp, "TtpProp"); }
QString UnidMedToStr(TUnidMed v) { return codigoDoEnumerado(v, cfUnidMed); }
QString TipoNavegacaoToStr(TTipoNavegacao v) { return codigoDoEnumerado(v, cfTipoNavegacao); }
TTipoNavegacao StrToTipoNavegacao(const QString &s)
{
    return enumeradoDoCodigo<TTipoNavegacao>(s, cfTipoNavegacao, "TTipoNavegacao");
}
QString indIEDestToStr(TindIEDest v) { return codigoDoEnumerado(v, cfindIEDest); }
TindIEDest StrToindIEDest(const QString &s)
{
    return enumeradoDoCodigo<TindIEDest>(s, cfindIEDest, "TindIEDest");
}
QString RegTribISSQNToStr(TRegTribISSQN v) { return codigoDoEnumerado(v, cfRegTribISSQN); }
QString indIncentivoToStr(TindIncentivo v) { return codigoDoEnumerado(v, cfindIncentivo); }
QString tpEnteGovToStr(TtpEnteGov v) { return codigoDoEnumerado(v, cftpEnteGov); }
TtpEnteGov StrTotpEnteGov(const QString &s)
{
    return enumeradoDoCodigo<TtpEnteGov>(s, cftpEnteGov, "TtpEnteGov");
}
QString tpOperGovToStr(TtpOperGov v) { return codigoDoEnumerado(v, cftpOperGov); }
TtpOperGov StrTotpOperGov(const QString &s)
{
    return enumeradoDoCodigo<TtpOperGov>(s, cftpOperGov, "TtpOperGov");
}
QString cCredPresToStr(TcCredPres v) { return codigoDoEnumerado(v, cfcCredPres); }
TcCredPres StrTocCredPres(const QString &s)
{
    return enumeradoDoCodigo<TcCredPres>(s, cfcCredPres, "TcCredPres");
}
QString IndAceitacaoToStr(TIndAceitacao v) { return codigoDoEnumerado(v, cfIndAceitacao); }
TIndAceitacao StrToIndAceitacao(const QString &s)
{
    return enumeradoDoCodigo<TIndAceitacao>(s, cfIndAceitacao, "TIndAceitacao");
}
QString tpALCZFMCBSToStr(TtpALCZFMCBS v) { return codigoDoEnumerado(v, cftpALCZFMCBS); }
TtpALCZFMCBS StrTotpALCZFMCBS(const QString &s)
{
    return enumeradoDoCodigo<TtpALCZFMCBS>(s, cftpALCZFMCBS, "TtpALCZFMCBS");
}
// Uses the written table: cstPart90 and cst91 both come out as "90".
QString CSTIcmsToStr(TCSTIcms v) { return codigoDoEnumerado(v, cfCSTIcmsEscrito); }
// Uses the read table: "90part" gives cstPart90, while "90" gives cst90.
TCSTIcms StrToCSTIcms(const QString &s)
{
    return enumeradoDoCodigo<TCSTIcms>(s, cfCSTIcmsLido, "TCSTIcms");
}
QString CSOSNToStr(TCSOSNIcms v) { return codigoDoEnumerado(v, cfCSOSN); }

// Several CSOSNs share one group, so the suffix is not always the CSOSN's own code.
QString CSOSNToSufixoGrupo(TCSOSNIcms v)
{
    switch (v) {
    case csosn101:
        return QStringLiteral("101");
    case csosn102:
    // 102, 103, 300 and 400 all share the "102" group.
    case csosn103:
    case csosn300:
    case csosn400:
        return QStringLiteral("102");
    case csosn201:
        return QStringLiteral("201");
    case csosn202:
    // 202 and 203 share the "202" group.
    case csosn203:
        return QStringLiteral("202");
    case csosn500:
        return QStringLiteral("500");
    case csosn900:
        return QStringLiteral("900");
    // csosnVazio falls through to the empty result, as does any value outside the enumerators.
    case csosnVazio:
        break;
    }
    return QString();
}

// pis50 writes "50", and cof50 in the next line writes the same code from the same position.
QString CSTPisToStr(TCSTPis v) { return codigoDoEnumerado(v, cfCSTPisCofins); }
QString CSTCofinsToStr(TCSTCofins v) { return codigoDoEnumerado(v, cfCSTPisCofins); }
// Unnamed codes are held as cstibsSemNome plus the number. They are written as that number padded
// to three digits, so cstibsSemNome + 100 gives "100" and cstibsSemNome + 5 gives "005".
QString CSTIBSCBSToStr(TCSTIBSCBS v)
{
    // This range test must come before the table lookup, because these values lie past the table's
    // end and codigoDoEnumerado would give an empty string for them. cstibsNenhum falls to the
    // table and writes "".
    if (v >= cstibsSemNome && v < cstibsSemNome + 1000)
        return QStringLiteral("%1").arg(int(v) - cstibsSemNome, 3, 10, QLatin1Char('0'));
    return codigoDoEnumerado(v, cfCSTIBSCBS);
}
// The named table is tried first, so "200" gives position 4 (cstibs200) and "000" gives cstibs000
// rather than cstibsSemNome.
TCSTIBSCBS StrToCSTIBSCBS(const QString &s)
{
    const int pos = kv::posicaoCodigoExato(s, cfCSTIBSCBS);
    if (pos >= 0)
        return TCSTIBSCBS(pos);
    // Only exactly three characters, each between '0' and '9', pass. For example, "1000", "10a"
    // and " 10" all raise.
    const bool tresDigitos =
        s.size() == 3 && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!tresDigitos)
        kv::erroValorStringInvalido("TCSTIBSCBS", s);
    // With three digits the number lies in 0..999, so the result stays within 1000..1999. That is
    // the range CSTIBSCBSToStr writes back: "100" becomes cstibsSemNome + 100 and returns as
    // "100".
    return TCSTIBSCBS(cstibsSemNome + s.toInt());
}
// teNaoMapeado writes "-99999", and values that share a code, such as teNaoEmbarque and
// teInclusaoDFe, both write "110115".
QString TipoEventoToStr(TdfTpEvento v) { return codigoDoEnumerado(v, cfTpEvento); }
