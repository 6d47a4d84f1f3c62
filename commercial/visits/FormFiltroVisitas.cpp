/*
 * Builds the filter screen shared by visit management and rescheduling, which a subclass finishes
 * by implementing Seleciona; the Selecionar button calls it. The constructor lays out the toolbar
 * and two tabs. The "Filtro" tab holds lookup edits, comparison combos and date ranges. The
 * "Visitas" tab holds a grid bound through DsVisitas to QVisitas, with a totals panel below it.
 * Filtro() reads every control back into a FiltroVisitas, and MostraTotais writes the counts.
 * Controls a screen may omit (CheckCliSemVisita, ComboOrdem, ComboCresc, ComboSit, EditVisita)
 * stay null, and Filtro falls back to fixed defaults for them.
 */
#include "commercial/visits/FormFiltroVisitas.h"

#include "core/EstadoBotoes.h"
#include "core/GanchosVisitas.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QAction>
#include <QMenu>


namespace kv {

namespace {

// Index order matters: Filtro passes the chosen index on as flagAnimais or flagValor, and
// ligaEntre treats index 2 ("Entre :") as the one that needs a second value.
const QStringList kComparacoes = {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                                  QStringLiteral("Entre :")};
// Index 1 is read by Filtro as descending, so the two entries must keep this order.
const QStringList kCresc = {QStringLiteral("Cresc."), QStringLiteral("Decre.")};

// The title is read as UTF-8 because captions carry accented letters; the name stays Latin-1,
// being plain ASCII.
TGroupBox *grupo(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura, int altura)
{
    auto *g = new TGroupBox(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetBounds(x, y, largura, altura);
    return g;
}

// Every plain edit gets the fixed height of 22; only position and width vary.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    return e;
}

// Places a caption at y 4 with a read-only 120-wide edit under it at y 22; the constructor steps x
// by 126 (4, 130, 256 … 886) so the eight totals sit side by side.
TEdit *total(QWidget *pai, const char *nome, const char *rotulo, int x)
{
    RotuloEm(pai, rotulo, x, 4);
    TEdit *e = edit(pai, nome, x, 22, 120);
    e->SetReadOnly(true);
    return e;
}

// The second value of a comparison and its "e" shown only for "Entre :".
void ligaEntre(TComboBox *flag, TEdit *segundo, TLabel *e)
{
    // The pointers are captured by copy, so the lambda stays valid after ligaEntre returns; it
    // runs once at once so the initial visibility matches the index already set (index 0 hides
    // both).
    auto mostra = [=] {
        segundo->setVisible(flag->ItemIndex() == 2);
        e->setVisible(flag->ItemIndex() == 2);
    };
    // Assigning OnChange replaces any handler the combo had, so a screen must not set its own
    // OnChange on these two combos afterwards.
    flag->OnChange = [mostra](TObject *) { mostra(); };
    mostra();
}

void soNumero(TEdit *e)
{
    // Replaces any earlier OnKeyPress; each key is passed to SoNumero, which may alter it in
    // place.
    e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
}

void valor(TEdit *e)
{
    // The edit's current text goes along with each key, so whether a key is kept can depend on
    // what is already typed.
    e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
}

} // namespace

// Only the code edit is returned. porCodigo fetches the description of a typed code and busca
// lists the rows matching a pattern, each taking its argument as :0.
TEdit *CodigoComSQL(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const QString &porCodigo,
                    const QString &busca)
{
    return CodigoComLookup(pai, nome, rotulo, x, y, ProvedorSQL(porCodigo, busca)).codigo;
}

// Controls are built in layout order, then the four date pickers are set together; `reagendamento`
// changes only the visit group and its default checkbox.
FormFiltroVisitas::FormFiltroVisitas(const QString &nome, const QString &titulo, bool reagendamento, QWidget *parent)
    : TForm(parent)
{
    SetName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(1100, 680);
    ToolBar1 = BarraPadrao(this, {}, 80, 36);
    tbselecionar = new TToolButton(ToolBar1, QStringLiteral("tbselecionar"), QStringLiteral("Selecionar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabVisitas = new TTabSheet(PageControl1, QStringLiteral("Visitas"));

    // Group "Cliente".
    GroupCliente = grupo(TabFiltro, "GroupCliente", "Cliente", 8, 8, 520, 600);
    QWidget *g = GroupCliente;
    EditLoc = CodigoComSQL(g, "EditLoc", "Localidade", 8, 20, QStringLiteral("select locdes from loc where loccod =:0"),
                     QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"));
    EditAV = CodigoComSQL(g, "EditAV", "Área de Venda", 8, 64,
                    QStringLiteral("select av_descricao as Descrição from area_venda where av_codigo =:0"),
                    QStringLiteral("select av_codigo as codigo,av_descricao as Descrição from area_venda where "
                                   "av_descricao like :0 order by Descrição"));
    // Shared by both representative lookups; each joins rca to par and leaves out parties whose
    // parsit is 'I'.
    const QString rcaCodigo = QStringLiteral("select pardes from par join rca on rcaparcod=:0 and parsit<>'I' and "
                                             "rcaparcod=parcod");
    const QString rcaBusca = QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on pardes like :0 "
                                            "and parsit<>'I' and rcaparcod=parcod order by pardes;");
    EditRCA = CodigoComSQL(g, "EditRCA", "Vendedor", 8, 108, rcaCodigo, rcaBusca);
    EditRCAExt = CodigoComSQL(g, "EditRCAExt", "Vendedor (Alternativo)", 8, 152, rcaCodigo, rcaBusca);
    RotuloEm(g, "UF", 8, 196);
    EditUF = edit(g, "EditUF", 8, 214, 40);
    // Accepts letters only and upper-cases each one as typed, so the UF edit always holds an
    // upper-case sigla.
    EditUF->OnKeyPress = [](TObject *, QChar &k) {
        SoLetras(k);
        k = k.toUpper();
    };
    // The municipality lookup is handed the UF edit itself rather than its text, so it can see
    // whatever UF holds when a search runs.
    EditMun = CodigoComLookup(g, "EditMun", "Município", 60, 196, ProvedorMunicipioUF(EditUF)).codigo;
    ComboEnd = ComboLista(g, "ComboEnd", {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")},
                          8, 244, 200);
    // Index 1 ("Endereço de Entrega") is what Filtro reports as enderecoEntrega; index 0 is the
    // registration address.
    ComboEnd->SetItemIndex(0);
    EditRA = CodigoComSQL(g, "EditRA", "Ramo de Atividade", 8, 272, QStringLiteral("select rades from ra where racod =:0"),
                    QStringLiteral("select racod,rades from ra where rades like :0 order by rades"));
    EditCGCod = CodigoComSQL(g, "EditCGCod", "Grupo", 8, 316,
                       QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0"),
                       QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                                      "order by cg_descricao"));
    EditCli = CodigoComSQL(g, "EditCli", "Cliente", 8, 360,
                     QStringLiteral("select pardes from par join cli on cliparcod=:0 and parsit<>'I' and "
                                    "cliparcod=parcod"),
                     QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on "
                                    "pardes like :0 and parsit<>'I' and cliparcod=parcod order by pardes;"));
    RotuloEm(g, "Qtde de Animais", 8, 410);
    // Starting at index 0 keeps the second animal count and its "e" hidden until "Entre :" is
    // picked.
    ComboFlagQtde = ComboLista(g, "ComboFlagQtde", kComparacoes, 8, 428, 140);
    ComboFlagQtde->SetItemIndex(0);
    EditQtdeAnimais = edit(g, "EditQtdeAnimais", 156, 428, 60);
    TLabel *eAnimais = RotuloEm(g, "e", 222, 432);
    EditQtdeAnimais2 = edit(g, "EditQtdeAnimais2", 236, 428, 60);
    ligaEntre(ComboFlagQtde, EditQtdeAnimais2, eAnimais);
    RotuloEm(g, "Limitar número de registros:", 8, 520);
    EditNumRegistros = edit(g, "EditNumRegistros", 200, 516, 60);
    // The animal counts and the record limit accept digits only, though Filtro still hands them on
    // as text.
    for (TEdit *e : {EditQtdeAnimais, EditQtdeAnimais2, EditNumRegistros})
        soNumero(e);

    // Group "Acumulado de Compras".
    QWidget *c = grupo(TabFiltro, "GroupCompras", "Acumulado de Compras", 540, 8, 540, 110);
    RotuloEm(c, "Data da última Compra", 8, 20);
    DtiUC = DataEm(c, "DtiUC", 8, 38);
    RotuloEm(c, "até", 130, 42);
    DtfUC = DataEm(c, "DtfUC", 156, 38);
    CheckQdataUC = CaixaEm(c, "CheckQdataUC", "Qualquer Data", 280, 40, 120);
    // Starts checked, so by default the purchase dates are handed on with qualquerDataCompra set.
    CheckQdataUC->SetChecked(true);
    RotuloEm(c, "Valor Acumulado", 8, 66);
    ComboFlagV = ComboLista(c, "ComboFlagV", kComparacoes, 8, 82, 140);
    ComboFlagV->SetItemIndex(0);
    Edit1 = edit(c, "Edit1", 156, 82, 90);
    TLabel *eValor = RotuloEm(c, "e", 252, 86);
    Edit2 = edit(c, "Edit2", 266, 82, 90);
    ligaEntre(ComboFlagV, Edit2, eValor);
    // Both amounts use the value key filter rather than the digits-only one, unlike the counts
    // above.
    valor(Edit1);
    valor(Edit2);

    // Group "Visita".
    QWidget *v = grupo(TabFiltro, "GroupVisita", "Visita", 540, 126, 540, 300);
    RotuloEm(v, "Período", 8, 20);
    // The chosen index reaches Filtro as `periodo`: 0 launch, 1 scheduling, 2 realisation date.
    ComboData = ComboLista(v, "ComboData",
                           {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Agendamento"),
                            QStringLiteral("Dt. Realização")},
                           8, 38, 130);
    ComboData->SetItemIndex(0);
    DtiV = DataEm(v, "DtiV", 146, 38);
    DtfV = DataEm(v, "DtfV", 270, 38);
    CheckQdataVisita = CaixaEm(v, "CheckQdataVisita", "Qualquer Data", 394, 40, 120);
    // Rescheduling starts with this box unchecked, management with it checked.
    CheckQdataVisita->SetChecked(!reagendamento);
    // Situation and realised-visit count exist only in management; in rescheduling they stay null
    // and Filtro substitutes situation 2 and an empty count.
    if (!reagendamento) {
        RotuloEm(v, "Situação", 8, 70);
        ComboSit = ComboLista(v, "ComboSit",
                              {QStringLiteral("Pendentes"), QStringLiteral("Realizadas"), QStringLiteral("Todas")}, 8,
                              88, 130);
        // Index 2 ("Todas") is the same value Filtro uses when the combo is absent, so both
        // screens default alike.
        ComboSit->SetItemIndex(2);
        RotuloEm(v, "Qtde de Visitas Realizadas", 300, 70);
        EditVisita = edit(v, "EditVisita", 300, 88, 60);
        soNumero(EditVisita);
    }
    RotuloEm(v, "Tipo", 146, 70);
    ComboTipo = ComboLista(v, "ComboTipo",
                           {QStringLiteral("Todos"), QStringLiteral("Normal"), QStringLiteral("Retorno"),
                            QStringLiteral("Pós Venda")},
                           146, 88, 140);
    ComboTipo->SetItemIndex(0);
    // The rescheduling looks up representatives only; the management
    // representatives and employees.
    if (reagendamento)
        EditVend = CodigoComSQL(v, "EditVend", "Vendedor", 8, 120,
                          QStringLiteral("select pardes from rca join par on parcod =:0 and rcaparcod=parcod and "
                                         "parsit<>'I'"),
                          QStringLiteral("select parcod as Codigo,pardes as Nome from rca join par on pardes like :0 "
                                         "and rcaparcod=parcod and parsit<>'I' order by Nome"));
    else
        EditVend = CodigoComSQL(v, "EditVend", "Vendedor", 8, 120,
                          QStringLiteral("select pardes from (select distinct rcaparcod from (select rcaparcod from "
                                         "rca union select funparcod from fun) as a) as f join par on parcod =:0 and "
                                         "rcaparcod=parcod and parsit<>'I'"),
                          QStringLiteral("select parcod as Codigo,pardes as Nome from (select distinct rcaparcod from "
                                         "(select rcaparcod from rca union select funparcod from fun) as a) as f join "
                                         "par on pardes like :0 and rcaparcod=parcod and parsit<>'I' order by Nome"));
    // The order list comes from ItensOrdemVisitas; index 5 of it is the starting choice, with
    // direction ascending (kCresc index 0).
    RotuloEm(v, "Ordenar", 8, 170);
    ComboOrdemV = ComboLista(v, "ComboOrdemV", ItensOrdemVisitas(), 8, 188, 200);
    ComboOrdemV->SetItemIndex(5);
    ComboCrescV = ComboLista(v, "ComboCrescV", kCresc, 216, 188, 80);
    ComboCrescV->SetItemIndex(0);

    // The time is read once from the server, not the workstation, and given to all four pickers.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DtiUC, DtfUC, DtiV, DtfV})
        d->SetDateTime(agora);

    // Tab "Visitas".
    QVisitas.SetName(QStringLiteral("QVisitas"));
    QVisitas.SetDatabase(vuzov);
    // Grid, data source and query form a chain: DBGrid9 shows DsVisitas, which reads QVisitas.
    DsVisitas.SetDataSet(&QVisitas);
    PanelTotais = new TPanel(TabVisitas);
    PanelTotais->SetName(QStringLiteral("PanelTotais"));
    PanelTotais->SetHeight(52);
    // The panel is docked at the bottom; the grid, aligned to client, fills whatever space the
    // panel leaves.
    PanelTotais->SetAlign(alBottom);
    EditTotVisitas = total(PanelTotais, "EditTotVisitas", "Visitas Selecionadas", 4);
    EditTotPendentes = total(PanelTotais, "EditTotPendentes", "Visitas Pendentes", 130);
    EditTotRealizadas = total(PanelTotais, "EditTotRealizadas", "Visitas realizadas", 256);
    EditTotClientes = total(PanelTotais, "EditTotClientes", "Clientes Selecionados", 382);
    EditTotProspects = total(PanelTotais, "EditTotProspects", "Prospects", 508);
    EditTotCompraram = total(PanelTotais, "EditTotCompraram", "Clientes que compraram", 634);
    EditTotPedidos = total(PanelTotais, "EditTotPedidos", "Pedidos de venda", 760);
    EditTotValor = total(PanelTotais, "EditTotValor", "Valor dos Pedidos", 886);
    DBGrid9 = new TDBGrid(TabVisitas);
    DBGrid9->SetName(QStringLiteral("DBGrid9"));
    DBGrid9->SetAlign(alClient);
    DBGrid9->SetDataSource(&DsVisitas);

    // The popup: no menu on a row without a visit; its second item names what
    // the customer's kind would call for and has no action.
    auto *visualizar = new QAction(QStringLiteral("Visualizar"), DBGrid9);
    auto *segundo = new QAction(QStringLiteral("Lista Marrom"), DBGrid9);
    DBGrid9->addAction(visualizar);
    DBGrid9->addAction(segundo);
    // A custom policy lets the lambda decide per row whether a menu appears at all, instead of
    // always showing the grid's actions.
    DBGrid9->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(DBGrid9, &QWidget::customContextMenuRequested, DBGrid9, [this, segundo](const QPoint &p) {
        // Active is tested first so a closed query is never read; an empty result or a code below
        // 1 also shows no menu.
        if (!QVisitas.Active() || QVisitas.IsEmpty()
            || QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger() < 1)
            return;
        // Only a tipocli of exactly "Ativo" gives "Lista Marrom"; any other value, empty included,
        // gives "Expurgar".
        segundo->setText(QVisitas.FieldByName(QStringLiteral("tipocli"))->AsString() == QLatin1String("Ativo")
                             ? QStringLiteral("Lista Marrom")
                             : QStringLiteral("Expurgar"));
        // Shows both of the grid's actions at the click point mapped to screen coordinates.
        QMenu::exec(DBGrid9->actions(), DBGrid9->mapToGlobal(p));
    });
    // The action goes through Visualizar1Click, which makes its own checks on the current row
    // rather than trusting the popup's.
    QObject::connect(visualizar, &QAction::triggered, DBGrid9, [this] { Visualizar1Click(); });
    tbselecionar->OnClick = [this](TObject *) { Seleciona(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [this](TObject *, QChar &k) { TeclaPressionada(this, k); };
    // QVisitas is closed before FechaForm runs, and caFree makes the close free the form.
    OnClose = [this](TObject *, TCloseAction &a) {
        QVisitas.Close();
        FechaForm(this, nullptr);
        a = caFree;
    };
    // The form always opens on the filter tab, since the grid has no rows until Seleciona runs.
    PageControl1->SetActivePage(TabFiltro);
}

void FormFiltroVisitas::Visualizar1Click()
{
    // Same guard as the popup: nothing happens on a closed or empty query.
    if (!QVisitas.Active() || QVisitas.IsEmpty())
        return;
    const int visita = QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger();
    if (visita >= 1)
        ComAviso([visita] { MostraVisita(visita, QLatin1Char('G')); });
}

void FormFiltroVisitas::ColunasVisitas()
{
    // Twenty-four columns are appended in this order after any the screen added first; each field
    // name must match a column QVisitas returns, and titles are UTF-8 for their accents.
    const struct {
        const char *campo, *titulo;
    } colunas[] = {{"visitas_cod", "Código"},
                   {"visitas_data_agendamento", "Dt. Agendamento"},
                   {"visitas_nat", "Natureza"},
                   {"tipo", "Tipo"},
                   {"cliparcod", "Cliente"},
                   {"razao", "Razão"},
                   {"tipocli", "Ativo/Prospect"},
                   {"vt", "Acumulado de compras"},
                   {"cli_cabecas_gado", "Qtde. de Animais"},
                   {"cliducomp", "Data últ. Compra"},
                   {"qtdev", "Qtde Visitas"},
                   {"dtultvisita", "Dt. últ. Visita"},
                   {"ramo", "Ramo de Atividade"},
                   {"diasatraso", "Dias de Atraso"},
                   {"mundes", "Município"},
                   {"munufsigla", "UF"},
                   {"locdes", "Localidade"},
                   {"visitas_dlan", "Dt. Lançamento"},
                   {"vendedorlancou", "Vendedor Lançou"},
                   {"visitas_cod_pedido", "Pedido"},
                   {"pvvt", "Valor"},
                   {"pvsta", "Status"},
                   {"visitas_data_realizacao", "Dt. Realização"},
                   {"vendedorrealizou", "Vendedor Realizou"}};
    for (const auto &c : colunas)
        DBGrid9->AddColumn(QString::fromLatin1(c.campo))->Title()->SetCaption(QString::fromUtf8(c.titulo));
}

FiltroVisitas FormFiltroVisitas::Filtro() const
{
    // Each edit goes over as typed text; limits, counts and amounts are not parsed here.
    FiltroVisitas f;
    f.localidade = EditLoc->Text();
    f.areaVenda = EditAV->Text();
    f.vendedorCliente = EditRCA->Text();
    f.vendedorAlternativo = EditRCAExt->Text();
    f.uf = SiglaDigitada(EditUF);
    f.municipio = EditMun->Text();
    f.ramo = EditRA->Text();
    f.grupo = EditCGCod->Text();
    f.cliente = EditCli->Text();
    f.enderecoEntrega = ComboEnd->ItemIndex() == 1;
    // False when the screen never created this checkbox.
    f.semVisitaAberta = CheckCliSemVisita && CheckCliSemVisita->Checked();
    f.flagAnimais = ComboFlagQtde->ItemIndex();
    f.animais1 = EditQtdeAnimais->Text();
    f.animais2 = EditQtdeAnimais2->Text();
    // ComboCresc is read only when ComboOrdem exists, so a screen adding one must add both.
    if (ComboOrdem) {
        f.ordemClientes = ComboOrdem->ItemIndex();
        f.clientesDecrescente = ComboCresc->ItemIndex() == 1;
    }
    f.limite = EditNumRegistros->Text();
    f.qualquerDataCompra = CheckQdataUC->Checked();
    f.compraDe = DtiUC->Date();
    f.compraAte = DtfUC->Date();
    f.flagValor = ComboFlagV->ItemIndex();
    f.valor1 = Edit1->Text();
    f.valor2 = Edit2->Text();
    f.periodo = ComboData->ItemIndex();
    f.qualquerDataVisita = CheckQdataVisita->Checked();
    f.visitaDe = DtiV->Date();
    f.visitaAte = DtfV->Date();
    // Falls back to 2 ("Todas") and an empty count when the screen built no situation combo or
    // count edit.
    f.situacao = ComboSit ? ComboSit->ItemIndex() : 2;
    f.tipo = ComboTipo->ItemIndex();
    f.visitasRealizadas = EditVisita ? EditVisita->Text() : QString();
    f.vendedorVisita = EditVend->Text();
    f.ordemVisitas = ComboOrdemV->ItemIndex();
    f.visitasDecrescente = ComboCrescV->ItemIndex() == 1;
    return f;
}

void FormFiltroVisitas::MostraTotais(const TotaisVisitas &t)
{
    // The seven counts are paired with their edits so one loop formats them all.
    const std::pair<TEdit *, int> contagens[] = {{EditTotVisitas, t.visitas},     {EditTotPendentes, t.pendentes},
                                                 {EditTotRealizadas, t.realizadas}, {EditTotClientes, t.clientes},
                                                 {EditTotProspects, t.prospects},   {EditTotCompraram, t.compraram},
                                                 {EditTotPedidos, t.pedidos}};
    for (const auto &[e, n] : contagens)
        e->SetText(Decimal(n).format(u"#,##0"));
    // Only the order value carries a currency prefix, formatted by toBr with two decimals.
    EditTotValor->SetText(QStringLiteral("R$ ") + t.valorPedidos.toBr(2));
}

} // namespace kv
