#pragma once
// The reasons for an exclusion (of an order, a loading or a cash movement),
// kept on the finance data module's dataset.

#include "registers/FormCadastroPlano.h"

class TFormTmex : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTmex(QWidget *parent = nullptr);
    TRadioGroup *RGUtilidade;
};

extern TFormTmex *FormTmex;
