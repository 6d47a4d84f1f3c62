#pragma once
// "Relatório Comissão Por Viagem": hands the period, company, driver and
// order to the report runner's trip commission report.

#include "core/TFormBase.h"
#include "registers/RotinasCadastros.h"

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TRadioGroup;

class TFormRelComissaoViag : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelComissaoViag(QWidget *parent = nullptr);
    ~TFormRelComissaoViag() override;

    TDateTimePicker *Dti, *Dtf;
    kv::CodigoBusca Empresa, Motorista;
    TComboBox *cbOrdem;
    TRadioGroup *RGFormato;
    TBitBtn *bbImprimir;

    void bbImprimirClick(TObject *Sender);
};

extern TFormRelComissaoViag *FormRelComissaoViag;
