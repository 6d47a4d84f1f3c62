#pragma once
// The distributions (distri): groups of suppliers by which sales goals are
// set. A new one takes the next value of its sequence when saved; one that
// any supplier uses is not deleted.

#include "registers/FormCadastroPlano.h"

#include <memory>

namespace kv {
struct CadastroUnico;
}

class TFormDistr : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormDistr(QWidget *parent = nullptr);
    ~TFormDistr() override;

    TPanel *PanelTitulo;
    std::unique_ptr<kv::CadastroUnico> Cadastro;

private:
    TFormDistr(QWidget *parent, std::unique_ptr<kv::CadastroUnico> cadastro);
};

extern TFormDistr *FormDistr;
