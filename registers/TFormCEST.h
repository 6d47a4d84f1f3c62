#pragma once
// The register of CEST codes (the tax-substitution specifier). The save
// posts and applies inside one transaction; a refusal or a failed apply is
// shown as a warning and the change stays for the user to correct.

#include "registers/FormCadastroCRUD.h"

class TDMCest;

class TFormCEST : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormCEST(QWidget *parent = nullptr);
    ~TFormCEST() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditItem;
    TDBEdit *DBEditDes;
    TDMCest *DMCest = nullptr;

    void tbGravarClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormCEST *FormCEST;
