#pragma once
// The monthly import of the company's fiscal printers' Sintegra records:
// a month, the printers marked in the list, one result line per printer.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TColumn;
class TComboBox;
class TDBGrid;
class TEdit;
class TToolBar;
class TToolButton;

class TFormImportaECF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImportaECF(QWidget *parent = nullptr);
    ~TFormImportaECF() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAjuda, *tbSair;
    TComboBox *ComboMes;
    TEdit *EditAno;
    TDBGrid *DBGrid1;
    TQuery QECF;
    TDataSource DsECF;

    void FormCreate(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid1TitleClick(TColumn *Column);
    void QECFBeforeDelete(TDataSet *DataSet);
    void tbNovoClick(TObject *Sender);
};

extern TFormImportaECF *FormImportaECF;
