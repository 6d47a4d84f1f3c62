/*
 * Declares four report-filter screens built on TFormRelFiltro: sales by invoice, accumulated
 * sales, service invoices, and representatives' debits and credits. Each one overrides Relatorio,
 * which gives a report name, and Parametros, which fills a ParametrosRelatorio. Only the
 * debit/credit screen returns a fixed name, "kv_debito_credito". The accumulated and
 * service-invoice screens return an empty string. A global pointer to each form is declared at the
 * end.
 */
#pragma once
// The sales lists: sales by invoice (financial or loading view),
// accumulated sales (print manager), service invoices (print manager) and
// the representatives' debits and credits.

#include "reports/TFormRelFiltro.h"

class TFormRelRelacaoVenda : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelRelacaoVenda(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override;
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelVenAcum : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelVenAcum(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelNFServ : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelNFServ(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelDebCred : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelDebCred(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_debito_credito"); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelRelacaoVenda *FormRelRelacaoVenda;
extern TFormRelVenAcum *FormRelVenAcum;
extern TFormRelNFServ *FormRelNFServ;
extern TFormRelDebCred *FormRelDebCred;
