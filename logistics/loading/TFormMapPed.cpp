/*
 * Runs the separation-by-order screen. One tab lists orders not yet mapped; the other lists mapped
 * orders, filtered by date. Each list has its own query with cached updates, so row marks set by
 * double-click or by the first column's title stay local. Printing from the first tab maps the
 * marked orders on the server and prints only those it mapped, while printing from the second tab
 * reprints the marked ones. Returning sends marked mapped orders back to their earlier status, and
 * each of these actions reloads the active tab's list through tbSelecionarClick.
 */
#include "logistics/loading/TFormMapPed.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/SeparacaoPorPedido.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TFormInfoPedidoCorte.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormMapPed *FormMapPed = nullptr;

namespace {

// Both tabs use this same column layout. Column 0 is the mark column, and a click on its title
// marks every row in GradeTitleClick.
TDBGrid *gradePedidos(QWidget *pai, const char *nome, TDataSource &fonte)
{
    TDBGrid *g = kv::GradeLista(pai, nome, fonte, alClient, 0);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    kv::AdicionaColunas(g, {{"check", " ", 19},
                            {"pvdtlan", "Dt.Lan", 94},
                            {"pvcod", "Pedido", 59},
                            {"pvvltotalate", "Vl.Total", 75},
                            {"plpgdes", "Pl.Pg", 145},
                            {"clicod", "Cód.Cliente", 64},
                            {"clides", "Cliente", 186},
                            {"locdes", "Localidade", 180},
                            {"rotades", "Rota", 147},
                            {"vendes", "Vendedor", 119}});
    return g;
}

} // namespace

TFormMapPed::TFormMapPed(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormMapPed"));
    SetCaption(QStringLiteral("Separação por Pedido"));
    SetKeyPreview(true);
    resize(1000, 600);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("SEPARAÇÃO POR PEDIDO [v21.07.12.01]"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecio&nar"),
                                   QStringLiteral("Seleciona Pedidos"));
    tbDevolver = new TToolButton(ToolBar1, QStringLiteral("tbDevolver"), QStringLiteral("Devolver"));
    ToolBar1->AddSeparator();
    tbImprMapa = new TToolButton(ToolBar1, QStringLiteral("tbImprMapa"), QStringLiteral("&Impr.Mapa"),
                                 QStringLiteral("Imprimir Mapa de Separação por Pedido"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));
    // Returning and printing stay disabled until tbSelecionarClick finds rows.
    tbDevolver->SetEnabled(false);
    tbImprMapa->SetEnabled(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabNaoMapeados = new TTabSheet(PageControl1, QStringLiteral("Pedidos não Mapeados"));
    TabMapeados = new TTabSheet(PageControl1, QStringLiteral("Pedidos Mapeados"));
    // The date filter sits on the mapped tab, and tbSelecionarClick uses it only there.
    GroupBoxFiltro = new TGroupBox(TabMapeados, QStringLiteral("Filtro"));
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    GroupBoxFiltro->SetAlign(alTop);
    GroupBoxFiltro->SetHeight(56);
    auto *data = new TGroupBox(GroupBoxFiltro, QStringLiteral("Data"));
    data->SetName(QStringLiteral("GroupBoxData"));
    data->SetBounds(8, 14, 380, 38);
    DtIni = new TDateTimePicker(data);
    DtIni->SetName(QStringLiteral("DtIni"));
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtIni->SetBounds(8, 12, 100, 22);
    DtFim = new TDateTimePicker(data);
    DtFim->SetName(QStringLiteral("DtFim"));
    DtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFim->SetBounds(116, 12, 100, 22);
    CheckQualquerData = new TCheckBox(data, QStringLiteral("Qualquer Data"));
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    CheckQualquerData->SetBounds(226, 13, 120, 20);

    // The marks live only in the lists' cache.
    for (auto [q, ds, nome] : {std::tuple{&QPedidos, &DsPedidos, "QPedidos"}, {&QMapeados, &DsMapeados, "QMapeados"}}) {
        kv::PreparaLista(*q, *ds, nome);
        q->SetCachedUpdates(true);
    }
    DBGridPedidos = gradePedidos(TabNaoMapeados, "DBGridPedidos", DsPedidos);
    DBGridMapeados = gradePedidos(TabMapeados, "DBGridMapeados", DsMapeados);
    for (TDBGrid *g : {DBGridPedidos, DBGridMapeados}) {
        // Each grid's handlers receive the grid itself, so one handler serves both lists.
        g->OnDblClick = [this, g](TObject *) { GradeDblClick(g); };
        g->OnTitleClick = [this, g](TColumn *c) { GradeTitleClick(g, c); };
    }

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbImprMapa->OnClick = [this](TObject *s) { tbImprMapaClick(s); };
    tbDevolver->OnClick = [this](TObject *s) { tbDevolverClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormMapPed::~TFormMapPed()
{
    if (FormMapPed == this)
        FormMapPed = nullptr;
}

void TFormMapPed::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    PageControl1->SetActivePageIndex(0);
    // Both dates start at the database server's current date, not the workstation's clock.
    const QDate hoje = RetornaValor(QStringLiteral("select cast(now() as date)")).toDate();
    DtIni->SetDate(hoje);
    DtFim->SetDate(hoje);
    // The first tab is active at this point, so this loads the unmapped list.
    tbSelecionarClick(tbSelecionar);
}

void TFormMapPed::FormClose(TObject *Sender, TCloseAction &Action)
{
    QPedidos.Close();
    QMapeados.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormMapPed::tbSelecionarClick(TObject *)
{
    // When MapaPorPedidoAtivo is false for the company, nothing is loaded and the buttons keep
    // their state.
    if (!kv::MapaPorPedidoAtivo(CodigoEmpresa))
        return;
    const bool mapeados = PageControl1->ActivePageIndex() == 1;
    TQuery &q = mapeados ? QMapeados : QPedidos;
    q.Close();
    // The SQL depends on the tab and on the any-date box. The date bounds are bound as ISO texts
    // only when the mapped list is filtered by date; in every other case only the company is
    // bound.
    q.SQL.SetText(kv::SqlPedidosSeparacao(mapeados, CheckQualquerData->Checked()));
    q.Params[0].SetAsInteger(CodigoEmpresa);
    if (mapeados && !CheckQualquerData->Checked()) {
        q.Params[1].SetValue(DtIni->Date().toString(Qt::ISODate));
        q.Params[2].SetValue(DtFim->Date().toString(Qt::ISODate));
    }
    AbreTabela(&q);
    kv::FormataValores(q);
    (mapeados ? DBGridMapeados : DBGridPedidos)->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    // Printing follows whichever list was loaded, but returning follows only the mapped list, so
    // loading the first tab leaves it as it was.
    tbImprMapa->SetEnabled(!q.IsEmpty());
    if (mapeados)
        tbDevolver->SetEnabled(!q.IsEmpty());
}

QList<int> TFormMapPed::marcados(TDataSet &lista)
{
    // When no order is marked this throws, which stops the calling action before any change on the
    // server.
    const QList<int> pedidos = kv::CodigosMarcados(&lista, QStringLiteral("pvcod"));
    if (pedidos.isEmpty())
        throw Exception(QStringLiteral("Selecione o(s) Pedido(s)."));
    return pedidos;
}

void TFormMapPed::tbImprMapaClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja emitir o mapa de separação do(s) pedido(s) "
                                "selecionado(s)?"),
                 16)
        != 6)
        return;
    try {
        // From the first tab, ContinuaComCortes can still stop the marked orders. MapeiaPedidos
        // returns only the orders it mapped, and both the count shown and the print cover just
        // those: for example, 5 marked with 2 already moved gives 3 shown and 3 printed.
        if (PageControl1->ActivePageIndex() == 0) {
            const QList<int> pedidos = marcados(QPedidos);
            if (!kv::ContinuaComCortes(pedidos))
                return;
            // Orders another workstation moved meanwhile are neither mapped
            // nor printed again.
            const QList<int> mapeados = kv::MapeiaPedidos(CodigoEmpresa, pedidos);
            Mensagem(QStringLiteral("Número de pedidos mapeados: ") + QString::number(mapeados.size()), 8);
            if (!mapeados.isEmpty())
                GerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"),
                                     QStringLiteral("P_PVCOD=") + kv::ListaPedidos(mapeados));
        } else {
            // The second tab reprints every marked order without mapping it again.
            const QList<int> pedidos = marcados(QMapeados);
            Mensagem(QStringLiteral("Número de pedidos impressos: ") + QString::number(pedidos.size()), 8);
            GerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"), QStringLiteral("P_PVCOD=") + kv::ListaPedidos(pedidos));
        }
        // The active list is reloaded after either branch.
        tbSelecionarClick(tbSelecionar);
    } catch (const kv::BaseException &e) {
        // The silent abort of a missing layout shows too: the user learns
        // that nothing was printed.
        Mensagem(e.message(), 4);
    }
}

void TFormMapPed::tbDevolverClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja devolver os pedidos selecionados para o STATUS anterior?"), 16)
        != 6)
        return;
    // An empty selection throws from marcados, and since nothing here catches it, the handler ends
    // before anything is returned. The list is reloaded only after DevolvePedidos completes.
    kv::DevolvePedidos(CodigoEmpresa, marcados(QMapeados), this);
    tbSelecionarClick(tbSelecionar);
}

void TFormMapPed::GradeDblClick(TDBGrid *grade)
{
    // Toggles the mark on the current row of the list behind the clicked grid.
    kv::AlternaMarca(grade == DBGridPedidos ? &QPedidos : &QMapeados);
}

void TFormMapPed::GradeTitleClick(TDBGrid *grade, TColumn *Column)
{
    TQuery &lista = grade == DBGridPedidos ? QPedidos : QMapeados;
    // The mark column's title marks every row behind a wait dialog, which is closed on both
    // success and failure.
    if (Column == grade->Columns(0)) {
        Aguarde(2);
        try {
            kv::MarcaTodas(&lista, Column);
        } catch (...) {
            FechaAguarde();
            throw;
        }
        FechaAguarde();
        return;
    }
    // Any other title searches the list by that column, provided the list is open and has the
    // field.
    if (lista.Active() && lista.FindField(Column->FieldName()))
        kv::BuscaDocumentoNaColuna(&lista, Column->FieldName(), Column->Title()->Caption());
}
