/*
 * A rule-editing screen shared by the tax rule forms: a Filtros tab with a situation choice and
 * filter controls, and a Resultado tab with a master grid beside a grid of rule rows. A derived
 * screen's constructor must call CriaFiltros and CriaEditor or CriaEditorPorEstado, since
 * Pesquisa, Repete and Gravar go straight through Editor. MontaPesquisa, overridden per screen,
 * builds the two queries that Selecionar runs. Alterar sets m_editando, and MostraEstado derives
 * each button, grid and filter state from that flag and m_textos. F7 and F8 in a rule grid copy
 * the current row's values to other rows, and Gravar hands the changes to the editor and searches
 * again.
 */
#include "fiscal/taxrules/TelaEditorRegras.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookupGrid.h"
#include "core/TGridCustomizado.h"
#include "core/ValidarCampo.h"
#include "fiscal/taxrules/RegrasPorEstado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QFontMetrics>

#include <optional>

namespace kv {

namespace {

const QString kTeclasRepeticao =
    QStringLiteral("F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não informados)");

// Function-key codes are consecutive, so F1 plus 6 is F7 and F1 plus 7 is F8.
constexpr quint16 kF7 = VK_F1 + 6;
constexpr quint16 kF8 = VK_F1 + 7;

// Prefers the message a BaseException carries; any other exception's what() is read as UTF-8.
QString mensagemDe(const std::exception &e)
{
    if (const auto *b = dynamic_cast<const BaseException *>(&e))
        return b->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TelaEditorRegras::TelaEditorRegras(QWidget *parent, const QString &nome, const QString &titulo, const QString &caption)
    : TFormBase(parent)
{
    SetName(nome);
    SetCaption(caption);
    resize(1030, 680);
    // Key preview lets FormKeyDown see Escape before the focused control does.
    SetKeyPreview(true);

    PanelTitulo = PainelTituloEm(this, titulo);
    ToolBar1 = BarraPadrao(this,
                           {{&tbBuscar, "tbBuscar"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                            {&tbSair, "tbSair"}},
                           80, 36);
    tbBuscar->SetCaption(QStringLiteral("&Selecionar"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabResultado->SetName(QStringLiteral("TabResultado"));

    RGSituacao = EscolhaEm(TabFiltros, "RGSituacao", "Situação",
                           {QStringLiteral("Não tributado"), QStringLiteral("Tributado"), QStringLiteral("Todos")}, 2,
                           8, 8, 180, 1);
    GroupBoxFiltros = new TGroupBox(TabFiltros);
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetCaption(QStringLiteral("Filtros"));

    LabelRegistros = new TLabel(TabResultado, QStringLiteral("Número de registros: 0"));
    LabelRegistros->SetName(QStringLiteral("LabelRegistros"));
    LabelRegistros->SetBounds(8, 6, 300, 18);

    QueryMestre.SetName(QStringLiteral("QueryMestre"));
    QueryMestre.SetDatabase(vuzov);
    DsMestre.SetDataSet(&QueryMestre);
    // AutoEdit off keeps typing in the master grid from putting the query into edit.
    DsMestre.AutoEdit = false;
    // The rule rows are written by the editor's own statements, never by
    // the query.
    QTribUF.SetName(QStringLiteral("QTribUF"));
    QTribUF.SetDatabase(vuzov);
    QTribUF.SetCachedUpdates(true);
    DsTribUF.SetDataSet(&QTribUF);
    DsTribUF.AutoEdit = false;

    GroupBoxMestre = new TGroupBox(TabResultado);
    GroupBoxMestre->SetName(QStringLiteral("GroupBoxMestre"));
    GroupBoxMestre->SetBounds(8, 28, 400, 520);
    GradeMestre = GradeEm(GroupBoxMestre, "DBGridNCM", &DsMestre, 8, 20, 384, 492, {});
    DBGridTribUF = GradeEm(TabResultado, "DBGridTribUF", &DsTribUF, 416, 34, 596, 514, {});

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    RGSituacao->OnClick = [this](TObject *s) { RGSituacaoClick(s); };
    // The rule grid is registered like any extra rule grid, so MostraEstado and the F7/F8 keys
    // treat them all alike.
    AdicionaGradeRegras(DBGridTribUF);
    // Derived screens may replace or clear this title-click search.
    GradeMestre->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
}

TelaEditorRegras::~TelaEditorRegras()
{
    // The editor gives the queries their handlers back before they go.
    LookupsGrade.reset();
    // Both resets run in the destructor body, so the grid lookups and then the editor go before
    // any member query is destroyed.
    Editor.reset();
}

// Every grid passed here is made read-only or writable with the rule grid in MostraEstado, takes
// F7/F8 for repetition, and is drawn by DesenhaCelulaRegra with this form.
void TelaEditorRegras::AdicionaGradeRegras(TDBGrid *grade)
{
    m_gradesRegras << grade;
    grade->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { DBGridTribUFKeyDown(s, k, shift); };
    grade->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState shift) { DBGridTribUFKeyUp(s, k, shift); };
    grade->OnDrawColumnCell = [this, grade](TObject *, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        DesenhaCelulaRegra(grade, this, r, c, col, st);
    };
}

void TelaEditorRegras::CriaFiltros(const std::vector<FiltroTrib> &filtros, bool departamentosEncadeados)
{
    Filtros = std::make_unique<FiltrosTributacao>(GroupBoxFiltros, filtros, 12, 22, departamentosEncadeados);
    // The filters start at 12,22 inside the group box. The box is then placed 8 pixels below the
    // situation choice and sized to the bottom edge Fundo reports plus 12.
    GroupBoxFiltros->SetBounds(8, RGSituacao->Top() + RGSituacao->Height() + 8, 1006, Filtros->Fundo() + 12);
    for (const FiltrosTributacao::Filtro &f : Filtros->Filtros()) {
        new TCompCtrl(f.codigo);
        // Descriptions get the info color used for text the user does not type.
        f.descricao->SetColor(clInfoBk);
        if (f.embalagemDes)
            f.embalagemDes->SetColor(clInfoBk);
    }
}

void TelaEditorRegras::CriaEditor(const QString &tituloMestre, EditorRegras::Configuracao configuracao)
{
    GroupBoxMestre->SetCaption(tituloMestre);
    Editor = std::make_unique<EditorRegras>(QueryMestre, QTribUF, std::move(configuracao));
    // LookupsGrade must exist before ColunasRegrasUF builds the rule grid's columns from it.
    LookupsGrade = std::make_unique<TCriadorLookupGrid>(DBGridTribUF);
}

// Builds the rule grid for one tax group per regime, state of origin and state of destination,
// keyed also by the master's campoChave.
void TelaEditorRegras::CriaEditorPorEstado(const QString &tituloMestre, const QString &campoMestre,
                                           const QString &campoChave, const QString &sqlExclui,
                                           const QString &sqlInclui)
{
    CamposDoGrupo(QTribUF);
    EditorRegras::Configuracao cfg;
    cfg.campoMestre = campoMestre;
    cfg.campoMestreRegra = campoChave;
    cfg.editaveis = {QStringLiteral("gtcod")};
    cfg.camposLinha = {QStringLiteral("regtribcod"), QStringLiteral("uforig"), QStringLiteral("ufdest")};
    cfg.AoPostar = MarcaPresencaDoGrupo;
    // A company without a regime or without price books has no key for a
    // rule: its rows are shown but take no group.
    cfg.Editavel = [](const TDataSet &r) {
        return !r.FieldByName(QStringLiteral("ufdest"))->IsNull() && !r.FieldByName(QStringLiteral("regtribcod"))->IsNull();
    };
    cfg.sqlExclui = sqlExclui;
    cfg.sqlInclui = sqlInclui;
    cfg.insercaoSubstitui = true;
    cfg.ValoresExclui = [campoChave](const TDataSet &r) {
        return QVariantList{r.FieldByName(QStringLiteral("regtribcod"))->Value(),
                            r.FieldByName(QStringLiteral("uforig"))->AsString(),
                            r.FieldByName(QStringLiteral("ufdest"))->AsString(), r.FieldByName(campoChave)->Value()};
    };
    cfg.ValoresInclui = [campoChave](const TDataSet &r) -> std::optional<QVariantList> {
        // A group of 0 or less gives nothing to insert, so saving such a row writes no rule for
        // it; ConfereCodigo likewise lets such a code through unchecked.
        if (GrupoDe(r) <= 0)
            return std::nullopt;
        return QVariantList{r.FieldByName(QStringLiteral("regtribcod"))->Value(),
                            r.FieldByName(QStringLiteral("uforig"))->AsString(),
                            r.FieldByName(QStringLiteral("ufdest"))->AsString(), GrupoDe(r),
                            r.FieldByName(campoChave)->Value()};
    };
    CriaEditor(tituloMestre, std::move(cfg));
    ColunasRegrasUF(DBGridTribUF, QTribUF, *LookupsGrade);
    // Only the group column can be typed into; MostraEstado reads this list.
    DefineColunasEditaveis({QStringLiteral("gtcod")});
}

void TelaEditorRegras::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    mostraTeclas();
    MostraEstado();
    // Runs the situation handler once, so the group filter starts cleared and enabled to match the
    // default choice.
    RGSituacaoClick(RGSituacao);
}

void TelaEditorRegras::mostraTeclas()
{
    // Each help text gets a panel as wide as it reads.
    const QFontMetrics medida(StatusBar1->font());
    const QString textos[] = {kTeclasRepeticao, m_textos.teclaControle};
    for (int i = 0; i < 2; ++i) {
        StatusBar1->Panels(i)->SetText(textos[i]);
        StatusBar1->Panels(i)->SetWidth(medida.horizontalAdvance(textos[i]) + 24);
    }
    StatusBar1->Panels(2)->SetText(QString());
}

void TelaEditorRegras::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Closing discards rows changed and not saved, without a question.
    FechaForm(this, nullptr);
    TFormBase::FormClose(Sender, Action);
}

void TelaEditorRegras::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Outside editing, Escape closes the form. While editing, it asks the desistir question and,
    // on yes, leaves editing without closing. Zeroing the key stops Escape from going further.
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (!m_editando)
            Close();
        else if (Mensagem(m_textos.desistir, 16) == mrYes)
            SaiDaEdicao();
        return;
    }
    TeclaForm(nullptr, Key, nullptr, this);
}

void TelaEditorRegras::tbBuscarClick(TObject *)
{
    if (!m_editando)
        Pesquisa();
}

// Returns false when MontaPesquisa rejects a filter with TExcecaoEdit, leaving the previous
// results in place. Other exceptions pass to the caller.
bool TelaEditorRegras::Pesquisa()
{
    ComandoComValores mestre, regras;
    try {
        MontaPesquisa(mestre, regras);
    } catch (const TExcecaoEdit &e) {
        PageControl1->SetActivePage(TabFiltros);
        Mensagem(e.message(), 4);
        if (e.Controle())
            e.Controle()->SetFocus();
        return false;
    }
    Editor->Pesquisa(mestre, regras);
    LabelRegistros->SetCaption(QStringLiteral("Número de registros: ") + QString::number(Editor->QuantidadeMestres()));
    PageControl1->SetActivePage(TabResultado);
    // MostraEstado runs again because PodeAlterar depends on whether the new master query holds
    // rows.
    MostraEstado();
    return true;
}

// Hook for derived screens to refuse F7/F8 in a given rule grid; the base allows every grid.
bool TelaEditorRegras::PodeRepetir(const TDBGrid *) const
{
    return true;
}

bool TelaEditorRegras::PodeAlterar() const
{
    return QueryMestre.Active() && !QueryMestre.IsEmpty() && QTribUF.Active();
}

void TelaEditorRegras::tbAlterarClick(TObject *)
{
    if (m_editando || !PodeAlterar())
        return;
    m_editando = true;
    MostraEstado();
    PageControl1->SetActivePage(TabResultado);
    DBGridTribUF->SetFocus();
}

void TelaEditorRegras::SaiDaEdicao()
{
    // Cancel is reached only with the rule query open. m_editando is cleared before MostraEstado
    // so the grids turn read-only again.
    if (QTribUF.Active())
        QTribUF.Cancel();
    m_editando = false;
    MostraEstado();
}

void TelaEditorRegras::tbGravarClick(TObject *)
{
    if (!m_editando || Mensagem(QStringLiteral("Tem certeza que deseja prosseguir?"), 16) != mrYes)
        return;
    try {
        Editor->Grava(this);
    } catch (const std::exception &e) {
        // Nothing of this save remains; the marked rows stay shown and
        // marked, editing goes on so the user can correct and save again.
        Mensagem(mensagemDe(e), 4);
        return;
    }
    // m_editando is cleared before Pesquisa, so the MostraEstado it calls already shows the screen
    // out of editing. The new search then shows the saved rules.
    m_editando = false;
    Pesquisa();
    Mensagem(m_textos.sucesso, 8);
}

void TelaEditorRegras::tbSairClick(TObject *)
{
    Close();
}

void TelaEditorRegras::RGSituacaoClick(TObject *)
{
    FiltrosTributacao::Filtro *grupo = Filtros ? Filtros->Do(FiltroTrib::Grupo) : nullptr;
    if (!grupo)
        return;
    // A group picked under one situation is dropped whenever the situation changes, as Não
    // tributado disables the group filter. Screens without a group filter return before
    // MostraEstado.
    grupo->codigo->Clear();
    grupo->descricao->Clear();
    MostraEstado();
}

void TelaEditorRegras::DefineColunasEditaveis(const QStringList &campos)
{
    m_colunasEditaveis = campos;
}

void TelaEditorRegras::MostraEstado()
{
    tbBuscar->SetEnabled(!m_editando);
    tbAlterar->SetEnabled(!m_editando && PodeAlterar());
    tbGravar->SetEnabled(m_editando);
    // Sair works during editing only when the screen's texts allow it.
    tbSair->SetEnabled(!m_editando || m_textos.sairNaEdicao);
    // Screens with semEdicao keep the rule grids writable without Alterar.
    const bool gradeGravavel = m_editando || m_textos.semEdicao;
    DsTribUF.AutoEdit = gradeGravavel;
    for (TDBGrid *grade : m_gradesRegras) {
        grade->SetReadOnly(!gradeGravavel);
        for (int i = 0; i < grade->ColumnCount(); ++i) {
            TColumn *c = grade->Columns(i);
            // Names match case-insensitively, and only listed columns are ever writable. Only
            // their color follows the state: window color when writable, info color otherwise.
            const bool editavel = m_colunasEditaveis.contains(c->FieldName(), Qt::CaseInsensitive);
            c->SetReadOnly(!editavel || !gradeGravavel);
            if (editavel)
                c->SetColor(gradeGravavel ? clWindow : clInfoBk);
        }
    }
    if (!Filtros)
        return;
    // The filters lock during editing only when travaFiltros is set.
    const bool filtros = !m_editando || !m_textos.travaFiltros;
    HabilitarControles(Filtros->Edits(), filtros, clWindow);
    HabilitarControles(Filtros->Descricoes(), filtros, clInfoBk);
    HabilitarControlesSemCor(Filtros->Botoes(), filtros);
    HabilitarControlesSemCor({RGSituacao}, filtros);
    // The group filter serves "Tributado" and "Todos" only.
    if (FiltrosTributacao::Filtro *grupo = Filtros->Do(FiltroTrib::Grupo)) {
        // Item 0 is Não tributado, which has no group to filter by.
        const bool ativo = filtros && RGSituacao->ItemIndex() != 0;
        HabilitarControlesSemCor({grupo->codigo, grupo->botao, grupo->descricao}, ativo);
        grupo->codigo->SetEnabled(ativo);
        grupo->botao->SetEnabled(ativo);
    }
}

void TelaEditorRegras::DBGridTribUFKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key != kF7 && Key != kF8)
        return;
    const auto *grade = qobject_cast<const TDBGrid *>(Sender);
    // A sender that is not a grid skips the PodeRepetir check.
    if (grade && !PodeRepetir(grade))
        return;
    const bool sobrescreve = Key == kF7;
    Key = 0;
    // F7 overwrites and F8 fills only values not given. Ctrl extends the repetition to the other
    // masters, as the teclaControle text in the status bar describes.
    Repete(sobrescreve, (Shift & ssCtrl) != 0);
}

void TelaEditorRegras::DBGridTribUFKeyUp(TObject *, quint16 &Key, TShiftState)
{
    SoltaControle(Key);
}

void TelaEditorRegras::Repete(bool sobrescreve, bool todosMestres)
{
    // Repetition needs the grid writable (editing or semEdicao) and at least one rule row.
    if (!(m_editando || m_textos.semEdicao) || !QTribUF.Active() || QTribUF.IsEmpty())
        return;
    if (Mensagem(todosMestres ? m_textos.repeteMestres : m_textos.repeteLinhas, 16) != mrYes)
        return;
    // Posting the pending edit first makes a value just typed into the current row part of what is
    // repeated.
    Editor->PostaPendente();
    const std::vector<std::pair<QString, QVariant>> valores = ValoresRepetidos();
    // An unknown code stops the repetition before the editor changes any row.
    if (!ConfereValores(valores))
        return;
    if (!todosMestres) {
        Editor->Repete(valores, sobrescreve, false);
        return;
    }
    // The wait box shows only for the all-masters run. The catch closes it before rethrowing, so
    // it does not stay open on error.
    Aguarde(2);
    try {
        Editor->Repete(valores, sobrescreve, true);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

std::vector<std::pair<QString, QVariant>> TelaEditorRegras::ValoresRepetidos()
{
    // By default the current rule row's group is repeated; derived screens may return other
    // fields.
    return GrupoDaLinha(QTribUF);
}

bool TelaEditorRegras::ConfereValores(const std::vector<std::pair<QString, QVariant>> &valores)
{
    // By default the group code must exist, looked up with kGrupoPorCodigo.
    return ConfereCodigo(valores, QStringLiteral("gtcod"), QStringLiteral("Grupo Trib"), kGrupoPorCodigo);
}

bool TelaEditorRegras::ConfereCodigo(const std::vector<std::pair<QString, QVariant>> &valores, const QString &campo,
                                     const QString &rotulo, const QString &sqlPorCodigo)
{
    // Only pairs named campo with a non-empty value are looked up. The first unknown code shows a
    // message and ends the check with false.
    for (const auto &[nome, valor] : valores) {
        if (nome != campo || valor.isNull() || valor.toString().isEmpty())
            continue;
        // A code of 0 or less is no code: the rule is cleared, not checked.
        const int tipo = valor.typeId();
        // Only integer-typed values are tested here, so a code held as the text "0" still goes to
        // ExisteRegistro. Example: gtcod 0 passes untouched, while gtcod 57 with no row found
        // shows Código "Grupo Trib" inexistente! and returns false.
        if ((tipo == QMetaType::Int || tipo == QMetaType::LongLong) && valor.toLongLong() <= 0)
            continue;
        if (!ExisteRegistro(sqlPorCodigo, valor)) {
            Mensagem(QStringLiteral("Código \"") + rotulo + QStringLiteral("\" inexistente!"), 4);
            return false;
        }
    }
    return true;
}

} // namespace kv
