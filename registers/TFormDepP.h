/*
 * Declares the product-department register form, its description edit and the TDMDepp pointer that
 * CriarModulo fills.
 */
#pragma once
// The register of product departments.

#include "registers/FormCadastroCRUD.h"

class TDMDepp;

class TFormDepP : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormDepP(QWidget *parent = nullptr);
    ~TFormDepP() override;

    TDBEdit *DBEdit3;
    TDMDepp *DMDepp = nullptr;

    void tbCopiarClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormDepP *FormDepP;
