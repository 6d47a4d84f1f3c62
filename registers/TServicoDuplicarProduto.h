#pragma once
// Fills a new product, already copied into the data module's product row,
// with the copied product's supplier rows (without their cost values) and
// its row of the current company (with every quantity at zero). Packagings,
// disaggregation and conversion items and extra barcodes are not copied;
// nothing is written until the product is saved.

class TDMProduto;

class TServicoDuplicarProduto
{
public:
    // Reads the code and family of the product being copied (the current
    // product row).
    explicit TServicoDuplicarProduto(TDMProduto *dm);
    void Duplicar();

    int CodigoOrigem() const { return m_procod; }
    int FamiliaOrigem() const { return m_profamcod; }

private:
    TDMProduto *m_dm;
    int m_procod = 0;
    int m_profamcod = 0;
};
