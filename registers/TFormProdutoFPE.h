#pragma once
// "Fornecedor Alternativo de Produto": the alternative suppliers of a
// product in the current company. The principal supplier belongs to the
// retail register.

#include "registers/TFormProdutoAlternativo.h"

class TBitBtn;
class TComboBox;

class TFormProdutoFPE : public TFormProdutoAlternativo
{
    Q_OBJECT
public:
    explicit TFormProdutoFPE(QWidget *parent = nullptr);
    ~TFormProdutoFPE() override;

    TDBGrid *DBGridFPE;
    TEdit *EditFpeCod, *EditFPEDes, *EditFPETipo, *EditFPEcodproforn, *EditFPEqtMaster, *EditFPEMult,
        *EditFPEPercValorFrete, *EditFPEPercValorIPI, *EditFPEPercValorST, *EditFPEPercValorOutrasDesp,
        *EditFPEPercValorOutrasDespForn;
    TComboBox *cbFPEFreteTipo, *cbFPEIPITipo, *cbFPESTTipo, *cbFPEOutrasDespTipo, *cbFPEOutrasDespFornTipo;
    TBitBtn *bbFPE;

protected:
    void MontarPainel() override;
    QWidget *PrimeiroControle() const override;
    void LimparPainel() override;
};

// The one instance, null while none is open.
extern TFormProdutoFPE *FormProdutoFPE;
