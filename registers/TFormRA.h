#pragma once
// The register of activity branches, kept on the sales data module's dataset.

#include "registers/FormCadastroPlano.h"

class TFormRA : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormRA(QWidget *parent = nullptr);
};

extern TFormRA *FormRA;
