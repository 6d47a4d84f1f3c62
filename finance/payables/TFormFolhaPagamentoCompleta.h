/*
 * Declares the complete payroll form, a CRUD form over a payroll header whose data module holds
 * the header and item queries. Its totals are five decimals pushed by the data module and shown by
 * MostraTotais, while Editando and MudouEstado keep the grid's input columns and the commands in
 * step with the header's state.
 */
#pragma once
// The complete payroll: a payroll per month and year whose employees carry
// every pay component, with their charges, discounts and net calculated,
// saved and generated as up to seven payables each.

#include "core/TFormCRUDDataSet.h"

#include "platform/db/Decimal.h"

#include <array>

class TColumn;
class TDBEdit;
class TDBGrid;
class TDMFolhaPagamentoCompleta;
class TEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

class TFormFolhaPagamentoCompleta : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormFolhaPagamentoCompleta(QWidget *parent = nullptr);
    ~TFormFolhaPagamentoCompleta() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *ToolButton3, *tbGerar, *tbSair;
    TPanel *PanelTitulo;
    TDBEdit *DBEditCodigo, *DBEditDescricao, *DBEditDtVenc;
    TEdit *EditMes;
    TDBGrid *DBGridItens;
    TLabel *LabelTotalSalario, *LabelTotalRecebimentos, *LabelTotalDescontos, *LabelTotalAdiantamento,
        *LabelTotalSalarioLiq;

    // Gives outside code the form's data module, which the constructor creates.
    TDMFolhaPagamentoCompleta *DM() const { return m_dm; }
    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void NovaFolha(int mes, int ano);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *folha);

private:
    bool Editando() const;
    void MudouEstado();
    // Captions the five total labels in order; an empty array resets them after a deletion and at
    // construction.
    void MostraTotais(const std::array<kv::Decimal, 5> &t);

    TDMFolhaPagamentoCompleta *m_dm = nullptr;
    // Month code of the payroll on screen, passed to the save; 0 after a deletion.
    int m_mes = 0;
};

extern TFormFolhaPagamentoCompleta *FormFolhaPagamentoCompleta;
