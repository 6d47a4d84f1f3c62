#pragma once
// "Impressão de Etiqueta": the label layouts, the number of copies and the
// print of the proposal's labels (its code as the item code) through the
// label hook; the layout used last is remembered per user.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TButton;
class TDBGrid;
class TEdit;
class TMemo;

class TFormCestaPropEtiq : public TForm
{
    Q_OBJECT
public:
    explicit TFormCestaPropEtiq(QWidget *parent = nullptr);
    ~TFormCestaPropEtiq() override;

    TDBGrid *DBGridLayout;
    TEdit *EditQtde;
    TButton *bbImprimir;
    TEdit *EditCodigo;  // hidden: filled by the caller
    TMemo *MemoLog;     // hidden
    TQuery QueryLayout;
    TDataSource DsLayout;

    void bbImprimirClick(TObject *Sender);
};
