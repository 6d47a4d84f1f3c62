#pragma once
// The enumerations that every fiscal document shares, and their typed
// converters: ...ToStr gives the code written into the XML (a direct index
// into a constant table), StrTo... reads a code back exactly (case and
// blanks count) and raises ERURoException for a code it does not know.

#include "platform/util/ERURoException.h"

#include <QString>

#include <cstddef>
#include <span>

enum TRURoTipoImpressao {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica, tiSimplificadoTipo2
};
enum TRURoTipoAmbiente { taProducao, taHomologacao };
enum TRURoTipoEmissao {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
enum TRURoProcessoEmissao { pe0, pe1, pe2, pe3, pe4 };
enum TModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
enum TIndicador { indSim, indNao };
enum TIndicadorEx { indExNenhum, indExSim, indExNao };
enum TTipoNF { tnfEntrada, tnfSaida };
enum TOrigemMercadoria { oe0, oe1, oe2, oe3, oe4, oe5, oe6, oe7, oe8, oe9, oeVazio };
enum TTipoRodado { tr00, tr01, tr02, tr03, tr04, tr05, tr06 };
enum TTipoCarroceria { tc00, tc01, tc02, tc03, tc04, tc05 };
enum TtpIntegra { tpiNenhum, tpi1, tpi2 };
enum TUnidTransp { ut1, ut2, ut3, ut4, ut5, ut6, ut7 };
enum TUnidCarga { uc1, uc2, uc3, uc4 };
enum TtpProp { tp0, tp1, tp2 };
enum TUnidMed { umM3, umKG, umTON, umUND, umLT, umMMBTU };
enum TTipoNavegacao { tnav0, tnav1 };
enum TindIEDest { ie1, ie2, ie9 };
enum TRegTribISSQN { rt1, rt2, rt3, rt4, rt5, rt6, rtNenhum };
enum TindIncentivo { iiSim, iiNao };
enum TtpEnteGov { tegNenhum, teg1, teg2, teg3, teg4, teg5, teg6 };
enum TtpOperGov { togNenhum, tog1, tog2, tog3, tog4 };
enum TcCredPres {
    cpNenhum, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13
};
enum TIndAceitacao { ia0, ia1 };
enum TtpALCZFMCBS { alc0, alc1 };

// Read codes and written codes differ: the sharing ("part"), transfer
// ("rep") and CST 91 variants are written as their base code.
enum TCSTIcms {
    cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80,
    cst81, cst90, cst91, cstICMSSN, cstPart10, cstPart90, cstRep41, cstRep60, cst02, cst15, cst53,
    cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74, cstPart20
};
enum TCSOSNIcms {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
    csosn500, csosn900
};
enum TCSTPis {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52,
    pis53, pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70,
    pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
enum TCSTCofins {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52,
    cof53, cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70,
    cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
// The schema takes any three digits as a tax-reform CST; the table names the
// codes in use. A code without a name is held as cstibsSemNome plus its
// number (cstibsSemNome + 100 for "100"), so it reads and writes back as it
// came.
enum TCSTIBSCBS : int {
    cstibsNenhum, cstibs000, cstibs010, cstibs011, cstibs200, cstibs220, cstibs221, cstibs222,
    cstibs400, cstibs410, cstibs510, cstibs515, cstibs550, cstibs620, cstibs800, cstibs810,
    cstibs811, cstibs820, cstibs830,
    cstibsSemNome = 1000
};

// Event types of every document kind; several kinds share a code.
enum TdfTpEvento {
    teNaoMapeado,
    teCCe,
    teCancelamento,
    teManifDestConfirmacao,
    teManifDestCiencia,
    teManifDestDesconhecimento,
    teManifDestOperNaoRealizada,
    teEncerramento,
    teEPEC,
    teInclusaoCondutor,
    teMultiModal,
    teRegistroPassagem,
    teRegistroPassagemBRId,
    teEPECNFe,
    teRegistroCTe,
    teRegistroPassagemNFeCancelado,
    teRegistroPassagemNFeRFID,
    teCTeCancelado,
    teMDFeCancelado,
    teVistoriaSuframa,
    tePedProrrog1,
    tePedProrrog2,
    teCanPedProrrog1,
    teCanPedProrrog2,
    teEventoFiscoPP1,
    teEventoFiscoPP2,
    teEventoFiscoCPP1,
    teEventoFiscoCPP2,
    teRegistroPassagemNFe,
    teConfInternalizacao,
    teCTeAutorizado,
    teMDFeAutorizado,
    tePrestDesacordo,
    teGTV,
    teMDFeAutorizado2,
    teNaoEmbarque,
    teMDFeCancelado2,
    teMDFeAutorizadoComCTe,
    teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe,
    teAverbacaoExportacao,
    teAutCteComplementar,
    teCancCteComplementar,
    teCTeSubstituicao,
    teCTeAnulacao,
    teLiberacaoEPEC,
    teLiberacaoPrazoCanc,
    teAutorizadoRedespacho,
    teAutorizadoRedespIntermed,
    teAutorizadoSubcontratacao,
    teAutorizadoServMultimodal,
    teCancelamentoPorSubstituicao,
    teAlteracaoPoltrona,
    teComprEntrega,
    teCancComprEntrega,
    teInclusaoDFe,
    teAutorizadoSubstituicao,
    teAutorizadoAjuste,
    teLiberacaoPrazoCancelado,
    tePagamentoOperacao,
    teExcessoBagagem,
    teEncerramentoFisco,
    teComprEntregaNFe,
    teCancComprEntregaNFe,
    teAtorInteressadoNFe,
    teComprEntregaCTe,
    teCancComprEntregaCTe,
    teConfirmaServMDFe,
    teAlteracaoPagtoServMDFe,
    teCancPrestDesacordo,
    teInsucessoEntregaCTe,
    teCancInsucessoEntregaCTe,
    teInsucessoEntregaNFe,
    teCancInsucessoEntregaNFe,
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
    teAtualizacaoDataPrevisaoEntrega,
    teVinculoPagamento,
    teCancVinculoPgto
};

QString TipoImpressaoToStr(TRURoTipoImpressao v);
TRURoTipoImpressao StrToTipoImpressao(const QString &s);
QString TipoAmbienteToStr(TRURoTipoAmbiente v);
TRURoTipoAmbiente StrToTipoAmbiente(const QString &s);
TRURoTipoEmissao StrToTipoEmissao(const QString &s);
QString ProcessoEmissaoToStr(TRURoProcessoEmissao v);
TRURoProcessoEmissao StrToProcessoEmissao(const QString &s);
QString ModalToStr(TModal v);
TModal StrToModal(const QString &s);
QString IndicadorToStr(TIndicador v);
TIndicador StrToIndicador(const QString &s);
QString IndicadorExToStr(TIndicadorEx v);
TIndicadorEx StrToIndicadorEx(const QString &s);
QString TipoNFToStr(TTipoNF v);
QString OrigemMercadoriaToStr(TOrigemMercadoria v);
QString TipoRodadoToStr(TTipoRodado v);
TTipoRodado StrToTipoRodado(const QString &s);
QString TipoCarroceriaToStr(TTipoCarroceria v);
TTipoCarroceria StrToTipoCarroceria(const QString &s);
QString tpIntegraToStr(TtpIntegra v);
QString UnidTranspToStr(TUnidTransp v);
TUnidTransp StrToUnidTransp(const QString &s);
QString UnidCargaToStr(TUnidCarga v);
TUnidCarga StrToUnidCarga(const QString &s);
QString tpPropToStr(TtpProp v);
TtpProp StrTotpProp(const QString &s);
QString UnidMedToStr(TUnidMed v);
QString TipoNavegacaoToStr(TTipoNavegacao v);
TTipoNavegacao StrToTipoNavegacao(const QString &s);
QString indIEDestToStr(TindIEDest v);
TindIEDest StrToindIEDest(const QString &s);
QString RegTribISSQNToStr(TRegTribISSQN v);
QString indIncentivoToStr(TindIncentivo v);
QString tpEnteGovToStr(TtpEnteGov v);
TtpEnteGov StrTotpEnteGov(const QString &s);
QString tpOperGovToStr(TtpOperGov v);
TtpOperGov StrTotpOperGov(const QString &s);
QString cCredPresToStr(TcCredPres v);
TcCredPres StrTocCredPres(const QString &s);
QString IndAceitacaoToStr(TIndAceitacao v);
TIndAceitacao StrToIndAceitacao(const QString &s);
QString tpALCZFMCBSToStr(TtpALCZFMCBS v);
TtpALCZFMCBS StrTotpALCZFMCBS(const QString &s);
QString CSTIcmsToStr(TCSTIcms v);
TCSTIcms StrToCSTIcms(const QString &s);
QString CSOSNToStr(TCSOSNIcms v);
// Suffix of the Simples Nacional ICMS group tag ("ICMSSN" + suffix).
QString CSOSNToSufixoGrupo(TCSOSNIcms v);
QString CSTPisToStr(TCSTPis v);
QString CSTCofinsToStr(TCSTCofins v);
// The table's code, or the three digits of a code without a name.
QString CSTIBSCBSToStr(TCSTIBSCBS v);
// The named value where the table has the code; any other three digits as
// cstibsSemNome plus the number; raises for anything else.
TCSTIBSCBS StrToCSTIBSCBS(const QString &s);
QString TipoEventoToStr(TdfTpEvento v);

namespace kv {

// Building blocks of the typed converters, for every code table indexed by
// ordinal (the NF-e tables use them too).

// Position of the first code equal to the text, byte for byte; -1 when none.
int posicaoCodigoExato(const QString &s, std::span<const char *const> codigos);

// Raises ERURoException "Valor string inválido para <tipo>: <texto>".
[[noreturn]] void erroValorStringInvalido(const char *nomeTipo, const QString &s);

// The code at the value's ordinal; empty for a value outside the table.
template <typename E, std::size_t N>
QString codigoDoEnumerado(E valor, const char *const (&codigos)[N])
{
    const auto ordinal = static_cast<std::size_t>(valor);
    return ordinal < N ? QString::fromLatin1(codigos[ordinal]) : QString();
}

// The value at the position of the first exactly equal code; raises for an
// unknown code.
template <typename E, std::size_t N>
E enumeradoDoCodigo(const QString &s, const char *const (&codigos)[N], const char *nomeTipo)
{
    const int pos = posicaoCodigoExato(s, codigos);
    if (pos < 0)
        erroValorStringInvalido(nomeTipo, s);
    return static_cast<E>(pos);
}

} // namespace kv
