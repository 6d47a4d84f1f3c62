#pragma once
// "Imprimir Relatório de Faturamento Diário": the invoices of the loadings
// invoiced in a period of invoicing dates, printed by the company's
// delivery-list text layout, which titles the report "Relatorio de
// faturamento diario" while this screen is open.

#include "core/TFormBase.h"

class TDateTimePicker;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormRelFatDia : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelFatDia(QWidget *parent = nullptr);
    ~TFormRelFatDia() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabImprimir;
    TDateTimePicker *Dinicio, *Dfim;

    void FormShow(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

private:
    void Imprime();
};

extern TFormRelFatDia *FormRelFatDia;
