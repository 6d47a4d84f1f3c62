#pragma once
// Sales by customer and product: each customer with the products he bought
// ("CliXPro.RAV") or each product with the customers who bought it
// ("ProXCli.RAV"), from the sales invoices; and exports of the products a
// customer bought or of the customers who bought a product, named after
// the filters.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "reports/TelasRelatorioRave.h"

class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFrmRelCliCompPro : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelCliCompPro(QWidget *parent = nullptr);
    ~TFrmRelCliCompPro() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbExportar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TRadioGroup *RadioGroup1;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQualquerData;
    TEdit *EditCli, *EditCliDes;
    TEdit *EditPro, *EditProDes, *Edit2;
    TEdit *EditForCod, *EditForDes;
    TEdit *Edit3;
    TQuery QCli, QPro;
    TDataSource DsQCli, DsQPro;

    // The lists of the two reports as the filters stand.
    kv::ConsultaMontada MontaClientes() const;
    kv::ConsultaMontada MontaProdutos() const;
    kv::ConsultaMontada MontaTotais() const;
    // The export's statement and its file (without the extension the
    // export dialog adds).
    kv::ConsultaMontada MontaExportacao() const;
    QString ArquivoExportacao() const;

    void ToolButton1Click(TObject *Sender);
    void tbExportarClick(TObject *Sender);

private:
    void fornecedor(kv::ConsultaMontada &c) const;
    void produto(kv::ConsultaMontada &c) const;
    void cliente(kv::ConsultaMontada &c) const;
    // The company and, unless any date goes, the period.
    void documentos(kv::ConsultaMontada &c) const;
    void recarregaProdutos();
    void recarregaClientes();
};

extern TFrmRelCliCompPro *FrmRelCliCompPro;
