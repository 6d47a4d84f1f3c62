#include "commercial/goals/TFormMeta.h"

#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/TiposMeta.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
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

TFormMeta *FormMeta = nullptr;

namespace tformmeta {

const QStringList &alvosMeta()
{
    static const QStringList alvos{QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjqt"),
                                   QStringLiteral("metaiobjpeso"), QStringLiteral("metaiobjlitro")};
    return alvos;
}

// The grid columns of the four targets.
constexpr int kPrimeiraColunaAlvo = 2;
constexpr int kUltimaColunaAlvo = 5;

} // namespace tformmeta

TFormMeta::TFormMeta(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormMeta"));
    SetCaption(QStringLiteral("Administração de Metas"));
    SetKeyPreview(true);
    resize(980, 620);

    kv::PreparaConsultaMeta(QueryMeta, UsMeta, DsMeta);

    QueryGrupo.SetName(QStringLiteral("QueryGrupo"));
    QueryGrupo.SetDatabase(vuzov);
    DsGrupo.SetDataSet(&QueryGrupo);
    DsGrupo.AutoEdit = false;
    QueryItem.SetName(QStringLiteral("QueryItem"));
    QueryItem.SetDatabase(vuzov);
    // The list holds its edits until the save writes them by statement.
    QueryItem.SetCachedUpdates(true);
    DsItem.SetDataSet(&QueryItem);
    QueryItem.SetFiltered(true);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ADMINISTRAÇÃO DE METAS [v17.09.29.01]"));
    ToolBar1 = kv::BarraPadrao(this,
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
    kv::RotuloEm(p, "Descrição", 8, 32);
    DBEditDescricao = kv::EditDoCampo(p, &DsMeta, "DBEditDescricao", "metades", 8, 50, 480);
    DBCheckBoxAtiva = new TDBCheckBox(p, QStringLiteral("Ativa"));
    DBCheckBoxAtiva->SetName(QStringLiteral("DBCheckBoxAtiva"));
    DBCheckBoxAtiva->SetBounds(504, 52, 80, 20);
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    DBCheckBoxAtiva->SetDataSource(&DsMeta);
    DBCheckBoxAtiva->SetDataField(QStringLiteral("metasta"));
    kv::RotuloEm(p, "Vigência", 8, 78);
    DTPInicio = kv::DataEm(p, "DTPInicio", 8, 96);
    DTPFim = kv::DataEm(p, "DTPFim", 124, 96);
    kv::RotuloEm(p, "Número de Dias", 250, 78);
    DBEditNumDias = kv::EditDoCampo(p, &DsMeta, "DBEditNumDias", "metanumdia", 250, 96, 100);
    DBRadioGroupTipoPremio = new TDBRadioGroup(p, QStringLiteral("Tipo Prêmio"));
    DBRadioGroupTipoPremio->SetName(QStringLiteral("DBRadioGroupTipoPremio"));
    DBRadioGroupTipoPremio->SetItems({QStringLiteral("% - Percentual"), QStringLiteral("$ - Valor")});
    DBRadioGroupTipoPremio->SetValues({QStringLiteral("P"), QStringLiteral("V")});
    DBRadioGroupTipoPremio->SetColumns(2);
    DBRadioGroupTipoPremio->setGeometry(370, 74, 280, 48);
    DBRadioGroupTipoPremio->SetDataSource(&DsMeta);
    DBRadioGroupTipoPremio->SetDataField(QStringLiteral("metatipopremio"));
    kv::RotuloEm(p, "Valor Prêmio", 666, 78);
    DBEditVlPremio = kv::EditDoCampo(p, &DsMeta, "DBEditVlPremio", "metavlpremio", 666, 96, 120);

    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    (new TCompCtrl(DBEditVlPremio))->AceitarNumeros();
    (new TCompCtrl(DBEditNumDias))->AceitarDigitos();
    for (TDateTimePicker *d : {DTPInicio, DTPFim}) {
        d->OnEnter = [d](TObject *) { EntraCampo(d); };
        d->OnExit = [d](TObject *) { SaiCampo(d); };
    }

    StatusBar1->Panels(2)->SetWidth(560);
    StatusBar1->Panels(2)->SetText(
        QStringLiteral("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não informados)"));

    GroupBoxGrupo = new TGroupBox(this, QStringLiteral("Grupo"));
    GroupBoxGrupo->SetName(QStringLiteral("GroupBoxGrupo"));
    GroupBoxGrupo->SetWidth(330);
    GroupBoxGrupo->SetAlign(alLeft);
    DBGridGrupo = kv::GradeEm(GroupBoxGrupo, "DBGridGrupo", &DsGrupo, 0, 0, 300, 200,
                              {{"grupocod", "Código"}, {"grupodes", "Descrição"}});
    DBGridGrupo->SetAlign(alClient);
    DBGridGrupo->setSelectionBehavior(QAbstractItemView::SelectRows);
    GroupBoxItem = new TGroupBox(this, QStringLiteral("Itens"));
    GroupBoxItem->SetName(QStringLiteral("GroupBoxItem"));
    GroupBoxItem->SetAlign(alClient);
    DBGridItem = kv::GradeEm(GroupBoxItem, "DBGridItem", &DsItem, 0, 0, 600, 200,
                             {{"itemcod", "Código"},
                              {"itemdes", "Descrição"},
                              {"metaiobjvl", "Valor"},
                              {"metaiobjqt", "Qtde"},
                              {"metaiobjpeso", "Peso"},
                              {"metaiobjlitro", "Litro"}});
    DBGridItem->SetAlign(alClient);
    for (int c : {0, 1})
        DBGridItem->Columns(c)->SetReadOnly(true);
    DBGridItem->Columns(1)->SetWidth(260);

    QueryMeta.AfterScroll = [this](TDataSet *d) { QueryMetaAfterScroll(d); };
    QueryMeta.OnNewRecord = [this](TDataSet *d) { QueryMetaNewRecord(d); };
    QueryMeta.BeforePost = [this](TDataSet *d) { QueryMetaBeforePost(d); };
    QueryMeta.AfterCancel = [this](TDataSet *) { mostraEstado(); };
    QueryMeta.AfterDelete = [this](TDataSet *) { mostraEstado(); };
    DsMeta.OnStateChange = [this](TDataSource *s) { DsMetaStateChange(s); };
    QueryGrupo.AfterScroll = [this](TDataSet *d) { QueryGrupoAfterScroll(d); };
    // The lists hold the pairs the kinds give: none is added or taken away.
    for (TQuery *lista : {&QueryGrupo, &QueryItem}) {
        lista->BeforeInsert = [](TDataSet *) { Abort(); };
        lista->BeforeDelete = [](TDataSet *) { Abort(); };
        lista->BeforePost = [this](TDataSet *d) { QueryItemBeforePost(d); };
    }
    QueryItem.AfterOpen = [](TDataSet *d) {
        for (const QString &alvo : tformmeta::alvosMeta()) {
            TField *f = d->FieldByName(alvo);
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
            f->SetEditFormat(QStringLiteral("#,##0.00"));
        }
    };
    QueryItem.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        if (!m_grupoItem) {
            m_grupoItem = d->FieldByName(QStringLiteral("grupocod"));
            m_metaGrupoItem = d->FieldByName(QStringLiteral("metaigrupocod"));
        }
        switch (m_filtro) {
        case FiltroItens::Grupo:
            aceita = m_grupoItem->AsInteger() == m_grupoFiltrado;
            break;
        case FiltroItens::ComMeta:
            aceita = m_metaGrupoItem->AsInteger() > 0;
            break;
        case FiltroItens::Alterados:
            aceita = d->UpdateStatus() != usUnmodified;
            break;
        }
    };
    DBGridItem->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { DBGridItemKeyDown(s, k, sh); };
    DBGridGrupo->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { DBGridItemKeyDown(s, k, sh); };
    // Leaving the item box posts the row being typed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        if (antes && GroupBoxItem->isAncestorOf(antes) && (!depois || !GroupBoxItem->isAncestorOf(depois)))
            kv::ComAviso([this] { QueryItem.CheckBrowseMode(); });
    });

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsMeta, k, nullptr, this); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QueryMeta);
        TFormBase::FormClose(s, a);
    };
}

TFormMeta::~TFormMeta()
{
    if (FormMeta == this)
        FormMeta = nullptr;
}

void TFormMeta::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormMeta::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    mostraEstado();
}

void TFormMeta::Configura(quint8 tipoGrupo, quint8 tipoItem, const QString &condicaoGrupo, bool mostraGrupos)
{
    m_tipoGrupo = tipoGrupo;
    m_tipoItem = tipoItem;
    GroupBoxGrupo->SetCaption(TipoGrupoMetaTexto(tipoGrupo));
    GroupBoxItem->SetCaption(TipoItemMetaTexto(tipoItem));
    QueryItem.DisableControls();
    QueryGrupo.DisableControls();
    QueryItem.SQL.SetText(kv::SqlItensMeta(tipoGrupo, tipoItem));
    QueryGrupo.SQL.SetText(kv::SqlGruposMeta(tipoGrupo, condicaoGrupo));
    QueryGrupo.EnableControls();
    QueryItem.EnableControls();
    m_configurada = true;
    IniciaForm(this, &DsMeta);
    GroupBoxGrupo->SetVisible(mostraGrupos);
    mostraEstado();
}

bool TFormMeta::editandoMeta() const
{
    return QueryMeta.State() == dsInsert || QueryMeta.State() == dsEdit;
}

void TFormMeta::mostraEstado()
{
    HabilitaBotoes(&DsMeta, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // Opened without a configuration the screen has no kinds to keep goals of.
    if (!m_configurada) {
        tbNovo->SetEnabled(false);
        tbBuscar->SetEnabled(false);
    }
    const bool editando = editandoMeta();
    DTPInicio->SetEnabled(editando);
    DTPFim->SetEnabled(editando);
    DBGridItem->SetReadOnly(!editando);
    for (int c = tformmeta::kPrimeiraColunaAlvo; c <= tformmeta::kUltimaColunaAlvo; ++c) {
        DBGridItem->Columns(c)->SetReadOnly(!editando);
        DBGridItem->Columns(c)->SetColor(editando ? clWindow : clInfoBk);
    }
    DsItem.AutoEdit = editando;
}

void TFormMeta::DsMetaStateChange(TDataSource *)
{
    mostraEstado();
}

void TFormMeta::abreListas(const QVariant &codigo)
{
    QueryItem.DisableControls();
    QueryGrupo.DisableControls();
    try {
        QueryItem.Close();
        QueryItem.Params[0].SetValue(codigo);
        AbreTabela(&QueryItem);
        QueryGrupo.Close();
        QueryGrupo.Params[0].SetValue(codigo);
        AbreTabela(&QueryGrupo);
    } catch (...) {
        QueryGrupo.EnableControls();
        QueryItem.EnableControls();
        throw;
    }
    QueryGrupo.EnableControls();
    QueryItem.EnableControls();
}

void TFormMeta::filtraItens(FiltroItens filtro)
{
    m_filtro = filtro;
    QueryItem.ApplyFilter();
}

void TFormMeta::QueryMetaAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    abreListas(DataSet->FieldByName(QStringLiteral("metacod"))->AsInteger());
    DTPInicio->SetDate(DataSet->FieldByName(QStringLiteral("metadtini"))->AsDate());
    DTPFim->SetDate(DataSet->FieldByName(QStringLiteral("metadtfim"))->AsDate());
}

void TFormMeta::QueryMetaNewRecord(TDataSet *DataSet)
{
    const QDate hoje = DataHoraServidor().date();
    DTPInicio->SetDate(hoje);
    DTPFim->SetDate(hoje);
    kv::IniciaNovaMeta(DataSet, hoje, hoje);
}

void TFormMeta::QueryMetaBeforePost(TDataSet *)
{
    kv::PreparaGravacaoMeta(&DsMeta, DTPInicio->Date(), DTPFim->Date(), TipoGrupoMetaTexto(m_tipoGrupo),
                            TipoItemMetaTexto(m_tipoItem));
}

void TFormMeta::QueryGrupoAfterScroll(TDataSet *DataSet)
{
    m_grupoFiltrado = DataSet->FieldByName(QStringLiteral("grupocod"))->AsInteger();
    filtraItens(FiltroItens::Grupo);
}

void TFormMeta::QueryItemBeforePost(TDataSet *DataSet)
{
    if (DataSet != &QueryItem)
        return;
    kv::ConfereAlvoUnico(DataSet, tformmeta::alvosMeta());
    kv::AjustaAlvos(DataSet, tformmeta::alvosMeta());
}

void TFormMeta::tbNovoClick(TObject *)
{
    if (!m_configurada)
        return;
    if (!QueryMeta.Active())
        QueryMeta.Open();
    QueryMeta.Insert();
}

void TFormMeta::tbAlterarClick(TObject *)
{
    QueryMeta.Edit();
}

void TFormMeta::tbGravarClick(TObject *)
{
    const bool conferido = kv::ComAviso([this] {
        // Posting the row being typed runs its target check.
        QueryItem.CheckBrowseMode();
        filtraItens(FiltroItens::ComMeta);
        const bool semAlvo = QueryItem.IsEmpty();
        filtraItens(FiltroItens::Grupo);
        if (semAlvo)
            throw Exception(QStringLiteral("Informe os dados de pelo menos um item."));
        QueryMeta.Post();
    });
    if (!conferido || !(QueryMeta.UpdatesPending() || QueryItem.UpdatesPending()))
        return;
    const bool gravado = kv::ComAviso([this] {
        kv::GravaMetaComItens(QueryMeta, this, [this](int codigo) {
            filtraItens(FiltroItens::Alterados);
            try {
                kv::GravaAlvosMeta(QueryItem, codigo);
            } catch (...) {
                filtraItens(FiltroItens::Grupo);
                throw;
            }
            filtraItens(FiltroItens::Grupo);
        });
    });
    if (gravado) {
        QueryItem.CommitUpdates();
        MostraCodigo(this, &QueryMeta);
    } else {
        // The typed goal stays, ready to be saved again.
        QueryMeta.Edit();
    }
}

void TFormMeta::tbExcluirClick(TObject *)
{
    if (!QueryMeta.Active() || QueryMeta.IsEmpty())
        return;
    if (kv::ExcluiMeta(QueryMeta, this))
        kv::ComAviso([this] { abreListas(0); });
}

void TFormMeta::tbBuscarClick(TObject *)
{
    if (!m_configurada)
        return;
    Pesquisa(QStringLiteral("select metacod, metades from meta where metades like :0       and metagrupo = '")
                 + TipoGrupoMetaTexto(m_tipoGrupo) + QStringLiteral("' ") + QStringLiteral("      and metaitem  = '")
                 + TipoItemMetaTexto(m_tipoItem) + QStringLiteral("' ") + QStringLiteral("order by metades"),
             &DsMeta, DBEditDescricao, true);
}

void TFormMeta::DBGridItemKeyDown(TObject *, quint16 &Key, TShiftState)
{
    const bool sobrescreve = Key == kv::VK_F7;
    if ((!sobrescreve && Key != kv::VK_F8) || !editandoMeta())
        return;
    const int coluna = DBGridItem->SelectedIndex();
    if (coluna < tformmeta::kPrimeiraColunaAlvo || coluna > tformmeta::kUltimaColunaAlvo || !QueryItem.Active()
        || QueryItem.IsEmpty())
        return;
    if (!kv::ConfirmaRepeticao())
        return;
    kv::ComAviso([&] {
        QueryItem.CheckBrowseMode();
        TField *campo = DBGridItem->Columns(coluna)->Field();
        kv::RepeteValores(QueryItem, campo, campo->Value(), sobrescreve, tformmeta::alvosMeta(),
                          tformmeta::alvosMeta());
    });
}
