/*
 * Declares the sales analysis report filters as subclasses of TFormRelFiltro. Each one overrides
 * Relatorio to name its report and Parametros to fill the parameters from its controls; price
 * evolution also overrides Verifica. Most screens fix their report name inline. The address list
 * chooses its name at run time, and the two sales maps share one class that keeps the name given
 * to its protected constructor, so the by-branch map only passes different names. The discount
 * screen returns an empty name. Each screen has a global pointer.
 */
#pragma once
// The sales analysis report filters: sales lists by delivery address, sales
// maps (overall and by branch), price evolution, products without sales,
// product cuts, discounts (print manager) and future-delivery sales.

#include "reports/TFormRelFiltro.h"

// Its Relatorio and Parametros are defined out of line because both depend on combo positions.
class TFormRelListaVendaEndereco : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelListaVendaEndereco(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

// The sales map; by branch it differs only in its names and report.
class TFormRelMapaVenda : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelMapaVenda(QWidget *parent = nullptr);

protected:
    // Protected, so only this class and the by-branch map can pass their own names and report.
    TFormRelMapaVenda(const QString &nome, const QString &titulo, const QString &cabecalho, const QString &relatorio,
                      QWidget *parent);
    QString Relatorio() const override { return m_relatorio; }
    void Parametros(ParametrosRelatorio &p) override;

private:
    // Set once by the constructor; it holds kv_mapa_venda or kv_mapa_venda_filial.
    QString m_relatorio;
};

// Adds nothing but its names and report name.
class TFormRelMapaVendaFilial : public TFormRelMapaVenda
{
    Q_OBJECT
public:
    explicit TFormRelMapaVendaFilial(QWidget *parent = nullptr);
};

class TFormRelEvolPrVenda : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelEvolPrVenda(QWidget *parent = nullptr);

protected:
    // Returns false, after a message, when no positive product code has been typed.
    bool Verifica() override;
    QString Relatorio() const override { return QStringLiteral("kv_evolucao_preco_venda"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelProdutoSemVenda : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelProdutoSemVenda(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_produto_sem_venda"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCorteProduto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCorteProduto(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_corte_produto"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelDesc : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelDesc(QWidget *parent = nullptr);

protected:
    // An empty name; this screen's constructor sets a route and an operation instead.
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelEntrFut : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelEntrFut(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_entrega_futura"); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelListaVendaEndereco *FormRelListaVendaEndereco;
extern TFormRelMapaVenda *FormRelMapaVenda;
extern TFormRelMapaVendaFilial *FormRelMapaVendaFilial;
extern TFormRelEvolPrVenda *FormRelEvolPrVenda;
extern TFormRelProdutoSemVenda *FormRelProdutoSemVenda;
extern TFormRelCorteProduto *FormRelCorteProduto;
extern TFormRelDesc *FormRelDesc;
extern TFormRelEntrFut *FormRelEntrFut;
