#pragma once
// The coded values of the CT-e, CT-e OS, GTV-e and simplified CT-e, and their
// conversion to and from the code text the XML carries; the layout versions,
// models, schemas and web-service layouts; the CT-e event codes.
//
// Two kinds of reading converter:
// - StrTo...(text), for TpcteModeloNF, TclassDuto and TtpContratacao: the
//   code is compared exactly, in ordinal order, and an unknown one raises
//   ERURoException "Valor string inválido para <type>: <text>"; their
//   ...ToStr is the entry of a code table at the ordinal;
// - StrTo...(ok, text), for all others: letter case ignored, the last equal
//   code wins; an unknown code sets ok to false and gives the first value of
//   the list. Their ...ToStr gives the code of the last pair holding the
//   value.
// Every ...ToStr gives the empty text for a value outside its enumeration.
//
// The enumerations that the CT-e shares with the other fiscal documents
// (TModal, TCSTIcms, TUnidTransp, TtpProp ...) are those of
// dfe/core/ConversaoFiscal.h.

#include "dfe/core/ConversaoFiscal.h"

#include <QString>

namespace cte {

// The namespace of the published CT-e schemas, of every CT-e document and of
// the processed documents.
inline constexpr char NamespaceCTe[] = "http://www.portalfiscal.inf.br/cte";

// ---------------------------------------------------------------- versions, models, schemas, layouts

enum TVersaoCTe { ve200, ve300, ve400 };
// The simplified CT-e shares model 57 with the CT-e.
enum TModeloCTe { moCTe, moGTVe, moCTeOS, moCTeSimp };
// Paper of the DACTE settings; it has no code.
enum TdfTamanhoPapel { tpA4, tpA4_2vias, tpA5 };

enum TSchemaCTe {
    schErro, schCTe, schCTeOS, schGTVe, schcancCTe, schInutCTe, schEventoCTe, schCTeSimp, schconsReciCTe,
    schconsSitCTe, schconsStatServCTe, schconsCad, schcteModalAereo, schcteModalAquaviario,
    schcteModalDutoviario, schcteModalFerroviario, schcteModalRodoviario, schcteMultiModal, schevEPECCTe,
    schevCancCTe, schevRegMultimodal, schevCCeCTe, schdistDFeInt, schcteModalRodoviarioOS, schevPrestDesacordo,
    schevGTV, schevCECTe, schevCancCECTe, schevCancPrestDesacordo, schevIECTe, schevCancIECTe, schevVincPgto,
    schevCancVincPgto
};

// The web-service layouts. LayCTeURLQRCode and LayURLConsultaCTe are the
// QR-code and consultation addresses, which have no service name.
enum TLayoutServicoCTe {
    LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsultaProtocolo,
    LayCTeStatusServico, LayCTeConsultaCadastro, LayCTeRecepcaoEvento, LayCTeRecepcaoEventoAN,
    LayCTeDistribuicaoDFe, LayCTeRecepcaoOS, LayCTeRecepcaoSinc, LayCTeRecepcaoGTVe, LayCTeURLQRCode,
    LayURLConsultaCTe, LayCTeRecepcaoSimp
};

QString VersaoCTeToStr(TVersaoCTe v);
// Unknown: ok false and ve200.
TVersaoCTe StrToVersaoCTe(bool &ok, const QString &s);
double VersaoCTeToDbl(TVersaoCTe v);
// Exactly 2.0, 3.0 or 4.0; anything else: ok false and ve200.
TVersaoCTe DblToVersaoCTe(bool &ok, double d);
// The version written on the modal group: "3.00" for ve300, "4.00" for
// ve400, "2.00" for any other; empty for a modal beyond the six.
QString VersaoModalCTe(TVersaoCTe versao, TModal modal);

// "57", "64", "67", "57". "57" reads as moCTe, never as moCTeSimp.
QString ModeloCTeToStr(TModeloCTe v);
TModeloCTe StrToModeloCTe(bool &ok, const QString &s);
// "CTe", "GTVe", "CTeOS", "CTeSimp".
QString ModeloCTeToPrefixo(TModeloCTe v);

// The identifier without "sch" ("consReciCTe" for schconsReciCTe).
QString SchemaCTeToStr(TSchemaCTe v);

QString LayoutServicoCTeToStr(TLayoutServicoCTe v);
// Unknown: ok false and LayCTeRecepcao.
TLayoutServicoCTe StrToLayoutServicoCTe(bool &ok, const QString &s);
// The schema of the messages of the layout's service; schErro for the two
// address layouts.
TSchemaCTe LayoutServicoCTeToSchema(TLayoutServicoCTe v);

// A CT-e event code to the DFe-wide event type whose code it is; an unknown
// code sets ok to false and gives teNaoMapeado.
TdfTpEvento StrToTipoEventoCTe(bool &ok, const QString &s);

// ---------------------------------------------------------------- coded values of the document

// ide
enum TtpCTe {
    tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe, tcSimplificado, tcSubstSimplificado
};
// No value has the code "5".
enum TtpServ {
    tsNormal, tsSubcontratacao, tsRedespacho, tsIntermediario, tsMultimodal, tsTranspPessoas, tsTranspValores,
    tsExcessoBagagem, tsGTV
};
// rtSim: the recipient picks the goods up at the branch, airport, port or
// station.
enum Tretira { rtSim, rtNao };
enum TforPag { fpPago, fpAPagar, fpOutros };
enum Ttoma { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };

// compl/Entrega: the last values ("-1") stand for nothing informed.
enum TtpPer { tdSemData, tdNaData, tdAteData, tdApartirData, tdNoPeriodo, tdNaoInformado };
enum TtpHor { thSemHorario, thNoHorario, thAteHorario, thApartirHorario, thNoIntervalo, thNaoInformado };

// emit
enum TCRTCTe { crtNenhum, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };

// Documents carried and previous documents.
enum TpcteModeloNF { moNF011AAvulsa, moNFProdutor };
enum TtpDocOutros { tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros };
// "00" to "13" and "99".
enum TtpDocAnt {
    daCTRC, daCTAC, daACT, daNF7, daNF27, daCAN, daCTMC, daATRE, daDTA, daCAI, daCCPI, daCA, daTIF, daBL, daOutros
};
enum TrespSeg { rsRemetente, rsExpedidor, rsRecebedor, rsDestinatario, rsEmitenteCTe, rsTomadorServico };

// Road
enum Tlota { ltNao, ltSim };
enum TtpPropVeic { tpProprio, tpTerceiro };
enum TtpVeic { tvTracao, tvReboque };
enum TtpFretamento { tfNenhum, tfEventual, tfContinuo };

// Air: the handling codes "01" to "15" and "99" (other).
enum TcInfManu {
    cim01, cim02, cim03, cim04, cim05, cim06, cim07, cim08, cim09, cim10, cim11, cim12, cim13, cim14, cim15, cim99
};
enum TuniAP { uaKG, uaKGBruto, uaLitros, uaTI, uaUnidades };

// Water, rail, pipeline, multimodal
enum Tdirec { drNorte, drLeste, drSul, drOeste };
enum TtpTraf { ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario };
enum TrespFat { rfFerroviaOrigem, rfFerroviaDestino };
enum TclassDuto { cdNenhum, cdGasoduto, cdMineroduto, cdOleoduto };
enum TtpContratacao { tcoNenhum, tcoPontoAPonto, tcoCapacidadeEntrada, tcoCapacidadeSaida };
enum TindNegociavel { inNaoNegociavel, inNegociavel };

// GTV-e, simplified CT-e, failed delivery
enum TtpEspecie { teCedula, teCheque, teMoeda, teOutros };
enum TtpNumerario { tnNacional, tnEstrangeiro };
enum TtpComp { tcCustodia, tcEmbarque, tcTempoEspera, tcMalote, tcAdValorem, tcOutros };
enum TtpPrest { tpTotal, tpParcial };
enum TtpMotivo { tmoRecebedorNaoEncontrado, tmoRecusaRecebedor, tmoEnderecoInexistente, tmoOutros };

QString ModeloNFToStr(TpcteModeloNF v);
TpcteModeloNF StrToModeloNF(const QString &s);
QString classDutoToStr(TclassDuto v);
TclassDuto StrToclassDuto(const QString &s);
QString tpContratacaoToStr(TtpContratacao v);
TtpContratacao StrTotpContratacao(const QString &s);

QString tpCTeToStr(TtpCTe v);
TtpCTe StrTotpCTe(bool &ok, const QString &s);
QString tpServToStr(TtpServ v);
TtpServ StrTotpServ(bool &ok, const QString &s);
QString retiraToStr(Tretira v);
Tretira StrToretira(bool &ok, const QString &s);
// Written only: the layouts that have forPag never read it back.
QString forPagToStr(TforPag v);
QString tomaToStr(Ttoma v);
Ttoma StrTotoma(bool &ok, const QString &s);
QString tpPerToStr(TtpPer v);
TtpPer StrTotpPer(bool &ok, const QString &s);
QString tpHorToStr(TtpHor v);
TtpHor StrTotpHor(bool &ok, const QString &s);
QString CRTCTeToStr(TCRTCTe v);
TCRTCTe StrToCRTCTe(bool &ok, const QString &s);
QString tpDocOutrosToStr(TtpDocOutros v);
TtpDocOutros StrTotpDocOutros(bool &ok, const QString &s);
QString tpDocAntToStr(TtpDocAnt v);
TtpDocAnt StrTotpDocAnt(bool &ok, const QString &s);
QString respSegToStr(TrespSeg v);
TrespSeg StrTorespSeg(bool &ok, const QString &s);
QString lotaToStr(Tlota v);
Tlota StrTolota(bool &ok, const QString &s);
QString tpPropVeicToStr(TtpPropVeic v);
TtpPropVeic StrTotpPropVeic(bool &ok, const QString &s);
QString tpVeicToStr(TtpVeic v);
TtpVeic StrTotpVeic(bool &ok, const QString &s);
QString tpFretamentoToStr(TtpFretamento v);
TtpFretamento StrTotpFretamento(bool &ok, const QString &s);
// Always two digits; "1" is not a code.
QString cInfManuToStr(TcInfManu v);
TcInfManu StrTocInfManu(bool &ok, const QString &s);
QString uniAPToStr(TuniAP v);
TuniAP StrTouniAP(bool &ok, const QString &s);
QString direcToStr(Tdirec v);
Tdirec StrTodirec(bool &ok, const QString &s);
QString tpTrafToStr(TtpTraf v);
TtpTraf StrTotpTraf(bool &ok, const QString &s);
QString respFatToStr(TrespFat v);
TrespFat StrTorespFat(bool &ok, const QString &s);
QString indNegociavelToStr(TindNegociavel v);
TindNegociavel StrToindNegociavel(bool &ok, const QString &s);
QString tpEspecieToStr(TtpEspecie v);
TtpEspecie StrTotpEspecie(bool &ok, const QString &s);
QString tpNumerarioToStr(TtpNumerario v);
TtpNumerario StrTotpNumerario(bool &ok, const QString &s);
QString tpCompToStr(TtpComp v);
TtpComp StrTotpComp(bool &ok, const QString &s);
QString tpPrestToStr(TtpPrest v);
TtpPrest StrTotpPrest(bool &ok, const QString &s);
QString tpMotivoToStr(TtpMotivo v);
TtpMotivo StrTotpMotivo(bool &ok, const QString &s);

} // namespace cte

namespace kv {

// Registers cte::StrToTipoEventoCTe as the event-code reader of the document
// kind "CTe". The program calls it at start-up, and so does every CT-e class
// that reads events; later calls change nothing.
void registrarConversoresCTe();

} // namespace kv
