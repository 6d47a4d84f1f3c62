#pragma once
// "RELAÇÃO DE CONTRATO VERBA": the supplier allowance contracts of a period,
// by supplier and status, in the order chosen.

#include "reports/TFormRelFiltro.h"

class TFormRelContratoVerba : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelContratoVerba(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelContratoVerba *FormRelContratoVerba;
