#pragma once
// The full price composition of one product in one price book for the price
// maintenance screen, computed with the price policy: beside the book-row
// dialog's figures it shows the IPI credit, the effective ICMS, the IBS/CBS
// with their switches, the IPI and ICMS-ST on the sale, the provisions and
// IRPJ/CSLL by the company's tax regime. The ideal margin always drives.
// The caller takes the values back only when Resultado is 1 (OK pressed).

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"

#include <memory>
#include <vector>

class TBitBtn;
class TCheckBox;
class TEdit;
class TLabel;
class TPercValorEdits;
class TRadioGroup;
class QGridLayout;

class TFormPrecoItem : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrecoItem(QWidget *parent = nullptr);
    ~TFormPrecoItem() override;

    TEdit *EditProcod, *EditProDes, *EditUveDes, *EditLPCod, *EditLPDes, *EditLPUF;
    TEdit *EditUltEntrData, *EditUltEntrNFNum, *EditUltEntrNFSerie, *EditUltEntrNFParCod, *EditUltEntrPardes;
    // Entry costs and credits over the purchase value.
    TEdit *EditVlCompra;
    TEdit *EditPercFreteNFEntrada, *EditVlFreteNFEntrada, *EditPercIPIEntrada, *EditVlIPIEntrada;
    TEdit *EditPercST, *EditVlST, *EditPercOutrasDespEntrada, *EditVlOutrasDespEntrada;
    TEdit *EditPercOutrasDespCompra, *EditVlOutrasDespCompra, *EditPercNFDesc, *EditVlNFDesc;
    TEdit *EditPercCredICMS, *EditVlCredICMS, *EditPercBenefICMS, *EditVlBenefICMS;
    TEdit *EditFinalPercCredICMS, *EditFinalVlCredICMS, *EditFinalPercCredICMSEfet, *EditFinalVlCredICMSEfet;
    TEdit *EditPercCredPisCofins, *EditVlCredPisCofins, *EditPercCredIPI, *EditVlCredIPI;
    TCheckBox *cbAproveitaCred, *cbAproveitaCredPisCofins, *cbAproveitaCredIPI;
    TEdit *EditCustoCompra, *EditCustoContabil;
    // Deductions of a sale.
    TEdit *EditPercICMS, *EditVlICMS, *EditPercICMSOrig, *EditVlICMSOrig, *EditPercPis, *EditVlPis;
    TEdit *EditPercCofins, *EditVlCofins, *EditPercIBSMun, *EditVlIBSMun, *EditPercIBSUF, *EditVlIBSUF;
    TEdit *EditPercCBS, *EditVlCBS, *EditPercCredIBSMun, *EditVlCredIBSMun, *EditPercCredIBSUF, *EditVlCredIBSUF;
    TEdit *EditPercCredCBS, *EditVlCredCBS, *EditPercCMV, *EditVlCMV, *EditPercICMSEfet, *EditVlICMSEfet;
    TEdit *EditPercComissao, *EditVlComissao, *EditPercFreteSaida, *EditVlFreteSaida;
    TEdit *EditPercComercial, *EditVlComercial, *EditPercOutrasDespVenda, *EditVlOutrasDespVenda;
    TEdit *EditPercDespFixa, *EditVlDespFixa, *EditPercProv, *EditVlProv, *EditPercSTP, *EditVlSTP;
    TRadioGroup *rgAprValores;
    // Ideal price column.
    TEdit *EditPICustoContabil, *EditPIPercCCom, *EditPIVlCCom, *EditPICMV, *EditPIPercProv, *EditPIVlProv;
    TEdit *EditPIPMZ, *EditPIPercCustoContabil, *EditPIVl, *EditVlPrecoIdealMG;
    TEdit *EditPercMargemIdeal, *EditVlMargemIdeal, *EditPercMarkupIdeal, *EditVlMarkupIdeal;
    TEdit *EditPIPercIPIVenda, *EditPIVlIPIVenda, *EditPIPercSTVenda, *EditPIVlSTVenda;
    TEdit *EditPIPercIBSMun, *EditPIVlIBSMun, *EditPIPercIBSUF, *EditPIVlIBSUF, *EditPIPercCBS, *EditPIVlCBS;
    TEdit *EditPIVlPrecoFinal, *EditPercIRPJ, *EditVlIRPJ, *EditPercCSLL, *EditVlCSLL;
    TEdit *EditPercMargemFinalIdeal, *EditVlMargemFinalIdeal;
    // Current price column.
    TEdit *EditVlPrecoAtual, *EditPAPercMargem, *EditPAVlMargem, *EditPAPercMark, *EditPAVlMark;
    TEdit *EditPAPercIPIVenda, *EditPAVlIPIVenda, *EditPAPercSTVenda, *EditPAVlSTVenda;
    TEdit *EditPAPercIBSMun, *EditPAVlIBSMun, *EditPAPercIBSUF, *EditPAVlIBSUF, *EditPAPercCBS, *EditPAVlCBS;
    TEdit *EditPAVlPrecoFinal, *EditPercIRPJAtual, *EditVlIRPJAtual, *EditPercCSLLAtual, *EditVlCSLLAtual;
    TEdit *EditPAPercMargemFinal, *EditPAVlMargemFinal;
    TCheckBox *cbCalcIBS, *cbCalcCBS;
    // Kept hidden but still computed.
    TEdit *EditVlPrecoFuturo, *EditPercMargemFuturo, *EditVlMargemFuturo, *EditPercMarkupFuturo, *EditVlMarkupFuturo;
    TEdit *EditPercMargemAtual, *EditVlMargemAtual, *EditPercMarkupAtual, *EditVlMarkupAtual;
    TEdit *EditPercDesc, *EditVlDesc, *EditPercAum, *EditVlAum;
    TLabel *lbSimulacao;
    TBitBtn *bbOK, *BitBtn1;

    // 1 only after OK; Cancel, Esc and the window frame leave it 0.
    int Resultado = 0;

    void DefineSimulacao(bool simulacao);
    void CarregaUltimaEntrada();
    void DisparaSaidas();
    void Recalcula();

private:
    std::vector<std::unique_ptr<TPercValorEdits>> m_pares;
};
