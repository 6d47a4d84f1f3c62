#pragma once
// "Embalagem Alternativa de Produto": the alternative packagings of a
// product. The principal packaging belongs to the retail register; every row
// stored here is alternative.

#include "registers/TFormProdutoAlternativo.h"

class TBitBtn;

class TFormProdutoUVE : public TFormProdutoAlternativo
{
    Q_OBJECT
public:
    explicit TFormProdutoUVE(QWidget *parent = nullptr);
    ~TFormProdutoUVE() override;

    TDBGrid *DBGridUVE;
    TEdit *EditUVEDes, *EditUVETipo, *EditUVEUn, *EditUVEMult, *EditUVEDiv, *EditUVECodBar, *EditUVEPesoLiq,
        *EditUVEPesoBruto, *EditUVEAltura, *EditUVELargura, *EditUVEProfundidade, *EditUVEVolume, *EditUVELitros,
        *EditUVEPercDifPreco, *EditUVEUsaQtdeFrac, *EditUVEDispEtiq, *EditUVEDispEntr, *EditUVEDispVen,
        *EditUVEDispFV;
    TBitBtn *bbUVE;

    // Before a row is stored: a typed barcode that another row of the list
    // (of another description) already carries is refused, unless the
    // company allows duplicated barcodes.
    void VerificarCodigoBarrasNaLista();

protected:
    void MontarPainel() override;
    QWidget *PrimeiroControle() const override;
};

// The one instance, null while none is open.
extern TFormProdutoUVE *FormProdutoUVE;
