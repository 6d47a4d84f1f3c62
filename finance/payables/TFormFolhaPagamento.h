#pragma once
// The simple payroll: a payroll per month and year, the employees listed
// with their pay values, marked for generation, saved and generated as
// payables.

#include "core/TFormCRUDDataSet.h"

class TButton;
class TColumn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMFolhaPagamento;
class TEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormFolhaPagamento : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormFolhaPagamento(QWidget *parent = nullptr);
    ~TFormFolhaPagamento() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *ToolButton3, *tbGerar, *tbSair;
    TPanel *PanelTitulo;
    TDBEdit *DBEditCodigo, *DBEditDescricao, *DBEditDtVenc, *DBEditCobranca;
    TEdit *EditMes, *EditCobranca;
    TButton *bbCobranca;
    TCriadorLookup *LookupCobranca = nullptr;
    TDBGrid *DBGridItens;
    TLabel *LabelTotalSalario, *LabelTotalAdicional, *LabelTotalAjuda, *LabelTotalDesconto, *LabelTotalAdiantamento,
        *LabelTotalSalarioLiq, *LabelMarcados;

    TDMFolhaPagamento *DM() const { return m_dm; }
    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    // A new payroll of that month code and year, every active employee
    // listed (what a choice in the list of open periods starts).
    void NovaFolha(int mes, int ano);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *folha);
    // The current employee marked or unmarked; every employee after a click
    // on the mark column's title.
    void AlternaMarca();
    void MarcaTodos(TColumn *coluna);
    // F2 on an input column: every employee's value changed by a typed
    // percentage.
    void AjustePercentual();

private:
    bool Editando() const;
    void MudouEstado();
    void MostraTotaisGravados();
    void MostraTotaisMarcados();

    TDMFolhaPagamento *m_dm = nullptr;
    int m_mes = 0;
};

extern TFormFolhaPagamento *FormFolhaPagamento;
