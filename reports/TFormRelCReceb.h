#pragma once
// The receivables report filters: open receivables, their summary and the
// settled ones. Each sends its filters to its report as named parameters.

#include "reports/TFormRelFiltro.h"

// What the open receivables and their summary share: the two periods, the
// partner and document filters, position, type and loading; then the
// portfolios, the kinds of account and the collection filters.
class TFormRelCRecebComum : public TFormRelFiltro
{
    Q_OBJECT
public:
    using TFormRelFiltro::TFormRelFiltro;

protected:
    void DeclaraIdentificacao(const QString &rotuloCliente, const SQLLookup &cliente);
    void DeclaraCarteirasECobranca(bool comConta);
    ParametrosRelatorio &ParametrosIdentificacao(ParametrosRelatorio &p);
};

class TFormRelCRecebAberto : public TFormRelCRecebComum
{
    Q_OBJECT
public:
    explicit TFormRelCRecebAberto(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCRecebResumo : public TFormRelCRecebComum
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
