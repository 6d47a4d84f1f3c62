#pragma once
// "Entrada de Produção": the produced quantities of an open production
// order's basket lines, typed into the grid and entered through the
// window-less entry (components out, baskets in, the order produced); a
// produced order found by "&Buscar" can have its entry cancelled.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TEdit;
class TGroupBox;
class TToolBar;
class TToolButton;

class TFormCestaEP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaEP(QWidget *parent = nullptr);
    ~TFormCestaEP() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TEdit *EditCodigo, *EditData, *EditFuncionario;
    TGroupBox *GroupBoxProdutos;
    TDBGrid *DBGridOPI;
    // The order (loaded by "&Novo" and "&Buscar") and its lines, whose
    // produced quantity is typed in the cache and handed to the entry.
    TQuery QueryOP, QueryOPI;
    TDataSource DsOP, DsOPI;

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // Loads the company's order; `entrando` opens its produced quantities.
    void Carrega(int opcod, bool entrando);
    bool Entrando() const { return m_entrando; }
    // The produced quantity of the line being left: refused above the plan.
    void ConfereLinha();

private:
    void habilita();
    int m_opcod = 0;
    bool m_entrando = false;
};

extern TFormCestaEP *FormCestaEP;
