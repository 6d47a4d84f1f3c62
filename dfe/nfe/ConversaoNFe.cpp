/*
 * Implements the NF-e converters declared in the header. Each coded field gets either a pair of
 * constant arrays (codes and values in the same order) or a single code array read by the
 * enumerator's ordinal. The pairs go through two local templates that forward to EnumeradoToStr
 * and StrToEnumerado. The ordinal tables go to codigoDoEnumerado and enumeradoDoCodigo. Static
 * asserts tie the lengths of the ordinal tables, and of two pair tables, to the last enumerator,
 * so a table and its enum cannot drift apart silently. registrarConversoresNFe hands the
 * event-code reader to the DFe-wide registry under the kind "NFe".
 */
#include "dfe/nfe/ConversaoNFe.h"

#include "dfe/core/ConversaoDFe.h"

#include <cstddef>
#include <iterator>

namespace kv::conversaonfe {

// Parallel lists of codes and values; the shared array length makes a list
// that lost an entry fail to compile.
template <typename E, std::size_t N>
QString codigoPorPares(E v, const char *const (&codigos)[N], const E (&valores)[N])
{
    // E is named explicitly, so the call is instantiated for this enum type and not for anything
    // deduced from the arrays.
    return EnumeradoToStr<E>(v, codigos, valores);
}

// The reading counterpart of codigoPorPares: ok is passed through untouched for StrToEnumerado to
// set, and the same shared N ties the two arrays to one length.
template <typename E, std::size_t N>
E valorPorPares(bool &ok, const QString &s, const char *const (&codigos)[N], const E (&valores)[N])
{
    return StrToEnumerado<E>(ok, s, codigos, valores);
}

// Constant code tables of the index and strict converters (by ordinal).
const char *const cnIndPag[] = {"0", "1", "2", ""};
// Ordinal 0 (tgNenhum) takes the empty code, so each tgN sits at index N and writes the digit N.
// For example, tg4 is ordinal 4 and gives "4".
const char *const cnTpGuia[] = {"", "1", "2", "3", "4", "5", "6", "7"};
// Two-digit, zero-padded codes behind an empty entry for tndNenhum. tnd08 is ordinal 8, so it
// writes "08", and the exact-match reader rejects "8".
const char *const cnTpNFDebito[] = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
// Same layout as the debit table: tnc06 is ordinal 6 and writes "06".
const char *const cnTpNFCredito[] = {"", "01", "02", "03", "04", "05", "06"};
// The codes are shifted one place by the leading empty entry. tcp0 is ordinal 1 and writes "0",
// and tcp3 is ordinal 4 and writes "3".
const char *const cnTpCredPresIBSZFM[] = {"", "0", "1", "2", "3", "4"};
// The ordinal converters read the entry at the enumerator's position, so each table must hold
// exactly last-enumerator-plus-one entries. A table one entry short of its enum fails this assert
// at build time.
static_assert(std::size(cnIndPag) == ipNenhum + 1 && std::size(cnTpGuia) == tg7 + 1
              && std::size(cnTpNFDebito) == tnd08 + 1 && std::size(cnTpNFCredito) == tnc06 + 1
              && std::size(cnTpCredPresIBSZFM) == tcp4 + 1);

// Listed in ordinal order, so IndicadorPagamentoToStr and IndPagToStr produce the same text for
// every value.
const TdfIndicadorPagamento vnIndPag[] = {ipVista, ipPrazo, ipOutras, ipNenhum};

const char *const cnDestinoOperacao[] = {"1", "2", "3"};
// There is no empty pair, so no value stands for an absent field. Unreadable text gives ok false
// and doInterna, the first value.
const TdfDestinoOperacao vnDestinoOperacao[] = {doInterna, doInterestadual, doExterior};
const char *const cnFinalidadeNFe[] = {"1", "2", "3", "4", "5", "6"};
const TdfFinalidadeNFe vnFinalidadeNFe[] = {fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito};
const char *const cnConsumidorFinal[] = {"0", "1"};
const TdfConsumidorFinal vnConsumidorFinal[] = {cfNao, cfConsumidorFinal};
// The codes jump from "5" to "9": pcOutros writes "9", and a text of "6", "7" or "8" reads as
// unknown.
const char *const cnPresencaComprador[] = {"0", "1", "2", "3", "4", "5", "9"};
const TdfPresencaComprador vnPresencaComprador[] = {pcNao, pcPresencial, pcInternet, pcTeleatendimento,
                                                    pcEntregaDomicilio, pcPresencialForaEstabelecimento, pcOutros};
// The empty code comes first, so a missing field and an unknown code both yield iitNenhum. Only ok
// tells them apart.
const char *const cnIndIntermed[] = {"", "0", "1"};
const TdfIndIntermed vnIndIntermed[] = {iitNenhum, iitSemIntermediador, iitIntermediadorTerceiros};
// Letter-bearing codes. ECFModRefVazio's empty code is also the fallback, because it is the first
// value.
const char *const cnECFModRef[] = {"", "2B", "2C", "2D"};
const TdfECFModRef vnECFModRef[] = {ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D};
// crtRegimeNormal has two codes: the empty one first, so "3" is the one
// written (last pair wins) and an absent CRT still reads as normal regime.
const char *const cnCRT[] = {"", "1", "2", "3", "4"};
// Five entries for four enumerators, and not in ordinal order: crtSimplesExcessoReceita is ordinal
// 1 but code "2". This table can only be searched by pair, never indexed. Reading "2" gives
// crtSimplesExcessoReceita.
const TdfCRT vnCRT[] = {crtRegimeNormal, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI};

// Listed "0" first, unlike the declaration: an unknown code reads as "does
// not add to the total".
const char *const cnIndTot[] = {"0", "1"};
// As a result, itSomaTotalNFe (ordinal 0) writes "1" and itNaoSomaTotalNFe (ordinal 1) writes "0",
// the reverse of their ordinals.
const TdfIndicadorTotal vnIndTot[] = {itNaoSomaTotalNFe, itSomaTotalNFe};
// Letter codes. Since the search ignores case, "s" reads as ieRelevante just as "S" does.
const char *const cnIndEscala[] = {"S", "N", ""};
const TdfIndEscala vnIndEscala[] = {ieRelevante, ieNaoRelevante, ieNenhum};
// Codes run 1 to 13 in enum order, so each code is the ordinal plus one. For example, tvRodoviaria
// (ordinal 6) writes "7".
const char *const cnTipoViaTransp[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
const TdfTipoViaTransp vnTipoViaTransp[] = {tvMaritima,      tvFluvial,           tvLacustre,  tvAerea,
                                            tvPostal,        tvFerroviaria,       tvRodoviaria, tvConduto,
                                            tvMeiosProprios, tvEntradaSaidaFicta, tvCourier,   tvEmMaos,
                                            tvPorReboque};
const char *const cnTipoIntermedio[] = {"1", "2", "3"};
const TdfTipoIntermedio vnTipoIntermedio[] = {tiContaPropria, tiContaOrdem, tiEncomenda};
// toOutros, the last enumerator, carries "0" and is listed last, so the codes are not in numeric
// order.
const char *const cnTipoOperacaoVeiculo[] = {"1", "2", "3", "0"};
const TdfTipoOperacaoVeiculo vnTipoOperacaoVeiculo[] = {toVendaConcessionaria, toFaturamentoDireto, toVendaDireta,
                                                        toOutros};
const char *const cnCondicaoVeiculo[] = {"1", "2", "3"};
const TdfCondicaoVeiculo vnCondicaoVeiculo[] = {cvAcabado, cvInacabado, cvSemiAcabado};
const char *const cnTipoArma[] = {"0", "1"};
const TdfTipoArma vnTipoArma[] = {tarUsoPermitido, tarUsoRestrito};
const char *const cnIndImport[] = {"0", "1"};
const TdfIndImport vnIndImport[] = {iimNacional, iimImportado};

// dbiNenhum has the empty code. An unknown code falls back to dbiMargemValorAgregado, the first
// value, with ok false, not to dbiNenhum.
const char *const cnModBC[] = {"0", "1", "2", "3", ""};
const TdfDeterminacaoBaseIcms vnModBC[] = {dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao,
                                           dbiNenhum};
const char *const cnModBCST[] = {"0", "1", "2", "3", "4", "5", "6", ""};
// dbisNenhum is 255 in the enum. An ordinal table would need 256 entries, while this pair needs
// only the eight listed.
const TdfDeterminacaoBaseIcmsST vnModBCST[] = {dbisPrecoTabelado, dbisListaNegativa,       dbisListaPositiva,
                                               dbisListaNeutra,   dbisMargemValorAgregado, dbisPauta,
                                               dbisValorOperacao, dbisNenhum};
const char *const cnMotRedAdRem[] = {"1", "9"};
const TdfMotRedAdRem vnMotRedAdRem[] = {mraTransporteColetivo, mraOutros};
// One code list shared by the PIS-ST and COFINS-ST value arrays. Both arrays must keep its
// three-entry order, and the shared N forces them to the same length.
const char *const cnIndSomaST[] = {"", "0", "1"};
const TdfIndSomaPISST vnIndSomaPISST[] = {ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe};
const TdfIndSomaCOFINSST vnIndSomaCOFINSST[] = {iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe};
// The empty code comes first, so ISSQNcSitTribVazio is both the absent value and the fallback for
// an unknown letter.
const char *const cnISSQNcSitTrib[] = {"", "N", "R", "S", "I"};
const TdfISSQNcSitTrib vnISSQNcSitTrib[] = {ISSQNcSitTribVazio, ISSQNcSitTribNormal, ISSQNcSitTribRetida,
                                            ISSQNcSitTribSubstituta, ISSQNcSitTribIsenta};
const char *const cnIndISS[] = {"1", "2", "3", "4", "5", "6", "7"};
const TdfIndISS vnIndISS[] = {iiExigivel,  iiNaoIncidencia,           iiIsencao,            iiExportacao,
                              iiImunidade, iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm};
// The codes skip from "12" to "16" and then to "90". mdiOlimpiadaRio2016 writes "16",
// mdiSolicitadoFisco writes "90", and mdiNenhum (255 in the enum) writes the empty code.
const char *const cnMotDesICMS[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "90", ""};
const TdfMotivoDesoneracaoICMS vnMotDesICMS[] = {
    mdiTaxi,         mdiDeficienteFisico,   mdiProdutorAgropecuario,  mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa,   mdiVendaOrgaoPublico,     mdiOutros,           mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016,   mdiSolicitadoFisco,  mdiNenhum};
// Follows the enum's order, not numeric order. ipi01 is ordinal 4 and writes "01", and ipi99 is
// ordinal 3.
const char *const cnCSTIPI[] = {"00", "49", "50", "99", "01", "02", "03", "04", "05", "51", "52", "53", "54", "55"};
const TdfCSTIpi vnCSTIPI[] = {ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03,
                              ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55};

// mfSemFrete writes "9". "5" through "8" read as unknown, giving ok false and mfContaEmitente.
const char *const cnModFrete[] = {"0", "1", "2", "3", "4", "9"};
const TdfModalidadeFrete vnModFrete[] = {mfContaEmitente,    mfContaDestinatario,   mfContaTerceiros,
                                         mfProprioRemetente, mfProprioDestinatario, mfSemFrete};
const char *const cnIndProc[] = {"0", "1", "2", "3", "4", "9"};
const TdfIndicadorProcesso vnIndProc[] = {iprSEFAZ,    iprJusticaFederal, iprJusticaEstadual,
                                          iprSecexRFB, iprCONFAZ,         iprOutros};
// Non-consecutive two-digit codes after an empty entry for tacNenhum. For example, tacAjusteSINIEF
// writes "14".
const char *const cnTpAto[] = {"", "08", "10", "12", "14", "15"};
const TdfTipoAtoConcessorio vnTpAto[] = {tacNenhum,       tacTermoAcordo,   tacRegimeEspecial, tacAutorizacaoEspecifica,
                                         tacAjusteSINIEF, tacConvenioICMS};
const char *const cnBandeiraCartao[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                        "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                                        "21", "22", "23", "24", "25", "26", "27", "99", ""};
// bcNenhum is 255 in the enum and pairs with the trailing empty code. bc99 follows bc27 directly.
const TdfBandeiraCartao vnBandeiraCartao[] = {bc01, bc02, bc03, bc04, bc05, bc06, bc07, bc08, bc09, bc10,
                                              bc11, bc12, bc13, bc14, bc15, bc16, bc17, bc18, bc19, bc20,
                                              bc21, bc22, bc23, bc24, bc25, bc26, bc27, bc99, bcNenhum};
// The codes follow the enum's order, not numeric order: "90", "98" and "99" come before "20".
// fpPixEstatico, ordinal 18, writes "20".
const char *const cnFormaPagamento[] = {"01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "16",
                                        "17", "18", "19", "90", "98", "99", "20", "21", "22", "91", "23", "24"};
const TdfFormaPagamento vnFormaPagamento[] = {
    fpDinheiro,           fpCheque,           fpCartaoCredito,      fpCartaoDebito,         fpCartaoLoja,
    fpValeAlimentacao,    fpValeRefeicao,     fpValePresente,       fpValeCombustivel,      fpDuplicataMercantil,
    fpBoletoBancario,     fpDepositoBancario, fpPixDinamico,        fpTransferenciaBancaria, fpProgramaFidelidade,
    fpSemPagamento,       fpRegimeEspecial,   fpOutro,              fpPixEstatico,          fpCreditoEmLoja,
    fpFalhaHardware,      fpPagamentoPosterior, fpPixAutomatico,    fpTEFBookTransfer};
// The values run from ordinal 0 to 23, so this fixes the value list at 24. The shared N in
// codigoPorPares then forces cnFormaPagamento to 24 entries too.
static_assert(std::size(vnFormaPagamento) == fpTEFBookTransfer + 1);

// There is no "4" or "7", and "8" comes after "9". taAutor8 writes "8", and reading "4" gives ok
// false with taEmpresaEmitente.
const char *const cnTipoAutor[] = {"1", "2", "3", "5", "6", "9", "8"};
const TdfTipoAutor vnTipoAutor[] = {taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco,
                                    taRFB,             taOutrosOrgaos,        taAutor8};
const char *const cnTipoAutorizacao[] = {"0", "1", ""};
// The empty code maps to tauNenhum, so an absent field reads as tauNenhum with ok true.
const TdfTipoAutorizacao vnTipoAutorizacao[] = {tauNaoPermite, tauPermite, tauNenhum};
const char *const cnTipoMotivoInsucesso[] = {"1", "2", "3", "4"};
const TdfTipoMotivoInsucesso vnTipoMotivoInsucesso[] = {tmRecebedorNaoEncontrado, tmRecusaRecebedor,
                                                        tmEnderecoInexistente, tmOutros};
const char *const cnIndOperacaoCSC[] = {"1", "2", "3"};
const TdfIndOperacaoCSC vnIndOperacaoCSC[] = {ioConsultaCSC, ioNovoCSC, ioRevogaCSC};

// NF-e event codes. "-99999" reads as teNaoMapeado with ok set, as the code
// the component writes for an event it does not know.
const char *const cnTipoEvento[] = {
    "-99999", "110110", "110111", "110112", "110140", "111500", "111501", "111502", "111503", "210200",
    "210210", "210220", "210240", "610600", "610614", "790700", "990900", "990910", "110180", "610554",
    "610510", "610615", "610610", "110130", "110131", "110150", "610130", "610131", "610601", "110192",
    "110193", "610514", "610500", "110750", "110751", "510630", "110001", "112110", "112120", "112130",
    "112140", "211110", "211124", "211128", "211130", "211140", "211150", "212110", "212120", "112150"};
// Must match cnTipoEvento one for one. Index 1, "110110", reads as teCCe, and index 49, "112150",
// reads as teAtualizacaoDataPrevisaoEntrega.
const TdfTpEvento vnTipoEvento[] = {
    teNaoMapeado,
    teCCe,
    teCancelamento,
    teCancelamentoPorSubstituicao,
    teEPECNFe,
    tePedProrrog1,
    tePedProrrog2,
    teCanPedProrrog1,
    teCanPedProrrog2,
    teManifDestConfirmacao,
    teManifDestCiencia,
    teManifDestDesconhecimento,
    teManifDestOperNaoRealizada,
    teRegistroCTe,
    teMDFeAutorizadoComCTe,
    teAverbacaoExportacao,
    teVistoriaSuframa,
    teConfInternalizacao,
    teComprEntrega,
    teRegPasAutMDFeComCte,
    teRegPasNfeProMDFe,
    teCancelamentoMDFeAutComCTe,
    teMDFeAutorizado,
    teComprEntregaNFe,
    teCancComprEntregaNFe,
    teAtorInteressadoNFe,
    teComprEntregaCTe,
    teCancComprEntregaCTe,
    teCTeCancelado,
    teInsucessoEntregaNFe,
    teCancInsucessoEntregaNFe,
    teRegPasNfeProMDFeCte,
    teRegistroPassagemNFe,
    teConcFinanceira,
    teCancConcFinanceira,
    teRegistroPassagemMDFe,
    teCancGenerico,
    tePagIntegLibCredPresAdq,
    teImporALCZFM,
    tePerecPerdaRouboFurtoTranspContratFornec,
    teFornecNaoRealizPagAntec,
    teSolicApropCredPres,
    tePerecPerdaRouboFurtoTranspContratAqu,
    teAceiteDebitoApuracaoNotaCredito,
    teImobilizacaoItem,
    teSolicApropCredCombustivel,
    teSolicApropCredBensServicos,
    teManifPedTransfCredIBSSucessao,
    teManifPedTransfCredCBSSucessao,
    teAtualizacaoDataPrevisaoEntrega};
// Fixes the code list at 50 entries. The shared N in valorPorPares forces vnTipoEvento to 50 as
// well, so adding an event means changing both lists and this count.
static_assert(std::size(cnTipoEvento) == 50);

} // namespace kv::conversaonfe

using namespace kv::conversaonfe;
using kv::codigoDoEnumerado;
using kv::enumeradoDoCodigo;

// Searches the vnIndPag pair, while IndPagToStr indexes by ordinal. Both give the same code
// because vnIndPag is in ordinal order.
QString IndicadorPagamentoToStr(TdfIndicadorPagamento v) { return codigoPorPares(v, cnIndPag, vnIndPag); }
QString IndPagToStr(TdfIndicadorPagamento v) { return codigoDoEnumerado(v, cnIndPag); }
TdfIndicadorPagamento StrToIndicadorPagamento(const QString &s)
{
    // The third argument is the type name used in the exception text for an unknown code. An empty
    // text matches ipNenhum's code and reads without raising.
    return enumeradoDoCodigo<TdfIndicadorPagamento>(s, cnIndPag, "TdfIndicadorPagamento");
}

QString DestinoOperacaoToStr(TdfDestinoOperacao v) { return codigoPorPares(v, cnDestinoOperacao, vnDestinoOperacao); }
TdfDestinoOperacao StrToDestinoOperacao(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnDestinoOperacao, vnDestinoOperacao);
}
QString FinalidadeNFeToStr(TdfFinalidadeNFe v) { return codigoPorPares(v, cnFinalidadeNFe, vnFinalidadeNFe); }
TdfFinalidadeNFe StrToFinalidadeNFe(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnFinalidadeNFe, vnFinalidadeNFe);
}
QString ConsumidorFinalToStr(TdfConsumidorFinal v) { return codigoPorPares(v, cnConsumidorFinal, vnConsumidorFinal); }
TdfConsumidorFinal StrToConsumidorFinal(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnConsumidorFinal, vnConsumidorFinal);
}
QString PresencaCompradorToStr(TdfPresencaComprador v)
{
    return codigoPorPares(v, cnPresencaComprador, vnPresencaComprador);
}
TdfPresencaComprador StrToPresencaComprador(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnPresencaComprador, vnPresencaComprador);
}
QString IndIntermedToStr(TdfIndIntermed v) { return codigoPorPares(v, cnIndIntermed, vnIndIntermed); }
TdfIndIntermed StrToIndIntermed(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndIntermed, vnIndIntermed); }
QString tpNFDebitoToStr(TtpNFDebito v) { return codigoDoEnumerado(v, cnTpNFDebito); }
// The empty text matches index 0 and so reads as tndNenhum. "8" has no exact match in the table
// and raises.
TtpNFDebito StrTotpNFDebito(const QString &s) { return enumeradoDoCodigo<TtpNFDebito>(s, cnTpNFDebito, "TtpNFDebito"); }
QString tpNFCreditoToStr(TtpNFCredito v) { return codigoDoEnumerado(v, cnTpNFCredito); }
TtpNFCredito StrTotpNFCredito(const QString &s)
{
    return enumeradoDoCodigo<TtpNFCredito>(s, cnTpNFCredito, "TtpNFCredito");
}
QString ECFModRefToStr(TdfECFModRef v) { return codigoPorPares(v, cnECFModRef, vnECFModRef); }
TdfECFModRef StrToECFModRef(bool &ok, const QString &s) { return valorPorPares(ok, s, cnECFModRef, vnECFModRef); }
QString CRTToStr(TdfCRT v) { return codigoPorPares(v, cnCRT, vnCRT); }
// An empty text gives crtRegimeNormal with ok true. An unknown code such as "5" also gives
// crtRegimeNormal, the first value, but with ok false, so callers must check ok.
TdfCRT StrToCRT(bool &ok, const QString &s) { return valorPorPares(ok, s, cnCRT, vnCRT); }
QString tpGuiaToStr(TtpGuia v) { return codigoDoEnumerado(v, cnTpGuia); }
TtpGuia StrTotpGuia(const QString &s) { return enumeradoDoCodigo<TtpGuia>(s, cnTpGuia, "TtpGuia"); }

QString IndTotToStr(TdfIndicadorTotal v) { return codigoPorPares(v, cnIndTot, vnIndTot); }
TdfIndicadorTotal StrToIndTot(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndTot, vnIndTot); }
QString IndEscalaToStr(TdfIndEscala v) { return codigoPorPares(v, cnIndEscala, vnIndEscala); }
TdfIndEscala StrToIndEscala(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndEscala, vnIndEscala); }
QString TipoViaTranspToStr(TdfTipoViaTransp v) { return codigoPorPares(v, cnTipoViaTransp, vnTipoViaTransp); }
TdfTipoViaTransp StrToTipoViaTransp(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnTipoViaTransp, vnTipoViaTransp);
}
QString TipoIntermedioToStr(TdfTipoIntermedio v) { return codigoPorPares(v, cnTipoIntermedio, vnTipoIntermedio); }
TdfTipoIntermedio StrToTipoIntermedio(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnTipoIntermedio, vnTipoIntermedio);
}
QString TipoOperacaoVeiculoToStr(TdfTipoOperacaoVeiculo v)
{
    return codigoPorPares(v, cnTipoOperacaoVeiculo, vnTipoOperacaoVeiculo);
}
TdfTipoOperacaoVeiculo StrToTipoOperacaoVeiculo(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnTipoOperacaoVeiculo, vnTipoOperacaoVeiculo);
}
QString CondicaoVeiculoToStr(TdfCondicaoVeiculo v) { return codigoPorPares(v, cnCondicaoVeiculo, vnCondicaoVeiculo); }
TdfCondicaoVeiculo StrToCondicaoVeiculo(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnCondicaoVeiculo, vnCondicaoVeiculo);
}
QString TipoArmaToStr(TdfTipoArma v) { return codigoPorPares(v, cnTipoArma, vnTipoArma); }
TdfTipoArma StrToTipoArma(bool &ok, const QString &s) { return valorPorPares(ok, s, cnTipoArma, vnTipoArma); }
QString IndImportToStr(TdfIndImport v) { return codigoPorPares(v, cnIndImport, vnIndImport); }
TdfIndImport StrToIndImport(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndImport, vnIndImport); }
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v) { return codigoDoEnumerado(v, cnTpCredPresIBSZFM); }
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString &s)
{
    // The empty text reads as tcpNenhum. Each digit reads as the value one ordinal above it, e.g.
    // "0" gives tcp0, ordinal 1.
    return enumeradoDoCodigo<TTpCredPresIBSZFM>(s, cnTpCredPresIBSZFM, "TTpCredPresIBSZFM");
}

QString ModBCToStr(TdfDeterminacaoBaseIcms v) { return codigoPorPares(v, cnModBC, vnModBC); }
TdfDeterminacaoBaseIcms StrToModBC(bool &ok, const QString &s) { return valorPorPares(ok, s, cnModBC, vnModBC); }
QString ModBCSTToStr(TdfDeterminacaoBaseIcmsST v) { return codigoPorPares(v, cnModBCST, vnModBCST); }
TdfDeterminacaoBaseIcmsST StrToModBCST(bool &ok, const QString &s) { return valorPorPares(ok, s, cnModBCST, vnModBCST); }
QString MotRedAdRemToStr(TdfMotRedAdRem v) { return codigoPorPares(v, cnMotRedAdRem, vnMotRedAdRem); }
TdfMotRedAdRem StrToMotRedAdRem(bool &ok, const QString &s) { return valorPorPares(ok, s, cnMotRedAdRem, vnMotRedAdRem); }
// Uses the shared cnIndSomaST, so ispPISSTCompoe and iscCOFINSSTCompoe both write "1".
QString IndSomaPISSTToStr(TdfIndSomaPISST v) { return codigoPorPares(v, cnIndSomaST, vnIndSomaPISST); }
TdfIndSomaPISST StrToIndSomaPISST(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndSomaST, vnIndSomaPISST); }
QString IndSomaCOFINSSTToStr(TdfIndSomaCOFINSST v) { return codigoPorPares(v, cnIndSomaST, vnIndSomaCOFINSST); }
TdfIndSomaCOFINSST StrToIndSomaCOFINSST(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnIndSomaST, vnIndSomaCOFINSST);
}
QString ISSQNcSitTribToStr(TdfISSQNcSitTrib v) { return codigoPorPares(v, cnISSQNcSitTrib, vnISSQNcSitTrib); }
TdfISSQNcSitTrib StrToISSQNcSitTrib(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnISSQNcSitTrib, vnISSQNcSitTrib);
}
QString IndISSToStr(TdfIndISS v) { return codigoPorPares(v, cnIndISS, vnIndISS); }
TdfIndISS StrToIndISS(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndISS, vnIndISS); }
QString MotDesICMSToStr(TdfMotivoDesoneracaoICMS v) { return codigoPorPares(v, cnMotDesICMS, vnMotDesICMS); }
TdfMotivoDesoneracaoICMS StrToMotDesICMS(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnMotDesICMS, vnMotDesICMS);
}
// Pair search over the reordered table: CSTIPIToStr(ipi50) gives "50" even though ipi50 is ordinal
// 2.
QString CSTIPIToStr(TdfCSTIpi v) { return codigoPorPares(v, cnCSTIPI, vnCSTIPI); }
TdfCSTIpi StrToCSTIPI(bool &ok, const QString &s) { return valorPorPares(ok, s, cnCSTIPI, vnCSTIPI); }

QString ModFreteToStr(TdfModalidadeFrete v) { return codigoPorPares(v, cnModFrete, vnModFrete); }
TdfModalidadeFrete StrToModFrete(bool &ok, const QString &s) { return valorPorPares(ok, s, cnModFrete, vnModFrete); }
QString IndProcToStr(TdfIndicadorProcesso v) { return codigoPorPares(v, cnIndProc, vnIndProc); }
TdfIndicadorProcesso StrToIndProc(bool &ok, const QString &s) { return valorPorPares(ok, s, cnIndProc, vnIndProc); }
QString TpAtoToStr(TdfTipoAtoConcessorio v) { return codigoPorPares(v, cnTpAto, vnTpAto); }
TdfTipoAtoConcessorio StrToTpAto(bool &ok, const QString &s) { return valorPorPares(ok, s, cnTpAto, vnTpAto); }
QString BandeiraCartaoToStr(TdfBandeiraCartao v) { return codigoPorPares(v, cnBandeiraCartao, vnBandeiraCartao); }
TdfBandeiraCartao StrToBandeiraCartao(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnBandeiraCartao, vnBandeiraCartao);
}
QString FormaPagamentoToStr(TdfFormaPagamento v) { return codigoPorPares(v, cnFormaPagamento, vnFormaPagamento); }
TdfFormaPagamento StrToFormaPagamento(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnFormaPagamento, vnFormaPagamento);
}

QString TipoAutorToStr(TdfTipoAutor v) { return codigoPorPares(v, cnTipoAutor, vnTipoAutor); }
TdfTipoAutor StrToTipoAutor(bool &ok, const QString &s) { return valorPorPares(ok, s, cnTipoAutor, vnTipoAutor); }
QString TipoAutorizacaoToStr(TdfTipoAutorizacao v) { return codigoPorPares(v, cnTipoAutorizacao, vnTipoAutorizacao); }
TdfTipoAutorizacao StrToTipoAutorizacao(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnTipoAutorizacao, vnTipoAutorizacao);
}
QString TipoMotivoInsucessoToStr(TdfTipoMotivoInsucesso v)
{
    return codigoPorPares(v, cnTipoMotivoInsucesso, vnTipoMotivoInsucesso);
}
TdfTipoMotivoInsucesso StrToTipoMotivoInsucesso(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnTipoMotivoInsucesso, vnTipoMotivoInsucesso);
}
QString IndicadorOperacaoCSCToStr(TdfIndOperacaoCSC v) { return codigoPorPares(v, cnIndOperacaoCSC, vnIndOperacaoCSC); }
TdfIndOperacaoCSC StrToIndicadorOperacaoCSC(bool &ok, const QString &s)
{
    return valorPorPares(ok, s, cnIndOperacaoCSC, vnIndOperacaoCSC);
}

// There is no writing counterpart here. This is the reader that registrarConversoresNFe hands to
// the DFe registry.
TdfTpEvento StrToTipoEvento(bool &ok, const QString &s) { return valorPorPares(ok, s, cnTipoEvento, vnTipoEvento); }

namespace kv {

void registrarConversoresNFe()
{
    // A function pointer is handed over, so each lookup for "NFe" runs StrToTipoEvento against the
    // tables defined in this file.
    RegisterStrToTpEventoDFe(StrToTipoEvento, QStringLiteral("NFe"));
}

} // namespace kv
