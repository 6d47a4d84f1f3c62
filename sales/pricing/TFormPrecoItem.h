#pragma once
// The full price composition of one product in one price book for the price
// maintenance screen, computed with the price policy: beside the book-row
// dialog's figures it shows the IPI credit, the effective ICMS, the IBS/CBS
// with their switches, the IPI and ICMS-ST on the sale, the provisions and
// IRPJ/CSLL by the company's tax regime. The ideal margin always drives.
// The caller takes the values back only when Resultado is 1 (OK pressed).

#include "sales/pricing/DialogoPrecoColunas.h"

class TFormPrecoItem : public kv::DialogoPrecoColunas
{
    Q_OBJECT
public:
    explicit TFormPrecoItem(QWidget *parent = nullptr);
    ~TFormPrecoItem() override;

    // The ICMS-ST of the sale at the ideal and at the current price.
    TEdit *EditPIPercSTVenda, *EditPIVlSTVenda, *EditPAPercSTVenda, *EditPAVlSTVenda;

    void DisparaSaidas();
    void Recalcula();

protected:
    void RecalculaPelaMargem() override { Recalcula(); }

private:
    void habilitaPorCaixas();
};
