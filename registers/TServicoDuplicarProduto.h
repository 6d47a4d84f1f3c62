#pragma once
// Fills a new product, already copied into the product row, with the copied
// product's supplier rows (without their cost values) and its row of the
// current company (with every quantity at zero). Packagings, disaggregation
// and conversion items and extra barcodes are not copied; nothing is written
// until the product is saved.

class TDMProduto;
class TDataSet;

class TServicoDuplicarProduto
{
public:
    // Reads the code and family of the product being copied (the current
    // product row).
    explicit TServicoDuplicarProduto(TDMProduto *dm);
    // The same over a screen's own product, supplier and company datasets.
    TServicoDuplicarProduto(TDataSet *pro, TDataSet *fpe, TDataSet *est);
    void Duplicar();

    int CodigoOrigem() const { return m_procod; }
    // 0 when the copied product has no family.
    int FamiliaOrigem() const { return m_profamcod; }

private:
    TDataSet *m_fpe;
    TDataSet *m_est;
    int m_procod = 0;
    int m_profamcod = 0;
};
