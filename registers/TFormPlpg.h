#pragma once
// The register of payment plans: the terms typed as a list of days, the
// instalment count and average term taken from them, the price column,
// the type and the availability flags.

#include "registers/FormCadastroCRUD.h"

#include <QChar>

class TDBCheckBox;
class TDBComboBox;
class TDMPlpg;
class TRadioGroup;

class TFormPlpg : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormPlpg(QWidget *parent = nullptr);
    ~TFormPlpg() override;

    TDBEdit *DBEdit2;
    TDBEdit *DBEdit3;
    TDBEdit *DBEditNumParc;
    TDBEdit *DBEditPzMedio;
    TDBEdit *DBEditPercFin;
    TDBComboBox *DBComboBoxCol;
    TRadioGroup *RadioGroupTipo;
    TDBCheckBox *DBCheckBoxDisp;
    TDBCheckBox *DBCheckBoxNegociado;
    TDBCheckBox *DBCheckBoxDispFV;
    TDMPlpg *DMPlpg = nullptr;

    // The terms accept digits, ';', Backspace and Enter only.
    void DBEdit3KeyPress(TObject *Sender, QChar &Key);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    void MostraTipo();
    bool m_mostrandoTipo = false;
};

extern TFormPlpg *FormPlpg;
