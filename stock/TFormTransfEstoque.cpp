/*
 * Runs the stock transfer screen, with a header (origin and destination company, operation,
 * carrier, vehicle, model, freight, notes), an item panel and a consultation tab. The document
 * object `Documento` holds the header and lines; the widgets only feed it. tbNovo clears
 * everything and enables editing. Leaving Edit10 finds the product, checks for a duplicate line
 * and loads its packaging. Enter in the quantity field runs LancaItem, which first copies the
 * header and then adds the line. Once any line exists, the company pair and the operation are
 * locked, because the lines were computed with them. tbGravar checks the focused code, copies the
 * header again and saves.
 */
#include "stock/TFormTransfEstoque.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/RotinasPedido.h"
#include "stock/PerguntasEdicao.h"

#include <QScopedValueRollback>
#include <QVariantList>

// The single open instance; the destructor resets it to null only when it still points at the
// instance being destroyed.
TFormTransfEstoque *FormTransfEstoque = nullptr;

namespace {

// Places a caption label at (x, y) and the edit 15 pixels below it. For example, y = 14 puts the
// edit at y 29, which is why the description boxes beside these edits sit at y 29.
TEdit *editEm(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    kv::RotuloEm(pai, titulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 15, largura, 22);
    return e;
}

// Puts a search button 2 pixels right of the given widget, at the same top. For EditEmpOrigCod (x
// 8, width 70) the button lands at x 80.
TBitBtn *botaoEm(QWidget *pai, const char *nome, const QWidget *junto)
{
    return kv::BotaoBusca(pai, nome, junto->x() + junto->width() + 2, junto->y());
}

// Formats quantities and multipliers for the panel and grid with the pattern "0.####", so at most
// four decimal places show.
QString numeroPainel(const kv::Decimal &d)
{
    return d.format(u"0.####");
}

int codigoDe(const TEdit *e)
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(e->Text());
}

// Lookup by code (tipo 1). Its two columns fill the two description boxes the company lookups are
// given, razão social first, then fantasia.
const QString SqlEmpresasPorCodigo =
    QStringLiteral("select pardes, parfan from emp join par on empparcod = parcod where parcod = :0");
// Search by name (any other tipo). The name is cast to varchar(254) before the like match, and the
// rows are ordered by code.
const QString SqlEmpresasBusca = QStringLiteral(
    "select parcod as \"Código\", pardes as RazaoSocial, parfan as Fantasia, parcnpjcpf as CNPJ from emp join par "
    "on empparcod = parcod where cast(pardes as varchar(254)) like :0 order by parcod");

} // namespace

// Builds both tabs, then wires the lookups, reads the privilege and the fractional-quantity
// setting, and attaches every handler. Editing stays disabled until tbNovo.
TFormTransfEstoque::TFormTransfEstoque(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTransfEstoque"));
    SetCaption(QStringLiteral("Transferência de Mercadoria"));
    SetKeyPreview(true);
    resize(1000, 700);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloTransferencia));
    // The five panel widths. MostraTotais writes item count and total value into panels 3 and 4.
    StatusBar1 = kv::BarraEstadoEm(this, {80, 80, 80, 160, 220});

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabTransferencia = new TTabSheet(PageControl1, QString::fromUtf8("Transferência"));
    TabConsulta = new TTabSheet(PageControl1, QStringLiteral("Consulta"));

    // Header.
    QWidget *t = TabTransferencia;
    auto *origem = new TGroupBox(t, QStringLiteral("Origem"));
    origem->SetBounds(8, 4, 480, 64);
    EditEmpOrigCod = editEm(origem, "EditEmpOrigCod", "Empresa", 8, 14, 70);
    bbEmpOrig = botaoEm(origem, "bbEmpOrig", EditEmpOrigCod);
    EditEmpOrigDes = kv::CaixaDescricao(origem, "EditEmpOrigDes", 110, 29, 220);
    EditEmpOrigFan = kv::CaixaDescricao(origem, "EditEmpOrigFan", 334, 29, 140);
    auto *destino = new TGroupBox(t, QStringLiteral("Destino"));
    destino->SetBounds(496, 4, 480, 64);
    // Despite the prefix, this is a plain TEdit made by editEm, like the origin code field.
    DBEditEmpDestCod = editEm(destino, "DBEditEmpDestCod", "Empresa", 8, 14, 70);
    bbEmpDest = botaoEm(destino, "bbEmpDest", DBEditEmpDestCod);
    EditEmpDestDes = kv::CaixaDescricao(destino, "EditEmpDestDes", 110, 29, 220);
    EditEmpDestFan = kv::CaixaDescricao(destino, "EditEmpDestFan", 334, 29, 140);
    DBEdit9 = editEm(t, "DBEdit9", "Operação", 8, 72, 70);
    bbOpNF = botaoEm(t, "bbOpNF", DBEdit9);
    EditOpNFDes = kv::CaixaDescricao(t, "EditOpNFDes", 110, 87, 300);
    kv::RotuloEm(t, "Modelo", 420, 72);
    cbModelo = new TComboBox(t);
    cbModelo->SetName(QStringLiteral("cbModelo"));
    // carregaCabecalho keeps only the first two characters of the chosen text.
    // CarregaOperacaoTransferencia enables this box only for operations with status "G".
    cbModelo->SetItems({QStringLiteral("55 - NFe"), QString::fromUtf8("01 - Formulário")});
    cbModelo->SetItemIndex(0);
    cbModelo->SetBounds(420, 87, 130, 22);
    kv::RotuloEm(t, "Tipo Frete", 560, 72);
    cbTipoFrete = new TComboBox(t);
    cbTipoFrete->SetName(QStringLiteral("cbTipoFrete"));
    // The item index (0 to 2) is what carregaCabecalho stores as the freight type.
    cbTipoFrete->SetItems({QStringLiteral("Emitente"), QString::fromUtf8("Destinatário"), QStringLiteral("Terceiros")});
    cbTipoFrete->SetItemIndex(0);
    cbTipoFrete->SetBounds(560, 87, 130, 22);
    DBEditTranspCod = editEm(t, "DBEditTranspCod", "Transportadora", 8, 114, 70);
    bbTransp = botaoEm(t, "bbTransp", DBEditTranspCod);
    EditTranspDes = kv::CaixaDescricao(t, "EditTranspDes", 110, 129, 300);
    DBEditVeiCod = editEm(t, "DBEditVeiCod", "Veículo", 420, 114, 70);
    bbVei = botaoEm(t, "bbVei", DBEditVeiCod);
    EditVeiDes = kv::CaixaDescricao(t, "EditVeiDes", 522, 129, 200);
    EditVeiPlaca = kv::CaixaDescricao(t, "EditVeiPlaca", 726, 129, 90);
    kv::RotuloEm(t, "Observação", 8, 156);
    MemoObs = new TMemo(t);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setGeometry(8, 172, 968, 44);

    // Item panel.
    PanelProduto = new TPanel(t);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->setGeometry(8, 222, 968, 50);
    // The caption is the search mode (Pro., Ref. or C.B.). It is read from the registry here and
    // written back in the destructor, so the mode persists between openings.
    bbPro = new TBitBtn(PanelProduto, LeRegistro(QStringLiteral("nf_bbpro_Caption")));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(4, 19, 36, 22);
    bbseta = new TBitBtn(PanelProduto, QStringLiteral(">"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(42, 19, 16, 22);
    Edit10 = editEm(PanelProduto, "Edit10", "Produto", 60, 4, 70);
    EditProDes = kv::LeituraEm(PanelProduto, "EditProDes", "Descrição", 134, 4, 250);
    // Hidden. It holds the packaging code that a lookup, a unique match or a grid double-click
    // found. LocalizaProduto treats a filled value as "product and packaging already known".
    EditUveCod = new TEdit(PanelProduto);
    EditUveCod->SetName(QStringLiteral("EditUveCod"));
    EditUveCod->setVisible(false);
    EditUveDes = kv::LeituraEm(PanelProduto, "EditUveDes", "Embalagem", 388, 4, 120);
    EditUN = kv::LeituraEm(PanelProduto, "EditUN", "UN", 512, 4, 40);
    EditMult = kv::LeituraEm(PanelProduto, "EditMult", "Mult", 556, 4, 50);
    EditQtdeDisp = kv::LeituraEm(PanelProduto, "EditQtdeDisp", "Qtde. Disp.", 610, 4, 80);
    EditValor = editEm(PanelProduto, "EditValor", "Valor", 694, 4, 90);
    EditQtde = editEm(PanelProduto, "EditQtde", "Qtde.", 788, 4, 80);
    // Filled only by mostraItens from Documento.linhas. Row r is line r, which DBGrid2DblClick
    // relies on when it indexes the lines by row.
    DBGrid2 = new TStringGrid(t);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 278, 968, 260);
    DBGrid2->SetColCount(8);
    DBGrid2->SetTitles({QString::fromUtf8("Cód.Pro"), QStringLiteral("Ref."), QStringLiteral("Produto"),
                        QStringLiteral("Embalagem"), QStringLiteral("Un"), QStringLiteral("Mult"),
                        QStringLiteral("Custo Total"), QStringLiteral("Qtde")});
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Consultation.
    QWidget *c = TabConsulta;
    auto *filtro = new TPanel(c);
    filtro->SetCaption(QStringLiteral("Filtro"));
    filtro->setGeometry(8, 4, 968, 24);
    // Toggles GroupBox1. The caption is "-" while the filter is shown and "+" while it is hidden.
    Image3 = new TSpeedButton(filtro, QStringLiteral("-"));
    Image3->SetName(QStringLiteral("Image3"));
    Image3->setGeometry(4, 2, 20, 20);
    GroupBox1 = new TGroupBox(c, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 30, 968, 110);
    auto *data = new TGroupBox(GroupBox1, QStringLiteral("Data"));
    data->setGeometry(8, 8, 240, 60);
    DTP1 = kv::DataEm(data, "DTP1", 8, 24);
    DTP2 = kv::DataEm(data, "DTP2", 124, 24);
    for (TDateTimePicker *p : {DTP1, DTP2})
        p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditOrigCod = editEm(GroupBox1, "EditOrigCod", "Filial origem", 260, 8, 70);
    bbOrig = botaoEm(GroupBox1, "bbOrig", EditOrigCod);
    bbOrig->setToolTip(QStringLiteral("Listagem de Regionais"));
    EditOrigDes = kv::CaixaDescricao(GroupBox1, "EditOrigDes", 362, 23, 200);
    EditDestCod = editEm(GroupBox1, "EditDestCod", "Filial destino", 260, 52, 70);
    bbDest = botaoEm(GroupBox1, "bbDest", EditDestCod);
    EditDestDes = kv::CaixaDescricao(GroupBox1, "EditDestDes", 362, 67, 200);
    bbSelAb = new TBitBtn(GroupBox1, QStringLiteral("&Selecionar"));
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetBounds(600, 20, 100, 26);
    bbImprExtPro = new TBitBtn(GroupBox1, QStringLiteral("&Imprimir"));
    bbImprExtPro->SetName(QStringLiteral("bbImprExtPro"));
    bbImprExtPro->SetBounds(600, 56, 100, 26);
    // Prepares the consultation query. bbSelAbClick sets its four parameters by position: origin,
    // destination, start date, end date.
    kv::PreparaConsultaLeitura(QueryTransf, DsTransf, "QueryTransf", kv::SqlConsultaTransferencias());
    auto *documentos = new TGroupBox(c, QStringLiteral("Documentos"));
    documentos->setGeometry(8, 146, 968, 396);
    DBGrid1 = kv::GradeEm(documentos, "DBGrid1", &DsTransf, 8, 18, 952, 338,
                          {{"procod", "Cód.Pro"},
                           {"prodes", "Produto"},
                           {"uvedes", "Embalagem"},
                           {"uveun", "Un"},
                           {"qt_saida", "Saída"},
                           {"qt_entrada", "Entrada"},
                           {"qt_saldo", "Saldo"}});
    StatusLanc = new TStatusBar(documentos);
    StatusLanc->SetName(QStringLiteral("StatusLanc"));
    StatusLanc->setGeometry(8, 362, 952, 24);
    // Panel 1, to the right of this caption, receives the record count after each selection.
    StatusLanc->AddPanel(140)->SetText(QString::fromUtf8("Número de registros:"));
    StatusLanc->AddPanel(100);

    // Lookups.
    const TProvedorSQL provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    // Each company, operation and carrier lookup shares one provider that forwards to RetornaSQL.
    // That method picks the SQL by which edit or button is the sender.
    m_lookupOrig = new TCriadorLookup(EditEmpOrigCod, {EditEmpOrigDes, EditEmpOrigFan}, bbEmpOrig, provedor);
    m_lookupDest = new TCriadorLookup(DBEditEmpDestCod, {EditEmpDestDes, EditEmpDestFan}, bbEmpDest, provedor);
    m_lookupOp = new TCriadorLookup(DBEdit9, {EditOpNFDes}, bbOpNF, provedor);
    new TCriadorLookup(DBEditTranspCod, {EditTranspDes}, bbTransp, provedor);
    // The vehicle provider is kept in a member so confereCodigoAtivo can fetch its by-code SQL for
    // a typed vehicle.
    m_provedorVeiculo = TCriadorSQL(QStringLiteral("vei"), QStringLiteral("veicod"),
                                    QStringLiteral("veides as Descricao, veiplaca as Placa "))
                            .Provedor();
    new TCriadorLookup(DBEditVeiCod, {EditVeiDes, EditVeiPlaca}, bbVei, m_provedorVeiculo);
    m_lookupConsOrig = new TCriadorLookup(EditOrigCod, {EditOrigDes}, bbOrig, provedor);
    m_lookupConsDest = new TCriadorLookup(EditDestCod, {EditDestDes}, bbDest, provedor);

    // Inclusion is allowed for a support login, or when the current routine's rights carry privi
    // "S". The rights accessor is called only when it is set. This flag gates tbNovo in
    // HabilitaPainel.
    m_podeIncluir = kv::LoginSuporte()
                    || (kv::DireitosRotinaAtual && kv::DireitosRotinaAtual().privi.trimmed() == QLatin1String("S"));
    // Reads the session company's configuration. Only a trimmed "S" turns fractional quantities on
    // for the document.
    Documento.usaQtdeFracionada =
        RetornaValor(QStringLiteral("select conf_usa_qtde_frac from conf where confempparcod=:0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S");

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbEmpOrig->OnClick = [this](TObject *s) { bbEmpOrigClick(s); };
    bbEmpDest->OnClick = [this](TObject *s) { bbEmpDestClick(s); };
    bbOpNF->OnClick = [this](TObject *s) { bbOpNFClick(s); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    (new TCompCtrl(EditValor))->AceitarNumeros();
    new TCompCtrl(EditQtde);  // the focus colours; its keys are filtered below
    Edit10->OnEnter = [this](TObject *s) { Edit10Enter(s); };
    Edit10->OnExit = [this](TObject *s) { Edit10Exit(s); };
    Edit10->OnChange = [this](TObject *s) { Edit10Change(s); };
    PanelProduto->OnExit = [this](TObject *s) { PanelProdutoExit(s); };
    // A space opens the product search instead of being typed. In "Pro." mode only digits, comma,
    // backspace and Enter reach the field; the other modes accept any key.
    Edit10->OnKeyPress = [this](TObject *s, QChar &k) {
        if (k == QLatin1Char(' ')) {
            k = QChar();
            bbProClick(s);
        } else if (bbPro->Caption() == QLatin1String("Pro.") && !k.isDigit() && k != QLatin1Char(',')
                   && k != QChar(VK_BACK) && k != QChar(VK_RETURN)) {
            k = QChar();
        }
    };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    // The keypad's point is the quantity's decimal comma, never a dropped key.
    kv::MarcaDigitacaoDecimal(EditQtde);
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    Image3->OnClick = [this](TObject *s) { Image3Click(s); };
    bbSelAb->OnClick = [this](TObject *s) { bbSelAbClick(s); };
    bbImprExtPro->OnClick = [this](TObject *s) { bbImprExtProClick(s); };
    // Each show resets to the transfer tab, sets both consultation dates to the server's date (not
    // the local clock) and disables editing.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        PageControl1->SetActivePage(TabTransferencia);
        const QDate hoje = DataHoraServidor().date();
        DTP1->SetDate(hoje);
        DTP2->SetDate(hoje);
        HabilitaPainel(false);
    };
    // Form-wide key handling is bypassed while the quantity field has focus, so only
    // EditQtdeKeyPress sees its Enter and its keys.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (ActiveControl() != EditQtde)
            TeclaPressionada(s, k);
    };
    // Escape outside editing closes the form. While editing, a confirmed abandon drops every line
    // and disables the panel. The header fields keep their text until the next tbNovo.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // Ctrl, and F1 for the help; no tabs change by Ctrl+arrows here.
        if (k != VK_ESCAPE)
            return TeclaForm(nullptr, k, nullptr, this);
        if (!m_editando)
            return Close();
        if (kv::DesisteDaOperacao()) {
            Documento.linhas.clear();
            mostraItens();
            HabilitaPainel(false);
        }
    };
    OnKeyUp = [](TObject *, quint16 &k, TShiftState) { SoltaControle(k); };
    // Only asks while editing. The question can save through tbGravarClick, and closing is then
    // allowed only if that save ended editing.
    OnCloseQuery = [this](TObject *, bool &podeFechar) {
        if (m_editando)
            kv::PerguntaAoFechar(
                podeFechar, [this] { tbGravarClick(nullptr); }, [this] { return !m_editando; });
    };
    // caFree releases the form on close. The destructor then stores the search mode and clears the
    // global pointer.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        QueryTransf.Close();
        a = caFree;
    };
}

TFormTransfEstoque::~TFormTransfEstoque()
{
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption());
    if (FormTransfEstoque == this)
        FormTransfEstoque = nullptr;
}

// tipo 1 asks for the by-code query used to validate a typed code; any other value asks for the
// search dialog's query. The consultation's company fields show only fantasia. The operation SQL
// depends on both company codes. The product search ignores tipo. It embeds the origin company
// code as a number, so it only lists products stocked at that company and not out of line.
void TFormTransfEstoque::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    if (Sender == EditEmpOrigCod || Sender == bbEmpOrig || Sender == DBEditEmpDestCod || Sender == bbEmpDest)
        sql = tipo == 1 ? SqlEmpresasPorCodigo : SqlEmpresasBusca;
    else if (Sender == EditOrigCod || Sender == bbOrig || Sender == EditDestCod || Sender == bbDest)
        sql = tipo == 1 ? QStringLiteral("select parfan from emp join par on empparcod = parcod where parcod = :0")
                        : QStringLiteral("select parcod as \"Código\", parfan as Fantasia, parcnpjcpf as CNPJ from emp "
                                         "join par on empparcod = parcod where cast(parfan as varchar(254)) like :0 "
                                         "order by parcod");
    else if (Sender == DBEdit9 || Sender == bbOpNF)
        sql = kv::SqlOperacoesTransferencia(codigoDe(EditEmpOrigCod), codigoDe(DBEditEmpDestCod), tipo);
    else if (Sender == DBEditTranspCod || Sender == bbTransp)
        sql = tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod = parcod where fortforcod = 'TR' "
                                         "and parsit<>'I' and forparcod = :0")
                        : QString::fromUtf8("select forparcod, pardes as \"Descrição\", parcnpjcpf as CNPJ from forn "
                                            "join par on forparcod = parcod where fortforcod = 'TR' and parsit<>'I' "
                                            "and pardes like :0 order by pardes");
    else if (Sender == Edit10 || Sender == bbPro)
        sql = QStringLiteral("select procod as \"Código\", uvecod as EmbCod, prodes as \"Descrição\", uvedes as "
                             "Embalagem, trunc(")
              + ExpressaoEstoqueDisponivel()
              + QStringLiteral(") as Qtde_Disp, proref as ref, uveun as UN, uvemult as Mult, estcustoreal from pro "
                               "join uve on uveprocod = procod join est on estprocod = procod and estforalinha <> 'S' "
                               "and estempparcod = ")
              + QString::number(codigoDe(EditEmpOrigCod))
              + QStringLiteral(" join marcas on marcascod = promarcascod where prodes like :0 order by prodes");
}

// Sets m_editando and the button states. tbNovo needs both "not editing" and the inclusion
// privilege; tbSair is off while editing, so Escape or closing goes through the abandon or save
// questions.
void TFormTransfEstoque::HabilitaPainel(bool editando)
{
    m_editando = editando;
    tbNovo->SetEnabled(!editando && m_podeIncluir);
    tbGravar->SetEnabled(editando);
    tbSair->SetEnabled(!editando);
    // What is typed into the item panel is white, what the panel shows has
    // the tooltip background; both take the button face when disabled.
    QList<QWidget *> digitados = {Edit10, EditQtde, EditValor};
    // The panel's labels, except "Descrição", follow the editable fields' colours.
    for (TLabel *l : PanelProduto->findChildren<TLabel *>())
        if (l->Caption() != QString::fromUtf8("Descrição"))
            digitados << l;
    HabilitarControles(digitados, editando, clWhite);
    HabilitarControles({EditProDes, EditUveDes, EditQtdeDisp, EditUN, EditMult}, editando, clInfoBk);
    // Header codes and search buttons follow the editing state too. cbModelo is not listed: its
    // enabled state comes from CarregaOperacaoTransferencia.
    for (QWidget *w : std::initializer_list<QWidget *>{EditEmpOrigCod, bbEmpOrig, bbEmpDest, bbOpNF, bbTransp, bbVei,
                                                       bbPro, MemoObs, DBEditEmpDestCod, DBEdit9, DBEditTranspCod,
                                                       DBEditVeiCod})
        w->setEnabled(editando);
}

// Starts an empty document and clears every header code and description, the notes, the freight
// choice and the item panel. The remembered product is also emptied, so the first exit from Edit10
// cannot restore stale values.
void TFormTransfEstoque::tbNovoClick(TObject *)
{
    Documento.Novo();
    for (TEdit *e : {EditEmpOrigCod, EditEmpOrigDes, EditEmpOrigFan, DBEditEmpDestCod, EditEmpDestDes, EditEmpDestFan,
                     DBEdit9, EditOpNFDes, DBEditTranspCod, EditTranspDes, DBEditVeiCod, EditVeiDes, EditVeiPlaca})
        e->Clear();
    MemoObs->Clear();
    cbTipoFrete->SetItemIndex(0);
    limpaPainel();
    // The remembered product is emptied here too, so nothing from an earlier document can be
    // restored into the panel.
    m_lembrado = {};
    mostraItens();
    HabilitaPainel(true);
    EditEmpOrigCod->setFocus();
}

// Copies the header widgets into Documento.cabecalho before a line is added or the document is
// saved.
void TFormTransfEstoque::carregaCabecalho()
{
    kv::CabecalhoTransferencia &c = Documento.cabecalho;
    // The company pair is taken from the fields only while there are no lines; with lines, the
    // stored pair wins over whatever was typed.
    if (Documento.linhas.empty()) {
        c.origem = codigoDe(EditEmpOrigCod);
        c.destino = codigoDe(DBEditEmpDestCod);
    } else {
        // The lines were computed for this pair: a code typed over it since
        // goes back, as the company buttons refuse to change it.
        if (codigoDe(EditEmpOrigCod) != c.origem)
            EditEmpOrigCod->SetText(QString::number(c.origem));
        if (codigoDe(DBEditEmpDestCod) != c.destino)
            DBEditEmpDestCod->SetText(QString::number(c.destino));
    }
    c.transportadora = codigoDe(DBEditTranspCod);
    c.veiculo = codigoDe(DBEditVeiCod);
    // "55 - NFe" gives "55" and "01 - Formulário" gives "01".
    c.modelo = cbModelo->Text().left(2);
    // With no selection (-1), the freight type falls back to 0.
    c.tipoFrete = cbTipoFrete->ItemIndex() < 0 ? 0 : cbTipoFrete->ItemIndex();
    c.observacao = MemoObs->Text();
    // A code typed into the operation field is loaded when it is one the
    // pair's lookup offers; any other code leaves the document without one.
    // With lines present the operation they were computed with stays.
    const int digitada = codigoDe(DBEdit9);
    // With lines present, a differing typed code is put back. For example, the field shows 7 while
    // the document holds 5, so the field is reset to 5.
    if (digitada != c.operacao && !Documento.linhas.empty()) {
        DBEdit9->SetText(QString::number(c.operacao));
    } else if (digitada != c.operacao) {
        // Without lines, a positive code counts only if the pair's by-code operation query finds
        // it. Otherwise 0 is loaded, which leaves the document with no operation.
        const bool oferecida =
            digitada > 0 && ExisteRegistro(kv::SqlOperacoesTransferencia(c.origem, c.destino, 1), digitada);
        CarregaOperacaoTransferencia(oferecida ? digitada : 0);
    }
}

void TFormTransfEstoque::bbEmpOrigClick(TObject *)
{
    escolheEmpresa(m_lookupOrig, bbEmpOrig);
}

void TFormTransfEstoque::bbEmpDestClick(TObject *)
{
    escolheEmpresa(m_lookupDest, bbEmpDest);
}

// Shared by both company buttons. It is refused while lines exist. After a successful lookup the
// operation is cleared in both fields and in the document, because the previous one may not be
// offered for the new pair.
void TFormTransfEstoque::escolheEmpresa(TCriadorLookup *lookup, TBitBtn *botao)
{
    if (!Documento.linhas.empty()) {
        Mensagem(QString::fromUtf8("A Filial não pode ser alterada quando se tem item lançado!"), 4);
        return;
    }
    // The operation belongs to the pair of companies.
    if (lookup->ExecutarLookup(botao)) {
        DBEdit9->Clear();
        EditOpNFDes->Clear();
        Documento.CarregaOperacaoTransferencia(0);
    }
}

// Refused in this order: lines present, no origin, no destination. For a missing company the
// operation fields are cleared and that company's field gets focus; with lines, the fields are
// left untouched.
void TFormTransfEstoque::bbOpNFClick(TObject *)
{
    QString recusa;
    QWidget *foco = nullptr;
    if (!Documento.linhas.empty())
        recusa = QString::fromUtf8("A Operação não pode ser alterada quando se tem item lançado.");
    else if (codigoDe(EditEmpOrigCod) <= 0) {
        recusa = QStringLiteral("Selecione a Empresa Origem.");
        foco = EditEmpOrigCod;
    } else if (codigoDe(DBEditEmpDestCod) <= 0) {
        recusa = QStringLiteral("Selecione a Empresa Destino.");
        foco = DBEditEmpDestCod;
    }
    if (!recusa.isEmpty()) {
        // With lines present the chosen operation stays: the lines were
        // computed with it.
        if (Documento.linhas.empty()) {
            DBEdit9->Clear();
            EditOpNFDes->Clear();
        }
        if (foco)
            foco->setFocus();
        Mensagem(recusa, 4);
        return;
    }
    // The chosen code is loaded only when the lookup returns a selection.
    if (m_lookupOp->ExecutarLookup(bbOpNF))
        CarregaOperacaoTransferencia(codigoDe(DBEdit9));
}

// Loads the operation into the document and, for a positive code, makes DBEdit9 show it. The model
// box is enabled only when the loaded operation has status "G"; code 0 leaves whatever status the
// document reports.
void TFormTransfEstoque::CarregaOperacaoTransferencia(int codigo)
{
    Documento.CarregaOperacaoTransferencia(codigo);
    if (codigo > 0 && DBEdit9->Text().trimmed() != QString::number(codigo))
        DBEdit9->SetText(QString::number(codigo));
    cbModelo->SetEnabled(Documento.operacao.status == QLatin1String("G"));
}

// Cycles Pro. → Ref. → C.B. → Pro. Any other caption, such as an odd value read from the registry,
// goes back to Pro.
void TFormTransfEstoque::bbsetaClick(TObject *)
{
    const QString modo = bbPro->Caption();
    bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                      : QStringLiteral("Pro."));
}

void TFormTransfEstoque::limpaPainel()
{
    for (TEdit *e : {Edit10, EditProDes, EditUveCod, EditUveDes, EditQtdeDisp, EditUN, EditMult, EditValor, EditQtde})
        e->Clear();
}

// Returns true when a product (and, where decided, its packaging) was placed in the panel. An
// empty field clears the panel and returns false. If EditUveCod is already filled, only the
// description is refreshed. Otherwise the text is matched by product code, reference or barcode,
// according to the mode.
bool TFormTransfEstoque::LocalizaProduto()
{
    const QString texto = Edit10->Text().trimmed();
    if (texto.isEmpty()) {
        for (TEdit *e : {EditUveCod, EditProDes, EditUveDes, EditQtdeDisp, EditUN, EditValor})
            e->Clear();
        return false;
    }
    const int origem = codigoDe(EditEmpOrigCod);
    if (!EditUveCod->Text().isEmpty()) {
        EditProDes->SetText(RetornaValor(QStringLiteral("select prodes from pro join uve on uveprocod = procod where "
                                                        "procod = :0 and uvecod = :1"),
                                         QVariantList{codigoDe(Edit10), codigoDe(EditUveCod)})
                                .toString());
        return true;
    }
    const QString modo = bbPro->Caption();
    // Any mode other than Pro. and Ref. is treated as barcode.
    const bool barras = modo != QLatin1String("Pro.") && modo != QLatin1String("Ref.");
    const QString condicao = modo == QLatin1String("Pro.")   ? QStringLiteral("cast(procod as varchar) = :0")
                             : modo == QLatin1String("Ref.") ? QStringLiteral("proref = :0")
                                                             : QStringLiteral("uvecodbar = :0");
    // The product is looked up among the origin's, as the search dialog
    // does: a product stocked only at the origin is found by its code.
    const auto q = AbreConsulta(
        QStringLiteral("select prodes, uvecod, (select cast(count(*) as integer) from uve u where u.uveprocod = procod")
            + (barras ? QStringLiteral(" and u.uvecodbar = :1") : QString())
            + QStringLiteral(") as qtde, procod from pro join marcas on marcascod = promarcascod join uve on procod = "
                             "uveprocod join est on estprocod = uveprocod and estforalinha <> 'S' and estempparcod = ")
            + QString::number(origem) + QStringLiteral(" where ") + condicao + QStringLiteral(" limit 1"),
        barras ? QVariantList{texto, texto}
               : QVariantList{modo == QLatin1String("Pro.") ? QString::number(texto.toLongLong()) : texto});
    if (!q->IsEmpty()) {
        const int produto = q->FieldByName(QStringLiteral("procod"))->AsInteger();
        Edit10->SetText(QString::number(produto));
        EditProDes->SetText(q->FieldByName(QStringLiteral("prodes"))->AsString());
        // Exactly one candidate packaging is taken directly. More than one opens a dialog listing
        // only this product's packagings at the origin.
        if (q->FieldByName(QStringLiteral("qtde"))->AsInteger() == 1) {
            EditUveCod->SetText(q->FieldByName(QStringLiteral("uvecod"))->AsString());
            return true;
        }
        const QString sql = QStringLiteral("select procod as \"Código\", uvecod as Embalagem, prodes as \"Descrição\", "
                                           "uvedes as EmbDes, uveun as UN, uvemult as Mult, proref as \"Referência\", "
                                           "uvecodbar as \"Código_Barras\" from pro join est on estprocod = procod and "
                                           "estforalinha <> 'S' and estempparcod = ")
                            + QString::number(origem)
                            + QStringLiteral(" join uve on uveprocod = procod join marcas on marcascod = promarcascod "
                                             "where procod = ")
                            + QString::number(produto)
                            + QStringLiteral(" and cast(uvecod as varchar) like :0 order by \"Descrição\"");
        return LocalizaLivre({Edit10, EditUveCod}, {EditProDes}, sql, false, true, false);
    }
    // No match at all falls back to the general product search with the typed text.
    QString busca;
    RetornaSQL(Edit10, 2, busca);
    return LocalizaLivre({Edit10, EditUveCod}, {EditProDes}, busca, false, true, true);
}

// Strips leading zeros but keeps at least one character, so "0012" gives "12" and "000" gives "0".
// Comparisons with the remembered code therefore treat "012" and "12" as the same product.
QString TFormTransfEstoque::codigoProduto() const
{
    QString codigo = Edit10->Text().trimmed();
    while (codigo.size() > 1 && codigo.startsWith(QLatin1Char('0')))
        codigo.remove(0, 1);
    return codigo;
}

// Snapshots the panel on entering, so Edit10Exit and bbProClick can restore it when the product
// did not change or the search was cancelled.
void TFormTransfEstoque::Edit10Enter(TObject *Sender)
{
    EntraCampo(Sender);
    m_lembrado = {codigoProduto(),     EditProDes->Text(), EditUveCod->Text(), EditUveDes->Text(),
                  EditQtdeDisp->Text(), EditUN->Text(),     EditValor->Text()};
}

// Compares the normalized code, so adding or removing leading zeros keeps the packaging.
void TFormTransfEstoque::Edit10Change(TObject *)
{
    // Another product: the packaging found for the last one no longer holds.
    if (codigoProduto() == m_lembrado.codigo)
        return;
    EditUveCod->Clear();
    EditProDes->Clear();
}

// Restores description, packaging, availability, unit and value. EditMult and EditQtde are not
// part of the snapshot.
void TFormTransfEstoque::restauraPainel()
{
    EditProDes->SetText(m_lembrado.descricao);
    EditUveCod->SetText(m_lembrado.embalagem);
    EditUveDes->SetText(m_lembrado.embalagemDes);
    EditQtdeDisp->SetText(m_lembrado.disponivel);
    EditUN->SetText(m_lembrado.unidade);
    EditValor->SetText(m_lembrado.valor);
}

// Leaving the whole item panel while editing empties it, including a half-entered item.
void TFormTransfEstoque::PanelProdutoExit(TObject *)
{
    if (m_editando)
        limpaPainel();
}

// Runs the product lookup when focus leaves the code. The guard is needed because the lookups and
// messages below move focus, which fires this handler again. QScopedValueRollback restores the
// flag on every return.
void TFormTransfEstoque::Edit10Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Moving the focus on from here leaves the field again: one pass only.
    if (!m_editando || m_saindoProduto)
        return;
    const QScopedValueRollback<bool> saindo(m_saindoProduto, true);
    // The same product as on entering: what the panel showed for it stays,
    // a value typed over the cost included.
    if (codigoProduto() == m_lembrado.codigo) {
        restauraPainel();
        return;
    }
    // A lookup is refused until the destination code is positive; the typed product is discarded
    // and focus goes to the destination field.
    if (codigoDe(DBEditEmpDestCod) <= 0) {
        Mensagem(QStringLiteral("Informe o Empresa Origem desta nota fiscal."), 4);
        Edit10->Clear();
        DBEditEmpDestCod->setFocus();
        return;
    }
    // Only a located product is checked against existing lines before its packaging is loaded.
    if (LocalizaProduto()) {
        VerificaItemExistente();
        CarregaEmbalagem();
    }
}

// A search cancelled, or one that finds nothing, puts back the panel as it was on entering Edit10.
void TFormTransfEstoque::bbProClick(TObject *)
{
    if (!m_editando)
        return;
    QString busca;
    RetornaSQL(bbPro, 2, busca);
    if (LocalizaLivre({Edit10, EditUveCod}, {EditProDes}, busca, false, true, true)) {
        VerificaItemExistente();
        CarregaEmbalagem();
    } else {
        restauraPainel();
    }
}

// Needs both the product and the packaging code. The origin company and the operation's
// pending-stock flag decide the availability figure. The value shows the real cost with two to
// four decimals, and the quantity starts at "0".
void TFormTransfEstoque::CarregaEmbalagem()
{
    if (Edit10->Text().isEmpty() || EditUveCod->Text().isEmpty())
        return;
    const kv::EmbalagemTransferencia e = kv::CarregaEmbalagemTransferencia(
        codigoDe(EditEmpOrigCod), codigoDe(Edit10), codigoDe(EditUveCod),
        Documento.operacao.estoquePendente == QLatin1String("S"));
    if (!e.encontrada)
        return;
    EditUveDes->SetText(e.descricao);
    EditQtdeDisp->SetText(numeroPainel(e.disponivel));
    EditUN->SetText(e.unidade);
    EditMult->SetText(numeroPainel(e.mult));
    EditValor->SetText(e.custoReal.format(u"#,##0.00##"));
    EditQtde->SetText(QStringLiteral("0"));
}

// Focus moves to the value field first. For a product and packaging already in the document, the
// user's answer decides: "mrExcluir" deletes the line, "mrAlterar" keeps the panel for retyping,
// and anything else clears it.
void TFormTransfEstoque::VerificaItemExistente()
{
    const int i = Documento.LocalizaLinha(codigoDe(Edit10), codigoDe(EditUveCod));
    EditValor->setFocus();
    if (i < 0)
        return;
    const QString r = RegistroExistente();
    if (r == QLatin1String("mrExcluir")) {
        Documento.ExcluiLinha(i);
        mostraItens();
        limpaPainel();
    } else if (r != QLatin1String("mrAlterar")) {
        limpaPainel();
    }
}

// A '.' is turned into ',' before filtering, so "1.5" types as "1,5". A second comma is dropped.
// Enter is consumed and launches the item only when the operation field holds a positive code.
void TFormTransfEstoque::EditQtdeKeyPress(TObject *, QChar &Key)
{
    if (Key == QLatin1Char('.'))
        Key = QLatin1Char(',');
    if (Key != QChar(VK_RETURN)) {
        // Digits and one decimal comma; no sign.
        const bool virgula = Key == QLatin1Char(',') && !EditQtde->Text().contains(QLatin1Char(','));
        if (!Key.isDigit() && !virgula && Key != QChar(VK_BACK))
            Key = QChar();
        return;
    }
    Key = QChar();
    if (codigoDe(DBEdit9) <= 0) {
        Mensagem(QString::fromUtf8("Informe a operação da nota fiscal."), 4);
        return;
    }
    LancaItem();
}

// The header is copied first so the document checks the line against the current companies and
// operation. The multiplier's '.' becomes ',' before parsing. On success the grid and totals are
// redrawn, the panel is emptied and focus returns to the product code.
bool TFormTransfEstoque::LancaItem()
{
    carregaCabecalho();
    kv::EntradaItemTransferencia e;
    e.produto = codigoDe(Edit10);
    e.embalagem = codigoDe(EditUveCod);
    e.embalagemDes = EditUveDes->Text();
    e.unidade = EditUN->Text();
    e.qtdeTexto = EditQtde->Text().trimmed();
    try {
        // What was typed is read by the one rule: a text that is no number
        // is refused naming its field, and nothing is added.
        e.qtde = TextoParaValor(e.qtdeTexto, QStringLiteral("Qtde."));
        e.mult = TextoParaValor(EditMult->Text().replace(QLatin1Char('.'), QLatin1Char(',')));
        e.valor = TextoParaValor(EditValor->Text(), QStringLiteral("Valor"));
        e.disponivel = TextoParaValor(EditQtdeDisp->Text());
        // A refusal of the transfer is caught before the general exception so the field it names
        // can receive focus.
        Documento.LancaItem(e, CodigoUsuario);
    } catch (const kv::ERecusaTransferencia &r) {
        focaCampo(r.Campo());
        Mensagem(r.Message(), 4);
        return false;
    } catch (const kv::BaseException &x) {
        Mensagem(x.message(), 4);
        return false;
    }
    mostraItens();
    limpaPainel();
    Edit10->setFocus();
    return true;
}

// Maps the field name carried by a refusal to its widget; any unknown name goes to the product
// code. Focus is given only if the widget is enabled.
void TFormTransfEstoque::focaCampo(const QString &campo)
{
    QWidget *w = campo == QLatin1String("origem")       ? static_cast<QWidget *>(EditEmpOrigCod)
                 : campo == QLatin1String("destino")    ? static_cast<QWidget *>(DBEditEmpDestCod)
                 : campo == QLatin1String("operacao")   ? static_cast<QWidget *>(DBEdit9)
                 : campo == QLatin1String("quantidade") ? static_cast<QWidget *>(EditQtde)
                                                         : static_cast<QWidget *>(Edit10);
    if (w->isEnabled())
        w->setFocus();
}

// Reloads a line for editing, only while editing. The product is set before the packaging, because
// Edit10Change would clear EditUveCod. Clearing the remembered code makes Edit10Exit take the
// lookup path instead of restoring. LocalizaProduto then only refreshes the description, and
// VerificaItemExistente offers to alter or delete the line.
void TFormTransfEstoque::DBGrid2DblClick(TObject *)
{
    const int r = DBGrid2->Row();
    if (!Edit10->isEnabled() || r < 0 || r >= int(Documento.linhas.size()))
        return;
    Edit10->SetText(QString::number(Documento.linhas[r].inteiro("nfiprocod")));
    EditUveCod->SetText(QString::number(Documento.linhas[r].inteiro("nfiuvecod")));
    m_lembrado.codigo.clear();
    Edit10Exit(Edit10);
    Edit10->setFocus();
}

void TFormTransfEstoque::MostraTotais()
{
    StatusBar1->Panels(3)->SetText(QStringLiteral("Qtde. Itens: ") + QString::number(Documento.QtdeItens()));
    StatusBar1->Panels(4)->SetText(QStringLiteral("Valor Total: ") + Documento.ValorTotal().format(u"#,##0.00"));
}

// Rebuilds every row from Documento.linhas. Each line runs one query for the product's reference
// and description, so redrawing costs one query per line.
void TFormTransfEstoque::mostraItens()
{
    const auto &linhas = Documento.linhas;
    DBGrid2->SetRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        const kv::LinhaTransferencia &l = linhas[r];
        const auto pro = AbreConsulta(QStringLiteral("select prodes, proref from pro where procod = :0"),
                                      l.inteiro("nfiprocod"));
        const QString celulas[] = {QString::number(l.inteiro("nfiprocod")),
                                   pro->FieldByName(QStringLiteral("proref"))->AsString(),
                                   pro->FieldByName(QStringLiteral("prodes"))->AsString(),
                                   l.texto("nfiuvedes"),
                                   l.texto("nfiuveun"),
                                   numeroPainel(l.decimal("nfiuvemult")),
                                   l.decimal("nficustoreal").format(u"#,##0.00"),
                                   numeroPainel(l.decimal("nfiqtde"))};
        for (int c = 0; c < 8; ++c)
            DBGrid2->SetCells(c, r, celulas[c]);
    }
    MostraTotais();
}

// A code typed into the header field that has the focus has not been
// checked by leaving it yet: an unknown one stops the save.
bool TFormTransfEstoque::confereCodigoAtivo()
{
    // With no control focused, nothing is pending and the save proceeds.
    const TWinControl *ativo = ActiveControl();
    if (!ativo)
        return true;
    // The four header fields checked here, each with the column name shown in the refusal message.
    // The origin field is not among them.
    const struct {
        TEdit *campo;
        const char *coluna;
    } campos[] = {{DBEditEmpDestCod, "nfparcod"},
                  {DBEdit9, "nfopnfcod"},
                  {DBEditTranspCod, "nftranspcod"},
                  {DBEditVeiCod, "nfveicod"}};
    for (const auto &c : campos) {
        if (ativo->Widget() != c.campo)
            continue;
        // An empty code passes. A text that is not a whole number, or a number the by-code query
        // does not find, refocuses the field and stops the save.
        const QString texto = c.campo->Text().trimmed();
        if (texto.isEmpty())
            return true;
        QString sql;
        if (c.campo == DBEditVeiCod)
            m_provedorVeiculo(c.campo, 1, sql);
        else
            RetornaSQL(c.campo, 1, sql);
        bool numero = false;
        const qlonglong codigo = texto.toLongLong(&numero);
        if (numero && ExisteRegistro(sql, codigo))
            return true;
        c.campo->setFocus();
        Mensagem(QStringLiteral("Código \"") + QLatin1String(c.coluna) + QStringLiteral("\" inexistente!"), 4);
        return false;
    }
    return true;
}

// Saves the document. Questions raised during the save are confirmed when Mensagem returns 6. An
// abort returns silently. A refusal focuses the field it names. After a successful save the grid
// is redrawn, editing ends, and any warning the save produced is shown last.
void TFormTransfEstoque::tbGravarClick(TObject *)
{
    if (!confereCodigoAtivo())
        return;
    carregaCabecalho();
    QString aviso;
    try {
        const kv::TransferenciaGravada g = Documento.Grava(
            CodigoUsuario, [](const QString &p) { return Mensagem(p, 16) == 6; }, &aviso);
        (void)g;
    } catch (const EAbort &) {
        return;
    } catch (const kv::ERecusaTransferencia &r) {
        focaCampo(r.Campo());
        Mensagem(r.Message(), 4);
        return;
    } catch (const kv::BaseException &e) {
        // Nothing was written: the document stays to be corrected and saved
        // again.
        Mensagem(e.message(), 4);
        return;
    }
    mostraItens();
    HabilitaPainel(false);
    if (!aviso.isEmpty())
        Mensagem(aviso, 4);
}

// Hides or shows the filter group. ImagemFiltro becomes 1 when the group is being hidden and 0
// when it is being shown.
void TFormTransfEstoque::Image3Click(TObject *)
{
    const bool visivel = GroupBox1->isVisible();
    ImagemFiltro = visivel ? 1 : 0;
    Image3->SetCaption(visivel ? QStringLiteral("+") : QStringLiteral("-"));
    GroupBox1->setVisible(!visivel);
}

// Validates the consultation's company texts. A refusal naming "destino" focuses the destination
// field; any other refusal focuses the origin.
bool TFormTransfEstoque::confereEmpresasConsulta()
{
    try {
        kv::ValidaEmpresasConsulta(EditOrigCod->Text(), EditDestCod->Text());
    } catch (const kv::ERecusaTransferencia &r) {
        (r.Campo() == QLatin1String("destino") ? EditDestCod : EditOrigCod)->setFocus();
        Mensagem(r.Message(), 4);
        return false;
    }
    return true;
}

// Grid repaints are suspended while the query reopens and are resumed on both the error path and
// the success path. The parameters follow the query's order: origin, destination, start date, end
// date.
void TFormTransfEstoque::bbSelAbClick(TObject *)
{
    if (!confereEmpresasConsulta())
        return;
    DBGrid1->setUpdatesEnabled(false);
    QueryTransf.Close();
    QueryTransf.Params[0].SetValue(codigoDe(EditOrigCod));
    QueryTransf.Params[1].SetValue(codigoDe(EditDestCod));
    QueryTransf.Params[2].SetValue(DTP1->Date());
    QueryTransf.Params[3].SetValue(DTP2->Date());
    try {
        AbreTabela(&QueryTransf);
    } catch (const kv::BaseException &e) {
        DBGrid1->setUpdatesEnabled(true);
        Mensagem(e.message(), 4);
        return;
    }
    DBGrid1->setUpdatesEnabled(true);
    StatusLanc->Panels(1)->SetText(QString::number(QueryTransf.RecordCount()));
}

// Uses the same company check as the selection. The dates go in as midnight date-times, and the
// company codes go in as their typed text, not parsed numbers.
void TFormTransfEstoque::bbImprExtProClick(TObject *)
{
    if (!confereEmpresasConsulta())
        return;
    TRelatorioVisualizador r(QStringLiteral("th_consulta_transf_mercadoria"));
    r.AdicionaParametroData(QStringLiteral("P_DTDE"), QDateTime(DTP1->Date(), QTime()));
    r.AdicionaParametroData(QStringLiteral("P_DTATE"), QDateTime(DTP2->Date(), QTime()));
    r.AdicionaParametro(QStringLiteral("P_EMPTRANSF1"), EditOrigCod->Text());
    r.AdicionaParametro(QStringLiteral("P_EMPTRANSF2"), EditDestCod->Text());
    try {
        r.Executa(0);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
