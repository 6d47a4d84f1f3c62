#pragma once
// "RELAÇÃO DE CONTRATO VERBA": hands the period, supplier, status and order
// to the report runner's list of allowance contracts.

#include "core/TFormBase.h"
#include "registers/RotinasCadastros.h"

class TBitBtn;
class TDateTimePicker;
class TRadioGroup;

class TFormRelContratoVerba : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelContratoVerba(QWidget *parent = nullptr);
    ~TFormRelContratoVerba() override;

    TDateTimePicker *Dti, *Dtf;
    kv::CodigoBusca Fornecedor;
    TRadioGroup *rgStatus, *rgOrdem, *RGFormato;
    TBitBtn *bbImprimir;

    void bbImprimirClick(TObject *Sender);
};

extern TFormRelContratoVerba *FormRelContratoVerba;
