/*
 * Maps a routine key to an action through a fixed table of rows, each pairing a key with an action
 * kind and a target text. AbrirRotina lower-cases the key once and looks it up in that table. On a
 * hit it dispatches by action kind to the screen registry, the classic-menu executor or one of the
 * two program launchers. On a miss it tries AbrirRotinaOrvane, then AbrirRotinaUlverin, and
 * finally a custom report linked in the database. TabelaPrincipalRotinas and ProgramaDaRotina read
 * the same table without running anything, and AbreRelatorioHook is a process-wide slot that stays
 * empty until assigned.
 */
#include "shell/AbrirRotina.h"

#include "core/SqlHelpers.h"
#include "shell/ExecutaPrograma.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "shell/TabelasDespacho.h"

#include <QVariantList>

namespace {

using Acao = kv::AcaoRotina;

// One row of the main table. All three fields are string literals or enum constants of static
// storage, so a pointer to a row, as the lookup returns, stays valid for the whole run and no row
// owns heap memory. The keys are stored in lower case because every caller lower-cases before the
// lookup, so a key written with an upper-case letter here could never match.
struct LinhaPrincipal {
    // Compared byte for byte against the UTF-8 of the lowered input; if two rows shared a key,
    // only the earlier one would ever be reached.
    const char *chave;
    // Chooses which branch of AbrirRotina runs and whether ProgramaDaRotina reports the target.
    Acao acao;
    // Read according to the action: a screen class for Tela, a classic-menu item name for Item,
    // and a program file for both program kinds. Several keys may share one target, as the pairs
    // leading to TFormMapPed or TFormGrupo_Conta show.
    const char *alvo;
};

// The first row whose key equals the lower-cased key wins. "formrecgercart"
// is bound to the payables mode of the document portfolio: the receivables
// mode is reached from the classic menu only.
const LinhaPrincipal kTabelaPrincipal[] = {
    {"formban", Acao::Tela, "TFormBan"},
    {"formcbo", Acao::Tela, "TFormCBO"},
    {"formcfop", Acao::Tela, "TFormCFOP"},
    {"formcli", Acao::Tela, "TFormCli"},
    {"formdepe", Acao::Tela, "TFormDepE"},
    {"formemp", Acao::Tela, "TFormEmp"},
    {"formfun", Acao::Tela, "TFormFun"},
    {"formfunc", Acao::Tela, "TFormFunc"},
    {"formgce", Acao::Tela, "TFormGCE"},
    {"formloc", Acao::Tela, "TFormLoc"},
    {"formmun", Acao::Tela, "TFormMun"},
    {"formpais", Acao::Tela, "TFormPais"},
    {"formpcred", Acao::Tela, "TFormPCred"},
    {"formpraca", Acao::Tela, "TFormPrac"},
    {"formprom", Acao::Tela, "TFormProm"},
    {"formra", Acao::Tela, "TFormRA"},
    {"formrca", Acao::Tela, "TFormRCA"},
    {"formreg", Acao::Tela, "TFormReg"},
    {"formrep", Acao::Tela, "TFormRep"},
    {"formrota", Acao::Tela, "TFormRota"},
    {"formsece", Acao::Tela, "TFormSecE"},
    {"formuf", Acao::Tela, "TFormUF"},
    {"formferiados", Acao::Tela, "TFormCalendarioFeriado"},
    {"formrcamv", Acao::Tela, "TFormRCAMv"},
    {"formrcapro", Acao::Tela, "TFormRCAPro"},
    {"formcest", Acao::Tela, "TFormCEST"},
    {"formzona", Acao::Tela, "TFormZona"},
    {"formadmrca", Acao::Tela, "TFormAdmRCA"},
    {"formatucreal", Acao::Tela, "TFormAtuCReal"},
    {"formatupre", Acao::Tela, "TFormAtuPre"},
    {"formclipp", Acao::Tela, "TFormCliPP"},
    {"formclp", Acao::Tela, "TFormCLP"},
    {"formllp", Acao::Tela, "TFormLLP"},
    {"formlp", Acao::Tela, "TFormLP"},
    {"formsugestao_preco", Acao::Tela, "TFormSugestao_Preco"},
    {"formdescqtde", Acao::Tela, "TFormDescQtde"},
    {"formajustecusto", Acao::Tela, "TFormAjusteCusto"},
    {"formatualcusto", Acao::Tela, "TFormAtualCusto"},
    {"formconsultapreco", Acao::Tela, "TFormConsultaPreco"},
    {"formrellivropreco", Acao::Tela, "TFormRelLivroPreco"},
    {"formdescpv", Acao::Tela, "TFormDescPV"},
    {"formautorizdescespecial", Acao::Tela, "TFormAutorizDescEspecial"},
    {"formrestrvenda", Acao::Tela, "TFormRestrVenda"},
    {"formimprrascnf", Acao::Tela, "TFormImprRascNF"},
    {"formimprrom", Acao::Tela, "TFormImprRom"},
    {"formopnf", Acao::Tela, "TFormOpNF"},
    {"formrelfatdia", Acao::Tela, "TFormRelFatDia"},
    {"formpvserv", Acao::Tela, "TFormPVServ"},
    {"formoutrasnfes", Acao::Tela, "TFormOutrasNFEs"},
    {"formvendfut", Acao::Tela, "TFormVendFut"},
    {"formel", Acao::Tela, "TFormEL"},
    {"formnfcce", Acao::Tela, "TFormNFCCe"},
    {"formnfcceserv", Acao::Tela, "TFormNFCCeServ"},
    {"formcar", Acao::Tela, "TFormCar"},
    {"formexped", Acao::Tela, "TFormExped"},
    {"formlcar", Acao::Tela, "TFormLCar"},
    {"formmapped", Acao::Tela, "TFormMapPed"},
    {"formremapped", Acao::Tela, "TFormMapPed"},
    {"formportaria", Acao::Tela, "TFormPortaria"},
    {"formreimprmapa", Acao::Tela, "TFormReImprMapa"},
    {"formvei", Acao::Tela, "TFormVeiculos"},
    {"formadmcarreg", Acao::Tela, "TFormAdmCarreg"},
    {"formrelposicaocarreg", Acao::Tela, "TFormRelPosicaoCarreg"},
    {"formconferente", Acao::Tela, "TFormConferente"},
    {"formrelmapasepconsolidado", Acao::Tela, "TFormRelMapaSepConsolidado"},
    {"formretpedcar", Acao::Tela, "TFormRetPedCar"},
    {"formbaiestrec", Acao::Tela, "TFormBaiEstCR"},
    {"formcprrec", Acao::Tela, "TFormCPRRec"},
    {"formgc", Acao::Tela, "TFormGrupo_Conta"},
    {"formgrupo_conta", Acao::Tela, "TFormGrupo_Conta"},
    {"formgrupo_princ", Acao::Tela, "TFormGrupo_Conta"},
    {"formimprbol", Acao::Tela, "TFormImprBol"},
    {"formrendocrec", Acao::Tela, "TFormRenDocCReceb"},
    {"formtb", Acao::Tela, "TFormTB"},
    {"formtbon", Acao::Tela, "TFormTBon"},
    {"formtc", Acao::Tela, "TFormTC"},
    {"frmboleto", Acao::Tela, "TFormBoleto"},
    {"formvale", Acao::Tela, "TFormLancVale"},
    {"formconccartao", Acao::Tela, "TFormConcCartao"},
    {"formrelcrecebquitado", Acao::Tela, "TFormRelCRecebQuitado"},
    {"formcreceb", Acao::Tela, "TFormCReceb"},
    {"formrelcrecebresumo", Acao::Tela, "TFormRelCRecebResumo"},
    {"formrelcrecebaberto", Acao::Tela, "TFormRelCRecebAberto"},
    {"formtransfcart", Acao::Tela, "TFormTransfCart"},
    {"formcx", Acao::Tela, "TFormCx"},
    {"formfechcx", Acao::Tela, "TFormFechCX"},
    {"formlanccx", Acao::Tela, "TFormLancCXMV"},
    {"formtcxmv", Acao::Tela, "TFormTCxMV"},
    {"formacertocx", Acao::Tela, "TFormAcertoCX"},
    {"formbaiestpag", Acao::Tela, "TFormBaiEstCP"},
    {"formcprpag", Acao::Tela, "TFormCPRPag"},
    {"formrendocpag", Acao::Tela, "TFormRenDocCPag"},
    {"formrelcpagquitado", Acao::Tela, "TFormRelCPagQuitado"},
    {"formfolhapagamento", Acao::Tela, "TFormFolhaPagamento"},
    {"formfolhapagcompleta", Acao::Tela, "TFormFolhaPagamentoCompleta"},
    {"formrelcpagaberto", Acao::Tela, "TFormRelCPagAberto"},
    {"formcpagaprov", Acao::Tela, "TFormCpagAprov"},
    {"frmapoio", Acao::Tela, "TFrmApoio"},
    {"formautrec", Acao::Tela, "TFormAutRec"},
    {"formnfentradaaguaenergiagas", Acao::Tela, "TFormNFEntradaAguaEnergiaGas"},
    {"formconsultacfrete", Acao::Tela, "TFormConsultaCFrete"},
    {"formatuentr", Acao::Tela, "TFormAtuEntr"},
    {"formpedcompra", Acao::Tela, "TFormPedCompra"},
    {"formentrcega", Acao::Tela, "TFormEntrCega"},
    {"formconsultapc", Acao::Tela, "TFormConsultaPC"},
    {"formnfimport", Acao::Tela, "TFormNFImportacao"},
    {"formpropimportacao", Acao::Tela, "TFormPropImportacao"},
    {"formavarias", Acao::Tela, "TFormAvarias"},
    {"formlistpro", Acao::Tela, "TFormListPro"},
    {"formajusteest", Acao::Tela, "TFormAjusteEst"},
    {"formproconvert", Acao::Tela, "TFormProConvert"},
    {"formrelordprodcbconsolidado", Acao::Tela, "TFormRelOrdProdCBConsolidado"},
    {"formdesagregacao", Acao::Tela, "TFormDesagregacao"},
    {"formmanestpend", Acao::Tela, "TFormManEstPend"},
    {"formbenf", Acao::Tela, "TFormBenf"},
    {"formestgt", Acao::Tela, "TFormEstGT"},
    {"formgt", Acao::Tela, "TFormGT"},
    {"formlfapicms", Acao::Tela, "TFormLFApICMS"},
    {"formlfcredout", Acao::Tela, "TFormLFCredOut"},
    {"formlflistacfop", Acao::Tela, "TFormLFListaCFOP"},
    {"formlfregent", Acao::Tela, "TFormLFRegEnt"},
    {"formlfreginv", Acao::Tela, "TFormLFRegInv"},
    {"formrelfiscalicmsregsaida", Acao::Tela, "TFormRelFiscalIcmsRegSaida"},
    {"formlistavalorressarc", Acao::Tela, "TFormListaValorRessarc"},
    {"formtrib", Acao::Tela, "TFormTrib"},
    {"formtribpro", Acao::Tela, "TFormTribPro"},
    {"formtribtransf", Acao::Tela, "TFormTribEmpTransf"},
    {"formbenef", Acao::Tela, "TFormBenef"},
    {"formtribbenef", Acao::Tela, "TFormTribBenef"},
    {"formtribentr", Acao::Tela, "TFormTribEntrada"},
    {"formcadcst", Acao::Tela, "TFormCadCst"},
    {"formroi", Acao::Tela, "TFormROI"},
    {"formsintegra", Acao::Tela, "TFormSintegra"},
    {"formcte", Acao::Tela, "TFormCTe"},
    {"formrelctesaida", Acao::Tela, "TFormRelCTeSaida"},
    {"formcamp", Acao::Tela, "TFormCamp"},
    {"formce", Acao::Tela, "TFormCE"},
    {"formcr", Acao::Tela, "TFormCR"},
    {"formrecalccom", Acao::Tela, "TFormReCalcCom"},
    {"frmrelmetafat", Acao::Tela, "TFormMeta"},
    {"formmeta", Acao::Tela, "TFormMeta"},
    {"formcategfrota", Acao::Tela, "TFormCategFrota"},
    {"formcomissregiao", Acao::Tela, "TFormComissRegiao"},
    {"formcomissviagem", Acao::Tela, "TFormComissViagem"},
    {"formrelcomissaoviag", Acao::Tela, "TFormRelComissaoViag"},
    {"formrelcomissao", Acao::Tela, "TFormRelComissao"},
    {"formfa", Acao::Tela, "TFormFichaAtendimento"},
    {"formmetaatac", Acao::Tela, "TFormMetaAtac"},
    {"formcontratoverba", Acao::Tela, "TFormContratoVerba"},
    {"formutilizacaoverba", Acao::Tela, "TFormUtilizacaoVerba"},
    {"formrelcontratoverba", Acao::Tela, "TFormRelContratoVerba"},
    {"formrelcontroleacesso", Acao::Tela, "TFormRelControleAcesso"},
    {"formreldemonstrativoconta", Acao::Tela, "TFormRelDemonstrativoConta"},
    {"formlfappiscofins", Acao::Tela, "TFormLFApPISCOFINS"},
    {"formreldebcred", Acao::Tela, "TFormRelDebCred"},
    {"formrelsugestaocompra", Acao::Tela, "TFormRelSugestaoCompra"},
    {"formrellistacliente", Acao::Tela, "TFormRelListaCliente"},
    {"formgerencial", Acao::Tela, "TFormGerencial"},
    {"formrelnfserv", Acao::Tela, "TFormRelNFServ"},
    {"formrelvenacum", Acao::Tela, "TFormRelVenAcum"},
    {"formrelcompacum", Acao::Tela, "TFormRelCompAcum"},
    {"formrelclisemven", Acao::Tela, "TFormRelCliSemVen"},
    {"formrel", Acao::Tela, "TFormCriacaoFiltrosJasper"},
    {"formrelrelacaovenda", Acao::Tela, "TFormRelRelacaoVenda"},
    {"formrelcpagresumo", Acao::Tela, "TFormRelCPagResumo"},
    {"formrelposicaoestoque", Acao::Tela, "TFormRelPosicaoEstoque"},
    {"formrelcpagcentrocusto", Acao::Tela, "TFormRelCPagCentroCusto"},
    {"formrelcpaggrupoconta", Acao::Tela, "TFormRelCPagGrupoConta"},
    {"relcomissaoliquidez", Acao::Tela, "TRelComissaoLiquidez"},
    {"formrelproconvert", Acao::Tela, "TFormRelProConvert"},
    {"formrelentrfut", Acao::Tela, "TFormRelEntrFut"},
    {"formreldesc", Acao::Tela, "TFormRelDesc"},
    {"formrelentradaproducao", Acao::Tela, "TFormRelEntradaProducao"},
    {"formrelhisttitulos", Acao::Tela, "TFormRelHistTitulos"},
    {"formrelfrete", Acao::Tela, "TFormRelFrete"},
    {"formrelrelacaofinanceiroxfaturado", Acao::Tela, "TFormRelFatXFinanceiro"},
    {"formrellistaforn", Acao::Tela, "TFormRelListaForn"},
    {"formrelanuallavra", Acao::Tela, "TFormRelAnualLavra"},
    {"formvalidaquery", Acao::Tela, "TFormValidaQuery"},
    {"formbckup", Acao::Tela, "TFormBckUp"},
    {"formconf", Acao::Tela, "TFormConf"},
    {"formusr", Acao::Tela, "TFormUsr"},
    {"formusu", Acao::Tela, "TFormUsr"},
    {"formproserv", Acao::Tela, "TFormProServ"},
    {"formcat", Acao::Tela, "TFormCat"},
    {"formdepp", Acao::Tela, "TFormDepP"},
    {"formscat", Acao::Tela, "TFormSCat"},
    {"formsecp", Acao::Tela, "TFormSecP"},
    {"formapp", Acao::Tela, "TFormApp"},
    {"formmarca", Acao::Tela, "TFormMarcas"},
    {"boletolaser", Acao::Item, "venfatimprbolLaser"},
    {"nfe", Acao::Item, "VenFatNFE"},
    {"exportcontabil", Acao::Item, "contexport"},
    {"sarvel", Acao::Item, "venexportasarvel"},
    {"formadmcarteira", Acao::Item, "comadmcarteira"},
    {"formadmprospect", Acao::Item, "apoio_adm_prospect"},
    {"formagrup", Acao::Item, "coproagrup"},
    {"formanttit", Acao::Item, "fincranttit"},
    {"formarea_venda", Acao::Item, "venav"},
    {"formbaipag", Acao::Item, "finnbaipg"},
    {"formbairec", Acao::Item, "finnbairc"},
    {"formbalanco_gerencial", Acao::Item, "finnbg"},
    {"formcanal_atendimento", Acao::Item, "apoio_canal_atendimento"},
    {"formcancnf", Acao::Item, "venfatcancnf"},
    {"formcarnf", Acao::Item, "vencarcarnotas"},
    {"formcesta", Acao::Item, "coprocesta"},
    {"formcliente_grupo", Acao::Item, "vencg"},
    {"formconta", Acao::Item, "fincontas"},
    {"formcontrcob", Acao::Item, "FinContrCob"},
    {"formcrce", Acao::Item, "comcomisaoprod"},
    {"formcrtc", Acao::Item, "comcomissaoTC"},
    {"formctrltranspnf", Acao::Item, "venfatctrltranspnf"},
    {"frmconfrontofiscal", Acao::Item, "utilconfrontofiscal"},
    {"formdepcustdescdoc", Acao::Item, "finndepcustdescdoc"},
    {"formdevdoc", Acao::Item, "finnrecdevdoc"},
    {"formdevforncar", Acao::Item, "codevforncar"},
    {"formdevnf", Acao::Item, "vendevnf"},
    {"formdivpv", Acao::Item, "vencardiv"},
    {"formdivped", Acao::Item, "vencardiv"},
    {"formecartapr", Acao::Item, "finncarprorrog"},
    {"formecf", Acao::Item, "VenPedECF"},
    {"formef", Acao::Item, "finnrecefCar"},
    {"formefbl", Acao::Item, "finnrecefBalcao"},
    {"formestcancnf", Acao::Item, "VenFatEstCanNF"},
    {"formestfechcx", Acao::Item, "finncxestornofech"},
    {"formestornocaixa", Acao::Item, "finncxestorno"},
    {"formestped", Acao::Item, "venpedvoltarpedidos"},
    {"formestprotesto", Acao::Item, "FinRecEstprotesto"},
    {"formfat", Acao::Item, "venfatfat"},
    {"formfatped", Acao::Item, "venfatfatPed"},
    {"formforn", Acao::Item, "coforfor"},
    {"formimprdp", Acao::Item, "venfatimprdp"},
    {"formimprmapanf", Acao::Item, "I1"},
    {"formimprnf", Acao::Item, "venfatimprnf"},
    {"formreimprnf", Acao::Item, "venfatreimprnf"},
    {"formimprnfrav", Acao::Item, "venfatimprnf"},
    {"formimprpromissoria", Acao::Item, "venfatimprNpromissoria"},
    {"formlfpiscofins", Acao::Item, "contlfpiscofins"},
    {"formlfreginvcredito", Acao::Item, "contlfreginvcred"},
    {"formlfregitem", Acao::Item, "contlfregsaiItem"},
    {"formlfregsaicpf", Acao::Item, "contlfregsaicpf"},
    {"formlivro_eletronico", Acao::Item, "contLivroEletronico"},
    {"formmanvol", Acao::Item, "venfatctrlvolumes"},
    {"formmetavendedorapoio", Acao::Item, "ApoioMetaVen"},
    {"formmnqtdediverg", Acao::Item, "ManutenodeQuantidadeDivergente1"},
    {"formmot", Acao::Item, "venmot"},
    {"formnf", Acao::Item, "confnf"},
    {"formnfdev", Acao::Item, "codevfor"},
    {"formnfmf", Acao::Item, "confmf"},
    {"formpagdoc", Acao::Item, "finpagdocterceiros"},
    {"formnfpedcompra", Acao::Item, "ComPedEntPedCompra"},
    {"formprotesta", Acao::Item, "finrecprotesto"},
    {"formpvaprov", Acao::Item, "venaprov"},
    {"formpvtl", Acao::Item, "venpvpvoa"},
    {"formpvtlpassivo", Acao::Item, "venpvpvop"},
    {"formpvvarejo", Acao::Item, "venpedvarejo"},
    {"formreapdoc", Acao::Item, "finnreapdoc"},
    {"formsup", Acao::Item, "VenSup"},
    {"formtdvch", Acao::Item, "finntdvch"},
    {"formtdvnf", Acao::Item, "ventdvnf"},
    {"formtmex", Acao::Item, "cadtmex"},
    {"formvinscr", Acao::Item, "contvinscr"},
    {"frmalterarsenha", Acao::Item, "acealtsenha"},
    {"frmcancheque", Acao::Item, "fincpcancpagcheque"},
    {"frmcentro_custo", Acao::Item, "fin_centro_custos"},
    {"frmcfrete_ent", Acao::Item, "fincfrete_ent"},
    {"frmcfrete_sai", Acao::Item, "fincfrete_sai"},
    {"frmconfgetiq", Acao::Item, "caconfetiq"},
    {"frmconsultanf", Acao::Item, "utilconsultaNF"},
    {"frmcontagemest", Acao::Item, "utilcontagemest"},
    {"frmcota_venda", Acao::Item, "vencotasvenda"},
    {"frmctrlcontagemest", Acao::Item, "utilctrlcontagemest"},
    {"frmctrllote", Acao::Item, "venCtrlLote"},
    {"formlote", Acao::Item, "ComEnLote"},
    {"frmexportcart", Acao::Item, "comexportcart"},
    {"frmextrmovcx", Acao::Item, "FinMvCxExtMvCx"},
    {"frmlfapvencpf", Acao::Item, "contrvencpf"},
    {"frmmaladireta", Acao::Item, "commaladireta"},
    {"frmmanvisitas", Acao::Item, "ApoioManVisitas"},
    {"frmmetacli", Acao::Item, "commetascli"},
    {"frmmetarca", Acao::Item, "commetasrca"},
    {"frmpagcheque", Acao::Item, "finpagcheque"},
    {"frmqtdepv", Acao::Item, "venpvqtdepv"},
    {"frmreagvisitas", Acao::Item, "apoioReagVisitas"},
    {"frmrelbol", Acao::Item, "venfatlistbol"},
    {"frmrelclicomppro", Acao::Item, "relclicomppro"},
    {"frmrelcliqtdeanimais", Acao::Item, "relcliqtdeanimais"},
    {"frmrelest", Acao::Item, "relrelEst"},
    {"frmrelestpreco", Acao::Item, "relEst"},
    {"frmrelprecmedio", Acao::Item, "relprecmedio"},
    {"frmrelrefcli", Acao::Item, "VenCliRelRef"},
    {"frmrelvencpf", Acao::Item, "relvendaCPF"},
    {"frmsugcad", Acao::Item, "ComProSugCad"},
    {"frmvendasrca", Acao::Item, "venvendasrca"},
    {"tribprodutos", Acao::Item, "tribinv1"},
    {"webtavrin", Acao::Item, "relwsync"},
    {"formpvadmin", Acao::Item, "VenPedpvAdmin"},
    {"formvenacumulada", Acao::Item, "relvenacu"},
    {"formrelfechcarga", Acao::Item, "RelRelFechCarga"},
    {"formbaivale", Acao::Item, "finrecvalebai"},
    {"formrendocvale", Acao::Item, "FinCRManValeRen"},
    {"frmrelnfi", Acao::Item, "RelRelNfi"},
    {"formtrocaitem", Acao::Item, "VenCarTroca"},
    {"formnfprod", Acao::Item, "CompEntrNfProd"},
    {"formicustoprod", Acao::Item, "ProdICP"},
    {"formcomppro", Acao::Item, "ProdCompPro"},
    {"formop", Acao::Item, "ProdOP"},
    {"formdemcontas", Acao::Item, "FinDemContas"},
    {"formnfep", Acao::Item, "ProdNFEP"},
    {"formbordero", Acao::Item, "FinCRBordDoc"},
    {"formprosoft", Acao::Item, "UtiProsoft"},
    {"formreltotalvencpf", Acao::Item, "RelReltotalVenCpf"},
    {"formvlnscr", Acao::Item, "UtiVIncr"},
    {"formlfrea", Acao::Item, "contlfrea"},
    {"formimportaecf", Acao::Item, "contImportarECF"},
    {"formlancconfcega", Acao::Item, "RelLancConfCega"},
    {"formconfcega", Acao::Item, "RelAnaConfCega"},
    {"formestant", Acao::Item, "FinEstAnt"},
    {"frmcxvarejo", Acao::Item, "fincxvarejo"},
    {"formconpv", Acao::Item, "VenPedConPv"},
    {"formestcustcheque", Acao::Item, "Finestcustche"},
    {"formgtentr", Acao::Item, "CadGtEntr"},
    {"formatuprecped", Acao::Item, "vendaAtu"},
    {"formconsultapvcar", Acao::Item, "consultapvcar"},
    {"formdistr", Acao::Item, "comFornDistri"},
    {"formretnfcar", Acao::Item, "VenCarRetNfCar"},
    {"formzezuri", Acao::Item, "UtiZezuri"},
    {"formmaqecf", Acao::Item, "VenPedMaqECF"},
    {"formfam", Acao::Item, "ComProFam"},
    {"formbrinde", Acao::Item, "ComerBrinde"},
    {"formmensagem", Acao::Item, "UtilMensagem"},
    {"formcancelarcupom", Acao::Item, "VenPedCancECF"},
    {"formpopro", Acao::Item, "ComPoPro"},
    {"formimprmapacoleta", Acao::Item, "venCarMapaColeta"},
    {"formtabpreco", Acao::Item, "VenLpTabPreco"},
    {"formfluxocaixa", Acao::Item, "RelFluxoCaixa"},
    {"formimpretiq", Acao::Item, "ComProdImprEtiq"},
    {"formlayetiqzebra", Acao::Item, "CadLayEtiqZebra"},
    {"formtiposervico", Acao::Item, "FrotasTServ"},
    {"formservico", Acao::Item, "FrotasLancServ"},
    {"formmannf", Acao::Item, "ComEntManNF"},
    {"formcprelfin", Acao::Item, "FinCPRel"},
    {"formadmpro", Acao::Item, "ComProAdminPro"},
    {"formecfutil", Acao::Item, "VenPedECFUtil"},
    {"formconsultaop", Acao::Item, "ProdConsultaOP"},
    {"formpreco", Acao::Item, "copreco"},
    {"formpromocao", Acao::Item, "ComPromocao"},
    {"formpvbalcao", Acao::Item, "venpvbalcao"},
    {"formcaixabalcao", Acao::Item, "finreccaixabalcao"},
    {"formcaixabalcaotef", Acao::Item, "finreccaixabalcaotef"},
    {"formconfirmseppv", Acao::Item, "venfatconfirmseppv"},
    {"formimportpc", Acao::Item, "utilimportpc"},
    {"formregtrib", Acao::Item, "caregtrib"},
    {"formcestaprop", Acao::Item, "coprocestaprop"},
    {"formcestapropaprov", Acao::Item, "vencestapropaprov"},
    {"formcestaop", Acao::Item, "vencestaop"},
    {"formcestaep", Acao::Item, "vencestaep"},
    {"formpvcb", Acao::Item, "venpvcb"},
    {"formcarpv", Acao::Item, "vencarpv"},
    {"formncm", Acao::Item, "cancm"},
    {"formcestaopalt", Acao::Item, "venpvtrocaitem"},
    {"formhoneywell", Acao::Item, "venhoneywell"},
    {"formmannfsai", Acao::Item, "ManutenoNotaFiscaldeSada1"},
    {"formentrlote", Acao::Item, "ComEntrLote"},
    {"formrecgercart", Acao::Item, "GerDocConPagar"},
    {"formsped", Acao::Programa, "kelvora-sped"},
    {"formspedpiscofins", Acao::Programa, "kelvora-sped-piscofins"},
    {"formrobonfe", Acao::Programa, "kelvora-servidor-sefaz"},
    {"formservidorsefaz", Acao::Programa, "kelvora-servidor-sefaz"},
    {"formdoce", Acao::Programa, "kelvora-doce"},
    {"formcomodequip", Acao::Programa, "kelvora-comodato"},
    {"formcomodcontrato", Acao::Programa, "kelvora-comodato-contrato"},
    {"formpro", Acao::ProgramaUnico, "kelvora-produto"},
    {"nfe40", Acao::ProgramaUnico, "kelvora-nfe"},
    {"nfce40", Acao::ProgramaUnico, "kelvora-nfce"},
    {"nfse40", Acao::ProgramaUnico, "kelvora-nfse"},
    {"nfsex", Acao::ProgramaUnico, "kelvora-nfsex"},
    {"mdfe", Acao::ProgramaUnico, "kelvora-mdfe"},
    {"cte", Acao::ProgramaUnico, "kelvora-cte"},
    {"lancvale", Acao::ProgramaUnico, "kelvora-vale"},
    {"brelto", Acao::ProgramaUnico, "kelvora-pagamentos"},
    {"sicredi", Acao::ProgramaUnico, "kelvora-banco-sicredi"},
    {"sicoob", Acao::ProgramaUnico, "kelvora-banco-sicoob"},
    {"banrisul", Acao::ProgramaUnico, "kelvora-banco-banrisul"},
    {"bradesco", Acao::ProgramaUnico, "kelvora-banco-bradesco"},
    {"brasil", Acao::ProgramaUnico, "kelvora-banco-brasil"},
    {"itau", Acao::ProgramaUnico, "kelvora-banco-itau"},
    {"safra", Acao::ProgramaUnico, "kelvora-banco-safra"},
    {"caixa", Acao::ProgramaUnico, "kelvora-banco-caixa"},
    {"santander", Acao::ProgramaUnico, "kelvora-banco-santander"},
    {"brb", Acao::ProgramaUnico, "kelvora-banco-brb"},
    {"exportarpdv", Acao::ProgramaUnico, "kelvora-exporta-pdv"},
    {"conciliacaobancaria", Acao::ProgramaUnico, "kelvora-conciliacao-bancaria"},
    {"mapacegoconsolidado", Acao::ProgramaUnico, "kelvora-mapa-cego"},
    {"fluxocaixa", Acao::ProgramaUnico, "kelvora-fluxo-caixa"},
    {"atualizakelvora", Acao::ProgramaUnico, "kelvora-atualizador"},
    {"negociacaodoc", Acao::ProgramaUnico, "kelvora-negociacao"},
    {"exportarzezuri", Acao::ProgramaUnico, "kelvora-zezuri"},
    {"contpag", Acao::ProgramaUnico, "kelvora-contas-pagar"},
    {"contrec", Acao::ProgramaUnico, "kelvora-contas-receber"},
    {"reguacob", Acao::ProgramaUnico, "kelvora-regua-cobranca"},
    {"posicaoestoque", Acao::ProgramaUnico, "kelvora-posicao-estoque"},
    {"fatagrupado", Acao::ProgramaUnico, "kelvora-faturamento-agrupado"},
    {"proenderecamento", Acao::ProgramaUnico, "kelvora-enderecamento"},
    {"proenderecamentorel", Acao::ProgramaUnico, "kelvora-enderecamento-relatorio"},
    {"clilicensavencimentorel", Acao::ProgramaUnico, "kelvora-licencas-clientes"},
    {"integraquenor", Acao::ProgramaUnico, "kelvora-integra-quenor"},
    {"integramtrix", Acao::ProgramaUnico, "kelvora-integra-mtrix"},
};

// Linear search over the whole table, where the first match wins. The key is compared exactly as
// given, so lower-casing is the caller's job. An empty key, or one absent from the table, gives
// nullptr. The returned pointer addresses the static table itself, never a copy.
const LinhaPrincipal *procuraRotinaPrincipal(const QString &chave)
{
    // Converted once, so each row costs only a byte comparison against a NUL-terminated literal
    // instead of building a QString per row.
    const QByteArray nome = chave.toUtf8();
    for (const LinhaPrincipal &linha : kTabelaPrincipal)
        if (nome == linha.chave)
            return &linha;
    // Callers read null as "not in the main table" and fall through to their own default.
    return nullptr;
}

} // namespace

namespace kv {

// Default-constructed, so it tests false until some other part of the program assigns it.
// AbreRelatorioPersonalizado checks it anew on every call, so it can be set or replaced at any
// time before a report is opened.
std::function<void(int, const QString &, const QString &)> AbreRelatorioHook;

// Builds a fresh list on each call, converting every row's key and target from UTF-8. The caller
// gets its own copy, and editing that copy does not change dispatch.
QList<RotinaDespacho> TabelaPrincipalRotinas()
{
    QList<RotinaDespacho> lista;
    for (const LinhaPrincipal &linha : kTabelaPrincipal)
        lista.append({QString::fromUtf8(linha.chave), linha.acao, QString::fromUtf8(linha.alvo)});
    return lista;
}

// Lower-cases the key itself, so "NFE40" and "nfe40" give the same file. Screen rows, classic-menu
// rows and keys absent from the main table give an empty string; the Orvane and Ulverin stages are
// not consulted. Example: "formsped" is a Programa row and yields its target, while "formcli" is a
// Tela row and yields empty.
QString ProgramaDaRotina(const QString &rotina)
{
    // The lowering mirrors AbrirRotina, so both functions agree on which row a key names.
    const LinhaPrincipal *linha = procuraRotinaPrincipal(rotina.toLower());
    // Both program kinds count; this check is the only thing that separates a program key from any
    // other hit.
    if (!linha || (linha->acao != Acao::Programa && linha->acao != Acao::ProgramaUnico))
        return QString();
    return QString::fromUtf8(linha->alvo);
}

} // namespace kv

// The order of resolution is fixed: main table, AbrirRotinaOrvane, AbrirRotinaUlverin, then custom
// reports. A key present in the main table therefore shadows the same key in every later stage, so
// a custom report whose menu key equals a built-in key is never reached from here. The key is
// lowered once, and that same lowered text is handed to every later stage.
bool AbrirRotina(const QString &rotina)
{
    const QString chave = rotina.toLower();
    // A hit ends resolution at once; the later stages are not consulted, even if the action shows
    // nothing.
    if (const LinhaPrincipal *linha = procuraRotinaPrincipal(chave)) {
        // Converted before the switch so every branch receives the same QString target; the key
        // itself is not forwarded to any of them.
        const QString alvo = QString::fromUtf8(linha->alvo);
        switch (linha->acao) {
        case Acao::Tela:
            // For example, "formcli" hands the class name "TFormCli" to MostraTela.
            kv::MostraTela(alvo);
            break;
        case Acao::Item:
            // The item name is passed unchanged, e.g. "venfatfat" for the key "formfat".
            kv::ExecutaItemMenuClassico(alvo);
            break;
        case Acao::Programa:
            ExecutaPrograma(alvo);
            break;
        case Acao::ProgramaUnico:
            kv::ExecutaProgramaUnico(alvo);
            break;
        }
        // A hit always returns true here, so AbreRotinaMenu logs the access and rebuilds the
        // history for every key this table knows, whether or not the target actually came up.
        return true;
    }
    // A true from a later stage ends the search, so at most one stage acts for any key.
    if (AbrirRotinaOrvane(chave))
        return true;
    if (AbrirRotinaUlverin(chave))
        return true;
    // Last resort: its result is the final answer, so an unknown key with no linked report yields
    // false and nothing is shown.
    return AbreRelatorioPersonalizado(chave);
}

// Looks up the report linked to the key through the menurel join and opens it. The key is bound as
// parameter :0 exactly as passed; this function does no case change of its own.
bool AbreRelatorioPersonalizado(const QString &rotina)
{
    const QVariantList relatorio =
        RetornaValor(QStringLiteral("select relatoriocod,relatoriodes from relatorio join menurel on "
                                    "menurelatoriocod = relatoriocod and menuform = :0"),
                     rotina)
            .toList();
    // Reading by index guards the empty case: QList::value returns a default QVariant past the
    // end, and its toInt is 0. So no linked report, a null code and a non-numeric code all land in
    // the test below.
    const int codigo = relatorio.value(0).toInt();
    // Zero and negative codes both count as "no report": no hook runs and nothing is shown.
    if (codigo <= 0)
        return false;
    // With a hook installed, the hook receives the report code, the key and the description at
    // index 1 (empty when absent) and decides what to show.
    if (kv::AbreRelatorioHook)
        kv::AbreRelatorioHook(codigo, rotina, relatorio.value(1).toString());
    else
        kv::MostraTela(QStringLiteral("TFormFiltroJasperArquivo"));
    // Returned even when there is no hook and only the fallback filter screen class is shown, so a
    // linked report always counts as found.
    return true;
}
