#pragma once
// The full price composition of one product in one price book for the price
// maintenance screen, computed with the price policy: beside the book-row
// dialog's figures it shows the IPI credit, the effective ICMS, the IBS/CBS
// with their switches, the IPI and ICMS-ST on the sale, the provisions and
// IRPJ/CSLL by the company's tax regime. The ideal margin always drives.
// The caller takes the values back only when Resultado is 1 (OK pressed).

#include "sales/pricing/DialogoPreco.h"

class TFormPrecoItem : public kv::DialogoPreco
{
    Q_OBJECT
public:
    explicit TFormPrecoItem(QWidget *parent = nullptr);
    ~TFormPrecoItem() override;

    // Credits the caller works out: the effective ICMS credit and the IPI's.
    TEdit *EditFinalPercCredICMSEfet, *EditFinalVlCredICMSEfet, *EditPercCredIPI, *EditVlCredIPI;
    TCheckBox *cbAproveitaCredIPI;
    // The consumption taxes with their reductions, the commercialisation
    // cost, the effective and the gross ICMS, the provisions.
    TEdit *EditPercICMSOrig, *EditVlICMSOrig;
    TEdit *EditPercIBSMun, *EditVlIBSMun, *EditPercIBSUF, *EditVlIBSUF, *EditPercCBS, *EditVlCBS;
    TEdit *EditPercCredIBSMun, *EditVlCredIBSMun, *EditPercCredIBSUF, *EditVlCredIBSUF;
    TEdit *EditPercCredCBS, *EditVlCredCBS;
    TEdit *EditPercCMV, *EditVlCMV, *EditPercICMSEfet, *EditVlICMSEfet, *EditPercProv, *EditVlProv;
    // Ideal price column.
    TEdit *EditPICustoContabil, *EditPIPercCCom, *EditPIVlCCom, *EditPICMV, *EditPIPercProv, *EditPIVlProv;
    TEdit *EditPIPMZ, *EditPIPercCustoContabil, *EditPIVl;
    TEdit *EditPIPercIPIVenda, *EditPIVlIPIVenda, *EditPIPercSTVenda, *EditPIVlSTVenda;
    TEdit *EditPIPercIBSMun, *EditPIVlIBSMun, *EditPIPercIBSUF, *EditPIVlIBSUF, *EditPIPercCBS, *EditPIVlCBS;
    TEdit *EditPIVlPrecoFinal, *EditPercMargemFinalIdeal, *EditVlMargemFinalIdeal;
    // Current price column.
    TEdit *EditPAPercMargem, *EditPAVlMargem, *EditPAPercMark, *EditPAVlMark;
    TEdit *EditPAPercIPIVenda, *EditPAVlIPIVenda, *EditPAPercSTVenda, *EditPAVlSTVenda;
    TEdit *EditPAPercIBSMun, *EditPAVlIBSMun, *EditPAPercIBSUF, *EditPAVlIBSUF, *EditPAPercCBS, *EditPAVlCBS;
    TEdit *EditPAVlPrecoFinal, *EditPercIRPJAtual, *EditVlIRPJAtual, *EditPercCSLLAtual, *EditVlCSLLAtual;
    TEdit *EditPAPercMargemFinal, *EditPAVlMargemFinal;
    TCheckBox *cbCalcIBS, *cbCalcCBS;
    // What the effective ICMS, the effective credit and the gross ICMS are.
    TButton *bbInfoICMSEfet, *bbInfoCredICMSEfet, *bbInfoICMSOrig;

    void DisparaSaidas();
    void Recalcula();

protected:
    void RecalculaPelaMargem() override { Recalcula(); }
    void HabilitaCreditos() override;

private:
    void habilitaPorCaixas();
};
