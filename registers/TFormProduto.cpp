/*
 * Runs the retail product register: a TFormCRUD screen whose data comes from a TDMProduto data
 * module holding the pro, est, uve and fpe queries. Its new, alter, save and search actions go to
 * a TServicoCRUDProduto. CriarDataSource makes the data module. FormCreate then builds the four
 * tabs, the lookups and the handlers, so it needs m_dm to exist already. EstadoCRUD1 reports state
 * and record changes to MudouEstado and MudouRegistro, which refresh descriptions, radio groups,
 * cost-type combos and button states; tbGravarClick copies the combos back into fields before
 * saving. Most toolbar actions run through ExecutarAcao, which turns raised errors into messages.
 */
#include "registers/TFormProduto.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ConsultaProduto.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "registers/SqlProduto.h"
#include "registers/TelaProduto.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "registers/TDMProduto.h"
#include "registers/TFormExibirImagem.h"
#include "registers/TFormSelecionarImagem.h"
#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"
#include "registers/TServicoDuplicarProduto.h"
#include "registers/TServicoProdutoBase.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"

#include <QApplication>

TFormProduto *FormProduto = nullptr;

namespace {

// Thin wrapper over kv::ComboLista, so every combo on the screen is made with one call form.
TComboBox *combo(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    return kv::ComboLista(pai, nome, itens, x, y, largura);
}

} // namespace

// Only the title panel, the extra Atualizar tool button and the form events are set up here.
// Everything bound to the data module waits for FormCreate.
TFormProduto::TFormProduto(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormProduto"));
    SetCaption(QStringLiteral("Cadastro de Produtos Varejo"));
    resize(900, 640);
    auto *titulo = new TPanel(this, QStringLiteral("PRODUTO VAREJO [v21.06.10.01]"));
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetBounds(0, 40, 900, 22);
    tbCopiar->SetCaption(QStringLiteral("&Duplicar"));
    tbAtualizar = new TToolButton(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("Atualizar"));
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormProduto::~TFormProduto()
{
    if (FormProduto == this)
        FormProduto = nullptr;
}

// The data module is parented to this form, and its DataModuleCreate is called here explicitly.
// The base class receives DsPro, the product source.
TDataSource *TFormProduto::CriarDataSource()
{
    m_dm = new TDMProduto(this);
    m_dm->DataModuleCreate();
    return &m_dm->DsPro;
}

void TFormProduto::FormCreate(TObject *Sender)
{
    TFormCRUDDataSet::FormCreate(Sender);
    // The service takes m_dm, so it is made only after the base FormCreate.
    m_servico = std::make_unique<TServicoCRUDProduto>(m_dm);
    TDataSource *pro = &m_dm->DsPro, *est = &m_dm->DsEst, *uve = &m_dm->DsUVE, *fpe = &m_dm->DsFPE;

    // Above the tabs.
    LabelProcod = new TLabel(this, QStringLiteral("Código"));
    LabelProcod->SetBounds(4, 66, 80, 16);
    DBEditProcod = kv::EditDoCampo(this, pro, "DBEditProcod", "procod", 4, 84, 70);
    bbProcod = kv::BotaoBusca(this, "bbProcod", 76, 84);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    // Covers the same place as the code edit and its button. MudouEstado shows either the panel or
    // the edit, never both.
    PanelCodigo->SetBounds(4, 84, 96, 22);
    DBEditDes = kv::EditRotulado(this, pro, "DBEditDes", "prodes", QStringLiteral("Descrição"), 104, 66, 330);
    DBEditRef = kv::EditRotulado(this, pro, "DBEditRef", "proref", QStringLiteral("Referência"), 438, 66, 110);
    DBEditDesReduzida =
        kv::EditRotulado(this, pro, "DBEditDesReduzida", "prodesreduzida", QStringLiteral("Descrição Reduzida"), 552, 66, 160);
    DBEditEspecificacao =
        kv::EditRotulado(this, pro, "DBEditEspecificacao", "proespecificacao", QStringLiteral("Especificação"), 104, 108, 330);
    EditBuscaRapida = kv::EditSimples(this, "EditBuscaRapida", 552, 126, 200);
    // The hint lives in the text itself: OnEnter clears it, and OnExit appends it again to
    // whatever was typed.
    EditBuscaRapida->SetText(QStringLiteral(" - 'F3 para busca rápida.'"));
    cbOpcaoBusca = combo(this, "cbOpcaoBusca", {QStringLiteral("por Cód. Barras")}, 756, 126, 130);
    for (TDBEdit *e : {DBEditDes, DBEditRef, DBEditDesReduzida, DBEditEspecificacao})
        new TCompCtrl(e);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(4, 154, 892, 480);
    TabProduto = new TTabSheet(PageControl1, QStringLiteral("Produto"));
    TabEstoque = new TTabSheet(PageControl1, QStringLiteral("Estoque"));
    TabTributacao = new TTabSheet(PageControl1, QStringLiteral("Tributação"));
    TabConsulta = new TTabSheet(PageControl1, QStringLiteral("Consulta"));

    // "Produto".
    QWidget *p = TabProduto;
    kv::CriaClassificacaoProduto(
        p, pro, est, 230,
        {DBEditDeppCod, DBEditSecpCod, DBEditCatCod, DBEditScatCod, EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes,
         bbDepp, bbSecp, bbCat, bbSCat, sbDepp, sbSecp, sbCat, sbSCat, DBEditMarca, EditMarcaDes, bbMarca, SBMarca,
         DBEditFamilia, EditFamDes, bbFam, sbFam, DBEditAppCod, EditAppDes, bbApp, DBEditCECod, EditCEDes, bbCE});
    LabelImagem = new TLabel(p, QStringLiteral("Imagem (F4)"));
    LabelImagem->SetBounds(8, 326, 100, 16);
    DBTextProArqFoto = kv::EditDoCampo(p, pro, "DBTextProArqFoto", "proarqfoto", 8, 342, 320);
    DBTextProArqFoto->SetReadOnly(true);
    DBCheckForaLinha = kv::MarcaDoCampo(p, est, "DBCheckForaLinha", "estforalinha", "Fora Linha", 8, 370);
    DBCheckDispFV = kv::MarcaDoCampo(p, est, "DBCheckDispFV", "estdispfv", "Força de Vendas", 8, 392);
    DBCheckDispVen = kv::MarcaDoCampo(p, est, "DBCheckDispVen", "estdispven", "Venda", 160, 370);
    DBCheckControleLote = kv::MarcaDoCampo(p, est, "DBCheckControleLote", "estusacontrolelote", "Usa controle de lote", 160, 392);
    DBRadioGroup2 = new TRadioGroup(p, QStringLiteral("Tipo"));
    DBRadioGroup2->SetName(QStringLiteral("DBRadioGroup2"));
    DBRadioGroup2->SetItems({QStringLiteral("Produto"), QStringLiteral("Cesta Básica"), QStringLiteral("Kit")});
    DBRadioGroup2->SetColumns(3);
    DBRadioGroup2->SetBounds(370, 346, 240, 44);
    DBRadioGroup1 = new TRadioGroup(p, QStringLiteral("Embalagem utilizada na impressão do DANFE"));
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetItems({QStringLiteral("Venda"), QStringLiteral("Principal")});
    DBRadioGroup1->SetBounds(620, 346, 250, 44);
    // Only a choice made while the product is written changes it; the data
    // module does not write the kind, which this screen only shows.
    const auto grupos = GruposValores();
    // Entry 1 of GruposValores is the DANFE packaging group, stored in prouvenf as V or P.
    const auto &[grupoDanfe, campoDanfe, valoresDanfe] = grupos.at(1);
    grupoDanfe->OnClick = [this, grupo = grupoDanfe, campo = campoDanfe, valores = valoresDanfe](TObject *) {
        TField *f = m_dm->QPro.FieldByName(QString::fromLatin1(campo));
        const int i = grupo->ItemIndex();
        // Writes only while QPro is being edited, only for a selected item, and only when the
        // value differs. Example: picking Principal (index 1) on a row holding V sets prouvenf to
        // P; clicking it again writes nothing.
        if (kv::EmEdicao(&m_dm->QPro) && i >= 0 && f->AsString() != valores[i])
            f->SetAsString(valores[i]);
    };
    DBCheckBalanca = kv::MarcaDoCampo(p, pro, "DBCheckBalanca", "probalanca", "Balança", 8, 414);
    DBCheckCalcDebCred = kv::MarcaDoCampo(p, est, "DBCheckCalcDebCred", "estcalcdebcred", "Calcula Débito/Crédito", 160, 414);

    auto *embalagem = new TGroupBox(p, QStringLiteral("Embalagem"));
    embalagem->SetBounds(370, 4, 500, 130);
    DBEditUVEDes = kv::EditRotulado(embalagem, uve, "DBEditUVEDes", "uvedes", QStringLiteral("Descrição"), 8, 18, 120);
    DBEditUVEUN = kv::EditRotulado(embalagem, uve, "DBEditUVEUN", "uveun", QStringLiteral("Unidade"), 132, 18, 50);
    bbUVE = kv::BotaoBusca(embalagem, "bbUVE", 184, 34);
    bbUVE->SetVisible(false);
    sbUnidade = kv::BotaoMais(embalagem, "sbUnidade", 210, 34);
    DBEditUVECodBar =
        kv::EditRotulado(embalagem, uve, "DBEditUVECodBar", "uvecodbar", QStringLiteral("Cód. Barras"), 236, 18, 140);
    DBEditUVEMult = kv::EditRotulado(embalagem, uve, "DBEditUVEMult", "uvemult", QStringLiteral("Multiplicador"), 380, 18, 60);
    DBEditUVEAltura = kv::EditRotulado(embalagem, uve, "DBEditUVEAltura", "uvealtura", QStringLiteral("Altura"), 8, 62, 70);
    DBEditUVELargura =
        kv::EditRotulado(embalagem, uve, "DBEditUVELargura", "uvelargura", QStringLiteral("Largura"), 82, 62, 70);
    DBEditUVEProfundidade = kv::EditRotulado(embalagem, uve, "DBEditUVEProfundidade", "uveprofundidade",
                                     QStringLiteral("Profundidade"), 156, 62, 70);
    DBCheckUVEVendaFrac = kv::MarcaDoCampo(embalagem, uve, "DBCheckUVEVendaFrac", "uvepermitirvendafracionada",
                                           "Vende Qtde Frac", 236, 62);
    DBCheckUVEDispEtiq = kv::MarcaDoCampo(embalagem, uve, "DBCheckUVEDispEtiq", "uvedispetiq", "Disp. Etiqueta", 236, 82);
    DBCheckUVEDispEntr = kv::MarcaDoCampo(embalagem, uve, "DBCheckUVEDispEntr", "uvedispentr", "Disp. Entrada", 236, 102);
    DBCheckUVEDispVen = kv::MarcaDoCampo(embalagem, uve, "DBCheckUVEDispVen", "uvedispven", "Disp. Venda", 370, 62);
    DBCheckUVEDispFV = kv::MarcaDoCampo(embalagem, uve, "DBCheckUVEDispFV", "uvedispfv", "Disp. Força de Vendas", 370, 82);

    auto *fornecedor = new TGroupBox(p, QStringLiteral("Fornecedor"));
    fornecedor->SetBounds(370, 140, 500, 200);
    DBEditFPEForCod =
        kv::EditRotulado(fornecedor, fpe, "DBEditFPEForCod", "fpeforparcod", QStringLiteral("Fornecedor"), 8, 18, 60);
    bbFPE = kv::BotaoBusca(fornecedor, "bbFPE", 70, 34);
    EditFPEDes = kv::EditSimples(fornecedor, "EditFPEDes", 96, 34, 300, true);
    sbForn = kv::BotaoMais(fornecedor, "sbForn", 400, 34);
    DBEditFPECodProForn = kv::EditRotulado(fornecedor, fpe, "DBEditFPECodProForn", "fpecodproforn",
                                   QStringLiteral("Cód. no Fornecedor"), 8, 60, 120);
    DBEditFPEQtMaster =
        kv::EditRotulado(fornecedor, fpe, "DBEditFPEQtMaster", "fpeqtmaster", QStringLiteral("Qtde Master"), 132, 60, 70);
    DBEditFPEMult = kv::EditRotulado(fornecedor, fpe, "DBEditFPEMult", "fpemult", QStringLiteral("Multiplicador"), 206, 60, 70);
    const QStringList tipos{QStringLiteral("Percentual"), QStringLiteral("Valor")};
    // Each cost edit gets a Percentual/Valor combo 72 pixels to its right, level with the edit
    // box. The combo is not data-bound, so MudouRegistro and tbGravarClick copy it to and from the
    // fpe type fields.
    auto custo = [&](const char *nome, const char *campo, TComboBox **tipo, const char *nomeTipo, const QString &texto,
                     int x, int y) {
        TDBEdit *e = kv::EditRotulado(fornecedor, fpe, nome, campo, texto, x, y, 70);
        *tipo = combo(fornecedor, nomeTipo, tipos, x + 72, y + 16, 80);
        return e;
    };
    DBEditFPEFrete =
        custo("DBEditFPEFrete", "fpefrete", &cbFPEFreteTipo, "cbFPEFreteTipo", QStringLiteral("Frete"), 8, 102);
    DBEditFPEIPI = custo("DBEditFPEIPI", "fpeipi", &cbFPEIPITipo, "cbFPEIPITipo", QStringLiteral("IPI"), 164, 102);
    DBEditFPEST = custo("DBEditFPEST", "fpest", &cbFPESTTipo, "cbFPESTTipo", QStringLiteral("ST"), 320, 102);
    DBEditFPEOutrasDesp = custo("DBEditFPEOutrasDesp", "fpeoutrasdesp", &cbFPEOutrasDespTipo, "cbFPEOutrasDespTipo",
                                QStringLiteral("Outras Desp."), 8, 146);
    DBEditFPEOutrasDespForn = custo("DBEditFPEOutrasDespForn", "fpeoutrasdespforn", &cbFPEOutrasDespFornTipo,
                                    "cbFPEOutrasDespFornTipo", QStringLiteral("Outras Desp. Forn."), 164, 146);

    // "Estoque".
    p = TabEstoque;
    // Stock quantities and real cost are only shown on this tab, never typed.
    auto leitura = [&](const char *nome, const char *campo, const QString &texto, int x, int y) {
        TDBEdit *e = kv::EditRotulado(p, est, nome, campo, texto, x, y, 100);
        e->SetReadOnly(true);
        return e;
    };
    DBEditQtde = leitura("DBEditQtde", "estqtde", QStringLiteral("Físico"), 8, 4);
    DBEditQtdeRes = leitura("DBEditQtdeRes", "estqtderes", QStringLiteral("Reservado"), 112, 4);
    DBEditQtdeBloq = leitura("DBEditQtdeBloq", "estqtdebloq", QStringLiteral("Bloqueado"), 216, 4);
    DBEditCustoReal = leitura("DBEditCustoReal", "estcustoreal", QStringLiteral("Custo Real"), 320, 4);
    DBEditPercCredICMSUltEntr =
        kv::EditDoCampo(p, est, "DBEditPercCredICMSUltEntr", "estperccredicmsultentr", 8, 64, 100);
    DBEditVlCredICMSUltEntr = kv::EditDoCampo(p, est, "DBEditVlCredICMSUltEntr", "estvlcredicmsultentr", 112, 64, 100);
    // The last entry's credit is what the entry wrote: shown, never typed.
    for (TDBEdit *e : {DBEditPercCredICMSUltEntr, DBEditVlCredICMSUltEntr})
        e->SetReadOnly(true);
    DBCheckAprovCredICMS = kv::MarcaDoCampo(p, est, "DBCheckAprovCredICMS", "estaprovcredicms", "Aproveita Créd ICMS", 220, 64);
    kv::RotuloEm(p, "Cadastrado por", 8, 100);
    EditCadUsuDes = kv::EditSimples(p, "EditCadUsuDes", 8, 116, 220, true);
    kv::RotuloEm(p, "Alterado por", 232, 100);
    EditAltUsuDes = kv::EditSimples(p, "EditAltUsuDes", 232, 116, 220, true);

    // "Tributação".
    p = TabTributacao;
    // Each tax code gets a search button and a read-only description edit on its row. NCM and CEST
    // bind to pro; the two CST codes and Gênero bind to est.
    auto tributo = [&](TDataSource *fonte, const char *nome, const char *campo, TEdit **des, const char *nomeDes,
                       TBitBtn **b, const char *nomeBotao, const QString &texto, int y) {
        TDBEdit *e = kv::EditRotulado(p, fonte, nome, campo, texto, 8, y, 90);
        *b = kv::BotaoBusca(p, nomeBotao, 100, y + 16);
        *des = kv::EditSimples(p, nomeDes, 126, y + 16, 400, true);
        return e;
    };
    DBEditNCM =
        tributo(pro, "DBEditNCM", "proncm", &EditNcmDes, "EditNcmDes", &bbNcm, "bbNcm", QStringLiteral("NCM"), 4);
    DBEditCestCod = tributo(pro, "DBEditCestCod", "procest", &EditCestDes, "EditCestDes", &bbCest, "bbCest",
                            QStringLiteral("CEST"), 44);
    DBEditIPI_CST = tributo(est, "DBEditIPI_CST", "estcstipicod", &EditIPICSTDes, "EditIPICSTDes", &bbCST_IPI,
                            "bbCST_IPI", QStringLiteral("CST IPI"), 84);
    DBEditPisCofins_cst =
        tributo(est, "DBEditPisCofins_cst", "estcstpiscofinscod", &EditPisCofinsCstDes, "EditPisCofinsCstDes",
                &bbcstpiscofins, "bbcstpiscofins", QStringLiteral("CST PIS/COFINS"), 124);
    DBEditGenero = tributo(est, "DBEditGenero", "estgenero", &EditGeneroDes, "EditGeneroDes", &bbGenero, "bbGenero",
                           QStringLiteral("Gênero"), 164);
    // The tax grid's query takes the product code as parameter 0, which AbrirTributacao sets
    // before each opening.
    QTribE.SetName(QStringLiteral("QTribE"));
    QTribE.SetDatabase(vuzov);
    QTribE.SQL.SetText(kv::SqlTributacaoProduto());
    DsTribE.SetDataSet(&QTribE);
    DBGrid2 = new TDBGrid(p);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetBounds(8, 210, 860, 230);
    DBGrid2->SetDataSource(&DsTribE);

    // "Consulta".
    QRelPro.SetName(QStringLiteral("QRelPro"));
    QRelPro.SetDatabase(vuzov);
    DsRelPro.SetDataSet(&QRelPro);
    QueryExtLote.SetName(QStringLiteral("QueryExtLote"));
    QueryExtLote.SetDatabase(vuzov);
    DsExtLote.SetDataSet(&QueryExtLote);
    // The consultation tab gets the current product through the lambda, which returns 0 while QPro
    // is closed.
    kv::CriaConsultaProduto(
        TabConsulta, &DsRelPro, &DsExtLote, this, [this] { return m_dm->QPro.Active() ? m_dm->QPro.FieldByName(QStringLiteral("procod"))->AsInteger() : 0; },
        {PageControl3,  PageControl4,  TabRelacao,    TabExtrato,    TabExtratoLote, TabFiltros,     TabResultados,
         EditRelCeCod,  EditRelCeDes,  EditRelAppCod, EditRelAppDes, EditRelFamCod,  EditRelFamDes,  bbRelCe,
         bbRelApp,      bbRelFam,      EditRelDepCod, EditRelSecpCod, EditRelCatCod, EditRelScatCod, EditRelDepDes,
         EditRelSecpDes, EditRelCatDes, EditRelScatDes, bbRelDepP,    bbRelSec,      bbRelCat,       bbRelSCat,
         EditForCod,    EditForDes,    bbForn,        cbDispVenda,   cbTipoForn,     bbSelVend,      BitBtn2,
         BitBtn1,       Panel20,       GridAbaPro,    FrameFormProConsultaExtratoMovimentacao1,      DTPExtLoteIni,
         DTPExtLoteFim, bbSelExtLote,  bbImprExtLote, DBGrid1});

    // Edit behaviours.
    for (TDBEdit *e : {DBEditUVEDes, DBEditUVEUN, DBEditUVECodBar, DBEditUVEMult, DBEditUVEAltura, DBEditUVELargura,
                       DBEditUVEProfundidade, DBEditFPEForCod, DBEditFPECodProForn, DBEditNCM, DBEditCestCod,
                       DBEditIPI_CST, DBEditPisCofins_cst, DBEditGenero})
        new TCompCtrl(e);
    for (TDBEdit *e : {DBEditFPEQtMaster, DBEditFPEMult})
        (new TCompCtrl(e))->AceitarDigitos();
    for (TDBEdit *e : {DBEditFPEFrete, DBEditFPEIPI, DBEditFPEST, DBEditFPEOutrasDesp, DBEditFPEOutrasDespForn})
        (new TCompCtrl(e))->AceitarNumeros();

    // Runs only after every code edit, description edit and button above exists, since each lookup
    // binds to them.
    CriarLookups();

    // These buttons and combos are enabled outside consultation state only, by
    // HabilitarControlesSemCor in MudouEstado.
    m_controlesEdicao = {bbDepp,
                         bbSecp,
                         bbCat,
                         bbSCat,
                         bbFam,
                         bbNcm,
                         bbCest,
                         bbGenero,
                         bbcstpiscofins,
                         bbCST_IPI,
                         bbMarca,
                         bbFPE,
                         bbApp,
                         bbCE,
                         SBMarca,
                         sbFam,
                         sbSCat,
                         sbDepp,
                         sbSecp,
                         sbCat,
                         sbForn,
                         sbUnidade,
                         cbFPEFreteTipo,
                         cbFPEIPITipo,
                         cbFPESTTipo,
                         cbFPEOutrasDespTipo,
                         cbFPEOutrasDespFornTipo};

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    // Both the image label and the path open the image action: outside editing it only shows the
    // image, inside editing it lets the user choose one.
    LabelImagem->OnClick = [this](TObject *s) { DBTextProArqFotoClick(s); };
    DBTextProArqFoto->OnClick = [this](TObject *s) { DBTextProArqFotoClick(s); };
    sbForn->OnClick = [](TObject *) { AbrirRotina(QStringLiteral("formforn")); };
    sbUnidade->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormUnidade")); };

    EditBuscaRapida->OnEnter = [this](TObject *) { EditBuscaRapida->Clear(); };
    // Example: typing 789 and leaving shows 789 followed by the hint. The next entry clears the
    // whole text again.
    EditBuscaRapida->OnExit = [this](TObject *) {
        EditBuscaRapida->SetText(EditBuscaRapida->Text() + QStringLiteral(" - 'F3 para busca rápida.'"));
    };
    EditBuscaRapida->OnKeyPress = [this](TObject *s, QChar &k) { EditBuscaRapidaKeyPress(s, k); };
    // The new-code edit keeps digits, comma, space and characters 8 and 13. Any other key is
    // dropped by turning it into a null character.
    DBEditProcod->OnKeyPress = [](TObject *, QChar &k) {
        if (!(k.isDigit() || k == QLatin1Char(',') || k == QChar(8) || k == QChar(13) || k == QLatin1Char(' ')))
            k = QChar();
    };

    SetKeyPreview(true);
    OnKeyDown = [this](TObject *s, quint16 &key, TShiftState shift) {
        // VK_F1 + 2 and VK_F1 + 3 are F3 and F4. F3 moves to quick search, and F4 runs the image
        // action through ExecutarAcao. Setting key to 0 consumes both.
        if (key == VK_F1 + 2) {
            kv::FocaSePossivel(EditBuscaRapida);
            key = 0;
        } else if (key == VK_F1 + 3) {
            key = 0;
            ExecutarAcao([this] { DBTextProArqFotoClick(this); });
        } else if (key == VK_ESCAPE || QApplication::focusWidget() != EditBuscaRapida) {
            // Escape always reaches the base FormKeyDown. Other keys reach it only when focus is
            // outside quick search, so typing there is left to the edit.
            FormKeyDown(s, key, shift);
        }
    };
    // Leaving the product or the stock tab arms the remembering of the next
    // code field entered.
    PageControl1->OnChange = [this](TObject *) {
        if (m_abaAnterior == TabProduto || m_abaAnterior == TabEstoque)
            LembrarCodigo = true;
        m_abaAnterior = PageControl1->ActivePage();
    };

    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela estado) { MudouEstado(estado); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
    // Applies the current state once, so the code edit, panel and buttons start consistent.
    MudouEstado(estadoAtual);
}

void TFormProduto::CriarLookups()
{
    liga(DBEditMarca, {EditMarcaDes}, bbMarca,
         TCriadorSQL(QStringLiteral("marcas"), QStringLiteral("marcascod"), QStringLiteral("marcasdes as Descricao"))
             .Provedor());
    liga(DBEditFamilia, {EditFamDes}, bbFam, kv::ProvedorFamilia());
    liga(DBEditAppCod, {EditAppDes}, bbApp, kv::ProvedorAplicacao());
    liga(DBEditCECod, {EditCEDes}, bbCE, kv::ProvedorCategoriaComissao());
    // One departmentalisation creator drives the four linked level edits. The form keeps it, so
    // their RetornaSQL requests can be forwarded to it.
    m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
        DBEditDeppCod, EditDepPDes, bbDepp, DBEditSecpCod, EditSecPDes, bbSecp, DBEditCatCod, EditCatDes, bbCat,
        DBEditScatCod, EditSCatDes, bbSCat);
    for (QWidget *e : {DBEditDeppCod, DBEditSecpCod, DBEditCatCod, DBEditScatCod})
        m_provedores.insert(
            e, [this](QObject *s, quint8 tipo, QString &sql) { m_departamentos->RetornaSQL(s, tipo, sql); });
    (liga(DBEditUVEUN, {}, bbUVE,
          TCriadorSQL(QStringLiteral("unidade"), QStringLiteral("uncod"), QStringLiteral("undes as descricao"))
              .Provedor()))
        ->SoDigitos = false;
    liga(DBEditFPEForCod, {EditFPEDes}, bbFPE, kv::ProvedorFornecedorCadastro());
    // NCM is bound without a button. bbNcm goes to bbNcmClick instead, which uses m_lookupNcm and
    // then follows the lookup's outcome on the tax grid.
    m_lookupNcm = liga(
        DBEditNCM, {EditNcmDes}, nullptr,
        TCriadorSQL(QStringLiteral("ncm"), QStringLiteral("ncmnum"), QStringLiteral("ncmdes as descricao")).Provedor());
    bbNcm->OnClick = [this](TObject *s) { bbNcmClick(s); };
    liga(DBEditCestCod, {EditCestDes}, bbCest,
         TCriadorSQL(QStringLiteral("cest"), QStringLiteral("cestnum as CEST"),
                     QStringLiteral("cast(cestdes as varchar(100)) as Descricao"))
             .Provedor());
    (liga(DBEditIPI_CST, {EditIPICSTDes}, bbCST_IPI, kv::ProvedorCstIpi()))->SoDigitos = false;
    (liga(DBEditPisCofins_cst, {EditPisCofinsCstDes}, bbcstpiscofins, kv::ProvedorCstPisCofins()))->SoDigitos = false;
    liga(DBEditGenero, {EditGeneroDes}, bbGenero,
         TCriadorSQL(QStringLiteral("genero"), QStringLiteral("gencod"),
                     QStringLiteral("cast(gendes as varchar(254)) as Descricao"))
             .Provedor());


    // The product code edit is registered like the lookups, so ConfereCodigo in tbGravarClick can
    // find a provider for it.
    m_provedores.insert(DBEditProcod, kv::ProvedorCodigoLivre());
    kv::LigaCodigoLivre(DBEditProcod, bbProcod, &m_dm->QPro);
}

// Records the provider under the code edit for RetornaSQL, and returns the new creator so callers
// can adjust it, as the SoDigitos settings do.
TCriadorLookup *TFormProduto::liga(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao,
                                   const TProvedorSQL &provedor)
{
    m_provedores.insert(codigo, provedor);
    return new TCriadorLookup(codigo, alvos, botao, provedor);
}

void TFormProduto::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    // Dispatches by sender. A sender that is not a widget, or that has no registered provider,
    // leaves sql unchanged.
    const auto it = m_provedores.constFind(qobject_cast<QWidget *>(Sender));
    if (it != m_provedores.constEnd())
        it.value()(Sender, tipo, sql);
}

void TFormProduto::FormShow(TObject *Sender)
{
    // Each showing resets both page controls to their first pages, with m_abaAnterior, and sets
    // the lot-extract range to the server's current date.
    TFormCRUDDataSet::FormShow(Sender);
    PageControl1->SetActivePage(TabProduto);
    m_abaAnterior = TabProduto;
    PageControl3->SetActivePage(TabRelacao);
    const QDate hoje = DataHoraServidor().date();
    DTPExtLoteIni->SetDate(hoje);
    DTPExtLoteFim->SetDate(hoje);
}

// EAbort is swallowed and kv::BaseException is shown as a warning. Any other exception leaves this
// method.
void TFormProduto::ExecutarAcao(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // A refusal already told the user.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormProduto::MudouEstado(TEstadoTela estado)
{
    // Insertion is the only state that shows the editable code edit. Every other state shows
    // PanelCodigo in its place, and any state but consultation counts as editing.
    const bool inserindo = estado == tetInsercao;
    const bool editando = estado != tetConsulta;
    LabelProcod->SetVisible(inserindo);
    DBEditProcod->SetVisible(inserindo);
    bbProcod->SetVisible(inserindo);
    PanelCodigo->SetVisible(!inserindo);
    // Duplicar needs a non-empty QPro outside editing, and Atualizar needs a saved code above
    // zero. Both tests check m_dm before using it.
    tbCopiar->setEnabled(!editando && m_dm && !m_dm->QPro.IsEmpty());
    tbAtualizar->setEnabled(!editando && m_dm && m_dm->QPro.Active() &&
                            m_dm->QPro.FieldByName(QStringLiteral("procod"))->AsInteger() > 0);
    HabilitarControlesSemCor(m_controlesEdicao, editando);
}

void TFormProduto::MudouRegistro(TDataSet *d)
{
    const QVariant procod = d->FieldByName(QStringLiteral("procod"))->Value();
    // A null product code, as on a fresh insert, is sent as 0.
    PreencheControles(
        kv::SqlDescricoesProduto(),
        QVariantList{CodigoEmpresa, procod.isNull() ? QVariant(0) : procod},
        {EditSCatDes, EditCatDes, EditSecPDes, EditDepPDes, EditMarcaDes, EditAppDes, EditCEDes, EditFamDes, EditNcmDes,
         EditCestDes, EditGeneroDes, EditCadUsuDes, EditAltUsuDes, EditIPICSTDes, EditPisCofinsCstDes});
    // indexOf gives -1 for a value missing from the group's list, which clears the selection.
    // Example: protipo KT selects Kit, index 2.
    for (auto [grupo, campo, valores] : GruposValores())
        grupo->SetItemIndex(int(valores.indexOf(d->FieldByName(QString::fromLatin1(campo))->AsString())));
    AbrirTributacao();
    TDataSet *f = &m_dm->QFPE;
    for (auto [combo, campo] : {std::pair{cbFPEFreteTipo, "fpefretetipovalor"},
                                {cbFPEIPITipo, "fpeipitipovalor"},
                                {cbFPESTTipo, "fpesttipovalor"},
                                {cbFPEOutrasDespTipo, "fpeoutrasdesptipovalor"},
                                {cbFPEOutrasDespFornTipo, "fpeoutrasdespforntipovalor"}}) {
        // A closed fpe query or a missing field gives an empty type, which IndiceTipoValor maps to
        // Percentual, index 0.
        TField *campoTipo = f->Active() ? f->FindField(QString::fromLatin1(campo)) : nullptr;
        combo->SetItemIndex(IndiceTipoValor(campoTipo ? campoTipo->AsString() : QString()));
    }
    if (f->Active() && f->FindField(QStringLiteral("pardes")))
        EditFPEDes->SetText(f->FieldByName(QStringLiteral("pardes"))->AsString());
    FrameFormProConsultaExtratoMovimentacao1->CodigoProduto = procod.toInt();
    // The last-entry credit edits are enabled and highlighted only when est is open, not empty and
    // estaprovcredicms is S.
    const bool credito = m_dm->QEst.Active() && !m_dm->QEst.IsEmpty() &&
                         m_dm->QEst.FieldByName(QStringLiteral("estaprovcredicms"))->AsString() == QLatin1String("S");
    for (TDBEdit *e : {DBEditPercCredICMSUltEntr, DBEditVlCredICMSUltEntr}) {
        e->SetEnabled(credito);
        e->SetColor(credito ? clInfoBk : clBtnFace);
    }
    // Called last, so the toolbar buttons reflect the record just shown.
    MudouEstado(estadoAtual);
}

void TFormProduto::AbrirTributacao()
{
    // Close, set the code, then Open, so the new parameter takes effect.
    QTribE.Close();
    QTribE.Params[0].SetAsInteger(m_dm->QPro.FieldByName(QStringLiteral("procod"))->AsInteger());
    QTribE.Open();
}

QList<std::tuple<TRadioGroup *, const char *, QStringList>> TFormProduto::GruposValores() const
{
    // Each entry pairs a radio group with its field and the stored value of each item, in item
    // order. MudouRegistro uses it to select, and the DANFE handler to write.
    return {{DBRadioGroup2, "protipo", {QStringLiteral("PR"), QStringLiteral("CB"), QStringLiteral("KT")}},
            {DBRadioGroup1, "prouvenf", {QStringLiteral("V"), QStringLiteral("P")}}};
}

QString TFormProduto::TipoValor(const TComboBox *combo)
{
    // Index 1 (Valor) is stored as A. Every other index, -1 included, is stored as P.
    return combo->ItemIndex() == 1 ? QStringLiteral("A") : QStringLiteral("P");
}

int TFormProduto::IndiceTipoValor(const QString &tipo)
{
    // The inverse: only A gives index 1, while P, empty or any other text gives 0.
    return tipo == QLatin1String("A") ? 1 : 0;
}

void TFormProduto::Desistir()
{
    // Outside editing, giving up closes the form.
    if (!kv::EmEdicao(&m_dm->QPro)) {
        Close();
        return;
    }
    // Cancel runs only when Mensagem returns 6.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
        m_dm->QPro.Cancel();
    // With either answer the packaging, supplier and company rows are read
    // again, so that they show what is stored.
    m_dm->QProAfterScroll(&m_dm->QPro);
}

void TFormProduto::tbNovoClick(TObject *)
{
    ExecutarAcao([this] {
        m_servico->Novo();
        PageControl1->SetActivePage(TabProduto);
        // The tab and m_abaAnterior are reset together, so a new product starts on Produto with
        // the tab tracking in step.
        m_abaAnterior = TabProduto;
    });
}

void TFormProduto::tbAlterarClick(TObject *)
{
    ExecutarAcao([this] { m_servico->Alterar(); });
}

void TFormProduto::tbGravarClick(TObject *)
{
    ExecutarAcao([this] {
        // Before anything is written, the focused widget's code is checked with the provider that
        // RetornaSQL finds for it.
        if (auto *foco = QApplication::focusWidget())
            ConfereCodigo(foco, [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); });
        // As an edit of an empty list does, a missing row is inserted.
        auto editar = [](TDataSet *d) {
            if (kv::EmEdicao(d))
                return;
            // Example: a product without an fpe row gets one inserted here, so the type fields
            // below have a row to go to.
            if (d->IsEmpty())
                d->Insert();
            else
                d->Edit();
        };
        TDataSet *f = &m_dm->QFPE;
        editar(f);
        // The five combos go into their fpe type fields as A or P. The supplier name is copied
        // over when the query has pardes, and fpetipo is set to P.
        for (auto [combo, campo] : {std::pair{cbFPEFreteTipo, "fpefretetipovalor"},
                                    {cbFPEIPITipo, "fpeipitipovalor"},
                                    {cbFPESTTipo, "fpesttipovalor"},
                                    {cbFPEOutrasDespTipo, "fpeoutrasdesptipovalor"},
                                    {cbFPEOutrasDespFornTipo, "fpeoutrasdespforntipovalor"}})
            f->FieldByName(QString::fromLatin1(campo))->SetAsString(TipoValor(combo));
        if (TField *pardes = f->FindField(QStringLiteral("pardes")))
            pardes->SetAsString(EditFPEDes->Text());
        f->FieldByName(QStringLiteral("fpetipo"))->SetAsString(QStringLiteral("P"));
        // The packaging row gets uvetipo P and is posted here. The product save itself is left to
        // m_servico->Gravar, after which the record's controls are refilled.
        TDataSet *u = &m_dm->QUVE;
        editar(u);
        u->FieldByName(QStringLiteral("uvetipo"))->SetAsString(QStringLiteral("P"));
        u->Post();
        m_servico->Gravar();
        MudouRegistro(&m_dm->QPro);
    });
}

void TFormProduto::tbExcluirClick(TObject *)
{
    ExcluirComConfirmacao(&m_dm->DsPro, m_dm->QPro.FieldByName(QStringLiteral("prodes"))->AsString(),
                          QStringLiteral("o Produto"));
}

void TFormProduto::tbBuscarClick(TObject *)
{
    ExecutarAcao([this] { m_servico->Buscar(); });
}

void TFormProduto::tbListagemClick(TObject *)
{
    Listagem(&m_dm->DsPro, QStringLiteral("Produtos"), kv::SqlListagemProdutos());
}

void TFormProduto::tbCopiarClick(TObject *)
{
    ExecutarAcao([this] {
        TServicoDuplicarProduto duplicar(m_dm);
        // CodigoOrigem is evaluated as an argument, so it runs before DuplicaRegistro. The copy
        // then takes the source's family, and both its registering and altering stamps are set to
        // now and the current user before Duplicar.
        DuplicaRegistro(&m_dm->DsPro,
                        {EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes, EditMarcaDes, EditAppDes, EditCEDes},
                        QStringLiteral("select * from pro where procod=") + QString::number(duplicar.CodigoOrigem()));
        TDataSet *p = &m_dm->QPro;
        p->FieldByName(QStringLiteral("profamcod"))->SetAsInteger(duplicar.FamiliaOrigem());
        const QDateTime agora = DataHoraServidor();
        for (const char *c : {"procadhorario", "proalthorario"})
            p->FieldByName(QString::fromLatin1(c))->SetAsDateTime(agora);
        for (const char *c : {"procadusuparcod", "proaltusuparcod"})
            p->FieldByName(QString::fromLatin1(c))->SetAsInteger(CodigoUsuario);
        duplicar.Duplicar();
    });
}

void TFormProduto::tbAtualizarClick(TObject *)
{
    // Reloads the current product by reopening QPro with its own code as parameter 0. MudouEstado
    // enables this only outside editing and for a code above zero.
    const int procod = m_dm->QPro.FieldByName(QStringLiteral("procod"))->AsInteger();
    m_dm->QPro.Close();
    m_dm->QPro.Params[0].SetAsInteger(procod);
    m_dm->QPro.Open();
}

QString TFormProduto::SqlBuscaRapida()
{
    return kv::SqlProdutoPorCodigoBarras();
}

void TFormProduto::EditBuscaRapidaKeyPress(TObject *, QChar &Key)
{
    // Keys other than character 13 are limited to digits, comma and character 8. Character 13 is
    // consumed and starts the search.
    if (Key != QChar(13)) {
        if (!(Key.isDigit() || Key == QLatin1Char(',') || Key == QChar(8)))
            Key = QChar();
        return;
    }
    Key = QChar();
    const QString texto = EditBuscaRapida->Text();
    if (texto.isEmpty()) {
        kv::FocaSePossivel(DBEditDes);
        return;
    }
    // A result of zero or less counts as not found, and focus goes back to the search edit.
    const int procod = RetornaValor(SqlBuscaRapida(), texto).toInt();
    if (procod <= 0) {
        Mensagem(QStringLiteral("Não foi possível encontrar o produto com o parâmetro '") + texto + QLatin1Char('\''),
                 8);
        kv::FocaSePossivel(EditBuscaRapida);
        return;
    }
    // Any edit or cached change on the current product is discarded before the found one is
    // loaded, without asking.
    if (m_dm->QPro.UpdatesPending() || kv::EmEdicao(&m_dm->QPro)) {
        m_dm->QPro.Cancel();
        m_dm->QPro.CancelUpdates();
    }
    m_dm->QPro.Close();
    m_dm->QPro.Params[0].SetAsInteger(procod);
    m_dm->QPro.Open();
    // After reopening, the packaging and supplier queries are narrowed to the main ones.
    m_dm->FiltrarEmbalagensPrincipais();
    m_dm->FiltrarFornecedoresPrincipais();
    kv::FocaSePossivel(DBEditDes);
}

void TFormProduto::DBTextProArqFotoClick(TObject *)
{
    TField *foto = m_dm->QPro.FieldByName(QStringLiteral("proarqfoto"));
    if (!kv::EmEdicao(&m_dm->QPro)) {
        TFormExibirImagem exibir(this);
        exibir.MostrarCaminho(foto->AsString());
        exibir.ShowModal();
        return;
    }
    TFormSelecionarImagem selecionar(this);
    selecionar.MostrarCaminho(foto->AsString());
    selecionar.ShowModal();
    // The chosen path is written to proarqfoto only when the choice is confirmed.
    if (selecionar.Confirmado)
        foto->SetAsString(selecionar.Caminho());
}

void TFormProduto::bbNcmClick(TObject *Sender)
{
    // A lookup that succeeds reloads the tax grid for the product; otherwise the grid is closed.
    if (m_lookupNcm->ExecutarLookup(Sender))
        AbrirTributacao();
    else
        QTribE.Close();
}

kv::FiltrosRelacaoProduto TFormProduto::FiltrosRelacao() const
{
    return {EditRelCeCod,   EditRelFamCod,  EditRelAppCod, EditRelScatCod, EditRelCatCod,
            EditRelSecpCod, EditRelDepCod,  EditForCod,    cbDispVenda,    cbTipoForn};
}

QString TFormProduto::SqlRelPro(QVariantList &valores) const
{
    // valores is passed on to kv::SqlRelacaoProduto together with the filter controls from
    // FiltrosRelacao.
    return kv::SqlRelacaoProduto(FiltrosRelacao(), valores);
}

QString TFormProduto::SqlExtLote()
{
    return kv::SqlExtratoLoteProduto();
}

