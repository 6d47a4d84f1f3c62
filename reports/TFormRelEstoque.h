/*
 * Declares the stock and product filter screens, all built on TFormRelFiltro. Each one overrides
 * Relatorio() to name the report that bbImprimirClick runs on the viewer route, and Parametros()
 * to fill a ParametrosRelatorio for either route. TFormRelPosicaoEstoque and
 * TFormRelCadastroProduto return an empty report name. The five stock screens share
 * DeclaraFiltrosProduto through TFormRelProdutoComum. A global pointer to each screen is declared
 * at the end.
 */
#pragma once
// The stock and product report filters: stock position (print manager, and
// three runner reports of its own), stock value, storage balance and
// control, stock turnover, product movement and the product register
// (print manager).

#include "reports/TFormRelFiltro.h"

// What most of these screens share: company, supplier, the department
// chain, brand, family and application.
class TFormRelProdutoComum : public TFormRelFiltro
{
    Q_OBJECT
public:
    using TFormRelFiltro::TFormRelFiltro;

protected:
    // Defaults are the Nenhuma options and the plain LookupMarca() pair. A screen that needs a
    // narrower brand list passes its own SQLLookup.
    void DeclaraFiltrosProduto(int opcoesEmpresa = Nenhuma, const SQLLookup &marca = LookupMarca());
};

class TFormRelPosicaoEstoque : public TFormRelProdutoComum
{
    Q_OBJECT
public:
    explicit TFormRelPosicaoEstoque(QWidget *parent = nullptr);

    // These extra buttons belong to this screen's own runner reports, apart from bbImprimir.
    TBitBtn *bbImprimirLote;
    TBitBtn *bbImprimirCont;
    TBitBtn *bbImpBroker;

protected:
    // An empty name only matters when RotaExecucao is Rota::Visualizador, because that is the only
    // route that reads Relatorio().
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;

private:
    // somaAgrupamento is an offset, in the same way that ParametrosRelatorio::Indice adds soma to
    // a chosen index.
    void executaNoVisualizador(const QString &relatorio, int somaAgrupamento);
};

class TFormRelValorEstoque : public TFormRelProdutoComum
{
    Q_OBJECT
public:
    explicit TFormRelValorEstoque(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_valor_estoque"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelSaldoProdArmaz : public TFormRelProdutoComum
{
    Q_OBJECT
public:
    explicit TFormRelSaldoProdArmaz(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_saldo_prod_armaz"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelControleArmaz : public TFormRelProdutoComum
{
    Q_OBJECT
public:
    explicit TFormRelControleArmaz(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_controle_armazenagem"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelGiroEstoque : public TFormRelProdutoComum
{
    Q_OBJECT
public:
    explicit TFormRelGiroEstoque(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_giro_estoque"); }
    void Parametros(ParametrosRelatorio &p) override;
    // FormCreate calls this last, after the dates, lookups and query-filled combos are set up, so
    // anything it changes is not overwritten.
    void AposCriacao() override;
};

class TFormRelMovProduto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelMovProduto(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_mov_produto"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCadastroProduto : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelCadastroProduto(QWidget *parent = nullptr);

protected:
    // bbImprimirClick calls this after the typed values pass valoresLegiveis. Returning false
    // stops the run before any parameter is read.
    bool Verifica() override;
    QString Relatorio() const override { return QString(); }
    void Parametros(ParametrosRelatorio &p) override;
};

extern TFormRelPosicaoEstoque *FormRelPosicaoEstoque;
extern TFormRelValorEstoque *FormRelValorEstoque;
extern TFormRelSaldoProdArmaz *FormRelSaldoProdArmaz;
extern TFormRelControleArmaz *FormRelControleArmaz;
extern TFormRelGiroEstoque *FormRelGiroEstoque;
extern TFormRelMovProduto *FormRelMovProduto;
extern TFormRelCadastroProduto *FormRelCadastroProduto;
