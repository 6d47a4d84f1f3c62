#pragma once
// The register listings: customers (print manager), customers with loan
// contracts, suppliers, representatives (also opened by the representative
// register's "Listar") and the representatives' commission by settled
// documents.

#include "reports/TFormRelFiltro.h"

class TFormRelListaCliente : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelListaCliente(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelListaClienteComodato : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelListaClienteComodato(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_lista_contrato_comodato"); }
    void Parametros(ParametrosRelatorio &p) override;
};

// The supplier-type lookup of the supplier list.
SQLLookup LookupTipoFornecedor();

class TFormRelListaForn : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelListaForn(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_lista_fornecedor"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelRCA : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelRCA(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_lista_rca"); }
    void Parametros(ParametrosRelatorio &p) override;
};

// "&Imprimir" runs the summary, "&Imprimir Det." the detail.
class TRelComissaoLiquidez : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TRelComissaoLiquidez(QWidget *parent = nullptr);

    TBitBtn *bbImprimirDoc;

protected:
    QString Relatorio() const override { return QStringLiteral("kv_comissao_vendedor_doc_quitado_resumo"); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelListaCliente *FormRelListaCliente;
extern TFormRelListaClienteComodato *FormRelListaClienteComodato;
extern TFormRelListaForn *FormRelListaForn;
extern TFormRelRCA *FormRelRCA;
extern TRelComissaoLiquidez *RelComissaoLiquidez;
