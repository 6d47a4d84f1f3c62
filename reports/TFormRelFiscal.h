/*
 * Declares six report screens. TFormLFApPISCOFINS is a plain TForm with its own toolbar, period
 * pickers and event handlers. The other five derive from TFormRelFiltro: each supplies its report
 * name through Relatorio and fills the run's parameters in Parametros. Each screen has a global
 * pointer declared at the end.
 */
#pragma once
// The fiscal and access report filters: the PIS/COFINS summary (a plain
// window of its own), fiscal entries and exits by product, the ICMS and IPI
// summaries, the annual mining report and the users' access to routines.

#include "reports/TFormRelFiltro.h"

#include "platform/ui/Forms.h"

class TToolBar;
class TToolButton;

// Unlike its neighbours it does not inherit the filter screen, so each of its controls and
// handlers is declared here one by one, with Dti and Dtf holding the period.
class TFormLFApPISCOFINS : public TForm
{
    Q_OBJECT
public:
    explicit TFormLFApPISCOFINS(QWidget *parent = nullptr);
    ~TFormLFApPISCOFINS() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbGerar;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TDateTimePicker *Dti;
    TDateTimePicker *Dtf;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbGerarClick(TObject *Sender);
    void tbSairClick(TObject *Sender);
};

class TFormRelEntrSaiProduto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelEntrSaiProduto(QWidget *parent = nullptr);

protected:
    // The returned string picks the report to run, so it must stay in step with the report it
    // names.
    QString Relatorio() const override { return QStringLiteral("kv_fiscal_entradasaida_produto"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelApuracaoICMSAnalitico : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelApuracaoICMSAnalitico(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_apuracao_icms_analitico"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelApuracaoIPI : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelApuracaoIPI(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_apuracao_ipi"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelAnualLavra : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelAnualLavra(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_anual_lavra"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelControleAcesso : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelControleAcesso(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_controle_acesso"); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormLFApPISCOFINS *FormLFApPISCOFINS;
extern TFormRelEntrSaiProduto *FormRelEntrSaiProduto;
extern TFormRelApuracaoICMSAnalitico *FormRelApuracaoICMSAnalitico;
extern TFormRelApuracaoIPI *FormRelApuracaoIPI;
extern TFormRelAnualLavra *FormRelAnualLavra;
extern TFormRelControleAcesso *FormRelControleAcesso;
