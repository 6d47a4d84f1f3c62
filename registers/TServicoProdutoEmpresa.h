#pragma once
// The rows of a product in the other companies: each company without the
// product's row gets one with the current company's classification and
// address, and each company without any supplier row of the product gets the
// current company's supplier rows. Existing rows are never changed.

class TDMProduto;
class TDataSet;

// Inserts the product's row of company `empresa` from the current company's
// row `est` (its product, application, commission category, availability,
// genre, RENASEM, classification and address), unless the company has it
// already. One statement, decided by the row count; true when a row was
// added.
bool ProdutoEmpresaCriar(int empresa, TDataSet *est);

class TServicoProdutoEmpresa
{
public:
    TServicoProdutoEmpresa(TDMProduto *dm, int empresaAtual);
    // Inside the caller's transaction, after the product row is locked so
    // that two saves of one product at once replicate it once.
    void ReplicarParaEmpresas();

private:
    TDMProduto *m_dm;
    int m_empresa;
};
