/*
 * Builds the entry screen's widgets and datasets, and wires their events to the handlers of
 * TFormNF. The constructor lays out the toolbar and the five tabs. It prepares every query in
 * montaDatasets, then creates the rule objects for items, expenses and instalments over QueryNF
 * and its child queries. It then fills each tab and only afterwards wires the header, item and
 * expense events in ligaItens and ligaDespesas, because that wiring dereferences the widget
 * pointers the builders have just set. Item and expense edits are paired with fields of their rule
 * panels, and code fields get TCriadorLookup objects whose SQL is rebuilt at each lookup from the
 * current company, partner and operation. ligaParcelas binds the instalment panel on its first
 * call and returns at once on later ones.
 */
#include "purchasing/entry/TFormNF.h"

// The screen's controls, its datasets and the events they are wired to;
// what the events do is in TFormNF.cpp.

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/ImportacaoXMLEntrada.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/entry/TFormAtuEntr.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "shell/ModeloConfig.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextCursor>
#include <QVariantList>

namespace tformnf {

using kv::PainelItemEntrada;

// The first entry of ComboModelo's list.
const char *const kModeloNFe = "55 - NFe";

// The columns of nf the screen writes, and those its writing statements
// carry as they are.
const char *const kColunasNF[] = {
    "nfcod",        "nfempparcod",    "nfparcod",       "nfnum",          "nfserie",       "nfsta",
    "nfdtemi",      "nfdtsai",        "nfopnfcod",      "nfespecie",      "nftipoemissao", "nfmodelo",
    "nfvlpro",      "nfbcicms",       "nfvlicms",       "nfbcicmsst",     "nfvlicmsst",    "nfvlfrete",
    "nfvlseguro",   "nfvldesc",       "nfvlisento",     "nfvloutrasdesp", "nfvlipi",       "nfvl",
    "nftipofrete",  "nfpesobruto",    "nfvol",          "nfpccod",        "nfrcaparcod",   "nfsupparcod",
    "nfdevolnum",   "nfdevolserie",   "nfmotivdevolnfcod", "nfdevolnfcod", "nfcadusuparcod", "nfcadhorario",
    "nfobs",        "nfvlcreddevol",  "nfhrsai",        "nfpesoliq",      "nfnumvol",      "nfpvcod",
    "nfplpgcod",    "nftccod",        "nfrcaauxparcod", "nfcarcod",       "nfcarcodorig",  "nfordcar",
    "nftranspcod",  "nfveicod",       "nfmotparcod",    "nfconhecfretecod", "nfvloutros",  "nfaltusuparcod",
    "nfalthorario"};

// The header's value fields: caption, column.
const struct {
    // Index i gives the caption and column of DBEditValores[i]. montaCabecalho lays them out in
    // this order and QueryNF.AfterOpen looks up each column by name to format it as money, so
    // every column listed here must be in QueryNF's result.
    const char *rotulo, *coluna;
} kValores[] = {{"Valor Produtos", "nfvlpro"}, {"BC. ICMS", "nfbcicms"},   {"Vl. ICMS", "nfvlicms"},
                {"BC. ICMS ST", "nfbcicmsst"}, {"Vl. ICMS ST", "nfvlicmsst"}, {"Frete", "nfvlfrete"},
                {"Seguro", "nfvlseguro"},      {"Desconto", "nfvldesc"},     {"Isento", "nfvlisento"},
                {"Outras Desp.", "nfvloutrasdesp"}, {"IPI", "nfvlipi"}};

// The captions of LabelTotais[i], by the same index. The order differs from kValores: "Valor
// Produtos" is index 9 here but index 0 there, so an index into one array cannot be used for the
// other.
const char *const kTotais[] = {"BC ICMS:", "Valor ICMS:", "BC ICMS ST:", "Valor ICMS ST:", "Frete:", "Seguro:",
                               "Desconto:", "Isento:", "IPI:", "Valor Produtos:", "Despesas Não Rateadas"};

// Returns the label so that callers can keep it (as with LabelOperacao) or resize it (as with
// LabelParceiro).
TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo, x, y);
}

// A read-only edit is taken out of the tab order and painted in the button-face colour, so
// keyboard navigation skips the description fields that only show what a lookup filled.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false)
{
    TEdit *e = kv::EditSimples(pai, nome, x, y, largura, somenteLeitura);
    if (somenteLeitura) {
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

// A labelled edit of the item panel.
TEdit *campoItem(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    // The caption sits at y and the edit 16 pixels lower. For example, the CFOP caption at y 50
    // puts its edit at 66, which is why bbCFOP is placed at y 66 beside it.
    rotulo(pai, titulo, x, y);
    return edit(pai, nome, x, y + 16, largura);
}

} // namespace tformnf

// Creation order: toolbar and tabs, then datasets and rule objects, then tab contents, and last
// the event wiring that refers to all of them.
TFormNF::TFormNF(QWidget *parent) : TFormBase(parent)
{
    using namespace tformnf;
    SetName(QStringLiteral("FormNF"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
    // With key preview on, FormKeyDown and FormKeyPress, wired at the end, see each key before the
    // focused control does.
    SetKeyPreview(true);
    resize(1024, 700);

    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    // The standard buttons come from kv::BotaoPadrao by name. tbAtualizarNF and tbFreteEntrada are
    // built directly with their own captions.
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAtualizarNF = new TToolButton(ToolBar1, QStringLiteral("tbAtualizarNF"), QStringLiteral("A&tualizar NF"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbFreteEntrada = new TToolButton(ToolBar1, QStringLiteral("tbFreteEntrada"), QStringLiteral("Frete - Entrada"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    // Every button of the bar is 88 by 36, room for the two-word captions shown under the icons.
    ToolBar1->SetButtonSize(88, 36);
    // No entry is edited once stored.
    tbAlterar->SetEnabled(false);

    // Created hidden and given no place in the layout here.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabNotas = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    TabDespesas = new TTabSheet(PageControl1, QStringLiteral("Despesas"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    TabXML = new TTabSheet(PageControl1, QStringLiteral("Import.XML"));
    TabValidar = new TTabSheet(PageControl1, QStringLiteral("Validar entrada"));
    // nomes and abas are parallel arrays of five entries; a new tab has to be added to both and to
    // the loop bound.
    const char *const nomes[] = {"TabNotas", "TabDespesas", "TabItens", "TabXML", "TabValidar"};
    TTabSheet *const abas[] = {TabNotas, TabDespesas, TabItens, TabXML, TabValidar};
    for (int i = 0; i < 5; ++i)
        abas[i]->SetName(QString::fromLatin1(nomes[i]));

    // The queries get their names, database and SQL before the rule objects below are built over
    // them.
    montaDatasets();
    // The item rules work on the header and its lines, the expense rules on the header and
    // QueryNFOD, and the instalment rules on the header and QueryCPRPG; the XML import takes no
    // dataset.
    m_itens = std::make_unique<kv::ItensEntrada>(QueryNF, QueryNFI);
    // When the item rules ask for the comparison with the purchase order, it is written into
    // RichValidacao and the screen switches to that tab.
    m_itens->MostraValidacao = [this] {
        mostraValidacao();
        PageControl1->SetActivePage(TabValidar);
    };
    m_despesas = std::make_unique<kv::DespesasEntrada>(QueryNF, QueryNFOD);
    m_parcelas = std::make_unique<kv::ParcelasEntrada>(QueryNF, QueryCPRPG);
    m_importacao = std::make_unique<kv::ImportacaoXMLEntrada>();
    montaCabecalho(TabNotas);
    montaDespesas(TabDespesas);

    montaItens(TabItens);
    montaXML(TabXML);

    // The validation tab is built here, before ligaItens, because ligaItens wires bbValidar's
    // click.
    bbValidar = new TBitBtn(TabValidar, QStringLiteral("Validar"));
    bbValidar->SetName(QStringLiteral("bbValidar"));
    bbValidar->SetBounds(8, 8, 90, 26);
    RichValidacao = new TRichEdit(TabValidar);
    RichValidacao->SetName(QStringLiteral("RichValidacao"));
    RichValidacao->SetReadOnly(true);
    RichValidacao->SetBounds(8, 40, 996, 460);

    // Wiring comes after every builder, since it dereferences the widget pointers they assigned.
    ligaItens();
    ligaDespesas();

    // Dataset events of the header: state changes, defaults of a new record, and what follows a
    // scroll or a cancel.
    DsNF.OnStateChange = [this](TDataSource *s) { DsNFStateChange(s); };
    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNF.AfterCancel = [this](TDataSet *d) { QueryNFAfterCancel(d); };

    // The base creation runs first, then the screen's own configuration.
    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        carregaConfiguracao();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    // On destruction the current caption of bbPro ("Pro.", "Ref." or "C.B.") is stored under
    // nf_bbpro_Caption. The global FormNF is cleared only if it still points to this instance, so
    // destroying another instance leaves it alone.
    OnDestroy = [this](TObject *) {
        GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption());
        if (FormNF == this)
            FormNF = nullptr;
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAtualizarNF->OnClick = [this](TObject *s) { tbAtualizarNFClick(s); };
    // Opens help topic ContextoAjuda directly, with no handler of its own.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(ContextoAjuda); };
    tbFreteEntrada->OnClick = [this](TObject *s) { tbFreteEntradaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

// Every query shares one set-up: its name, database and the SQL that kv::SQLDadosEntrada returns
// for that name.
void TFormNF::montaDatasets()
{
    using namespace tformnf;
    // Cached updates keep edits in the query until they are applied. AutoEdit off means a data
    // control does not put its dataset into edit by itself when typed into.
    const auto prepara = [](TQuery &q, TDataSource &fonte, const char *nome) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(kv::SQLDadosEntrada(QString::fromLatin1(nome)));
        q.SetCachedUpdates(true);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    prepara(QueryNF, DsNF, "QueryNF");
    QStringList colunas;
    for (const char *c : kColunasNF)
        colunas << QString::fromLatin1(c);
    // UsNF writes table nf with the columns of kColunasNF and nfcod as the key; QueryNF then posts
    // through it.
    kv::DefineAtualizacao(UsNF, QStringLiteral("nf"), colunas, {QStringLiteral("nfcod")});
    QueryNF.SetUpdateObject(&UsNF);
    prepara(QueryNFI, DsNFI, "QueryNFI");
    prepara(QueryNFOD, DsNFOD, "QueryNFOD");
    prepara(QueryNFE, DsNFE, "QueryNFE");
    prepara(QueryCPR, DsCPR, "QueryCPR");
    prepara(QueryCPRPG, DsCPRPG, "QueryCPRPG");
    // Buffers of the expense documents, and the instalments of a stored
    // entry (read only).
    const std::pair<TQuery *, const char *> outros[] = {
        {&QueryDoc, "QueryDoc"}, {&QueryCDE, "QueryCDE"}, {&QueryDocs, "QueryDocs"}, {&QueryParcelasNF, "QueryParcelasNF"}};
    // The four buffers have no data source. QueryParcelasNF alone stays without cached updates, as
    // it is only read.
    for (const auto &[q, nome] : outros) {
        q->SetName(QString::fromLatin1(nome));
        q->SetDatabase(vuzov);
        q->SQL.SetText(kv::SQLDadosEntrada(QString::fromLatin1(nome)));
        if (q != &QueryParcelasNF)
            q->SetCachedUpdates(true);
    }
    // Display formats are set again at each opening, since the fields are created when the query
    // opens. Money shows as "#,##0.00", and the two dates show as day/month/year with a mask that
    // keeps its slashes.
    QueryNF.AfterOpen = [](TDataSet *ds) {
        for (const auto &v : kValores)
            ds->FieldByName(QString::fromLatin1(v.coluna))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds->FieldByName(QStringLiteral("nfvl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *c : {"nfdtemi", "nfdtsai"}) {
            ds->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            ds->FieldByName(QString::fromLatin1(c))->SetEditMask(QStringLiteral("99/99/9999;1;_"));
        }
        // The launch column also shows the time, which is why its edit is 140 wide against 90 for
        // the other dates.
        ds->FieldByName(QStringLiteral("nfcadhorario"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    };
    // The instalment value shows as money in DBGridParcelas.
    QueryCPRPG.AfterOpen = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("cprpgv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
}

// The header panel has four rows of caption and field, at y 4/20, 48/64, 94/110 and 138/154, with
// the memo, the return group and the payment tabs below it.
void TFormNF::montaCabecalho(QWidget *pagina)
{
    using namespace tformnf;
    auto *painel = new TPanel(pagina);
    painel->SetName(QStringLiteral("PanelCabecalho"));
    painel->SetBounds(0, 0, 1012, 186);

    LabelOperacao = rotulo(painel, "Operação", 8, 4);
    // EditDoCampo binds the edit to the nfopnfcod column of the header through DsNF.
    DBEditOperacao = kv::EditDoCampo(painel, &DsNF, "DBEditOperacao", "nfopnfcod", 8, 20, 60);
    bbOperacao = kv::BotaoBusca(painel, "bbOperacao", 70, 20);
    EditOperacaoDes = edit(painel, "EditOperacaoDes", 96, 20, 262, true);
    rotulo(painel, "Centro de Custo", 366, 4);
    EditCentroCusto = edit(painel, "EditCentroCusto", 366, 20, 50);
    bbCentroCusto = kv::BotaoBusca(painel, "bbCentroCusto", 418, 20);
    EditCentroCustoDes = edit(painel, "EditCentroCustoDes", 444, 20, 200, true);
    rotulo(painel, "Conta", 652, 4);
    EditConta = edit(painel, "EditConta", 652, 20, 50);
    bbConta = kv::BotaoBusca(painel, "bbConta", 704, 20);
    EditContaDes = edit(painel, "EditContaDes", 730, 20, 240, true);

    // The caption starts as RotuloFornecedor. Its fixed width of 100 leaves room for a longer
    // partner caption set later.
    LabelParceiro = rotulo(painel, kv::RotuloFornecedor, 8, 48);
    LabelParceiro->setFixedWidth(100);
    EditCNPJ = edit(painel, "EditCNPJ", 8, 64, 120);
    EditCNPJ->SetHint(QStringLiteral("Digite o CNPJ"));
    // 18 characters fit a CNPJ typed with its punctuation: 14 digits plus two dots, a slash and a
    // dash.
    EditCNPJ->SetMaxLength(18);
    bbParceiro = kv::BotaoBusca(painel, "bbParceiro", 130, 64);
    EditParceiroDes = edit(painel, "EditParceiroDes", 156, 64, 290, true);
    EditParceiroFan = edit(painel, "EditParceiroFan", 448, 64, 190, true);
    bbParceiroMais = new TBitBtn(painel, QStringLiteral("+"));
    bbParceiroMais->SetName(QStringLiteral("bbParceiroMais"));
    bbParceiroMais->SetBounds(640, 64, 24, 22);
    // The captions CIF and FOB are stored in nftipofrete as C and F; two columns put them side by
    // side.
    DBRGTipoFrete = new TDBRadioGroup(painel, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRGTipoFrete->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRGTipoFrete->SetColumns(2);
    DBRGTipoFrete->SetDataSource(&DsNF);
    DBRGTipoFrete->SetDataField(QStringLiteral("nftipofrete"));
    DBRGTipoFrete->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRGTipoFrete->SetBounds(672, 36, 170, 56);
    LabelPedido = rotulo(painel, "Pedido", 850, 48);
    DBEditPedido = kv::EditDoCampo(painel, &DsNF, "DBEditPedido", "nfpccod", 850, 64, 90);
    bbPedido = kv::BotaoBusca(painel, "bbPedido", 942, 64);

    LabelNumero = rotulo(painel, "Número", 8, 94);
    // The number is limited to 8 characters and the series to 4, the same limit as the return's
    // series.
    DBEditNumero = kv::EditDoCampo(painel, &DsNF, "DBEditNumero", "nfnum", 8, 110, 80);
    DBEditNumero->SetMaxLength(8);
    LabelSerie = rotulo(painel, "Série", 92, 94);
    DBEditSerie = kv::EditDoCampo(painel, &DsNF, "DBEditSerie", "nfserie", 92, 110, 50);
    DBEditSerie->SetMaxLength(4);
    rotulo(painel, "Lançamento", 146, 94);
    DBEditLancamento = kv::EditDoCampo(painel, &DsNF, "DBEditLancamento", "nfcadhorario", 146, 110, 140);
    rotulo(painel, "Emissão", 290, 94);
    DBEditEmissao = kv::EditDoCampo(painel, &DsNF, "DBEditEmissao", "nfdtemi", 290, 110, 90);
    rotulo(painel, "Saída", 384, 94);
    DBEditSaida = kv::EditDoCampo(painel, &DsNF, "DBEditSaida", "nfdtsai", 384, 110, 90);
    rotulo(painel, "Modelo", 478, 94);
    // The model list is a plain combo, not bound to a column.
    ComboModelo = kv::ComboLista(painel, "ComboModelo",
                                 {QString::fromLatin1(kModeloNFe), QStringLiteral("01 - Formulário")}, 478, 110, 140);
    rotulo(painel, "Volumes", 622, 94);
    DBEditVolumes = kv::EditDoCampo(painel, &DsNF, "DBEditVolumes", "nfvol", 622, 110, 80);
    rotulo(painel, "Peso Bruto", 706, 94);
    DBEditPesoBruto = kv::EditDoCampo(painel, &DsNF, "DBEditPesoBruto", "nfpesobruto", 706, 110, 90);

    // Each value field is 79 wide in an 83-pixel step: i 0 starts at 8 and i 10 at 838. The note
    // total then sits at 8 + 83 × 11 = 921 and, at 84 wide, ends at 1005, inside the 1012-wide
    // panel.
    for (int i = 0; i < 11; ++i) {
        const int x = 8 + 83 * i;
        rotulo(painel, kValores[i].rotulo, x, 138);
        DBEditValores[i] = kv::EditDoCampo(painel, &DsNF, QStringLiteral("DBEditValor%1").arg(i).toLatin1().constData(),
                                           kValores[i].coluna, x, 154, 79);
    }
    rotulo(painel, "Valor da Nota", 8 + 83 * 11, 138);
    DBEditVlNota = kv::EditDoCampo(painel, &DsNF, "DBEditVlNota", "nfvl", 8 + 83 * 11, 154, 84);

    // The observation memo is not bound to a column.
    rotulo(pagina, "Observação", 8, 188);
    MemoObs = new TMemo(pagina);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 204, 500, 92);

    // The return group goes right of the memo, hidden until it is shown from elsewhere; the
    // payment tabs fill the space below both.
    montaDevolucao(pagina);
    PageControl2 = new TPageControl(pagina);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(4, 302, 1004, 250);
    TabPagamento = new TTabSheet(PageControl2, QStringLiteral("Condições de Pagamento"));
    TabPagamento->SetName(QStringLiteral("TabPagamento"));
    montaPagamento(TabPagamento);
}

void TFormNF::montaPagamento(QWidget *pai)
{
    using namespace tformnf;
    LabelParcela = rotulo(pai, "Parcela", 8, 4);
    // Instalment number, collection type, value and due date form one row above the grid, which
    // lists the stored instalments of DsCPRPG.
    EditParcela = edit(pai, "EditParcela", 8, 20, 50);
    LabelTC = rotulo(pai, "Tipo de Cobrança", 62, 4);
    EditTC = edit(pai, "EditTC", 62, 20, 50);
    bbTC = kv::BotaoBusca(pai, "bbTC", 114, 20);
    EditTCDes = edit(pai, "EditTCDes", 140, 20, 220, true);
    LabelParcValor = rotulo(pai, "Valor", 364, 4);
    EditParcValor = edit(pai, "EditParcValor", 364, 20, 90);
    // The value field takes decimal typing.
    kv::MarcaDigitacaoDecimal(EditParcValor);
    LabelParcVenc = rotulo(pai, "Vencimento", 458, 4);
    EditParcVenc = new TMaskEdit(pai);
    EditParcVenc->SetName(QStringLiteral("EditParcVenc"));
    EditParcVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    EditParcVenc->SetBounds(458, 20, 90, 22);
    DBGridParcelas = kv::GradeEm(pai, "DBGridParcelas", &DsCPRPG, 8, 48, 600, 160,
                                 {{"cprpgcod", "Parc."},
                                  {"cprpgtccod", "Cobr."},
                                  {"tcdes", "Descrição"},
                                  {"cprpgv", "Valor"},
                                  {"cprpgdvenc", "Vencimento"}});
    // Both totals start at zero and are 300 wide, so longer amounts written in later do not clip.
    LabelTotalParcelas = rotulo(pai, "Total Parcelas: 0,00", 620, 60);
    LabelTotalParcelas->SetName(QStringLiteral("LabelTotalParcelas"));
    LabelDiferenca = rotulo(pai, "Diferença Valor Total: 0,00", 620, 84);
    LabelDiferenca->SetName(QStringLiteral("LabelDiferenca"));
    for (TLabel *l : {LabelTotalParcelas, LabelDiferenca})
        l->setFixedWidth(300);
}

// Penalidade is read only; it is one of the two fields the reason lookup fills.
void TFormNF::montaDevolucao(QWidget *pai)
{
    using namespace tformnf;
    GroupDevolucao = new TGroupBox(pai, QStringLiteral("Devolução Referente a Nota Fiscal "));
    GroupDevolucao->SetName(QStringLiteral("GroupDevolucao"));
    GroupDevolucao->SetBounds(516, 188, 492, 110);
    rotulo(GroupDevolucao, "Número:", 8, 18);
    DBEditDevolNum = kv::EditDoCampo(GroupDevolucao, &DsNF, "DBEditDevolNum", "nfdevolnum", 8, 34, 80);
    rotulo(GroupDevolucao, "Série:", 92, 18);
    DBEditDevolSerie = kv::EditDoCampo(GroupDevolucao, &DsNF, "DBEditDevolSerie", "nfdevolserie", 92, 34, 50);
    DBEditDevolSerie->SetMaxLength(4);
    rotulo(GroupDevolucao, "Motivos de Devolução", 146, 18);
    DBEditMotivo = kv::EditDoCampo(GroupDevolucao, &DsNF, "DBEditMotivo", "nfmotivdevolnfcod", 146, 34, 50);
    bbMotivo = kv::BotaoBusca(GroupDevolucao, "bbMotivo", 198, 34);
    EditMotivoDes = edit(GroupDevolucao, "EditMotivoDes", 224, 34, 180, true);
    rotulo(GroupDevolucao, "Penalidade", 408, 18);
    EditPenalidade = edit(GroupDevolucao, "EditPenalidade", 408, 34, 76, true);
    rotulo(GroupDevolucao, "R.C.A", 8, 60);
    DBEditRCA = kv::EditDoCampo(GroupDevolucao, &DsNF, "DBEditRCA", "nfrcaparcod", 8, 76, 80);
    bbRCA = kv::BotaoBusca(GroupDevolucao, "bbRCA", 90, 76);
    EditRCADes = edit(GroupDevolucao, "EditRCADes", 116, 76, 288, true);
    // Hidden when built.
    GroupDevolucao->SetVisible(false);
}

// The item panel is laid out as the product row, then the quantity and value row at y 50, then the
// tax groups from y 96.
void TFormNF::montaItens(QWidget *pagina)
{
    using namespace tformnf;
    GroupItem = new TGroupBox(pagina, QString());
    GroupItem->SetName(QStringLiteral("GroupItem"));
    GroupItem->SetBounds(0, 0, 1012, 212);

    rotulo(GroupItem, "Produto", 8, 8);
    // The speed button's caption starts as "Pro." and is switched between the search modes named
    // in its hint.
    bbPro = new TSpeedButton(GroupItem, QStringLiteral("Pro."));
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 24, 36, 22);
    bbPro->SetHint(QStringLiteral("Pesquisa por código, referência ou código de barras"));
    EditProCod = edit(GroupItem, "EditProCod", 46, 24, 100);
    bbBuscaPro = kv::BotaoBusca(GroupItem, "bbBuscaPro", 148, 24);
    bbBuscaPro->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProDes = edit(GroupItem, "EditProDes", 174, 24, 320, true);
    // The packaging code is held in an edit that is hidden and has no size worth showing. It still
    // takes part in the panel pairs as UVECod.
    EditUVECod = edit(GroupItem, "EditUVECod", 0, 0, 10, true);
    EditUVECod->SetVisible(false);
    EditUVEDes = edit(GroupItem, "EditUVEDes", 496, 24, 170, true);
    EditUVEUn = edit(GroupItem, "EditUVEUn", 668, 24, 40, true);
    bbProMais = new TBitBtn(GroupItem, QStringLiteral("+"));
    bbProMais->SetName(QStringLiteral("bbProMais"));
    bbProMais->SetBounds(710, 24, 24, 22);

    EditQtde = campoItem(GroupItem, "EditQtde", "Qtde.", 8, 50, 144);
    LabelQtdePend = rotulo(GroupItem, "Qtde. Pend.", 82, 50);
    EditQtdePend = edit(GroupItem, "EditQtdePend", 82, 66, 70);
    EditMult = campoItem(GroupItem, "EditMult", "Mult.", 156, 50, 60);
    EditVlTotal = campoItem(GroupItem, "EditVlTotal", "Vl. Total", 220, 50, 90);
    EditDesc = campoItem(GroupItem, "EditDesc", "Desc.", 314, 50, 76);
    EditDesc->SetHint(QStringLiteral("Desconto por item"));
    EditCFOP = campoItem(GroupItem, "EditCFOP", "CFOP", 394, 50, 50);
    EditCFOP->SetMaxLength(4);
    bbCFOP = kv::BotaoBusca(GroupItem, "bbCFOP", 446, 66);
    EditVlIsento = campoItem(GroupItem, "EditVlIsento", "Vl. Isento", 476, 50, 84);
    EditVlOutros = campoItem(GroupItem, "EditVlOutros", "Vl. Outros", 564, 50, 84);
    EditVlDespForn = campoItem(GroupItem, "EditVlDespForn", "Vl. Desp. Forn.", 652, 50, 96);
    // Read only and out of the tab order, but built with campoItem, so it keeps the normal colour.
    EditVlDespForn->SetReadOnly(true);
    EditVlDespForn->SetTabStop(false);
    EditDespNRat = campoItem(GroupItem, "EditDespNRat", "Desp. N Rateadas", 752, 50, 110);

    // The tax groups: their fields in rows, a lookup button beside each
    // code.
    struct CampoGrupo {
        TEdit **edit;
        const char *nome, *titulo;
        TBitBtn **botao = nullptr;
        const char *nomeBotao = nullptr;
    };
    // Lays out a tax group's fields on a grid of columns. A field with a lookup button loses 30
    // pixels of width to make room for the button.
    const auto grupo = [](TGroupBox *g, std::initializer_list<CampoGrupo> campos, int colunas, int passo) {
        int i = 0;
        for (const CampoGrupo &c : campos) {
            // Fields fill rows left to right, 44 pixels apart. In ICMS (6 columns, step 76), item
            // 6 (CSOSN) starts the second row at x 8, y 60.
            const int x = 8 + passo * (i % colunas), y = 16 + 44 * (i / colunas);
            // CST, the first ICMS item, has a button, so it is 76 − 30 = 46 wide with its button
            // at x 56, y 32; a field without one is 70 wide.
            const int largura = c.botao ? passo - 30 : passo - 6;
            *c.edit = campoItem(g, c.nome, c.titulo, x, y, largura);
            if (c.botao)
                *c.botao = kv::BotaoBusca(g, c.nomeBotao, x + largura + 2, y + 16);
            ++i;
        }
    };
    GroupICMS = new TGroupBox(GroupItem, QStringLiteral("ICMS"));
    GroupICMS->SetName(QStringLiteral("GroupICMS"));
    GroupICMS->SetBounds(4, 96, 472, 108);
    grupo(GroupICMS,
          {{&EditCST, "EditCST", "CST", &bbCST, "bbCST"}, {&EditAliqICMS, "EditAliqICMS", "Alíq."},
           {&EditPauta, "EditPauta", "Pauta"}, {&EditBC, "EditBC", "Base de Cálc."},
           {&EditVlICMS, "EditVlICMS", "Valor ICMS"}, {&EditRedBase, "EditRedBase", "% Red Base"},
           {&EditCSOSN, "EditCSOSN", "CSOSN", &bbCSOSN, "bbCSOSN"}, {&EditPercCred, "EditPercCred", "% Cred"},
           {&EditVlCred, "EditVlCred", "Valor Cred"}, {&EditAliqFCP, "EditAliqFCP", "Alíq. FCP"},
           {&EditBCFCP, "EditBCFCP", "Base FCP"}, {&EditVlFCP, "EditVlFCP", "Valor FCP"}},
          6, 76);
    GroupST = new TGroupBox(GroupItem, QStringLiteral("Substituição Tributária"));
    GroupST->SetName(QStringLiteral("GroupST"));
    GroupST->SetBounds(480, 96, 364, 108);
    grupo(GroupST,
          {{&EditAliqST, "EditAliqST", "Alíq. ST"}, {&EditPautaST, "EditPautaST", "Pauta ST"},
           {&EditBCST, "EditBCST", "Base de Cálc. ST"}, {&EditVlST, "EditVlST", "Valor ICMS ST"},
           {&EditRedBaseST, "EditRedBaseST", "% Red. Base ST"}, {&EditAliqFCPST, "EditAliqFCPST", "Alíq. FCP"},
           {&EditBCFCPST, "EditBCFCPST", "Base FCP"}, {&EditVlFCPST, "EditVlFCPST", "Valor FCP"}},
          4, 88);
    GroupIPI = new TGroupBox(GroupItem, QStringLiteral("IPI"));
    GroupIPI->SetName(QStringLiteral("GroupIPI"));
    GroupIPI->SetBounds(848, 96, 160, 108);
    grupo(GroupIPI,
          {{&EditCSTIPI, "EditCSTIPI", "CST", &bbCSTIPI, "bbCSTIPI"}, {&EditAliqIPI, "EditAliqIPI", "Alíq"},
           {&EditPautaIPI, "EditPautaIPI", "Pauta"}, {&EditVlIPI, "EditVlIPI", "Valor IPI"}},
          2, 74);
    // The three tax codes take at most 3 characters.
    for (TEdit *e : {EditCST, EditCSOSN, EditCSTIPI})
        e->SetMaxLength(3);

    // Filled from the last entry and the operation; not shown.
    GroupPisCofins = new TGroupBox(GroupItem, QStringLiteral("PIS/COFINS"));
    GroupPisCofins->SetName(QStringLiteral("GroupPisCofins"));
    GroupPisCofins->SetBounds(4, 206, 680, 62);
    // Seven columns of step 96 put all seven PIS/COFINS fields in one row; the CST with its button
    // is 66 wide.
    grupo(GroupPisCofins,
          {{&EditCSTPisCofins, "EditCSTPisCofins", "CST", &bbCSTPisCofins, "bbCSTPisCofins"},
           {&EditAliqPIS, "EditAliqPIS", "Alíq PIS"}, {&EditPautaPIS, "EditPautaPIS", "Pauta PIS"},
           {&EditVlPIS, "EditVlPIS", "Vl. PIS"}, {&EditAliqCOFINS, "EditAliqCOFINS", "Alíq COFINS"},
           {&EditPautaCOFINS, "EditPautaCOFINS", "Pauta COFINS"}, {&EditVlCOFINS, "EditVlCOFINS", "Vl. COFINS"}},
          7, 96);
    EditCSTPisCofins->SetMaxLength(3);
    GroupPisCofins->SetVisible(false);

    // The item lines sit below the panel; "Custo Previsto" shows vlCusto from the lines' query.
    DBGridItens = kv::GradeEm(
        pagina, "DBGridItens", &DsNFI, 0, 216, 1012, 258,
        {{"nfiprocod", "Código"},       {"nfiuvecod", "Cód.Emb"},          {"proref", "Referência"},
         {"prodes", "Produto"},         {"nfiuvedes", "Embalagem"},        {"nfiqtde", "Qtde"},
         {"nfiqtdedevolpend", "Qtde Pend"}, {"nfiuvemult", "Mult"},        {"nfivl", "Total"},
         {"nfivldesc", "Desc"},         {"vlCusto", "Custo Previsto"},     {"nficfopcod", "CFOP"},
         {"nficstcod", "CST ICMS"},     {"nfialiqicms", "Aliq ICMS"},      {"nfibcicms", "BC. ICMS"},
         {"nfivlicms", "Vl. ICMS"},     {"nfialiqicmsst", "Alíq ICMS ST"}, {"nfibcicmsst", "BC ICMS ST"},
         {"nfivlicmsst", "Vl ICMS ST"}, {"nficstipicod", "CST IPI"},       {"nfialiqipi", "Alíq IPI"},
         {"nfivlipi", "Vl IPI"},        {"nficstpiscofinscod", "CST Pis/Cofins"}, {"nfialiqpis", "Alíq Pis"},
         {"nfivlpis", "VL Pis"},        {"nfialiqcofins", "Alíq Cofins"},  {"nfivlcofins", "Vl Cofins"},
         {"nfivlisento", "Vl Isento"},  {"nfivloutros", "Vl Outros"},      {"nfivloutrasdesp", "Vl Outras Desp."},
         {"nfivldespnrat", "Vl Desp Não Rat."}, {"nfivlfrete", "Vl Frete"}, {"nfivlseguro", "Vl Seguro"}});

    GroupTotais = new TGroupBox(pagina, QStringLiteral("Totais"));
    GroupTotais->SetName(QStringLiteral("GroupTotais"));
    GroupTotais->SetBounds(0, 480, 1012, 68);
    for (int i = 0; i < 11; ++i) {
        // Eleven totals in rows of six, 168 pixels per column, so i 10 is column 4 of the second
        // row: x 680, y 42. Column 5 of that row stays empty, so the wider caption has room.
        const int x = 8 + 168 * (i % 6), y = 18 + 24 * (i / 6);
        // The last caption is the longest; it has the sixth column's room.
        const int largura = i == 10 ? 130 : 100;
        rotulo(GroupTotais, kTotais[i], x, y)->setFixedWidth(largura);
        // The value label follows its caption, right aligned in 60 pixels. For i 0 it sits at 8 +
        // 100 + 2 = 110; for i 10 at 680 + 130 + 2 = 812.
        LabelTotais[i] = rotulo(GroupTotais, "0,00", x + largura + 2, y);
        LabelTotais[i]->SetName(QStringLiteral("LabelTotal%1").arg(i));
        LabelTotais[i]->setFixedWidth(60);
        LabelTotais[i]->setAlignment(Qt::AlignRight);
    }
}

void TFormNF::montaDespesas(QWidget *pagina)
{
    using namespace tformnf;
    GroupDespesa = new TGroupBox(pagina, QString());
    GroupDespesa->SetName(QStringLiteral("GroupDespesa"));
    GroupDespesa->SetBounds(0, 0, 1012, 150);
    // The three dates of an expense use the same day/month/year mask as the instalment due date.
    const auto data = [](QWidget *pai, const char *nome, int x, int y) {
        auto *e = new TMaskEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
        e->SetBounds(x, y, 86, 22);
        return e;
    };
    rotulo(GroupDespesa, "Operação", 8, 8);
    EditDespOpe = edit(GroupDespesa, "EditDespOpe", 8, 24, 60);
    bbDespOpe = kv::BotaoBusca(GroupDespesa, "bbDespOpe", 70, 24);
    EditDespOpeDes = edit(GroupDespesa, "EditDespOpeDes", 96, 24, 300, true);
    rotulo(GroupDespesa, "Fornecedor", 404, 8);
    EditDespFor = edit(GroupDespesa, "EditDespFor", 404, 24, 70);
    bbDespFor = kv::BotaoBusca(GroupDespesa, "bbDespFor", 476, 24);
    EditDespForDes = edit(GroupDespesa, "EditDespForDes", 502, 24, 300, true);
    EditDespNota = campoItem(GroupDespesa, "EditDespNota", "Nota Fiscal", 8, 52, 80);
    EditDespSerie = campoItem(GroupDespesa, "EditDespSerie", "Serie", 92, 52, 50);
    EditDespSerie->SetMaxLength(4);
    rotulo(GroupDespesa, "Dt. Emissão", 146, 52);
    EditDespEmissao = data(GroupDespesa, "EditDespEmissao", 146, 68);
    rotulo(GroupDespesa, "Dt. Saída", 236, 52);
    EditDespSaida = data(GroupDespesa, "EditDespSaida", 236, 68);
    EditDespBase = campoItem(GroupDespesa, "EditDespBase", "B. Cálc. ICMS", 326, 52, 90);
    EditDespICMS = campoItem(GroupDespesa, "EditDespICMS", "Valor ICMS", 420, 52, 90);
    EditDespObs = campoItem(GroupDespesa, "EditDespObs", "Observação", 514, 52, 400);
    // The expense observation takes at most 255 characters.
    EditDespObs->SetMaxLength(255);
    rotulo(GroupDespesa, "Tipo de Cobrança", 8, 96);
    EditDespTC = edit(GroupDespesa, "EditDespTC", 8, 112, 50);
    bbDespTC = kv::BotaoBusca(GroupDespesa, "bbDespTC", 60, 112);
    EditDespTCDes = edit(GroupDespesa, "EditDespTCDes", 86, 112, 220, true);
    EditDespValor = campoItem(GroupDespesa, "EditDespValor", "Valor Total", 314, 96, 90);
    rotulo(GroupDespesa, "Vencimento", 408, 96);
    EditDespVenc = data(GroupDespesa, "EditDespVenc", 408, 112);

    // The expense lines of DsNFOD sit below the panel, and their total goes under the grid.
    DBGridDespesas = kv::GradeEm(pagina, "DBGridDespesas", &DsNFOD, 4, 154, 1000, 330,
                                 {{"nfodopnfcod", "Operação"}, {"nfodforparcod", "Fornecedor"}, {"nfodnum", "Nota"},
                                  {"nfodserie", "Série"}, {"nfoddemi", "Dt. Emissão"}, {"nfoddsai", "Dt. Saída"},
                                  {"nfodbcicms", "Bs. Cálc. ICMS"}, {"nfodvicms", "Valor ICMS"}, {"nfodtccod", "Cobr."},
                                  {"tcdes", "Descrição"}, {"nfodvc", "Valor Total"}, {"nfoddvenc", "Vencimento"},
                                  {"nfodobs", "Observação"}});
    LabelTotalDespesas = rotulo(pagina, "Total Despesas: 0,00", 8, 490);
    LabelTotalDespesas->SetName(QStringLiteral("LabelTotalDespesas"));
    LabelTotalDespesas->setFixedWidth(260);
}

void TFormNF::montaXML(QWidget *pagina)
{
    using namespace tformnf;
    bbCapturarXML = new TBitBtn(pagina, QStringLiteral("Capturar XML"));
    bbCapturarXML->SetName(QStringLiteral("bbCapturarXML"));
    bbCapturarXML->SetBounds(8, 8, 110, 26);
    // This tab's button is wired here, not in ligaItens or ligaDespesas.
    bbCapturarXML->OnClick = [this](TObject *s) { bbCapturarXMLClick(s); };
    // The import progress bar belongs to the form, not to the tab, and starts hidden.
    pBImportar = new QProgressBar(this);
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->setVisible(false);
    rotulo(pagina, "Chave", 8, 44);
    // The key and the protocol fields are bound to DsNFE.
    DBEditChave = kv::EditDoCampo(pagina, &DsNFE, "DBEditChave", "nfechave", 8, 60, 380);
    const struct {
        const char *rotulo, *coluna;
        int largura;
    } protocolo[] = {{"Nº Protocolo", "nfe_infprot_nprot", 160},  {"Dt. Recebimento", "nfe_infprot_dhrecbto", 160},
                     {"Mensagem", "nfe_infprot_msg", 380},        {"Tipo Ambiente", "nfe_infprot_tpamb", 90},
                     {"Versão Aplic.", "nfe_infprot_veraplic", 120}, {"Dig. Value", "nfe_infprot_digval", 260},
                     {"Cod. Status", "nfe_infprot_cstat", 90}};
    int x = 8, y = 88;
    // Fields run left to right and wrap when the next would pass x 1000. The widths 160, 160, 380,
    // 90 and 120 fill the first row up to 942; "Dig. Value" (260) would reach 1208, so it and
    // "Cod. Status" start a second row at y 132.
    for (int i = 0; i < 7; ++i) {
        if (x + protocolo[i].largura > 1000) {
            x = 8;
            y += 44;
        }
        rotulo(pagina, protocolo[i].rotulo, x, y);
        DBEditProtocolo[i] = kv::EditDoCampo(pagina, &DsNFE, QStringLiteral("DBEditProtocolo%1").arg(i).toLatin1().constData(),
                                             protocolo[i].coluna, x, y + 16, protocolo[i].largura);
        // The protocol fields only show what is stored; they are skipped by Tab.
        DBEditProtocolo[i]->SetReadOnly(true);
        DBEditProtocolo[i]->SetTabStop(false);
        x += protocolo[i].largura + 6;
    }
    RichXML = new TRichEdit(pagina);
    RichXML->SetName(QStringLiteral("RichXML"));
    RichXML->SetReadOnly(true);
    // The report fills the rest of the tab. After the wrap above, y is 132, so the box starts at
    // 180 and is 368 high.
    RichXML->SetBounds(8, y + 48, 996, 500 - y);
    // A fixed-width face without wrapping, so that the report's columns line up.
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPixelSize(13);
    fonte.setBold(true);
    RichXML->setFont(fonte);
    RichXML->setLineWrapMode(QTextEdit::NoWrap);
}

// Each row names a code field, the fields its lookup fills, its button, the kind of lookup and an
// optional click handler that replaces the button's default action.
void TFormNF::ligaLookups()
{
    using kv::LookupEntrada;
    const struct {
        QWidget *codigo;
        QList<QWidget *> alvos;
        TButton *botao;
        LookupEntrada campo;
        std::function<void(TObject *)> seguimento;
    } lookups[] = {
        {DBEditOperacao, {EditOperacaoDes}, bbOperacao, LookupEntrada::Operacao,
         [this](TObject *s) { bbOperacaoClick(s); }},
        {DBEditPedido, {}, bbPedido, LookupEntrada::PedidoCompra, [this](TObject *s) { bbPedidoClick(s); }},
        {EditCentroCusto, {EditCentroCustoDes}, bbCentroCusto, LookupEntrada::CentroCusto, {}},
        {EditConta, {EditContaDes}, bbConta, LookupEntrada::Conta, {}},
        {EditTC, {EditTCDes}, bbTC, LookupEntrada::Cobranca, {}},
        {EditDespOpe, {EditDespOpeDes}, bbDespOpe, LookupEntrada::OperacaoDespesa, {}},
        {EditDespFor, {EditDespForDes}, bbDespFor, LookupEntrada::FornecedorDespesa, {}},
        {EditDespTC, {EditDespTCDes}, bbDespTC, LookupEntrada::Cobranca, {}},
        {DBEditMotivo, {EditMotivoDes, EditPenalidade}, bbMotivo, LookupEntrada::MotivoDevolucao, {}},
        {DBEditRCA, {EditRCADes}, bbRCA, LookupEntrada::Representante, {}},
        {EditCST, {}, bbCST, LookupEntrada::CST, {}},
        {EditCSOSN, {}, bbCSOSN, LookupEntrada::CSOSN, {}},
        {EditCSTIPI, {}, bbCSTIPI, LookupEntrada::CSTIPI, {}},
        {EditCSTPisCofins, {}, bbCSTPisCofins, LookupEntrada::CSTPisCofins, {}},
        {EditCFOP, {}, bbCFOP, LookupEntrada::CFOP,
         [this](TObject *s) {
             // The CFOP's origin comes from the partner's state.
             if (Parceiro() <= 0) {
                 // Without a partner (code 0 or less) the CFOP is emptied and a warning shown
                 // instead of opening the lookup. Otherwise the lookup registered for EditCFOP is
                 // run with the same sender.
                 EditCFOP->Clear();
                 Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
                 return;
             }
             lookupDe(EditCFOP)->ExecutarLookup(s);
         }},
    };
    for (const auto &l : lookups) {
        // The replacing handler is set on the button before the lookup object is built over it.
        if (l.seguimento)
            l.botao->OnClick = l.seguimento;
        // The kind is copied out of the row so the lambda holds its own value rather than a
        // reference into the table, which ends with this function.
        const LookupEntrada campo = l.campo;
        // The SQL is built each time a lookup runs, from the company, current partner and caption,
        // the operation's status and the company's cost-centre level. A partner or operation
        // chosen later therefore changes the next lookup without rewiring. Only the CFOP lookup
        // adds the origin.
        auto *lookup = new TCriadorLookup(l.codigo, l.alvos, l.botao, [this, campo](QObject *, quint8 tipo, QString &sql) {
            kv::ContextoLookupEntrada c;
            c.empresa = CodigoEmpresa;
            c.parceiro = Parceiro();
            c.rotuloParceiro = LabelParceiro->Caption();
            c.statusOperacao = Operacao().status;
            c.nivelCentroCusto = kv::NivelCentroCustoEmpresa(CodigoEmpresa);
            if (campo == kv::LookupEntrada::CFOP)
                c.origemCFOP = kv::OrigemCFOPEntrada(Parceiro(), CodigoEmpresa);
            sql = kv::SQLLookupEntrada(campo, tipo, c);
        });
        // lookupDe finds a lookup through these pairs of code field and lookup.
        m_lookups.emplace_back(l.codigo, lookup);
    }
    // Codes held as text.
    for (QWidget *w : {static_cast<QWidget *>(EditCST), static_cast<QWidget *>(EditCSTIPI),
                       static_cast<QWidget *>(EditCSTPisCofins)})
        lookupDe(w)->SoDigitos = false;

    // The partner button is not in the table; it calls bbParceiroClick with itself as sender.
    bbParceiro->OnClick = [this](TObject *) { bbParceiroClick(bbParceiro); };
    // The two "+" buttons open the supplier and product screens by class name.
    bbParceiroMais->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormForn")); };
    bbProMais->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormPro")); };
}

void TFormNF::ligaItens()
{
    using kv::PainelItemEntrada;
    // Pairs each item edit with the PainelItemEntrada field that holds its text. It stores the
    // address of each member pointer, so the pair reads whatever edit the member points to.
    m_painel = {
        {&EditProCod, &PainelItemEntrada::ProCod},     {&EditProDes, &PainelItemEntrada::ProDes},
        {&EditUVECod, &PainelItemEntrada::UVECod},     {&EditUVEDes, &PainelItemEntrada::UVEDes},
        {&EditUVEUn, &PainelItemEntrada::UVEUn},       {&EditQtde, &PainelItemEntrada::Qtde},
        {&EditQtdePend, &PainelItemEntrada::QtdePend}, {&EditMult, &PainelItemEntrada::Mult},
        {&EditVlTotal, &PainelItemEntrada::VlTotal},   {&EditDesc, &PainelItemEntrada::Desc},
        {&EditCFOP, &PainelItemEntrada::CFOP},         {&EditCST, &PainelItemEntrada::CST},
        {&EditAliqICMS, &PainelItemEntrada::AliqICMS}, {&EditPauta, &PainelItemEntrada::Pauta},
        {&EditBC, &PainelItemEntrada::BC},             {&EditVlICMS, &PainelItemEntrada::VlICMS},
        {&EditRedBase, &PainelItemEntrada::RedBase},   {&EditCSOSN, &PainelItemEntrada::CSOSN},
        {&EditPercCred, &PainelItemEntrada::PercCred}, {&EditVlCred, &PainelItemEntrada::VlCred},
        {&EditAliqFCP, &PainelItemEntrada::AliqFCP},   {&EditBCFCP, &PainelItemEntrada::BCFCP},
        {&EditVlFCP, &PainelItemEntrada::VlFCP},       {&EditAliqST, &PainelItemEntrada::AliqST},
        {&EditPautaST, &PainelItemEntrada::PautaST},   {&EditBCST, &PainelItemEntrada::BCST},
        {&EditVlST, &PainelItemEntrada::VlST},         {&EditRedBaseST, &PainelItemEntrada::RedBaseST},
        {&EditAliqFCPST, &PainelItemEntrada::AliqFCPST}, {&EditBCFCPST, &PainelItemEntrada::BCFCPST},
        {&EditVlFCPST, &PainelItemEntrada::VlFCPST},   {&EditCSTIPI, &PainelItemEntrada::CSTIPI},
        {&EditAliqIPI, &PainelItemEntrada::AliqIPI},   {&EditPautaIPI, &PainelItemEntrada::PautaIPI},
        {&EditVlIPI, &PainelItemEntrada::VlIPI},       {&EditCSTPisCofins, &PainelItemEntrada::CSTPisCofins},
        {&EditAliqPIS, &PainelItemEntrada::AliqPIS},   {&EditPautaPIS, &PainelItemEntrada::PautaPIS},
        {&EditVlPIS, &PainelItemEntrada::VlPIS},       {&EditAliqCOFINS, &PainelItemEntrada::AliqCOFINS},
        {&EditPautaCOFINS, &PainelItemEntrada::PautaCOFINS}, {&EditVlCOFINS, &PainelItemEntrada::VlCOFINS},
        {&EditVlIsento, &PainelItemEntrada::VlIsento}, {&EditVlOutros, &PainelItemEntrada::VlOutros},
        {&EditVlDespForn, &PainelItemEntrada::VlDespForn}, {&EditDespNRat, &PainelItemEntrada::DespNRat}};

    // The header.
    const auto lembra = [this](TObject *s) {
        // On entering a date, ValorEntrada takes its text as it was, before any typing.
        EntraCampo(s);
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            ValorEntrada = e->Text();
    };
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(DBEditEmissao), static_cast<kv::EditBase *>(DBEditLancamento),
                            static_cast<kv::EditBase *>(DBEditSaida)})
        e->OnEnter = lembra;
    DBEditEmissao->OnExit = [this](TObject *s) { DBEditEmissaoExit(s); };
    DBEditLancamento->OnExit = [this](TObject *s) { DBEditLancamentoExit(s); };
    // Departure date, volumes and gross weight share one exit handler.
    for (TDBEdit *e : {DBEditSaida, DBEditVolumes, DBEditPesoBruto})
        e->OnExit = [this](TObject *s) { DBEditSaidaExit(s); };
    for (TDBEdit *e : DBEditValores)
        e->OnExit = [this](TObject *s) {
            SaiCampo(s);
            CalculaValorNota();
        };
    DBEditNumero->OnChange = [this](TObject *) {
        // The check runs only while the number has focus, so a value written while another control
        // is focused (as when a record loads) does not trigger it.
        if (DBEditNumero->hasFocus())
            ConfereDuplicidade();
    };
    DBEditNumero->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Leaving the series repeats the duplicate check, so a change to either number or series is
    // checked.
    DBEditSerie->OnExit = [this](TObject *s) {
        SaiCampo(s);
        ConfereDuplicidade();
    };
    EditCNPJ->OnEnter = [this](TObject *s) {
        // The partner's CNPJ, name and trade name are kept as they were on entry, for
        // EditCNPJExit.
        EntraCampo(s);
        m_cnpjEntrada = EditCNPJ->Text();
        m_nomeEntrada = EditParceiroDes->Text();
        m_fantasiaEntrada = EditParceiroFan->Text();
    };
    EditCNPJ->OnExit = [this](TObject *s) { EditCNPJExit(s); };
    EditCNPJ->OnChange = [this](TObject *) {
        // Emptying the CNPJ (spaces count as empty) clears the chosen partner at once, not only on
        // exit.
        if (EditCNPJ->Text().trimmed().isEmpty())
            esvaziaParceiro();
    };
    // A click goes through the radio group's inner button group and runs under kv::guarded. If no
    // such group exists, DBRGTipoFreteClick is never wired.
    if (auto *escolhas = DBRGTipoFrete->findChild<QButtonGroup *>())
        connect(escolhas, &QButtonGroup::idClicked, this, [this] { kv::guarded(this, [this] { DBRGTipoFreteClick(); }); });
    DBRGTipoFrete->OnEnter = [this](TObject *) { TipoFreteEntrada = textoCampo("nftipofrete"); };
    for (TDBEdit *e : {DBEditDevolNum, DBEditDevolSerie})
        e->OnExit = [this](TObject *s) { DBEditDevolucaoExit(s); };
    DBEditMotivo->OnChange = [this](TObject *s) { DBEditMotivoChange(s); };
    // Enter in the due date stores the instalment.
    EditParcVenc->OnKeyPress = [this](TObject *, QChar &k) {
        // The Enter character is consumed so it does not reach the field; any other key passes
        // through the digit filter.
        if (k == QChar(13)) {
            k = QChar();
            IncluiCondicoes();
            return;
        }
        SoNumero(k);
    };

    // The item panel.
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbBuscaPro->OnClick = [this](TObject *s) { bbBuscaProClick(s); };
    EditProCod->OnKeyPress = [this](TObject *s, QChar &k) { EditProCodKeyPress(s, k); };
    EditProCod->OnChange = [this](TObject *) {
        // While a code is typed, the description and packaging code of the previous product are
        // cleared; a code written from code keeps them.
        if (EditProCod->hasFocus()) {
            EditProDes->Clear();
            EditUVECod->Clear();
        }
    };
    EditProCod->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // The code is kept as kv::DocumentoSemZeros returns it.
        m_produtoEntrada = kv::DocumentoSemZeros(EditProCod->Text());
        m_descricaoEntrada = EditProDes->Text();
    };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    EditVlTotal->OnExit = [this](TObject *s) { EditVlTotalExit(s); };
    // Each key of a numeric field is filtered against the field's current text.
    const auto valor = [](TObject *s, QChar &k) {
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            FiltraValor(k, e->Text(), false, false);
    };
    for (TEdit *e : {EditQtde, EditQtdePend, EditMult, EditVlTotal, EditDesc, EditAliqICMS, EditPauta, EditBC,
                     EditVlICMS, EditRedBase, EditPercCred, EditVlCred, EditAliqFCP, EditBCFCP, EditVlFCP, EditAliqST,
                     EditPautaST, EditBCST, EditVlST, EditRedBaseST, EditAliqFCPST, EditBCFCPST, EditVlFCPST,
                     EditAliqIPI, EditPautaIPI, EditVlIPI, EditAliqPIS, EditPautaPIS, EditAliqCOFINS, EditPautaCOFINS,
                     EditVlIsento, EditVlOutros})
        e->OnKeyPress = valor;
    // The field whose Enter adds the line.
    const auto adiciona = [this, valor](TObject *s, QChar &k) {
        // Enter adds the line; other keys go through the value filter.
        if (k == QChar(13)) {
            k = QChar();
            AdicionaItem();
            return;
        }
        valor(s, k);
    };
    EditDespNRat->OnKeyPress = adiciona;
    // Replaces the handler given to EditQtde in the loop above. In an adjustment, Enter on the
    // quantity adds the line; otherwise the quantity is only filtered.
    EditQtde->OnKeyPress = [this, adiciona, valor](TObject *s, QChar &k) {
        if (m_itens->Ajuste())
            adiciona(s, k);
        else
            valor(s, k);
    };
    // The tax computations, each on leaving one of its fields.
    const struct {
        std::initializer_list<TEdit *> edits;
        void (*calculo)(kv::PainelItemEntrada &);
    } calculos[] = {
        {{EditAliqICMS, EditBC, EditPauta, EditAliqFCP, EditBCFCP, EditAliqFCPST, EditBCFCPST}, &kv::CalculaICMS},
        {{EditPercCred}, &kv::CalculaCreditoSN},
        {{EditAliqST, EditBCST, EditPautaST}, &kv::CalculaST},
        {{EditAliqIPI, EditPautaIPI}, &kv::CalculaIPI},
        {{EditAliqPIS, EditPautaPIS}, &kv::CalculaPIS},
        {{EditAliqCOFINS, EditPautaCOFINS}, &kv::CalculaCOFINS},
    };
    for (const auto &c : calculos)
        for (TEdit *e : c.edits) {
            // The calculation is copied out of the row so that each lambda holds its own pointer.
            const auto calculo = c.calculo;
            e->OnExit = [this, calculo](TObject *s) {
                SaiCampo(s);
                // The calculation runs inside itens(), which moves the edits into the panel,
                // computes and writes the results back. Leaving EditBC, for example, runs
                // CalculaICMS over the whole panel.
                itens([this, calculo] { calculo(m_itens->Painel); });
            };
        }
    GroupItem->OnExit = [this](TObject *s) { GroupItemExit(s); };
    DBGridItens->OnDblClick = [this](TObject *s) { DBGridItensDblClick(s); };
    bbValidar->OnClick = [this](TObject *s) { bbValidarClick(s); };
}

void TFormNF::ligaDespesas()
{
    using P = kv::PainelDespesaEntrada;
    // Unlike m_painel, this stores the edits themselves, since they already exist when this runs.
    m_painelDespesa = {{EditDespOpe, &P::Operacao},     {EditDespOpeDes, &P::OperacaoDes},
                       {EditDespFor, &P::Fornecedor},   {EditDespForDes, &P::FornecedorDes},
                       {EditDespNota, &P::Nota},        {EditDespSerie, &P::Serie},
                       {EditDespEmissao, &P::Emissao},  {EditDespSaida, &P::Saida},
                       {EditDespBase, &P::BaseICMS},    {EditDespICMS, &P::ValorICMS},
                       {EditDespObs, &P::Observacao},   {EditDespTC, &P::Cobranca},
                       {EditDespTCDes, &P::CobrancaDes}, {EditDespValor, &P::Valor},
                       {EditDespVenc, &P::Vencimento}};
    // Leaving any of these seven fields runs DespesaExit.
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditDespNota, EditDespSerie, EditDespEmissao,
                                                                 EditDespSaida, EditDespBase, EditDespICMS,
                                                                 EditDespValor})
        e->OnExit = [this](TObject *s) { DespesaExit(s); };
    const auto valor = [](TObject *s, QChar &k) {
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            FiltraValor(k, e->Text(), false, false);
    };
    // The money fields of an expense take only value keys; the note number and its two dates take
    // only digits.
    for (TEdit *e : {EditDespBase, EditDespICMS, EditDespValor})
        e->OnKeyPress = valor;
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditDespNota, EditDespEmissao, EditDespSaida})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // The due date has its own key handler, separate from the other two dates.
    EditDespVenc->OnKeyPress = [this](TObject *s, QChar &k) { EditDespVencKeyPress(s, k); };
    DBGridDespesas->OnDblClick = [this](TObject *s) { DBGridDespesasDblClick(s); };
    // Leaving a tab empties what was half keyed on it: the expense panel and
    // the instalment fields.
    PageControl1->OnChange = [this](TObject *) {
        // Both checks run on every tab change, so going to the items tab, for example, empties
        // both the expense panel and the instalment fields.
        if (PageControl1->ActivePage() != TabDespesas)
            LimpaPainelDespesa();
        if (PageControl1->ActivePage() != TabNotas)
            LimpaCondicoes();
    };
}

void TFormNF::ligaParcelas()
{
    // The panel is bound on the first call only; later calls return at once.
    if (m_painelParcelas)
        return;
    // The panel binds the instalment rows' fields, which exist once the rows
    // were first opened and are kept across later openings.
    m_painelParcelas = std::make_unique<TPainelGRID>(DBGridParcelas);
    // FieldByName looks up the instalment rows' fields by name, so QueryCPRPG must already have
    // its fields when this runs.
    const auto campo = [this](const char *nome) { return QueryCPRPG.FieldByName(QString::fromLatin1(nome)); };
    // The instalment number is the key of the panel and the due date is marked to be written. The
    // collection type, its description and the value are bound to their edits.
    m_painelParcelas->AdicionarCampo(campo("cprpgcod"), EditParcela, TPainelCampo::Chave, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgtccod"), EditTC, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("tcdes"), EditTCDes, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgv"), EditParcValor, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgdvenc"), EditParcVenc, TPainelCampo::Gravar, 0);
    // The panel totals the instalment values.
    m_painelParcelas->AdicionarTotal(campo("cprpgv"), 0);
    // After an instalment is stored or deleted: the list in due-date order,
    // numbered again, and the totals.
    m_painelParcelas->OnTotais = [this](const TCatalogoCampo &) {
        // The instalments are renumbered before the totals are shown.
        m_parcelas->Renumera();
        mostraTotaisParcelas();
    };
}
