#pragma once
// "Resumo de Títulos" of the payables screen: the payable documents of a
// period, open by due date against paid by write-off date, grouped by
// collection type, day, month or year, in a grid over TDMCPRRel.QRes, a bar
// chart of open against paid and a line of totals; the grid exports.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QWidget>

class QChartView;
class TBitBtn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TLabel;

class TFrameFormCPRPagResumo : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameFormCPRPagResumo(QWidget *parent);

    TDateTimePicker *DtiResI, *DtiResF;
    TEdit *EditResParCod, *EditResParDes, *EditResParDesFan, *EditResCobCod, *EditResCobDes;
    TBitBtn *bbResPar, *bbResCob, *bbResSel, *BitBtn5;
    TComboBox *ComboResAgrupar;
    TDBGrid *DBGrid2;
    QChartView *DBChart1;
    TLabel *Label30;
    // The chart's rows: `docsta` 'ABERTOS' or 'QUITADOS' and `total`.
    TQuery QResGrafico;

    void bbResSelClick();
    void BitBtn5Click();

private:
    TDataSource m_dsGrafico;
};
