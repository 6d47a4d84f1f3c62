#pragma once
// Reassignment of sales: the invoiced sales of the current company in a
// period, optionally of one representative, with the representative
// credited with each one editable in the grid. A change rewrites the
// representative of the order and of its invoice, stamped with the user and
// the server's time, in one transaction; a failure leaves both as they were
// and the change pending in the list.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QVariantList>

class TBitBtn;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TToolBar;
class TToolButton;

class TFrmVendasRCA : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmVendasRCA(QWidget *parent = nullptr);
    ~TFrmVendasRCA() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1, *tbAjuda, *tbSair;
    TEdit *EditRCA, *EditRCADes;
    TBitBtn *bbRCA;
    TDateTimePicker *DTPInicio, *DTPFim;
    TDBGrid *DBGrid1;
    TQuery QueryVendas;
    TUpdateSQL UsVendas;
    TDataSource DsVendas;

    // The grid column of the sale's representative.
    TColumn *ColunaRCA() const;

    // "&Selecionar".
    void ToolButton1Click(TObject *Sender);
    QString SqlVendas(QVariantList &valores) const;
    // The order's change applied, and the invoice written, in one
    // transaction; the error of a failure is passed on.
    void QueryVendasAfterPost(TDataSet *DataSet);
    // Space in the representative column: the active representatives.
    void LocalizaGradeRCA();
    // Leaving the representative column with another code: an active
    // representative's name fills its column; any other code opens the
    // search, and giving it up aborts the change.
    void ValidaColunaRCA();
    // The title of a column clicked: the first sale whose value in that
    // column starts with the typed text, ignoring case.
    void BuscaNaColuna(TColumn *Coluna);

private:
    // The cell's value when the representative column was entered.
    QVariant m_rcaAnterior;
};

extern TFrmVendasRCA *FrmVendasRCA;
