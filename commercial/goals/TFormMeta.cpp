/*
 * Builds the goals administration screen on FormMetaBase. definicao supplies the six grid columns,
 * marks grid columns 2 to 5 (value to litres) as targets, and allows one target per row, with a
 * repeated target clearing the others. Configura must run before the screen is usable: until then
 * new goal and search stay disabled and the search statement is empty. Scrolling the goal reopens
 * the item and group lists for its code and loads the two date pickers. Saving refuses a goal with
 * no row that has a target, then writes the targets through GravaAlvosMeta.
 */
#include "commercial/goals/TFormMeta.h"

#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/TiposMeta.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// The destructor clears this only when it still points to the instance being destroyed.
TFormMeta *FormMeta = nullptr;

namespace tformmeta {

kv::DefinicaoTelaMeta definicao()
{
    kv::DefinicaoTelaMeta d;
    d.nome = QStringLiteral("FormMeta");
    d.titulo = QStringLiteral("Administração de Metas");
    d.tituloPainel = QStringLiteral("ADMINISTRAÇÃO DE METAS [v17.09.29.01]");
    d.colunasItens = {{QStringLiteral("itemcod"), QStringLiteral("Código")},
                      {QStringLiteral("itemdes"), QStringLiteral("Descrição")},
                      {QStringLiteral("metaiobjvl"), QStringLiteral("Valor")},
                      {QStringLiteral("metaiobjqt"), QStringLiteral("Qtde")},
                      {QStringLiteral("metaiobjpeso"), QStringLiteral("Peso")},
                      {QStringLiteral("metaiobjlitro"), QStringLiteral("Litro")}};
    // Indexes into colunasItens: 2 is Valor and 5 is Litro, so the four target columns are the
    // ones from 2 to 5.
    d.primeiraColunaAlvo = 2;
    d.ultimaColunaAlvo = 5;
    d.alvos = QStringList{QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjqt"), QStringLiteral("metaiobjpeso"),
                          QStringLiteral("metaiobjlitro")};
    // One target a row: a repeated one takes the place of the others.
    d.limpaAoRepetir = d.alvos;
    d.alvoUnico = true;
    return d;
}

} // namespace tformmeta

TFormMeta::TFormMeta(QWidget *parent) : kv::FormMetaBase(tformmeta::definicao(), parent)
{
    resize(980, 620);
    // The prize field sits in the header at x 666, with its label above the edit and the edit
    // accepting digits only.
    kv::RotuloEm(PanelCabecalho, "Valor Prêmio", 666, 78);
    DBEditVlPremio = kv::EditDoCampo(PanelCabecalho, &DsMeta, "DBEditVlPremio", "metavlpremio", 666, 96, 120);
    (new TCompCtrl(DBEditVlPremio))->AceitarNumeros();
    QueryMeta.AfterScroll = [this](TDataSet *d) { QueryMetaAfterScroll(d); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormMeta::~TFormMeta()
{
    if (FormMeta == this)
        FormMeta = nullptr;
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
    // Controls are frozen while both statements are replaced and thawed in reverse order, so the
    // grids never show a half-changed pair.
    QueryItem.DisableControls();
    QueryGrupo.DisableControls();
    QueryItem.SQL.SetText(kv::SqlItensMeta(tipoGrupo, tipoItem));
    QueryGrupo.SQL.SetText(kv::SqlGruposMeta(tipoGrupo, condicaoGrupo));
    QueryGrupo.EnableControls();
    QueryItem.EnableControls();
    m_configurada = true;
    // The form is started only after both statements and the configured flag are set, so the first
    // state refresh already sees a configured screen.
    IniciaForm(this, &DsMeta);
    GroupBoxGrupo->SetVisible(mostraGrupos);
    mostraEstado();
}

void TFormMeta::estadoMudou(bool)
{
    // Opened without a configuration the screen has no kinds to keep goals of.
    if (!m_configurada) {
        tbNovo->SetEnabled(false);
        tbBuscar->SetEnabled(false);
    }
}

QString TFormMeta::rotuloGrupo() const
{
    return TipoGrupoMetaTexto(m_tipoGrupo);
}

QString TFormMeta::rotuloItem() const
{
    return TipoItemMetaTexto(m_tipoItem);
}

QString TFormMeta::sqlBusca() const
{
    if (!m_configurada)
        return QString();
    // Only goals stored with this screen's two kind labels are found. Parameter :0 is the
    // description pattern.
    return QStringLiteral("select metacod, metades from meta where metades like :0       and metagrupo = '")
           + rotuloGrupo() + QStringLiteral("' ") + QStringLiteral("      and metaitem  = '") + rotuloItem()
           + QStringLiteral("' ") + QStringLiteral("order by metades");
}

void TFormMeta::abreListas(const QVariant &codigo)
{
    QueryItem.DisableControls();
    QueryGrupo.DisableControls();
    // Both lists take the same goal code as parameter. On failure the controls are thawed before
    // the error propagates, so the grids are not left frozen.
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

void TFormMeta::QueryMetaAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    // The lists are reopened first; the pickers then show the goal's period.
    abreListas(DataSet->FieldByName(QStringLiteral("metacod"))->AsInteger());
    DTPInicio->SetDate(DataSet->FieldByName(QStringLiteral("metadtini"))->AsDate());
    DTPFim->SetDate(DataSet->FieldByName(QStringLiteral("metadtfim"))->AsDate());
}

void TFormMeta::confereItens()
{
    // The rows with a target are filtered and their emptiness is read. The group filter is put
    // back before raising, so the grid returns to the group's rows even when the save is refused.
    filtraItens(FiltroItens::ComAlvo);
    const bool semAlvo = QueryItem.IsEmpty();
    filtraItens(FiltroItens::Grupo);
    if (semAlvo)
        throw Exception(QStringLiteral("Informe os dados de pelo menos um item."));
}

void TFormMeta::gravaItens(int codigo)
{
    kv::GravaAlvosMeta(QueryItem, codigo);
}

void TFormMeta::metaExcluida()
{
    // After a deletion the lists are reopened for code 0. An error there is shown as a warning and
    // not raised.
    kv::ComAviso([this] { abreListas(0); });
}
