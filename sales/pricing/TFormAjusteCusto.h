#pragma once
// "Ajuste de Custos": products chosen by many filters, new real and purchase
// costs typed beside the current ones, and every change written to each
// row's own company together. The typed costs live only in the open list:
// a new selection asks before it drops them, a refused apply keeps them.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/AjusteCusto.h"
#include "sales/pricing/FiltrosPreco.h"

class TButton;
class TColumn;
class TComboBox;
class TDBGrid;
class TEdit;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAjusteCusto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAjusteCusto(QWidget *parent = nullptr);
    ~TFormAjusteCusto() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro;
    TTabSheet *TabProdutos;
    kv::FiltroCodigo Fornecedor, Departamento, Secao, Categoria, SubCategoria, NCM, GrupoTrib, CSTPis, CatComissao,
        Aplicacao, Familia, Empresa;
    TComboBox *cbNCM;
    TEdit *EditFBusca;
    TComboBox *CBFCampo;
    TEdit *EditNumRegistros;
    TDBGrid *DBGrid1;
    TButton *bbAplicar;
    TQuery QueryProdutos;
    TDataSource DsProdutos;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyPress(TObject *Sender, QChar &Key);
    kv::FiltrosAjusteCusto Filtros() const;
    void tbSelecionarClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
};

extern TFormAjusteCusto *FormAjusteCusto;
