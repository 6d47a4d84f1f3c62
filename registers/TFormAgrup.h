#pragma once
// The register of product groupings.

#include "registers/FormCadastroCRUD.h"

class TDMAgrup;

class TFormAgrup : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormAgrup(QWidget *parent = nullptr);
    ~TFormAgrup() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEdit1;
    TDBEdit *DBEdit2;
    TDBEdit *DBEdit3;
    TDBEdit *DBEdit4;
    // The grouping's barcode, which its save requires.
    TDBEdit *DBEdit5;
    TDMAgrup *DMAgrup = nullptr;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormAgrup *FormAgrup;
