#pragma once
// Customers by herd size: the customers with sales invoices (one, or those
// whose head of cattle is above, below or equal to a number), each with his
// sales total and his last sales invoice with its items, printed through
// "CliQtdeAnimais.RAV".

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "reports/TelasRelatorioRave.h"

class TComboBox;
class TEdit;
class TGroupBox;
class TToolBar;
class TToolButton;

class TFrmRelCliQtdeAnimais : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelCliQtdeAnimais(QWidget *parent = nullptr);
    ~TFrmRelCliQtdeAnimais() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbExportar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TEdit *EditCli, *EditCliDes;
    TComboBox *ComboFlagV;
    TEdit *EditQtdeAnimais;
    TQuery QCli, QPro;
    TDataSource DsQCli, DsQPro;

    kv::ConsultaMontada MontaSelecao() const;

    void ToolButton1Click(TObject *Sender);
};

extern TFrmRelCliQtdeAnimais *FrmRelCliQtdeAnimais;
