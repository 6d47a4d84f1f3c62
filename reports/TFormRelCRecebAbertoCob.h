#pragma once
// Open receivables for collection: the report of the accounts still to be
// received, by issue and due periods, portfolios, status and grouping.

#include "reports/TFormRelFiltro.h"

class TFormRelCRecebAbertoCob : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCRecebAbertoCob(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
    int TipoSaida() const override;
};

extern TFormRelCRecebAbertoCob *FormRelCRecebAbertoCob;
