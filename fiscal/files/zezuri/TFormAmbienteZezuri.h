#pragma once
// The accounting-environment form: period, nature and operation-type
// filters, purpose, folder and the two typed amounts of the apuration. The
// rules and the run are in GeradorZezuri.

#include "fiscal/files/zezuri/GeradorZezuri.h"
#include "platform/ui/Forms.h"

namespace kv::fiscal {
struct ControlesLivro;
}

class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAmbienteZezuri : public TForm
{
    Q_OBJECT
public:
    explicit TFormAmbienteZezuri(QWidget *parent = nullptr);
    ~TFormAmbienteZezuri() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *cbOpnfNat, *ComboFinalidade;
    TEdit *EditEspecie, *EditCodModeloNF, *EditCodModeloNFDev, *EditLocal, *Edit06, *Edit09;
    TLabel *LabelCodModeloNFDev;
    TCheckBox *CheckVendas, *CheckCompras, *CheckEntradas, *CheckSaidas;
    TButton *bbLocal;
    TMemo *Memo1;

    // The nature filter of the invoice queries, following cbOpnfNat.
    QString FiltroNatureza;
    // The operation types admitted, rebuilt at the start of every run.
    QString FiltroTiposOperacao;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbLocalClick(TObject *Sender);
    void cbOpnfNatChange(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);

    void MontaFiltroTiposOperacao();
    void GeraArquivoAtoCotepe();

    kv::fiscal::OpcoesZezuri Opcoes() const;

private:
    kv::fiscal::ControlesLivro Controles() const;
};

// The one instance, null while none is open.
extern TFormAmbienteZezuri *FormAmbienteZezuri;
