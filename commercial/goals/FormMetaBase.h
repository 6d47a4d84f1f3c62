#pragma once
// What the two goal screens (the goals administration and the wholesale
// goals) are made of: a goal (description, status, period, days and prize
// kind) over a list of groups and a list of item rows holding every group's
// targets, shown one group at a time; F7 and F8 repeat a target over the
// group's rows; the save writes the goal and the changed item rows in one
// transaction. Each screen gives its item columns, its checks and its
// writing.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {

struct DefinicaoTelaMeta {
    QString nome;
    QString titulo;
    QString tituloPainel;
    // Whether the toolbar has "Copiar".
    bool copiar = false;
    // The item grid's columns (field, title): code and description, then
    // the targets.
    std::vector<std::pair<QString, QString>> colunasItens;
    int primeiraColunaAlvo = 2;
    int ultimaColunaAlvo = 2;
    // The targets whose one above 0 makes a row hold a target.
    QStringList alvos;
    // The columns the repetition clears before it writes the value.
    QStringList limpaAoRepetir;
    // Whether a row takes one target at most.
    bool alvoUnico = false;
};

class FormMetaBase : public TFormBase
{
    Q_OBJECT
public:
    FormMetaBase(const DefinicaoTelaMeta &definicao, QWidget *parent = nullptr);
    ~FormMetaBase() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TToolButton *tbCopiar = nullptr;
    TPanel *PanelCabecalho;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDescricao;
    TDBCheckBox *DBCheckBoxAtiva;
    TDateTimePicker *DTPInicio;
    TDateTimePicker *DTPFim;
    TDBEdit *DBEditNumDias;
    TDBRadioGroup *DBRadioGroupTipoPremio;
    TGroupBox *GroupBoxGrupo;
    TDBGrid *DBGridGrupo;
    TGroupBox *GroupBoxItem;
    TDBGrid *DBGridItem;

    TQuery QueryMeta;
    TUpdateSQL UsMeta;
    TDataSource DsMeta;
    TQuery QueryGrupo;
    TDataSource DsGrupo;
    TQuery QueryItem;
    TDataSource DsItem;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // The checks, the goal row posted, then the goal and the changed item
    // rows written in one transaction; after a failure the goal is edited
    // again with what was typed.
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // F7 repeats the current row's value of the selected target column over
    // every row of the group shown, F8 only over the rows without a target;
    // only while the goal is edited.
    void DBGridItemKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void QueryMetaNewRecord(TDataSet *DataSet);
    void QueryMetaBeforePost(TDataSet *DataSet);
    void QueryGrupoAfterScroll(TDataSet *DataSet);
    void QueryItemBeforePost(TDataSet *DataSet);

protected:
    // What the item list shows: the selected group's rows, or for the save
    // the rows with a target, every row, or the changed rows.
    enum class FiltroItens { Grupo, ComAlvo, Todos, Alterados };
    void filtraItens(FiltroItens filtro);
    bool editandoMeta() const;
    // The toolbar, the pickers and the item grid by the goal's state.
    void mostraEstado();
    // A walk over the item list as filtered, its controls still; the
    // selected group is shown again afterwards.
    void percorreItens(FiltroItens filtro, const std::function<void()> &percurso);
    bool Percorrendo() const { return m_percorrendo; }

    virtual void estadoMudou(bool editando) {}
    virtual void grupoMudou() {}
    virtual void itensPercorridos() {}
    virtual bool podeNovaMeta() const { return true; }
    // The start of a new goal's period, the end being the server's date.
    virtual QDate inicioNovaMeta(const QDate &hoje) const { return hoje; }
    virtual QString rotuloGrupo() const = 0;
    virtual QString rotuloItem() const = 0;
    virtual QString sqlBusca() const = 0;
    // Before the goal row is posted; raises what the user must correct.
    virtual void confereItens() = 0;
    // Inside the save's transaction, over the changed item rows.
    virtual void gravaItens(int codigo) = 0;
    virtual void metaExcluida() {}

    const DefinicaoTelaMeta &Definicao() const { return m_definicao; }

private:
    DefinicaoTelaMeta m_definicao;
    FiltroItens m_filtro = FiltroItens::Grupo;
    int m_grupoFiltrado = 0;
    bool m_percorrendo = false;
};

} // namespace kv
