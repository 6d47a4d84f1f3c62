#pragma once
// The receivables report filters: open receivables, their summary and the
// settled ones. Each sends its filters to its report as named parameters.

#include "reports/TFormRelFiltro.h"

class TFormRelCRecebAberto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCRecebAberto(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCRecebResumo : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCRecebResumo(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCRecebQuitado : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCRecebQuitado(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelCRecebAberto *FormRelCRecebAberto;
extern TFormRelCRecebResumo *FormRelCRecebResumo;
extern TFormRelCRecebQuitado *FormRelCRecebQuitado;
