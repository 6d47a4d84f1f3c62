#include "commercial/goals/TFormMetaAtac.h"

#include "commercial/goals/RegrasMetaAtac.h"
#include "commercial/goals/RotinasMeta.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TGridCustomizado.h"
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

TFormMetaAtac *FormMetaAtac = nullptr;

namespace tformmetaatac {

// The item grid's columns of kinds, targets and prizes.
constexpr int kPrimeiraColunaAlvo = 2;
constexpr int kUltimaColunaAlvo = 10;
// A picker standing on this date holds none.
const QDate kSemData(1899, 12, 30);

void formataAlvos(TDataSet *itens)
{
    for (const QString &coluna : kv::ColunasAlvoAtac()) {
        TField *f = itens->FieldByName(coluna);
        if (f->DataType() != ftString) {
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
            f->SetEditFormat(QStringLiteral("#,##0.00"));
        }
    }
}

} // namespace tformmetaatac

TFormMetaAtac::TFormMetaAtac(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormMetaAtac"));
    SetCaption(QStringLiteral("Administração de metas / campanhas"));
    SetKeyPreview(true);
    resize(1180, 700);

    kv::PreparaConsultaMeta(QueryMeta, UsMeta, DsMeta);
    QueryGrupo.SetName(QStringLiteral("QueryGrupo"));
    QueryGrupo.SetDatabase(vuzov);
    DsGrupo.SetDataSet(&QueryGrupo);
    DsGrupo.AutoEdit = false;
    QueryItem.SetName(QStringLiteral("QueryItem"));
    QueryItem.SetDatabase(vuzov);
    QueryItem.SetCachedUpdates(true);
    QueryItem.SetFiltered(true);
    DsItem.SetDataSet(&QueryItem);
    kv::PreparaConsultaLeitura(QueryAnalise, DsAnalise, "QueryAnalise", QString());

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("ADMINISTRAÇÃO DE METAS / CAMPANHAS [v26.04.01.1]"));
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbCopiar, "tbCopiar"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               60, 36);
    tbCopiar->SetCaption(QStringLiteral("Copiar"));

    PanelCabecalho = new TPanel(this);
    PanelCabecalho->SetName(QStringLiteral("PanelCabecalho"));
    PanelCabecalho->SetHeight(128);
    PanelCabecalho->SetAlign(alTop);
    QWidget *p = PanelCabecalho;
    PanelCodigo = new TPanel(p);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 6, 220, 22);
    kv::RotuloEm(p, "Tipo", 8, 32);
    cbTipo = kv::ComboLista(p, "cbTipo", kv::TiposMetaAtac(), 8, 50, 200);
    kv::RotuloEm(p, "Descrição", 220, 32);
    DBEditDescricao = kv::EditDoCampo(p, &DsMeta, "DBEditDescricao", "metades", 220, 50, 460);
    DBCheckBoxAtiva = new TDBCheckBox(p, QStringLiteral("Ativa"));
    DBCheckBoxAtiva->SetName(QStringLiteral("DBCheckBoxAtiva"));
    DBCheckBoxAtiva->SetBounds(696, 52, 80, 20);
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    DBCheckBoxAtiva->SetDataSource(&DsMeta);
    DBCheckBoxAtiva->SetDataField(QStringLiteral("metasta"));
    kv::RotuloEm(p, "Vigência", 8, 78);
    DTPInicio = kv::DataEm(p, "DTPInicio", 8, 96);
    DTPFim = kv::DataEm(p, "DTPFim", 124, 96);
    for (TDateTimePicker *d : {DTPInicio, DTPFim}) {
        d->setMinimumDate(tformmetaatac::kSemData);
        d->setSpecialValueText(QStringLiteral(" "));
        d->SetDate(tformmetaatac::kSemData);
        d->OnEnter = [d](TObject *) { EntraCampo(d); };
        d->OnExit = [d](TObject *) { SaiCampo(d); };
    }
    kv::RotuloEm(p, "Número de Dias", 250, 78);
    DBEditNumDias = kv::EditDoCampo(p, &DsMeta, "DBEditNumDias", "metanumdia", 250, 96, 100);
    (new TCompCtrl(DBEditNumDias))->AceitarDigitos();
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    DBRadioGroupTipoPremio = new TDBRadioGroup(p, QStringLiteral("Tipo Prêmio"));
    DBRadioGroupTipoPremio->SetName(QStringLiteral("DBRadioGroupTipoPremio"));
    DBRadioGroupTipoPremio->SetItems({QStringLiteral("% - Percentual"), QStringLiteral("$ - Valor")});
    DBRadioGroupTipoPremio->SetValues({QStringLiteral("P"), QStringLiteral("V")});
    DBRadioGroupTipoPremio->SetColumns(2);
    DBRadioGroupTipoPremio->setGeometry(370, 74, 280, 48);
    DBRadioGroupTipoPremio->SetDataSource(&DsMeta);
    DBRadioGroupTipoPremio->SetDataField(QStringLiteral("metatipopremio"));

    GroupBoxAnalise = new TGroupBox(this, QStringLiteral("Grupo"));
    GroupBoxAnalise->SetName(QStringLiteral("GroupBoxAnalise"));
    GroupBoxAnalise->SetHeight(150);
    GroupBoxAnalise->SetAlign(alTop);
    LabelAnalise = new TLabel(GroupBoxAnalise,
                              QStringLiteral("Informações referentes aos ultimo mese de venda do Item selecionado"));
    LabelAnalise->SetName(QStringLiteral("LabelAnalise"));
    LabelAnalise->SetHeight(20);
    LabelAnalise->SetAlign(alTop);
    DBGridAnalise = kv::GradeEm(GroupBoxAnalise, "DBGridAnalise", &DsAnalise, 0, 0, 900, 100,
                                {{"fat_vl_atual", "Fat. Mês Atual"},
                                 {"fat_vl", "Faturado"},
                                 {"vl_meta", "Vl.Meta"},
                                 {"cob_meta", "Cob.Meta"},
                                 {"qt_cli", "Qtde.Clientes"},
                                 {"qt_cli_pos", "Clientes Pos."},
                                 {"qt_pro", "Qtde.Produtos"},
                                 {"qt_pro_pos", "Produtos Pos."},
                                 {"tk_med", "Ticket M."},
                                 {"med_trim", "Media Tri."}});
    DBGridAnalise->SetAlign(alClient);

    StatusBar1->Panels(2)->SetWidth(560);
    StatusBar1->Panels(2)->SetText(
        QStringLiteral("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não informados)"));

    GroupBoxGrupo = new TGroupBox(this, QStringLiteral("Grupo"));
    GroupBoxGrupo->SetName(QStringLiteral("GroupBoxGrupo"));
    GroupBoxGrupo->SetWidth(280);
    GroupBoxGrupo->SetAlign(alLeft);
    DBGridGrupo = kv::GradeEm(GroupBoxGrupo, "DBGridGrupo", &DsGrupo, 0, 0, 260, 200,
                              {{"grupocod", "Código"}, {"grupodes", "Descrição"}});
    DBGridGrupo->SetAlign(alClient);
    DBGridGrupo->setSelectionBehavior(QAbstractItemView::SelectRows);
    GroupBoxItem = new TGroupBox(this, QStringLiteral("Itens"));
    GroupBoxItem->SetName(QStringLiteral("GroupBoxItem"));
    GroupBoxItem->SetAlign(alClient);
    LabelTipos = new TLabel(GroupBoxItem, QStringLiteral("V = Valor / P = Percentual"));
    LabelTipos->SetName(QStringLiteral("LabelTipos"));
    LabelTipos->SetHeight(20);
    LabelTipos->SetAlign(alTop);
    DBGridItem = kv::GradeEm(GroupBoxItem, "DBGridItem", &DsItem, 0, 0, 860, 200,
                             {{"itemcod", "Código"},
                              {"itemdes", "Descrição"},
                              {"metaiobjvltipo", "Tipo"},
                              {"metaiobjvl", "Valor"},
                              {"metaiobjvlpremio", "Prêmio"},
                              {"metaiobjposprotipo", "Tipo"},
                              {"metaiobjpospro", "Pos.Produto"},
                              {"metaiobjpospropremio", "Prêmio"},
                              {"metaiobjposclitipo", "Tipo"},
                              {"metaiobjposcli", "Pos.Cliente"},
                              {"metaiobjposclipremio", "Prêmio"}});
    DBGridItem->SetAlign(alClient);
    for (int c : {0, 1})
        DBGridItem->Columns(c)->SetReadOnly(true);
    DBGridItem->Columns(0)->SetWidth(60);
    DBGridItem->Columns(1)->SetWidth(220);
    for (int c : {2, 5, 8}) {
        DBGridItem->Columns(c)->SetPickList({QStringLiteral("V"), QStringLiteral("P")});
        DBGridItem->Columns(c)->SetWidth(40);
    }
    for (TDBGrid *g : {DBGridAnalise, DBGridGrupo, DBGridItem})
        m_grades.push_back(std::make_unique<TGridCustomizado>(g));

    QueryMeta.AfterScroll = [this](TDataSet *d) { QueryMetaAfterScroll(d); };
    QueryMeta.OnNewRecord = [this](TDataSet *d) { QueryMetaNewRecord(d); };
    QueryMeta.BeforePost = [this](TDataSet *d) { QueryMetaBeforePost(d); };
    QueryMeta.AfterCancel = [this](TDataSet *) { mostraEstado(); };
    QueryMeta.AfterDelete = [this](TDataSet *) { mostraEstado(); };
    DsMeta.OnStateChange = [this](TDataSource *) { mostraEstado(); };
    QueryGrupo.AfterScroll = [this](TDataSet *d) { QueryGrupoAfterScroll(d); };
    QueryItem.AfterScroll = [this](TDataSet *d) { QueryItemAfterScroll(d); };
    for (TQuery *lista : {&QueryGrupo, &QueryItem}) {
        lista->BeforeInsert = [](TDataSet *) { Abort(); };
        lista->BeforeDelete = [](TDataSet *) { Abort(); };
    }
    QueryItem.BeforePost = [this](TDataSet *d) { QueryItemBeforePost(d); };
    QueryItem.AfterOpen = [](TDataSet *d) { tformmetaatac::formataAlvos(d); };
    QueryItem.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        switch (m_filtro) {
        case FiltroItens::Grupo:
            aceita = d->FieldByName(QStringLiteral("grupocod"))->AsInteger() == m_grupoFiltrado;
            break;
        case FiltroItens::Todos:
            aceita = true;
            break;
        case FiltroItens::Alterados:
            aceita = d->UpdateStatus() != usUnmodified;
            break;
        }
    };
    for (TDBGrid *g : {DBGridAnalise, DBGridGrupo, DBGridItem})
        g->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { DBGridItemKeyDown(s, k, sh); };
    DTPInicio->OnChange = [this](TObject *) { AtualizaAnalise(); };
    DTPFim->OnChange = [this](TObject *s) { DTPFimChange(s); };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        if (antes && GroupBoxItem->isAncestorOf(antes) && (!depois || !GroupBoxItem->isAncestorOf(depois)))
            kv::ComAviso([this] { QueryItem.CheckBrowseMode(); });
    });

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsMeta, k, nullptr, this); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        FechaForm(this, &QueryMeta);
        TFormBase::FormClose(s, a);
    };
}

TFormMetaAtac::~TFormMetaAtac()
{
    if (FormMetaAtac == this)
        FormMetaAtac = nullptr;
}

bool TFormMetaAtac::TemData(const TDateTimePicker *picker)
{
    return picker->Date().isValid() && picker->Date() > picker->minimumDate();
}

void TFormMetaAtac::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
}

void TFormMetaAtac::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsMeta);
    mostraEstado();
}

bool TFormMetaAtac::editandoMeta() const
{
    return QueryMeta.State() == dsInsert || QueryMeta.State() == dsEdit;
}

void TFormMetaAtac::mostraEstado()
{
    HabilitaBotoes(&DsMeta, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = editandoMeta();
    DTPInicio->SetEnabled(editando);
    DTPFim->SetEnabled(editando);
    DBGridItem->SetReadOnly(!editando);
    DsItem.AutoEdit = editando;
    for (int c = tformmetaatac::kPrimeiraColunaAlvo; c <= tformmetaatac::kUltimaColunaAlvo; ++c) {
        DBGridItem->Columns(c)->SetReadOnly(!editando);
        DBGridItem->Columns(c)->SetColor(editando ? clWindow : clInfoBk);
    }
    cbTipo->SetEnabled(!editando);
    tbCopiar->SetEnabled(!editando && QueryMeta.Active() && !QueryMeta.IsEmpty()
                         && QueryMeta.FieldByName(QStringLiteral("metacod"))->AsInteger() > 0);
}

void TFormMetaAtac::filtraItens(FiltroItens filtro)
{
    m_filtro = filtro;
    QueryItem.ApplyFilter();
}

void TFormMetaAtac::percorreItens(FiltroItens filtro, const std::function<void()> &percurso)
{
    m_semAnalise = true;
    QueryItem.DisableControls();
    try {
        QueryItem.CheckBrowseMode();
        filtraItens(filtro);
        percurso();
    } catch (...) {
        filtraItens(FiltroItens::Grupo);
        QueryItem.EnableControls();
        m_semAnalise = false;
        throw;
    }
    filtraItens(FiltroItens::Grupo);
    QueryItem.EnableControls();
    m_semAnalise = false;
    AtualizaAnalise();
}

void TFormMetaAtac::QueryMetaAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    const int codigo = DataSet->FieldByName(QStringLiteral("metacod"))->AsInteger();
    if (DataSet->State() != dsInsert) {
        const int tipo = kv::TipoAtacDosRotulos(DataSet->FieldByName(QStringLiteral("metagrupo"))->AsString(),
                                                DataSet->FieldByName(QStringLiteral("metaitem"))->AsString());
        if (tipo >= 0)
            cbTipo->SetItemIndex(tipo);
    }
    m_tipo = cbTipo->ItemIndex();
    m_semAnalise = true;
    QueryItem.DisableControls();
    QueryGrupo.DisableControls();
    try {
        const kv::ConsultaAtac grupos = kv::SqlGruposAtac(m_tipo, CodigoEmpresa);
        kv::AbreComValores(QueryGrupo, grupos.sql, grupos.valores);
        const kv::ConsultaAtac itens =
            kv::SqlItensAtac(m_tipo, DataSet->State() == dsInsert ? 0 : codigo, CodigoEmpresa);
        kv::AbreComValores(QueryItem, itens.sql, itens.valores);
    } catch (...) {
        QueryGrupo.EnableControls();
        QueryItem.EnableControls();
        m_semAnalise = false;
        throw;
    }
    QueryGrupo.EnableControls();
    QueryItem.EnableControls();
    m_semAnalise = false;
    if (codigo > 0) {
        DTPInicio->SetDate(DataSet->FieldByName(QStringLiteral("metadtini"))->AsDate());
        DTPFim->SetDate(DataSet->FieldByName(QStringLiteral("metadtfim"))->AsDate());
    }
    AtualizaAnalise();
}

void TFormMetaAtac::QueryMetaNewRecord(TDataSet *DataSet)
{
    const QDate hoje = DataHoraServidor().date();
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    DTPInicio->SetDate(primeiro);
    DTPFim->SetDate(hoje);
    kv::IniciaNovaMeta(DataSet, primeiro, hoje);
}

void TFormMetaAtac::QueryMetaBeforePost(TDataSet *)
{
    kv::PreparaGravacaoMeta(&DsMeta, DTPInicio->Date(), DTPFim->Date(),
                            TipoGrupoMetaTexto(kv::GrupoDoTipoAtac(m_tipo)),
                            TipoItemMetaTexto(kv::ItemDoTipoAtac(m_tipo)));
}

void TFormMetaAtac::QueryGrupoAfterScroll(TDataSet *DataSet)
{
    m_grupoFiltrado = DataSet->FieldByName(QStringLiteral("grupocod"))->AsInteger();
    filtraItens(FiltroItens::Grupo);
    AtualizaAnalise();
}

void TFormMetaAtac::QueryItemAfterScroll(TDataSet *)
{
    AtualizaAnalise();
}

void TFormMetaAtac::QueryItemBeforePost(TDataSet *DataSet)
{
    kv::AjustaAlvos(DataSet, kv::AlvosAtac());
}

void TFormMetaAtac::AtualizaAnalise()
{
    if (m_semAnalise)
        return;
    if (!TemData(DTPInicio) || !TemData(DTPFim) || !QueryItem.Active() || QueryItem.IsEmpty()) {
        QueryAnalise.Close();
        return;
    }
    kv::FiltroAnaliseAtac f = kv::FiltroDaLinhaAtac(
        m_tipo, QueryItem.FieldByName(QStringLiteral("grupocod"))->AsInteger(),
        QueryItem.FieldByName(QStringLiteral("itemcod"))->AsInteger(), CodigoEmpresa);
    f.inicio = DTPInicio->Date();
    f.fim = DTPFim->Date();
    f.hoje = DataHoraServidor().date();
    const kv::ConsultaAtac analise = kv::SqlAnaliseAtac(f);
    kv::ComAviso([&] { kv::AbreComValores(QueryAnalise, analise.sql, analise.valores); });
}

void TFormMetaAtac::DTPFimChange(TObject *)
{
    if (editandoMeta() && TemData(DTPInicio) && TemData(DTPFim))
        QueryMeta.FieldByName(QStringLiteral("metanumdia"))
            ->SetAsInteger(int(DTPInicio->Date().daysTo(DTPFim->Date())));
    AtualizaAnalise();
}

void TFormMetaAtac::tbNovoClick(TObject *)
{
    if (!QueryMeta.Active())
        QueryMeta.Open();
    QueryMeta.Insert();
}

void TFormMetaAtac::tbAlterarClick(TObject *)
{
    QueryMeta.Edit();
}

void TFormMetaAtac::tbGravarClick(TObject *)
{
    const bool conferido = kv::ComAviso([this] {
        int grupo = 0, item = 0;
        try {
            percorreItens(FiltroItens::Todos, [&] {
                try {
                    kv::ConfereTiposAtac(QueryItem);
                } catch (...) {
                    grupo = QueryItem.FieldByName(QStringLiteral("grupocod"))->AsInteger();
                    item = QueryItem.FieldByName(QStringLiteral("itemcod"))->AsInteger();
                    throw;
                }
            });
        } catch (...) {
            // The row refused is shown for the user to give its kind.
            if (QueryGrupo.Locate(QStringLiteral("grupocod"), grupo))
                QueryItem.Locate(QStringLiteral("itemcod"), item);
            throw;
        }
        QueryMeta.Post();
    });
    if (!conferido || !(QueryMeta.UpdatesPending() || QueryItem.UpdatesPending()))
        return;
    const bool gravado = kv::ComAviso([this] {
        kv::GravaMetaComItens(QueryMeta, this, [this](int codigo) {
            percorreItens(FiltroItens::Alterados, [&] { kv::GravaAlvosAtac(QueryItem, codigo); });
        });
    });
    if (gravado) {
        QueryItem.CommitUpdates();
        MostraCodigo(this, &QueryMeta);
        mostraEstado();
    } else {
        QueryMeta.Edit();
    }
}

void TFormMetaAtac::tbExcluirClick(TObject *)
{
    if (!QueryMeta.Active() || QueryMeta.IsEmpty())
        return;
    kv::ExcluiMeta(QueryMeta, this);
}

void TFormMetaAtac::tbBuscarClick(TObject *)
{
    Pesquisa(QStringLiteral("select metacod, metades from meta where metades like :0 order by metades"), &DsMeta,
             DBEditDescricao, true);
}

void TFormMetaAtac::tbCopiarClick(TObject *)
{
    if (!QueryMeta.Active() || QueryMeta.IsEmpty())
        return;
    const int antigo = QueryMeta.FieldByName(QStringLiteral("metacod"))->AsInteger();
    if (antigo <= 0)
        return;
    const QString descricao = QueryMeta.FieldByName(QStringLiteral("metades"))->AsString();
    kv::ComAviso([&] {
        DuplicaRegistro(&DsMeta, {},
                        QStringLiteral("select metacod, metades, metausuparcod, metahorario, metasta, metadtini, "
                                       "metadtfim, metanumdia, metagrupo, metaitem, metatipopremio, metavlpremio from "
                                       "meta where metacod = ")
                            + QString::number(antigo));
        QueryMeta.FieldByName(QStringLiteral("metacod"))->SetAsInteger(0);
        QueryMeta.FieldByName(QStringLiteral("metades"))->SetAsString(descricao + QStringLiteral(" - CÓPIA"));
        QueryMeta.FieldByName(QStringLiteral("metasta"))->SetAsString(QStringLiteral("A"));
        const std::unique_ptr<TQuery> alvos =
            AbreConsulta(QStringLiteral("select * from metai where metaimetacod = :0"), antigo);
        percorreItens(FiltroItens::Todos, [&] {
            for (; !alvos->Eof(); alvos->Next()) {
                if (!QueryItem.Locate(QStringLiteral("grupocod;itemcod"),
                                      QVariantList{alvos->FieldByName(QStringLiteral("metaigrupocod"))->Value(),
                                                   alvos->FieldByName(QStringLiteral("metaiitemcod"))->Value()}))
                    continue;
                QueryItem.Edit();
                for (const QString &coluna : kv::ColunasAlvoAtac())
                    QueryItem.FieldByName(coluna)->SetValue(alvos->FieldByName(coluna)->Value());
                QueryItem.Post();
            }
        });
    });
}

void TFormMetaAtac::DBGridItemKeyDown(TObject *, quint16 &Key, TShiftState)
{
    const bool sobrescreve = Key == kv::VK_F7;
    if ((!sobrescreve && Key != kv::VK_F8) || !editandoMeta())
        return;
    const int coluna = DBGridItem->SelectedIndex();
    if (coluna < tformmetaatac::kPrimeiraColunaAlvo || coluna > tformmetaatac::kUltimaColunaAlvo
        || !QueryItem.Active() || QueryItem.IsEmpty())
        return;
    if (!kv::ConfirmaRepeticao())
        return;
    kv::ComAviso([&] {
        QueryItem.CheckBrowseMode();
        // A kind is a letter and is repeated as typed; the figures as numbers.
        TField *campo = DBGridItem->Columns(coluna)->Field();
        const QVariant valor = campo->Value();
        m_semAnalise = true;
        try {
            kv::RepeteValores(QueryItem, campo, valor, sobrescreve, kv::AlvosAtac(), {});
        } catch (...) {
            m_semAnalise = false;
            throw;
        }
        m_semAnalise = false;
        AtualizaAnalise();
    });
}
