#pragma once
// "Cancelameto de Cupom Fiscal": the printer's last coupon as the maker's
// library reads it, the invoice recorded on that coupon of that printer,
// and, after a question, the coupon cancelled together with its invoice
// through the workstation's printer by the rule "Utilitário ECF" cancels
// with (the invoice's checks first, the printer asked what it did).

#include "core/TFormBase.h"

#include <memory>

class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;
class TRURoECF;
class TRURoECFVirtual;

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
    // The workstation's printer, as "Utilitário ECF" sets it up, made by
    // the first ConfiguraECF.
    std::unique_ptr<TRURoECF> RURoECF1;
    std::unique_ptr<TRURoECFVirtual> RURoECFVirtual1;

    // Reads the printer's last coupon and serial through the maker's library
    // and shows the coupon's invoice of the current company.
    void FormCreate(TObject *Sender);
    void ConfiguraECF();
    void CarregaUltimoCupom();
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbGerarClick(TObject *Sender);

private:
    int m_nota = 0;
};

extern TFormCancelaCupomECF *FormCancelaCupomECF;
