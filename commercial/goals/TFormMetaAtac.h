#pragma once
// The wholesale goals and campaigns: a goal of one of four types (company by
// seller, seller by distribution, seller by category, seller in every
// company) whose item rows carry three targets, sales value, product
// positivation and customer positivation, each with its kind (value or
// percentage) and prize. Beside them, the sales analysis of the selected
// row's seller over the invoiced lines, to set targets against the past.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <functional>
#include <memory>
#include <vector>

class TComboBox;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormMetaAtac : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMetaAtac(QWidget *parent = nullptr);
    ~TFormMetaAtac() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbCopiar, *tbSair;
    TPanel *PanelCabecalho;
    TPanel *PanelCodigo;
    TComboBox *cbTipo;
    TDBEdit *DBEditDescricao;
    TDBCheckBox *DBCheckBoxAtiva;
    TDateTimePicker *DTPInicio;
    TDateTimePicker *DTPFim;
    TDBEdit *DBEditNumDias;
    TDBRadioGroup *DBRadioGroupTipoPremio;
    TGroupBox *GroupBoxAnalise;
    TLabel *LabelAnalise;
    TDBGrid *DBGridAnalise;
    TGroupBox *GroupBoxGrupo;
    TDBGrid *DBGridGrupo;
    TGroupBox *GroupBoxItem;
    TLabel *LabelTipos;
    TDBGrid *DBGridItem;

    TQuery QueryMeta;
    TUpdateSQL UsMeta;
    TDataSource DsMeta;
    TQuery QueryGrupo;
    TDataSource DsGrupo;
    TQuery QueryItem;
    TDataSource DsItem;
    TQuery QueryAnalise;
    TDataSource DsAnalise;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    // The type in effect: the one the goal shown was loaded or inserted with.
    int TipoEmVigor() const { return m_tipo; }
    // A picker holds a date unless it stands on its empty value.
    static bool TemData(const TDateTimePicker *picker);

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void DTPFimChange(TObject *Sender);
    void DBGridItemKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void QueryMetaAfterScroll(TDataSet *DataSet);
    void QueryMetaNewRecord(TDataSet *DataSet);
    void QueryMetaBeforePost(TDataSet *DataSet);
    void QueryGrupoAfterScroll(TDataSet *DataSet);
    void QueryItemAfterScroll(TDataSet *DataSet);
    void QueryItemBeforePost(TDataSet *DataSet);
    // The sales analysis of the selected item row; closed while a picker
    // holds no date or the list is empty.
    void AtualizaAnalise();

private:
    enum class FiltroItens { Grupo, Todos, Alterados };
    void filtraItens(FiltroItens filtro);
    bool editandoMeta() const;
    void mostraEstado();
    // Runs a walk over the item list without the analysis of each row, then
    // shows the selected group again.
    void percorreItens(FiltroItens filtro, const std::function<void()> &percurso);

    int m_tipo = 0;
    FiltroItens m_filtro = FiltroItens::Grupo;
    int m_grupoFiltrado = 0;
    bool m_semAnalise = false;
    std::vector<std::unique_ptr<TGridCustomizado>> m_grades;
};

extern TFormMetaAtac *FormMetaAtac;
