#pragma once
// What the two dialogs that lay the price out like an income statement
// share: the effective ICMS and IPI credits, the consumption taxes IBS and
// CBS with their credits, the commercialisation cost and the provisions,
// the ideal and the current price side by side with their IPI, IBS, CBS,
// final price, IRPJ, CSLL and net profit, and the summary of the ideal
// price. Each dialog lays them out and computes them by its own rules.

#include "sales/pricing/DialogoPreco.h"

namespace kv {

class DialogoPrecoColunas : public DialogoPreco
{
    Q_OBJECT
public:
    ~DialogoPrecoColunas() override;

    // Credits the caller works out: the effective ICMS credit and the IPI's.
    TEdit *EditFinalPercCredICMSEfet, *EditFinalVlCredICMSEfet, *EditPercCredIPI, *EditVlCredIPI;
    TCheckBox *cbAproveitaCredIPI;
    // The consumption taxes with their credits, the commercialisation cost,
    // the effective and the reference ICMS, the provisions.
    TEdit *EditPercICMSOrig, *EditVlICMSOrig;
    TEdit *EditPercIBSMun, *EditVlIBSMun, *EditPercIBSUF, *EditVlIBSUF, *EditPercCBS, *EditVlCBS;
    TEdit *EditPercCredIBSMun, *EditVlCredIBSMun, *EditPercCredIBSUF, *EditVlCredIBSUF;
    TEdit *EditPercCredCBS, *EditVlCredCBS;
    TEdit *EditPercCMV, *EditVlCMV, *EditPercICMSEfet, *EditVlICMSEfet, *EditPercProv, *EditVlProv;
    // Ideal price column and its summary.
    TEdit *EditPICustoContabil, *EditPIPercCCom, *EditPIVlCCom, *EditPICMV, *EditPIPercProv, *EditPIVlProv;
    TEdit *EditPIPMZ, *EditPIPercCustoContabil, *EditPIVl;
    TEdit *EditPIPercIPIVenda, *EditPIVlIPIVenda;
    TEdit *EditPIPercIBSMun, *EditPIVlIBSMun, *EditPIPercIBSUF, *EditPIVlIBSUF, *EditPIPercCBS, *EditPIVlCBS;
    TEdit *EditPIVlPrecoFinal, *EditPercMargemFinalIdeal, *EditVlMargemFinalIdeal;
    // Current price column.
    TEdit *EditPAPercMargem, *EditPAVlMargem, *EditPAPercMark, *EditPAVlMark;
    TEdit *EditPAPercIPIVenda, *EditPAVlIPIVenda;
    TEdit *EditPAPercIBSMun, *EditPAVlIBSMun, *EditPAPercIBSUF, *EditPAVlIBSUF, *EditPAPercCBS, *EditPAVlCBS;
    TEdit *EditPAVlPrecoFinal, *EditPercIRPJAtual, *EditVlIRPJAtual, *EditPercCSLLAtual, *EditVlCSLLAtual;
    TEdit *EditPAPercMargemFinal, *EditPAVlMargemFinal;
    // Unchecked at start.
    TCheckBox *cbCalcIBS, *cbCalcCBS;
    // What the effective ICMS, the effective credit and the reference ICMS are.
    TButton *bbInfoICMSEfet, *bbInfoCredICMSEfet, *bbInfoICMSOrig;

protected:
    DialogoPrecoColunas(QWidget *parent, const QString &titulo, const QString &nome, const QString &simulacao,
                        Grafico grafico = Grafico::Barras);

    void HabilitaCreditos() override;

    // The rows of both columns from IBS to the net profit, captioned by the
    // dialog, then the IBS / CBS box and the flexible discount and increase.
    void linhasColunas(QGridLayout *grade, const QString &irpj, const QString &csll, const QString &lucro);
    // A hidden group with the older dialogs' price figures this layout does
    // not show.
    QWidget *precosOcultos();

    // The IPI of the sale and, while asked for, IBS and CBS with their
    // credits.
    void preencheTributosVenda(TPoliticaPreco &p) const;
    // The ICMS left after the credit on the base price: its amount (never
    // below 0) and its share of the base.
    void mostraICMSEfetivo(const Decimal &icms, const Decimal &base);
    // IRPJ and CSLL of both columns by the company's tax regime (none
    // counting as 1): under regime 1 on the margin amounts shown, otherwise
    // on the prices; then the net profit of both, its share 0 when what
    // is left of the price is not positive.
    void mostraImpostoRendaELucro(const Decimal &precoIdeal, const Decimal &precoAtual);
};

} // namespace kv
