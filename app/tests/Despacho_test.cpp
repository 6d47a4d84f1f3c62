// Every routine key the menus and the dispatch tables know leads somewhere:
// a screen of the catalogue, an item of the classic menu or a program. The
// keys whose screen no subsystem has registered yet are listed, so that the
// progress of the system is visible in the test's output.

#include "app/RegistroSubsistemas.h"
#include "core/ConexoesRelatorio.h"
#include "core/GanchosFaturamento.h"
#include "dfe/core/ConversaoDFe.h"
#include "invoicing/run/TDMFaturamento.h"
#include "printing/RegistroImpressao.h"
#include "registers/TDMVen.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TDMPVBuscaPro.h"
#include "sales/orders/TDMPVRel.h"
#include "sales/orders/pv/TFormPV.h"
#include "shell/AbrirRotina.h"
#include "shell/Inicializacao.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "shell/TabelasDespacho.h"

#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The screen a key shows in the end, through its item when it has one;
// empty for programs and handlers that open no screen.
QString telaDaChave(const kv::RotinaDespacho &r)
{
    // A Tela routine names its screen directly in alvo, so that value is returned without any
    // lookup.
    if (r.acao == kv::AcaoRotina::Tela)
        return r.alvo;
    // An Item routine names a classic menu item, so the screen comes from the first item whose
    // nome equals alvo. If no item matches, the loop ends and control falls through to the empty
    // result below.
    if (r.acao == kv::AcaoRotina::Item)
        for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
            if (item.nome == r.alvo)
                return item.tela;
    // Programs, single programs and items without a match all reach here. Callers treat the empty
    // string as "no screen to check" and skip the key.
    return QString();
}

// This check is structural only: it asks whether every target exists in the catalogue, the classic
// menu or as a non-empty program name. It does not register subsystems, so it does not depend on
// which screens have actually been built.
TEST(Despacho, EveryKeyOfTheTablesLeadsToAKnownTarget)
{
    // The catalogue of known screen names is fetched once. Every Tela target, every extra key's
    // screen and every classic item's screen below is checked against this same list with
    // contains.
    const QStringList telas = kv::TelasConhecidas();
    // This set collects the main table's keys as they are seen. It catches duplicates within the
    // table and is reused later to confirm that the extra key lists never overlap the main table.
    QSet<QString> chaves;
    // Each row of the main table is checked in turn. A failure is reported per row with the key in
    // the message, and the loop keeps going, so one run shows every bad row.
    for (const kv::RotinaDespacho &r : kv::TabelaPrincipalRotinas()) {
        // The key is checked against the set before it is inserted. The first occurrence passes; a
        // second occurrence of the same key fails here and names the key.
        EXPECT_FALSE(chaves.contains(r.chave)) << r.chave.toStdString() << " twice in the main table";
        chaves.insert(r.chave);
        // Keys must already be lowercase, because comparing the key with its toLower() form only
        // passes for lowercase text. For example, a key written "FormCli" would be compared with
        // "formcli" and fail.
        EXPECT_EQ(r.chave, r.chave.toLower());
        // The switch covers all four actions without a default. For Programa and ProgramaUnico
        // only a non-empty target is required, since there is no catalogue of programs here to
        // check them against.
        switch (r.acao) {
        case kv::AcaoRotina::Tela:
            // A Tela target must be one of the known screens. The message shows the pair as "key
            // -> screen".
            EXPECT_TRUE(telas.contains(r.alvo)) << r.chave.toStdString() << " -> " << r.alvo.toStdString();
            break;
        case kv::AcaoRotina::Item:
            // An Item target must exist in the classic menu. Whether that item has a screen of its
            // own is checked separately by the loop over classic items further down.
            EXPECT_TRUE(kv::ExisteItemMenuClassico(r.alvo)) << r.chave.toStdString() << " -> " << r.alvo.toStdString();
            break;
        case kv::AcaoRotina::Programa:
        case kv::AcaoRotina::ProgramaUnico:
            // A program target is only required to be non-empty. Its name is not resolved against
            // anything.
            EXPECT_FALSE(r.alvo.isEmpty()) << r.chave.toStdString();
            break;
        }
    }
    // Because duplicates collapse in the set, this counts distinct keys. Adding a row with a new
    // key therefore means raising the expected count to 409, while a duplicated row leaves the
    // count unchanged but fails the check above.
    EXPECT_EQ(chaves.size(), 408);
    // The two extra key lists are joined with QStringList's + operator and checked together. None
    // of these keys may also be answered by the main table.
    for (const QString &chave : kv::ChavesOrvane() + kv::ChavesUlverin()) {
        EXPECT_FALSE(chaves.contains(chave)) << chave.toStdString() << " is answered by the main table";
        // TelaDaRotinaExtra gives the screen for an extra key. An empty result means the key opens
        // no screen, so only non-empty results are checked against the catalogue.
        const QString tela = kv::TelaDaRotinaExtra(chave);
        if (!tela.isEmpty())
            EXPECT_TRUE(telas.contains(tela)) << chave.toStdString() << " -> " << tela.toStdString();
    }
    // Classic menu items without a screen are skipped. Any item that names a screen must name one
    // that is in the catalogue.
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (!item.tela.isEmpty())
            EXPECT_TRUE(telas.contains(item.tela)) << item.nome.toStdString() << " -> " << item.tela.toStdString();
}

// Only the screens listed below, plus the few named explicitly afterwards, make this test fail.
// Every other unregistered screen is merely printed and counted, so the output shows how much
// remains.
TEST(Despacho, ListsTheKeysWhoseScreenIsNotBuiltYet)
{
    // The screen registry is cleared before registering. This way the result reflects only what
    // RegistraSubsistemas registers now, and nothing left behind by another test counts.
    kv::LimpaRegistroTelas();
    // Registering every subsystem fills the screen registry that TelaRegistrada consults below.
    kv::RegistraSubsistemas();

    // Each entry in this list takes the form "key (Screen)". The expectations below compare whole
    // strings in exactly this format.
    QStringList faltando;
    // This counts every key that resolves to a screen, registered or not. It is the denominator
    // printed in the summary line.
    int comTela = 0;
    // The lambda captures faltando and comTela by reference. Keys with an empty screen are ignored
    // and not counted. Otherwise the count rises, and an unregistered screen is recorded; for
    // example, key "formcli" with screen "TFormCli" would add "formcli (TFormCli)".
    auto confere = [&](const QString &chave, const QString &tela) {
        // An empty screen means a program or a handler that opens nothing. Such keys are left out
        // of both the count and the list.
        if (tela.isEmpty())
            return;
        ++comTela;
        // Only whether the screen's class name is registered matters here, not whether the key
        // itself is registered.
        if (!kv::TelaRegistrada(tela))
            faltando << chave + QStringLiteral(" (") + tela + QLatin1Char(')');
    };
    // Main table rows go through telaDaChave, so Item rows are judged by their menu item's screen
    // rather than by the item's name.
    for (const kv::RotinaDespacho &r : kv::TabelaPrincipalRotinas())
        confere(r.chave, telaDaChave(r));
    // The extra keys use their own screen lookup. They feed the same counter and the same list as
    // the main table.
    for (const QString &chave : kv::ChavesOrvane() + kv::ChavesUlverin())
        confere(chave, kv::TelaDaRotinaExtra(chave));

    // The summary line reads "N of M", where N is the number of unregistered screens and M is the
    // number of keys that have a screen at all.
    std::cout << "Routine keys whose screen is not built yet: " << faltando.size() << " of " << comTela << "\n";
    for (const QString &f : faltando)
        std::cout << "  " << f.toStdString() << "\n";
    ::testing::Test::RecordProperty("keys_without_screen", int(faltando.size()));
    // The screens the shell builds itself are registered.
    EXPECT_FALSE(faltando.contains(QStringLiteral("formmensagem (TFormMensagem)")));
    // This is the second of the two screens that the shell registers on its own, checked in the
    // same "key (Screen)" form as the first.
    EXPECT_FALSE(faltando.contains(QStringLiteral("frmalterarsenha (TFrmAlterarSenha)")));
    // One screen per line, so that additions merge cleanly.
    for (const char *construida : {
             "formdepp (TFormDepP)",
             "formsecp (TFormSecP)",
             "formcat (TFormCat)",
             "formscat (TFormSCat)",
             "formmarca (TFormMarcas)",
             "formunidade (TFormUnidade)",
             "formagrup (TFormAgrup)",
             "formfam (TFormFam)",
             "formlote (TFormLote)",
             "formvalidaquery (TFormValidaQuery)",
             "formbenf (TFormBenf)",
             "formestgt (TFormEstGT)",
             "formgt (TFormGT)",
             "formtrib (TFormTrib)",
             "formtribpro (TFormTribPro)",
             "formcadcst (TFormCadCst)",
             "formgtentr (TFormGtEntr)",
             "formtribentr (TFormTribEntrada)",
             "formtribtransf (TFormTribEmpTransf)",
             "formbenef (TFormBenef)",
             "formtribbenef (TFormTribBenef)",
             "formnfcce (TFormNFCCe)",
             "formnfcceserv (TFormNFCCeServ)",
             "formnf (TFormNF)",
             "formnfprod (TFormNFProd)",
             "formnfentradaaguaenergiagas (TFormNFEntradaAguaEnergiaGas)",
             "formpedcompra (TFormPedCompra)",
             "formnfpedcompra (TFormNFPedCompra)",
             "formnfimport (TFormNFImportacao)",
             "formpropimportacao (TFormPropImportacao)",
             "formconsultapc (TFormConsultaPC)",
             "formentrcega (TFormEntrCega)",
             "formatuentr (TFormAtuEntr)",
             "frmcfrete_ent (TFrmCFrete)",
             "frmcfrete_sai (TFrmCFrete)",
             "formconsultacfrete (TFormConsultaCFrete)",
             "formdevforncar (TFormDevFornCar)",
             "formautrec (TFormAutRec)",
             "formentrlote (TFormEntrLote)",
             "formmannf (TFormManNFEnt)",
             "frmconfrontofiscal (TFrmConfrontoFiscal)",
             "formsintegra (TFormSintegra)",
             "formroi (TFormROI)",
             "formlivro_eletronico (TFormLivro_Eletronico)",
             "formzezuri (TFormAmbienteZezuri)",
             "formlflistacfop (TFormLFListaCFOP)",
             "formlfregitem (TFormLFRegItem)",
             "formlfrea (TFormLFREA)",
             "formlfreginvcredito (TFormLFRegInvCredito)",
             "formlistavalorressarc (TFormListaValorRessarc)",
             "formlfapicms (TFormLFApICMS)",
             "frmlfapvencpf (TFrmLFApVenCPF)",
             "formlfcredout (TFormLFCredOut)",
             "formlfregent (TFormLFRegEnt)",
             "formlfreginv (TFormLFRegInv)",
             "formlfregsaicpf (TFormLFRegSaiCPF)",
             "formrelfiscalicmsregsaida (TFormRelFiscalIcmsRegSaida)",
             "formlfpiscofins (TFormLFPISCOFINS)",
             "formprosoft (TFormProSoft)",
             "formimportpc (TFormImportPC)",
             "formcli (TFormCli)",
             "venclicli (TFormCli)",
             "formlp (TFormLP)",
             "formclp (TFormCLP)",
             "formllp (TFormLLP)",
             "formatupre (TFormAtuPre)",
             "formrellivropreco (TFormRelLivroPreco)",
             "formtabpreco (TFormTabPreco)",
             "formconsultapreco (TFormConsultaPreco)",
             "formdescqtde (TFormDescQtde)",
             "formconsultaprecoproduto (TFormConsultaPrecoProduto)",
             "formlistaprecoproduto (TFormListaPrecoProduto)",
             "formprecificacaolivro (TFormPrecificacaoLivro)",
             "formbckup (TFormBckUp)",
             "formusr (TFormUsr)",
             "formusu (TFormUsr)",
             "formconf (TFormConf)",
             "formproserv (TFormProServ)",
             "formforn (TFormForn)",
             "formrota (TFormRota)",
             "formpraca (TFormPrac)",
             "formban (TFormBan)",
             "formpcred (TFormPCred)",
             "formra (TFormRA)",
             "formreg (TFormReg)",
             "formarea_venda (TFormArea_Venda)",
             "formtdvnf (TFormTDVNF)",
             "formtdvch (TFormTDvCh)",
             "formestcustcheque (TFormEstCustCheque)",
             "formdepcustdescdoc (TFormCustCheque)",
             "formdevdoc (TFormDevDoc)",
             "formreapdoc (TFormReapDoc)",
             "formestant (TFormEstAnt)",
             "formtmex (TFormTmex)",
             "formprodutouve (TFormProdutoUVE)",
             "formprodutofpe (TFormProdutoFPE)",
             "formproduto (TFormProduto)",
             "formadmpro (TFormAdmProduto)",
             "formrelcrecebabertocob (TFormRelCRecebAbertoCob)",
             "formrelcrecebaberto (TFormRelCRecebAberto)",
             "formrelcrecebresumo (TFormRelCRecebResumo)",
             "formrelcrecebquitado (TFormRelCRecebQuitado)",
             "formrelcpagaberto (TFormRelCPagAberto)",
             "formrelcpagquitado (TFormRelCPagQuitado)",
             "formecartapr (TFormECartaPr)",
             "formcprelfin (TFormRelFin)",
             "formrelctesaida (TFormRelCTeSaida)",
             "formcte (TFormCTe)",
             "formrel (TFormCriacaoFiltrosJasper)",
             "formcfop (TFormCFOP)",
             "formncm (TFormNCM)",
             "formregtrib (TFormRegTrib)",
             "formcest (TFormCEST)",
             "formpais (TFormPais)",
             "formzona (TFormZona)",
             "formcliente_grupo (TFormCliente_Grupo)",
             "formmun (TFormMun)",
             "formuf (TFormUF)",
             "formpp (TFormPlpg)",
             "formloc (TFormLoc)",
             "formrep (TFormRep)",
             "formtipoforn (TFormTipoForn)",
             "formdistr (TFormDistr)",
             "formclipp (TFormCliPP)",
             "formrca (TFormRCA)",
             "formadmrca (TFormAdmRCA)",
             "frmvendasrca (TFrmVendasRCA)",
             "formrcamv (TFormRCAMv)",
             "formrcapro (TFormRCAPro)",
             "formdescpv (TFormDescPV)",
             "formautorizdescespecial (TFormAutorizDescEspecial)",
             "formrestrvenda (TFormRestrVenda)",
             "formconpv (TFormConsultaPV)",
             "formemp (TFormEmp)",
             "formfun (TFormFun)",
             "formmot (TFormMot)",
             "formsup (TFormSup)",
             "formprom (TFormProm)",
             "formdepe (TFormDepE)",
             "formsece (TFormSecE)",
             "formfunc (TFormFunc)",
             "formcbo (TFormCBO)",
             "formgce (TFormGCE)",
             "frmcentro_custo (TFrmCentro_Custo)",
             "formferiados (TFormCalendarioFeriado)",
             "frmqtdepv (TFrmQtdePV)",
             "formestped (TFormEstPed)",
             "formconfirmseppv (TFormConfirmSepPV)",
             "formmanvolumepedido (TFormManVolumePedido)",
             "formtransppedido (TFormTranspPedido)",
             "formcar (TFormCar)",
             "formfat (TFormFat)",
             "formfatped (TFormFatPed)",
             "frmconsultanf (TFormConsultaNF)",
             "formvenacumulada (TFormVenAcumulada)",
             "formimprnf (TFormImprNF)",
             "formreimprnf (TFormImprNF)",
             "formimprrascnf (TFormImprRascNF)",
             "formimprrom (TFormImprRom)",
             "formrelfatdia (TFormRelFatDia)",
             "formoutrasnfes (TFormOutrasNFEs)",
             "formvendfut (TFormVendFut)",
             "formdevnf (TFormDevNF)",
             "formnfdev (TFormNFDev)",
             "formcomplicms (TFormComplICMS)",
             "formcarnf (TFormCarNf)",
             "formmapped (TFormMapPed)",
             "formremapped (TFormMapPed)",
             "formconsultapvcar (TFormConsultaPVCar)",
             "formctrltranspnf (TFormCtrlTranspNF)",
             "formtrocaitem (TFormTrocaItem)",
             "formatuprecped (TFormAtuPrecPed)",
             "formpromocao (TFormPromocao)",
             "formpvaprov (TFormPVAprov)",
             "formpvvarejo (TFormPVvarejo)",
             "formpvbalcao (TFormPVBalcao)",
             "frmapoio (TFrmApoio)",
             "formcesta (TFormCesta)",
             "formcestaprop (TFormCestaProp)",
             "formcestaop (TFormCestaOP)",
             "formcestaep (TFormCestaEP)",
             "formcestapropaprov (TFormCestaPropAprov)",
             "formcestaopalt (TFormCestaTroca)",
             "formpvcb (TFormPVCB)",
             "formsugestao_preco (TFormSugestao_Preco)",
             "formatucreal (TFormAtuCReal)",
             "formatualcusto (TFormAtualCusto)",
             "formajustecusto (TFormAjusteCusto)",
             "formbrinde (TFormBrinde)",
             "formvinscr (TFormVInscr)",
             "formvlnscr (TFormVInscr)",
             "formpvtl (TFormPV)",
             "formpvtlpassivo (TFormPV)",
             "formpvadmin (TFormPV)",
             "formadmcarteira (TFormAdmCarteira)",
             "formpreco (TFormPreco)",
             "formopnf (TFormOpNF)",
             "formel (TFormEL)",
             "formcancnf (TFormCancNF)",
             "formestcancnf (TFormEstCancNF)",
             "formpvserv (TFormPVServ)",
             "formmannfsai (TFormManNFSai)",
             "formmanvol (TFormManVol)",
             "formnfmf (TFormNFMF)",
             "formcx (TFormCx)",
             "formtcxmv (TFormTCxMV)",
             "formestornocaixa (TFormEstornoCaixa)",
             "formlanccx (TFormLancCXMV)",
             "formfechcx (TFormFechCX)",
             "formestfechcx (TFormEstFechCX)",
             "formconfconta (TFormConfConta)",
             "formfolhapagamento (TFormFolhaPagamento)",
             "formfolhapagcompleta (TFormFolhaPagamentoCompleta)",
             "formconta (TFormConta)",
             "formfluxocaixa (TFormFluxoCaixa)",
             "formdemcontas (TFormDemContas)",
             "formbalanco_gerencial (TFormBalanco_Gerencial)",
             "formcprpag (TFormCPRPag)",
             "formcpagaprov (TFormCpagAprov)",
             "formacertocx (TFormAcertoCX)",
             "frmextrmovcx (TFrmExtrMovCx)",
             "frmpagcheque (TFrmPagCheque)",
             "frmcancheque (TFrmCanCheque)",
             "formtransf (TFormTransfCaixa)",
             "frmcxvarejo (TFrmCxVarejo)",
             "formcreceb (TFormCReceb)",
             "frmctrlcontagemest (TFrmCtrlContagemEst)",
             "frmcontagemest (TFrmContagemEst)",
             "formhoneywell (TFormHoneyWell)",
             "formmnqtdediverg (TFormMnQtdeDiverg)",
             "formavarias (TFormAvarias)",
             "formtc (TFormTC)",
             "frmboleto (TFormBoleto)",
             "formtb (TFormTB)",
             "formtbon (TFormTBon)",
             "formgc (TFormGrupo_Conta)",
             "formgrupo_conta (TFormGrupo_Conta)",
             "formgrupo_princ (TFormGrupo_Conta)",
             "formmeta (TFormMeta)",
             "frmrelmetafat (TFormMeta)",
             "formmetaatac (TFormMetaAtac)",
             "frmmetacli (TFrmMetaCLI)",
             "frmmetarca (TFrmMetaRCA)",
             "formmetavendedorapoio (TFormMetaVendedorApoio)",
             "frmcota_venda (TFrmCota_Venda)",
             "frmmanvisitas (TFrmManVisitas)",
             "frmreagvisitas (TFrmReagVisitas)",
             "formadmprospect (TFormAdmProspect)",
             "formcamp (TFormCamp)",
             "formcanal_atendimento (TFormCanal_Atendimento)",
             "formfa (TFormFichaAtendimento)",
             "formicustoprod (TFormICustoPro)",
             "formcomppro (TFormCompPro)",
             "formop (TFormOP)",
             "formnfep (TFormNFEP)",
             "formconsultaop (TFormConsultaOP)",
             "formrelordprodcbconsolidado (TFormRelOrdProdCBConsolidado)",
             "formajusteest (TFormAjusteEst)",
             "formproconvert (TFormProConvert)",
             "formmanestpend (TFormManEstPend)",
             "formdesagregacao (TFormDesagregacao)",
             "formlistpro (TFormListPro)",
             "frmctrllote (TFrmCtrlLote)",
             "formtransestoque (TFormTransfEstoque)",
             "formef (TFormEf)",
             "formefbl (TFormEf)",
             "formvei (TFormVeiculos)",
             "formportaria (TFormPortaria)",
             "formconferente (TFormConferente)",
             "formservicodeportaria (TFormServicoDePortaria)",
             "formportariaocorr (TFormPortariaOcorr)",
             "formlancconfcega (TFormLancConfCega)",
             "formconfcega (TFormConfCega)",
             "formtiposervico (TFormTipoServico)",
             "formservico (TFormServico)",
             "formbaiestrec (TFormBaiEstCR)",
             "fin_estbairc (TFormBaiEst)",
             "fin_estbaicp (TFormBaiEst)",
             "formbairec (TFormBaiRC)",
             "formbaipag (TFormBaiRC)",
             "formrendocrec (TFormRenDocCReceb)",
             "formbaiestpag (TFormBaiEstCP)",
             "formpagdoc (TFormPagDoc)",
             "formrendocpag (TFormRenDocCPag)",
             "formcprrec (TFormCPRRec)",
             "formce (TFormCE)",
             "formcr (TFormCR)",
             "formcrce (TFormCRCE)",
             "formcrtc (TFormCRTC)",
             "formrecalccom (TFormReCalcCom)",
             "formrelcomissao (TFormRelComissao)",
             "formcategfrota (TFormCategFrota)",
             "formcomissregiao (TFormComissRegiao)",
             "formcomissviagem (TFormComissViagem)",
             "formrelcomissaoviag (TFormRelComissaoViag)",
             "formcontratoverba (TFormContratoVerba)",
             "formutilizacaoverba (TFormUtilizacaoVerba)",
             "formrelcontratoverba (TFormRelContratoVerba)",
             "formcarpv (TFormCarPV)",
             "formcaixabalcao (TFormCaixaBalcao)",
             "formcaixabalcaotef (TFormCaixaBalcaoTEF)",
             "formretpedcar (TFormRetPedCar)",
             "formretnfcar (TFormRetNFCar)",
             "formexped (TFormExped)",
             "formreimprmapa (TFormReImprMapa)",
             "formimprmapanf (TFormImprMapaNF)",
             "formadmcarreg (TFormAdmCarreg)",
             "formbaivale (TFormBaiVale)",
             "formanttit (TFormAntTit)",
             "formvale (TFormLancVale)",
             "formprotesta (TFormProtesta)",
             "formestprotesto (TFormEstProtesto)",
             "formrelclientesemvenda (TFormRelClienteSemVenda)",
             "formrelclisemven (TFormRelCliSemVen)",
             "formrelposicaoestoque (TFormRelPosicaoEstoque)",
             "formrelvalorestoque (TFormRelValorEstoque)",
             "formrelsaldoprodarmaz (TFormRelSaldoProdArmaz)",
             "formrelcontrolearmaz (TFormRelControleArmaz)",
             "formrelgiroestoque (TFormRelGiroEstoque)",
             "formrelmovproduto (TFormRelMovProduto)",
             "formrelcadastroproduto (TFormRelCadastroProduto)",
             "formrelcpagresumo (TFormRelCPagResumo)",
             "formrelcpagcentrocusto (TFormRelCPagCentroCusto)",
             "formrelcpaggrupoconta (TFormRelCPagGrupoConta)",
             "formreldemonstrativoconta (TFormRelDemonstrativoConta)",
             "formreldemfluxocaixa (TFormRelDemFluxoCaixa)",
             "formrelhisttitulos (TFormRelHistTitulos)",
             "formrelrelacaofinanceiroxfaturado (TFormRelFatXFinanceiro)",
             "formrelfrete (TFormRelFrete)",
             "formrellistavendaendereco (TFormRelListaVendaEndereco)",
             "formrelmapavenda (TFormRelMapaVenda)",
             "formrelmapavendafilial (TFormRelMapaVendaFilial)",
             "formrelevolprvenda (TFormRelEvolPrVenda)",
             "formrelprodutosemvenda (TFormRelProdutoSemVenda)",
             "formrelcorteproduto (TFormRelCorteProduto)",
             "formreldesc (TFormRelDesc)",
             "formrelentrfut (TFormRelEntrFut)",
             "formconccartao (TFormConcCartao)",
             "formtransfcart (TFormTransfCart)",
             "formrecgercart (TFormGerCartDoc)",
             "formrendocvale (TFormRenDocVale)",
             "formbordero (TFormBorDoc)",
             "formrellistacliente (TFormRelListaCliente)",
             "formrellistaclientecomodato (TFormRelListaClienteComodato)",
             "formrellistaforn (TFormRelListaForn)",
             "formrelrca (TFormRelRCA)",
             "relcomissaoliquidez (TRelComissaoLiquidez)",
             "formrelsugestaocompra (TFormRelSugestaoCompra)",
             "formrelcompacum (TFormRelCompAcum)",
             "formrelrelacaoperdas (TFormRelRelacaoPerdas)",
             "formrelconsumomateriaprima (TFormRelConsumoMateriaPrima)",
             "formrelentradaproducao (TFormRelEntradaProducao)",
             "formrelproconvert (TFormRelProConvert)",
             "formlfappiscofins (TFormLFApPISCOFINS)",
             "formrelentrsaiproduto (TFormRelEntrSaiProduto)",
             "frmrelest (TFrmRelEst)",
             "frmrelestpreco (TFrmRelEstPreco)",
             "formgerencial (TFormGerencial)",
             "formrelapuracaoicmsanalitico (TFormRelApuracaoICMSAnalitico)",
             "formrelapuracaoipi (TFormRelApuracaoIPI)",
             "formrelanuallavra (TFormRelAnualLavra)",
             "formrelcontroleacesso (TFormRelControleAcesso)",
             "formrelrelacaovenda (TFormRelRelacaoVenda)",
             "formrelvenacum (TFormRelVenAcum)",
             "formrelnfserv (TFormRelNFServ)",
             "formreldebcred (TFormRelDebCred)",
             "frmrelvencpf (TFrmRelVenCPF)",
             "frmsugcad (TFrmSugCad)",
             "formreltotalvencpf (TFormRelTotalVenCPF)",
             "formlcar (TFormLCar)",
             "formrelmapasepconsolidado (TFormRelMapaSepConsolidado)",
             "formrelposicaocarreg (TFormRelPosicaoCarreg)",
             "formimprmapacoleta (TFormImprMapaColeta)",
             "formrelfechcarga (TFormRelFechCarga)",
             "formcontrcob (TFormContrCob)",
             "frmrelbol (TFrmRelBol)",
             "formimprbol (TFormImprBol)",
             "formimprdp (TFormImprDP)",
             "formimprpromissoria (TFormImprPromissoria)",
             "formlayetiqzebra (TFormLayEtiqZebra)",
             "frmrelnfi (TFrmRelNFI)",
             "frmrelprecmedio (TFrmRelPrecMedio)",
             "frmrelrefcli (TFrmRelRefCli)",
             "frmrelclicomppro (TFrmRelCliCompPro)",
             "frmrelcliqtdeanimais (TFrmRelCliQtdeAnimais)",
             "formimpretiq (TFormImprEtiq)",
             "frmconfgetiq (TFrmConfGEtiq)",
             "frmmaladireta (TFrmMalaDireta)",
             "frmexportcart (TFrmExportCart)",
             "formmaqecf (TFormMaqECF)",
             "formimportaecf (TFormImportaECF)",
             "formecf (TFormECF)",
             "formcancelarcupom (TFormCancelaCupomECF)",
             "formecfutil (TFormECFUtil)",
         })
        EXPECT_FALSE(faltando.contains(QString::fromLatin1(construida))) << construida;
    // The receivable entry has no menu key: the receivables consultation
    // opens it by class name.
    EXPECT_TRUE(kv::TelaRegistrada(QStringLiteral("TFormCRecebCad")));
    // "formdivped" and "formdivpv" open the menu's divergence item, which
    // picks one of the two screens by the company's configuration.
    EXPECT_TRUE(kv::TelaRegistrada(QStringLiteral("TFormDivCar")));
    // TFormDivPV is checked alongside TFormDivCar. Both must be registered, because the divergence
    // item can pick either one.
    EXPECT_TRUE(kv::TelaRegistrada(QStringLiteral("TFormDivPV")));
    // The menu's goal rows ("formmetarcadistri", "formmetaemprca",
    // "formmetarcacat") open the goals administration with their kinds, and
    // the classic item "ComMetaMRD" the monthly goals by business line.
    EXPECT_TRUE(kv::TelaRegistrada(QStringLiteral("TFormMeta")));
    // The item's screen is looked up by nome and must be registered. If no item is named
    // "ComMetaMRD", the loop checks nothing.
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (item.nome == QLatin1String("ComMetaMRD"))
            EXPECT_TRUE(kv::TelaRegistrada(item.tela)) << item.tela.toStdString();
    // The classic item "Meta X Faturamento" opens the billing goal report
    // (its routine key opens the goals administration).
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (item.nome == QLatin1String("RelMeta"))
            EXPECT_TRUE(kv::TelaRegistrada(item.tela)) << item.tela.toStdString();
    // The map data module's invoice layouts and the text layouts reach the
    // invoice print dispatcher.
    for (const int layout : {39, 41, 42, 2, 3, 4, 5, 7})
        EXPECT_TRUE(kv::LayoutNota(layout)) << layout;
    // The order screen opens the customer analysis of the customer register.
    EXPECT_TRUE(TFormPV::AbrirAnaliseCliente);
    // The registry is cleared again so that the next test starts from an empty registry, just as
    // this one did.
    kv::LimpaRegistroTelas();
}

// After the data modules are created, the order report module must exist as a child of the given
// parent, must lend its query to the report connections by name, and must be gone once that parent
// is destroyed.
TEST(Despacho, TheOrderPrintModuleLivesAfterTheStartAndLendsItsReportConnections)
{
    // Each module test repeats the clear-then-register sequence, so that module creation sees a
    // fully registered program regardless of which tests ran before.
    kv::LimpaRegistroTelas();
    kv::RegistraSubsistemas();
    {
        // A stack QObject serves as the owner of the created modules. Leaving the enclosing block
        // destroys it, and with it every child module.
        QObject modulos;
        // CriaModulosDeDados takes the owner by reference. The checks below rely on each module
        // having this object as its parent.
        kv::CriaModulosDeDados(modulos);
        // ASSERT rather than EXPECT is used here, because the lines that follow dereference the
        // pointer.
        ASSERT_NE(DMPVRel, nullptr);
        EXPECT_EQ(DMPVRel->parent(), &modulos);
        // The report connection named "RvQPvAux" must resolve to the address of the module's
        // QPVAux member, not to some other object.
        EXPECT_EQ(kv::ConexaoRelatorio(QStringLiteral("RvQPvAux")), &DMPVRel->QPVAux);
    }
    // Once the owner has been destroyed at the end of the block, the global pointer is expected to
    // be null again rather than pointing at a deleted module.
    EXPECT_EQ(DMPVRel, nullptr);
    kv::LimpaRegistroTelas();
}

// The order form's product search module and the counter's search module are both checked for
// being created under the given parent and for being cleared again when that parent goes away.
TEST(Despacho, TheOrderFormsProductSearchModuleLivesAfterTheStart)
{
    kv::LimpaRegistroTelas();
    kv::RegistraSubsistemas();
    {
        // This is a scoped owner again: destroying it at the closing brace is what the null checks
        // after the block depend on.
        QObject modulos;
        kv::CriaModulosDeDados(modulos);
        // Asserted, because the parent check that follows dereferences the pointer.
        ASSERT_NE(DMPVBuscaPro, nullptr);
        EXPECT_EQ(DMPVBuscaPro->parent(), &modulos);
        // The counter's search module too, with nothing run at creation.
        ASSERT_NE(DMPVBalcaoBuscaPro, nullptr);
        // The counter's module must have the same owner as the order form's module.
        EXPECT_EQ(DMPVBalcaoBuscaPro->parent(), &modulos);
        // Creating the module must leave QueryPro inactive, so no query runs merely because the
        // program starts.
        EXPECT_FALSE(DMPVBalcaoBuscaPro->QueryPro.Active());
    }
    // Both globals must be null after the owner is destroyed. Each one is checked on its own line
    // so that a failure names which pointer stayed set.
    EXPECT_EQ(DMPVBuscaPro, nullptr);
    EXPECT_EQ(DMPVBalcaoBuscaPro, nullptr);
    kv::LimpaRegistroTelas();
}

// The invoice datasets live from the start on, the sales data module reads
// their header, and the order screens' invoicing routine is the run.
TEST(Despacho, TheInvoiceDatasetsLiveAfterTheStartAndTheRunInvoicesTheOrderScreensOrders)
{
    // The sequence is the same as in the other module tests: clear the registry, register the
    // subsystems, create the modules under a scoped owner, and check after the scope.
    kv::LimpaRegistroTelas();
    // The hook is emptied first, so the check after registration proves that RegistraSubsistemas
    // itself sets it, not some earlier test.
    kv::FaturaPedidosHook = {};
    kv::RegistraSubsistemas();
    // A non-empty hook after registration is the whole check of "the run invoices the order
    // screens' orders". What the hook does when called is not exercised here.
    EXPECT_TRUE(kv::FaturaPedidosHook);
    {
        QObject modulos;
        kv::CriaModulosDeDados(modulos);
        // Both modules are asserted, because the lines that follow dereference both of them.
        ASSERT_NE(DMFaturamento, nullptr);
        ASSERT_NE(DMVen, nullptr);
        // QueryNF on the sales module is a callable that must be set before it can be invoked on
        // the next line. Asserting this keeps a failure here from turning into a call on an empty
        // callable.
        ASSERT_TRUE(DMVen->QueryNF);
        // Calling it must return the address of the invoicing module's own QueryNF dataset, which
        // ties the two modules to one shared dataset.
        EXPECT_EQ(DMVen->QueryNF(), &DMFaturamento->QueryNF);
    }
    // Only the invoicing module's global is checked for being cleared after the owner is
    // destroyed.
    EXPECT_EQ(DMFaturamento, nullptr);
    // The hook is emptied again so that later tests do not inherit a callable registered here.
    kv::FaturaPedidosHook = {};
    kv::LimpaRegistroTelas();
}

// The fiscal-document core reads the CT-e event codes once the program has
// started.
TEST(Despacho, TheStartRegistersTheCTeEventCodes)
{
    // Registration is what makes the event codes available, so it has to happen before the
    // conversion below is attempted.
    kv::LimpaRegistroTelas();
    kv::RegistraSubsistemas();
    // ok starts out false, so the check after the conversion shows that the conversion itself
    // reported success.
    bool ok = false;
    // The event code text is converted with "CTe" as the document kind. The expected value is
    // teCancelamento, the enum value the conversion must return for that code.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("CTe")), teCancelamento);
    EXPECT_TRUE(ok);
    // The registry is cleared so that the registrations made here do not carry into other tests.
    kv::LimpaRegistroTelas();
}

} // namespace
