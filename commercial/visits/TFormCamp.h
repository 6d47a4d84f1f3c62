#pragma once
// The sales campaigns and the service channels, kept on the sales data
// module's datasets.

#include "registers/FormCadastroPlano.h"

class TDBCheckBox;
class TDBEdit;

class TFormCamp : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormCamp(QWidget *parent = nullptr);
    TDBEdit *DBEditSigla, *DBEditInicio, *DBEditFim;
};

class TFormCanal_Atendimento : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormCanal_Atendimento(QWidget *parent = nullptr);
    TDBEdit *DBEditInicio, *DBEditFim;
    TDBCheckBox *DBCheckAtivo;
};

extern TFormCamp *FormCamp;
extern TFormCanal_Atendimento *FormCanal_Atendimento;
