/*
 * Loads one order and lets the user type, line by line, the quantity actually loaded. QueryPV
 * holds the order, found by the customer search; each scroll on it fills the description boxes,
 * reopens QueryPVI with that order's lines served above zero, and returns to browsing. QueryPVI
 * caches its edits, and UpdateSQLPVI writes back only pviqtdeatecar. tbAlterar enters editing.
 * grava hands the cached lines to kv::GravaSeparacaoPedido and reloads the order, and recarrega
 * drops them. m_editando is the shared flag that makes Esc and closing ask before typed quantities
 * are lost.
 */
#include "sales/orders/TFormConfirmSepPV.h"

#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/SeparacaoPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormConfirmSepPV *FormConfirmSepPV = nullptr;

TFormConfirmSepPV::TFormConfirmSepPV(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConfirmSepPV"));
    SetCaption(QStringLiteral("Confirmar Separação de Pedido"));
    SetKeyPreview(true);
    resize(760, 560);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("CONFIRMAR SEPARAÇÃO DE PEDIDO"));
    ToolBar1 = kv::BarraAlteraPedido(this, tbAlterar, tbGravar, tbBuscar, tbAjuda, tbSair);

    kv::PreparaLista(QueryPV, DsPV, "QueryPV");
    QueryPV.SQL.SetText(QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1"));

    QueryPVI.SetName(QStringLiteral("QueryPVI"));
    QueryPVI.SetDatabase(vuzov);
    // Parameter 0 is the order code and 1 the company, set in QueryPVAfterScroll. Lines with
    // nothing served are left out, so they can never be edited here.
    QueryPVI.SQL.SetText(QStringLiteral(
        "select pvipvempparcod,pvipvcod,pviprocod,pviqtdeate, pviqtdeatecar,pviuvessegcod,pviuveun,pviuvemult,pviseq "
        "from pvi where pviqtdeate>0 and pvipvcod=:0 and pvipvempparcod=:1 order by pviseq"));
    // Both calculated fields are filled row by row in QueryPVICalcFields, by one lookup query
    // each.
    QueryPVI.AddField(QStringLiteral("ProDes"), ftString, fkCalculated, 254);
    QueryPVI.AddField(QStringLiteral("UVESSegDes"), ftString, fkCalculated, 254);
    // Posted quantities stay in memory until grava sends them. recarrega's CancelUpdates is what
    // discards them.
    QueryPVI.SetCachedUpdates(true);
    QueryPVI.SetUpdateObject(&UpdateSQLPVI);
    // A line is the one read, by its key: an order may hold two lines of
    // one product and packaging.
    UpdateSQLPVI.ModifySQL.SetText(QStringLiteral(
        "update pvi set pviqtdeatecar = :pviqtdeatecar where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = "
        ":OLD_pvipvcod and pviseq = :OLD_pviseq"));
    DsPVI.SetDataSet(&QueryPVI);

    GroupBoxPedido = new TGroupBox(this, QStringLiteral("Pedido"));
    GroupBoxPedido->SetName(QStringLiteral("GroupBoxPedido"));
    GroupBoxPedido->SetAlign(alTop);
    GroupBoxPedido->SetHeight(170);
    PanelCodigo = new TPanel(GroupBoxPedido, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(10, 20, 200, 24);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("Cliente"), 10, 52, 110);
    DBEditCli = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEditCli", "pvcliparcod", 120, 50, 70);
    EditCliDes = kv::CaixaDescricao(GroupBoxPedido, "EditCliDes", 194, 50, 330);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("C.N.P.J./C.P.F."), 530, 52, 100);
    EditCNPJCPFDes = kv::CaixaDescricao(GroupBoxPedido, "EditCNPJCPFDes", 600, 50, 140);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("R.C.A."), 10, 80, 110);
    DBEdit3 = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEdit3", "pvparcod", 120, 78, 70);
    EditRCADes = kv::CaixaDescricao(GroupBoxPedido, "EditRCADes", 194, 78, 330);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("Operação"), 10, 108, 110);
    DBEdit2 = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEdit2", "pvopnfcod", 120, 106, 70);
    EditOPNFDes = kv::CaixaDescricao(GroupBoxPedido, "EditOPNFDes", 194, 106, 330);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("Canal de Atend."), 10, 136, 110);
    DBEdit1 = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEdit1", "pvca", 120, 134, 40);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("Valor"), 200, 136, 60);
    DBEditValor = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEditValor", "pvvtate", 250, 134, 110);
    kv::RotuloEm(GroupBoxPedido, QStringLiteral("Valor Car"), 380, 136, 70);
    DBEdit4 = kv::CampoPedido(GroupBoxPedido, &DsPV, "DBEdit4", "pvvtatecar", 450, 134, 110);

    GroupBoxItens = new TGroupBox(this, QStringLiteral("Itens"));
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetAlign(alClient);
    DBGrid2 = new TDBGrid(GroupBoxItens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetDataSource(&DsPVI);
    kv::AdicionaColunas(DBGrid2, {{"pviprocod", "Código", 60},
                                  {"ProDes", "Descrição", 260},
                                  {"UVESSegDes", "Embalagem", 120},
                                  {"pviuveun", "Unid.", 50},
                                  {"pviuvemult", "Mult.", 50},
                                  {"pviqtdeate", "Qtde", 70},
                                  {"pviqtdeatecar", "Qtde.Atend", 80}});
    // Every column but the last is locked, so pviqtdeatecar must stay the last entry of the column
    // list. modoConsulta and modoEdicao also colour and focus the column at ColumnCount() - 1.
    for (int i = 0; i < DBGrid2->ColumnCount() - 1; ++i)
        DBGrid2->Columns(i)->SetReadOnly(true);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    // Same help context as F1 in FormKeyDown.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(93); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QueryPV.AfterScroll = [this](TDataSet *d) { QueryPVAfterScroll(d); };
    // For an empty result the scroll handler is called explicitly, so the descriptions, the line
    // list and the buttons are refreshed for "no order" too.
    QueryPV.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            QueryPVAfterScroll(d);
    };
    QueryPVI.OnCalcFields = [this](TDataSet *d) { QueryPVICalcFields(d); };
    QueryPVI.BeforePost = [this](TDataSet *d) { QueryPVIBeforePost(d); };
    // The lines are the order's: none is added or removed here.
    QueryPVI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPVI.BeforeDelete = [](TDataSet *) { Abort(); };
    DBGrid2->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid2KeyPress(s, k); };
    // QueryPVI is not open yet, so modoConsulta leaves tbAlterar disabled until an order is found.
    modoConsulta();
}

TFormConfirmSepPV::~TFormConfirmSepPV()
{
    // The grid and the QueryPV handlers are detached first, so that datasets shut down with the
    // form do not call back into its widgets.
    DBGrid2->SetDataSource(nullptr);
    QueryPV.AfterOpen = nullptr;
    QueryPV.AfterScroll = nullptr;
}

void TFormConfirmSepPV::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsPV);
}

void TFormConfirmSepPV::FormClose(TObject *Sender, TCloseAction &Action)
{
    // With unsaved quantities, Yes saves and stays open if the save fails, No discards them, and
    // any other answer cancels the close.
    if (m_editando) {
        switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
        case mrYes:
            if (!grava()) {
                Action = caNone;
                return;
            }
            break;
        case mrNo:
            break;
        default:
            Action = caNone;
            return;
        }
    }
    // Lines are closed before their order.
    QueryPVI.Close();
    QueryPV.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormConfirmSepPV::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Esc closes the form while browsing. While editing it only asks to give up, then reloads the
    // order as stored.
    if (Key == VK_ESCAPE) {
        if (!m_editando)
            Close();
        else if (kv::confirmaDesistencia())
            recarrega();
    } else if (Key == VK_F1) {
        Application().HelpContext(93);
    }
}

void TFormConfirmSepPV::tbAlterarClick(TObject *)
{
    // Editing is offered only when the order has lines to edit.
    if (QueryPVI.Active() && !QueryPVI.IsEmpty())
        modoEdicao();
}

void TFormConfirmSepPV::tbGravarClick(TObject *)
{
    // The result is ignored: grava already shows its own message on failure.
    grava();
}

bool TFormConfirmSepPV::grava()
{
    // A line still being typed is posted first; a quantity refused there
    // keeps the user on it (its warning was shown).
    QueryPVI.CheckBrowseMode();
    try {
        kv::GravaSeparacaoPedido(QueryPVI, QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                                 QueryPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), CodigoUsuario,
                                 this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // Nothing was written: the typed quantities stay for another try
        // or for Esc.
        MostrarExcecao(this, e);
        return false;
    }
    // Reopening QueryPV runs QueryPVAfterScroll, which reloads the saved lines and, through
    // modoConsulta, checks the order's status again.
    m_editando = false;
    QueryPV.Close();
    QueryPV.Open();
    return true;
}

void TFormConfirmSepPV::recarrega()
{
    if (QueryPVI.Active()) {
        // Cancel drops the row being typed, and CancelUpdates then drops the rows already posted
        // to the cache. Both are needed to return to the stored quantities.
        QueryPVI.Cancel();
        QueryPVI.CancelUpdates();
    }
    m_editando = false;
    QueryPV.Close();
    QueryPV.Open();
}

void TFormConfirmSepPV::tbBuscarClick(TObject *)
{
    // Only orders of the session's company in status 'MP' are listed. The company code is put into
    // the text, and the typed customer name goes to :0 as a like pattern.
    Pesquisa(QStringLiteral("Select pvcod,pvempparcod,pvcliparcod,pardes as Descrição,parfan as Fantasia,pvca,pvvtate "
                            "from pv join par on pvempparcod = %1 and pvsta = 'MP' and pvcliparcod = parcod and "
                            "pardes like :0 order by pardes desc")
                 .arg(CodigoEmpresa),
             &DsPV, nullptr, true);
}

void TFormConfirmSepPV::QueryPVAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    const QVariant pedido = DataSet->FieldByName(QStringLiteral("pvcod"))->Value();
    const QVariant empresa = DataSet->FieldByName(QStringLiteral("pvempparcod"))->Value();
    // The four selected columns fill the four boxes in list order: RCA, customer, CNPJ/CPF and
    // operation.
    PreencheControles(QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from "
                                     "par where parcod=pvcliparcod) as cli,(select parcnpjcpf from par where "
                                     "parcod=pvcliparcod) as cnpj,(select opnfdes from opnf where opnfcod=pvopnfcod) "
                                     "From pv Where pvcod = :0 and pvempparcod = :1"),
                      QVariantList{pedido, empresa}, {EditRCADes, EditCliDes, EditCNPJCPFDes, EditOPNFDes});
    // Formatted only when a document was found, so an empty box stays empty.
    if (!EditCNPJCPFDes->Text().isEmpty())
        EditCNPJCPFDes->SetText(FormataCNPJCPF(EditCNPJCPFDes->Text()));
    // The line query is reopened for the order now under the cursor. Any cached edits of the
    // previous one are not kept.
    QueryPVI.Close();
    QueryPVI.Params[0].SetValue(pedido);
    QueryPVI.Params[1].SetValue(empresa);
    QueryPVI.Open();
    m_editando = false;
    modoConsulta();
}

void TFormConfirmSepPV::QueryPVICalcFields(TDataSet *DataSet)
{
    // Runs for each row QueryPVI calculates, costing two lookups per line.
    DataSet->FieldByName(QStringLiteral("ProDes"))
        ->SetAsString(RetornaValor(QStringLiteral("select prodes from pro where procod=:0"),
                                   DataSet->FieldByName(QStringLiteral("pviprocod"))->Value())
                          .toString());
    DataSet->FieldByName(QStringLiteral("UVESSegDes"))
        ->SetAsString(RetornaValor(QStringLiteral("select ssegdes from sseg where ssegcod=:0"),
                                   DataSet->FieldByName(QStringLiteral("pviuvessegcod"))->Value())
                          .toString());
}

void TFormConfirmSepPV::QueryPVIBeforePost(TDataSet *DataSet)
{
    // An emptied or negative quantity would load nothing, or less than
    // nothing, into the loading's value: refused like one above the served.
    const TField *carregada = DataSet->FieldByName(QStringLiteral("pviqtdeatecar"));
    QString recusa;
    // Checked in this order: missing, negative, then above pviqtdeate. For example, with 10
    // served, 12 typed is refused, while 0 and 10 are accepted.
    if (carregada->IsNull())
        recusa = QStringLiteral("A quantidade atendida no carregamento deve ser informada.");
    else if (carregada->AsDecimal() < kv::Decimal())
        recusa = QStringLiteral("A quantidade atendida no carregamento não pode ser negativa.");
    else if (carregada->AsDecimal() > DataSet->FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal())
        recusa = QStringLiteral("A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no "
                                "pedido.");
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        // Abort stops the post, so the row stays in edit with the refused value for correction.
        Abort();
    }
}

void TFormConfirmSepPV::DBGrid2KeyPress(TObject *, QChar &Key)
{
    TField *campo = DBGrid2->SelectedField();
    // Only the loaded-quantity column has its keys filtered. The other columns are read-only
    // anyway.
    if (campo && campo->FieldName() == QLatin1String("pviqtdeatecar"))
        FiltraValor(Key, campo->Text(), false, true);
}

void TFormConfirmSepPV::modoConsulta()
{
    // The status is read again from pv rather than from QueryPV's row, which may predate the save.
    const bool temItens = QueryPVI.Active() && !QueryPVI.IsEmpty();
    // After a save the order may have left "MP": only an order still being
    // separated is offered for change.
    const bool emSeparacao =
        temItens && RetornaValor(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"),
                                 QVariantList{QueryPV.FieldByName(QStringLiteral("pvcod"))->Value(),
                                              QueryPV.FieldByName(QStringLiteral("pvempparcod"))->Value()})
                                    .toString()
                                == QLatin1String("MP");
    tbAlterar->SetEnabled(emSeparacao);
    tbGravar->SetEnabled(false);
    tbBuscar->SetEnabled(true);
    tbSair->SetEnabled(true);
    // Browsing selects whole rows with the grid locked. modoEdicao switches to single cells.
    DBGrid2->SetReadOnly(true);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The editable column is tinted while browsing and turns white in modoEdicao.
    DBGrid2->Columns(DBGrid2->ColumnCount() - 1)->SetColor(clInfoBk);
    kv::MostraTextoEstado(this, QString(), false);
}

void TFormConfirmSepPV::modoEdicao()
{
    m_editando = true;
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(true);
    tbBuscar->SetEnabled(false);
    // Sair is disabled while editing, so the user leaves through Gravar or Esc. A window close
    // still passes through FormClose's question.
    tbSair->SetEnabled(false);
    DBGrid2->SetReadOnly(false);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid2->Columns(DBGrid2->ColumnCount() - 1)->SetColor(clWhite);
    // The cursor is put on the only editable column.
    DBGrid2->SetSelectedIndex(DBGrid2->ColumnCount() - 1);
    kv::MostraTextoEstado(this, QStringLiteral("Alterando"), true);
}
