#pragma once
// "Relatório Ordem de Produção - Consolidado": the orders neither deleted
// nor produced, of a period and a company; the user marks some of them and
// runs one consolidated report over the marked orders through the report
// runner. Nothing is written: the marks live only in the screen's list.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QList>

class TBitBtn;
class TCheckBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TPanel;
class TRadioGroup;

class TFormRelOrdProdCBConsolidado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelOrdProdCBConsolidado(QWidget *parent = nullptr);
    ~TFormRelOrdProdCBConsolidado() override;

    TPanel *PanelTitulo;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *cbQualquerData;
    TEdit *EditEmp, *EditEmpDes;
    TBitBtn *bbEmp, *bbSelecionar, *bbImprimir;
    TDBGrid *DbGrid;
    TRadioGroup *rgFormato;

    TQuery QueryOP;
    TDataSource DsOP;

    void FormCreate(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    // Toggles the mark of the row under the cursor between "X" and blank.
    void DbGridDblClick(TObject *Sender);
    // The marked orders, in list order.
    QList<int> Marcadas();

private:
    void Seleciona();
};

extern TFormRelOrdProdCBConsolidado *FormRelOrdProdCBConsolidado;
