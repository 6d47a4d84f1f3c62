#pragma once
// A base form that has a screen state (consulting, inserting, altering).

#include "core/EstadoCRUD.h"
#include "core/TFormBase.h"

class TFormBaseEstado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseEstado(QWidget *parent = nullptr);
    ~TFormBaseEstado() override;

    // Nothing here; the CRUD form sets its buttons and status bar.
    virtual void MudarEstado(TEstadoTela novoEstado);
};
