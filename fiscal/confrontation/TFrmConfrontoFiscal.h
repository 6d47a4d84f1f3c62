#pragma once
// The fiscal department's confrontation of the month's fiscal book with the
// invoices: pick the book's layout and file, then run the entry or the exit
// confrontation. The chosen file and layout are remembered per user after a
// run that completed.

#include "platform/ui/Forms.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFrmConfrontoFiscal : public TForm
{
    Q_OBJECT
public:
    explicit TFrmConfrontoFiscal(QWidget *parent = nullptr);
    ~TFrmConfrontoFiscal() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbEntradas;
    TToolButton *tbSaidas;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel1;
    TLabel *Label1;
    TComboBox *ComboLay;
    TLabel *Label2;
    TEdit *EditArq;
    TButton *SbArq;
    TStatusBar *StatusBar1;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void SbArqClick(TObject *Sender);
    void tbEntradasClick(TObject *Sender);
    void tbSaidasClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);

    // The filter "..." offers for the chosen layout.
    QString FiltroArquivo() const;
    bool Processando() const { return m_processando; }

private:
    void IniciaProcesso();
    void FinalizaProcesso();
    void GravaEscolhas();
    void Executa(bool entradas);

    bool m_processando = false;
};

// The one instance, null while none is open.
extern TFrmConfrontoFiscal *FrmConfrontoFiscal;
