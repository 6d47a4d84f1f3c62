#pragma once
// The register of bonus types (table tbon), kept on the finance data
// module's dataset: each type is tied to a management account, chosen among
// the active ones, and a type that a purchase-order bonus uses stays.

#include "registers/FormCadastroPlano.h"

class TBitBtn;
class TDBCheckBox;
class TEdit;

class TFormTBon : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTBon(QWidget *parent = nullptr);
    ~TFormTBon() override;

    TDBCheckBox *DBCheckPrecificacao;
    TDBEdit *DBEditConta;
    TBitBtn *bbConta;
    // Filled by the data module when a row is shown, and by the lookup.
    TEdit *EditContaDes;
};

extern TFormTBon *FormTBon;
