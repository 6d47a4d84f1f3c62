/*
 * Assembles a loading: one row of the car table, edited through the data-aware edits bound to
 * DsCar, plus a tree of orders that the user marks to go into it. QueryPV reads the orders,
 * m_arvore builds the nodes from them, and m_itens keeps one tree-widget item per node, by the
 * node's index. Each toggle or refusal adds the totals that m_arvore returns to m_totaisCarga,
 * then redraws the changed marks, the totals and the occupancy bar. Novo checks the candidate
 * orders and inserts the row, and scrolling or editing the row rebuilds the tree. Gravar validates
 * in BeforePost and writes the row and the orders' marks in one transaction; if the save fails,
 * the marks and totals go back to how they were.
 */
#include "logistics/loading/TFormCar.h"

#include "core/ArvoreDireitos.h"
#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TelaDigitada.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TFormCarNovo.h"
#include "logistics/loading/TServicoCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/ModeloConfig.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>

using kv::Decimal;
using kv::TotaisCarregamento;

// Holds the open screen. The destructor clears it only while it still points at the instance being
// destroyed.
TFormCar *FormCar = nullptr;

namespace {

// The node index an item of the tree stands for.
constexpr int kPapelNo = Qt::UserRole + 3;

// The tree of the screen: Space toggles the current node.
class ArvorePedidos : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Called with the current item, which is null when no item is current; AlternaNo returns at
    // once on null.
    std::function<void(QTreeWidgetItem *)> OnEspaco;

protected:
    // Space is consumed here and never reaches QTreeWidget, so the widget's own Space handling
    // does not run on top of the toggle.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space && OnEspaco) {
            QTreeWidgetItem *item = currentItem();
            // The item is captured before the call, so the toggle applies to the item that was
            // current when the key was pressed.
            kv::guarded(nullptr, [this, item] { OnEspaco(item); });
            return;
        }
        // Every other key, and Space when no handler is set, keeps the default tree navigation.
        QTreeWidget::keyPressEvent(event);
    }
};

// The images of the marks: unmarked, marked, refused.
QIcon desenhaMarca(int marca)
{
    // Each image is a 14x14 transparent pixmap with a 11x11 box drawn inside it.
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(80, 80, 80));
    // Marked boxes get a light green fill, refused boxes a light red one, and any other mark value
    // a white one.
    g.setBrush(marca == kv::MarcaMarcado ? QColor(220, 255, 220) : marca == kv::MarcaRecusado ? QColor(255, 220, 220)
                                                                                        : QColor(Qt::white));
    g.drawRect(1, 1, 11, 11);
    // A marked box gets a green check of two strokes, a refused box a red X, and an unmarked box
    // stays empty.
    if (marca == kv::MarcaMarcado) {
        g.setPen(QPen(QColor(0, 128, 0), 2));
        g.drawLine(3, 7, 6, 10);
        g.drawLine(6, 10, 11, 3);
    } else if (marca == kv::MarcaRecusado) {
        g.setPen(QPen(QColor(192, 0, 0), 2));
        g.drawLine(3, 3, 10, 10);
        g.drawLine(10, 3, 3, 10);
    }
    return QIcon(p);
}

// Returns the image for a mark. The three images are drawn once, on the first call, and then
// shared.
const QIcon &imagemMarca(int marca)
{
    static const QIcon imagens[3] = {desenhaMarca(kv::MarcaDesmarcado), desenhaMarca(kv::MarcaMarcado),
                                     desenhaMarca(kv::MarcaRecusado)};
    // The array is indexed by the mark value itself, clamped to 0..2. Its order (unmarked, marked,
    // refused) must therefore follow the values of the kv mark constants, and any value outside
    // the range shows the nearest end image.
    return imagens[std::clamp(marca, 0, 2)];
}

// Stores the mark under both image roles of column 0 and sets the matching icon, so the data and
// the picture change together.
void mostraMarca(QTreeWidgetItem *item, int marca)
{
    item->setData(0, kv::PapelImagemNo, marca);
    item->setData(0, kv::PapelImagemSelecionadaNo, marca);
    item->setIcon(0, imagemMarca(marca));
}

// Formats a Decimal with a mask given as a Latin-1 literal. For example, 7 with "00000" gives
// "00007".
QString formataCar(const Decimal &valor, const char *mascara)
{
    return valor.format(QString::fromLatin1(mascara));
}

// Builds the SQL provider shared by all four lookups. Type 1 asks for the by-code statement, and
// any other type for the search statement. As a side effect, every call reloads the vehicle's
// capacity and volume into the two capacity boxes, even during a driver, carrier or checker
// lookup.
TProvedorSQL provedorCar(TFormCar *form, const char *porCodigo, const char *busca)
{
    const QString sqlCodigo = QString::fromUtf8(porCodigo);
    const QString sqlBusca = QString::fromUtf8(busca);
    return [form, sqlCodigo, sqlBusca](QObject *, quint8 tipo, QString &sql) {
        // Every lookup refreshes the capacity boxes from the vehicle.
        if (!form->DBEditVei->Text().trimmed().isEmpty()) {
            // When the field holds text that is not a number, toInt gives 0, and the query looks
            // up vehicle 0.
            const int veiculo = form->DBEditVei->Text().trimmed().toInt();
            // A null column comes back as 0 through coalesce, and the "0.####" mask drops trailing
            // zeros, so 1500.2500 shows as "1500.25".
            auto capacidade = [veiculo](const char *coluna) {
                Decimal d;
                Decimal::fromVariant(
                    RetornaValor(QStringLiteral("select coalesce(%1,0) from vei where veicod = :0").arg(QLatin1String(coluna)),
                                 veiculo),
                    &d);
                return d.format(u"0.####");
            };
            // Overwrites whatever the user typed in the boxes with the vehicle's values.
            form->EditCapacidade->SetText(capacidade("vei_capacidade"));
            form->EditVolume->SetText(capacidade("vei_volume"));
        }
        sql = tipo == 1 ? sqlCodigo : sqlBusca;
    };
}

} // namespace

// Builds every control in code, sets up the two queries, and connects each form, query, tree and
// button event to its member handler.
TFormCar::TFormCar(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCar"));
    SetCaption(QStringLiteral("Montagem de Carregamento"));
    SetKeyPreview(true);
    resize(1000, 700);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbImprimir, "tbImprimir"},
                                {nullptr, nullptr},
                                {&tbSair, "tbSair"}},
                               53, 36);
    // The toolbar's print button prints the separation map.
    tbImprimir->SetCaption(QStringLiteral("&Impr.Mapa"));
    tbFaturarCarregamento = new TToolButton(ToolBar1, QStringLiteral("tbFaturarCarregamento"),
                                            QStringLiteral("Faturar Carregamento"), QStringLiteral("Faturar Carregamento"));

    // Places a label 16 pixels high; the width defaults to 90.
    auto rotulo = [](QWidget *pai, const QString &texto, int x, int y, int largura = 90) {
        auto *l = new TLabel(pai, texto);
        l->SetBounds(x, y, largura, 16);
        return l;
    };
    // Places a title label with a grey, read-only, unbound edit 16 pixels below it. These edits
    // show the loading's running totals.
    auto somenteLeitura = [&](QWidget *pai, const char *nome, const QString &titulo, int x, int y, int largura) {
        rotulo(pai, titulo, x, y, largura);
        auto *e = new TEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    // Places an edit bound to a field of DsCar, with its title above it; an empty title places no
    // label.
    auto dbedit = [&](QWidget *pai, const char *nome, const QString &titulo, const char *campo, int x, int y,
                      int largura, bool leitura) {
        if (!titulo.isEmpty())
            rotulo(pai, titulo, x, y, largura);
        auto *e = new TDBEdit(pai);
        e->SetName(QLatin1String(nome));
        e->SetDataSource(&DsCar);
        e->SetDataField(QLatin1String(campo));
        e->SetReadOnly(leitura);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };

    GroupBox1 = new TGroupBox(this, QStringLiteral("Carregamento"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(200);
    PanelCodigo = new TPanel(GroupBox1);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 18, 180, 22);
    // The number and the date come from the row and cannot be typed.
    DBEditNumero = dbedit(GroupBox1, "DBEditNumero", QStringLiteral("Número"), "carnum", 196, 8, 80, true);
    DBEditData = dbedit(GroupBox1, "DBEditData", QStringLiteral("Data"), "carcadhorario", 284, 8, 130, true);
    EditQtde = somenteLeitura(GroupBox1, "EditQtde", QStringLiteral("Qt.Pedidos"), 422, 8, 70);
    EditEntregas = somenteLeitura(GroupBox1, "EditEntregas", QStringLiteral("Qt.Entregas"), 500, 8, 70);
    EditValor = somenteLeitura(GroupBox1, "EditValor", QStringLiteral("Valor"), 578, 8, 100);
    EditPesoB = somenteLeitura(GroupBox1, "EditPesoB", QStringLiteral("Peso Bruto"), 686, 8, 100);
    EditVolumeCar = somenteLeitura(GroupBox1, "EditVolumeCar", QStringLiteral("Volume"), 794, 8, 90);
    DBEditSta = dbedit(GroupBox1, "DBEditSta", QStringLiteral("Sta"), "carsta", 892, 8, 40, true);

    // Places a code field 70 pixels wide, a "..." button right after it at x+72, and a read-only
    // description at x+98. The three pointers are returned through the reference parameters.
    auto codigo = [&](const char *nome, const char *campo, const char *botao, const char *descricao,
                      const QString &titulo, int x, int y, TDBEdit *&edit, TButton *&bb, TEdit *&des) {
        edit = dbedit(GroupBox1, nome, titulo, campo, x, y, 70, false);
        bb = new TButton(GroupBox1, QStringLiteral("..."));
        bb->SetName(QLatin1String(botao));
        bb->SetBounds(x + 72, y + 16, 24, 22);
        des = new TEdit(GroupBox1);
        des->SetName(QLatin1String(descricao));
        des->SetReadOnly(true);
        des->SetBounds(x + 98, y + 16, 250, 22);
    };
    // DBEdit10 is the driver's code field.
    codigo("DBEditVei", "carveicod", "bbVei", "EditVeiDes", QStringLiteral("Veículo"), 8, 52, DBEditVei, bbVei,
           EditVeiDes);
    codigo("DBEdit10", "carmotparcod", "bbMot", "EditMotDes", QStringLiteral("Motorista"), 370, 52, DBEdit10, bbMot,
           EditMotDes);
    codigo("DBEditConf", "carconferenteparcod", "bbConf", "EditConfDes", QStringLiteral("Conferente"), 8, 96,
           DBEditConf, bbConf, EditConfDes);
    codigo("DBEditTransp", "cartranspparcod", "bbTransp", "EditTranspDes", QStringLiteral("Transportadora"), 370, 96,
           DBEditTransp, bbTransp, EditTranspDes);
    // The capacity and total volume boxes are plain edits, not bound to the row. They are filled
    // by the lookups and can be typed into, and redesenhaOcupacao reads them.
    LabelCapacidade = rotulo(GroupBox1, QStringLiteral("Capacidade"), 732, 52);
    LabelCapacidade->SetName(QStringLiteral("LabelCapacidade"));
    EditCapacidade = new TEdit(GroupBox1);
    EditCapacidade->SetName(QStringLiteral("EditCapacidade"));
    EditCapacidade->SetBounds(732, 68, 100, 22);
    LabelVolumeTotal = rotulo(GroupBox1, QStringLiteral("Volume Total"), 840, 52);
    LabelVolumeTotal->SetName(QStringLiteral("LabelVolumeTotal"));
    EditVolume = new TEdit(GroupBox1);
    EditVolume->SetName(QStringLiteral("EditVolume"));
    EditVolume->SetBounds(840, 68, 100, 22);
    DBEditObs = dbedit(GroupBox1, "DBEditObs", QStringLiteral("Obs"), "carobs", 8, 140, 700, false);

    // The labels of this group start blank; TreeView1Change fills them for the current node.
    GroupBoxInfo = new TGroupBox(this, QStringLiteral("Informações do pedido"));
    GroupBoxInfo->SetName(QStringLiteral("GroupBoxInfo"));
    GroupBoxInfo->SetAlign(alTop);
    GroupBoxInfo->SetHeight(48);
    LabelTipoNo = rotulo(GroupBoxInfo, QString(), 8, 20, 80);
    LabelCodigoNo = rotulo(GroupBoxInfo, QString(), 90, 20, 80);
    LabelTituloQtdeNo = rotulo(GroupBoxInfo, QString(), 176, 20, 90);
    LabelQtdeNo = rotulo(GroupBoxInfo, QString(), 268, 20, 60);
    rotulo(GroupBoxInfo, QStringLiteral("Entregas:"), 330, 20, 60);
    LabelEntregasNo = rotulo(GroupBoxInfo, QString(), 392, 20, 40);
    rotulo(GroupBoxInfo, QStringLiteral("Valor:"), 436, 20, 40);
    LabelValorNo = rotulo(GroupBoxInfo, QString(), 478, 20, 90);
    rotulo(GroupBoxInfo, QStringLiteral("Peso:"), 572, 20, 40);
    LabelPesoNo = rotulo(GroupBoxInfo, QString(), 614, 20, 90);
    rotulo(GroupBoxInfo, QStringLiteral("Volume:"), 708, 20, 50);
    LabelVolumeNo = rotulo(GroupBoxInfo, QString(), 760, 20, 90);
    // The labels are named after they are placed, because rotulo takes no name.
    const std::pair<TLabel *, const char *> nomesInfo[] = {
        {LabelTipoNo, "LabelTipoNo"},       {LabelCodigoNo, "LabelCodigoNo"}, {LabelTituloQtdeNo, "LabelTituloQtdeNo"},
        {LabelQtdeNo, "LabelQtdeNo"},       {LabelEntregasNo, "LabelEntregasNo"}, {LabelValorNo, "LabelValorNo"},
        {LabelPesoNo, "LabelPesoNo"},       {LabelVolumeNo, "LabelVolumeNo"}};
    for (const auto &[l, nome] : nomesInfo)
        l->SetName(QLatin1String(nome));

    // Shows the count of orders in the tree; MontaArvore fills it.
    GroupBoxTotalGeral = new TGroupBox(this, QStringLiteral("Total Geral"));
    GroupBoxTotalGeral->SetName(QStringLiteral("GroupBoxTotalGeral"));
    GroupBoxTotalGeral->SetAlign(alTop);
    GroupBoxTotalGeral->SetHeight(44);
    rotulo(GroupBoxTotalGeral, QStringLiteral("Qtde Clientes:"), 8, 18, 90);
    LabelDQtdeCli = rotulo(GroupBoxTotalGeral, QString(), 100, 18, 90);
    LabelDQtdeCli->SetName(QStringLiteral("LabelDQtdeCli"));

    // The totals of the orders that are still free. DsCarStateChange shows the group only while
    // the loading is being edited.
    GroupBox3 = new TGroupBox(this, QStringLiteral("Totalização de Pedidos Livres"));
    GroupBox3->SetName(QStringLiteral("GroupBox3"));
    GroupBox3->SetAlign(alBottom);
    GroupBox3->SetHeight(48);
    auto livre = [&](const char *nome, const QString &titulo, int x) {
        rotulo(GroupBox3, titulo, x, 20, 60);
        TLabel *l = rotulo(GroupBox3, QString(), x + 62, 20, 90);
        l->SetName(QLatin1String(nome));
        return l;
    };
    LabelQtde = livre("LabelQtde", QStringLiteral("Pedidos:"), 8);
    LabelEntregas = livre("LabelEntregas", QStringLiteral("Entregas:"), 164);
    LabelValor = livre("LabelValor", QStringLiteral("Valor:"), 320);
    LabelPeso = livre("LabelPeso", QStringLiteral("Peso:"), 476);
    LabelVolume = livre("LabelVolume", QStringLiteral("Volume:"), 632);
    // The legend shows only the marked and unmarked images.
    auto legenda = [&](int marca, const QString &texto, int x) {
        auto *imagem = new QLabel(GroupBox3);
        imagem->setPixmap(imagemMarca(marca).pixmap(14, 14));
        imagem->setGeometry(x, 21, 14, 14);
        rotulo(GroupBox3, texto, x + 18, 20, 70);
    };
    legenda(kv::MarcaMarcado, QStringLiteral("Marcado"), 790);
    legenda(kv::MarcaDesmarcado, QStringLiteral("Desmarcado"), 880);

    // The occupancy bar runs from 0 to 100 percent; redesenhaOcupacao sets it.
    Prgss = new QProgressBar(this);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setRange(0, 100);
    Prgss->setValue(0);
    Prgss->setGeometry(8, 606, 980, 18);

    // Space and double-click both go to AlternaNo.
    auto *arvore = new ArvorePedidos(this);
    arvore->OnEspaco = [this](QTreeWidgetItem *item) { AlternaNo(item); };
    TreeView1 = arvore;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double-click toggles the mark instead of expanding the node.
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 8));
    TreeView1->setGeometry(8, 336, 980, 266);

    // QueryCar selects one loading by code and company. The field list given with the update
    // object names the columns the row carries.
    QueryCar.SetName(QStringLiteral("QueryCar"));
    QueryCar.SetDatabase(vuzov);
    kv::PreparaDataSetCarregamento(
        QueryCar, UpdateCar,
        QStringLiteral("select carcadusuparcod, carcadhorario, caracao, carcod, carnum, carempparcod, carsta, "
                       "carveicod, carparcod, carmotparcod, carobs, car_conf_cega_liberado, carconferenteparcod, "
                       "cartranspparcod from car where carcod =:0 and carempparcod = :1"),
        {QStringLiteral("carcadusuparcod"), QStringLiteral("carcadhorario"), QStringLiteral("caracao"),
         QStringLiteral("carcod"), QStringLiteral("carnum"), QStringLiteral("carempparcod"), QStringLiteral("carsta"),
         QStringLiteral("carveicod"), QStringLiteral("carparcod"), QStringLiteral("carmotparcod"),
         QStringLiteral("carobs"), QStringLiteral("car_conf_cega_liberado"), QStringLiteral("carconferenteparcod"),
         QStringLiteral("cartranspparcod")});
    DsCar.SetDataSet(&QueryCar);
    // With AutoEdit off, typing in a bound edit does not put the row into edit; only the Novo and
    // Alterar paths do.
    DsCar.AutoEdit = false;
    // The SQL of QueryPV is set by each MontaArvore call.
    QueryPV.SetName(QStringLiteral("QueryPV"));
    QueryPV.SetDatabase(vuzov);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbFaturarCarregamento->OnClick = [this](TObject *s) { tbFaturarCarregamentoClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    // Each change of the current item refreshes the information group.
    QObject::connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *atual) {
        kv::guarded(this, [this, atual] { TreeView1Change(atual); });
    });
    QObject::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        kv::guarded(this, [this, item] { AlternaNo(item); });
    });
    // The capacity boxes redraw the bar as they change, and their keys go through the value
    // filter.
    for (TEdit *e : {EditCapacidade, EditVolume}) {
        e->OnChange = [this](TObject *s) { EditCapacidadeChange(s); };
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    }
    // The driver's lookup leaves the field's exit and its button to the
    // screen, which checks the driver after a lookup that took a row.
    DBEdit10->OnExit = [this](TObject *s) { DBEdit10Exit(s); };
    // The driver button also runs the lookup itself and checks the driver only when a row was
    // taken.
    bbMot->OnClick = [this](TObject *s) { bbMotClick(s); };
    QueryPV.AfterOpen = [this](TDataSet *ds) { QueryPVAfterOpen(ds); };
    QueryPV.AfterClose = [this](TDataSet *ds) { QueryPVAfterClose(ds); };
    // Putting the row into edit rebuilds the tree, because the tree's SQL depends on Editando().
    QueryCar.AfterEdit = [this](TDataSet *ds) { QueryCarAfterEdit(ds); };
    QueryCar.AfterScroll = [this](TDataSet *ds) { QueryCarAfterScroll(ds); };
    QueryCar.AfterCancel = [this](TDataSet *ds) { QueryCarAfterCancel(ds); };
    QueryCar.BeforePost = [this](TDataSet *ds) { QueryCarBeforePost(ds); };
    QueryCar.BeforeDelete = [this](TDataSet *ds) { QueryCarBeforeDelete(ds); };
    QueryCar.OnNewRecord = [this](TDataSet *ds) { QueryCarNewRecord(ds); };
    DsCar.OnStateChange = [this](TDataSource *s) { DsCarStateChange(s); };
}

// Clears the global pointer only when it points at this instance.
TFormCar::~TFormCar()
{
    if (FormCar == this)
        FormCar = nullptr;
}

// Tells whether the loading row is in insert or edit, as kv decides from QueryCar.
bool TFormCar::Editando() const
{
    return kv::EditandoCarregamento(QueryCar);
}

// Gives the code of the loading shown in QueryCar, as kv reads it.
int TFormCar::CarregamentoAtual() const
{
    return kv::CarregamentoMostrado(QueryCar);
}

// The lookups are created after the base FormCreate. All four use provedorCar, so each fills its
// description edit and also refreshes the capacity boxes.
void TFormCar::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    LookupVei = new TCriadorLookup(
        DBEditVei, {EditVeiDes}, bbVei,
        provedorCar(this, "select veides,veiplaca,vei_capacidade,vei_volume from vei where veicod = :0",
                 "select veicod,veides,veiplaca,vei_capacidade,vei_volume from vei where veides like :0 order by "
                 "veides"));
    LookupMot = new TCriadorLookup(
        DBEdit10, {EditMotDes}, bbMot,
        provedorCar(this, "select parfan from mot join par on motparcod=parcod where parsit='A' and parcod = :0",
                 "select parcod,parfan from mot join par on motparcod=parcod where parsit='A' and parfan like :0 "
                 "order by parfan"));
    LookupTransp = new TCriadorLookup(
        DBEditTransp, {EditTranspDes}, bbTransp,
        provedorCar(this,
                 "select parfan from forn join par on forparcod=parcod where parsit='A' and fortforcod = 'TR' and "
                 "parcod = :0",
                 "select parcod,parfan from forn join par on forparcod=parcod where parsit='A' and fortforcod = 'TR' "
                 "and parfan like :0 order by parfan"));
    LookupConf = new TCriadorLookup(
        DBEditConf, {EditConfDes}, bbConf,
        provedorCar(this,
                 "select parfan from conferente join par on conferenteparcod = parcod where parsit='A' and parcod = "
                 ":0",
                 "select parcod as Codigo,parfan as Fantasia from conferente join par on conferenteparcod = parcod "
                 "where parsit='A' and parfan like :0 order by parfan"));
    // The privilege flags read here decide which buttons DsCarStateChange enables.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    TreeView1->setToolTip(QString());
    // The blind-check clause is computed once per screen for the company. The candidate SQL, the
    // tree SQL, the availability check and the save all use it.
    m_confCega = kv::ClausulaConfCega(CodigoEmpresa);
    m_arvore.Limpa();
}

// DsCarStateChange is called directly so the buttons and capacity boxes match the state the form
// starts in, before any state change has fired.
void TFormCar::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsCar);
    DsCarStateChange(&DsCar);
}

// Closes both queries and drops the items and nodes together, so m_itens never outlives the tree.
// caFree then frees the form.
void TFormCar::FormClose(TObject *Sender, TCloseAction &Action)
{
    FechaForm(this, &QueryCar);
    QueryPV.Close();
    TreeView1->clear();
    m_itens.clear();
    m_arvore.Limpa();
    TFormBase::FormClose(Sender, Action);
    Action = caFree;
}

void TFormCar::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Esc first cancels a loading being assembled (after asking).
    if (Key != VK_ESCAPE)
        TFormBase::FormKeyDown(Sender, Key, Shift);
    // TeclaForm receives every key, Escape included, even though the base handler never sees
    // Escape.
    TeclaForm(&DsCar, Key, nullptr, this);
}

// ------------------------------------------------------------------ new loading

void TFormCar::tbNovoClick(TObject *)
{
    // The dialog lives only inside the inner block, so it is destroyed before the new loading is
    // built.
    kv::FiltroCarregamento filtro;
    {
        TFormCarNovo dialogo(this);
        if (dialogo.ShowModal() != mrOk)
            return;
        try {
            // A failure while reading the selected codes shows the message and creates nothing.
            filtro.empresas = CodigosSelecionados(dialogo.EditEmp, dialogo.EditEmpDes, false);
            filtro.vendedores = CodigosSelecionados(dialogo.EditRCA, dialogo.EditRCADes, false);
            filtro.grupos = CodigosSelecionados(dialogo.EditGrupoCliCod, dialogo.EditGrupoCliDes, false);
            filtro.operacoes = CodigosSelecionados(dialogo.EditOPNF, dialogo.EditOPNFDes, false);
        } catch (const kv::BaseException &e) {
            Mensagem(e.message(), 4);
            return;
        }
    }
    try {
        // EAbort is passed on untouched, so a silent abort stays silent; any other base exception
        // is shown as a message.
        NovoCarregamento(filtro);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormCar::NovoCarregamento(const kv::FiltroCarregamento &filtro)
{
    // The filter is stored before the query, because later MontaArvore calls build the tree from
    // m_filtro.
    m_filtro = filtro;
    const auto candidatos = AbreConsulta(kv::SqlPedidosCandidatos(m_filtro, m_confCega));
    bool algumLivre = false;
    QString bloqueados;
    TField *bloq = candidatos->FieldByName(QStringLiteral("pvbloq"));
    TField *pvcod = candidatos->FieldByName(QStringLiteral("pvcod"));
    // "N" in pvbloq counts as free, any other non-blank value as blocked, and a blank value is
    // ignored. For example, rows (101,"N"), (102,"S"), (103,"") give a free order and the text "
    // 102".
    for (candidatos->First(); !candidatos->Eof(); candidatos->Next()) {
        const QString b = bloq->AsString().trimmed();
        if (b == QLatin1String("N"))
            algumLivre = true;
        else if (!b.isEmpty())
            bloqueados += QLatin1Char(' ') + pvcod->AsString();
    }
    // With no free order the row is never inserted. The exception goes back to tbNovoClick, which
    // shows it.
    if (!algumLivre)
        throw Exception(QStringLiteral("Não existe pedido disponível para carregamento."));
    // Blocked orders only warn; the loading is still created for the free ones.
    if (!bloqueados.isEmpty())
        Mensagem(QStringLiteral("Existem pedidos bloqueados para essa configuração de busca.\r\nPedidos: ") + bloqueados,
                 8);
    if (!QueryCar.Active())
        QueryCar.Open();
    // QueryCarNewRecord fills the defaults. QueryCarAfterScroll accepts a row in insert, so the
    // tree is built for it.
    QueryCar.Insert();
}

void TFormCar::QueryCarNewRecord(TDataSet *DataSet)
{
    // 0 stands in until the save. QueryCarBeforePost draws the real code from the sequence when
    // carcod is still 0 or less.
    DataSet->FieldByName(QStringLiteral("carcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("carempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("carsta"))->SetAsString(QStringLiteral("MT"));
    // The time comes from the database server, not from the local clock.
    DataSet->FieldByName(QStringLiteral("carcadhorario"))->SetValue(RetornaValor(QStringLiteral("select now()")));
    QString liberado = QStringLiteral("S");
    // When the company does not use blind checking, the loading starts released ("S"). When it
    // does, a non-zero check type starts it unreleased ("N"), and type 0 starts it released.
    if (RetornaValor(QStringLiteral("Select conf_usa_conf_cega from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S"))
        liberado = RetornaValor(QStringLiteral("Select conf_tipo_conf_cega from conf where confempparcod = :0"),
                                CodigoEmpresa)
                               .toInt()
                           != 0
                       ? QStringLiteral("N")
                       : QStringLiteral("S");
    DataSet->FieldByName(QStringLiteral("car_conf_cega_liberado"))->SetAsString(liberado);
    // A new loading starts with zero totals; the marks then add to them.
    m_totaisCarga = TotaisCarregamento();
}

// ------------------------------------------------------------------ the tree

void TFormCar::MontaArvore(const QString &carregamento)
{
    // The widget items go first, so m_itens never points at items of an old tree while the nodes
    // are rebuilt.
    TreeView1->clear();
    m_itens.clear();
    // The wait window is closed on both the error path and the normal path, and any error is
    // passed on after closing it.
    Aguarde(2);
    try {
        m_arvore.Limpa();
        QueryPV.Close();
        // The statement depends on whether the row is being edited, on the loading's code (text
        // that is no number gives 0), on the filter and on the blind-check clause.
        QueryPV.SQL.SetText(kv::SqlPedidosArvore(Editando(), carregamento.trimmed().toInt(), m_filtro, m_confCega));
        AbreTabela(&QueryPV);
        m_arvore.Monta(kv::LePedidosArvore(&QueryPV), carregamento.trimmed().toInt());
        montaItens();
        mostraTotaisLivresValores();
        // Shows the number of entries in m_arvore.Pedidos().
        LabelDQtdeCli->setText(formataCar(Decimal(int(m_arvore.Pedidos().size())), "#,##0.00"));
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

// Creates one item per node, in node order. Each node's parent must come earlier in Nos(), because
// the child is attached to m_itens[pai] as soon as the child is created.
void TFormCar::montaItens()
{
    const auto &nos = m_arvore.Nos();
    m_itens.assign(nos.size(), nullptr);
    QList<QTreeWidgetItem *> raizes;
    for (size_t i = 0; i < nos.size(); ++i) {
        auto *item = new QTreeWidgetItem(QStringList{nos[i].texto});
        // The node index is kept on the item, so NoDoItem can find the node again without a
        // search.
        item->setData(0, kPapelNo, int(i));
        mostraMarca(item, nos[i].marca);
        m_itens[i] = item;
        if (nos[i].pai >= 0)
            m_itens[size_t(nos[i].pai)]->addChild(item);
        else
            raizes << item;
    }
    // The root items are added all at once, after the whole hierarchy is built.
    TreeView1->addTopLevelItems(raizes);
    // The marks were just drawn from the nodes, so the pending change list is emptied. Otherwise
    // the next atualizaImagens would repaint them again.
    m_arvore.TomaAlterados();
}

QTreeWidgetItem *TFormCar::ItemDoNo(int no) const
{
    // Returns null for any index outside m_itens, including -1.
    return no >= 0 && size_t(no) < m_itens.size() ? m_itens[size_t(no)] : nullptr;
}

int TFormCar::NoDoItem(const QTreeWidgetItem *item) const
{
    // Returns -1 for a null item, which every caller treats as "no node".
    return item ? item->data(0, kPapelNo).toInt() : -1;
}

void TFormCar::atualizaImagens()
{
    // Repaints only the nodes that m_arvore reports as changed since the last call, and skips any
    // index that has no item.
    for (const int no : m_arvore.TomaAlterados())
        if (QTreeWidgetItem *item = ItemDoNo(no))
            mostraMarca(item, m_arvore.Nos()[size_t(no)].marca);
}

// Toggles the node's mark through m_arvore. Whatever Alterna returns is added to m_totaisCarga, so
// the loading's totals are kept as a running sum of these changes.
void TFormCar::AlternaNo(QTreeWidgetItem *item)
{
    // Marks change only while the loading is being assembled.
    if (!item || !tbGravar->Enabled())
        return;
    // An item that is not an order is also passed to Alterna, by its node index.
    m_totaisCarga += m_arvore.Alterna(NoDoItem(item));
    atualizaImagens();
    mostraTotaisCarga();
    mostraTotaisLivresValores();
    redesenhaOcupacao();
}

// Finds each (pvcod, empresa) pair in the tree, marks it refused, and adds what Recusa returns to
// the totals. The screen is then refreshed once for all of them.
void TFormCar::recusaPedidos(const std::vector<kv::ChavePedido> &pedidos)
{
    for (const kv::ChavePedido &p : pedidos)
        m_totaisCarga += m_arvore.Recusa(m_arvore.NoDoPedido(p.first, p.second));
    atualizaImagens();
    mostraTotaisCarga();
    mostraTotaisLivresValores();
    redesenhaOcupacao();
}

void TFormCar::mostraTotaisCarga()
{
    // Counts use zero-padded masks, so 3 orders show as "00003". Values, weights and volumes use
    // "#,##0.00".
    EditQtde->SetText(formataCar(m_totaisCarga.pedidos, "00000"));
    EditEntregas->SetText(formataCar(m_totaisCarga.entregas, "00000"));
    EditValor->SetText(formataCar(m_totaisCarga.valor, "#,##0.00"));
    EditPesoB->SetText(formataCar(m_totaisCarga.peso, "#,##0.00"));
    EditVolumeCar->SetText(formataCar(m_totaisCarga.volume, "#,##0.00"));
}

void TFormCar::mostraTotaisLivresValores()
{
    // The free totals are kept by m_arvore, not by the screen.
    const TotaisCarregamento &l = m_arvore.Livres();
    LabelQtde->setText(formataCar(l.pedidos, "00000"));
    LabelEntregas->setText(formataCar(l.entregas, "00000"));
    LabelValor->setText(formataCar(l.valor, "#,##0.00"));
    LabelPeso->setText(formataCar(l.peso, "#,##0.00"));
    LabelVolume->setText(formataCar(l.volume, "#,##0.00"));
}

void TFormCar::redesenhaOcupacao()
{
    // Redrawn as the capacities are typed: a text that is no number (yet)
    // leaves the bar as it is; the save refuses it.
    if (!kv::TextoNumerico(EditVolume->Text()) || !kv::TextoNumerico(EditCapacidade->Text()))
        return;
    // Example: capacity 600 with weight 900 gives 150%, and volume capacity 120 with volume 30
    // gives 25%. The bar takes the larger value, 150, and clamps it to 100.
    const Decimal capacidadeVolume = TextoParaValor(EditVolume->Text());
    const Decimal capacidadePeso = TextoParaValor(EditCapacidade->Text());
    // A capacity of zero or less is not divided by. The capacity itself becomes the percentage,
    // which the clamp turns into 0.
    const Decimal volume =
        capacidadeVolume > Decimal() ? m_totaisCarga.volume * Decimal(100) / capacidadeVolume : capacidadeVolume;
    const Decimal peso =
        capacidadePeso > Decimal() ? m_totaisCarga.peso * Decimal(100) / capacidadePeso : capacidadePeso;
    // The bar shows 0 to 100; an overloaded vehicle fills it.
    Prgss->setValue(std::clamp(ParteInteira(std::max(volume, peso)), 0, 100));
}

void TFormCar::TreeView1Change(QTreeWidgetItem *item)
{
    // The information group is shown on every change, even when the item turns out to have no
    // node.
    MostraInformacoes(true);
    const int no = NoDoItem(item);
    // With QueryPV closed or no valid node, the labels keep their last texts.
    if (!QueryPV.Active() || no < 0 || size_t(no) >= m_arvore.Nos().size())
        return;
    const kv::NoArvore &n = m_arvore.Nos()[size_t(no)];
    const int codigo = kv::CodigoNo(n.texto);
    // Levels 0, 1 and 2 are route, locality and client. They show the node's summary, but only
    // when the code read from the node text is greater than 0; otherwise the values are blank.
    if (n.nivel < 3) {
        static const char *const tipos[] = {"Rota:", "Localidade:", "Cliente:"};
        LabelTipoNo->setText(QLatin1String(tipos[n.nivel]));
        LabelTituloQtdeNo->setText(QStringLiteral("Qtde Pedidos:"));
        const bool temResumo = codigo > 0;
        LabelCodigoNo->setText(temResumo ? formataCar(codigo, "00000000") : QString());
        LabelQtdeNo->setText(temResumo ? formataCar(n.resumo.pedidos, "000") : QString());
        LabelEntregasNo->setText(temResumo ? formataCar(n.resumo.entregas, "000") : QString());
        LabelValorNo->setText(temResumo ? formataCar(n.resumo.valor, "#,##0.00") : QString());
        LabelPesoNo->setText(temResumo ? formataCar(n.resumo.peso, "#,##0.00") : QString());
        LabelVolumeNo->setText(temResumo ? formataCar(n.resumo.volume, "#,##0.00") : QString());
        return;
    }
    // Deeper nodes are orders. They show the order's own item count, value, weight and volume.
    LabelTipoNo->setText(QStringLiteral("Pedido:"));
    LabelTituloQtdeNo->setText(QStringLiteral("Qtde Itens:"));
    LabelCodigoNo->setText(formataCar(codigo, "00000000"));
    const kv::PedidoArvore *p = m_arvore.PedidoDoNo(no);
    if (!p)
        return;
    // One order counts as a single delivery ("001") when Entrega() is true, and as none otherwise.
    LabelEntregasNo->setText(p->Entrega() ? QStringLiteral("001") : QStringLiteral("000"));
    LabelQtdeNo->setText(formataCar(p->itens, "00000"));
    LabelValorNo->setText(formataCar(p->valor, "#,##0.00"));
    LabelPesoNo->setText(formataCar(p->peso, "#,##0.00"));
    LabelVolumeNo->setText(formataCar(p->volume, "#,##0.00"));
}

void TFormCar::MostraInformacoes(bool visivel)
{
    // The information and grand-total groups are shown and hidden together.
    GroupBoxInfo->SetVisible(visivel);
    GroupBoxTotalGeral->SetVisible(visivel);
}

void TFormCar::MostraTotaisLivres(bool visivel)
{
    for (TLabel *l : {LabelQtde, LabelValor, LabelPeso, LabelVolume, LabelEntregas})
        l->SetVisible(visivel);
}

// After each open the information group is hidden until a node is chosen, and the free totals are
// shown only when the query returned rows.
void TFormCar::QueryPVAfterOpen(TDataSet *DataSet)
{
    MostraInformacoes(false);
    MostraTotaisLivres(!DataSet->IsEmpty());
}

void TFormCar::QueryPVAfterClose(TDataSet *)
{
    MostraInformacoes(false);
    MostraTotaisLivres(false);
}

// ------------------------------------------------------------------ capacity and driver

void TFormCar::HabilitaCapacidade(bool habilitar, TColor cor)
{
    // Besides enabling the boxes, it empties them and resets the bar to 0. Every state change
    // therefore discards typed capacities until a vehicle lookup fills them again.
    for (TLabel *l : {LabelCapacidade, LabelVolumeTotal})
        l->SetEnabled(habilitar);
    for (TEdit *e : {EditCapacidade, EditVolume}) {
        e->SetEnabled(habilitar);
        e->SetColor(cor);
        e->Clear();
    }
    Prgss->setValue(0);
}

// Any text change in either capacity box redraws the bar.
void TFormCar::EditCapacidadeChange(TObject *)
{
    redesenhaOcupacao();
}

bool TFormCar::ValidaMotorista()
{
    // With the query closed, driver 0 is checked.
    const int motorista = QueryCar.Active() ? QueryCar.FieldByName(QStringLiteral("carmotparcod"))->AsInteger() : 0;
    // An empty text from kv means the driver is accepted. Any other text is the reason for the
    // refusal, and it is shown.
    const QString recusa = kv::RecusaMotorista(motorista, ModeloConfig::DiasBloqueioMotorista());
    if (recusa.isEmpty())
        return true;
    Mensagem(recusa, 4);
    // The field is cleared in the row only while the row is being edited; the two edits are
    // cleared in every case.
    if (Editando())
        QueryCar.FieldByName(QStringLiteral("carmotparcod"))->Clear();
    DBEdit10->Clear();
    EditMotDes->Clear();
    return false;
}

void TFormCar::DBEdit10Exit(TObject *Sender)
{
    // SaiCampo runs before the lookup, so the field's exit handling is kept.
    SaiCampo(Sender);
    if (LookupMot && LookupMot->ExecutarLookup(DBEdit10))
        ValidaMotorista();
}

void TFormCar::bbMotClick(TObject *)
{
    // Same check as DBEdit10Exit, for a lookup started by the button.
    if (LookupMot && LookupMot->ExecutarLookup(bbMot))
        ValidaMotorista();
}

// ------------------------------------------------------------------ saving

std::vector<kv::ChavePedido> TFormCar::pedidosMarcados() const
{
    // Gives the (pvcod, empresa) pair of every marked node that is an order.
    std::vector<kv::ChavePedido> pedidos;
    for (const int no : m_arvore.PedidosMarcados())
        if (const kv::PedidoArvore *p = m_arvore.PedidoDoNo(no))
            pedidos.emplace_back(p->pvcod, p->empresa);
    return pedidos;
}

std::vector<kv::SituacaoPedido> TFormCar::situacaoPedidos() const
{
    // Gives every order in the tree, marked or not, with its current loading and its mark. The
    // save receives this list.
    std::vector<kv::SituacaoPedido> pedidos;
    const auto &nos = m_arvore.Nos();
    for (size_t i = 0; i < nos.size(); ++i)
        if (const kv::PedidoArvore *p = m_arvore.PedidoDoNo(int(i)))
            pedidos.push_back({p->pvcod, p->empresa, p->carregamento, nos[i].marca});
    return pedidos;
}

bool TFormCar::ValidaCarregamento()
{
    // Reads the order count back from its edit, so it relies on mostraTotaisCarga having shown the
    // current totals.
    if (TextoParaValor(EditQtde->Text()) <= Decimal())
        throw Exception(QStringLiteral("O carregamento deve ter ao menos um pedido marcado!"));
    // Weight is checked first, then volume. When kv returns a question and the user answers
    // anything but Yes, the save is stopped.
    for (const bool peso : {true, false}) {
        const QString pergunta =
            kv::PerguntaCapacidade(peso, peso ? m_totaisCarga.peso : m_totaisCarga.volume,
                                   peso ? EditCapacidade->Text() : EditVolume->Text());
        // Returning true means "stop the save"; QueryCarBeforePost then aborts.
        if (!pergunta.isEmpty() && Mensagem(pergunta, 16) != mrYes)
            return true;
    }
    std::vector<kv::ChavePedido> tomados;
    // Only marked orders with no loading yet (carregamento 0) are checked against the database.
    // Those that are no longer available are refused in the tree.
    for (const int no : m_arvore.PedidosMarcados()) {
        const kv::PedidoArvore *p = m_arvore.PedidoDoNo(no);
        if (p && p->carregamento == 0 && !kv::PedidoDisponivel(p->pvcod, p->empresa, m_confCega))
            tomados.emplace_back(p->pvcod, p->empresa);
    }
    // false lets the save continue.
    if (tomados.empty())
        return false;
    recusaPedidos(tomados);
    // The message comes from the same exception type the transaction raises, so both paths tell
    // the user the same thing.
    Mensagem(kv::EPedidosIndisponiveis(tomados).message(), 8);
    return true;
}

void TFormCar::QueryCarBeforePost(TDataSet *DataSet)
{
    // When the order status setting is "F", both the vehicle and the driver are required.
    if (ModeloConfig::StatusPedidoCarregamento() == QLatin1String("F")) {
        ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("carveicod")), QStringLiteral("Informe o Veículo!"));
        ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("carmotparcod")),
                              QStringLiteral("Informe o Motorista!"));
    }
    // Any positive number of blocking days also makes the driver required.
    if (ModeloConfig::DiasBloqueioMotorista() > 0)
        ValidarCampo::NaoNulo(DataSet->FieldByName(QStringLiteral("carmotparcod")),
                              QStringLiteral("Informe o Motorista!"));
    // Abort raises EAbort, which tbGravarClick catches without restoring anything.
    if (ValidaCarregamento())
        Abort();
    // An existing loading keeps its creation stamp, user, action and status.
    if (!kv::CarregamentoNovo(*DataSet))
        return;
    DataSet->FieldByName(QStringLiteral("carcadusuparcod"))->SetAsInteger(CodigoUsuario);
    DataSet->FieldByName(QStringLiteral("carcadhorario"))->SetValue(RetornaValor(QStringLiteral("select now()")));
    DataSet->FieldByName(QStringLiteral("caracao"))->SetAsString(QStringLiteral("INSERT-TELA MONTAGEM DE CARREGAMENTO"));
    DataSet->FieldByName(QStringLiteral("carsta"))->SetAsString(QStringLiteral("MT"));
    // A save refused inside its transaction keeps the code drawn before.
    TField *codigo = DataSet->FieldByName(QStringLiteral("carcod"));
    // A code drawn in an earlier, failed save is reused, so a retry does not draw a new one.
    if (codigo->AsInteger() <= 0)
        codigo->SetValue(RetornaValor(QStringLiteral("select nextval('car_carcod_seq')")));
}

void TFormCar::tbGravarClick(TObject *)
{
    // Saving happens only from insert or edit; in browse the button does nothing.
    if (!Editando())
        return;
    // A save that does not go through gives the loading back as the user
    // left it: the row in edit, the marks and totals as they were.
    kv::TelaDigitada digitada(this, {&QueryCar});
    // The tree and the totals are snapshotted along with the row, so Restaura can give back all
    // three.
    digitada.Guarda(m_arvore);
    digitada.Guarda(m_totaisCarga);
    // The items are captured by value at this point. If the tree was rebuilt during the save, the
    // pointers differ, and the items are rebuilt from the restored nodes before every mark is
    // repainted.
    digitada.AoRestaurar([this, itens = m_itens] {
        if (m_itens != itens) {
            TreeView1->clear();
            montaItens();
        }
        for (size_t no = 0; no < m_itens.size(); ++no)
            mostraMarca(m_itens[no], m_arvore.Nos()[no].marca);
        // The marks were just repainted from the nodes, so the pending changes are discarded.
        m_arvore.TomaAlterados();
        mostraTotaisCarga();
        mostraTotaisLivresValores();
        redesenhaOcupacao();
    });
    try {
        // When kv::ConfirmaCortes returns false, the method returns and nothing is written.
        if (!kv::ConfirmaCortes(pedidosMarcados()))
            return;
        // The order list is taken before the transaction, from the marks as they stand at this
        // moment.
        const std::vector<kv::SituacaoPedido> pedidos = situacaoPedidos();
        // The callback receives the loading's code, its company and whether the row is being
        // inserted, and writes the orders inside the same transaction.
        kv::GravaCarregamentoEmTransacao(QueryCar, this, [&](int carregamento, int empresa, bool inserindo) {
            kv::GravaPedidosCarregamento(carregamento, empresa, inserindo, pedidos, m_confCega,
                                         QueryCar.FieldByName(QStringLiteral("carmotparcod"))->AsInteger(),
                                         ModeloConfig::DiasBloqueioMotorista());
        });
        digitada.Gravada();
    } catch (const kv::EPedidosIndisponiveis &e) {
        digitada.Restaura();
        recusaPedidos(e.Pedidos());
        Mensagem(e.message(), 8);
    } catch (const TExcecaoDataSet &e) {
        digitada.Restaura();
        TratarExcecaoDataSet(e, nullptr);
    } catch (const EAbort &) {
        // A refusal before the transaction already told the user why and
        // marked what it refused; the row is still in edit.
        digitada.Dispensa();
    } catch (const kv::BaseException &e) {
        digitada.Restaura();
        Mensagem(e.message(), 4);
    }
}

// ------------------------------------------------------------------ the loading row

void TFormCar::QueryCarAfterScroll(TDataSet *DataSet)
{
    // A row in insert counts as a loading even though the table has none yet.
    MostraCodigo(this, DataSet);
    // A row in insert counts as a loading even though the table has none yet.
    const bool temCarregamento = !DataSet->IsEmpty() || DataSet->State() == dsInsert;
    if (temCarregamento && !DataSet->FieldByName(QStringLiteral("carcod"))->IsNull()) {
        const int carregamento = DataSet->FieldByName(QStringLiteral("carcod"))->AsInteger();
        // The totals shown come from the database for the stored loading, not from the marks in
        // the tree.
        m_totaisCarga = kv::TotaisCarregamentoBanco(
            carregamento, DataSet->FieldByName(QStringLiteral("carempparcod"))->AsInteger());
        MontaArvore(QString::number(carregamento));
    } else {
        // With no loading, everything tied to a loading is emptied: the groups, the capacity
        // boxes, QueryPV, the items, the nodes and the totals.
        MostraInformacoes(false);
        MostraTotaisLivres(false);
        HabilitaCapacidade(false, clBtnFace);
        QueryPV.Close();
        TreeView1->clear();
        m_itens.clear();
        m_arvore.Limpa();
        m_totaisCarga = TotaisCarregamento();
    }
    mostraTotaisCarga();
    // The vehicle description is filled from the row; with no loading, a null code is passed.
    PreencheControles(QStringLiteral("select veides from vei where veicod=:0"),
                      temCarregamento ? DataSet->FieldByName(QStringLiteral("carveicod"))->Value() : QVariant(),
                      {EditVeiDes});
}

void TFormCar::QueryCarAfterEdit(TDataSet *DataSet)
{
    // Entering edit changes the tree's statement, so the tree is rebuilt for the same loading.
    MontaArvore(QString::number(DataSet->FieldByName(QStringLiteral("carcod"))->AsInteger()));
}

void TFormCar::QueryCarAfterCancel(TDataSet *DataSet)
{
    // The buttons follow the state the cancel left; then the tree and totals are rebuilt from the
    // row.
    DsCarStateChange(&DsCar);
    // The tree follows the row the cancel brought back.
    QueryCarAfterScroll(DataSet);
}

void TFormCar::QueryCarBeforeDelete(TDataSet *DataSet)
{
    // kv::ConfereExclusaoCarregamento runs before the row is deleted.
    kv::ConfereExclusaoCarregamento(DataSet);
}

void TFormCar::DsCarStateChange(TDataSource *)
{
    // The standard button states are set first. Excluir and Alterar are then narrowed to a stored
    // loading, in browse, that CarregamentoEditavel accepts.
    HabilitaBotoes(&DsCar, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    const int carregamento = CarregamentoAtual();
    const bool navegando = QueryCar.Active() && QueryCar.State() == dsBrowse && carregamento > 0;
    const bool editavel =
        navegando && CarregamentoEditavel(carregamento, QueryCar.FieldByName(QStringLiteral("carempparcod"))->AsInteger());
    tbExcluir->SetEnabled(editavel && PodeExcluir);
    tbAlterar->SetEnabled(editavel && PodeAlterar);
    // Invoicing is offered only while no loading is being edited.
    tbFaturarCarregamento->SetEnabled(!editando);
    GroupBox3->SetVisible(editando);
    // Entering or leaving edit clears the capacity boxes through HabilitaCapacidade.
    HabilitaCapacidade(editando, editando ? clWindow : clBtnFace);
    // The vehicle, driver and checker buttons are enabled only during editing, without changing
    // their colour.
    HabilitarControlesSemCor({bbVei, bbMot, bbConf}, editando);
}

// ------------------------------------------------------------------ other buttons

void TFormCar::tbAlterarClick(TObject *)
{
    // Only a shown loading with a code greater than 0 goes into edit; QueryCarAfterEdit then
    // rebuilds the tree.
    if (CarregamentoAtual() > 0)
        QueryCar.Edit();
}

void TFormCar::tbBuscarClick(TObject *)
{
    // Loadings with status "EX" never appear. Those with status "MP" appear only when the company
    // setting read here allows them.
    const bool mapeados = kv::ExcluiCarregamentoMapeado(CodigoEmpresa);
    // The company code is joined into the text, and the typed search is matched against carcod
    // read as text.
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carnum as Numero,cast(to_char(carcadhorario,'dd/mm/yyyy') as "
                       "varchar) as Cadastro,carsta, carobs as Observacao, pardes as motorista ,veides as veiculo "
                       "from car left join vei on veicod = carveicod left join par on carmotparcod = parcod where "
                       "carsta<>'EX' and carempparcod=")
        + QString::number(CodigoEmpresa) + QStringLiteral(" and cast(carcod as varchar(20)) like :0 ")
        + (mapeados ? QString() : QStringLiteral("and carsta<>'MP' ")) + QStringLiteral("order by carcod");
    Pesquisa(sql, &DsCar, nullptr, true);
}

void TFormCar::tbImprimirClick(TObject *)
{
    // Printing needs an open tree with rows.
    if (!QueryPV.Active() || QueryPV.IsEmpty())
        return;
    // The buttons stay disabled while the print runs. DsCarStateChange re-enables them on both the
    // error path and the normal path.
    for (TToolButton *b : {tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar, tbImprimir})
        b->SetEnabled(false);
    try {
        // For loading 15 of company 1 the parameters read "P_CARCOD=15&P_EMP=1".
        GerenciadorImpressao(QStringLiteral("MAPA_SEP_CAR"),
                             QStringLiteral("P_CARCOD=") + QString::number(CarregamentoAtual())
                                 + QStringLiteral("&P_EMP=") + QString::number(CodigoEmpresa));
    } catch (const EAbort &) {
        // The print manager without a layout for the map stops silently.
    } catch (const kv::BaseException &e) {
        DsCarStateChange(&DsCar);
        Mensagem(e.message(), 4);
        return;
    }
    DsCarStateChange(&DsCar);
}

void TFormCar::tbFaturarCarregamentoClick(TObject *)
{
    // Opens the invoicing screen by its registered name; this screen does not wait for it.
    kv::MostraTela(QStringLiteral("TFormFat"));
}

void TFormCar::tbExcluirClick(TObject *)
{
    // After a delete with its reason succeeds, the scroll handler runs again, so the tree and
    // totals follow the row now shown.
    if (kv::ExcluiCarregamentoComMotivo(this, &DsCar))
        QueryCarAfterScroll(&QueryCar);
}

void TFormCar::tbSairClick(TObject *)
{
    // FormClose then frees the form.
    Close();
}
