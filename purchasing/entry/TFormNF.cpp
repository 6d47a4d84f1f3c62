#include "purchasing/entry/TFormNF.h"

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

TFormNF *FormNF = nullptr;

namespace tformnf {

using kv::CampoItemEntrada;
using kv::PainelItemEntrada;

constexpr int kAjuda = 53;
const char *const kModeloNFe = "55 - NFe";

// The columns of nf the screen writes, and those its update statements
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
    const char *rotulo, *coluna;
} kValores[] = {{"Valor Produtos", "nfvlpro"}, {"BC. ICMS", "nfbcicms"},   {"Vl. ICMS", "nfvlicms"},
                {"BC. ICMS ST", "nfbcicmsst"}, {"Vl. ICMS ST", "nfvlicmsst"}, {"Frete", "nfvlfrete"},
                {"Seguro", "nfvlseguro"},      {"Desconto", "nfvldesc"},     {"Isento", "nfvlisento"},
                {"Outras Desp.", "nfvloutrasdesp"}, {"IPI", "nfvlipi"}};

const char *const kTotais[] = {"BC ICMS:", "Valor ICMS:", "BC ICMS ST:", "Valor ICMS ST:", "Frete:", "Seguro:",
                               "Desconto:", "Isento:", "IPI:", "Valor Produtos:", "Despesas Não Rateadas"};

TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo, x, y);
}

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
    rotulo(pai, titulo, x, y);
    return edit(pai, nome, x, y + 16, largura);
}

QString dinheiro(const kv::Decimal &v)
{
    return v.format(u"#,##0.00");
}

bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace tformnf

TFormNF::TFormNF(QWidget *parent) : TFormBase(parent)
{
    using namespace tformnf;
    SetName(QStringLiteral("FormNF"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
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
    ToolBar1->SetButtonSize(88, 36);
    // No entry is edited once stored.
    tbAlterar->SetEnabled(false);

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
    const char *const nomes[] = {"TabNotas", "TabDespesas", "TabItens", "TabXML", "TabValidar"};
    TTabSheet *const abas[] = {TabNotas, TabDespesas, TabItens, TabXML, TabValidar};
    for (int i = 0; i < 5; ++i)
        abas[i]->SetName(QString::fromLatin1(nomes[i]));

    montaDatasets();
    m_itens = std::make_unique<kv::ItensEntrada>(QueryNF, QueryNFI);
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

    bbValidar = new TBitBtn(TabValidar, QStringLiteral("Validar"));
    bbValidar->SetName(QStringLiteral("bbValidar"));
    bbValidar->SetBounds(8, 8, 90, 26);
    RichValidacao = new TRichEdit(TabValidar);
    RichValidacao->SetName(QStringLiteral("RichValidacao"));
    RichValidacao->SetReadOnly(true);
    RichValidacao->SetBounds(8, 40, 996, 460);

    ligaItens();
    ligaDespesas();

    DsNF.OnStateChange = [this](TDataSource *s) { DsNFStateChange(s); };
    QueryNF.OnNewRecord = [this](TDataSet *d) { QueryNFNewRecord(d); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    QueryNF.AfterCancel = [this](TDataSet *d) { QueryNFAfterCancel(d); };

    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        carregaConfiguracao();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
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
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjuda); };
    tbFreteEntrada->OnClick = [this](TObject *s) { tbFreteEntradaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormNF::~TFormNF()
{
    if (FormNF == this)
        FormNF = nullptr;
}

QString TFormNF::TituloRotina()
{
    return QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]");
}

const DadosOperacao &TFormNF::Operacao() const
{
    return m_itens->Operacao;
}

// --- building

void TFormNF::montaDatasets()
{
    using namespace tformnf;
    const auto prepara = [](TQuery &q, TDataSource &fonte, const char *nome, const QString &sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        q.SetCachedUpdates(true);
        fonte.SetDataSet(&q);
        fonte.AutoEdit = false;
    };
    prepara(QueryNF, DsNF, "QueryNF", QStringLiteral("select * from nf where nfcod=:0"));
    QStringList colunas;
    for (const char *c : kColunasNF)
        colunas << QString::fromLatin1(c);
    kv::DefineAtualizacao(UsNF, QStringLiteral("nf"), colunas, {QStringLiteral("nfcod")});
    QueryNF.SetUpdateObject(&UsNF);
    prepara(QueryNFI, DsNFI, "QueryNFI", QStringLiteral("select nfi.* from nfi where  nfinfcod = :0"));
    prepara(QueryNFOD, DsNFOD, "QueryNFOD",
            QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where (nfodnfnum = :0) and (nfodnfserie = "
                           ":1) and (nfodnfparcod =:2) and (nfodnfempparcod = :3)"));
    prepara(QueryNFE, DsNFE, "QueryNFE", QStringLiteral("select * from nfe where nfenfcod=:0 "));
    prepara(QueryCPR, DsCPR, "QueryCPR",
            QStringLiteral("select * from cpr where cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
                           "cprempparcod = :3 and cprtipo = 'CPF'"));
    prepara(QueryCPRPG, DsCPRPG, "QueryCPRPG",
            QStringLiteral("select cprpg.*, tcdes from cprpg join tc on tccod = cprpgtccod where cprpgcprcod = :0 and "
                           "cprpgcprempparcod = :1 and cprpgsta not in ('D','X') order by cprpgcod"));
    const struct {
        TQuery *q;
        const char *nome, *sql;
    } buffers[] = {{&QueryDoc, "QueryDoc", "select * from doc where doccod=0"},
                   {&QueryCDE, "QueryCDE", "select * from cde where cdedoccod=0"},
                   {&QueryDocs, "QueryDocs", "select * from docs where docsdoccod=0"}};
    for (const auto &b : buffers) {
        b.q->SetName(QString::fromLatin1(b.nome));
        b.q->SetDatabase(vuzov);
        b.q->SQL.SetText(QString::fromLatin1(b.sql));
        b.q->SetCachedUpdates(true);
    }
    QueryParcelasNF.SetName(QStringLiteral("QueryParcelasNF"));
    QueryParcelasNF.SetDatabase(vuzov);
    QueryParcelasNF.SQL.SetText(QStringLiteral("select cpr.*, cprpg.*, tcdes from cpr join cprpg on cprpgcprempparcod "
                                               "= cprempparcod and cprpgcprcod = cprcod join tc on tccod = cprpgtccod "
                                               "where cprnfcod = :0 and cprpgsta not in ('D','X') order by cprpgcod"));
    QueryNF.AfterOpen = [](TDataSet *ds) {
        for (const auto &v : kValores)
            ds->FieldByName(QString::fromLatin1(v.coluna))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds->FieldByName(QStringLiteral("nfvl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *c : {"nfdtemi", "nfdtsai"}) {
            ds->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            ds->FieldByName(QString::fromLatin1(c))->SetEditMask(QStringLiteral("99/99/9999;1;_"));
        }
        ds->FieldByName(QStringLiteral("nfcadhorario"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    };
    QueryCPRPG.AfterOpen = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("cprpgv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
}

void TFormNF::montaCabecalho(QWidget *pagina)
{
    using namespace tformnf;
    auto *painel = new TPanel(pagina);
    painel->SetName(QStringLiteral("PanelCabecalho"));
    painel->SetBounds(0, 0, 1012, 186);

    LabelOperacao = rotulo(painel, "Operação", 8, 4);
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

    LabelParceiro = rotulo(painel, kv::RotuloFornecedor, 8, 48);
    LabelParceiro->setFixedWidth(100);
    EditCNPJ = edit(painel, "EditCNPJ", 8, 64, 120);
    EditCNPJ->SetHint(QStringLiteral("Digite o CNPJ"));
    EditCNPJ->SetMaxLength(18);
    bbParceiro = kv::BotaoBusca(painel, "bbParceiro", 130, 64);
    EditParceiroDes = edit(painel, "EditParceiroDes", 156, 64, 290, true);
    EditParceiroFan = edit(painel, "EditParceiroFan", 448, 64, 190, true);
    bbParceiroMais = new TBitBtn(painel, QStringLiteral("+"));
    bbParceiroMais->SetName(QStringLiteral("bbParceiroMais"));
    bbParceiroMais->SetBounds(640, 64, 24, 22);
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
    ComboModelo = kv::ComboLista(painel, "ComboModelo",
                                 {QString::fromLatin1(kModeloNFe), QStringLiteral("01 - Formulário")}, 478, 110, 140);
    rotulo(painel, "Volumes", 622, 94);
    DBEditVolumes = kv::EditDoCampo(painel, &DsNF, "DBEditVolumes", "nfvol", 622, 110, 80);
    rotulo(painel, "Peso Bruto", 706, 94);
    DBEditPesoBruto = kv::EditDoCampo(painel, &DsNF, "DBEditPesoBruto", "nfpesobruto", 706, 110, 90);

    for (int i = 0; i < 11; ++i) {
        const int x = 8 + 83 * i;
        rotulo(painel, kValores[i].rotulo, x, 138);
        DBEditValores[i] = kv::EditDoCampo(painel, &DsNF, QStringLiteral("DBEditValor%1").arg(i).toLatin1().constData(),
                                           kValores[i].coluna, x, 154, 79);
    }
    rotulo(painel, "Valor da Nota", 8 + 83 * 11, 138);
    DBEditVlNota = kv::EditDoCampo(painel, &DsNF, "DBEditVlNota", "nfvl", 8 + 83 * 11, 154, 84);

    rotulo(pagina, "Observação", 8, 188);
    MemoObs = new TMemo(pagina);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 204, 500, 92);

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
    EditParcela = edit(pai, "EditParcela", 8, 20, 50);
    LabelTC = rotulo(pai, "Tipo de Cobrança", 62, 4);
    EditTC = edit(pai, "EditTC", 62, 20, 50);
    bbTC = kv::BotaoBusca(pai, "bbTC", 114, 20);
    EditTCDes = edit(pai, "EditTCDes", 140, 20, 220, true);
    LabelParcValor = rotulo(pai, "Valor", 364, 4);
    EditParcValor = edit(pai, "EditParcValor", 364, 20, 90);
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
    LabelTotalParcelas = rotulo(pai, "Total Parcelas: 0,00", 620, 60);
    LabelTotalParcelas->SetName(QStringLiteral("LabelTotalParcelas"));
    LabelDiferenca = rotulo(pai, "Diferença Valor Total: 0,00", 620, 84);
    LabelDiferenca->SetName(QStringLiteral("LabelDiferenca"));
    for (TLabel *l : {LabelTotalParcelas, LabelDiferenca})
        l->setFixedWidth(300);
}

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
    GroupDevolucao->SetVisible(false);
}

void TFormNF::montaItens(QWidget *pagina)
{
    using namespace tformnf;
    GroupItem = new TGroupBox(pagina, QString());
    GroupItem->SetName(QStringLiteral("GroupItem"));
    GroupItem->SetBounds(0, 0, 1012, 212);

    rotulo(GroupItem, "Produto", 8, 8);
    bbPro = new TSpeedButton(GroupItem, QStringLiteral("Pro."));
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 24, 36, 22);
    bbPro->SetHint(QStringLiteral("Pesquisa por código, referência ou código de barras"));
    EditProCod = edit(GroupItem, "EditProCod", 46, 24, 100);
    bbBuscaPro = kv::BotaoBusca(GroupItem, "bbBuscaPro", 148, 24);
    bbBuscaPro->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProDes = edit(GroupItem, "EditProDes", 174, 24, 320, true);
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
    const auto grupo = [](TGroupBox *g, std::initializer_list<CampoGrupo> campos, int colunas, int passo) {
        int i = 0;
        for (const CampoGrupo &c : campos) {
            const int x = 8 + passo * (i % colunas), y = 16 + 44 * (i / colunas);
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
    for (TEdit *e : {EditCST, EditCSOSN, EditCSTIPI})
        e->SetMaxLength(3);

    // Filled from the last entry and the operation; not shown.
    GroupPisCofins = new TGroupBox(GroupItem, QStringLiteral("PIS/COFINS"));
    GroupPisCofins->SetName(QStringLiteral("GroupPisCofins"));
    GroupPisCofins->SetBounds(4, 206, 680, 62);
    grupo(GroupPisCofins,
          {{&EditCSTPisCofins, "EditCSTPisCofins", "CST", &bbCSTPisCofins, "bbCSTPisCofins"},
           {&EditAliqPIS, "EditAliqPIS", "Alíq PIS"}, {&EditPautaPIS, "EditPautaPIS", "Pauta PIS"},
           {&EditVlPIS, "EditVlPIS", "Vl. PIS"}, {&EditAliqCOFINS, "EditAliqCOFINS", "Alíq COFINS"},
           {&EditPautaCOFINS, "EditPautaCOFINS", "Pauta COFINS"}, {&EditVlCOFINS, "EditVlCOFINS", "Vl. COFINS"}},
          7, 96);
    EditCSTPisCofins->SetMaxLength(3);
    GroupPisCofins->SetVisible(false);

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
        const int x = 8 + 168 * (i % 6), y = 18 + 24 * (i / 6);
        // The last caption is the longest; it has the sixth column's room.
        const int largura = i == 10 ? 130 : 100;
        rotulo(GroupTotais, kTotais[i], x, y)->setFixedWidth(largura);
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
    EditDespObs->SetMaxLength(255);
    rotulo(GroupDespesa, "Tipo de Cobrança", 8, 96);
    EditDespTC = edit(GroupDespesa, "EditDespTC", 8, 112, 50);
    bbDespTC = kv::BotaoBusca(GroupDespesa, "bbDespTC", 60, 112);
    EditDespTCDes = edit(GroupDespesa, "EditDespTCDes", 86, 112, 220, true);
    EditDespValor = campoItem(GroupDespesa, "EditDespValor", "Valor Total", 314, 96, 90);
    rotulo(GroupDespesa, "Vencimento", 408, 96);
    EditDespVenc = data(GroupDespesa, "EditDespVenc", 408, 112);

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
    bbCapturarXML->OnClick = [this](TObject *s) { bbCapturarXMLClick(s); };
    pBImportar = new QProgressBar(this);
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->setVisible(false);
    rotulo(pagina, "Chave", 8, 44);
    DBEditChave = kv::EditDoCampo(pagina, &DsNFE, "DBEditChave", "nfechave", 8, 60, 380);
    const struct {
        const char *rotulo, *coluna;
        int largura;
    } protocolo[] = {{"Nº Protocolo", "nfe_infprot_nprot", 160},  {"Dt. Recebimento", "nfe_infprot_dhrecbto", 160},
                     {"Mensagem", "nfe_infprot_msg", 380},        {"Tipo Ambiente", "nfe_infprot_tpamb", 90},
                     {"Versão Aplic.", "nfe_infprot_veraplic", 120}, {"Dig. Value", "nfe_infprot_digval", 260},
                     {"Cod. Status", "nfe_infprot_cstat", 90}};
    int x = 8, y = 88;
    for (int i = 0; i < 7; ++i) {
        if (x + protocolo[i].largura > 1000) {
            x = 8;
            y += 44;
        }
        rotulo(pagina, protocolo[i].rotulo, x, y);
        DBEditProtocolo[i] = kv::EditDoCampo(pagina, &DsNFE, QStringLiteral("DBEditProtocolo%1").arg(i).toLatin1().constData(),
                                             protocolo[i].coluna, x, y + 16, protocolo[i].largura);
        DBEditProtocolo[i]->SetReadOnly(true);
        DBEditProtocolo[i]->SetTabStop(false);
        x += protocolo[i].largura + 6;
    }
    RichXML = new TRichEdit(pagina);
    RichXML->SetName(QStringLiteral("RichXML"));
    RichXML->SetReadOnly(true);
    RichXML->SetBounds(8, y + 48, 996, 500 - y);
    // A fixed-width face without wrapping, so that the report's columns line up.
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPixelSize(13);
    fonte.setBold(true);
    RichXML->setFont(fonte);
    RichXML->setLineWrapMode(QTextEdit::NoWrap);
}

// --- lookups

TCriadorLookup *TFormNF::lookupDe(QWidget *codigo) const
{
    for (const auto &[campo, lookup] : m_lookups)
        if (campo == codigo)
            return lookup;
    return nullptr;
}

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
                 EditCFOP->Clear();
                 Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
                 return;
             }
             lookupDe(EditCFOP)->ExecutarLookup(s);
         }},
    };
    for (const auto &l : lookups) {
        if (l.seguimento)
            l.botao->OnClick = l.seguimento;
        const LookupEntrada campo = l.campo;
        auto *lookup = new TCriadorLookup(l.codigo, l.alvos, l.botao, [this, campo](QObject *, quint8 tipo, QString &sql) {
            kv::ContextoLookupEntrada c;
            c.empresa = CodigoEmpresa;
            c.parceiro = Parceiro();
            c.rotuloParceiro = LabelParceiro->Caption();
            c.statusOperacao = Operacao().status;
            c.nivelCentroCusto = RetornaValor(QStringLiteral("select conf_nivel_maximo_cc from conf where "
                                                             "confempparcod = :0"),
                                              CodigoEmpresa)
                                     .toInt();
            if (campo == kv::LookupEntrada::CFOP)
                c.origemCFOP = kv::OrigemCFOPEntrada(Parceiro(), CodigoEmpresa);
            sql = kv::SQLLookupEntrada(campo, tipo, c);
        });
        m_lookups.emplace_back(l.codigo, lookup);
    }
    // Codes held as text.
    for (QWidget *w : {static_cast<QWidget *>(EditCST), static_cast<QWidget *>(EditCSTIPI),
                       static_cast<QWidget *>(EditCSTPisCofins)})
        lookupDe(w)->SoDigitos = false;

    bbParceiro->OnClick = [this](TObject *) { bbParceiroClick(bbParceiro); };
    bbParceiroMais->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormForn")); };
    bbProMais->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormPro")); };
}

// --- creation, show and close

void TFormNF::carregaConfiguracao()
{
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    AproveitaCreditoPisCofins =
        RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S");
    m_itens->AproveitaCreditoPisCofins = AproveitaCreditoPisCofins;
    // A tolerance the company did not set is none: every difference asks.
    const QVariantList tolerancias =
        RetornaValor(QStringLiteral("select confmfitemaitemmin, confmfitemaitemmax from conf where confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    kv::Decimal::fromVariant(tolerancias.value(0), &m_itens->ToleranciaMinima);
    kv::Decimal::fromVariant(tolerancias.value(1), &m_itens->ToleranciaMaxima);
    const QString caption = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    bbPro->SetCaption(caption.isEmpty() ? QStringLiteral("Pro.") : caption);
    m_itens->ModoBusca = bbPro->Caption();
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, automaticamente pelo sistema,\rou seja, "
                           "despesas rateadas manualmente, distribuídas entre os itens necessários"));
    PageControl1->SetActivePageIndex(0);
    ligaLookups();
    for (kv::EditBase *e : findChildren<kv::EditBase *>()) {
        if (!e->OnEnter)
            e->OnEnter = [](TObject *s) { EntraCampo(s); };
        if (!e->OnExit)
            e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
}

void TFormNF::FormShow(TObject *)
{
    IniciaForm(this, &DsNF);
    QueryNFE.Close();
    QueryNFE.Params[0].SetAsInteger(0);
    QueryNFE.Open();
    abreParcelas(0);
    ligaParcelas();
    QueryNFAfterScroll(&QueryNF);
    habilitaControles();
}

void TFormNF::FormClose(TObject *Sender, TCloseAction &Action)
{
    XMLCarregado.clear();
    m_importacao->Descarta();
    FechaForm(this, &QueryNF);
    for (TQuery *q : {&QueryNFE, &QueryCPR, &QueryCPRPG, &QueryNFI})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormNF::tbGravarClick(TObject *)
{
    if (!Inserindo())
        return;
    const DadosOperacao &op = Operacao();
    const QString tipo = op.tipoOperacao.trimmed();
    // The purchase order is checked here; it is closed inside the save.
    if (op.cped && !m_itens->ValidaEntradaPedido(&QueryCPRPG)) {
        Mensagem(QStringLiteral("Corrija as pendências da nota fiscal."), 4);
        Abort();
    }
    ProgressBar1->setVisible(true);
    // "Processando Dados" while the save runs; closed before its messages.
    Aguarde(2);
    struct FechaJanela {
        bool aberta = true;
        void fecha()
        {
            if (aberta)
                FechaAguarde();
            aberta = false;
        }
        ~FechaJanela() { fecha(); }
    } aguarde;
    bool emTransacao = false;
    try {
        confereCodigoFocado();
        if (tipo == QLatin1String("AJ")) {
            const QDateTime agora = DataHoraServidor();
            kv::Decimal total;
            for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
                total = total + QueryNFI.FieldByName(QStringLiteral("nfivl"))->AsDecimal();
            defineCampo("nfserie", QStringLiteral("AJ"));
            defineCampo("nfdtemi", agora);
            defineCampo("nfdtsai", agora);
            defineCampo("nfvlpro", total.toVariant());
            defineCampo("nfvl", total.toVariant());
            for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete", "nfvlseguro",
                                  "nfvloutrasdesp", "nfvlipi", "nfvldesc"})
                defineCampo(c, 0);
        }
        const QDateTime momento = DataHoraServidor();
        confereCabecalho();
        QueryNF.Post();
        kv::GravacaoEntrada g;
        g.Nota = &QueryNF;
        g.Itens = &QueryNFI;
        g.Despesas = &QueryNFOD;
        g.NFE = &QueryNFE;
        g.Parcelas = &QueryCPRPG;
        g.FonteNota = &DsNF;
        g.FonteItens = &DsNFI;
        g.Operacao = op;
        g.Rotina = TituloRotina();
        g.Momento = momento;
        g.Conta = EditConta->Text().trimmed().toInt();
        g.CentroCusto = EditCentroCusto->Text().trimmed().toInt();
        g.Autorizacao = m_parcelas->Autorizacao;
        g.Observacao = MemoObs->Text();
        g.ObservacaoCarregada = ObservacaoCarregada;
        g.AtualizaEntrada = !ModeloConfig::UsaAtualizacaoEntrada();
        ProgressBar1->setRange(0, std::max(10, QueryNFI.RecordCount()));
        ProgressBar1->setValue(0);
        g.Progresso = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
        emTransacao = true;
        kv::GravaEntrada(g);
        emTransacao = false;
        // Saved: from here on the entry stays saved, and what fails is
        // named as left to do.
        ObservacaoCarregada = g.ObservacaoCarregada;
        QString aviso = g.Aviso;
        try {
            guardaXML();
        } catch (const kv::BaseException &e) {
            kv::AcrescentaAvisoEntrada(aviso, QStringLiteral("falta guardar o XML do fornecedor na pasta de XML de "
                                                             "entradas (")
                                                  + e.message() + QStringLiteral(")."));
        }
        ProgressBar1->setVisible(false);
        aguarde.fecha();
        habilitaControles();
        if (aviso.isEmpty())
            Mensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), 8);
        else
            Mensagem(aviso, 4);
    } catch (const EAbort &) {
        ProgressBar1->setVisible(false);
        throw;
    } catch (const Exception &e) {
        ProgressBar1->setVisible(false);
        aguarde.fecha();
        // The entry stays keyed: back into insert state for correction.
        if (emTransacao)
            reabreParaCorrecao();
        Mensagem(e.Message(), 4);
        // Whoever saved (a button, closing the screen) stops here.
        Abort();
    }
}

void TFormNF::confereCodigoFocado()
{
    // A code typed into a field and not yet left has not been looked up.
    auto *focado = dynamic_cast<QWidget *>(ActiveControl());
    TCriadorLookup *lookup = focado ? lookupDe(focado) : nullptr;
    if (!lookup)
        return;
    ConfereCodigo(focado, [lookup](QObject *, quint8, QString &sql) { sql = lookup->SQLPorCodigo(); });
}

void TFormNF::reabreParaCorrecao()
{
    // The header's row was posted into the cache only; it goes back to the
    // state of an entry being inserted, with its values.
    if (QueryNF.State() != dsBrowse)
        return;
    QVariantList valores;
    QStringList nomes;
    for (int i = 0; i < QueryNF.FieldCount(); ++i) {
        nomes << QueryNF.Fields()[i]->FieldName();
        valores << QueryNF.Fields()[i]->Value();
    }
    QueryNF.CancelUpdates();
    QueryNF.Insert();
    for (int i = 0; i < nomes.size(); ++i)
        if (valores[i].isValid() && nomes[i] != QLatin1String("nfcod"))
            QueryNF.FieldByName(nomes[i])->SetValue(valores[i]);
    QueryNF.FieldByName(QStringLiteral("nfcod"))->SetAsInteger(0);
}

void TFormNF::confereCabecalho()
{
    const DadosOperacao &op = Operacao();
    const QString tipo = op.tipoOperacao.trimmed();
    const auto recusa = [](const QString &texto) { throw Exception(texto); };
    defineCampo("nfespecie", op.especie);
    kv::RateiaDespesas(QueryNF, QueryNFI, QueryNFOD);
    if (op.estoquePendente.trimmed() == QLatin1String("S"))
        Mensagem(QStringLiteral("Foi selecionado uma operação que trata avaria.\r\nTodos os produtos serão laçados com "
                                "o estoque \"Pendente\"."),
                 8);
    if (inteiro("nfopnfcod") <= 0) {
        kv::FocaSePossivel(DBEditOperacao);
        recusa(QStringLiteral("Informe a operação da nota fiscal."));
    }
    if (inteiro("nfparcod") <= 0) {
        kv::FocaSePossivel(EditCNPJ);
        recusa(QStringLiteral("Informe o Parceiro da nota fiscal."));
    }
    if (EditCentroCusto->Text().trimmed().isEmpty()) {
        PageControl1->SetActivePageIndex(0);
        kv::FocaSePossivel(EditCentroCusto);
        recusa(QStringLiteral("Informe o Centro de Custo."));
    }
    if (EditConta->Text().trimmed().isEmpty()) {
        PageControl1->SetActivePageIndex(0);
        kv::FocaSePossivel(EditConta);
        recusa(QStringLiteral("Informe a Conta Gerencial."));
    }
    // A returned item the supplier's file did not link waits for its product.
    if (QueryNFI.Active())
        for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
            if (QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsInteger() <= 0) {
                PageControl1->SetActivePage(TabItens);
                recusa(QStringLiteral("Há item sem produto na nota: corrija-o antes de gravar."));
            }
    if (GroupDevolucao->Visible()) {
        if (inteiro("nfmotivdevolnfcod") <= 0)
            recusa(QStringLiteral("Informe o Motivo da Devolução"));
        if (inteiro("nfrcaparcod") <= 0)
            recusa(QStringLiteral("Informe o RCA da nota fiscal de venda."));
    }
    defineCampo("nfmodelo", ComboModelo->Text().left(2));
    if (op.status.trimmed() != QLatin1String("G") && ComboModelo->Text().left(2) == QLatin1String("55")
        && RetornaValor(QStringLiteral("select opnftipoemissaonf from opnf where opnfcod=:0"), op.codigo)
                   .toString()
                   .trimmed()
               != QLatin1String("P")) {
        QString digitos;
        const QString problema =
            kv::ConfereChaveEntrada(QueryNFE.FieldByName(QStringLiteral("nfechave"))->AsString(), inteiro("nfnum"),
                                    textoCampo("nfserie"), &digitos);
        if (!problema.isEmpty())
            recusa(problema);
        if (QueryNFE.State() == dsBrowse)
            QueryNFE.Edit();
        QueryNFE.FieldByName(QStringLiteral("nfechave"))->SetAsString(digitos);
    }
    const QString status = op.status.trimmed();
    defineCampo("nfsta", status == QLatin1String("C") || tipo == QLatin1String("AJ") || tipo == QLatin1String("PA")
                                 || tipo == QLatin1String("EF")
                             ? QStringLiteral("SA")
                             : QStringLiteral("NA"));
    if (op.tipoEmissao != 0 && kv::EntradaJaCadastrada(CodigoEmpresa, Parceiro(), inteiro("nfnum"), textoCampo("nfserie"))) {
        Mensagem(QString::fromUtf8(kv::MensagemEntradaDuplicada), 4);
        Abort();
    }
    if (QueryNFI.RecordCount() == 0)
        recusa(QStringLiteral("Informe os itens da nota fiscal."));
    kv::Decimal tolerancia;
    kv::Decimal::fromVariant(
        RetornaValor(QStringLiteral("select coalesce(confdifcustoentrada, 0) from conf where confempparcod = :0"),
                     CodigoEmpresa),
        &tolerancia);
    kv::ConfereDiferencaCusto(&DsNF, &DsNFI, op, tolerancia);
    const QDateTime agora = DataHoraServidor();
    if (op.geraCPR && (!QueryCPRPG.Active() || QueryCPRPG.RecordCount() == 0))
        recusa(QStringLiteral("Informe as condições de pagamento."));
    const QDateTime emissao = dataHora("nfdtemi"), saida = dataHora("nfdtsai").isValid() ? dataHora("nfdtsai")
                                                                                            : dataHora("nfdtemi");
    if (saida.date() < emissao.date())
        recusa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao.date() > agora.date())
        recusa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida.date() > agora.date())
        recusa(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias > 7 && dias >= 11
        && Mensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja "
                                   "lançar mesmo assim?"),
                    16)
               != mrYes)
        Abort();
    if (dias > 7 && dias < 11
        && Mensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. "
                                   "Deseja continuar?"),
                    16)
               != mrYes)
        Abort();
    kv::ConfereDespesasNaoRateadas(QueryNFI, QueryNFOD);
    if (op.geraCPR && !kv::SomaParcelasConfere(m_parcelas->Total(), QueryNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal()))
        recusa(QString::fromUtf8(kv::MensagemSomaParcelas));
    const QString itens = kv::ConfereCabecalhoItens(QueryNF, QueryNFI);
    if (!itens.isEmpty())
        recusa(itens);
    if (status == QLatin1String("G") || status == QLatin1String("GC")) {
        if (textoCampo("nftipofrete").isEmpty())
            recusa(QStringLiteral("Informe o tipo de Frete"));
        if (textoCampo("nftipofrete") == QLatin1String("F") && !kv::ExisteDespesaFrete(QueryNFOD)
            && RetornaValor(QStringLiteral("select conf_critica_tfrete from conf where confempparcod = :0"),
                            CodigoEmpresa)
                       .toString()
                       .trimmed()
                   == QLatin1String("S")
            && Mensagem(QStringLiteral("Nenhuma despesa com frete foi lançada.\r\nDeseja continuar para posterior "
                                       "lançamento de Conhecimento de Transporte?"),
                        16)
                   != mrYes)
            Abort();
    }
    if (textoCampo("nfdtsai").isEmpty())
        defineCampo("nfdtsai", QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
    if (tipo == QLatin1String("DC")) {
        defineCampo("nfsupparcod",
                    RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"), inteiro("nfrcaparcod")));
        if (inteiro("nfdevolnum") <= 0) {
            kv::FocaSePossivel(DBEditDevolNum);
            recusa(QStringLiteral("Informe o numero da nota de devolução."));
        }
        if (textoCampo("nfdevolserie").isEmpty()) {
            kv::FocaSePossivel(DBEditDevolSerie);
            recusa(QStringLiteral("Informe a serie da nota de devolução."));
        }
        if (inteiro("nfmotivdevolnfcod") <= 0) {
            kv::FocaSePossivel(DBEditMotivo);
            recusa(QStringLiteral("Informe o motivo de devolução."));
        }
    }
    if (op.tipoEmissao == 0) {
        const auto [numero, serie] = kv::NumeracaoPropria(CodigoEmpresa, op.codigo);
        defineCampo("nfnum", numero);
        defineCampo("nfserie", serie);
    }
    defineCampo("nftipoemissao", op.tipoEmissao == 0 ? QStringLiteral("P") : QStringLiteral("T"));
    defineCampo("nfcod", RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")));
}

void TFormNF::guardaXML()
{
    if (XMLCarregado.isEmpty())
        return;
    const QString xml = XMLCarregado;
    XMLCarregado.clear();
    m_importacao->Descarta();
    kv::GuardaXMLEntrada(xml);
}

void TFormNF::tbExcluirClick(TObject *)
{
    const int nfcod = inteiro("nfcod");
    if (nfcod <= 0 || Inserindo())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
        return;
    try {
        const QString status = kv::StatusEntrada(nfcod);
        if (status == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(kv::MensagemEntradaJaExcluida));
        kv::ExclusaoEntrada e;
        e.nfcod = nfcod;
        e.empresa = CodigoEmpresa;
        e.numero = inteiro("nfnum");
        e.parceiro = inteiro("nfparcod");
        e.Rotina = TituloRotina();
        CarregaOperacao(inteiro("nfopnfcod"), e.Operacao);
        if (status != QLatin1String("NA")) {
            if (!kv::PodeExcluirEntradaAtualizada(CodigoUsuario))
                throw Exception(QString::fromUtf8(kv::MensagemEntradaJaAtualizada));
            if (Mensagem(QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja excluir esta nota fiscal?"), 1)
                != mrYes)
                return;
            // Only stock that the deletion takes out must still be free.
            if (kv::OperacaoPostaEstoque(e.Operacao)) {
                const QString estoque = kv::ConfereEstoqueExclusao(nfcod, e.Operacao, CodigoEmpresa);
                if (!estoque.isEmpty())
                    throw Exception(estoque);
            }
            const QString frete = kv::ConfereConhecimentoExclusao(inteiro("nfconhecfretecod"), CodigoEmpresa);
            if (!frete.isEmpty())
                throw Exception(frete);
        }
        if (textoCampo("nftipoemissao") != QLatin1String("T"))
            throw Exception(QStringLiteral("Não é possível excluir uma nota impressa em próprio formulário nessa "
                                           "rotina."));
        kv::ExcluiEntrada(e);
        Mensagem(QStringLiteral("Nota Excluída."), 8);
        QueryNF.Close();
        QueryNF.Open();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// --- finding, printing and the update hand-off

void TFormNF::tbBuscarClick(TObject *)
{
    if (Inserindo())
        return;
    try {
        QStringList linha;
        if (!kv::EscolheLinhaBuscaParametros(kv::SQLBuscaEntrada(), {CodigoEmpresa}, linha))
            return;
        MostraEntrada(StrToInt(linha.value(0)));
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::MostraEntrada(int nfcod)
{
    QueryNF.Close();
    QueryNF.Params[0].SetAsInteger(nfcod);
    QueryNF.Open();
    QueryNFAfterScroll(&QueryNF);
    const kv::ContasPagaveisEntrada contas = kv::ContasDosPagaveis(nfcod);
    EditConta->SetText(contas.conta);
    EditContaDes->SetText(contas.contaDes);
    EditCentroCusto->SetText(contas.centroCusto);
    EditCentroCustoDes->SetText(contas.centroCustoDes);
    habilitaControles();
    kv::FocaSePossivel(DBEditOperacao);
}

void TFormNF::tbImprimirClick(TObject *)
{
    if (Inserindo())
        return;
    struct Reabilita {
        TFormNF *f;
        ~Reabilita() { f->habilitaControles(); }
    } reabilita{this};
    try {
        const QString tipo = EscolheTipoImpressora();
        if (tipo.isEmpty())
            return;
        TipoImpressao = tipo;
        tbImprimir->SetEnabled(false);
        if (TipoImpressao == QLatin1String("MATRICIAL"))
            imprimeTexto();
        else
            imprimeRelatorio();
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::imprimeTexto()
{
    kv::ImprimeEntradaTexto(CodigoEmpresa, Parceiro(), textoCampo("nfserie"), inteiro("nfnum"));
}

void TFormNF::imprimeRelatorio()
{
    const int nfcod = inteiro("nfcod");
    if (nfcod <= 0 || kv::StatusEntrada(nfcod) == QLatin1String("EX")) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    const kv::ParametrosRelatorioEntrada p = kv::ParametrosImpressaoEntrada(
        CodigoEmpresa, Parceiro(), textoCampo("nftipofrete"), inteiro("nfopnfcod"), inteiro("nfcadusuparcod"));
    ExecutaRave(QStringLiteral("NotaFiscal.RAV"), p.nomes, p.valores,
                {{QStringLiteral("QueryNF"), &QueryNF},
                 {QStringLiteral("QueryNFI"), &QueryNFI},
                 {QStringLiteral("QueryNFOD"), &QueryNFOD},
                 {QStringLiteral("QueryParcelasNF"), &QueryParcelasNF}});
}

void TFormNF::tbAtualizarNFClick(TObject *)
{
    const int nfcod = Inserindo() ? 0 : inteiro("nfcod");
    if (nfcod <= 0) {
        Mensagem(QStringLiteral("Selecione uma NFe."), 4);
        return;
    }
    try {
        if (ExisteRegistro(QStringLiteral("select nfcod from nf where nfcod = :0 and nfsta = 'NA' "), nfcod)) {
            if (Mensagem(QStringLiteral("Deseja abrir a rotina de atualização de NFe?"), 16) != mrYes)
                return;
            const int parceiro = Parceiro();
            kv::MostraTela(QStringLiteral("TFormAtuEntr"));
            if (!FormAtuEntr)
                return;
            FormAtuEntr->CheckQualquerData->SetChecked(true);
            FormAtuEntr->EditParceiro->SetText(QString::number(parceiro));
            FormAtuEntr->bbSelecionarClick(FormAtuEntr->bbSelecionar);
        } else if (ExisteRegistro(QStringLiteral("select nfcod from nf where nfcod = :0 and nfsta = 'SA' "), nfcod)) {
            Mensagem(QStringLiteral("NFe já atualizada anteriormente."), 4);
        }
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::tbFreteEntradaClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFrmCFrete"), 0);
}

// --- keys

void TFormNF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1) {
        Application().HelpContext(tformnf::kAjuda);
        return;
    }
    TeclaForm(&DsNF, Key, PageControl1, this);
}

void TFormNF::FormKeyPress(TObject *Sender, QChar &Key)
{
    // These fields take their own keys: the due dates, and the field whose
    // Enter adds the line (the quantity of an adjustment, otherwise the
    // non-apportioned expenses).
    QWidget *ativo = QApplication::focusWidget();
    if (ativo == EditParcVenc || ativo == EditDespVenc || ativo == (m_itens->Ajuste() ? EditQtde : EditDespNRat))
        return;
    TeclaPressionada(Sender, Key);
}

// --- state

bool TFormNF::Inserindo() const
{
    return QueryNF.State() == dsInsert;
}

bool TFormNF::PossuiItens() const
{
    return QueryNFI.Active() && !QueryNFI.IsEmpty();
}

int TFormNF::inteiro(const char *campo) const
{
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return 0;
    return QueryNF.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

QString TFormNF::textoCampo(const char *campo) const
{
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return QString();
    return QueryNF.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

QDateTime TFormNF::dataHora(const char *campo) const
{
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return QDateTime();
    const TField *f = QueryNF.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QDateTime() : f->AsDateTime();
}

void TFormNF::defineCampo(const char *campo, const QVariant &valor)
{
    TField *f = QueryNF.FieldByName(QString::fromLatin1(campo));
    if (valor.isValid())
        f->SetValue(valor);
    else
        f->Clear();
}

int TFormNF::Parceiro() const
{
    return inteiro("nfparcod");
}

void TFormNF::DsNFStateChange(TDataSource *)
{
    habilitaControles();
}

void TFormNF::habilitaControles()
{
    const bool edita = tformnf::editando(QueryNF);
    HabilitaBotoes(&DsNF, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // No entry is edited once stored: "Alterar" only follows the layout.
    tbAlterar->SetEnabled(false);
    const bool registro = !edita && QueryNF.Active() && !QueryNF.IsEmpty();
    tbAtualizarNF->SetEnabled(true);
    tbImprimir->SetEnabled(registro && tbImprimir->isEnabled());
    tbBuscar->SetEnabled(!Inserindo() && tbBuscar->isEnabled());
    tbFreteEntrada->SetEnabled(!edita);
    ComboModelo->SetEnabled(edita);
    bbCapturarXML->SetEnabled(edita);
    for (kv::EditBase *e : GroupItem->findChildren<kv::EditBase *>()) {
        if (e->ReadOnly() && e != EditVlDespForn)
            continue;
        e->SetEnabled(edita);
        if (e != EditVlDespForn)
            e->SetColor(edita ? clWhite : clBtnFace);
    }
    for (TLabel *l : GroupItem->findChildren<TLabel *>())
        l->SetEnabled(edita);
    for (TBitBtn *b : findChildren<TBitBtn *>())
        if (b != bbValidar)
            b->SetEnabled(edita);
    bbPro->SetEnabled(edita);
    for (TLabel *l : TabPagamento->findChildren<TLabel *>())
        l->SetEnabled(edita);
    for (TEdit *e : {EditParcela, EditParcValor, EditCentroCusto, EditConta}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    EditParcVenc->SetEnabled(edita);
    EditParcVenc->SetColor(edita ? clWindow : clBtnFace);
    for (TEdit *e : {EditProDes, EditUVEDes, EditUVEUn, EditVlDespForn})
        e->SetColor(edita ? clInfoBk : clBtnFace);
    for (kv::EditBase *e : GroupDespesa->findChildren<kv::EditBase *>()) {
        if (e->ReadOnly()) {
            e->SetColor(edita ? clInfoBk : clBtnFace);
            continue;
        }
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    EditCNPJ->SetReadOnly(!edita);
    MemoObs->SetReadOnly(!edita);
    // Only the operation rules open the purchase order.
    DBEditPedido->SetReadOnly(true);
    DBEditPedido->SetColor(clBtnFace);
    LabelPedido->SetEnabled(false);
    bbPedido->SetEnabled(false);
    if (edita && Operacao().codigo > 0)
        aplicaRegrasTela();
}

void TFormNF::aplicaRegrasTela()
{
    const kv::RegrasTelaEntrada r = kv::RegrasOperacaoEntrada(Operacao(), Inserindo());
    DBRGTipoFrete->SetEnabled(r.tipoFreteHabilitado);
    DBEditPedido->SetReadOnly(!r.pedidoHabilitado);
    DBEditPedido->SetColor(r.pedidoHabilitado ? clWindow : clBtnFace);
    LabelPedido->SetEnabled(r.pedidoHabilitado);
    bbPedido->SetEnabled(r.pedidoHabilitado);
    const bool edita = tformnf::editando(QueryNF);
    for (TLabel *l : TabPagamento->findChildren<TLabel *>())
        l->SetEnabled(r.pagamentoHabilitado);
    bbTC->SetEnabled(edita && r.pagamentoHabilitado);
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(EditParcela), static_cast<kv::EditBase *>(EditTC),
                            static_cast<kv::EditBase *>(EditParcValor), static_cast<kv::EditBase *>(EditParcVenc)}) {
        e->SetEnabled(r.pagamentoHabilitado);
        e->SetColor(r.pagamentoHabilitado ? clWindow : clBtnFace);
    }
    EditTCDes->SetColor(r.pagamentoHabilitado ? clInfoBk : clBtnFace);
    LabelParceiro->SetCaption(r.rotuloParceiro);
    GroupDevolucao->SetVisible(r.grupoDevolucao);
    LabelQtdePend->SetVisible(r.quantidadePendente);
    EditQtdePend->SetVisible(r.quantidadePendente);
    EditQtde->SetWidth(r.quantidadePendente ? 70 : 144);
    for (int i = 0; i < DBGridItens->ColumnCount(); ++i)
        if (DBGridItens->Columns(i)->FieldName() == QLatin1String("nfiqtdedevolpend"))
            DBGridItens->Columns(i)->SetVisible(r.quantidadePendente);
    DBEditNumero->SetEnabled(r.numeroSerieHabilitados);
    DBEditSerie->SetEnabled(r.numeroSerieHabilitados);
    LabelNumero->SetEnabled(r.numeroSerieHabilitados);
    LabelSerie->SetEnabled(r.numeroSerieHabilitados);
    for (TDBEdit *e : {DBEditNumero, DBEditSerie})
        e->SetColor(r.numeroSerieHabilitados ? clWindow : clBtnFace);
}

void TFormNF::AplicaRegrasOperacao()
{
    const int codigo = inteiro("nfopnfcod");
    m_itens->Operacao = kv::CarregaOperacaoEntrada(codigo);
    if (codigo > 0 && Inserindo()) {
        for (TEdit *e : {EditCentroCusto, EditCentroCustoDes, EditConta, EditContaDes})
            e->Clear();
        const kv::ContasOperacaoEntrada contas = kv::ContasDaOperacao(codigo);
        if (contas.centroCusto) {
            EditCentroCusto->SetText(QString::number(contas.centroCusto->first));
            EditCentroCustoDes->SetText(contas.centroCusto->second);
        }
        if (contas.conta) {
            EditConta->SetText(QString::number(contas.conta->first));
            EditContaDes->SetText(contas.conta->second);
        }
    }
    if (m_itens->Operacao.codigo > 0 && m_itens->Operacao.tipoEmissao == 0)
        ComboModelo->SetItemIndex(0);
    NaoMovimentaEstoque = kv::OperacaoNaoMovimentaEstoque(codigo);
    aplicaRegrasTela();
}

// --- new entry and display

void TFormNF::tbNovoClick(TObject *)
{
    QueryNFOD.Close();
    if (QueryNF.Active())
        for (TQuery *q : {&QueryDoc, &QueryCDE, &QueryCPRPG, &QueryDocs, &QueryNF, &QueryNFI, &QueryNFE})
            q->Close();
    QueryNF.Params[0].SetAsInteger(0);
    QueryNF.Open();
    QueryNFE.Params[0].SetAsInteger(0);
    QueryNFE.Open();
    QueryNF.Insert();
    QueryNFE.Insert();
    const QDateTime agora = DataHoraServidor();
    for (const char *c : {"nfenfempparcod", "nfenfcod", "nfenfnum", "nfenfparcod", "nfecadusuparcod"})
        QueryNFE.FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
    QueryNFE.FieldByName(QStringLiteral("nfenfserie"))->SetAsString(QString());
    QueryNFE.FieldByName(QStringLiteral("nfechave"))->SetAsString(QString());
    QueryNFE.FieldByName(QStringLiteral("nfecadhorario"))->SetAsDateTime(agora);
    for (TQuery *q : {&QueryDoc, &QueryCDE, &QueryDocs})
        q->Open();
    ValorEntrada.clear();
    m_itens->Operacao = DadosOperacao();
    PageControl1->SetActivePageIndex(0);
    XMLCarregado.clear();
    m_importacao->Descarta();
    m_parcelas->VencimentoPassadoAceito = false;
    m_despesas->Painel.Limpa();
    LimpaPainelDespesa();
    LimpaCondicoes();
    habilitaControles();
    kv::FocaSePossivel(DBEditOperacao);
}

void TFormNF::QueryNFNewRecord(TDataSet *DataSet)
{
    const QDateTime agora = DataHoraServidor();
    const auto define = [DataSet](const char *c, const QVariant &v) {
        DataSet->FieldByName(QString::fromLatin1(c))->SetValue(v);
    };
    define("nfempparcod", CodigoEmpresa);
    define("nfcod", 0);
    define("nfcadhorario", agora);
    define("nfcadusuparcod", CodigoUsuario);
    define("nfdtemi", agora);
    define("nfdtsai", agora);
    define("nftipoemissao", QStringLiteral("T"));
    DataSet->FieldByName(QStringLiteral("nfpccod"))->Clear();
}

void TFormNF::abreParcelas(int titulo)
{
    QueryCPR.Close();
    QueryCPR.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryCPR.Params[1].SetAsString(textoCampo("nfserie"));
    QueryCPR.Params[2].SetAsInteger(Parceiro());
    QueryCPR.Params[3].SetAsInteger(CodigoEmpresa);
    QueryCPR.Open();
    QueryCPRPG.Close();
    QueryCPRPG.Params[0].SetAsInteger(titulo);
    QueryCPRPG.Params[1].SetAsInteger(CodigoEmpresa);
    QueryCPRPG.Open();
    mostraTotaisParcelas();
}

void TFormNF::mostraTotaisParcelas()
{
    kv::Decimal total;
    if (QueryCPRPG.Active()) {
        const TField *valor = QueryCPRPG.FieldByName(QStringLiteral("cprpgv"));
        for (int i = 1; i <= kv::LinhasVisiveis(&QueryCPRPG); ++i) {
            kv::Decimal v;
            kv::Decimal::fromVariant(QueryCPRPG.ValueAt(i, valor), &v);
            total += v;
        }
    }
    kv::Decimal nota;
    if (QueryNF.Active() && (Inserindo() || !QueryNF.IsEmpty()))
        nota = QueryNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal();
    LabelTotalParcelas->SetCaption(QStringLiteral("Total Parcelas: ") + tformnf::dinheiro(total));
    LabelDiferenca->SetCaption(QStringLiteral("Diferença Valor Total: ") + tformnf::dinheiro(nota - total));
}

void TFormNF::QueryNFAfterScroll(TDataSet *)
{
    const int nfcod = inteiro("nfcod");
    MemoObs->Clear();
    if (nfcod > 0)
        MemoObs->SetText(RetornaValor(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod).toString());
    ObservacaoCarregada = MemoObs->Text();

    const kv::DescricoesEntrada d = kv::DescricoesDaEntrada(nfcod);
    EditCNPJ->SetText(d.documento);
    EditParceiroDes->SetText(d.nome);
    EditParceiroFan->SetText(d.fantasia);
    EditOperacaoDes->SetText(d.operacao);
    EditMotivoDes->SetText(d.motivo);
    EditPenalidade->SetText(d.penalidade);
    EditRCADes->SetText(d.representante);

    if (!Inserindo()) {
        QueryNFE.Close();
        QueryNFE.Params[0].SetAsInteger(nfcod);
        QueryNFE.Open();
    }
    QueryNFI.Close();
    QueryNFI.Params[0].SetAsInteger(nfcod);
    QueryNFI.Open();
    QueryParcelasNF.Close();
    QueryParcelasNF.Params[0].SetAsInteger(nfcod);
    QueryParcelasNF.Open();
    m_itens->TotalizaItens();
    mostraTotaisItens();

    QueryCPR.Close();
    QueryCPR.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryCPR.Params[1].SetAsString(textoCampo("nfserie"));
    QueryCPR.Params[2].SetAsInteger(Parceiro());
    QueryCPR.Params[3].SetAsInteger(CodigoEmpresa);
    QueryCPR.Open();
    abreParcelas(QueryCPR.IsEmpty() ? 0 : QueryCPR.FieldByName(QStringLiteral("cprcod"))->AsInteger());

    QueryNFOD.Close();
    QueryNFOD.Params[0].SetAsInteger(inteiro("nfnum"));
    QueryNFOD.Params[1].SetAsString(textoCampo("nfserie"));
    QueryNFOD.Params[2].SetAsInteger(Parceiro());
    QueryNFOD.Params[3].SetAsInteger(CodigoEmpresa);
    QueryNFOD.Open();
    m_despesas->TotalizaDespesas();
    LabelTotalDespesas->SetCaption(QStringLiteral("Total Despesas: ") + tformnf::dinheiro(m_despesas->Total));

    GroupDevolucao->SetVisible(QueryNF.Active() && (Inserindo() || !QueryNF.IsEmpty())
                               && !QueryNF.FieldByName(QStringLiteral("nfmotivdevolnfcod"))->IsNull());
    if (!Inserindo() && QueryNF.Active() && !QueryNF.IsEmpty())
        AplicaRegrasOperacao();
}

void TFormNF::QueryNFAfterCancel(TDataSet *)
{
    for (TQuery *q : {&QueryCPR, &QueryCPRPG, &QueryNFE})
        if (q->Active()) {
            q->Cancel();
            q->CancelUpdates();
        }
    m_itens->Operacao = DadosOperacao();
    QueryNFAfterScroll(&QueryNF);
    habilitaControles();
}

void TFormNF::mostraTotaisItens()
{
    const kv::TotaisItensEntrada &t = m_itens->Totais;
    const kv::Decimal valores[] = {t.bcICMS, t.vlICMS, t.bcST, t.vlST, t.frete, t.seguro,
                                   t.desconto, t.isento, t.ipi, t.produtos, t.despNRat};
    for (int i = 0; i < 11; ++i)
        LabelTotais[i]->SetCaption(tformnf::dinheiro(valores[i]));
}

void TFormNF::mostraValidacao()
{
    RichValidacao->Clear();
    for (const QString &linha : m_itens->Validacao)
        RichValidacao->AppendText(linha + QLatin1Char('\n'), clBlack);
}

// --- supplier XML

void TFormNF::bbCapturarXMLClick(TObject *)
{
    ImportarXML();
}

void TFormNF::ImportarXML()
{
    kv::ImportacaoXMLEntrada &imp = *m_importacao;
    struct EscondeProgresso {
        QProgressBar *barra;
        ~EscondeProgresso() { barra->setVisible(false); }
    };
    try {
        if (inteiro("nfopnfcod") <= 0)
            throw Exception(QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."));
        if (Operacao().status.trimmed() == QLatin1String("G"))
            throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação for \"Contábil\" ou "
                                           "\"Gerencial Contábil\"."));
        const QString arquivo =
            EscolheArquivoAbrir(this, QStringLiteral("NFe|*.XML"), QStringLiteral("Selecione o arquivo a importar"));
        if (arquivo.isEmpty())
            return;

        pBImportar->setVisible(true);
        EscondeProgresso esconde{pBImportar};
        imp.Empresa = CodigoEmpresa;
        imp.Usuario = CodigoUsuario;
        imp.Operacao = Operacao();
        imp.IniciaProgresso = [this](int maximo) {
            pBImportar->setRange(0, maximo);
            pBImportar->setValue(0);
        };
        imp.Progresso = [this] {
            pBImportar->setValue(pBImportar->value() + 1);
            QApplication::processEvents();
        };
        imp.Aviso = [](const QString &texto) { Mensagem(texto, 4); };
        // The report reaches the box once, whatever ends the import.
        struct Mostra {
            TFormNF *f;
            ~Mostra() { f->mostraRelatorioXML(); }
        };
        bool limpo = false;
        {
            Mostra mostra{this};
            limpo = imp.CriticaXML(arquivo);
            if (limpo) {
                const bool preenchida =
                    imp.InsereNotaXML({&QueryNF, &QueryNFI, &QueryNFE, m_itens->Operacao.geraCPR ? &QueryCPRPG : nullptr});
                if (preenchida) {
                    EditCNPJ->SetText(imp.Fornecedor.documento);
                    EditParceiroDes->SetText(imp.Fornecedor.nome);
                    EditParceiroFan->SetText(imp.Fornecedor.fantasia);
                    XMLCarregado = imp.XMLCarregado();
                }
                m_itens->TotalizaItens();
                mostraTotaisItens();
                mostraTotaisParcelas();
            }
        }
        if (limpo) {
            Mensagem(QStringLiteral("Nenhuma crítica encontrada. Arquivo importado com sucesso!\r\nConfirme as "
                                    "informações na tela e clique em gravar."),
                     8);
            ComboModelo->SetItemIndex(0);
            bbCapturarXML->SetEnabled(false);
        } else {
            Mensagem(QStringLiteral("Críticas foram encontradas. O arquivo não foi importado com sucesso!\r\nVerifique "
                                    "o log para mais informações."),
                     8);
        }
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNF::mostraRelatorioXML()
{
    // One edit block for the whole report: the box lays it out once.
    RichXML->clear();
    QTextCursor cursor(RichXML->document());
    cursor.beginEditBlock();
    bool primeira = true;
    for (const kv::LinhaRelatorioXML &l : m_importacao->Linhas) {
        QTextCharFormat formato;
        formato.setBackground(l.tipo == 2 ? QColor(Qt::yellow) : QColor(Qt::white));
        if (l.tipo == 1)
            formato.setForeground(QColor(Qt::red));
        if (!primeira)
            cursor.insertBlock();
        primeira = false;
        cursor.insertText(l.Exibida(), formato);
    }
    cursor.endEditBlock();
    RichXML->moveCursor(QTextCursor::End);
    RichXML->ensureCursorVisible();
}

// --- header rules

void TFormNF::bbOperacaoClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditOperacao);
    // A code typed and confirmed steers the screen as a chosen one does:
    // the save relies on the operation record.
    if (lookup && lookup->ExecutarLookup(Sender))
        AplicaRegrasOperacao();
}

void TFormNF::esvaziaParceiro()
{
    EditParceiroDes->Clear();
    EditParceiroFan->Clear();
    if (Inserindo())
        defineCampo("nfparcod", QVariant());
}

void TFormNF::excluiParcelas()
{
    if (!QueryCPRPG.Active())
        return;
    while (kv::LinhasVisiveis(&QueryCPRPG) > 0) {
        if (tformnf::editando(QueryCPRPG))
            QueryCPRPG.Cancel();
        else
            QueryCPRPG.Delete();
    }
    mostraTotaisParcelas();
}

void TFormNF::parceiroEscolhido(int codigo, const QString &nome, const QString &fantasia)
{
    defineCampo("nfparcod", codigo);
    EditParceiroDes->SetText(nome);
    EditParceiroFan->SetText(fantasia);
    defineCampo("nfpccod", QVariant());
    if (textoCampo("nfdtsai").isEmpty())
        defineCampo("nfdtsai", QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
    ConfereDuplicidade();
    excluiParcelas();
    if (DBRGTipoFrete->Enabled()) {
        const QList<QRadioButton *> botoes = DBRGTipoFrete->findChildren<QRadioButton *>();
        if (botoes.size() == 2)
            kv::FocaSePossivel(botoes[textoCampo("nftipofrete") == QLatin1String("F") ? 1 : 0]);
    }
}

void TFormNF::EditCNPJExit(TObject *Sender)
{
    SaiCampo(Sender);
    const QString texto = EditCNPJ->Text();
    if (texto.trimmed().isEmpty()) {
        esvaziaParceiro();
        return;
    }
    if (!Inserindo())
        return;
    if (inteiro("nfopnfcod") <= 0) {
        EditCNPJ->Clear();
        esvaziaParceiro();
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
        return;
    }
    if (kv::DocumentoSemZeros(texto) == kv::DocumentoSemZeros(m_cnpjEntrada))
        return;
    if (PossuiItens()) {
        Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
        // The partner of the text the field had on entry comes back.
        defineCampo("nfparcod", kv::ParceiroDoDocumento(kv::DigitosDocumento(m_cnpjEntrada)));
        EditCNPJ->SetText(m_cnpjEntrada);
        EditParceiroDes->SetText(m_nomeEntrada);
        EditParceiroFan->SetText(m_fantasiaEntrada);
        return;
    }
    const bool fornecedor = LabelParceiro->Caption() == QLatin1String(kv::RotuloFornecedor);
    const kv::ParceiroEntrada p = kv::ParceiroPorDocumento(kv::DigitosDocumento(texto), fornecedor);
    if (p.codigo > 0) {
        parceiroEscolhido(p.codigo, p.nome, p.fantasia);
        m_cnpjEntrada = texto;
        return;
    }
    bbParceiroClick(EditCNPJ);
}

void TFormNF::bbParceiroClick(TObject *)
{
    if (PossuiItens()) {
        Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
        return;
    }
    if (inteiro("nfopnfcod") <= 0) {
        if (Inserindo())
            defineCampo("nfparcod", QVariant());
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
        return;
    }
    kv::ContextoLookupEntrada c;
    c.rotuloParceiro = LabelParceiro->Caption();
    QStringList linha;
    if (!m_itens->Escolhe(kv::SQLLookupEntrada(kv::LookupEntrada::Parceiro, 2, c), linha))
        return;
    EditCNPJ->SetText(linha.value(2));
    m_cnpjEntrada = linha.value(2);
    parceiroEscolhido(linha.value(0).toInt(), linha.value(1), linha.value(3));
}

void TFormNF::bbPedidoClick(TObject *Sender)
{
    const auto recusa = kv::ConfereEscolhaPedido(textoCampo("nfparcod"), textoCampo("nfopnfcod"), PossuiItens());
    if (recusa) {
        defineCampo("nfpccod", QVariant());
        Mensagem(recusa->mensagem, 4);
        switch (recusa->campo) {
        case kv::CampoPedidoEntrada::Parceiro:
            kv::FocaSePossivel(EditCNPJ);
            break;
        case kv::CampoPedidoEntrada::Operacao:
            kv::FocaSePossivel(DBEditOperacao);
            break;
        case kv::CampoPedidoEntrada::Pedido:
            kv::FocaSePossivel(DBEditPedido);
            break;
        }
        return;
    }
    TCriadorLookup *lookup = lookupDe(DBEditPedido);
    if (!lookup || !lookup->ExecutarLookup(Sender))
        return;
    if (const int pedido = inteiro("nfpccod"); pedido > 0) {
        const QString frete = kv::TipoFretePedido(pedido);
        if (!frete.isEmpty())
            defineCampo("nftipofrete", frete);
    }
}

void TFormNF::ConfereDuplicidade()
{
    if (!Inserindo() || textoCampo("nfnum").isEmpty() || Parceiro() <= 0 || textoCampo("nfserie").isEmpty())
        return;
    if (kv::EntradaJaCadastrada(CodigoEmpresa, Parceiro(), inteiro("nfnum"), textoCampo("nfserie")))
        Mensagem(QString::fromUtf8(kv::MensagemEntradaDuplicada), 8);
}

void TFormNF::DBEditEmissaoExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo() || DBEditEmissao->Text() == ValorEntrada || textoCampo("nfdtemi").isEmpty())
        return;
    const QString aviso = kv::AvisoDataEmissao(dataHora("nfcadhorario"), dataHora("nfdtemi"));
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditEmissao);
        return;
    }
    if (textoCampo("nfdtsai").isEmpty())
        defineCampo("nfdtsai", QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
}

void TFormNF::DBEditSaidaExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!QueryNF.Active() || (QueryNF.IsEmpty() && !Inserindo()))
        return;
    const QString tipo =
        RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"), inteiro("nfopnfcod")).toString();
    const QString aviso =
        kv::AvisoDataSaida(dataHora("nfdtemi"), dataHora("nfdtsai"), dataHora("nfcadhorario"), tipo);
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditSaida);
    }
}

void TFormNF::DBEditLancamentoExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo() || DBEditLancamento->Text() == ValorEntrada || textoCampo("nfcadhorario").isEmpty())
        return;
    const QString aviso = kv::AvisoDataLancamento(dataHora("nfcadhorario"), DataHoraServidor());
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        kv::FocaSePossivel(DBEditLancamento);
    }
}

void TFormNF::CalculaValorNota()
{
    if (!tformnf::editando(QueryNF))
        return;
    const auto v = [this](const char *c) { return QueryNF.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    defineCampo("nfvl", kv::ValorNotaEntrada({v("nfvlpro"), v("nfvlfrete"), v("nfvlseguro"), v("nfvlicmsst"),
                                              v("nfvlipi"), v("nfvloutrasdesp"), v("nfvldesc")})
                            .toVariant());
    mostraTotaisParcelas();
}

void TFormNF::DBRGTipoFreteClick()
{
    const QString novo = DBRGTipoFrete->Value();
    if (kv::TipoFreteTravado(QueryNFOD, novo, TipoFreteEntrada, CodigoEmpresa)) {
        Mensagem(QString::fromUtf8(kv::MensagemTipoFreteTravado), 8);
        defineCampo("nftipofrete", TipoFreteEntrada.isEmpty() ? QVariant() : QVariant(TipoFreteEntrada));
    }
}

void TFormNF::DBEditDevolucaoExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo())
        return;
    try {
        if (inteiro("nfopnfcod") <= 0)
            throw Exception(QStringLiteral("Informe a Operação."));
        if (Parceiro() <= 0)
            throw Exception(QStringLiteral("Informe o Cliente."));
        const int numero = inteiro("nfdevolnum");
        const QString serie = textoCampo("nfdevolserie");
        if (numero <= 0 || serie.isEmpty() || !kv::OperacaoValidaNotaDevolvida(inteiro("nfopnfcod")))
            return;
        const kv::NotaDevolvida nota = kv::BuscaNotaDevolvida(Operacao().status, numero, serie, Parceiro(),
                                                              EditParceiroDes->Text(), CodigoEmpresa);
        if (inteiro("nfdevolnfcod") < 1)
            defineCampo("nfdevolnfcod", nota.nfcod);
        defineCampo("nfrcaparcod", nota.representante > 0 ? QVariant(nota.representante) : QVariant());
        EditRCADes->SetText(nota.nomeRepresentante);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        for (const char *c : {"nfdevolnum", "nfdevolserie", "nfmotivdevolnfcod", "nfrcaparcod"})
            defineCampo(c, QVariant());
        EditMotivoDes->Clear();
        EditPenalidade->Clear();
        EditRCADes->Clear();
        Abort();
    }
}

void TFormNF::DBEditMotivoChange(TObject *)
{
    if (!Inserindo())
        return;
    const QString codigo = DBEditMotivo->Text().trimmed();
    if (codigo == m_motivoEntrada)
        return;
    m_motivoEntrada = codigo;
    EditMotivoDes->Clear();
    EditPenalidade->Clear();
    if (!codigo.isEmpty() && kv::MotivoTrataAvaria(codigo.toInt()))
        Mensagem(QString::fromUtf8(kv::MensagemMotivoAvaria), 8);
}

// --- items tab

void TFormNF::ligaItens()
{
    using kv::PainelItemEntrada;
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
        EntraCampo(s);
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            ValorEntrada = e->Text();
    };
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(DBEditEmissao), static_cast<kv::EditBase *>(DBEditLancamento),
                            static_cast<kv::EditBase *>(DBEditSaida)})
        e->OnEnter = lembra;
    DBEditEmissao->OnExit = [this](TObject *s) { DBEditEmissaoExit(s); };
    DBEditLancamento->OnExit = [this](TObject *s) { DBEditLancamentoExit(s); };
    for (TDBEdit *e : {DBEditSaida, DBEditVolumes, DBEditPesoBruto})
        e->OnExit = [this](TObject *s) { DBEditSaidaExit(s); };
    for (TDBEdit *e : DBEditValores)
        e->OnExit = [this](TObject *s) {
            SaiCampo(s);
            CalculaValorNota();
        };
    DBEditNumero->OnChange = [this](TObject *) {
        if (DBEditNumero->hasFocus())
            ConfereDuplicidade();
    };
    DBEditNumero->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    DBEditSerie->OnExit = [this](TObject *s) {
        SaiCampo(s);
        ConfereDuplicidade();
    };
    EditCNPJ->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_cnpjEntrada = EditCNPJ->Text();
        m_nomeEntrada = EditParceiroDes->Text();
        m_fantasiaEntrada = EditParceiroFan->Text();
    };
    EditCNPJ->OnExit = [this](TObject *s) { EditCNPJExit(s); };
    EditCNPJ->OnChange = [this](TObject *) {
        if (EditCNPJ->Text().trimmed().isEmpty())
            esvaziaParceiro();
    };
    if (auto *escolhas = DBRGTipoFrete->findChild<QButtonGroup *>())
        connect(escolhas, &QButtonGroup::idClicked, this, [this] { kv::guarded(this, [this] { DBRGTipoFreteClick(); }); });
    DBRGTipoFrete->OnEnter = [this](TObject *) { TipoFreteEntrada = textoCampo("nftipofrete"); };
    for (TDBEdit *e : {DBEditDevolNum, DBEditDevolSerie})
        e->OnExit = [this](TObject *s) { DBEditDevolucaoExit(s); };
    DBEditMotivo->OnChange = [this](TObject *s) { DBEditMotivoChange(s); };
    // Enter in the due date stores the instalment.
    EditParcVenc->OnKeyPress = [this](TObject *, QChar &k) {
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
        if (EditProCod->hasFocus()) {
            EditProDes->Clear();
            EditUVECod->Clear();
        }
    };
    EditProCod->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_produtoEntrada = kv::DocumentoSemZeros(EditProCod->Text());
        m_descricaoEntrada = EditProDes->Text();
    };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    EditVlTotal->OnExit = [this](TObject *s) { EditVlTotalExit(s); };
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
        if (k == QChar(13)) {
            k = QChar();
            AdicionaItem();
            return;
        }
        valor(s, k);
    };
    EditDespNRat->OnKeyPress = adiciona;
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
            const auto calculo = c.calculo;
            e->OnExit = [this, calculo](TObject *s) {
                SaiCampo(s);
                itens([this, calculo] { calculo(m_itens->Painel); });
            };
        }
    GroupItem->OnExit = [this](TObject *s) { GroupItemExit(s); };
    DBGridItens->OnDblClick = [this](TObject *s) { DBGridItensDblClick(s); };
    bbValidar->OnClick = [this](TObject *s) { bbValidarClick(s); };
}

void TFormNF::painelDasEdits()
{
    kv::LeEditsPainel(m_painel, m_itens->Painel);
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormNF::editsDoPainel()
{
    kv::MostraPainel(m_painel, m_itens->Painel);
}

void TFormNF::focaItem(kv::CampoItemEntrada campo)
{
    using C = kv::CampoItemEntrada;
    QWidget *alvo = nullptr;
    switch (campo) {
    case C::ProCod: alvo = EditProCod; break;
    case C::Qtde: alvo = EditQtde; break;
    case C::QtdePend: alvo = EditQtdePend; break;
    case C::Mult: alvo = EditMult; break;
    case C::VlTotal: alvo = EditVlTotal; break;
    case C::Desc: alvo = EditDesc; break;
    case C::CFOP: alvo = EditCFOP; break;
    case C::CST: alvo = EditCST; break;
    case C::Parceiro:
        PageControl1->SetActivePage(TabNotas);
        alvo = EditCNPJ;
        break;
    case C::Pedido:
        PageControl1->SetActivePage(TabNotas);
        alvo = DBEditPedido;
        break;
    case C::Nenhum: break;
    }
    if (alvo)
        kv::FocaSePossivel(alvo);
}

void TFormNF::itens(const std::function<void()> &passo)
{
    painelDasEdits();
    m_itens->Foco = kv::CampoItemEntrada::Nenhum;
    try {
        passo();
    } catch (const kv::ERecusaItemEntrada &e) {
        m_itens->Foco = e.Campo();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 4);
    } catch (const EAbort &) {
        // Said already.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    editsDoPainel();
    mostraTotaisItens();
    mostraValidacao();
    focaItem(m_itens->Foco);
}

void TFormNF::LimpaPainel()
{
    m_itens->Painel.Limpa(m_itens->Ajuste());
    editsDoPainel();
}

void TFormNF::bbProClick(TObject *)
{
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormNF::EditProCodKeyPress(TObject *, QChar &Key)
{
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        bbBuscaPro->Click();
        return;
    }
    if (bbPro->Caption() == QLatin1String("Pro.") && !Key.isDigit() && Key != QChar(8) && Key != QChar(13)
        && Key != QLatin1Char(','))
        Key = QChar();
}

void TFormNF::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    // An empty code looks for nothing: leaving it asks for no partner.
    if (!Inserindo() || (EditProCod->Text().trimmed().isEmpty() && m_produtoEntrada.isEmpty()))
        return;
    if (Parceiro() <= 0) {
        EditProCod->Clear();
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        focaItem(kv::CampoItemEntrada::Parceiro);
        return;
    }
    if (kv::DocumentoSemZeros(EditProCod->Text()) == m_produtoEntrada) {
        EditProDes->SetText(m_descricaoEntrada);
        return;
    }
    itens([this] {
        if (m_itens->LocalizaProduto())
            m_itens->ProdutoEscolhido();
    });
}

void TFormNF::bbBuscaProClick(TObject *)
{
    if (Parceiro() <= 0) {
        EditProCod->Clear();
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        focaItem(kv::CampoItemEntrada::Parceiro);
        return;
    }
    itens([this] {
        if (m_itens->BuscaProduto())
            m_itens->ProdutoEscolhido();
    });
    m_produtoEntrada = kv::DocumentoSemZeros(EditProCod->Text());
}

void TFormNF::EditVlTotalExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo() || EditProCod->Text().trimmed().isEmpty())
        return;
    itens([this] { m_itens->SaiValorTotal(); });
}

void TFormNF::AdicionaItem()
{
    itens([this] { m_itens->AdicionaItem(); });
}

// Leaving the item panel empties it. A line typed there and not yet added
// is never dropped unseen: it is added as Enter adds it, or what it lacks
// is said ("Informe a CST do ICMS!") and the panel keeps what was typed.
void TFormNF::GroupItemExit(TObject *)
{
    if (!Inserindo())
        return;
    if (EditProCod->Text().trimmed().isEmpty()) {
        LimpaPainel();
        return;
    }
    // Added, the focus goes where the user took it, not back to the panel.
    itens([this] {
        if (m_itens->AdicionaItem())
            m_itens->Foco = kv::CampoItemEntrada::Nenhum;
    });
}

void TFormNF::DBGridItensDblClick(TObject *)
{
    if (!Inserindo() || !PossuiItens() || QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->IsNull())
        return;
    EditProCod->SetText(QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsString());
    EditUVECod->SetText(QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsString());
    m_produtoEntrada.clear();
    itens([this] {
        if (m_itens->LocalizaProduto())
            m_itens->ProdutoEscolhido();
    });
}

void TFormNF::bbValidarClick(TObject *)
{
    try {
        m_itens->ValidaEntradaPedido(&QueryCPRPG);
    } catch (const EAbort &) {
        // The list says why.
    }
    mostraValidacao();
}

// --- expenses tab

void TFormNF::ligaDespesas()
{
    using P = kv::PainelDespesaEntrada;
    m_painelDespesa = {{EditDespOpe, &P::Operacao},     {EditDespOpeDes, &P::OperacaoDes},
                       {EditDespFor, &P::Fornecedor},   {EditDespForDes, &P::FornecedorDes},
                       {EditDespNota, &P::Nota},        {EditDespSerie, &P::Serie},
                       {EditDespEmissao, &P::Emissao},  {EditDespSaida, &P::Saida},
                       {EditDespBase, &P::BaseICMS},    {EditDespICMS, &P::ValorICMS},
                       {EditDespObs, &P::Observacao},   {EditDespTC, &P::Cobranca},
                       {EditDespTCDes, &P::CobrancaDes}, {EditDespValor, &P::Valor},
                       {EditDespVenc, &P::Vencimento}};
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditDespNota, EditDespSerie, EditDespEmissao,
                                                                 EditDespSaida, EditDespBase, EditDespICMS,
                                                                 EditDespValor})
        e->OnExit = [this](TObject *s) { DespesaExit(s); };
    const auto valor = [](TObject *s, QChar &k) {
        if (auto *e = dynamic_cast<kv::EditBase *>(s))
            FiltraValor(k, e->Text(), false, false);
    };
    for (TEdit *e : {EditDespBase, EditDespICMS, EditDespValor})
        e->OnKeyPress = valor;
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditDespNota, EditDespEmissao, EditDespSaida})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditDespVenc->OnKeyPress = [this](TObject *s, QChar &k) { EditDespVencKeyPress(s, k); };
    DBGridDespesas->OnDblClick = [this](TObject *s) { DBGridDespesasDblClick(s); };
    // Leaving a tab empties what was half keyed on it: the expense panel and
    // the instalment fields.
    PageControl1->OnChange = [this](TObject *) {
        if (PageControl1->ActivePage() != TabDespesas)
            LimpaPainelDespesa();
        if (PageControl1->ActivePage() != TabNotas)
            LimpaCondicoes();
    };
}

void TFormNF::despesas(const std::function<void()> &passo)
{
    kv::PassoPainelDespesa(*m_despesas, m_painelDespesa, passo);
    LabelTotalDespesas->SetCaption(QStringLiteral("Total Despesas: ") + tformnf::dinheiro(m_despesas->Total));
}

void TFormNF::DespesaExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (Inserindo())
        despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNF::EditDespVencKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13)) {
        SoNumero(Key);
        return;
    }
    Key = QChar();
    if (!Inserindo())
        return;
    if (Operacao().codigo <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal de compra."), 4);
        return;
    }
    despesas([this] { m_despesas->LancaDespesa(); });
}

void TFormNF::DBGridDespesasDblClick(TObject *)
{
    if (!Inserindo() || !QueryNFOD.Active() || QueryNFOD.IsEmpty())
        return;
    kv::ChavesDaDespesa(QueryNFOD, m_painelDespesa);
    despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNF::LimpaPainelDespesa()
{
    for (const auto &[edit, campo] : m_painelDespesa)
        edit->Clear();
}

// --- payment conditions

void TFormNF::ligaParcelas()
{
    if (m_painelParcelas)
        return;
    // The panel binds the instalment rows' fields, which exist once the rows
    // were first opened and are kept across later openings.
    m_painelParcelas = std::make_unique<TPainelGRID>(DBGridParcelas);
    const auto campo = [this](const char *nome) { return QueryCPRPG.FieldByName(QString::fromLatin1(nome)); };
    m_painelParcelas->AdicionarCampo(campo("cprpgcod"), EditParcela, TPainelCampo::Chave, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgtccod"), EditTC, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("tcdes"), EditTCDes, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgv"), EditParcValor, 1, 0);
    m_painelParcelas->AdicionarCampo(campo("cprpgdvenc"), EditParcVenc, TPainelCampo::Gravar, 0);
    m_painelParcelas->AdicionarTotal(campo("cprpgv"), 0);
    // After an instalment is stored or deleted: the list in due-date order,
    // numbered again, and the totals.
    m_painelParcelas->OnTotais = [this](const TCatalogoCampo &) {
        m_parcelas->Renumera();
        mostraTotaisParcelas();
    };
}

void TFormNF::focaParcela(kv::CampoParcelaEntrada campo)
{
    using C = kv::CampoParcelaEntrada;
    QWidget *alvo = campo == C::Parcela    ? static_cast<QWidget *>(EditParcela)
                    : campo == C::Cobranca ? static_cast<QWidget *>(EditTC)
                    : campo == C::Valor    ? static_cast<QWidget *>(EditParcValor)
                    : campo == C::Vencimento ? static_cast<QWidget *>(EditParcVenc)
                                             : nullptr;
    if (alvo)
        kv::FocaSePossivel(alvo);
}

void TFormNF::IncluiCondicoes()
{
    if (!Inserindo() || !m_painelParcelas)
        return;
    kv::PainelParcelaEntrada &p = m_parcelas->Painel;
    p = {EditParcela->Text(), EditTC->Text(), EditParcValor->Text(), EditParcVenc->Text()};
    bool valida = false;
    try {
        valida = m_parcelas->ValidaParcela(Operacao(), DataHoraServidor().date());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    EditParcValor->SetText(p.Valor);
    EditParcVenc->SetText(p.Vencimento);
    if (!valida) {
        focaParcela(m_parcelas->Foco);
        return;
    }
    m_painelParcelas->GravarLinha();
}

void TFormNF::LimpaCondicoes()
{
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditParcela, EditTC, EditTCDes, EditParcValor,
                                                                 EditParcVenc})
        e->Clear();
}
