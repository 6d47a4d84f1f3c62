#pragma once
// The register of write-off types (table tb), kept on the finance data
// module's dataset; a write-off type is deleted after the confirmation alone.

#include "registers/FormCadastroPlano.h"

class TFormTB : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTB(QWidget *parent = nullptr);
    ~TFormTB() override;
};

extern TFormTB *FormTB;
