/*
 * Declares one TFormRelFiltro subclass per report filter. Each names its report in Relatorio and
 * fills that report's parameters in Parametros. TFormRelCPagGrupoConta reuses the cost-centre form
 * through its protected constructor and changes only Relatorio.
 */
#pragma once
// The finance report filters: payables summary, payables by cost centre and
// by account group, account statement, cash flow, title history, invoiced
// versus financial documents and freight.

#include "reports/TFormRelFiltro.h"

class TFormRelCPagResumo : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCPagResumo(QWidget *parent = nullptr);

protected:
    // Names the report that these filters and parameters are for.
    QString Relatorio() const override { return QStringLiteral("kv_cpag_resumo"); }
    void Parametros(ParametrosRelatorio &p) override;
};

// The payables by cost centre, and with an account grouping in place of the
// apportionment range, by account group.
class TFormRelCPagCentroCusto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCPagCentroCusto(QWidget *parent = nullptr);

protected:
    // Protected, so only subclasses choose the flag. The public constructor passes false.
    TFormRelCPagCentroCusto(const QString &nome, const QString &titulo, const QString &cabecalho, bool porGrupo,
                            QWidget *parent);
    QString Relatorio() const override { return QStringLiteral("kv_conta_pag_centro_custo"); }
    void Parametros(ParametrosRelatorio &p) override;

private:
    // Set once in the constructor. It decides which controls exist, and so which of them
    // Parametros may read.
    bool m_porGrupo;
};

class TFormRelCPagGrupoConta : public TFormRelCPagCentroCusto
{
    Q_OBJECT
public:
    explicit TFormRelCPagGrupoConta(QWidget *parent = nullptr);

protected:
    // The class's only override: its controls and parameters are those of the base built with
    // porGrupo true.
    QString Relatorio() const override { return QStringLiteral("kv_conta_pag_grupo_conta"); }
};

class TFormRelDemonstrativoConta : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelDemonstrativoConta(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_demonstrativo_conta"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelDemFluxoCaixa : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelDemFluxoCaixa(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_demonstrativo_fluxo_caixa"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelHistTitulos : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelHistTitulos(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_historico_titulos"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelFatXFinanceiro : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelFatXFinanceiro(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_consulta_faturado_x_financeiro"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelFrete : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelFrete(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_relacao_frete"); }
    void Parametros(ParametrosRelatorio &p) override;
};

// Defined in TFormRelFinancas.cpp, where each one starts as nullptr.
extern TFormRelCPagResumo *FormRelCPagResumo;
extern TFormRelCPagCentroCusto *FormRelCPagCentroCusto;
extern TFormRelCPagGrupoConta *FormRelCPagGrupoConta;
extern TFormRelDemonstrativoConta *FormRelDemonstrativoConta;
extern TFormRelDemFluxoCaixa *FormRelDemFluxoCaixa;
extern TFormRelHistTitulos *FormRelHistTitulos;
extern TFormRelFatXFinanceiro *FormRelFatXFinanceiro;
extern TFormRelFrete *FormRelFrete;
