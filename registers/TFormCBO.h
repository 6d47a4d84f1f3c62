#pragma once
// The register of the CBO occupations (the Brazilian classification of
// occupations) that classify the job functions.

#include "registers/FormCadastroCRUD.h"

class TDMCBO;

class TFormCBO : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormCBO(QWidget *parent = nullptr);
    ~TFormCBO() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditCBOCod;
    TDBEdit *DBEditCBODes;
    TDMCBO *DMCBO = nullptr;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormCBO *FormCBO;
