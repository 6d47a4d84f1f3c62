#pragma once
// "Cancelameto de Cupom Fiscal": the printer's last coupon, the invoice it
// belongs to, and its cancellation in the printer after a question. The
// form writes nothing to the database: the invoice keeps its state (the
// fiscal-printer tools cancel both).

#include "core/TFormBase.h"

class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCancelaCupomECF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCancelaCupomECF(QWidget *parent = nullptr);
    ~TFormCancelaCupomECF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TGroupBox *GroupBox1;
    TEdit *Edit_cupom, *edit_nfnum, *edit_nfserie, *edit_nfparcod, *Edit_pardes, *Edit_nfvc;
    TMemo *Motivo;

    // Reads the last coupon's number and the printer's status, and shows the
    // coupon's invoice of the current company.
    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbGerarClick(TObject *Sender);
};

extern TFormCancelaCupomECF *FormCancelaCupomECF;
