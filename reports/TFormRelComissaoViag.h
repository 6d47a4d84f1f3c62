#pragma once
// "Relatório Comissão Por Viagem": the drivers' trip commissions of a
// period, by company and driver, in the order chosen.

#include "reports/TFormRelFiltro.h"

class TFormRelComissaoViag : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelComissaoViag(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelComissaoViag *FormRelComissaoViag;
