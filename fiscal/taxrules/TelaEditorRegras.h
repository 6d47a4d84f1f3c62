#pragma once
// The screen of the rule grid editors with filters (rules per NCM, per
// product, of entries and per benefit): a title, the toolbar Selecionar,
// Alterar, Gravar, Sair, the tabs "Filtros" (situation and filters) and
// "Resultado" (the master list beside the rule grid), the editing mode, the
// repeat keys and the save of the marked rows; or, for a screen that writes
// each posted row at once, no editing mode and no Gravar. Each screen builds
// its filters, grid columns and statements, and gives the editor its table
// of differences.

#include "core/TFormBase.h"
#include "fiscal/taxrules/EditorRegras.h"
#include "fiscal/taxrules/FiltrosTributacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QRect;
class TColumn;
class TCriadorLookupGrid;
class TDBGrid;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {

class TelaEditorRegras : public TFormBase
{
    Q_OBJECT
public:
    ~TelaEditorRegras() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros;
    TTabSheet *TabResultado;
    TRadioGroup *RGSituacao;
    TGroupBox *GroupBoxFiltros;
    TLabel *LabelRegistros;
    TGroupBox *GroupBoxMestre;
    TDBGrid *GradeMestre;
    TDBGrid *DBGridTribUF;

    TQuery QueryMestre;
    TDataSource DsMestre;
    TQuery QTribUF;
    TDataSource DsTribUF;

    std::unique_ptr<FiltrosTributacao> Filtros;
    std::unique_ptr<EditorRegras> Editor;
    std::unique_ptr<TCriadorLookupGrid> LookupsGrade;

    bool Editando() const { return m_editando; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void RGSituacaoClick(TObject *Sender);
    // F7 (overwriting) and F8 (only rows without a rule) in a rule grid,
    // for every master row while Ctrl is held.
    void DBGridTribUFKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGridTribUFKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);

    // The search; true when it ran (a refused filter is shown and focused).
    bool Pesquisa();
    // The repeat of F7 (sobrescreve) or F8, after its question.
    void Repete(bool sobrescreve, bool todosMestres);
    // Leaves editing mode; the changed rows stay marked.
    void SaiDaEdicao();

protected:
    // What one screen says and does differently.
    struct Textos {
        QString desistir;        // Esc in editing mode
        QString repeteLinhas;    // F7/F8
        QString repeteMestres;   // with Ctrl
        QString sucesso;         // after the save
        QString teclaControle;   // the status bar's Ctrl help
        bool sairNaEdicao = true;     // Sair stays enabled while editing
        bool travaFiltros = true;     // the filters are locked while editing
        bool semEdicao = false;       // no editing mode: the grid always writable
    };

    TelaEditorRegras(QWidget *parent, const QString &nome, const QString &titulo, const QString &caption);

    // The filters in their group, the situation above them.
    void CriaFiltros(const std::vector<FiltroTrib> &filtros, bool departamentosEncadeados);
    // The master list's caption and the editor over both queries.
    void CriaEditor(const QString &tituloMestre, EditorRegras::Configuracao configuracao);
    // The editor of a sales rule per regime and pair of states whose rows
    // name their master by `campoChave` (the NCM or the product): the group
    // the one value, written under the row's regime, origin, destination
    // and key by the two statements (their values in that order, the
    // insert's with the group before the key); the grid's columns.
    void CriaEditorPorEstado(const QString &tituloMestre, const QString &campoMestre, const QString &campoChave,
                             const QString &sqlExclui, const QString &sqlInclui);

    // Both statements, the conditions appended in the screen's order.
    virtual void MontaPesquisa(ComandoComValores &mestre, ComandoComValores &regras) = 0;
    // The values F7 and F8 write, read from the current rule row: the tax
    // group and its description unless the screen says otherwise.
    virtual std::vector<std::pair<QString, QVariant>> ValoresRepetidos();
    // The values' codes checked against their registers before anything is
    // written; false after the refusal was shown. The group by default.
    virtual bool ConfereValores(const std::vector<std::pair<QString, QVariant>> &valores);
    // Whether Alterar may start the editing mode now.
    virtual bool PodeAlterar() const;
    // Whether F7 and F8 repeat in the grid as it stands (its selected column).
    virtual bool PodeRepetir(const TDBGrid *grade) const;
    // Another grid over the rule rows, with the rule grid's keys, drawing
    // and editable columns.
    void AdicionaGradeRegras(TDBGrid *grade);
    // The rule grid's editable columns, painted and unlocked in editing mode.
    void DefineColunasEditaveis(const QStringList &campos);
    // A code of `valores` under `campo` that names nothing in the register
    // of the by-code statement is refused: 'Código "<rotulo>" inexistente!'.
    static bool ConfereCodigo(const std::vector<std::pair<QString, QVariant>> &valores, const QString &campo,
                              const QString &rotulo, const QString &sqlPorCodigo);
    void MostraEstado();

    Textos m_textos;

private:
    void mostraTeclas();
    bool m_editando = false;
    QStringList m_colunasEditaveis;
    QList<TDBGrid *> m_gradesRegras;
};

} // namespace kv
