#pragma once
// The price formation of one product in one price book, every input
// editable: each change recomputes the purchase and accounting costs and the
// retail price figures, and a bar chart shows how the ideal price divides
// into cost, deductions and margin. The caller fills it, shows it modally and
// takes the values back only when Resultado is 1 (OK pressed).

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"

#include <memory>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPercValorEdits;
class TRadioGroup;
class QBarSet;
class QGridLayout;

class TFormPrecoItemLivro : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrecoItemLivro(QWidget *parent = nullptr);
    ~TFormPrecoItemLivro() override;

    // Product, book and last entry (read-only).
    TEdit *EditProcod, *EditProDes, *EditEmb, *EditUveDes, *EditLPCod, *EditLPDes, *EditLPUF;
    TEdit *EditUltEntrData, *EditUltEntrNFNum, *EditUltEntrNFSerie, *EditUltEntrNFParCod, *EditUltEntrPardes;
    // Entry costs and credits; the purchase value is their 100 %.
    TEdit *EditVlCompra;
    TEdit *EditPercFreteNFEntrada, *EditVlFreteNFEntrada, *EditPercIPIEntrada, *EditVlIPIEntrada;
    TEdit *EditPercST, *EditVlST, *EditPercOutrasDespEntrada, *EditVlOutrasDespEntrada;
    TEdit *EditPercOutrasDespCompra, *EditVlOutrasDespCompra, *EditPercNFDesc, *EditVlNFDesc;
    TButton *bbValorFPEFrete, *bbValorFPEIPI, *bbValorFPEST, *bbValorFPEOutrasDesp, *bbValorFPEOutrasDespCompra;
    TEdit *EditPercCredICMS, *EditVlCredICMS, *EditPercBenefICMS, *EditVlBenefICMS;
    TEdit *EditFinalPercCredICMS, *EditFinalVlCredICMS;
    TEdit *EditPercCredPisCofins, *EditVlCredPisCofins;
    TCheckBox *cbAproveitaCred, *cbAproveitaCredPisCofins;
    TEdit *EditCustoCompra, *EditCustoContabil;
    // Deductions of a sale, % with their value on the price chosen below.
    TEdit *EditPercICMS, *EditVlICMS, *EditPercPis, *EditVlPis, *EditPercCofins, *EditVlCofins;
    TEdit *EditPercComissao, *EditVlComissao, *EditPercFreteSaida, *EditVlFreteSaida;
    TEdit *EditPercComercial, *EditVlComercial, *EditPercOutrasDespVenda, *EditVlOutrasDespVenda;
    TEdit *EditPercDespFixa, *EditVlDespFixa, *EditPercIRPJ, *EditVlIRPJ, *EditPercCSLL, *EditVlCSLL;
    TEdit *EditPercSTP, *EditVlSTP;
    TRadioGroup *rgAprValores;
    // Prices.
    TEdit *EditVlPMZ, *EditVlPrecoIdealMG;
    TEdit *EditPercMargemIdeal, *EditVlMargemIdeal, *EditPercMarkupIdeal, *EditVlMarkupIdeal;
    TEdit *EditVlPrecoFuturo, *EditPercMarkupFuturo, *EditVlMarkupFuturo, *EditPercMargemFuturo, *EditVlMargemFuturo;
    TEdit *EditVlPrecoAtual, *EditPercMarkupAtual, *EditVlMarkupAtual, *EditPercMargemAtual, *EditVlMargemAtual;
    TEdit *EditPercDesc, *EditVlDesc, *EditPercAum, *EditVlAum;
    TLabel *lbSimulacao;
    TBitBtn *bbOK, *BitBtn1;

    // 1 when the user accepted with OK; Cancel, Esc and closing the window
    // leave it 0, so typing that was never confirmed is not applied.
    int Resultado = 0;

    enum Condutor { PelaMargem, PeloMarkup };

    // Without editing rights the dialog only simulates: OK is disabled.
    void DefineSimulacao(bool simulacao);
    void CarregaUltimaEntrada();
    void DisparaSaidas(Condutor condutor);
    void Recalcula(Condutor condutor);
    // The chart's bars, % of the ideal price: cost, margin, deductions.
    kv::Decimal DistribuicaoCusto() const { return m_custo; }
    kv::Decimal DistribuicaoMargem() const { return m_margem; }
    kv::Decimal DistribuicaoSTP() const { return m_stp; }

private:
    TEdit *novoEdit(const char *nome, bool somenteLeitura = false);
    void liga(TEdit *edit, Condutor condutor);

    std::vector<std::unique_ptr<TPercValorEdits>> m_pares;
    QBarSet *m_barras = nullptr;
    kv::Decimal m_custo, m_margem, m_stp;
};
