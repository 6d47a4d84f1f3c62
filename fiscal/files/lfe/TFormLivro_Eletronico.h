#pragma once
// The electronic fiscal book form: period, nature filter, purpose, TARE
// choice, folder and the two typed amounts of the apuration. The rules and
// the run are in GeradorLFE.

#include "fiscal/files/lfe/GeradorLFE.h"
#include "platform/ui/Forms.h"

namespace kv::fiscal {
struct ControlesLivro;
}

class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormLivro_Eletronico : public TForm
{
    Q_OBJECT
public:
    explicit TFormLivro_Eletronico(QWidget *parent = nullptr);
    ~TFormLivro_Eletronico() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *cbOpnfNat, *ComboFinalidade;
    TEdit *EditEspecie, *EditCodModeloNF, *EditCodModeloNFDev, *EditLocal, *Edit06, *Edit09;
    TCheckBox *CBTare;
    TButton *bbLocal;
    TMemo *Memo1;

    // The nature filter of the record queries, following cbOpnfNat.
    QString FiltroNatureza;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbLocalClick(TObject *Sender);
    void cbOpnfNatChange(TObject *Sender);
    void tbGerarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);

    void GerarLivro();
    void GerarLivroTARE();

    kv::fiscal::OpcoesLFE Opcoes() const;

private:
    void Gera(bool tare);
    kv::fiscal::ControlesLivro Controles() const;
};

// The one instance, null while none is open.
extern TFormLivro_Eletronico *FormLivro_Eletronico;
