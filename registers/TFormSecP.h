/*
 * Declares the product-section form, whose department code, list button and read-only department
 * name are locked by habilitaDepartamento outside insert and edit.
 */
#pragma once
// The register of product sections.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TEdit;
class TLabel;
class TSpeedButton;

class TFormSecP : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormSecP(QWidget *parent = nullptr);
    ~TFormSecP() override;

    TDBEdit *DBEdit3;
    TDBEdit *DBeditDepCod;
    TBitBtn *bbdepP;
    TEdit *EditDepPDes;
    TSpeedButton *SpeedButton3;

    void FormCreate(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void SpeedButton3Click(TObject *Sender);

private:
    void habilitaDepartamento();
};

extern TFormSecP *FormSecP;
