#pragma once
// The price table report: the filters of the printed price table of one
// book, run as the report "wc_tabpreco_paisagem".

#include "core/TFormBaseJasper.h"
#include "sales/pricing/FiltrosPreco.h"

class TCheckBox;
class TComboBox;
class TRadioGroup;

class TFormTabPreco : public TFormBaseJasper
{
    Q_OBJECT
public:
    explicit TFormTabPreco(QWidget *parent = nullptr);
    ~TFormTabPreco() override;

    kv::FiltroCodigo EditForn, EditDeppCod, EditSecpCod, EditCatCod, EditSCatCod, EditLP;
    TRadioGroup *RgCanal;
    TCheckBox *CheckContribuinte;
    TCheckBox *CheckSemEstoque;
    TComboBox *cbAgrupamento;

    void tbImprimirClick(TObject *Sender);
};

extern TFormTabPreco *FormTabPreco;
