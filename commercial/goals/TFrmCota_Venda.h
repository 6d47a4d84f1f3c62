#pragma once
// The sales quotas: for a seller and a product, a quantity. The quotas are
// typed in the grid, each row written when it is posted, and can be
// narrowed to one seller.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TBitBtn;
class TColumn;
class TDBGrid;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFrmCota_Venda : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCota_Venda(QWidget *parent = nullptr);
    ~TFrmCota_Venda() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *PanelFiltro;
    TEdit *EditVen;
    TBitBtn *bbVen;
    TEdit *EditVenDes;
    TDBGrid *DBGrid1;

    TQuery QueryCota;
    TUpdateSQL UsCota;
    TDataSource DsCota;

    // Every quota, or the seller's when the filter holds one, by product and
    // then seller.
    void CarregaCotas();
    void DBGrid1ColExit(TObject *Sender);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid1TitleClick(TColumn *Column);
    void QueryCotaBeforeDelete(TDataSet *DataSet);
    void QueryCotaCalcFields(TDataSet *DataSet);

private:
    void mostraEstado();
};

extern TFrmCota_Venda *FrmCota_Venda;
