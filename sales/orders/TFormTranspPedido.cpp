/*
 * Builds the order-transport screen: a filter panel, a toolbar and a grid bound to QPv, whose
 * cached changes are written back through USPv's ModifySQL. Select reads the panel into a filter,
 * hands it to kv::PreparaTransportePedido and opens QPv. Alter switches to editing mode, where
 * only the carrier, freight and delivery date columns can be changed, and Save applies the cached
 * changes inside a transaction. modo keeps m_editando, the buttons and the column read-only flags
 * in step. Escape in editing mode throws the pending changes away, and rows can never be inserted
 * or deleted.
 */
#include "sales/orders/TFormTranspPedido.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookupGrid.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/TransportePedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QListWidget>

TFormTranspPedido *FormTranspPedido = nullptr;

namespace {

// Active partners registered as suppliers of type 'TR'.
const char *const transportadoraPorCodigo =
    "select pardes from forn join par on forparcod = parcod and parsit='A' and fortforcod = 'TR' and parcod = :0";
// Search query for the carrier lookup: code and name of the active 'TR' suppliers whose name
// matches :0, ordered by name.
const char *const buscaTransportadora =
    "select forparcod as Codigo,pardes as Descricao from forn join par on forparcod = parcod and parsit='A' and "
    "fortforcod = 'TR' and pardes like :0 order by pardes";

// The columns the user may change, in editing mode only.
const char *const colunasEditaveis[] = {"pvtranspparcod", "pvvlfreteentrega", "pvdtentrega"};

// True only when campo equals one of the three names exactly, case included; modo uses it to
// decide which columns become writable and which get the edit colours.
bool editavel(const QString &campo)
{
    for (const char *c : colunasEditaveis)
        if (campo == QLatin1String(c))
            return true;
    return false;
}

} // namespace

TFormTranspPedido::TFormTranspPedido(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTranspPedido"));
    SetCaption(QStringLiteral("Transporte de Pedidos"));
    SetKeyPreview(true);
    resize(980, 600);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("TRANSPORTE DE PEDIDO[v17.05.18.02]"));
    // BarraPadrao fills tbBuscar and the other button pointers through their addresses, so they
    // are usable on the lines below.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbBuscar, "tbBuscar"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {nullptr, ""},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               70, 40);
    tbBuscar->SetCaption(QStringLiteral("&Selecionar"));

    PanelFiltros = new TPanel(this);
    PanelFiltros->SetName(QStringLiteral("PanelFiltros"));
    PanelFiltros->SetAlign(alTop);
    PanelFiltros->SetHeight(150);
    kv::RotuloEm(PanelFiltros, QStringLiteral("Período"), 8, 11, 110);
    // The order of the items matters: tbBuscarClick reads index 1 as filtering by delivery date
    // and any other index as filtering by entry date.
    ComboData = kv::ComboLista(PanelFiltros, "ComboData",
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Entrega")}, 120, 8, 120);
    Dti = new TDateTimePicker(PanelFiltros);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Dti->SetBounds(246, 8, 100, 22);
    Dtf = new TDateTimePicker(PanelFiltros);
    Dtf->SetName(QStringLiteral("Dtf"));
    Dtf->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Dtf->SetBounds(352, 8, 100, 22);
    cbQualquerData = new TCheckBox(PanelFiltros, QStringLiteral("Qualquer Data"));
    cbQualquerData->SetName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetBounds(460, 8, 120, 22);
    // Carrier filter made of a code edit, a search button and a description edit, fed by the two
    // queries above; tbBuscarClick reads its code.
    const kv::FiltroCodigo transp =
        kv::CriaFiltroCodigo(PanelFiltros, QStringLiteral("Transp"), QStringLiteral("Transportadora"), 38,
                             kv::ProvedorFixo(QString::fromLatin1(transportadoraPorCodigo),
                                              QString::fromLatin1(buscaTransportadora)),
                             false);
    EditTransp = transp.codigo;
    bbTransp = transp.botao;
    EditTranspDes = transp.descricao;
    kv::RotuloEm(PanelFiltros, QStringLiteral("Dt. Entrega"), 8, 71, 110);
    // tbBuscarClick casts the index, clamped to 0..2, to FiltroTransportePedido::Entrega, so the
    // item order must follow that enum.
    cbDtEntrega = kv::ComboLista(PanelFiltros, "cbDtEntrega",
                                 {QStringLiteral("Todos"), QStringLiteral("Informada"), QStringLiteral("Não Informada")},
                                 120, 68, 120);
    kv::RotuloEm(PanelFiltros, QStringLiteral("Status"), 600, 4, 100);
    CheckListBox4 = new QListWidget(PanelFiltros);
    CheckListBox4->setObjectName(QStringLiteral("CheckListBox4"));
    CheckListBox4->setGeometry(600, 20, 200, 100);
    // Each item's text is handed to kv::CodigoStatusTransporte when searching, so editing a text
    // changes what is filtered. The last item is left alone by cbMarcarDesmarcarClick.
    for (const char *item : {"AP  - Aceito Pendente ", "AA  - Aceito Aprovado", "MP - Mapeado", "MT - Montado",
                             "FT  - Faturado"}) {
        auto *linha = new QListWidgetItem(QString::fromUtf8(item), CheckListBox4);
        linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
        linha->setCheckState(Qt::Unchecked);
    }
    cbMarcarDesmarcar = new TCheckBox(PanelFiltros, QStringLiteral("Marcar/Desmarcar"));
    cbMarcarDesmarcar->SetName(QStringLiteral("cbMarcarDesmarcar"));
    cbMarcarDesmarcar->SetBounds(600, 124, 150, 22);

    QPv.SetName(QStringLiteral("QPv"));
    QPv.SetDatabase(vuzov);
    // With cached updates, grid edits stay in QPv until tbGravarClick applies them. USPv writes
    // only the three editable columns, keyed by the old order code and company.
    QPv.SetCachedUpdates(true);
    QPv.SetUpdateObject(&USPv);
    USPv.ModifySQL.SetText(QStringLiteral(
        "update pv set pvtranspparcod = :pvtranspparcod, pvvlfreteentrega = :pvvlfreteentrega, pvdtentrega = "
        ":pvdtentrega where pvcod = :OLD_pvcod and pvempparcod = :OLD_pvempparcod"));
    DsPv.SetDataSet(&QPv);

    DBGridPedidos = new TDBGrid(this);
    DBGridPedidos->SetName(QStringLiteral("DBGridPedidos"));
    DBGridPedidos->SetAlign(alClient);
    DBGridPedidos->SetDataSource(&DsPv);
    // Column order matters: AfterOpen takes Columns(8), which is pvtranspparcod, for the carrier
    // lookup.
    kv::AdicionaColunas(DBGridPedidos, {{"pvcod", "Código", 60},
                                        {"pvcliparcod", "Cód. Cliente", 70},
                                        {"par_cli_pardes", "Cliente", 200},
                                        {"locdes", "Localidade", 120},
                                        {"pvvltotal", "Vl Total", 80},
                                        {"pesobruto", "Peso Bruto", 80},
                                        {"tccod", "Cód. Cob.", 60},
                                        {"tcdes", "Cobrança", 100},
                                        {"pvtranspparcod", "Cód. Transp.", 70},
                                        {"par_transp_pardes", "Transportadora", 180},
                                        {"pvvlfreteentrega", "Vl. Frete", 80},
                                        {"pvdtentrega", "Dt. Entrega", 80},
                                        {"opnfcod", "Cód. Operação", 80},
                                        {"opnftopnfcod", "Tipo Operação", 80},
                                        {"pvcadhorario", "Dt. Lanc.", 120}});
    // The lookup helper works on this grid and is owned by the form; the carrier column is added
    // to it when the list is first opened.
    m_lookupGrade = std::make_unique<TCriadorLookupGrid>(DBGridPedidos);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    // Same help context as F1 in FormKeyDown.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(92); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    cbMarcarDesmarcar->OnClick = [this](TObject *s) { cbMarcarDesmarcarClick(s); };
    // The list is the orders': none is added or removed here.
    QPv.BeforeInsert = [](TDataSet *) { Abort(); };
    QPv.BeforeDelete = [](TDataSet *) { Abort(); };
    QPv.AfterOpen = [this](TDataSet *d) {
        // Runs on every open: amounts show with two decimals and the delivery date is typed
        // through a day/month/two-digit-year mask.
        for (const char *c : {"pvvltotal", "pesobruto", "pesoliq", "pvvlfreteentrega"})
            d->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        d->FieldByName(QStringLiteral("pvdtentrega"))->SetEditMask(QStringLiteral("!99/99/00;1;_"));
        // The carrier typed in the grid fills its name; the fields exist
        // once the list was opened.
        if (!m_colunaTransportadora) {
            // The flag is set before adding, so later reopenings do not add the carrier column a
            // second time.
            m_colunaTransportadora = true;
            m_lookupGrade->AdicionarColuna(
                DBGridPedidos->Columns(8),
                [](QObject *, int, quint8 tipo, QString &sql) {
                    // Kind 1 asks for the by-code query and kind 2 for the search query; any other
                    // kind leaves sql as it was.
                    if (tipo == 1)
                        sql = QString::fromLatin1(transportadoraPorCodigo);
                    else if (tipo == 2)
                        sql = QString::fromLatin1(buscaTransportadora);
                },
                {d->FieldByName(QStringLiteral("par_transp_pardes"))});
        }
    };

    // Checked at start, which ticks every status but the invoiced one.
    cbMarcarDesmarcar->SetChecked(true);
    // QPv is still closed here, so Alter starts disabled and every column read-only.
    modo(false);
}

TFormTranspPedido::~TFormTranspPedido()
{
    // The grid is a child widget and is destroyed after the member DsPv, so it is detached first
    // to keep it from pointing at a destroyed data source.
    DBGridPedidos->SetDataSource(nullptr);
}

void TFormTranspPedido::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    // Both ends of the period start at the server's current date.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormTranspPedido::FormClose(TObject *, TCloseAction &Action)
{
    FechaForm(this, &QPv);
    // The form is freed once it closes.
    Action = caFree;
}

void TFormTranspPedido::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Outside editing, Escape closes the form. In editing mode it asks first: on yes, the pending
    // changes are dropped and browsing resumes; on no, editing continues unchanged.
    if (Key == VK_ESCAPE) {
        if (!m_editando) {
            Close();
        } else if (Mensagem(QStringLiteral("Tem certeza que deseja desistir da operação?"), 16) == mrYes) {
            QPv.Cancel();
            // The row being edited is cancelled first, then every cached change not yet applied is
            // discarded.
            QPv.CancelUpdates();
            modo(false);
        }
    } else if (Key == VK_F1) {
        Application().HelpContext(92);
    }
}

void TFormTranspPedido::tbBuscarClick(TObject *)
{
    kv::FiltroTransportePedido filtro;
    filtro.porEntrega = ComboData->ItemIndex() == 1;
    filtro.qualquerData = cbQualquerData->Checked();
    filtro.inicio = Dti->Date();
    filtro.fim = Dtf->Date();
    // A code that is no whole number is refused, its field focused, never
    // taken as "any".
    try {
        // An empty field gives no value and is sent as 0.
        filtro.transportadora = kv::InteiroDoControle(EditTransp, QStringLiteral("Transportadora")).value_or(0);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    filtro.entrega = kv::FiltroTransportePedido::Entrega(qBound(0, cbDtEntrega->ItemIndex(), 2));
    // Only checked statuses go into the filter; with none checked, filtro.status stays empty.
    for (int i = 0; i < CheckListBox4->count(); ++i)
        if (CheckListBox4->item(i)->checkState() == Qt::Checked)
            filtro.status << kv::CodigoStatusTransporte(CheckListBox4->item(i)->text());
    kv::PreparaTransportePedido(QPv, filtro);
    QPv.Open();
    // Called after opening because Alter's state depends on QPv being active and not empty.
    modo(false);
}

void TFormTranspPedido::tbAlterarClick(TObject *)
{
    // There is nothing to edit while the list is closed or empty.
    if (QPv.Active() && !QPv.IsEmpty())
        modo(true);
}

void TFormTranspPedido::tbGravarClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar as alterações realizadas?"), 16) != mrYes)
        return;
    // Posts a row still being edited so it is part of the cached changes applied below.
    QPv.CheckBrowseMode();
    TControleTransacao::IniciarTransacao(this);
    try {
        QPv.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        MostrarExcecao(this, e);
        return;
    }
    // The cached changes are marked as applied only after the transaction was confirmed.
    QPv.CommitUpdates();
    Mensagem(QStringLiteral("Alterações gravadas com sucesso"), 8);
    modo(false);
}

void TFormTranspPedido::cbMarcarDesmarcarClick(TObject *)
{
    // Every status but the invoiced one follows the box.
    for (int i = 0; i < CheckListBox4->count() - 1; ++i)
        CheckListBox4->item(i)->setCheckState(cbMarcarDesmarcar->Checked() ? Qt::Checked : Qt::Unchecked);
}

void TFormTranspPedido::modo(bool editando)
{
    m_editando = editando;
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    // Alter is offered only while browsing a list that has rows.
    tbAlterar->SetEnabled(!editando && QPv.Active() && !QPv.IsEmpty());
    tbGravar->SetEnabled(editando);
    DBGridPedidos->SetReadOnly(!editando);
    // Editable columns are writable only in editing mode and turn white; while browsing they get
    // the info background. All other columns keep their colour and stay read-only.
    for (int i = 0; i < DBGridPedidos->ColumnCount(); ++i) {
        TColumn *c = DBGridPedidos->Columns(i);
        const bool coluna = editavel(c->FieldName());
        c->SetReadOnly(!(editando && coluna));
        if (coluna)
            c->SetColor(editando ? clWhite : clInfoBk);
    }
}
