#pragma once
// The accounting-environment form: the book forms' fields with the
// operation-type boxes. The rules and the run are in GeradorZezuri.

#include "fiscal/files/TFormLivroPipe.h"
#include "fiscal/files/zezuri/GeradorZezuri.h"

class QProgressBar;
class TBitBtn;
class TButton;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TRadioGroup;
class TTabSheet;

class TFormAmbienteZezuri : public TFormLivroPipe
{
    Q_OBJECT
public:
    explicit TFormAmbienteZezuri(QWidget *parent = nullptr);
    ~TFormAmbienteZezuri() override;

    TCheckBox *CheckVendas, *CheckCompras, *CheckEntradas, *CheckSaidas;

    // The accounting entries: the period, the company (empty for every
    // company), the cash register (read by nothing), the account check.
    TTabSheet *TabExportacao, *TabRelatorios;
    TRadioGroup *rgExporta;
    TDateTimePicker *dtExpDe, *dtExpAte;
    TEdit *EditEmp, *EditEmpDes, *EditCxCod, *EditCxDes;
    TBitBtn *bbEmp, *bbCx;
    TButton *bbGerar;
    QProgressBar *ProgressBarExporta;
    TMemo *Memo2;
    // The cash statement.
    TDateTimePicker *Dti, *Dtf;
    TRadioGroup *rgFormato;
    TButton *bbImprimir;

    // The operation types admitted, rebuilt at the start of every run.
    QString FiltroTiposOperacao;

    void FormCreate(TObject *Sender);
    void tbGerarClick(TObject *Sender) override;
    void bbGerarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);

    void MontaFiltroTiposOperacao();
    void GeraArquivoAtoCotepe();

    kv::fiscal::OpcoesZezuri Opcoes() const;
};

// The one instance, null while none is open.
extern TFormAmbienteZezuri *FormAmbienteZezuri;
