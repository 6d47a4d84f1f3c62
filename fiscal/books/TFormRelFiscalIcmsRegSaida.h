#pragma once
// "Fiscal - Relação de Registros de Saída ICMS": the period, the date kind,
// the origin, the order, the company and the output kind of the exits
// relation, run through the local report viewer.

#include "core/TFormBase.h"

class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TRadioGroup;

class TFormRelFiscalIcmsRegSaida : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelFiscalIcmsRegSaida(QWidget *parent = nullptr);

    TComboBox *cbOrdem, *cbTipoDt;
    TDateTimePicker *Dti, *Dtf;
    TRadioGroup *rgOrigem, *rgFormato;
    TEdit *EditEmp, *EditEmpDes;
    TButton *bbEmp, *bbImprimir;

    void bbImprimirClick(TObject *Sender);
};

extern TFormRelFiscalIcmsRegSaida *FormRelFiscalIcmsRegSaida;
