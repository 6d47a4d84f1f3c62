/*
 * Builds the goal screen shared by both goal kinds: a goal header bound to QueryMeta, a group grid
 * whose scrolling filters the cached item list to the chosen group, and an item grid whose target
 * columns can be edited only while the goal is being inserted or edited. mostraEstado runs on
 * every state change of DsMeta and after a cancel or delete, and sets the buttons, the date
 * pickers and the item grid from that state before calling estadoMudou. The save posts the row
 * being typed, runs confereItens and posts the goal. Only when something is pending does it write
 * the goal and the changed item rows in GravaMetaComItens, and the item cache is committed only
 * after that succeeds. percorreItens and the F7/F8 repetition set m_percorrendo, which
 * Percorrendo() exposes, for the length of their walks, and call itensPercorridos when a walk ends
 * without error.
 */
#include "commercial/goals/FormMetaBase.h"

#include "commercial/goals/RotinasMeta.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>

namespace kv {

FormMetaBase::FormMetaBase(const DefinicaoTelaMeta &definicao, QWidget *parent)
    : TFormBase(parent), m_definicao(definicao)
{
    SetName(definicao.nome);
    SetCaption(definicao.titulo);
    SetKeyPreview(true);

    PreparaConsultaMeta(QueryMeta, UsMeta, DsMeta);
    QueryGrupo.SetName(QStringLiteral("QueryGrupo"));
    QueryGrupo.SetDatabase(vuzov);
    DsGrupo.SetDataSet(&QueryGrupo);
    // Typing in the group grid never puts QueryGrupo into edit; the grid only chooses which
    // group's items are shown.
    DsGrupo.AutoEdit = false;
    QueryItem.SetName(QStringLiteral("QueryItem"));
    QueryItem.SetDatabase(vuzov);
    // The list holds its edits until the save writes them by statement.
    QueryItem.SetCachedUpdates(true);
    // OnFilterRecord decides which rows show. It starts on the Grupo filter with m_grupoFiltrado
    // at 0 until the first group scroll sets a real code.
    QueryItem.SetFiltered(true);
    DsItem.SetDataSet(&QueryItem);

    PanelTitulo = PainelTituloEm(this, definicao.tituloPainel);
    // tbCopiar is created only in the copiar layout, between Buscar and the separator before Sair;
    // otherwise it keeps its null default, and this constructor sets no click handler for it.
    ToolBar1 = definicao.copiar
                   ? BarraPadrao(this,
                                 {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                  {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                  {&tbCopiar, "tbCopiar"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                                 60, 36)
                   : BarraPadrao(this,
                                 {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                  {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                  {&tbSair, "tbSair"}},
                                 60, 36);

    PanelCabecalho = new TPanel(this);
    PanelCabecalho->SetName(QStringLiteral("PanelCabecalho"));
    PanelCabecalho->SetHeight(128);
    PanelCabecalho->SetAlign(alTop);
    QWidget *p = PanelCabecalho;
    PanelCodigo = new TPanel(p);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 6, 220, 22);
    RotuloEm(p, "Descrição", 8, 32)->SetName(QStringLiteral("LabelDescricao"));
    DBEditDescricao = EditDoCampo(p, &DsMeta, "DBEditDescricao", "metades", 8, 50, 480);
    DBCheckBoxAtiva = new TDBCheckBox(p, QStringLiteral("Ativa"));
    DBCheckBoxAtiva->SetName(QStringLiteral("DBCheckBoxAtiva"));
    DBCheckBoxAtiva->SetBounds(504, 52, 80, 20);
    // The status field metasta is stored as "A" when checked and "I" when unchecked.
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    DBCheckBoxAtiva->SetDataSource(&DsMeta);
    DBCheckBoxAtiva->SetDataField(QStringLiteral("metasta"));
    RotuloEm(p, "Vigência", 8, 78);
    DTPInicio = DataEm(p, "DTPInicio", 8, 96);
    DTPFim = DataEm(p, "DTPFim", 124, 96);
    RotuloEm(p, "Número de Dias", 250, 78);
    DBEditNumDias = EditDoCampo(p, &DsMeta, "DBEditNumDias", "metanumdia", 250, 96, 100);
    DBRadioGroupTipoPremio = new TDBRadioGroup(p, QStringLiteral("Tipo Prêmio"));
    DBRadioGroupTipoPremio->SetName(QStringLiteral("DBRadioGroupTipoPremio"));
    DBRadioGroupTipoPremio->SetItems({QStringLiteral("% - Percentual"), QStringLiteral("$ - Valor")});
    // The stored values line up with the items by position: "% - Percentual" writes P and "$ -
    // Valor" writes V.
    DBRadioGroupTipoPremio->SetValues({QStringLiteral("P"), QStringLiteral("V")});
    DBRadioGroupTipoPremio->SetColumns(2);
    DBRadioGroupTipoPremio->setGeometry(370, 74, 280, 48);
    DBRadioGroupTipoPremio->SetDataSource(&DsMeta);
    DBRadioGroupTipoPremio->SetDataField(QStringLiteral("metatipopremio"));
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    (new TCompCtrl(DBEditNumDias))->AceitarDigitos();
    // The two pickers are not bound to a field. QueryMetaNewRecord fills them and
    // QueryMetaBeforePost reads them, so their dates reach the goal row only through those
    // handlers.
    for (TDateTimePicker *d : {DTPInicio, DTPFim}) {
        d->OnEnter = [d](TObject *) { EntraCampo(d); };
        d->OnExit = [d](TObject *) { SaiCampo(d); };
    }

    StatusBar1->Panels(2)->SetWidth(560);
    StatusBar1->Panels(2)->SetText(
        QStringLiteral("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não informados)"));

    GroupBoxGrupo = new TGroupBox(this, QStringLiteral("Grupo"));
    GroupBoxGrupo->SetName(QStringLiteral("GroupBoxGrupo"));
    GroupBoxGrupo->SetWidth(300);
    GroupBoxGrupo->SetAlign(alLeft);
    DBGridGrupo = GradeEm(GroupBoxGrupo, "DBGridGrupo", &DsGrupo, 0, 0, 280, 200,
                          {{"grupocod", "Código"}, {"grupodes", "Descrição"}});
    DBGridGrupo->SetAlign(alClient);
    DBGridGrupo->setSelectionBehavior(QAbstractItemView::SelectRows);
    GroupBoxItem = new TGroupBox(this, QStringLiteral("Itens"));
    GroupBoxItem->SetName(QStringLiteral("GroupBoxItem"));
    GroupBoxItem->SetAlign(alClient);
    DBGridItem = new TDBGrid(GroupBoxItem);
    DBGridItem->SetName(QStringLiteral("DBGridItem"));
    DBGridItem->SetAlign(alClient);
    DBGridItem->SetDataSource(&DsItem);
    for (const auto &[campo, titulo] : definicao.colunasItens)
        DBGridItem->AddColumn(campo)->Title()->SetCaption(titulo);
    // Code and description stay read-only in every state. mostraEstado only opens and closes the
    // target columns between primeiraColunaAlvo and ultimaColunaAlvo.
    for (int c : {0, 1})
        DBGridItem->Columns(c)->SetReadOnly(true);
    DBGridItem->Columns(0)->SetWidth(60);
    DBGridItem->Columns(1)->SetWidth(240);

    QueryMeta.OnNewRecord = [this](TDataSet *d) { QueryMetaNewRecord(d); };
    QueryMeta.BeforePost = [this](TDataSet *d) { QueryMetaBeforePost(d); };
    QueryMeta.AfterCancel = [this](TDataSet *) { mostraEstado(); };
    QueryMeta.AfterDelete = [this](TDataSet *) { mostraEstado(); };
    DsMeta.OnStateChange = [this](TDataSource *) { mostraEstado(); };
    QueryGrupo.AfterScroll = [this](TDataSet *d) { QueryGrupoAfterScroll(d); };
    // The lists hold the pairs the kinds give: none is added or taken away.
    for (TQuery *lista : {&QueryGrupo, &QueryItem}) {
        // Abort cancels the insert or delete without a message, so the grid's insert and delete
        // keys do nothing.
        lista->BeforeInsert = [](TDataSet *) { Abort(); };
        lista->BeforeDelete = [](TDataSet *) { Abort(); };
    }
    QueryItem.BeforePost = [this](TDataSet *d) { QueryItemBeforePost(d); };
    QueryItem.AfterOpen = [](TDataSet *d) {
        for (TField *f : d->Fields())
            if (f->FieldName().startsWith(QLatin1String("metaiobj")) && f->DataType() != ftString) {
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
                f->SetEditFormat(QStringLiteral("#,##0.00"));
            }
    };
    QueryItem.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        switch (m_filtro) {
        case FiltroItens::Grupo:
            aceita = d->FieldByName(QStringLiteral("grupocod"))->AsInteger() == m_grupoFiltrado;
            break;
        case FiltroItens::ComAlvo:
            aceita = TemAlvo(*d, m_definicao.alvos);
            break;
        case FiltroItens::Todos:
            aceita = true;
            break;
        case FiltroItens::Alterados:
            // With inserts and deletes aborted, only cached modifications make a row's status
            // differ from usUnmodified.
            aceita = d->UpdateStatus() != usUnmodified;
            break;
        }
    };
    DBGridItem->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { DBGridItemKeyDown(s, k, sh); };
    // The group grid shares the handler, but the handler reads DBGridItem's selected column, so
    // F7/F8 pressed on the group grid repeat the item grid's current column.
    DBGridGrupo->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { DBGridItemKeyDown(s, k, sh); };
    // Leaving the item box posts the row being typed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        // Posting happens only when focus leaves the item box entirely, or goes to no widget.
        // Moving between controls inside the box does not post.
        if (antes && GroupBoxItem->isAncestorOf(antes) && (!depois || !GroupBoxItem->isAncestorOf(depois)))
            ComAviso([this] { QueryItem.CheckBrowseMode(); });
    });

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsMeta, k, nullptr, this); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // The goal query is handled by FechaForm before the base close runs.
        FechaForm(this, &QueryMeta);
        TFormBase::FormClose(s, a);
    };
}

FormMetaBase::~FormMetaBase() = default;

void FormMetaBase::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The privilege flags are filled here, after the base creation; mostraEstado passes them on to
    // HabilitaBotoes.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

bool FormMetaBase::editandoMeta() const
{
    return QueryMeta.State() == dsInsert || QueryMeta.State() == dsEdit;
}

void FormMetaBase::mostraEstado()
{
    HabilitaBotoes(&DsMeta, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = editandoMeta();
    DTPInicio->SetEnabled(editando);
    DTPFim->SetEnabled(editando);
    DBGridItem->SetReadOnly(!editando);
    // Typing in an item cell starts an edit only while the goal is edited. Otherwise, AutoEdit
    // being off, keys do not put QueryItem into edit.
    DsItem.AutoEdit = editando;
    // The range is inclusive. The defaults 2 and 2 give one column; 2 to 5 would give four.
    for (int c = m_definicao.primeiraColunaAlvo; c <= m_definicao.ultimaColunaAlvo; ++c) {
        DBGridItem->Columns(c)->SetReadOnly(!editando);
        DBGridItem->Columns(c)->SetColor(editando ? clWindow : clInfoBk);
    }
    estadoMudou(editando);
}

void FormMetaBase::filtraItens(FiltroItens filtro)
{
    m_filtro = filtro;
    // Reapplying the filter makes OnFilterRecord re-evaluate every row with the new m_filtro.
    QueryItem.ApplyFilter();
}

void FormMetaBase::percorreItens(FiltroItens filtro, const std::function<void()> &percurso)
{
    m_percorrendo = true;
    QueryItem.DisableControls();
    try {
        // The row being typed is posted before the filter changes, so its values and its modified
        // status are part of the walk.
        QueryItem.CheckBrowseMode();
        filtraItens(filtro);
        percurso();
    } catch (...) {
        filtraItens(FiltroItens::Grupo);
        QueryItem.EnableControls();
        m_percorrendo = false;
        throw;
    }
    filtraItens(FiltroItens::Grupo);
    QueryItem.EnableControls();
    m_percorrendo = false;
    itensPercorridos();
}

void FormMetaBase::QueryMetaNewRecord(TDataSet *DataSet)
{
    // The server's date is used, not the workstation's. With the default inicioNovaMeta, a new
    // goal starts and ends on that same day.
    const QDate hoje = DataHoraServidor().date();
    const QDate inicio = inicioNovaMeta(hoje);
    DTPInicio->SetDate(inicio);
    DTPFim->SetDate(hoje);
    IniciaNovaMeta(DataSet, inicio, hoje);
}

void FormMetaBase::QueryMetaBeforePost(TDataSet *)
{
    // The pickers' dates are passed here because the pickers are not bound to fields.
    PreparaGravacaoMeta(&DsMeta, DTPInicio->Date(), DTPFim->Date(), rotuloGrupo(), rotuloItem());
}

void FormMetaBase::QueryGrupoAfterScroll(TDataSet *DataSet)
{
    // The filter key comes from the current group row's grupocod.
    m_grupoFiltrado = DataSet->FieldByName(QStringLiteral("grupocod"))->AsInteger();
    filtraItens(FiltroItens::Grupo);
    grupoMudou();
}

void FormMetaBase::QueryItemBeforePost(TDataSet *DataSet)
{
    // The one-target check runs before AjustaAlvos, and only for screens that set alvoUnico.
    if (m_definicao.alvoUnico)
        ConfereAlvoUnico(DataSet, m_definicao.alvos);
    AjustaAlvos(DataSet, m_definicao.alvos);
}

void FormMetaBase::tbNovoClick(TObject *)
{
    if (!podeNovaMeta())
        return;
    // The goal query is opened lazily so that the first Insert has an open dataset.
    if (!QueryMeta.Active())
        QueryMeta.Open();
    QueryMeta.Insert();
}

void FormMetaBase::tbAlterarClick(TObject *)
{
    QueryMeta.Edit();
}

void FormMetaBase::tbGravarClick(TObject *)
{
    const bool conferido = ComAviso([this] {
        // Posting the row being typed runs its own checks.
        QueryItem.CheckBrowseMode();
        confereItens();
        QueryMeta.Post();
    });
    // Nothing is written when a check or the goal post fails, or when neither the goal nor any
    // item row has pending changes.
    if (!conferido || !(QueryMeta.UpdatesPending() || QueryItem.UpdatesPending()))
        return;
    const bool gravado = ComAviso([this] {
        GravaMetaComItens(QueryMeta, this, [this](int codigo) {
            // The code given by GravaMetaComItens is passed to gravaItens, which walks only the
            // rows the Alterados filter accepts.
            percorreItens(FiltroItens::Alterados, [&] { gravaItens(codigo); });
        });
    });
    if (gravado) {
        // The cached item statuses are cleared only after a successful write. After a failure the
        // changed rows keep their status and are written again on the next save.
        QueryItem.CommitUpdates();
        MostraCodigo(this, &QueryMeta);
        mostraEstado();
    } else {
        // The typed goal stays, ready to be saved again.
        QueryMeta.Edit();
    }
}

void FormMetaBase::tbExcluirClick(TObject *)
{
    if (!QueryMeta.Active() || QueryMeta.IsEmpty())
        return;
    // metaExcluida runs only when ExcluiMeta reports the deletion.
    if (ExcluiMeta(QueryMeta, this))
        metaExcluida();
}

void FormMetaBase::tbBuscarClick(TObject *)
{
    const QString sql = sqlBusca();
    // An empty query from sqlBusca skips the search.
    if (!sql.isEmpty())
        Pesquisa(sql, &DsMeta, DBEditDescricao, true);
}

void FormMetaBase::DBGridItemKeyDown(TObject *, quint16 &Key, TShiftState)
{
    const bool sobrescreve = Key == VK_F7;
    // Keys other than F7 and F8, and any key while the goal is only being browsed, fall through
    // untouched.
    if ((!sobrescreve && Key != VK_F8) || !editandoMeta())
        return;
    const int coluna = DBGridItem->SelectedIndex();
    // The selected column must be one of the target columns, and the list must hold rows.
    if (coluna < m_definicao.primeiraColunaAlvo || coluna > m_definicao.ultimaColunaAlvo || !QueryItem.Active()
        || QueryItem.IsEmpty())
        return;
    if (!ConfirmaRepeticao())
        return;
    ComAviso([&] {
        // The typed row is posted first, so the value repeated is the one just entered.
        QueryItem.CheckBrowseMode();
        TField *campo = DBGridItem->Columns(coluna)->Field();
        // A kind is a letter and is repeated as it is, a figure as a number.
        const QVariant valor = campo->Value();
        m_percorrendo = true;
        try {
            RepeteValores(QueryItem, campo, valor, sobrescreve, m_definicao.alvos, m_definicao.limpaAoRepetir);
        } catch (...) {
            // On failure the flag is cleared and the error rethrown, and itensPercorridos runs
            // only after a complete repetition.
            m_percorrendo = false;
            throw;
        }
        m_percorrendo = false;
        itensPercorridos();
    });
}

} // namespace kv
