/*
 * Declares the production and purchasing filter screens, all derived from TFormRelFiltro, each
 * naming its report in Relatorio and filling parameters in Parametros. TFormRelRelacaoPerdas keeps
 * its report name in m_relatorio so two subclasses can reuse its layout under other names.
 */
#pragma once
// The production and purchasing report filters: purchase suggestion (print
// manager), accumulated purchases, production losses, raw-material
// consumption, production entries and stock conversion.

#include "reports/TFormRelFiltro.h"

class TFormRelSugestaoCompra : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelSugestaoCompra(QWidget *parent = nullptr);

protected:
    // An empty name: this screen runs through the print manager route set in its constructor.
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
    void AposCriacao() override;
};

class TFormRelCompAcum : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCompAcum(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_compra_acumulada"); }
    void Parametros(ParametrosRelatorio &p) override;
};

// The production screens differ only in their names and report.
class TFormRelRelacaoPerdas : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelRelacaoPerdas(QWidget *parent = nullptr);

protected:
    // Protected so only subclasses pass their own names and report; the public constructor
    // forwards the losses report's values to it.
    TFormRelRelacaoPerdas(const QString &nome, const QString &titulo, const QString &cabecalho,
                          const QString &relatorio, QWidget *parent);
    QString Relatorio() const override { return m_relatorio; }
    void Parametros(ParametrosRelatorio &p) override;

private:
    // Set once by the constructor and returned unchanged by Relatorio.
    QString m_relatorio;
};

class TFormRelConsumoMateriaPrima : public TFormRelRelacaoPerdas
{
    Q_OBJECT
public:
    explicit TFormRelConsumoMateriaPrima(QWidget *parent = nullptr);
};

class TFormRelEntradaProducao : public TFormRelRelacaoPerdas
{
    Q_OBJECT
public:
    explicit TFormRelEntradaProducao(QWidget *parent = nullptr);
};

class TFormRelProConvert : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelProConvert(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_conversao_estoque"); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelSugestaoCompra *FormRelSugestaoCompra;
extern TFormRelCompAcum *FormRelCompAcum;
extern TFormRelRelacaoPerdas *FormRelRelacaoPerdas;
extern TFormRelConsumoMateriaPrima *FormRelConsumoMateriaPrima;
extern TFormRelEntradaProducao *FormRelEntradaProducao;
extern TFormRelProConvert *FormRelProConvert;
