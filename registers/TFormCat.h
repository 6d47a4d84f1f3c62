/*
 * Declares the category register form, its section, department and description controls, and the
 * click handlers wired in its constructor.
 */
#pragma once
// The register of product categories.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TEdit;
class TSpeedButton;

class TFormCat : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCat(QWidget *parent = nullptr);
    ~TFormCat() override;

    TDBEdit *DBEdit2;
    TBitBtn *bbSecP;
    TEdit *EditSecPDes;
    TEdit *EditDepPDes;
    TDBEdit *DBEdit3;
    TSpeedButton *SpeedButton3;

    void FormCreate(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void SpeedButton3Click(TObject *Sender);

private:
    // Sets the section edit and button from the data source state.
    void habilitaSecao();
};

extern TFormCat *FormCat;
