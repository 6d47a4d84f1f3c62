#pragma once
// The fleet's registers for trip commissions: the kinds of vehicle
// ("Manutenção de Categorias de Frota") and the distance bands ("Manutenção
// de Região de Frota"), each over a data module of its own.

#include "registers/FormCadastroCRUD.h"
#include "registers/ModuloCadastroSimples.h"

class TDMCategFrota : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMCategFrota(QObject *dono);
};

// A band never ends before it starts.
class TDMComissRegiao : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMComissRegiao(QObject *dono);
};

class TFormCategFrota : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormCategFrota(QWidget *parent = nullptr);
    ~TFormCategFrota() override;
    TDBEdit *DBEditDescricao, *DBEditCapacidade;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

class TFormComissRegiao : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormComissRegiao(QWidget *parent = nullptr);
    ~TFormComissRegiao() override;
    TDBEdit *DBEditDescricao, *DBEditInicial, *DBEditFinal;

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormCategFrota *FormCategFrota;
extern TFormComissRegiao *FormComissRegiao;
