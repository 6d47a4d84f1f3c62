#pragma once
// The supplier types (tforn): a typed two-letter code and its description.
// A type that suppliers still use is not deleted, since every supplier must
// have one.

#include "registers/FormCadastroPlano.h"

#include <memory>

namespace kv {
struct CadastroUnico;
}

class TFormTipoForn : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTipoForn(QWidget *parent = nullptr);
    ~TFormTipoForn() override;

    TDBEdit *DBEditCod;
    std::unique_ptr<kv::CadastroUnico> Cadastro;

private:
    TFormTipoForn(QWidget *parent, std::unique_ptr<kv::CadastroUnico> cadastro);
};

extern TFormTipoForn *FormTipoForn;
