/*
 * Converts the CT-e enumerations to and from the code text of the XML through two kinds of table
 * kept in the anonymous namespace. Code tables alone serve the strict converters, the model prefix
 * and the schema names, and are indexed by the enumeration's ordinal. Paired lists serve the
 * lenient converters: entry i of a cc list is the code of entry i of the matching cv list, which
 * allows codes that skip ordinals or repeat. The version and layout functions add a few direct
 * mappings, and registrarConversoresCTe hands the event-code reader to the DFe core under the kind
 * "CTe".
 */
#include "dfe/cte/ConversaoCTe.h"

#include "dfe/core/ConversaoDFe.h"

#include <iterator>

namespace cte {

namespace {

using kv::codigoDoEnumerado;
using kv::enumeradoDoCodigo;

// ---------------------------------------------------------------- code tables of the strict converters

const char *const ccModeloNF[] = {"01", "04"};
// Entry 0 belongs to cdNenhum, the first enumerator, so the three duct kinds take ordinals 1 to 3
// and codes "1" to "3".
const char *const ccClassDuto[] = {"", "1", "2", "3"};
const char *const ccTpContratacao[] = {"", "1", "2", "3"};
// Ties each table's length to the last enumerator of its type, so adding an enumerator without its
// code stops the build; the order of the entries is not checked and must follow the enumeration by
// hand.
static_assert(std::size(ccModeloNF) == moNFProdutor + 1 && std::size(ccClassDuto) == cdOleoduto + 1 &&
              std::size(ccTpContratacao) == tcoCapacidadeSaida + 1);

// ---------------------------------------------------------------- paired lists

const char *const ccVersao[] = {"2.00", "3.00", "4.00"};
// Must keep the same length and order as ccVersao. DblToVersaoCTe also walks this list, so a
// version added here and in VersaoCTeToDbl is accepted by both readers.
const TVersaoCTe cvVersao[] = {ve200, ve300, ve400};

// Written: both CT-e kinds of model 57 give "57". Read: "57" is the CT-e.
const char *const ccModeloEscrito[] = {"57", "64", "67", "57"};
const TModeloCTe cvModeloEscrito[] = {moCTe, moGTVe, moCTeOS, moCTeSimp};
// Three entries against four models: only three codes are distinct, so StrToModeloCTe has no pair
// that can yield moCTeSimp.
const char *const ccModeloLido[] = {"57", "64", "67"};
const TModeloCTe cvModeloLido[] = {moCTe, moGTVe, moCTeOS};

// Looked up by TModeloCTe ordinal, so the order must match the enumeration: moCTeOS is third, and
// so is "CTeOS".
const char *const ccPrefixo[] = {"CTe", "GTVe", "CTeOS", "CTeSimp"};
static_assert(std::size(ccPrefixo) == moCTeSimp + 1);

// Each entry is the TSchemaCTe name without its "sch" start, in the enumeration's order, because
// SchemaCTeToStr looks it up by ordinal; schErro (0) gives "Erro".
const char *const ccSchema[] = {
    "Erro", "CTe", "CTeOS", "GTVe", "cancCTe", "InutCTe", "EventoCTe", "CTeSimp", "consReciCTe", "consSitCTe",
    "consStatServCTe", "consCad", "cteModalAereo", "cteModalAquaviario", "cteModalDutoviario",
    "cteModalFerroviario", "cteModalRodoviario", "cteMultiModal", "evEPECCTe", "evCancCTe", "evRegMultimodal",
    "evCCeCTe", "distDFeInt", "cteModalRodoviarioOS", "evPrestDesacordo", "evGTV", "evCECTe", "evCancCECTe",
    "evCancPrestDesacordo", "evIECTe", "evCancIECTe", "evVincPgto", "evCancVincPgto"};
// Thirty-three entries, from schErro to schevCancVincPgto.
static_assert(std::size(ccSchema) == schevCancVincPgto + 1);

// The two address layouts have no service name and so no pair.
const char *const ccLayout[] = {"CTeRecepcao",          "CTeRetRecepcao",     "CTeCancelamento", "CTeInutilizacao",
                                "CTeConsultaProtocolo", "CTeStatusServico",   "CTeConsultaCadastro",
                                "RecepcaoEvento",       "RecepcaoEventoAN",   "CTeDistribuicaoDFe",
                                "CTeRecepcaoOS",        "CTeRecepcaoSinc",    "CTeRecepcaoGTVe", "CTeRecepcaoSimp"};
// Fourteen pairs, in the same order as ccLayout; LayCTeURLQRCode and LayURLConsultaCTe appear in
// no pair, so no code text maps to them.
const TLayoutServicoCTe cvLayout[] = {
    LayCTeRecepcao,         LayCTeRetRecepcao,      LayCTeCancelamento,    LayCTeInutilizacao,
    LayCTeConsultaProtocolo, LayCTeStatusServico,   LayCTeConsultaCadastro, LayCTeRecepcaoEvento,
    LayCTeRecepcaoEventoAN, LayCTeDistribuicaoDFe,  LayCTeRecepcaoOS,      LayCTeRecepcaoSinc,
    LayCTeRecepcaoGTVe,     LayCTeRecepcaoSimp};

// Indexed by the layout's ordinal, not paired, so it holds all sixteen layouts, with schErro at 13
// and 14 for the two address layouts. Both event layouts share schEventoCTe, and the synchronous
// reception (11) reuses schCTe.
const TSchemaCTe cvSchemaDoLayout[] = {
    schCTe,        schconsReciCTe, schcancCTe,     schInutCTe,  schconsSitCTe, schconsStatServCTe,
    schconsCad,    schEventoCTe,   schEventoCTe,   schdistDFeInt, schCTeOS,    schCTe,
    schGTVe,       schErro,        schErro,        schCTeSimp};
// Only the length is checked; an entry inserted out of place shifts every later layout onto the
// wrong schema.
static_assert(std::size(cvSchemaDoLayout) == LayCTeRecepcaoSimp + 1);

// Each code reads as the DFe event type that has that code. The passage
// registration and the two payment-link events carry the codes of the CT-e
// event layout (the payment link's schemas name 110300 and 110301).
const char *const ccEvento[] = {"-99999", "110110", "110111", "110113", "110160", "110170",
                                "110180", "110181", "610110", "310610", "310611", "610111",
                                "110190", "110191", "510630", "310620", "110300", "110301"};
// Eighteen values, aligned with ccEvento by position: "110110", at index 1, reads as teCCe.
// teNaoMapeado holds the first pair.
const TdfTpEvento cvEvento[] = {teNaoMapeado,        teCCe,           teCancelamento,     teEPEC,
                                teMultiModal,        teGTV,           teComprEntrega,     teCancComprEntrega,
                                tePrestDesacordo,    teMDFeAutorizado2, teMDFeCancelado2, teCancPrestDesacordo,
                                teInsucessoEntregaCTe, teCancInsucessoEntregaCTe, teRegistroPassagemMDFe,
                                teRegistroPassagem,  teVinculoPagamento, teCancVinculoPgto};

const char *const ccTpCTe[] = {"0", "1", "2", "3", "4", "5", "6"};
// Each of the seven codes here equals its value's ordinal.
const TtpCTe cvTpCTe[] = {tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe, tcSimplificado,
                          tcSubstSimplificado};
// There is no "5": tsTranspPessoas, ordinal 5, pairs with "6", and every later value is one above
// its ordinal (tsGTV, ordinal 8, is "9"). An ordinal-indexed table could not express this, which
// is why the type uses paired lists.
const char *const ccTpServ[] = {"0", "1", "2", "3", "4", "6", "7", "8", "9"};
const TtpServ cvTpServ[] = {tsNormal,        tsSubcontratacao, tsRedespacho,     tsIntermediario, tsMultimodal,
                            tsTranspPessoas, tsTranspValores,  tsExcessoBagagem, tsGTV};
const char *const ccRetira[] = {"0", "1"};
// rtSim, the first value, is "0" and rtNao is "1"; compare Tlota below, where the "yes" value is
// "1".
const Tretira cvRetira[] = {rtSim, rtNao};
const char *const ccForPag[] = {"0", "1", "2"};
const TforPag cvForPag[] = {fpPago, fpAPagar, fpOutros};
const char *const ccToma[] = {"0", "1", "2", "3", "4"};
const Ttoma cvToma[] = {tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros};
// The first five values are written as their ordinals, but tdNaoInformado, ordinal 5, is "-1"
// rather than "5". TtpHor below follows the same rule.
const char *const ccTpPer[] = {"0", "1", "2", "3", "4", "-1"};
const TtpPer cvTpPer[] = {tdSemData, tdNaData, tdAteData, tdApartirData, tdNoPeriodo, tdNaoInformado};
const char *const ccTpHor[] = {"0", "1", "2", "3", "4", "-1"};
const TtpHor cvTpHor[] = {thSemHorario, thNoHorario, thAteHorario, thApartirHorario, thNoIntervalo, thNaoInformado};
// After crtNenhum, each value is written as its ordinal, from crtSimplesNacional "1" to crtMEI
// "4".
const char *const ccCRT[] = {"", "1", "2", "3", "4"};
const TCRTCTe cvCRT[] = {crtNenhum, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI};
// The codes jump (tdDutoviario is "10", tdCFeSAT "59"), so only the pairing keeps each value with
// its code.
const char *const ccTpDocOutros[] = {"00", "10", "59", "65", "99"};
const TtpDocOutros cvTpDocOutros[] = {tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros};
// Fifteen codes: "00" to "13" for the first fourteen values and "99" for daOutros, so daOutros,
// ordinal 14, is never written as "14".
const char *const ccTpDocAnt[] = {"00", "01", "02", "03", "04", "05", "06", "07",
                                  "08", "09", "10", "11", "12", "13", "99"};
const TtpDocAnt cvTpDocAnt[] = {daCTRC, daCTAC, daACT, daNF7, daNF27, daCAN, daCTMC, daATRE,
                                daDTA,  daCAI,  daCCPI, daCA, daTIF,  daBL,  daOutros};
const char *const ccRespSeg[] = {"0", "1", "2", "3", "4", "5"};
const TrespSeg cvRespSeg[] = {rsRemetente,    rsExpedidor,   rsRecebedor,
                              rsDestinatario, rsEmitenteCTe, rsTomadorServico};
const char *const ccLota[] = {"0", "1"};
const Tlota cvLota[] = {ltNao, ltSim};
// Letters rather than digits; these codes are compared as text like all the others.
const char *const ccTpPropVeic[] = {"P", "T"};
const TtpPropVeic cvTpPropVeic[] = {tpProprio, tpTerceiro};
const char *const ccTpVeic[] = {"0", "1"};
const TtpVeic cvTpVeic[] = {tvTracao, tvReboque};
const char *const ccTpFretamento[] = {"", "1", "2"};
const TtpFretamento cvTpFretamento[] = {tfNenhum, tfEventual, tfContinuo};
// Two digits each, starting at "01" for ordinal 0, so each code is the ordinal plus one up to
// cim15 ("15"), and cim99 jumps to "99".
const char *const ccCInfManu[] = {"01", "02", "03", "04", "05", "06", "07", "08",
                                  "09", "10", "11", "12", "13", "14", "15", "99"};
const TcInfManu cvCInfManu[] = {cim01, cim02, cim03, cim04, cim05, cim06, cim07, cim08,
                                cim09, cim10, cim11, cim12, cim13, cim14, cim15, cim99};
const char *const ccUniAP[] = {"1", "2", "3", "4", "5"};
const TuniAP cvUniAP[] = {uaKG, uaKGBruto, uaLitros, uaTI, uaUnidades};
// One letter per Tdirec value, in the enumeration's order.
const char *const ccDirec[] = {"N", "L", "S", "O"};
const Tdirec cvDirec[] = {drNorte, drLeste, drSul, drOeste};
const char *const ccTpTraf[] = {"0", "1", "2", "3"};
const TtpTraf cvTpTraf[] = {ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario};
// From here on most codes start at "1", one above the ordinal (rfFerroviaDestino, ordinal 1, is
// "2"); TindNegociavel is the exception and starts at "0".
const char *const ccRespFat[] = {"1", "2"};
const TrespFat cvRespFat[] = {rfFerroviaOrigem, rfFerroviaDestino};
const char *const ccIndNegociavel[] = {"0", "1"};
const TindNegociavel cvIndNegociavel[] = {inNaoNegociavel, inNegociavel};
const char *const ccTpEspecie[] = {"1", "2", "3", "4"};
const TtpEspecie cvTpEspecie[] = {teCedula, teCheque, teMoeda, teOutros};
const char *const ccTpNumerario[] = {"1", "2"};
const TtpNumerario cvTpNumerario[] = {tnNacional, tnEstrangeiro};
const char *const ccTpComp[] = {"1", "2", "3", "4", "5", "6"};
const TtpComp cvTpComp[] = {tcCustodia, tcEmbarque, tcTempoEspera, tcMalote, tcAdValorem, tcOutros};
const char *const ccTpPrest[] = {"1", "2"};
const TtpPrest cvTpPrest[] = {tpTotal, tpParcial};
const char *const ccTpMotivo[] = {"1", "2", "3", "4"};
const TtpMotivo cvTpMotivo[] = {tmoRecebedorNaoEncontrado, tmoRecusaRecebedor, tmoEnderecoInexistente, tmoOutros};

} // namespace

QString VersaoCTeToStr(TVersaoCTe v) { return EnumeradoToStr(v, ccVersao, cvVersao); }
TVersaoCTe StrToVersaoCTe(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccVersao, cvVersao); }

double VersaoCTeToDbl(TVersaoCTe v)
{
    switch (v) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve400: return 4.0;
    }
    // A value outside the three enumerators, such as one made by a cast, matches no case and
    // reaches this 0.0, which maps back to no version.
    return 0.0;
}

// Compares exactly against the double of each version, in cvVersao order: 3.0 matches ve300 on the
// second pass, while 2.5 matches none and falls to the failure below.
TVersaoCTe DblToVersaoCTe(bool &ok, double d)
{
    for (const TVersaoCTe v : cvVersao) {
        if (d == VersaoCTeToDbl(v)) {
            ok = true;
            return v;
        }
    }
    ok = false;
    return ve200;
}

QString VersaoModalCTe(TVersaoCTe versao, TModal modal)
{
    // The unsigned casts make a negative modal wrap to a large number, so this one comparison
    // rejects values below zero as well as those above mdMultimodal.
    if (static_cast<unsigned>(modal) > static_cast<unsigned>(mdMultimodal))
        return QString();
    // The modal only gates the result. The text depends on the version alone and repeats the codes
    // of ccVersao, so both must change together.
    switch (versao) {
    case ve300: return QStringLiteral("3.00");
    case ve400: return QStringLiteral("4.00");
    default: return QStringLiteral("2.00");
    }
}

QString ModeloCTeToStr(TModeloCTe v) { return EnumeradoToStr(v, ccModeloEscrito, cvModeloEscrito); }
TModeloCTe StrToModeloCTe(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccModeloLido, cvModeloLido); }
// An ordinal lookup in ccPrefixo, not a pair list, so each TModeloCTe, including moCTeSimp, has
// its own prefix even though it shares model code "57".
QString ModeloCTeToPrefixo(TModeloCTe v) { return codigoDoEnumerado(v, ccPrefixo); }

QString SchemaCTeToStr(TSchemaCTe v) { return codigoDoEnumerado(v, ccSchema); }

QString LayoutServicoCTeToStr(TLayoutServicoCTe v) { return EnumeradoToStr(v, ccLayout, cvLayout); }
TLayoutServicoCTe StrToLayoutServicoCTe(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, ccLayout, cvLayout);
}

TSchemaCTe LayoutServicoCTeToSchema(TLayoutServicoCTe v)
{
    // Casting to size_t turns a negative value into a huge index, so the single bound test sends
    // both out-of-range ends to schErro. In range, LayCTeRecepcaoSimp (15) gives schCTeSimp.
    const auto ordinal = static_cast<std::size_t>(v);
    return ordinal < std::size(cvSchemaDoLayout) ? cvSchemaDoLayout[ordinal] : schErro;
}

// This is the reader that registrarConversoresCTe hands to the core, so changes to the event pairs
// reach every DFe reader that asks the core for kind "CTe".
TdfTpEvento StrToTipoEventoCTe(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccEvento, cvEvento); }

QString ModeloNFToStr(TpcteModeloNF v) { return codigoDoEnumerado(v, ccModeloNF); }
// The third argument is the type name the strict helper uses to name the type in its error text.
TpcteModeloNF StrToModeloNF(const QString &s) { return enumeradoDoCodigo<TpcteModeloNF>(s, ccModeloNF, "TpcteModeloNF"); }
QString classDutoToStr(TclassDuto v) { return codigoDoEnumerado(v, ccClassDuto); }
TclassDuto StrToclassDuto(const QString &s) { return enumeradoDoCodigo<TclassDuto>(s, ccClassDuto, "TclassDuto"); }
QString tpContratacaoToStr(TtpContratacao v) { return codigoDoEnumerado(v, ccTpContratacao); }
TtpContratacao StrTotpContratacao(const QString &s)
{
    return enumeradoDoCodigo<TtpContratacao>(s, ccTpContratacao, "TtpContratacao");
}

// Each pair of functions below passes the same cc and cv lists in both directions, so a code
// changed in one list changes for reading and for writing at once.
QString tpCTeToStr(TtpCTe v) { return EnumeradoToStr(v, ccTpCTe, cvTpCTe); }
TtpCTe StrTotpCTe(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpCTe, cvTpCTe); }
QString tpServToStr(TtpServ v) { return EnumeradoToStr(v, ccTpServ, cvTpServ); }
TtpServ StrTotpServ(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpServ, cvTpServ); }
QString retiraToStr(Tretira v) { return EnumeradoToStr(v, ccRetira, cvRetira); }
Tretira StrToretira(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccRetira, cvRetira); }
// No reader exists for this type, so ccForPag and cvForPag serve writing alone.
QString forPagToStr(TforPag v) { return EnumeradoToStr(v, ccForPag, cvForPag); }
QString tomaToStr(Ttoma v) { return EnumeradoToStr(v, ccToma, cvToma); }
Ttoma StrTotoma(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccToma, cvToma); }
QString tpPerToStr(TtpPer v) { return EnumeradoToStr(v, ccTpPer, cvTpPer); }
TtpPer StrTotpPer(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpPer, cvTpPer); }
QString tpHorToStr(TtpHor v) { return EnumeradoToStr(v, ccTpHor, cvTpHor); }
TtpHor StrTotpHor(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpHor, cvTpHor); }
QString CRTCTeToStr(TCRTCTe v) { return EnumeradoToStr(v, ccCRT, cvCRT); }
TCRTCTe StrToCRTCTe(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccCRT, cvCRT); }
QString tpDocOutrosToStr(TtpDocOutros v) { return EnumeradoToStr(v, ccTpDocOutros, cvTpDocOutros); }
TtpDocOutros StrTotpDocOutros(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpDocOutros, cvTpDocOutros); }
QString tpDocAntToStr(TtpDocAnt v) { return EnumeradoToStr(v, ccTpDocAnt, cvTpDocAnt); }
TtpDocAnt StrTotpDocAnt(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpDocAnt, cvTpDocAnt); }
QString respSegToStr(TrespSeg v) { return EnumeradoToStr(v, ccRespSeg, cvRespSeg); }
TrespSeg StrTorespSeg(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccRespSeg, cvRespSeg); }
QString lotaToStr(Tlota v) { return EnumeradoToStr(v, ccLota, cvLota); }
Tlota StrTolota(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccLota, cvLota); }
QString tpPropVeicToStr(TtpPropVeic v) { return EnumeradoToStr(v, ccTpPropVeic, cvTpPropVeic); }
TtpPropVeic StrTotpPropVeic(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpPropVeic, cvTpPropVeic); }
QString tpVeicToStr(TtpVeic v) { return EnumeradoToStr(v, ccTpVeic, cvTpVeic); }
TtpVeic StrTotpVeic(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpVeic, cvTpVeic); }
QString tpFretamentoToStr(TtpFretamento v) { return EnumeradoToStr(v, ccTpFretamento, cvTpFretamento); }
TtpFretamento StrTotpFretamento(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, ccTpFretamento, cvTpFretamento);
}
QString cInfManuToStr(TcInfManu v) { return EnumeradoToStr(v, ccCInfManu, cvCInfManu); }
TcInfManu StrTocInfManu(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccCInfManu, cvCInfManu); }
QString uniAPToStr(TuniAP v) { return EnumeradoToStr(v, ccUniAP, cvUniAP); }
TuniAP StrTouniAP(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccUniAP, cvUniAP); }
QString direcToStr(Tdirec v) { return EnumeradoToStr(v, ccDirec, cvDirec); }
Tdirec StrTodirec(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccDirec, cvDirec); }
QString tpTrafToStr(TtpTraf v) { return EnumeradoToStr(v, ccTpTraf, cvTpTraf); }
TtpTraf StrTotpTraf(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpTraf, cvTpTraf); }
QString respFatToStr(TrespFat v) { return EnumeradoToStr(v, ccRespFat, cvRespFat); }
TrespFat StrTorespFat(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccRespFat, cvRespFat); }
QString indNegociavelToStr(TindNegociavel v) { return EnumeradoToStr(v, ccIndNegociavel, cvIndNegociavel); }
TindNegociavel StrToindNegociavel(bool &ok, const QString &s)
{
    return StrToEnumerado(ok, s, ccIndNegociavel, cvIndNegociavel);
}
QString tpEspecieToStr(TtpEspecie v) { return EnumeradoToStr(v, ccTpEspecie, cvTpEspecie); }
TtpEspecie StrTotpEspecie(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpEspecie, cvTpEspecie); }
QString tpNumerarioToStr(TtpNumerario v) { return EnumeradoToStr(v, ccTpNumerario, cvTpNumerario); }
TtpNumerario StrTotpNumerario(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpNumerario, cvTpNumerario); }
QString tpCompToStr(TtpComp v) { return EnumeradoToStr(v, ccTpComp, cvTpComp); }
TtpComp StrTotpComp(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpComp, cvTpComp); }
QString tpPrestToStr(TtpPrest v) { return EnumeradoToStr(v, ccTpPrest, cvTpPrest); }
TtpPrest StrTotpPrest(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpPrest, cvTpPrest); }
QString tpMotivoToStr(TtpMotivo v) { return EnumeradoToStr(v, ccTpMotivo, cvTpMotivo); }
TtpMotivo StrTotpMotivo(bool &ok, const QString &s) { return StrToEnumerado(ok, s, ccTpMotivo, cvTpMotivo); }

} // namespace cte

namespace kv {

void registrarConversoresCTe()
{
    // The kind text is the same as ccPrefixo's first entry. The reader given is StrToTipoEventoCTe
    // itself, so the core reads CT-e event codes through the pairs above.
    RegisterStrToTpEventoDFe(cte::StrToTipoEventoCTe, QStringLiteral("CTe"));
}

} // namespace kv
