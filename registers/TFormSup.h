#pragma once
// The supervisor register (partner role supervisor): the nickname is the
// name on every save, the RG is required, and a supervisor that a sales
// representative names, or a live order or invoice, is not deleted.

#include "registers/FormCadastroPapel.h"

class TFormSup : public kv::FormCadastroPapel
{
    Q_OBJECT
public:
    explicit TFormSup(QWidget *parent = nullptr);
    ~TFormSup() override;

    TDBEdit *DBEditApelido;
    TDBEdit *DBEditParWWW;

protected:
    void MostrouRegistro() override;
    void AntesDeGravar() override;
};

extern TFormSup *FormSup;
