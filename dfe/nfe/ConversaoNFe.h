#pragma once
// The coded fields particular to the NF-e and NFC-e and to their events, and
// their conversion to and from the code text the XML carries.
//
// Four kinds of converter:
// - ...ToStr by table search: the code of the last pair holding the value
//   (empty when none);
// - StrTo...(ok, text) by table search: letter case ignored, the last match
//   wins; an unknown code sets ok to false and gives the table's first value;
// - ...ToStr by index: the entry of a constant code table at the ordinal;
// - StrTo...(text) by exact match: raises ERURoException
//   "Valor string inválido para <type>: <text>" for an unknown code.
// A value whose code is empty stands for a field that is not given.

#include "dfe/core/ConversaoFiscal.h"

#include <QString>

// Identification, references, issuer, agricultural data.
enum TdfIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
enum TdfDestinoOperacao { doInterna, doInterestadual, doExterior };
enum TdfFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito };
enum TdfConsumidorFinal { cfNao, cfConsumidorFinal };
enum TdfPresencaComprador {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio, pcPresencialForaEstabelecimento, pcOutros
};
enum TdfIndIntermed { iitNenhum, iitSemIntermediador, iitIntermediadorTerceiros };
enum TtpNFDebito { tndNenhum, tnd01, tnd02, tnd03, tnd04, tnd05, tnd06, tnd07, tnd08 };
enum TtpNFCredito { tncNenhum, tnc01, tnc02, tnc03, tnc04, tnc05, tnc06 };
enum TdfECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
enum TdfCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
enum TtpGuia { tgNenhum, tg1, tg2, tg3, tg4, tg5, tg6, tg7 };

// Products and product specifics.
enum TdfIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TdfIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
enum TdfTipoViaTransp {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto,
    tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
enum TdfTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
enum TdfTipoOperacaoVeiculo { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum TdfCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
enum TdfTipoArma { tarUsoPermitido, tarUsoRestrito };
enum TdfIndImport { iimNacional, iimImportado };
enum TTpCredPresIBSZFM { tcpNenhum, tcp0, tcp1, tcp2, tcp3, tcp4 };

// Item taxes.
enum TdfDeterminacaoBaseIcms { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum };
enum TdfDeterminacaoBaseIcmsST {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado,
    dbisPauta, dbisValorOperacao, dbisNenhum = 255
};
enum TdfMotRedAdRem { mraTransporteColetivo, mraOutros };
enum TdfIndSomaPISST { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
enum TdfIndSomaCOFINSST { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
enum TdfISSQNcSitTrib {
    ISSQNcSitTribVazio, ISSQNcSitTribNormal, ISSQNcSitTribRetida, ISSQNcSitTribSubstituta, ISSQNcSitTribIsenta
};
enum TdfIndISS {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm
};
enum TdfMotivoDesoneracaoICMS {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaoPublico, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco, mdiNenhum = 255
};
enum TdfCSTIpi {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};

// Payment, transport and referenced processes.
enum TdfModalidadeFrete {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario, mfSemFrete
};
enum TdfIndicadorProcesso { iprSEFAZ, iprJusticaFederal, iprJusticaEstadual, iprSecexRFB, iprCONFAZ, iprOutros };
enum TdfTipoAtoConcessorio {
    tacNenhum, tacTermoAcordo, tacRegimeEspecial, tacAutorizacaoEspecifica, tacAjusteSINIEF, tacConvenioICMS
};
enum TdfBandeiraCartao {
    bc01, bc02, bc03, bc04, bc05, bc06, bc07, bc08, bc09, bc10, bc11, bc12, bc13, bc14, bc15, bc16, bc17,
    bc18, bc19, bc20, bc21, bc22, bc23, bc24, bc25, bc26, bc27, bc99, bcNenhum = 255
};
enum TdfFormaPagamento {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCartaoLoja, fpValeAlimentacao, fpValeRefeicao,
    fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario, fpDepositoBancario, fpPixDinamico,
    fpTransferenciaBancaria, fpProgramaFidelidade, fpSemPagamento, fpRegimeEspecial, fpOutro, fpPixEstatico,
    fpCreditoEmLoja, fpFalhaHardware, fpPagamentoPosterior, fpPixAutomatico, fpTEFBookTransfer
};

// Event messages and CSC administration.
enum TdfTipoAutor { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutrosOrgaos, taAutor8 };
enum TdfTipoAutorizacao { tauNaoPermite, tauPermite, tauNenhum };
enum TdfTipoMotivoInsucesso { tmRecebedorNaoEncontrado, tmRecusaRecebedor, tmEnderecoInexistente, tmOutros };
enum TdfIndOperacaoCSC { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };

// indPag: by table search, by index, and strict.
QString IndicadorPagamentoToStr(TdfIndicadorPagamento v);
QString IndPagToStr(TdfIndicadorPagamento v);
TdfIndicadorPagamento StrToIndicadorPagamento(const QString &s);

QString DestinoOperacaoToStr(TdfDestinoOperacao v);
TdfDestinoOperacao StrToDestinoOperacao(bool &ok, const QString &s);
QString FinalidadeNFeToStr(TdfFinalidadeNFe v);
TdfFinalidadeNFe StrToFinalidadeNFe(bool &ok, const QString &s);
QString ConsumidorFinalToStr(TdfConsumidorFinal v);
TdfConsumidorFinal StrToConsumidorFinal(bool &ok, const QString &s);
QString PresencaCompradorToStr(TdfPresencaComprador v);
TdfPresencaComprador StrToPresencaComprador(bool &ok, const QString &s);
QString IndIntermedToStr(TdfIndIntermed v);
TdfIndIntermed StrToIndIntermed(bool &ok, const QString &s);
QString tpNFDebitoToStr(TtpNFDebito v);
TtpNFDebito StrTotpNFDebito(const QString &s);
QString tpNFCreditoToStr(TtpNFCredito v);
TtpNFCredito StrTotpNFCredito(const QString &s);
QString ECFModRefToStr(TdfECFModRef v);
TdfECFModRef StrToECFModRef(bool &ok, const QString &s);
// crtRegimeNormal is written "3"; an empty text reads as it.
QString CRTToStr(TdfCRT v);
TdfCRT StrToCRT(bool &ok, const QString &s);
QString tpGuiaToStr(TtpGuia v);
TtpGuia StrTotpGuia(const QString &s);

QString IndTotToStr(TdfIndicadorTotal v);
TdfIndicadorTotal StrToIndTot(bool &ok, const QString &s);
QString IndEscalaToStr(TdfIndEscala v);
TdfIndEscala StrToIndEscala(bool &ok, const QString &s);
QString TipoViaTranspToStr(TdfTipoViaTransp v);
TdfTipoViaTransp StrToTipoViaTransp(bool &ok, const QString &s);
QString TipoIntermedioToStr(TdfTipoIntermedio v);
TdfTipoIntermedio StrToTipoIntermedio(bool &ok, const QString &s);
QString TipoOperacaoVeiculoToStr(TdfTipoOperacaoVeiculo v);
TdfTipoOperacaoVeiculo StrToTipoOperacaoVeiculo(bool &ok, const QString &s);
QString CondicaoVeiculoToStr(TdfCondicaoVeiculo v);
TdfCondicaoVeiculo StrToCondicaoVeiculo(bool &ok, const QString &s);
QString TipoArmaToStr(TdfTipoArma v);
TdfTipoArma StrToTipoArma(bool &ok, const QString &s);
QString IndImportToStr(TdfIndImport v);
TdfIndImport StrToIndImport(bool &ok, const QString &s);
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v);
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString &s);

QString ModBCToStr(TdfDeterminacaoBaseIcms v);
TdfDeterminacaoBaseIcms StrToModBC(bool &ok, const QString &s);
QString ModBCSTToStr(TdfDeterminacaoBaseIcmsST v);
TdfDeterminacaoBaseIcmsST StrToModBCST(bool &ok, const QString &s);
QString MotRedAdRemToStr(TdfMotRedAdRem v);
TdfMotRedAdRem StrToMotRedAdRem(bool &ok, const QString &s);
QString IndSomaPISSTToStr(TdfIndSomaPISST v);
TdfIndSomaPISST StrToIndSomaPISST(bool &ok, const QString &s);
QString IndSomaCOFINSSTToStr(TdfIndSomaCOFINSST v);
TdfIndSomaCOFINSST StrToIndSomaCOFINSST(bool &ok, const QString &s);
QString ISSQNcSitTribToStr(TdfISSQNcSitTrib v);
TdfISSQNcSitTrib StrToISSQNcSitTrib(bool &ok, const QString &s);
QString IndISSToStr(TdfIndISS v);
TdfIndISS StrToIndISS(bool &ok, const QString &s);
QString MotDesICMSToStr(TdfMotivoDesoneracaoICMS v);
TdfMotivoDesoneracaoICMS StrToMotDesICMS(bool &ok, const QString &s);
QString CSTIPIToStr(TdfCSTIpi v);
TdfCSTIpi StrToCSTIPI(bool &ok, const QString &s);

QString ModFreteToStr(TdfModalidadeFrete v);
TdfModalidadeFrete StrToModFrete(bool &ok, const QString &s);
QString IndProcToStr(TdfIndicadorProcesso v);
TdfIndicadorProcesso StrToIndProc(bool &ok, const QString &s);
QString TpAtoToStr(TdfTipoAtoConcessorio v);
TdfTipoAtoConcessorio StrToTpAto(bool &ok, const QString &s);
QString BandeiraCartaoToStr(TdfBandeiraCartao v);
TdfBandeiraCartao StrToBandeiraCartao(bool &ok, const QString &s);
QString FormaPagamentoToStr(TdfFormaPagamento v);
TdfFormaPagamento StrToFormaPagamento(bool &ok, const QString &s);

QString TipoAutorToStr(TdfTipoAutor v);
TdfTipoAutor StrToTipoAutor(bool &ok, const QString &s);
QString TipoAutorizacaoToStr(TdfTipoAutorizacao v);
TdfTipoAutorizacao StrToTipoAutorizacao(bool &ok, const QString &s);
QString TipoMotivoInsucessoToStr(TdfTipoMotivoInsucesso v);
TdfTipoMotivoInsucesso StrToTipoMotivoInsucesso(bool &ok, const QString &s);
QString IndicadorOperacaoCSCToStr(TdfIndOperacaoCSC v);
TdfIndOperacaoCSC StrToIndicadorOperacaoCSC(bool &ok, const QString &s);

// The NF-e event code to the DFe-wide event type; unknown codes give ok
// false and teNaoMapeado.
TdfTpEvento StrToTipoEvento(bool &ok, const QString &s);

namespace kv {

// Registers StrToTipoEvento as the event-code reader of the document kind
// "NFe". The program calls it once at start-up; later calls change nothing.
void registrarConversoresNFe();

} // namespace kv
