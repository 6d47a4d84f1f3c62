#pragma once
// The listing of outgoing CT-e: company, customer, period by emission or due
// date, situation and order, handed to the report runner.

#include "reports/TFormRelFiltro.h"

class TFormRelCTeSaida : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCTeSaida(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelCTeSaida *FormRelCTeSaida;
