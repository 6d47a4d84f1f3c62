#pragma once
// The payables report filters: open and settled payables. They work as the
// receivables ones; the open payables mark their document numbers with an
// "X" and send value and remark as patterns.

#include "reports/TFormRelFiltro.h"

class TFormRelCPagAberto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCPagAberto(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCPagQuitado : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCPagQuitado(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelCPagAberto *FormRelCPagAberto;
extern TFormRelCPagQuitado *FormRelCPagQuitado;
