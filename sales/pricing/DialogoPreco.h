#pragma once
// What the two pricing dialogs share: the product, book and last-entry
// edits, the entry costs and credits over the purchase value, the sale
// deductions and the ideal, future and current prices with their margins;
// the building of their groups, the distribution chart, the red warnings and
// the OK, Cancel and Esc handling of their result flag. Each dialog adds its
// own edits and computes with its own price policy.

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"

#include <QList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPercValorEdits;
class TPoliticaCusto;
class TPoliticaPreco;
class TRadioGroup;
class QBarSet;
class QGridLayout;
namespace kv {
class EditBase;
class FormacaoPreco;
}

namespace kv {

// A text that is not a number reads as 0.
Decimal ValorEdit(const EditBase *e);
void MostraEdit(EditBase *e, const Decimal &v, const char16_t *mascara = u"#,##0.0000");
void MostraPercentual(EditBase *e, const Decimal &v);
// The figure rounded to `casas` decimals (4 or 2) with halves to the even
// digit, written "#,##0.0000" or "#,##0.00".
void MostraArredondado(EditBase *e, const Decimal &v, int casas);

// Highlights on entry; on exit recomputes when the text changed since entry.
// Only digits, comma and Backspace are typed.
void RecalculaAoSair(EditBase *e, std::function<void()> recalcula);

// The edit's figure in red when the reference's figure is greater, black
// otherwise: a current figure below its ideal.
void DestacaMenor(EditBase *edit, const EditBase *referencia);

class DialogoPreco : public TForm
{
    Q_OBJECT
public:
    ~DialogoPreco() override;

    // Product, book and last entry (read-only).
    TEdit *EditProcod, *EditProDes, *EditUveDes, *EditLPCod, *EditLPDes, *EditLPUF;
    TEdit *EditUltEntrData, *EditUltEntrNFNum, *EditUltEntrNFSerie, *EditUltEntrNFParCod, *EditUltEntrPardes;
    // Entry costs and credits; the purchase value is their 100 %.
    TEdit *EditVlCompra;
    TEdit *EditPercFreteNFEntrada, *EditVlFreteNFEntrada, *EditPercIPIEntrada, *EditVlIPIEntrada;
    TEdit *EditPercST, *EditVlST, *EditPercOutrasDespEntrada, *EditVlOutrasDespEntrada;
    TEdit *EditPercOutrasDespCompra, *EditVlOutrasDespCompra, *EditPercNFDesc, *EditVlNFDesc;
    // Whether each supplier cost is to be stored as a percentage or a value.
    TButton *bbValorFPEFrete, *bbValorFPEIPI, *bbValorFPEST, *bbValorFPEOutrasDesp, *bbValorFPEOutrasDespCompra;
    TEdit *EditPercCredICMS, *EditVlCredICMS, *EditPercBenefICMS, *EditVlBenefICMS;
    TEdit *EditFinalPercCredICMS, *EditFinalVlCredICMS;
    TEdit *EditPercCredPisCofins, *EditVlCredPisCofins;
    TCheckBox *cbAproveitaCred, *cbAproveitaCredPisCofins;
    TEdit *EditCustoCompra, *EditCustoContabil;
    // Deductions of a sale, % with their value on the price chosen in
    // rgAprValores.
    TEdit *EditPercICMS, *EditVlICMS, *EditPercPis, *EditVlPis, *EditPercCofins, *EditVlCofins;
    TEdit *EditPercComissao, *EditVlComissao, *EditPercFreteSaida, *EditVlFreteSaida;
    TEdit *EditPercComercial, *EditVlComercial, *EditPercOutrasDespVenda, *EditVlOutrasDespVenda;
    TEdit *EditPercDespFixa, *EditVlDespFixa, *EditPercIRPJ, *EditVlIRPJ, *EditPercCSLL, *EditVlCSLL;
    TEdit *EditPercSTP, *EditVlSTP;
    TRadioGroup *rgAprValores;
    // Prices.
    TEdit *EditVlPrecoIdealMG;
    TEdit *EditPercMargemIdeal, *EditVlMargemIdeal, *EditPercMarkupIdeal, *EditVlMarkupIdeal;
    TEdit *EditVlPrecoFuturo, *EditPercMarkupFuturo, *EditVlMarkupFuturo, *EditPercMargemFuturo, *EditVlMargemFuturo;
    TEdit *EditVlPrecoAtual, *EditPercMarkupAtual, *EditVlMarkupAtual, *EditPercMargemAtual, *EditVlMargemAtual;
    TEdit *EditPercDesc, *EditVlDesc, *EditPercAum, *EditVlAum;
    TLabel *lbSimulacao;
    TBitBtn *bbOK, *BitBtn1;

    // 1 only after OK. Cancel and Esc set 0; closing through the window frame
    // leaves it as it was, so typing that was never confirmed is not applied.
    int Resultado = 0;
    // Whether the values are to be taken back.
    bool Confirmado() const { return Resultado == 1; }

    // Every figure the user may type is a number (or empty); otherwise the
    // first one that is not is refused ("Valor inválido") and focused, and
    // nothing is to be taken back. OK asks it before it closes, and so does
    // whoever takes the values back.
    bool NumerosDigitados();
    // Without editing rights the dialog only simulates: OK is disabled.
    void DefineSimulacao(bool simulacao);
    // The last entry of the product in the current company: date, invoice
    // number, series, supplier code and name. No row leaves them empty.
    void CarregaUltimaEntrada();
    // The chart's bars, % of the ideal price: cost, margin, deductions.
    Decimal DistribuicaoCusto() const { return m_custo; }
    Decimal DistribuicaoMargem() const { return m_margem; }
    Decimal DistribuicaoSTP() const { return m_stp; }

protected:
    // How the dialog draws the distribution of the price.
    enum class Grafico { Barras, Empilhado, Nenhum };

    DialogoPreco(QWidget *parent, const QString &titulo, const QString &nome, const QString &simulacao,
                 Grafico grafico = Grafico::Barras);

    // In the dialogs whose every key press but Esc confirms (the values are
    // taken back even when the window is closed by its frame), on.
    bool m_teclaConfirma = false;

    // The recomputation that edits, pairs and buttons ask for.
    virtual void RecalculaPelaMargem() = 0;
    // Each credit pair enabled by its "use credit" box.
    virtual void HabilitaCreditos();

    TEdit *novoEdit(const char *nome, bool somenteLeitura = false);
    // A "%" button: each click turns "%" into "$" and back, enables the
    // credit pairs by their boxes and recomputes.
    TButton *botaoModo(const char *nome);
    struct Grupo {
        TGroupBox *caixa;
        QGridLayout *grade;
    };
    Grupo novoGrupo(const QString &titulo);
    // One row: the caption, then the widgets left to right.
    static void linha(QGridLayout *grade, const QString &rotulo, std::initializer_list<QWidget *> widgets);
    // Product and book, then the last entry; `extra` joins the product row.
    QWidget *grupoProduto(QWidget *extra = nullptr);
    QWidget *grupoUltimaEntrada();
    // The purchase value, the five entry costs with their mode buttons and
    // the discount; the dialog adds its credits and results below.
    Grupo grupoEntrada();
    // The window: `topo` above, `meio` side by side with the chart at the
    // right, the simulation label and the buttons below.
    void montaJanela(std::initializer_list<QWidget *> topo, std::initializer_list<QWidget *> meio);

    // Pairs over the purchase value: the nine of the entry group and the
    // dialog's own. Leaving the purchase value changed keeps their
    // percentages and puts each value at its percentage of the new one.
    void ligaParesEntrada(std::initializer_list<std::pair<TEdit *, TEdit *>> proprios);
    // Leaving `edit` with a text other than on entering puts each pair's
    // value at its percentage of the purchase value; then recomputes in any
    // case.
    void recalculaSobreCompra(TEdit *edit, std::vector<TPercValorEdits *> pares);
    // The nine pairs of the entry costs and credits, once bound.
    std::vector<TPercValorEdits *> paresEntrada() const;
    // Pairs over the ideal price.
    void ligaParesVenda(std::initializer_list<std::pair<TEdit *, TEdit *>> pares);
    // The dialogs of the three prices: the shares on the ideal, future or
    // current price, the entry pairs on the purchase value, and commission,
    // commercial and other sales expenses and the margin on the ideal price.
    void ligaTresPrecos();
    // The price rgAprValores chooses among the three: future, current, or
    // else the ideal one.
    Decimal precoEscolhido(const FormacaoPreco &p, const Decimal &ideal) const;

    // The entry values, the ICMS credit given, the benefit, the PIS/COFINS
    // credit and the two boxes into a cost policy for no product.
    void preencheCusto(TPoliticaCusto &custo, const EditBase *creditoICMS) const;
    // The same with the IPI credit and its box.
    void preencheCusto(TPoliticaCusto &custo, const EditBase *creditoICMS, const EditBase *creditoIPI,
                       const TCheckBox *aproveitaIPI) const;
    // The sales expenses, ICMS, PIS, COFINS, IRPJ, CSLL and fixed expenses
    // and the future and current prices into either price policy.
    template <class Politica>
    void preencheDeducoes(Politica &p) const;
    // The price policy over the two costs, with the deductions, the future
    // and current prices and the ideal margin.
    void preenchePolitica(TPoliticaPreco &p, const Decimal &custoCompra, const Decimal &custoContabil) const;
    // Future and current margins, markups and prices in red when below the
    // ideal ones.
    void alertaPrecos(const FormacaoPreco &p, const Decimal &markupIdeal, const Decimal &precoIdeal);
    static void alerta(EditBase *e, bool abaixo);
    // The chart: cost = 100 - deductions - margin.
    void mostraDistribuicao(const Decimal &stp, const Decimal &margem);
    void mostraDistribuicao(const Decimal &custo, const Decimal &stp, const Decimal &margem);
    // The bars of the stacked chart: cost, deductions, margin.
    QList<QBarSet *> barrasEmpilhadas() const { return m_pilha; }
    // The ICMS credit pair is typed only while the credit is used and no
    // benefit replaces it.
    void habilitaCreditoICMS();

    std::vector<std::unique_ptr<TPercValorEdits>> m_pares;

private:
    QBarSet *m_barras = nullptr;
    QList<QBarSet *> m_pilha;
    QWidget *m_grafico = nullptr;
    Decimal m_custo, m_margem, m_stp;
};

} // namespace kv
