#pragma once
// The promoter register (partner role prom): a promoter that customers name
// is not deleted.

#include "registers/FormCadastroPapel.h"

class TFormProm : public kv::FormCadastroPapel
{
    Q_OBJECT
public:
    explicit TFormProm(QWidget *parent = nullptr);
    ~TFormProm() override;
};

extern TFormProm *FormProm;
