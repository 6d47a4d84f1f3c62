#pragma once
// "Imprimir Notas Fiscais de Venda" and "ReImprimir Notas Fiscais de Venda":
// the company's outgoing invoices printed on their pre-printed forms (mode
// 'I', invoices not printed yet) or printed again with a reason (mode 'R'),
// chosen by lists of loadings, orders and invoice numbers ("?-4; 6; 12-20;
// 25-?"). The screen selects nothing itself: it checks the lists, finds that
// there is something to print, chooses the printer and hands the conditions
// to the invoice print dispatcher, which prints and records each print.

#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormImprNF : public TForm
{
    Q_OBJECT
public:
    explicit TFormImprNF(QWidget *parent = nullptr);
    ~TFormImprNF() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *PanelListas;
    TEdit *EditCar, *EditPed, *EditNum, *EditSerie;
    TBitBtn *bbLCar, *bbLPed, *bbLNum;
    TLabel *LabelSintaxe, *LabelExemplo;
    TCheckBox *CheckTodas;
    TGroupBox *GroupBoxMotivo;
    TMemo *Memo1;

    // 'I' print, 'R' reprint; fixed before the screen is shown.
    QChar Modo = QLatin1Char('I');

    void FormShow(TObject *Sender);
    void EditCarKeyPress(TObject *Sender, QChar &Key);
    void bbLCarClick(TObject *Sender);
    void bbLPedClick(TObject *Sender);
    void bbLNumClick(TObject *Sender);
    void CheckTodasClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

private:
    // The refusals, in order; true when the print may go on.
    bool Verifica();
    void Imprime();
    // The code chosen in the list goes to the end of the edit.
    void Acrescenta(TEdit *edit, const QString &sql, const QList<QWidget *> &alvos);
    QString StatusCarregamento() const;
};

extern TFormImprNF *FormImprNF;
