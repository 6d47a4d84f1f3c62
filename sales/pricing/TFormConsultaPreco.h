#pragma once
// The price quotation by price book: the current price of each product's
// main packaging in one book, that price in each of the eight payment-plan
// columns, and the markup over the purchase cost. Read only; exportable.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

#include <memory>

class TCheckBox;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TDBGrid;
class TPanel;
class TToolBar;
class TToolButton;

class TFormConsultaPreco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPreco(QWidget *parent = nullptr);
    ~TFormConsultaPreco() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar2;
    TToolButton *tbSelecionar, *tbExportar, *tbAjuda, *tbSair;
    kv::FiltroCodigo EditLP, EditFornCod, EditDeppCod, EditSecpCod, EditCatCod, EditSCatCod, EditMarcas, EditFam,
        EditProCod;
    TComboBox *cbEstoque;
    TCheckBox *CheckDisponiveis;
    TDBGrid *DBGrid1;
    TQuery Query1;
    TDataSource DataSource1;

    // The quotation statement for the filters as they stand. The book is
    // ":0"; every other code chosen is a parameter of its own.
    QString SQLConsulta() const;

    void tbSelecionarClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);

private:
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
};

extern TFormConsultaPreco *FormConsultaPreco;
