// The product register's controls, its datasets, lookups and the events
// they are wired to; what the events do is in TFormPro.cpp.

#include "registers/TFormPro.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormBaseCadastro.h"
#include "core/TPainelGRID.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/ControlesCadastro.h"
#include "registers/RegrasProduto.h"
#include "registers/RotinasCadastros.h"
#include "registers/SqlProduto.h"
#include "registers/TelaProduto.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "registers/TFormLote.h"
#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"
#include "registers/TServicoDuplicarProduto.h"
#include "registers/TServicoProdutoEmpresa.h"
#include "registers/TServicoSalvarImagemProduto.h"
#include "shell/AbrirRotina.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>
#include <tuple>

namespace tformpro {

// Declared here and used throughout the constructor and the event lambdas below to reach a field
// of a dataset by its column name, for example campo(&QProCorte, "procortepercdesag").
TField *campo(const TDataSet *ds, const char *nome);
// Reopens a query with parameter values in list order. The order must follow each statement's own
// parameters: QueryFPE and QueryEst take the zero before the company code, while QLote and
// QueryEstLoteMv take the company code first.
void reabre(TQuery &q, const QVariantList &valores);

// The columns UsUVE writes to the uve table. The names are comma-separated with no spaces, because
// colunas splits on the bare comma and would keep a space as part of the next name.
const char *const colunasUVE =
    "uvecod,uvetipo,uveprocod,uvecodbar,uvedes,uveun,uvemult,uvedivunit,uvepesoliq,uvepesobruto,uvevolume,"
    "uvepercdifpreco,uvedispven,uvedispfv,uvedispentr,uvedispetiq,uvelitro,uvepermitirvendafracionada,uvelargura,"
    "uvealtura,uveprofundidade";
// The supplier's other-expense percentage and value are read, never written
// here.
const char *const colunasFPE =
    "fpeempparcod,fpeprocod,fpeforparcod,fpecodproforn,fpetipo,fpemult,fpefrete,fpeipi,fpest,fpeoutrasdesp,"
    "fpeoutrasdespforn,fpefretetipovalor,fpeipitipovalor,fpesttipovalor,fpeoutrasdesptipovalor,"
    "fpeoutrasdespforntipovalor,fpeqtmaster,fpeprodes";

// Splits a column list on every comma without trimming or dropping empty parts. For example,
// "cbcod,cbprocod,cbtcbdes" gives three names, while "a, b" would give "a" and " b" with its
// leading space.
QStringList colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(','));
}

// Builds a grid of `pai`, bound to `fonte`, with one column per pair in list order. The first
// member of each pair is the field name and the second is the title shown. The grid is read-only,
// so rows change only through the entry panels and the dataset code, never by typing in a cell.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte, const QList<QPair<const char *, QString>> &cols,
               int x, int y, int largura, int altura)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetReadOnly(true);
    g->SetBounds(x, y, largura, altura);
    g->SetDataSource(fonte);
    // Columns are appended in the order listed, so the list order is the on-screen column order.
    for (const auto &[coluna, titulo] : cols)
        g->AddColumn(QString::fromLatin1(coluna))->Title()->SetCaption(titulo);
    return g;
}

// An entry edit of a panel: painted on entry and exit, its whole text
// selected on entry, and a text of its own when entered empty.
void entrada(TEdit *e, const QString &vazio, std::function<void(QChar &, const QString &)> filtro)
{
    // A lookup bound to the edit keeps its own entry step.
    e->OnEnter = [e, vazio, antes = e->OnEnter](TObject *s) {
        // When an OnEnter existed before this call, it runs in place of EntraCampo, so entrada
        // must be called after any lookup has bound the edit. LigaEventos runs after CriaLookups,
        // so EditUVEVUn keeps the entry step of the unit lookup that liga gave it earlier.
        if (antes)
            antes(s);
        else
            EntraCampo(s);
        // The default is only written when the edit is empty on entry. EditUVEVMult entered blank
        // shows "1", while an edit already holding "3" keeps it.
        if (!vazio.isEmpty() && e->Text().isEmpty())
            e->SetText(vazio);
        // Selecting everything after the default is placed lets the first key typed replace it
        // instead of appending to it.
        e->SelectAll();
    };
    // An exit handler set before this call survives, and one set after it replaces this one. That
    // is why EditUVEVDes's later handler calls SaiCampo itself.
    if (!e->OnExit)
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    // A filter is installed only when one is given, and it replaces any earlier key handler.
    // EditUVEVUn is passed no filter, so its SoLetras handler from CriaLookups stays. EditFPEMult
    // gets `numeros` here, but this is then overwritten by its own Enter handler.
    if (filtro)
        e->OnKeyPress = [e, filtro](TObject *, QChar &k) { filtro(k, e->Text()); };
}

// Key filter for value edits: FiltraValor checks the key against the current text with both flags
// off.
void valor(QChar &k, const QString &t)
{
    FiltraValor(k, t, false, false);
}

// Same as `valor` except that the first flag passed to FiltraValor is on. It serves the divisor,
// litres and price-difference edits of the packaging panel.
void valorNegativo(QChar &k, const QString &t)
{
    FiltraValor(k, t, true, false);
}

// Letter filter for the S/N packaging flags. It ignores the current text and passes true to
// SoSimNao.
void simNao(QChar &k, const QString &)
{
    SoSimNao(k, true);
}

// Digit filter that ignores the current text. It is used for the volume, the supplier multiplier
// and the supplier cost edits.
void numeros(QChar &k, const QString &)
{
    SoNumero(k);
}

} // namespace tformpro

using namespace tformpro;

// Construction follows a fixed order: the cached and read-only datasets first, then the controls
// that bind to their sources, the lookups, the events, the rights and company configuration, the
// opening of every list, the two grid panels, and a final state refresh.
TFormPro::TFormPro(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPro"));
    SetCaption(QStringLiteral("Cadastro de Produtos"));
    SetKeyPreview(true);
    resize(940, 700);

    // The datasets come first: the controls bind to their sources.
    const auto sql = [](const char *dataset) { return kv::SqlDadosCadastroProduto(QString::fromLatin1(dataset)); };
    kv::PreparaConsultaCache(QueryPro, UsPro, DsPro, "QueryPro", sql("QueryPro"));
    // Only the delete statement of UsPro is set in this file. The insert and update of the product
    // go through the cached dataset's own preparation.
    UsPro.DeleteSQL.SetText(kv::SqlExclusaoCadastroProduto());
    // Four product columns are declared with type, size, label and the final true flag. The
    // description keeps its bare column name as its label, while department, brand and NCM carry
    // readable captions.
    kv::CampoCadastro(QueryPro, QStringLiteral("prodes"), ftString, 254, QStringLiteral("prodes"), true);
    kv::CampoCadastro(QueryPro, QStringLiteral("prodeppcod"), ftInteger, 0, QStringLiteral("Departamento"), true);
    kv::CampoCadastro(QueryPro, QStringLiteral("promarcascod"), ftInteger, 0, QStringLiteral("Marca"), true);
    kv::CampoCadastro(QueryPro, QStringLiteral("proncm"), ftString, 254, QStringLiteral("NCM"), true);

    // The current company's stock row of the product is prepared the same way. It also gets the
    // captions of the application, commission category and PIS/COFINS CST columns.
    kv::PreparaConsultaCache(QueryEst, USEst, DsEst, "QueryEst", sql("QueryEst"));
    kv::CampoCadastro(QueryEst, QStringLiteral("estappcod"), ftInteger, 0, QStringLiteral("Código da Aplicação"),
                      true);
    kv::CampoCadastro(QueryEst, QStringLiteral("estcecod"), ftInteger, 0, QStringLiteral("Categoria de Comissão"),
                      true);
    kv::CampoCadastro(QueryEst, QStringLiteral("estcstpiscofinscod"), ftString, 4, QStringLiteral("CST Pis/Cofins"),
                      true);
    // A calculated float filled by QueryEstCalcFields on every row. It is shown read-only as
    // "Custo Real Entrada" in the last-entry group.
    QueryEst.AddField(QStringLiteral("custorealCalculado"), ftFloat, fkCalculated);

    kv::PreparaConsultaCache(QueryFPE, UsFPE, DsFPE, "QueryFPE", sql("QueryFPE"));
    // The fpe row is keyed by company, product and supplier together, so a product holds at most
    // one row per supplier within a company. Updates and deletes locate the row by those three
    // columns.
    kv::DefineAtualizacao(UsFPE, QStringLiteral("fpe"), colunas(colunasFPE),
                          {QStringLiteral("fpeempparcod"), QStringLiteral("fpeprocod"), QStringLiteral("fpeforparcod")});
    // The supplier's name is a calculated field, filled per row by QueryFPE's OnCalcFields from
    // fpeforparcod. It is absent from colunasFPE, so UsFPE never writes it.
    QueryFPE.AddField(QStringLiteral("pardes"), ftString, fkCalculated, 254);

    kv::PreparaConsultaCache(QUVE, UsUVE, DsUVE, "QUVE", sql("QUVE"));
    // Packagings are located by uvecod alone, unlike the supplier rows' composite key.
    kv::DefineAtualizacao(UsUVE, QStringLiteral("uve"), colunas(colunasUVE), {QStringLiteral("uvecod")});

    kv::PreparaConsultaCache(QueryCB, UsCB, DsCB, "QueryCB", sql("QueryCB"));
    kv::DefineAtualizacao(UsCB, QStringLiteral("cb"), colunas("cbcod,cbprocod,cbtcbdes"), {QStringLiteral("cbcod")});

    kv::PreparaConsultaCache(QProCorte, UsProCorte, DsProCorte, "QProCorte", sql("QProCorte"));
    // A disaggregation row is keyed by the main product and the item together, so the same item
    // can appear only once under one product.
    kv::DefineAtualizacao(UsProCorte, QStringLiteral("procorte"),
                          colunas("procorteprincprocod,procorteitemprocod,procortepercdesag"),
                          {QStringLiteral("procorteprincprocod"), QStringLiteral("procorteitemprocod")});

    kv::PreparaConsultaCache(QProConversao, UsProConversao, DsProConversao, "QProConversao", sql("QProConversao"));
    // The conversion row carries audit columns. BeforePost of QProConversao fills the creating
    // user and time on each post, while the alteration columns are written as the row holds them.
    kv::DefineAtualizacao(UsProConversao, QStringLiteral("proconvert"),
                          colunas("proconvertprocod,proconvertmpprocod,proconvertmult,proconvertcadusuparcod,"
                                  "proconvertcadhorario,proconvertaltusuparcod,proconvertalthorario"),
                          {QStringLiteral("proconvertprocod"), QStringLiteral("proconvertmpprocod")});

    // Prepares a consultation query: it gets a name, the database and a statement, and its source
    // has AutoEdit off. Data-aware controls therefore never put it into edit mode, and no update
    // object is attached.
    auto leitura = [](TQuery &q, TDataSource &ds, const char *nome, const QString &sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        ds.SetDataSet(&q);
        ds.AutoEdit = false;
    };
    // The cesta items, batches and batch movements each take the statement registered under their
    // own dataset name.
    for (auto [q, ds, nome] : {std::tuple{&QueryItens, &DsItens, "QueryItens"}, std::tuple{&QLote, &DsLote, "QLote"},
                               std::tuple{&QueryEstLoteMv, &DsEstLoteMv, "QueryEstLoteMv"}})
        leitura(*q, *ds, nome, sql(nome));
    // The tax rules of the product use their own statement rather than the one looked up by
    // dataset name.
    leitura(QTribE, DsTribE, "QTribE", kv::SqlTributacaoProduto());
    // The consultation and batch extract queries start with no statement; their text has to be set
    // before they can be opened.
    leitura(QRelPro, DsRelPro, "QRelPro", QString());
    leitura(QueryExtLote, DsExtLote, "QueryExtLote", QString());

    // Controls must exist before lookups can bind to them, and events come last because several
    // handlers wrap or replace the entry, exit and click steps the lookups have already installed.
    CriaControles();
    CriaLookups();
    LigaEventos();

    // The three rights flags are filled here and kept for the life of the screen.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const kv::ConfCadastroProduto conf = kv::LeConfCadastroProduto(CodigoEmpresa);
    m_permiteDupliCodBarras = conf.permiteDupliCodBarras;
    m_confRefProd = conf.referenciaProduto;
    // Whether the company takes PIS/COFINS credit is read once at creation, like the register
    // configuration above it.
    m_credPisCofins = kv::EmpresaAproveitaCredPisCofins(CodigoEmpresa);
    // Users without the cost right see neither the cost group nor the last-entry group. The
    // last-purchase group stays visible.
    const bool custos = ModeloPrivAcaoUsuario::PermiteVerCustoProduto();
    GBUltimaEntrada->SetVisible(custos);
    GBCustos->SetVisible(custos);

    // Every list exists from the start, so the entry panels hold their fields.
    for (TQuery *q : {&QProCorte, &QProConversao, &QUVE, &QueryCB, &QueryItens})
        reabre(*q, {0});
    // These two lists take the product first and the company second, here product 0 of the current
    // company.
    for (TQuery *q : {&QueryFPE, &QueryEst})
        reabre(*q, {0, CodigoEmpresa});
    // The batch list takes the company first, the reverse of the supplier and stock lists just
    // above.
    reabre(QLote, {CodigoEmpresa, 0});

    // The panels wrap grids that CriaControles has already created, so they cannot be built
    // earlier in the constructor.
    PainelDesagregacao = std::make_unique<TPainelGRID>(DBGridDesagregacao);
    PainelConversao = std::make_unique<TPainelGRID>(DBGridProConversao);
    // Items are chosen from the product table by procod, with prodes shown under the alias
    // Descricao.
    auto *lookupCorte =
        new TCriadorLookup(EditProCorteItemCod, {EditProCorteItemDes}, bbProCorteItem,
                           TCriadorSQL(QStringLiteral("pro"), QStringLiteral("procod"),
                                       QStringLiteral("prodes as Descricao"))
                               .Provedor());
    PainelDesagregacao->DefinirLookup(lookupCorte);
    // The item code is the panel's key, the description is added with kind 1, and the percentage
    // is the one field marked to be written.
    PainelDesagregacao->AdicionarCampo(campo(&QProCorte, "procorteitemprocod"), EditProCorteItemCod,
                                       TPainelCampo::Chave, 0);
    PainelDesagregacao->AdicionarCampo(campo(&QProCorte, "prodes"), EditProCorteItemDes, 1, 0);
    PainelDesagregacao->AdicionarCampo(campo(&QProCorte, "procortepercdesag"), EditProCortePerc,
                                       TPainelCampo::Gravar, 0);
    // Sets the display label of the item code field to "Item " exactly as written, trailing space
    // included.
    campo(&QProCorte, "procorteitemprocod")->SetDisplayLabel(QStringLiteral("Item "));
    // As the retail register does, a part that is no part is refused.
    PainelDesagregacao->OnAntesGravar = [this] {
        // A text that is no number the panel refuses as such.
        if (kv::TextoNumerico(EditProCortePerc->Text()) && TextoParaValor(EditProCortePerc->Text()).sign() <= 0)
            throw TExcecaoDataSet(QStringLiteral("O percentual de desagregação do Item deve ser maior que Zero."),
                                  campo(&QProCorte, "procortepercdesag"), false);
    };
    // Both the by-code statement (kind 1) and the search (kind 2) are built for the product loaded
    // at the moment of the lookup; any other kind leaves `sql` untouched. With product 120 loaded,
    // both statements are built for 120.
    const TProvedorSQL conversao = [this](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1 || tipo == 2)
            sql = kv::SqlConversaoProduto(tipo, codigoProduto());
    };
    // Stored under the code edit, in the same map that liga fills for the other lookups.
    m_provedores.insert(EditProConvertCod, conversao);
    PainelConversao->DefinirLookup(new TCriadorLookup(EditProConvertCod, {EditProConvertDes}, bbProConvert, conversao));
    PainelConversao->AdicionarCampo(campo(&QProConversao, "proconvertmpprocod"), EditProConvertCod,
                                    TPainelCampo::Chave, 0);
    PainelConversao->AdicionarCampo(campo(&QProConversao, "prodes"), EditProConvertDes, 1, 0);
    PainelConversao->AdicionarCampo(campo(&QProConversao, "proconvertmult"), EditProConvertMult,
                                    TPainelCampo::Gravar, 0);
    // Mirrors the disaggregation check: "0" or "-2" raises an exception naming proconvertmult. A
    // text that is not a number is left to the panel.
    PainelConversao->OnAntesGravar = [this] {
        if (kv::TextoNumerico(EditProConvertMult->Text()) && TextoParaValor(EditProConvertMult->Text()).sign() <= 0)
            throw TExcecaoDataSet(QStringLiteral("O multiplicador do Item deve ser maior que Zero."),
                                  campo(&QProConversao, "proconvertmult"), false);
    };
    // The percentage and multiplier edits get the same TCompCtrl behaviour as the product's own
    // edits.
    for (QWidget *e : {EditProCortePerc, EditProConvertMult})
        new TCompCtrl(e);

    // Called once explicitly because DsPro's state-change event only fires on later changes, and
    // the buttons and edit controls must already match the browse state when the screen first
    // appears.
    MudouEstado();
}

// Creates and places every control. Product fields bind to DsPro and stock fields to DsEst, and
// each page's controls are parented to its tab sheet.
void TFormPro::CriaControles()
{
    TDataSource *pro = &DsPro, *est = &DsEst;
    // The two entries with a null button and empty name sit between the editing buttons, the
    // search and list buttons, and the help and exit buttons.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {nullptr, ""},
                                {&tbBuscar, "tbBuscar"},
                                {&tbAtualizar, "tbAtualizar"},
                                {&tbListagem, "tbListagem"},
                                {&tbCopiar, "tbCopiar"},
                                {nullptr, ""},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               53, 36);
    // The letter after & in each caption becomes the button's accelerator. Atualizar has none.
    const std::pair<TToolButton *, const char *> legendas[] = {
        {tbNovo, "&Novo"},       {tbAlterar, "&Alterar"}, {tbGravar, "&Gravar"},     {tbExcluir, "&Excluir"},
        {tbBuscar, "&Buscar"},   {tbAtualizar, "Atualizar"}, {tbListagem, "&Listar"}, {tbCopiar, "&Duplicar"},
        {tbAjuda, "A&juda"},     {tbSair, "&Sair"}};
    for (const auto &[b, legenda] : legendas)
        b->SetCaption(QString::fromUtf8(legenda));
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));
    PanelTitulo = new TPanel(this, QStringLiteral("PRODUTO [v24.05.22.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(0, 80, 940, 22);

    // Above the pages.
    LabelProcod = new TLabel(this, QStringLiteral("Código"));
    LabelProcod->SetBounds(4, 106, 80, 16);
    // The code edit is bound to procod. PanelCodigo below is given the same top-left corner and
    // covers the code edit and its search button.
    DBEditProcod = kv::EditDoCampo(this, pro, "DBEditProcod", "procod", 4, 124, 70);
    bbProcod = kv::BotaoBusca(this, "bbProcod", 76, 124);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(4, 124, 96, 22);
    DBEditDes = kv::EditRotulado(this, pro, "DBEditDes", "prodes", QStringLiteral("Descrição"), 104, 106, 330);
    DBEditRef = kv::EditRotulado(this, pro, "DBEditRef", "proref", QStringLiteral("Referência"), 438, 106, 110);
    DBEditDesReduzida = kv::EditRotulado(this, pro, "DBEditDesReduzida", "prodesreduzida",
                                         QStringLiteral("Descrição Reduzida"), 552, 106, 160);
    DBEditEspecificacao = kv::EditRotulado(this, pro, "DBEditEspecificacao", "proespecificacao",
                                           QStringLiteral("Especificação"), 104, 146, 330);
    EditBuscaRapida = kv::EditSimples(this, "EditBuscaRapida", 552, 164, 200);
    EditBuscaRapida->SetText(QStringLiteral("F3 para busca rápida."));
    // Offers a single search option for the quick search.
    cbOpcaoBusca = kv::ComboLista(this, "cbOpcaoBusca", {QStringLiteral("por Cód. Barras")}, 756, 164, 130);

    // The tabs appear in the order they are created.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(4, 192, 932, 480);
    TabProduto = new TTabSheet(PageControl1, QStringLiteral("Produto"));
    TabFornecedor = new TTabSheet(PageControl1, QStringLiteral("Fornecedor"));
    TabEstoque = new TTabSheet(PageControl1, QStringLiteral("Estoque"));
    TabTributacao = new TTabSheet(PageControl1, QStringLiteral("Tributação"));
    TabCesta = new TTabSheet(PageControl1, QStringLiteral("Itens da Cesta Básica"));
    TabLotes = new TTabSheet(PageControl1, QStringLiteral("Lotes"));
    TabDesagregacao = new TTabSheet(PageControl1, QStringLiteral("Desagregação"));
    TabConversao = new TTabSheet(PageControl1, QStringLiteral("Conversão de Estoque"));
    TabConsulta = new TTabSheet(PageControl1, QStringLiteral("Consulta"));

    // "Produto".
    QWidget *p = TabProduto;
    kv::CriaClassificacaoProduto(
        p, pro, est, 200,
        {DBEditDeppCod, DBEditSecpCod, DBEditCatCod, DBEditScatCod, EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes,
         bbDepp, bbSecp, bbCat, bbSCat, sbDepp, sbSecp, sbCat, sbSCat, DBEditMarca, EditMarcaDes, bbMarca, SBMarca,
         DBEditFamilia, EditFamDes, bbFam, sbFam, DBEditAppCod, EditAppDes, bbApp, DBEditCECod, EditCEDes, bbCE});
    // Scaled contents stretch whatever picture is loaded to the label's 120 by 110 area.
    ImgFotoProduto = new QLabel(p);
    ImgFotoProduto->setObjectName(QStringLiteral("ImgFotoProduto"));
    ImgFotoProduto->setGeometry(8, 330, 120, 110);
    ImgFotoProduto->setScaledContents(true);
    EditImagem = kv::EditSimples(p, "EditImagem", 132, 330, 160, true);
    sbSelecionarImagem = kv::BotaoMais(p, "sbSelecionarImagem", 132, 356);
    sbSelecionarImagem->SetCaption(QStringLiteral("..."));
    sbLimparImagem = kv::BotaoMais(p, "sbLimparImagem", 158, 356);
    sbLimparImagem->SetCaption(QStringLiteral("X"));

    GBEmbalagens = new TGroupBox(p, QStringLiteral("Embalagens de venda"));
    GBEmbalagens->SetName(QStringLiteral("GBEmbalagens"));
    GBEmbalagens->SetBounds(330, 4, 590, 440);
    PanelSai = new TPanel(GBEmbalagens);
    PanelSai->SetName(QStringLiteral("PanelSai"));
    PanelSai->SetBounds(4, 18, 582, 132);
    QWidget *s = PanelSai;
    // Each packaging field is a label with its edit 16 pixels below, limited to 8 characters. The
    // description and the barcode are widened right after they are created, to 20 and 32767.
    auto campoSai = [&](const char *nome, const QString &legenda, int x, int y, int largura) {
        kv::Rotulo(s, legenda, x, y);
        TEdit *e = kv::EditSimples(s, nome, x, y + 16, largura);
        e->SetMaxLength(8);
        return e;
    };
    EditUVEVDes = campoSai("EditUVEVDes", QStringLiteral("Embalagem"), 4, 2, 120);
    EditUVEVDes->SetMaxLength(20);
    kv::RotuloEm(s, "Tipo", 128, 2);
    cbTipoUVE = kv::ComboLista(s, "cbTipoUVE", {QStringLiteral("Principal"), QStringLiteral("Alternativo")}, 128, 18,
                               90);
    EditUVEVUn = campoSai("EditUVEVUn", QStringLiteral("UN"), 222, 2, 40);
    bbUnidade = kv::BotaoBusca(s, "bbUnidade", 264, 18);
    bbUnidade->SetHint(QStringLiteral("Listagem de Unidades"));
    sbUnidade = kv::BotaoMais(s, "sbUnidade", 290, 18);
    EditUVEVCodBar = campoSai("EditUVEVCodBar", QStringLiteral("Cód. Barras"), 316, 2, 130);
    EditUVEVCodBar->SetMaxLength(32767);
    EditUVEVMult = campoSai("EditUVEVMult", QStringLiteral("Mult"), 450, 2, 60);
    EditUVEVDiv = campoSai("EditUVEVDiv", QStringLiteral("Divisor"), 514, 2, 60);
    EditUVEVPesoLiq = campoSai("EditUVEVPesoLiq", QStringLiteral("Peso Líq."), 4, 44, 60);
    EditUVEVPesoBruto = campoSai("EditUVEVPesoBruto", QStringLiteral("Peso Bruto"), 68, 44, 60);
    EditUVEVAltura = campoSai("EditUVEVAltura", QStringLiteral("Altura"), 132, 44, 60);
    EditUVEVLargura = campoSai("EditUVEVLargura", QStringLiteral("Largura"), 196, 44, 60);
    EditUVEVProfundidade = campoSai("EditUVEVProfundidade", QStringLiteral("Profundidade"), 260, 44, 60);
    EditUVEVVolume = campoSai("EditUVEVVolume", QStringLiteral("Volume"), 324, 44, 60);
    EditUVEVLitros = campoSai("EditUVEVLitros", QStringLiteral("Litros"), 388, 44, 60);
    EditUVEVPercDifPreco = campoSai("EditUVEVPercDifPreco", QStringLiteral("%Dif.Pr"), 452, 44, 60);
    EditUVEUsaQtdeFrac = campoSai("EditUVEUsaQtdeFrac", QStringLiteral("Frac."), 4, 86, 40);
    EditUVEUsaQtdeFrac->SetHint(QStringLiteral("Usa Quantidade Fracionada"));
    EditUVEDispEtiq = campoSai("EditUVEDispEtiq", QStringLiteral("Etiq."), 48, 86, 40);
    EditUVEEntr = campoSai("EditUVEEntr", QStringLiteral("Entr."), 92, 86, 40);
    EditUVEVDispVen = campoSai("EditUVEVDispVen", QStringLiteral("Venda"), 136, 86, 40);
    EditUVEVDispFV = campoSai("EditUVEVDispFV", QStringLiteral("F.V."), 180, 86, 40);
    DBGridUVES =
        grade(GBEmbalagens, "DBGridUVES", &DsUVE,
              {{"uvedes", QStringLiteral("Embalagem")},       {"uvetipo", QStringLiteral("Tipo")},
               {"uveun", QStringLiteral("UN")},               {"uvemult", QStringLiteral("Mult")},
               {"uvedivunit", QStringLiteral("Divisor")},     {"uvecodbar", QStringLiteral("Cód. Barras")},
               {"uvepesoliq", QStringLiteral("Peso Líq.")},   {"uvepesobruto", QStringLiteral("Peso Bruto")},
               {"uvealtura", QStringLiteral("Altura")},       {"uvelargura", QStringLiteral("Largura")},
               {"uveprofundidade", QStringLiteral("Profundidade")}, {"uvevolume", QStringLiteral("Volume")},
               {"uvelitro", QStringLiteral("Litros")},        {"uvepercdifpreco", QStringLiteral("%Dif.Pr")},
               {"uvepermitirvendafracionada", QStringLiteral("Vende Qtde Frac.")},
               {"uvedispetiq", QStringLiteral("Disp.Etiq")},  {"uvedispentr", QStringLiteral("Disp. Entr")},
               {"uvedispven", QStringLiteral("Disp. Venda")}, {"uvedispfv", QStringLiteral("Disp. FV")}},
              4, 156, 582, 276);

    // "Fornecedor".
    p = TabFornecedor;
    GBFPE = new TGroupBox(p, QStringLiteral("Fornecedor"));
    GBFPE->SetName(QStringLiteral("GBFPE"));
    GBFPE->SetBounds(4, 4, 916, 180);
    QWidget *g = GBFPE;
    kv::RotuloEm(g, "Fornecedor", 8, 18);
    EditFpeCod = kv::EditSimples(g, "EditFpeCod", 8, 34, 70);
    EditFpeCod->SetMaxLength(8);
    bbFPE = kv::BotaoBusca(g, "bbFPE", 80, 34);
    bbFPE->SetHint(QStringLiteral("Listagem de Fornecedores"));
    EditFPEDes = kv::EditSimples(g, "EditFPEDes", 106, 34, 300, true);
    sbForn = kv::BotaoMais(g, "sbForn", 410, 34);
    kv::RotuloEm(g, "Cod Produto", 440, 18);
    EditFPEcodproforn = kv::EditSimples(g, "EditFPEcodproforn", 440, 34, 120);
    kv::RotuloEm(g, "Tipo", 564, 18);
    cbFPETipo = kv::ComboLista(g, "cbFPETipo", {QStringLiteral("Principal"), QStringLiteral("Alternativo")}, 564, 34,
                               100);
    kv::RotuloEm(g, "Qt. Master", 668, 18);
    EditFPEqtMaster = kv::EditSimples(g, "EditFPEqtMaster", 668, 34, 70);
    EditFPEqtMaster->SetText(QStringLiteral("1"));
    kv::RotuloEm(g, "Descrição do Produto para o Fornecedor", 8, 60);
    MemoFornProDes = new TMemo(g);
    MemoFornProDes->SetName(QStringLiteral("MemoFornProDes"));
    MemoFornProDes->SetBounds(8, 76, 400, 40);
    // The order matters to TipoValor: only "Percentual" maps to "P", so "Valor" and any other text
    // map to "V".
    const QStringList tipos{QStringLiteral("Percentual"), QStringLiteral("Valor")};
    // Each supplier cost is a small group holding a value edit and its kind list. The list is
    // handed back through `tipo`, so the member combo pointer is set as a side effect.
    auto custo = [&](const char *nome, TComboBox **tipo, const char *nomeTipo, const QString &legenda, int x,
                     int y) {
        auto *grupo = new TGroupBox(g, legenda);
        grupo->SetBounds(x, y, 150, 50);
        TEdit *e = kv::EditSimples(grupo, nome, 4, 20, 60);
        *tipo = kv::ComboLista(grupo, nomeTipo, tipos, 68, 20, 78);
        return e;
    };
    EditFPEFrete = custo("EditFPEFrete", &cbFPEFreteTipo, "cbFPEFreteTipo", QStringLiteral("Frete"), 412, 60);
    EditFPEIPI = custo("EditFPEIPI", &cbFPEIPITipo, "cbFPEIPITipo", QStringLiteral("IPI"), 566, 60);
    EditFPEST = custo("EditFPEST", &cbFPESTTipo, "cbFPESTTipo", QStringLiteral("Subst. Tributária"), 720, 60);
    EditFPEOutrasDesp = custo("EditFPEOutrasDesp", &cbFPEOutrasDespTipo, "cbFPEOutrasDespTipo",
                              QStringLiteral("Outras Desp."), 412, 114);
    EditFPEOutrasDespForn = custo("EditFPEOutrasDespForn", &cbFPEOutrasDespFornTipo, "cbFPEOutrasDespFornTipo",
                                  QStringLiteral("Outras Desp. Fornecedor"), 566, 114);
    kv::RotuloEm(g, "Multiplicador", 8, 122);
    EditFPEMult = kv::EditSimples(g, "EditFPEMult", 8, 138, 70);
    // The supplier name column reads the calculated pardes field and carries the title ".".
    DBGridFPE = grade(p, "DBGridFPE", &DsFPE,
                      {{"fpeforparcod", QStringLiteral("Fornecedor")}, {"pardes", QStringLiteral(".")},
                       {"fpecodproforn", QStringLiteral("Cod Produto")}, {"fpeqtmaster", QStringLiteral("Qt.Master")},
                       {"fpetipo", QStringLiteral("Tipo")}, {"fpefrete", QStringLiteral("Frete")},
                       {"fpeipi", QStringLiteral("IPI")}, {"fpest", QStringLiteral("ST")},
                       {"fpeoutrasdesp", QStringLiteral("Outras Desp")},
                       {"fpeoutrasdespforn", QStringLiteral("Outras Desp Forn")}, {"fpemult", QStringLiteral("Mult")},
                       {"fpeprodes", QStringLiteral("Des.Produto")}},
                      4, 190, 916, 250);

    // "Estoque".
    p = TabEstoque;
    // A read-only stock edit 90 pixels wide. Callers showing a product column rebind it
    // afterwards, as the creation and alteration times do.
    auto somenteLeitura = [&](QWidget *pai, const char *nome, const char *coluna, const QString &legenda, int x,
                              int y) {
        TDBEdit *e = kv::EditRotulado(pai, est, nome, coluna, legenda, x, y, 90);
        e->SetReadOnly(true);
        return e;
    };
    // Seven quantity edits laid out in one row, 94 pixels apart: x runs 8, 102, 196 and so on up
    // to 572. qtdedisp is also forced read-only when QueryEst opens.
    const struct {
        const char *nome, *coluna, *legenda;
    } quantidades[] = {{"DBEditQtde", "estqtde", "Físico"},           {"DBEditQtdeRes", "estqtderes", "Reservado"},
                       {"DBEditQtdeBloq", "estqtdebloq", "Bloqueado"}, {"DBEditQtdePend", "estqtdepend", "Pendente"},
                       {"DBEditQtdeDisp", "qtdedisp", "Disponível"},  {"DBEditQtdeDiverg", "estqtdediverg", "Divergência"},
                       {"DBEditQtdeCompra", "estqtdecompra", "A Chegar"}};
    int x = 8;
    for (const auto &q : quantidades) {
        somenteLeitura(p, q.nome, q.coluna, QString::fromUtf8(q.legenda), x, 4);
        x += 94;
    }
    DBEditQtdeMin = kv::EditRotulado(p, est, "DBEditQtdeMin", "estqtdemin", QStringLiteral("Estoque Mínimo"), 8, 48, 90);
    DBEditQtdePontoPed =
        kv::EditRotulado(p, est, "DBEditQtdePontoPed", "estqtdepontoped", QStringLiteral("Ponto de Pedido"), 102, 48, 90);
    DBEditQtDiaVenc =
        kv::EditRotulado(p, pro, "DBEditQtDiaVenc", "proqtdiavenc", QStringLiteral("Validade (dias)"), 196, 48, 90);
    const struct {
        const char *nome, *coluna, *legenda;
        int largura;
    } enderecos[] = {{"DBEditEndResumido", "estendresumido", "Endereço", 120},
                     {"DBEditEndDeposito", "estenddeposito", "Depósito", 60},
                     {"DBEditEndRua", "estendrua", "Rua", 60},
                     {"DBEditEndPredio", "estendpredio", "Prédio", 60},
                     {"DBEditEndApto", "estendapto", "Apto", 60},
                     {"DBEditEndNivel", "estendnivel", "Nível", 60}};
    // Address edits advance by their own width plus 4, so x runs 300, 424, 488, 552, 616, 680.
    x = 300;
    for (const auto &e : enderecos) {
        new TCompCtrl(kv::EditRotulado(p, est, e.nome, e.coluna, QString::fromUtf8(e.legenda), x, 48, e.largura));
        x += e.largura + 4;
    }
    DBCheckForaLinha = kv::MarcaDoCampo(p, est, "DBCheckForaLinha", "estforalinha", "Fora Linha", 8, 92);
    DBCheckForaLinha->SetHint(QStringLiteral("Fora de linha é um produto que não será mais fabricado."));
    DBCheckDispFV = kv::MarcaDoCampo(p, est, "DBCheckDispFV", "estdispfv", "Força de Vendas", 8, 114);
    DBCheckDispVen = kv::MarcaDoCampo(p, est, "DBCheckDispVen", "estdispven", "Venda", 8, 136);
    DBCheckControleLote = kv::MarcaDoCampo(p, est, "DBCheckControleLote", "estusacontrolelote", "Usa controle de lote", 8, 158);
    DBCheckBalanca = kv::MarcaDoCampo(p, pro, "DBCheckBalanca", "probalanca", "Balança", 8, 180);
    DBCheckCalcDebCred = kv::MarcaDoCampo(p, est, "DBCheckCalcDebCred", "estcalcdebcred", "Calcula Débito/Crédito", 8, 202);
    // The three items map to PR, CB and KT in order. Choosing "Kit" stores "KT" in protipo.
    DBRadioGroupTipo = new TDBRadioGroup(p, QStringLiteral("Tipo"));
    DBRadioGroupTipo->SetName(QStringLiteral("DBRadioGroupTipo"));
    DBRadioGroupTipo->SetItems({QStringLiteral("Produto"), QStringLiteral("Cesta Básica"), QStringLiteral("Kit")});
    DBRadioGroupTipo->SetColumns(3);
    DBRadioGroupTipo->SetValues({QStringLiteral("PR"), QStringLiteral("CB"), QStringLiteral("KT")});
    DBRadioGroupTipo->SetDataSource(pro);
    DBRadioGroupTipo->SetDataField(QStringLiteral("protipo"));
    DBRadioGroupTipo->SetBounds(220, 92, 240, 44);
    // The second item list maps "Venda" to V and "Principal" to P in prouvenf.
    DBRadioGroupUveNF = new TDBRadioGroup(p, QStringLiteral("Embalagem utilizada na impressão do DANFE"));
    DBRadioGroupUveNF->SetName(QStringLiteral("DBRadioGroupUveNF"));
    DBRadioGroupUveNF->SetItems({QStringLiteral("Venda"), QStringLiteral("Principal")});
    DBRadioGroupUveNF->SetValues({QStringLiteral("V"), QStringLiteral("P")});
    DBRadioGroupUveNF->SetDataSource(pro);
    DBRadioGroupUveNF->SetDataField(QStringLiteral("prouvenf"));
    DBRadioGroupUveNF->SetBounds(470, 92, 300, 44);
    GBCustos = new TGroupBox(p, QStringLiteral("Custos"));
    GBCustos->SetName(QStringLiteral("GBCustos"));
    GBCustos->SetBounds(780, 92, 130, 60);
    somenteLeitura(GBCustos, "DBEditCustoReal", "estcustoreal", QStringLiteral("Custo Real"), 4, 14);
    GBUltimaEntrada = new TGroupBox(p, QStringLiteral("Última Entrada"));
    GBUltimaEntrada->SetName(QStringLiteral("GBUltimaEntrada"));
    GBUltimaEntrada->SetBounds(8, 230, 700, 150);
    // Inside this method the name `entrada` refers to this array, not to the panel edit helper in
    // the tformpro namespace.
    const struct {
        const char *nome, *coluna, *legenda;
    } entrada[] = {{"DBEditDtUltEntr", "estdtultentr", "Data"},
                   {"DBEditQtdeUltEntr", "estqtdeultentr", "Qtde"},
                   {"DBEditNFUltEntr", "estnfultentr", "Nota"},
                   {"DBEditVlNFUltEntr", "estvlnfultentr", "Vl. Aquisição"},
                   {"DBEditForUltEntr", "estforparcodultentr", "Fornecedor"},
                   {"DBEditSTUltEntr", "estvlstultentr", "ST"},
                   {"DBEditOutrosUltEntr", "estvloutrosultentr", "Outros"},
                   {"DBEditIPIUltEntr", "estvlipiultentr", "IPI"},
                   {"DBEditCustoCompra", "estcustocompra", "Custo Compra"},
                   {"DBEditFreteUltEntr", "estvlfreteultentr", "Frete"},
                   {"DBEditDescUltEntr", "estvldescultentr", "Desconto"},
                   {"DBEditOutrosFornUltEntr", "estvloutrosdespfornultentr", "Outras Desp. Forn."},
                   {"DBEditPercCredPisCofins", "estperccredpiscofinsultentr", "% Créd. PIS/COFINS"},
                   {"DBEditVlCredPisCofins", "estvlcredpiscofinsultentr", "Vl. Créd. PIS/COFINS"},
                   {"DBEditCustoRealCalculado", "custorealCalculado", "Custo Real Entrada"},
                   {"DBEditCustoRealAtual", "estcustoreal", "Custo Real Atual"}};
    // Seven edits per row: column i % 7 and row i / 7. For i = 15 the edit goes to x 100, y 100.
    // The ICMS credit edits that follow continue the same row at 196, 292, 388 and 484.
    int i = 0;
    for (const auto &e : entrada) {
        somenteLeitura(GBUltimaEntrada, e.nome, e.coluna, QString::fromUtf8(e.legenda), 4 + (i % 7) * 96,
                       16 + (i / 7) * 42);
        ++i;
    }
    DBEditPercCredICMSUltEntr = somenteLeitura(GBUltimaEntrada, "DBEditPercCredICMSUltEntr", "estperccredicmsultentr",
                                               QStringLiteral("% Créd. ICMS"), 196, 100);
    DBEditVlCredICMSUltEntr = somenteLeitura(GBUltimaEntrada, "DBEditVlCredICMSUltEntr", "estvlcredicmsultentr",
                                             QStringLiteral("Vl. Créd. ICMS"), 292, 100);
    kv::EditRotulado(GBUltimaEntrada, est, "DBEditPercCredICMSEfet", "estperccredicmsefetultentr",
                     QStringLiteral("% Créd. Benef."), 388, 100, 90);
    kv::EditRotulado(GBUltimaEntrada, est, "DBEditVlCredICMSEfet", "estvlcredicmsefetultentr",
                     QStringLiteral("Vl. Créd. Benef."), 484, 100, 90);
    GBUltimaCompra = new TGroupBox(p, QStringLiteral("Última Compra"));
    GBUltimaCompra->SetName(QStringLiteral("GBUltimaCompra"));
    GBUltimaCompra->SetBounds(712, 230, 200, 150);
    somenteLeitura(GBUltimaCompra, "DBEditDtUltCompra", "estdtultcompra", QStringLiteral("Data"), 4, 16);
    somenteLeitura(GBUltimaCompra, "DBEditForUltCompra", "estforparcodultcompra", QStringLiteral("Fornecedor"), 100, 16);
    somenteLeitura(GBUltimaCompra, "DBEditQtdeUltCompra", "estqtdeultcompra", QStringLiteral("Qtde"), 4, 58);
    kv::RotuloEm(p, "Cadastrado por", 8, 390);
    EditCadUsuDes = kv::EditSimples(p, "EditCadUsuDes", 8, 406, 220, true);
    // procadhorario belongs to the product, so the stock source that somenteLeitura gives is
    // replaced by DsPro.
    somenteLeitura(p, "DBEditCadHorario", "procadhorario", QStringLiteral("em"), 232, 390)->SetDataSource(pro);
    kv::RotuloEm(p, "Alterado por", 340, 390);
    EditAltUsuDes = kv::EditSimples(p, "EditAltUsuDes", 340, 406, 220, true);
    somenteLeitura(p, "DBEditAltHorario", "proalthorario", QStringLiteral("em"), 564, 390)->SetDataSource(pro);

    // "Tributação".
    p = TabTributacao;
    DBGridTrib = grade(p, "DBGridTrib", &DsTribE,
                       {{"regtribcod", QStringLiteral("Regime")},     {"regtribdes", QStringLiteral("Descrição")},
                        {"tribuforig", QStringLiteral("UF Origem")},  {"tribufdest", QStringLiteral("UF Destino")},
                        {"gtcfopcod", QStringLiteral("CFOP")},        {"tribgtcod", QStringLiteral("Grupo")},
                        {"gtdes", QStringLiteral("Grupo Tributário")}, {"gtaliqicms", QStringLiteral("Aliq. ICMS")}},
                       4, 4, 916, 150);
    // Builds a tax code edit 80 pixels wide, with its search button at x + 82 and its description
    // edit at x + 108. The button and description pointers are handed back through `b` and `des`.
    auto tributo = [&](TDataSource *fonte, const char *nome, const char *coluna, TEdit **des, const char *nomeDes,
                       TBitBtn **b, const char *nomeBotao, const QString &legenda, int x, int y) {
        TDBEdit *e = kv::EditRotulado(p, fonte, nome, coluna, legenda, x, y, 80);
        *b = kv::BotaoBusca(p, nomeBotao, x + 82, y + 16);
        *des = kv::EditSimples(p, nomeDes, x + 108, y + 16, 300, true);
        return e;
    };
    DBEditNCM =
        tributo(pro, "DBEditNCM", "proncm", &EditNcmDes, "EditNcmDes", &bbNcm, "bbNcm", QStringLiteral("NCM"), 8, 160);
    DBEditNCMEx = kv::EditRotulado(p, pro, "DBEditNCMEx", "proncmex", QStringLiteral("Exceção"), 420, 160, 40);
    DBEditCestCod = tributo(pro, "DBEditCestCod", "procest", &EditCestDes, "EditCestDes", &bbCest, "bbCest",
                            QStringLiteral("CEST"), 8, 200);
    DBEditPisCofins_cst =
        tributo(est, "DBEditPisCofins_cst", "estcstpiscofinscod", &EditPisCofinsCstDes, "EditPisCofinsCstDes",
                &bbcstpiscofins, "bbcstpiscofins", QStringLiteral("CST PIS/COFINS"), 8, 240);
    DBEditIPI_CST = tributo(est, "DBEditIPI_CST", "estcstipicod", &EditIPICSTDes, "EditIPICSTDes", &bbCST_IPI,
                            "bbCST_IPI", QStringLiteral("CST IPI"), 8, 280);
    DBEditGenero = tributo(est, "DBEditGenero", "estgenero", &EditGeneroDes, "EditGeneroDes", &bbGenero, "bbGenero",
                           QStringLiteral("Gênero"), 8, 320);
    DBEditVlPautaPis = kv::EditRotulado(p, est, "DBEditVlPautaPis", "estvlpautapis", QStringLiteral("Base PIS"), 480, 160, 80);
    DBEditVlPautaCofins =
        kv::EditRotulado(p, est, "DBEditVlPautaCofins", "estvlpautacofins", QStringLiteral("Base COFINS"), 564, 160, 80);
    DBEditNatReceita =
        kv::EditRotulado(p, est, "DBEditNatReceita", "estnatreceita", QStringLiteral("Natureza Receita"), 648, 160, 80);
    DBEditVlPautaICMS =
        kv::EditRotulado(p, est, "DBEditVlPautaICMS", "estvlpautaicms", QStringLiteral("Base ICMS"), 480, 200, 80);
    DBEditVlPautaST = kv::EditRotulado(p, est, "DBEditVlPautaST", "estvlpautast", QStringLiteral("Base ST"), 564, 200, 80);
    DBEditVlPautaICMSNContr = kv::EditRotulado(p, est, "DBEditVlPautaICMSNContr", "estvlpautaicmsncontrib",
                                               QStringLiteral("Base ICMS Não Contrib."), 648, 200, 80);
    DBCheckAprovCredICMS = kv::MarcaDoCampo(p, est, "DBCheckAprovCredICMS", "estaprovcredicms", "Aproveita Créd ICMS", 740, 216);
    DBEditAliqIPI = kv::EditRotulado(p, est, "DBEditAliqIPI", "estaliqipi", QStringLiteral("% IPI"), 480, 240, 80);
    DBEditAliqIPI->SetHint(QStringLiteral("Coloque o percentual que a base de cálculo corresponderá do total"));
    DBEditVlPautaIPI = kv::EditRotulado(p, est, "DBEditVlPautaIPI", "estvlpautaipi", QStringLiteral("Base IPI"), 564, 240, 80);
    DBCheckAprovCredIPI = kv::MarcaDoCampo(p, est, "DBCheckAprovCredIPI", "estaprovcredipi", "Aproveita Créd IPI", 740, 256);
    DBEditRenasem = kv::EditRotulado(p, est, "DBEditRenasem", "estrenasem", QStringLiteral("RENASEM"), 480, 280, 160);
    DBEditClassifFiscal = kv::EditRotulado(p, est, "DBEditClassifFiscal", "estclassiffiscal",
                                           QStringLiteral("Classificação Fiscal"), 648, 280, 120);

    // "Itens da Cesta Básica", "Lotes", "Desagregação", "Conversão de Estoque".
    DBGridItens = grade(TabCesta, "DBGridItens", &DsItens,
                        {{"cbiitemprocod", QStringLiteral("Código")}, {"prodes", QStringLiteral("Produto")},
                         {"cbiqtde", QStringLiteral("Qtde")}},
                        4, 4, 916, 440);
    DBGridLote = grade(TabLotes, "DBGridLote", &DsLote,
                       {{"lotecod", QStringLiteral("Código")},      {"lotedes", QStringLiteral("Descrição")},
                        {"lotepartida", QStringLiteral("Partida")}, {"lotedtfab", QStringLiteral("Dt. Fab")},
                        {"lotedtvenc", QStringLiteral("Dt. Venc")}, {"estloteqtde", QStringLiteral("Qtde")}},
                       4, 4, 916, 180);
    // Its rows are painted through OnDrawColumnCell, which LigaEventos sets using
    // CorMovimentoLote.
    DBGridEstLoteMv =
        grade(TabLotes, "DBGridEstLoteMv", &DsEstLoteMv,
              {{"estlotemvcod", QStringLiteral("Código")},       {"estlotemvcadhorario", QStringLiteral("Dt. Lanc.")},
               {"estlotemvnatcod", QStringLiteral("Natureza")},  {"estlotemvesp", QStringLiteral("Espécie")},
               {"estlotemvuvemult", QStringLiteral("Mult")},     {"estlotemvqtde", QStringLiteral("Qtde")},
               {"estlotemvqtdelote", QStringLiteral("Qtde. Lote")}, {"estlotemvrotina", QStringLiteral("Rotina")},
               {"estlotemvhistorico", QStringLiteral("Histórico")}, {"estlotemvdoccod", QStringLiteral("Documento")},
               {"estlotemvcadusuparcod", QStringLiteral("Usuário")}, {"pardes", QStringLiteral("Nome")}},
              4, 190, 916, 250);

    p = TabDesagregacao;
    kv::RotuloEm(p, "Item", 8, 4);
    EditProCorteItemCod = kv::EditSimples(p, "EditProCorteItemCod", 8, 20, 70);
    EditProCorteItemCod->SetMaxLength(8);
    bbProCorteItem = kv::BotaoBusca(p, "bbProCorteItem", 80, 20);
    EditProCorteItemDes = kv::EditSimples(p, "EditProCorteItemDes", 106, 20, 300, true);
    kv::RotuloEm(p, "% Desagregação", 410, 4);
    EditProCortePerc = kv::EditSimples(p, "EditProCortePerc", 410, 20, 80);
    DBGridDesagregacao = grade(p, "DBGridDesagregacao", &DsProCorte,
                               {{"procorteitemprocod", QStringLiteral("Item")},
                                {"prodes", QStringLiteral("Descricao")},
                                {"procortepercdesag", QStringLiteral("% Desagregação")}},
                               4, 50, 916, 390);
    p = TabConversao;
    kv::RotuloEm(p, "Item", 8, 4);
    EditProConvertCod = kv::EditSimples(p, "EditProConvertCod", 8, 20, 70);
    EditProConvertCod->SetMaxLength(8);
    bbProConvert = kv::BotaoBusca(p, "bbProConvert", 80, 20);
    EditProConvertDes = kv::EditSimples(p, "EditProConvertDes", 106, 20, 300, true);
    kv::RotuloEm(p, "Mult.", 410, 4);
    EditProConvertMult = kv::EditSimples(p, "EditProConvertMult", 410, 20, 80);
    DBGridProConversao = grade(p, "DBGridProConversao", &DsProConversao,
                               {{"proconvertmpprocod", QStringLiteral("Item")},
                                {"prodes", QStringLiteral("Descricao")},
                                {"proconvertmult", QStringLiteral("Mult.")}},
                               4, 50, 916, 390);

    // "Consulta".
    kv::CriaConsultaProduto(
        TabConsulta, &DsRelPro, &DsExtLote, this, [this] { return codigoProduto(); },
        {PageControl3,  PageControl4,  TabRelacao,    TabExtrato,    TabExtratoLote, TabFiltros,     TabResultados,
         EditRelCeCod,  EditRelCeDes,  EditRelAppCod, EditRelAppDes, EditRelFamCod,  EditRelFamDes,  bbRelCe,
         bbRelApp,      bbRelFam,      EditRelDepCod, EditRelSecpCod, EditRelCatCod, EditRelScatCod, EditRelDepDes,
         EditRelSecpDes, EditRelCatDes, EditRelScatDes, bbRelDepP,    bbRelSec,      bbRelCat,       bbRelSCat,
         EditForCod,    EditForDes,    bbForn,        cbDispVenda,   cbTipoForn,     bbSelVend,      BitBtn2,
         BitBtn1,       Panel20,       GridAbaPro,    FrameFormProConsultaExtratoMovimentacao1,      DTPExtLoteIni,
         DTPExtLoteFim, bbSelExtLote,  bbImprExtLote, DBGrid1});

    // Edit behaviours.
    for (TDBEdit *e : {DBEditDes, DBEditRef, DBEditDesReduzida, DBEditNCMEx})
        new TCompCtrl(e);
    for (TDBEdit *e : {DBEditEspecificacao, DBEditQtdeMin, DBEditQtdePontoPed, DBEditQtDiaVenc, DBEditRenasem,
                       DBEditClassifFiscal, DBEditNatReceita})
        new TCompCtrl(e);
    // Besides the shared behaviour, the tax base and rate edits are set to accept digits through
    // AceitarDigitos.
    for (TDBEdit *e : {DBEditVlPautaICMS, DBEditVlPautaST, DBEditVlPautaICMSNContr, DBEditVlPautaPis,
                       DBEditVlPautaCofins, DBEditVlPautaIPI, DBEditAliqIPI})
        (new TCompCtrl(e))->AceitarDigitos();
}

void TFormPro::CriaLookups()
{
    // Only brands of some product still in line somewhere are offered.
    liga(DBEditMarca, {EditMarcaDes}, bbMarca, kv::ProvedorMarcaEmLinha());
    // Family, application and commission category lookups use their own providers from the product
    // rules.
    liga(DBEditFamilia, {EditFamDes}, bbFam, kv::ProvedorFamilia());
    liga(DBEditAppCod, {EditAppDes}, bbApp, kv::ProvedorAplicacao());
    liga(DBEditCECod, {EditCEDes}, bbCE, kv::ProvedorCategoriaComissao());
    auto *departamentos = new TCriadorLookUpDepartamentalizacao(
        DBEditDeppCod, EditDepPDes, bbDepp, DBEditSecpCod, EditSecPDes, bbSecp, DBEditCatCod, EditCatDes, bbCat,
        DBEditScatCod, EditSCatDes, bbSCat);
    // The chain lives as long as the screen.
    connect(this, &QObject::destroyed,
            [departamentos] { std::unique_ptr<TCriadorLookUpDepartamentalizacao> fim(departamentos); });
    // All four department edits share one provider that passes the asking edit as the sender to
    // the chain's RetornaSQL, so the chain decides which level's statement to return.
    for (QWidget *e : {DBEditDeppCod, DBEditSecpCod, DBEditCatCod, DBEditScatCod})
        m_provedores.insert(
            e, [departamentos](QObject *s, quint8 tipo, QString &sql) { departamentos->RetornaSQL(s, tipo, sql); });
    // NCM gets no button from the lookup; bbNcm is wired to bbNcmClick in LigaEventos. The lookup
    // is kept in m_lookupNcm.
    m_lookupNcm = liga(DBEditNCM, {EditNcmDes}, nullptr,
                       kv::ProvedorNcm());
    m_lookupNcm->SoDigitos = false;
    // CEST codes are listed by cestnum, with the description cast to varchar(100) under Descricao.
    liga(DBEditCestCod, {EditCestDes}, bbCest,
         TCriadorSQL(QStringLiteral("cest"), QStringLiteral("cestnum as CEST"),
                     QStringLiteral("cast(cestdes as varchar(100)) as Descricao"))
             .Provedor());
    liga(DBEditGenero, {EditGeneroDes}, bbGenero,
         TCriadorSQL(QStringLiteral("genero"), QStringLiteral("gencod"),
                     QStringLiteral("cast(gendes as varchar(254)) as Descricao"))
             .Provedor());
    // SoDigitos is turned off for the two CST lookups, as it is for NCM and the unit.
    liga(DBEditIPI_CST, {EditIPICSTDes}, bbCST_IPI, kv::ProvedorCstIpi())->SoDigitos = false;
    liga(DBEditPisCofins_cst, {EditPisCofinsCstDes}, bbcstpiscofins, kv::ProvedorCstPisCofins())->SoDigitos = false;

    // The supplier of the panel: a valid code leads to its existing row.
    auto *fornecedor = liga(EditFpeCod, {EditFPEDes}, nullptr, kv::ProvedorFornecedorCadastro());
    // The supplier search button is not given to the lookup, so its click comes here. The
    // existing-row check runs only when ExecutarLookup returns true.
    bbFPE->OnClick = [this, fornecedor](TObject *s) {
        if (fornecedor->ExecutarLookup(s))
            VerificaFornecedorExistente();
    };
    // Replaces the exit step so a blank code is left without a lookup. A non-blank code is looked
    // up, and on success the panel is filled from that supplier's existing row.
    EditFpeCod->OnExit = [this, fornecedor](TObject *s) {
        SaiCampo(s);
        if (!EditFpeCod->Text().trimmed().isEmpty() && fornecedor->ExecutarLookup(s))
            VerificaFornecedorExistente();
    };
    // Set before liga binds the unit edit. Later, entrada is given no filter for EditUVEVUn, so
    // this letter filter stays in place.
    EditUVEVUn->OnKeyPress = [](TObject *, QChar &k) { SoLetras(k); };
    liga(EditUVEVUn, {}, bbUnidade, kv::ProvedorUnidade())->SoDigitos = false;


    // The product code edit gets its provider and its search binding to QueryPro from the shared
    // free-code routines.
    m_provedores.insert(DBEditProcod, kv::ProvedorCodigoLivre());
    kv::LigaCodigoLivre(DBEditProcod, bbProcod, &QueryPro);
}

// Records the provider under the code control before building the lookup. A second call for the
// same control replaces the earlier entry, since QHash::insert overwrites. The lookup is returned
// so callers can adjust it, as with SoDigitos.
TCriadorLookup *TFormPro::liga(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao,
                               const TProvedorSQL &provedor)
{
    m_provedores.insert(codigo, provedor);
    return new TCriadorLookup(codigo, alvos, botao, provedor);
}

void TFormPro::LigaEventos()
{
    // Each product and stock dataset event forwards to the member handler of the same name.
    QueryPro.OnNewRecord = [this](TDataSet *d) { QueryProNewRecord(d); };
    QueryPro.AfterScroll = [this](TDataSet *d) { QueryProAfterScroll(d); };
    QueryPro.AfterEdit = [this](TDataSet *d) { QueryProAfterEdit(d); };
    QueryPro.BeforePost = [this](TDataSet *d) { QueryProBeforePost(d); };
    QueryPro.BeforeDelete = [this](TDataSet *d) { QueryProBeforeDelete(d); };
    QueryPro.AfterDelete = [this](TDataSet *d) { QueryProAfterDelete(d); };
    QueryEst.OnNewRecord = [this](TDataSet *d) { QueryEstNewRecord(d); };
    QueryEst.BeforePost = [this](TDataSet *d) { QueryEstBeforePost(d); };
    QueryEst.OnCalcFields = [this](TDataSet *d) { QueryEstCalcFields(d); };
    // The available quantity is computed by the statement: never written.
    QueryEst.AfterOpen = [](TDataSet *d) {
        // FindField returns null when the statement has no such column; the check skips the
        // read-only flag in that case.
        if (TField *f = d->FindField(QStringLiteral("qtdedisp")))
            f->SetReadOnly(true);
    };
    // A new supplier row starts with the current company and product 0.
    QueryFPE.OnNewRecord = [](TDataSet *d) {
        campo(d, "fpeempparcod")->SetAsInteger(CodigoEmpresa);
        campo(d, "fpeprocod")->SetAsInteger(0);
    };
    // Runs for each row that is calculated, with one NomeFornecedorProduto call per row.
    QueryFPE.OnCalcFields = [](TDataSet *d) {
        campo(d, "pardes")->SetAsString(kv::NomeFornecedorProduto(campo(d, "fpeforparcod")->AsInteger()));
    };
    // A cesta row takes the code of the product loaded when it is created.
    QueryCB.OnNewRecord = [this](TDataSet *d) { campo(d, "cbprocod")->SetAsInteger(codigoProduto()); };
    // An exception raised here stops the delete of a packaging, as it does in any BeforeDelete
    // handler.
    QUVE.BeforeDelete = [](TDataSet *d) {
        kv::RecusaExclusaoEmbalagemUsada(campo(d, "uvecod")->AsInteger());
    };
    // Disaggregation and conversion rows take the loaded product as their main code when created,
    // so the panels never fill that key column themselves.
    QProCorte.OnNewRecord = [this](TDataSet *d) {
        campo(d, "procorteprincprocod")->SetAsInteger(codigoProduto());
    };
    QProConversao.OnNewRecord = [this](TDataSet *d) {
        campo(d, "proconvertprocod")->SetAsInteger(codigoProduto());
    };
    // The creating user and server time are written on each post of a conversion row, whether it
    // was inserted or edited.
    QProConversao.BeforePost = [](TDataSet *d) {
        campo(d, "proconvertcadusuparcod")->SetAsInteger(CodigoUsuario);
        campo(d, "proconvertcadhorario")->SetValue(DataHoraServidor());
    };
    // Each move in the batch list reopens the movements for that batch, keyed by company, product
    // and batch code. An empty batch list uses batch 0.
    QLote.AfterScroll = [this](TDataSet *d) {
        reabre(QueryEstLoteMv, {CodigoEmpresa, codigoProduto(), d->IsEmpty() ? 0 : campo(d, "lotecod")->AsInteger()});
    };
    // Each change of DsPro's state, such as browse to edit or insert back to browse, refreshes the
    // controls through MudouEstado.
    DsPro.OnStateChange = [this](TDataSource *) { MudouEstado(); };

    // The row colour comes from the record being drawn, not the grid's current row, so each
    // movement is coloured by its own kind.
    DBGridEstLoteMv->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna,
                                               TGridDrawState estado) {
        DesenhaCelula(DBGridEstLoteMv, CorMovimentoLote(DBGridEstLoteMv->DrawingRecNo()), rect, this, estado, coluna);
    };
    // Both grids open the batch of the batch list's current row, even when the movement grid is
    // the one clicked.
    DBGridLote->OnDblClick = [this](TObject *) { AbreLote(); };
    DBGridEstLoteMv->OnDblClick = [this](TObject *) { AbreLote(); };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    // The help button opens a fixed help context.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(44); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbNcm->OnClick = [this](TObject *s) { bbNcmClick(s); };
    sbForn->OnClick = [](TObject *) { AbrirRotina(QStringLiteral("formforn")); };
    sbUnidade->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormUnidade")); };
    // The image is chosen only while the product is in edit mode. The field is written and the
    // picture redrawn only when the path changed, so cancelling the dialog leaves both untouched.
    sbSelecionarImagem->OnClick = [this](TObject *) {
        ExecutarAcao([this] {
            if (!kv::EmEdicao(&QueryPro))
                return;
            const QString antes = EditImagem->Text();
            EscolheArquivo(EditImagem,
                           QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg"),
                           QStringLiteral("Imagem do Produto"));
            if (EditImagem->Text() != antes) {
                campo(&QueryPro, "proarqfoto")->SetAsString(EditImagem->Text());
                MostraImagem();
            }
        });
    };
    // Clearing is refused outside edit mode. Otherwise proarqfoto is emptied and MostraImagem
    // redraws the picture area.
    sbLimparImagem->OnClick = [this](TObject *) {
        if (!kv::EmEdicao(&QueryPro))
            return;
        campo(&QueryPro, "proarqfoto")->Clear();
        MostraImagem();
    };

    // Quick search.
    EditBuscaRapida->OnEnter = [this](TObject *s) {
        // Entering clears the hint text, so the search starts from an empty edit.
        EntraCampo(s);
        EditBuscaRapida->Clear();
    };
    // Each exit appends the hint to whatever was typed: "789" becomes "789 - 'F3 para busca
    // rápida.'". The next entry clears it again.
    EditBuscaRapida->OnExit = [this](TObject *s) {
        SaiCampo(s);
        EditBuscaRapida->SetText(EditBuscaRapida->Text() + QStringLiteral(" - 'F3 para busca rápida.'"));
    };
    EditBuscaRapida->OnKeyPress = [this](TObject *s, QChar &k) { EditBuscaRapidaKeyPress(s, k); };

    // Packaging panel.
    entrada(EditUVEVDes, QString(), nullptr);
    // Replaces the exit step that entrada gave the description edit. It keeps SaiCampo and then
    // looks for an existing packaging with that description.
    EditUVEVDes->OnExit = [this](TObject *s) {
        SaiCampo(s);
        VerificaEmbalagemExistente();
    };
    // Entering the kind list offers a kind instead of running the usual entry painting.
    cbTipoUVE->OnEnter = [this](TObject *) { OfereceTipoEmbalagem(); };
    // Defaults shown on entry of an empty edit, with each edit's key filter. The barcode has no
    // default, the measures start at "0", mult and divisor start at "1", and the S/N flags start
    // at N or S as listed.
    const struct {
        TEdit *e;
        const char *vazio;
        void (*filtro)(QChar &, const QString &);
    } embalagem[] = {{EditUVEVCodBar, "", valor},       {EditUVEVMult, "1", valor},
                     {EditUVEVDiv, "1", valorNegativo},  {EditUVEVPesoLiq, "0", valor},
                     {EditUVEVPesoBruto, "0", valor},   {EditUVEVAltura, "0", valor},
                     {EditUVEVLargura, "0", valor},     {EditUVEVProfundidade, "0", valor},
                     {EditUVEVVolume, "0", numeros},    {EditUVEVLitros, "0", valorNegativo},
                     {EditUVEVPercDifPreco, "0", valorNegativo}, {EditUVEUsaQtdeFrac, "N", simNao},
                     {EditUVEDispEtiq, "N", simNao},    {EditUVEEntr, "S", simNao},
                     {EditUVEVDispVen, "S", simNao}};
    for (const auto &e : embalagem)
        entrada(e.e, QString::fromLatin1(e.vazio), e.filtro);
    // The unit defaults to "UN". The sales-force flag defaults to "S" and gets its own key handler
    // right after.
    entrada(EditUVEVUn, QStringLiteral("UN"), nullptr);
    entrada(EditUVEVDispFV, QStringLiteral("S"), nullptr);
    // Enter is swallowed and stores the packaging, but only while the product is in edit mode. Any
    // other key passes the letter filter. The form's key preview returns early for Enter here, so
    // it does not move to the next control.
    EditUVEVDispFV->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            if (kv::EmEdicao(&QueryPro))
                GravaEmbalagem();
            return;
        }
        SoLetras(k);
    };
    // A double-click refills the panel from the current packaging, matched by uvedes, and
    // advances, but only in edit mode and with at least one packaging in the list.
    DBGridUVES->OnDblClick = [this](TObject *) {
        if (kv::EmEdicao(&QueryPro) && !QUVE.IsEmpty())
            PreencheEAvanca(&DsUVE, {EditUVEVDes}, true, {QStringLiteral("uvedes")});
    };

    // Supplier panel.
    entrada(EditFPEMult, QStringLiteral("1"), numeros);
    // Enter stores the supplier row only in edit mode and only when the multiplier edit itself has
    // focus. Other keys are limited to digits, which replaces the `numeros` filter entrada just
    // gave it.
    EditFPEMult->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            if (kv::EmEdicao(&QueryPro) && EditFPEMult->hasFocus())
                GravaFornecedor();
            return;
        }
        SoNumero(k);
    };
    // The supplier costs and the master quantity take digits only and have no default. The master
    // quantity still starts at "1" from CriaControles.
    for (TEdit *e : {EditFPEFrete, EditFPEIPI, EditFPEST, EditFPEOutrasDesp, EditFPEOutrasDespForn, EditFPEqtMaster})
        entrada(e, QString(), numeros);
    cbFPETipo->OnEnter = [this](TObject *) { OfereceTipoFornecedor(); };
    // A double-click puts the current row's supplier code into the code edit through
    // PreencheDaBusca. This happens only in edit mode with a non-empty list.
    DBGridFPE->OnDblClick = [this](TObject *) {
        if (kv::EmEdicao(&QueryPro) && !QueryFPE.IsEmpty())
            PreencheDaBusca(&DsFPE, {EditFpeCod}, true, {QStringLiteral("fpeforparcod")});
    };

    // Leaving a panel for another control of the screen empties it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) { FocoMudou(antes, agora); });

    SetKeyPreview(true);
    // Esc is consumed and handled by Desistir. VK_F1 + 2 is F3, which moves focus to the quick
    // search. Every other key goes to the base form's handler.
    OnKeyDown = [this](TObject *s, quint16 &key, TShiftState shift) {
        if (key == VK_ESCAPE) {
            key = 0;
            Desistir();
        } else if (key == VK_F1 + 2) {
            key = 0;
            kv::FocaSePossivel(EditBuscaRapida);
        } else {
            TFormBase::FormKeyDown(s, key, shift);
        }
    };
    // Enter in these controls runs their own action instead of moving on.
    OnKeyPress = [this](TObject *s, QChar &k) {
        // For the five listed controls, Enter skips the base handler so it stays with the
        // control's own key handler. Elsewhere the base form handles it.
        const QWidget *foco = QApplication::focusWidget();
        if (k == QChar(13) && (foco == EditFPEMult || foco == EditUVEVDispFV || foco == EditBuscaRapida ||
                               foco == EditProCortePerc || foco == EditProConvertMult))
            return;
        TFormBase::FormKeyPress(s, k);
    };
    // Leaving the pages of the product's own codes arms the remembering of
    // the next code field entered.
    PageControl1->OnChange = [this](TObject *) {
        // m_abaAnterior holds the page being left and starts null, so the first change arms
        // nothing. Going from Estoque to Tributação arms LembrarCodigo; going from Tributação to
        // Lotes does not.
        if (m_abaAnterior == TabProduto || m_abaAnterior == TabFornecedor || m_abaAnterior == TabEstoque)
            LembrarCodigo = true;
        m_abaAnterior = PageControl1->ActivePage();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };

    // The panels' edits and kind lists, plus the lookup, shortcut and image buttons, are gathered
    // once here.
    m_controlesEdicao = {
        EditUVEVDes,      cbTipoUVE,         EditUVEVUn,          EditUVEVCodBar,     EditUVEVMult,
        EditUVEVDiv,      EditUVEVPesoLiq,   EditUVEVPesoBruto,   EditUVEVAltura,     EditUVEVLargura,
        EditUVEVProfundidade, EditUVEVVolume, EditUVEVLitros,     EditUVEVPercDifPreco, EditUVEUsaQtdeFrac,
        EditUVEDispEtiq,  EditUVEEntr,       EditUVEVDispVen,     EditUVEVDispFV,     EditProCorteItemCod,
        EditProCortePerc, EditProConvertCod, EditProConvertMult,  EditFpeCod,         EditFPEcodproforn,
        cbFPETipo,        EditFPEMult,       EditFPEqtMaster,     MemoFornProDes,     EditFPEFrete,
        EditFPEIPI,       EditFPEST,         EditFPEOutrasDesp,   EditFPEOutrasDespForn, cbFPEFreteTipo,
        cbFPEIPITipo,     cbFPESTTipo,       cbFPEOutrasDespTipo, cbFPEOutrasDespFornTipo, bbDepp,
        bbSecp,           bbCat,             bbSCat,              bbMarca,            bbFam,
        bbApp,            bbCE,              bbNcm,               bbCest,             bbcstpiscofins,
        bbCST_IPI,        bbGenero,          bbFPE,               bbUnidade,          bbProCorteItem,
        bbProConvert,     SBMarca,           sbFam,               sbSCat,             sbDepp,
        sbSecp,           sbCat,             sbForn,              sbUnidade,          sbSelecionarImagem,
        sbLimparImagem};
    // Only the two description edits of the disaggregation and supplier panels are kept in this
    // second list.
    m_infoEdicao = {EditProCorteItemDes, EditFPEDes};
}
