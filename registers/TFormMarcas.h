/*
 * Declares the brand register form, holding its description edit and the data module that its
 * CriarModulo override creates.
 */
#pragma once
// The register of product brands.

#include "registers/FormCadastroCRUD.h"

class TDMMarcas;

class TFormMarcas : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormMarcas(QWidget *parent = nullptr);
    ~TFormMarcas() override;

    TDBEdit *DBEdit2;
    TDMMarcas *DMMarcas = nullptr;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormMarcas *FormMarcas;
