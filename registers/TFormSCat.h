/*
 * Declares the subcategory form on the CRUD base. It holds the category code edit, its lookup
 * button and three read-only name boxes, the description edit, a button opening the category
 * register, and the module from CriarModulo.
 */
#pragma once
// The register of product subcategories, each under one category.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TEdit;
class TDMSCat;
class TSpeedButton;

class TFormSCat : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormSCat(QWidget *parent = nullptr);
    ~TFormSCat() override;

    TDBEdit *DBEdit2;
    TBitBtn *bbCat;
    TEdit *EditCatDes;
    TEdit *EditDepPDes;
    TEdit *EditSecPDes;
    TDBEdit *DBEdit3;
    TSpeedButton *SpeedButton1;
    TDMSCat *DMSCat = nullptr;

    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);
    void SpeedButton1Click(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormSCat *FormSCat;
