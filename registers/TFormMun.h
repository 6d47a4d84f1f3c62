#pragma once
// The register of municipalities, with the state chosen by lookup.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TDMMun;
class TEdit;

class TFormMun : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormMun(QWidget *parent = nullptr);
    ~TFormMun() override;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditUF;
    TBitBtn *bbUF;
    TEdit *EditUFDes;
    TDBEdit *DBEditCodIBGE;
    TDMMun *DMMun = nullptr;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormMun *FormMun;
