/*
 * Builds the wholesale goals and campaigns screen on FormMetaBase. A type combo picks one of four
 * goal types, which decides the group and item lists, the labels stored with the goal and the
 * statements of its targets. Each row holds three targets side by side, each with a kind, a value
 * and a prize. A Copy button duplicates the current goal together with its targets, and a grid of
 * sales analysis follows the selected item row. Scrolling the goal sets the type from the stored
 * labels, reopens both lists, loads the pickers and then refreshes the analysis. The m_abrindo
 * flag and Percorrendo() keep the analysis from running while the lists are reopened or walked.
 */
#include "commercial/goals/TFormMetaAtac.h"

#include "commercial/goals/RegrasMetaAtac.h"
#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/TiposMeta.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormMetaAtac *FormMetaAtac = nullptr;

namespace tformmetaatac {

// A picker standing on this date holds none.
const QDate kSemData(1899, 12, 30);

kv::DefinicaoTelaMeta definicao()
{
    kv::DefinicaoTelaMeta d;
    d.nome = QStringLiteral("FormMetaAtac");
    d.titulo = QStringLiteral("Administração de metas / campanhas");
    d.tituloPainel = QStringLiteral("ADMINISTRAÇÃO DE METAS / CAMPANHAS [v26.04.01.1]");
    d.copiar = true;
    d.colunasItens = {{QStringLiteral("itemcod"), QStringLiteral("Código")},
                      {QStringLiteral("itemdes"), QStringLiteral("Descrição")},
                      {QStringLiteral("metaiobjvltipo"), QStringLiteral("Tipo")},
                      {QStringLiteral("metaiobjvl"), QStringLiteral("Valor")},
                      {QStringLiteral("metaiobjvlpremio"), QStringLiteral("Prêmio")},
                      {QStringLiteral("metaiobjposprotipo"), QStringLiteral("Tipo")},
                      {QStringLiteral("metaiobjpospro"), QStringLiteral("Pos.Produto")},
                      {QStringLiteral("metaiobjpospropremio"), QStringLiteral("Prêmio")},
                      {QStringLiteral("metaiobjposclitipo"), QStringLiteral("Tipo")},
                      {QStringLiteral("metaiobjposcli"), QStringLiteral("Pos.Cliente")},
                      {QStringLiteral("metaiobjposclipremio"), QStringLiteral("Prêmio")}};
    d.primeiraColunaAlvo = 2;
    // Grid columns 2 to 10 are the nine target columns, a kind, value and prize for each of the
    // three targets.
    d.ultimaColunaAlvo = 10;
    d.alvos = kv::AlvosAtac();
    // The three targets live side by side: a repetition writes its column
    // only.
    return d;
}

} // namespace tformmetaatac

TFormMetaAtac::TFormMetaAtac(QWidget *parent) : kv::FormMetaBase(tformmetaatac::definicao(), parent)
{
    resize(1180, 700);
    tbCopiar->SetCaption(QStringLiteral("Copiar"));
    QWidget *p = PanelCabecalho;
    kv::RotuloEm(p, "Tipo", 8, 32);
    // The combo takes the left of the header, so the description label, edit and active box are
    // moved right to make room.
    cbTipo = kv::ComboLista(p, "cbTipo", kv::TiposMetaAtac(), 8, 50, 200);
    if (auto *rotulo = p->findChild<TLabel *>(QStringLiteral("LabelDescricao")))
        rotulo->SetLeft(220);
    DBEditDescricao->SetBounds(220, 50, 460, 22);
    DBCheckBoxAtiva->SetLeft(696);
    // Each picker's minimum is kSemData, and that date displays as a blank. TemData reads a picker
    // left on it as holding no date.
    for (TDateTimePicker *d : {DTPInicio, DTPFim}) {
        d->setMinimumDate(tformmetaatac::kSemData);
        d->setSpecialValueText(QStringLiteral(" "));
        d->SetDate(tformmetaatac::kSemData);
    }

    // Opened with an empty statement; AtualizaAnalise supplies the real one each time it reads.
    kv::PreparaConsultaLeitura(QueryAnalise, DsAnalise, "QueryAnalise", QString());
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

    LabelTipos = new TLabel(GroupBoxItem, QStringLiteral("V = Valor / P = Percentual"));
    LabelTipos->SetName(QStringLiteral("LabelTipos"));
    LabelTipos->SetHeight(20);
    LabelTipos->SetAlign(alTop);
    // Columns 2, 5 and 8 are the three Tipo columns. Their pick list holds V or P, as LabelTipos
    // explains.
    for (int c : {2, 5, 8}) {
        DBGridItem->Columns(c)->SetPickList({QStringLiteral("V"), QStringLiteral("P")});
        DBGridItem->Columns(c)->SetWidth(40);
    }
    // m_grades owns the customizer of each of the three grids.
    for (TDBGrid *g : {DBGridAnalise, DBGridGrupo, DBGridItem})
        m_grades.push_back(std::make_unique<TGridCustomizado>(g));
    // The analysis grid takes the same key handler as the item grid.
    DBGridAnalise->OnKeyDown = DBGridItem->OnKeyDown;

    QueryMeta.AfterScroll = [this](TDataSet *d) { QueryMetaAfterScroll(d); };
    // Moving to another item row, or changing the start date, reruns the analysis. The end picker
    // also recomputes the day count (DTPFimChange).
    QueryItem.AfterScroll = [this](TDataSet *) { AtualizaAnalise(); };
    DTPInicio->OnChange = [this](TObject *) { AtualizaAnalise(); };
    DTPFim->OnChange = [this](TObject *s) { DTPFimChange(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormMetaAtac::~TFormMetaAtac()
{
    if (FormMetaAtac == this)
        FormMetaAtac = nullptr;
}

bool TFormMetaAtac::TemData(const TDateTimePicker *picker)
{
    // The date must be strictly after the minimum, so a picker left on kSemData counts as empty.
    return picker->Date().isValid() && picker->Date() > picker->minimumDate();
}

void TFormMetaAtac::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsMeta);
    mostraEstado();
}

void TFormMetaAtac::estadoMudou(bool editando)
{
    cbTipo->SetEnabled(!editando);
    // Copy needs a stored goal (code above 0) and no edit in progress. A goal still being
    // inserted, with code 0, cannot be copied.
    tbCopiar->SetEnabled(!editando && QueryMeta.Active() && !QueryMeta.IsEmpty()
                         && QueryMeta.FieldByName(QStringLiteral("metacod"))->AsInteger() > 0);
}

QDate TFormMetaAtac::inicioNovaMeta(const QDate &hoje) const
{
    // A new goal starts on day 1 of the current month, whatever the current day is.
    return QDate(hoje.year(), hoje.month(), 1);
}

QString TFormMetaAtac::rotuloGrupo() const
{
    // The type is mapped to its group kind and then to that kind's label, which is the label
    // stored in metagrupo.
    return TipoGrupoMetaTexto(kv::GrupoDoTipoAtac(m_tipo));
}

QString TFormMetaAtac::rotuloItem() const
{
    return TipoItemMetaTexto(kv::ItemDoTipoAtac(m_tipo));
}

QString TFormMetaAtac::sqlBusca() const
{
    // Unlike the search of the other goal screen, this one is not restricted by labels. Each
    // goal's type is read back from its labels on scroll.
    return QStringLiteral("select metacod, metades from meta where metades like :0 order by metades");
}

void TFormMetaAtac::QueryMetaAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    const int codigo = DataSet->FieldByName(QStringLiteral("metacod"))->AsInteger();
    // On an inserted row the combo keeps the user's choice. A stored goal whose labels match no
    // type (-1) also leaves the combo as it is.
    if (DataSet->State() != dsInsert) {
        const int tipo = kv::TipoAtacDosRotulos(DataSet->FieldByName(QStringLiteral("metagrupo"))->AsString(),
                                                DataSet->FieldByName(QStringLiteral("metaitem"))->AsString());
        if (tipo >= 0)
            cbTipo->SetItemIndex(tipo);
    }
    m_tipo = cbTipo->ItemIndex();
    // While the lists reopen, each scroll of QueryItem would call AtualizaAnalise; the flag makes
    // those calls return at once.
    m_abrindo = true;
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
        m_abrindo = false;
        throw;
    }
    QueryGrupo.EnableControls();
    QueryItem.EnableControls();
    m_abrindo = false;
    // Only a stored goal loads its period, so a new goal keeps the dates already in the pickers.
    if (codigo > 0) {
        DTPInicio->SetDate(DataSet->FieldByName(QStringLiteral("metadtini"))->AsDate());
        DTPFim->SetDate(DataSet->FieldByName(QStringLiteral("metadtfim"))->AsDate());
    }
    // The analysis runs once, after both lists are open.
    AtualizaAnalise();
}

void TFormMetaAtac::AtualizaAnalise()
{
    if (m_abrindo || Percorrendo())
        return;
    // Without both dates or without a selected row, the analysis query is closed, so its grid
    // shows nothing.
    if (!TemData(DTPInicio) || !TemData(DTPFim) || !QueryItem.Active() || QueryItem.IsEmpty()) {
        QueryAnalise.Close();
        return;
    }
    kv::FiltroAnaliseAtac f = kv::FiltroDaLinhaAtac(
        m_tipo, QueryItem.FieldByName(QStringLiteral("grupocod"))->AsInteger(),
        QueryItem.FieldByName(QStringLiteral("itemcod"))->AsInteger(), CodigoEmpresa);
    f.inicio = DTPInicio->Date();
    f.fim = DTPFim->Date();
    // The server's date, not the local one, bounds the current month's sales.
    f.hoje = DataHoraServidor().date();
    const kv::ConsultaAtac analise = kv::SqlAnaliseAtac(f);
    // A failing analysis is shown as a warning and does not propagate.
    kv::ComAviso([&] { kv::AbreComValores(QueryAnalise, analise.sql, analise.valores); });
}

void TFormMetaAtac::DTPFimChange(TObject *)
{
    if (editandoMeta() && TemData(DTPInicio) && TemData(DTPFim))
        QueryMeta.FieldByName(QStringLiteral("metanumdia"))
            ->SetAsInteger(int(DTPInicio->Date().daysTo(DTPFim->Date())));
    AtualizaAnalise();
}

void TFormMetaAtac::confereItens()
{
    int grupo = 0, item = 0;
    try {
        // Every row of every group is checked. The group and item of the first refused row are
        // kept before the error leaves the walk.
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
}

void TFormMetaAtac::gravaItens(int codigo)
{
    kv::GravaAlvosAtac(QueryItem, codigo);
}

void TFormMetaAtac::tbCopiarClick(TObject *)
{
    // Copy works only from a stored goal, with a code above 0.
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
        // Code 0 makes the duplicate a new goal, which draws its own code from the sequence on
        // save. It is renamed with " - CÓPIA" and set active.
        QueryMeta.FieldByName(QStringLiteral("metacod"))->SetAsInteger(0);
        QueryMeta.FieldByName(QStringLiteral("metades"))->SetAsString(descricao + QStringLiteral(" - CÓPIA"));
        QueryMeta.FieldByName(QStringLiteral("metasta"))->SetAsString(QStringLiteral("A"));
        // The stored targets are read by the old code, so they come from the source goal even
        // though the screen now shows the copy.
        const std::unique_ptr<TQuery> alvos =
            AbreConsulta(QStringLiteral("select * from metai where metaimetacod = :0"), antigo);
        percorreItens(FiltroItens::Todos, [&] {
            for (; !alvos->Eof(); alvos->Next()) {
                // A stored pair that is not in the current lists is skipped, for example a seller
                // that is no longer among the active ones.
                if (!QueryItem.Locate(QStringLiteral("grupocod;itemcod"),
                                      QVariantList{alvos->FieldByName(QStringLiteral("metaigrupocod"))->Value(),
                                                   alvos->FieldByName(QStringLiteral("metaiitemcod"))->Value()}))
                    continue;
                QueryItem.Edit();
                // The nine target columns have the same names in metai and in the item rows, so
                // each is copied by name.
                for (const QString &coluna : kv::ColunasAlvoAtac())
                    QueryItem.FieldByName(coluna)->SetValue(alvos->FieldByName(coluna)->Value());
                // Posting leaves these as changed rows of the list, which GravaAlvosAtac writes
                // when the copy is saved.
                QueryItem.Post();
            }
        });
    });
}
