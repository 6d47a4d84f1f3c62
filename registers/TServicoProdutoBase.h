#pragma once
// What every product service does with the product data module it serves:
// writing the packagings with their codes, filling missing barcodes, and the
// common frame of a save (pending rows posted first, one transaction owned by
// the service, the written lists' caches emptied after the commit, the rows
// reloaded).

#include <QList>
#include <QString>

#include <functional>

class TDMProduto;
class TDataSet;
class TQuery;

class TServicoProdutoBase
{
public:
    explicit TServicoProdutoBase(TDMProduto *dm);
    virtual ~TServicoProdutoBase();
    TServicoProdutoBase(const TServicoProdutoBase &) = delete;
    TServicoProdutoBase &operator=(const TServicoProdutoBase &) = delete;

    TDMProduto *DM() const { return m_dm; }

    // New packagings (code below 1) take the next packaging code and the
    // product's code, then the packaging list is written. Only with changes.
    void GravarEmbalagens();
    // Every empty barcode of every packaging in the database is filled,
    // unless the company generates them elsewhere.
    void GerarCodigosBarras();

    // The product search of the current company, by description (:0).
    static QString SQLBuscaProduto();

protected:
    // Runs `corpo` in a transaction owned by this service; on success
    // commits, empties the caches of `escritas` and reloads the product. Any
    // error rolls everything back and is raised again with the rows still
    // pending.
    void GravarEmTransacao(const std::function<void()> &corpo, const QList<TDataSet *> &escritas);
    // The product search; on a choice the product is loaded.
    bool BuscarProduto();

private:
    TDMProduto *m_dm;
};

// The product searches of the register screens: products with a row for the
// current company, with their principal packaging and principal supplier.
class TServicoCRUDProduto : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;
    void Buscar();
    void Novo();
    void Alterar();
    // Checks the rows, posts them and writes the whole product, its rows in
    // the other companies and the barcodes in one transaction.
    void Gravar();
};

class TServicoCRUDProdutoUVE : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;
    void Buscar();
    void Alterar();
    void Gravar();
};

class TServicoCRUDProdutoFPE : public TServicoProdutoBase
{
public:
    using TServicoProdutoBase::TServicoProdutoBase;
    void Buscar();
    void Alterar();
    void Gravar();
};
