#pragma once
// The goals administration: a goal (description, period, status, days and
// prize) with its targets, one per pair of a group record and an item
// record of the kinds the opener configures (sellers by distribution, the
// company's sellers, sellers by category). Each pair takes at most one
// target, in value, quantity, weight or litres. The screen lists and
// searches only the goals stored with its kinds' labels.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDateTimePicker;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormMeta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMeta(QWidget *parent = nullptr);
    ~TFormMeta() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TPanel *PanelCabecalho;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDescricao;
    TDBCheckBox *DBCheckBoxAtiva;
    TDateTimePicker *DTPInicio;
    TDateTimePicker *DTPFim;
    TDBEdit *DBEditNumDias;
    TDBRadioGroup *DBRadioGroupTipoPremio;
    TDBEdit *DBEditVlPremio;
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

    // Configures and starts a newly created screen: the kinds, the captions
    // of the two boxes, the two statements, the goal query opened empty and
    // the group box shown or hidden.
    void Configura(quint8 tipoGrupo, quint8 tipoItem, const QString &condicaoGrupo, bool mostraGrupos);
    bool Configurada() const { return m_configurada; }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // F7 repeats the current row's target of the selected column over every
    // row of the group shown, F8 only over the rows without a target.
    void DBGridItemKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void QueryMetaAfterScroll(TDataSet *DataSet);
    void QueryMetaNewRecord(TDataSet *DataSet);
    void QueryMetaBeforePost(TDataSet *DataSet);
    void QueryGrupoAfterScroll(TDataSet *DataSet);
    void QueryItemBeforePost(TDataSet *DataSet);
    void DsMetaStateChange(TDataSource *Sender);

private:
    bool editandoMeta() const;
    // What the item list shows: the selected group's rows, or for the save
    // every row with a target (its check) or every changed row (its writing).
    enum class FiltroItens { Grupo, ComMeta, Alterados };
    void filtraItens(FiltroItens filtro);
    void abreListas(const QVariant &codigo);
    void mostraEstado();

    quint8 m_tipoGrupo = 0;
    quint8 m_tipoItem = 0;
    bool m_configurada = false;
    FiltroItens m_filtro = FiltroItens::Grupo;
    int m_grupoFiltrado = 0;
    TField *m_grupoItem = nullptr;
    TField *m_metaGrupoItem = nullptr;
};

extern TFormMeta *FormMeta;
