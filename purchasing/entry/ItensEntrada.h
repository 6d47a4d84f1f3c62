#pragma once
// The lines of a goods entry, without the window: finding the product by
// code, reference or barcode (for most operations only among the supplier's
// products) and its packaging, the checks of a line, its comparison with
// the purchase order and the open bonus, writing it into the entry's cached
// item rows, correcting or removing a line already there, the totals of
// the tab, the item rows' own events, and the comparison of the whole entry
// with its purchase order ("Validar entrada"). The panel's texts live in
// `Painel`; the screen copies them to and from its edits around each step.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "purchasing/entry/PainelItemEntrada.h"
#include "purchasing/entry/TributacaoItemEntrada.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TPoliticaCusto;
class TQuery;

namespace kv {

// The eleven totals of the items tab.
struct TotaisItensEntrada {
    Decimal bcICMS, vlICMS, bcST, vlST, frete, seguro, desconto, isento, ipi, produtos, despNRat;
    // Adds (sinal 1) or takes away (-1) the values of the current row.
    void Soma(const TDataSet &itens, int sinal);
};

// A line of the entry against its order's line. Quantities are compared in
// product units, each quantity times its own multiplier (an order line
// without one compares quantities); values per product packaging, the
// line's value with its IPI over its quantity times its multiplier.
struct ComparacaoPedido {
    Decimal quantidade, pedida;      // the two sides of the quantity comparison
    Decimal unidades;                // the line's product units
    Decimal valorNota, valorPedido;  // per product packaging, 4 places
    Decimal aceitavel;               // the nearest value the tolerances accept
    int margem = 0;                  // -1 below the tolerances, 1 above, 0 within
};

// What a line already in the entry became after the question.
enum class ItemExistente { Nenhum, Alterar, Excluir, Cancelar };

class ItensEntrada
{
public:
    // The header and the items of the entry on screen; the rules give the
    // items their calculated columns and row events.
    ItensEntrada(TQuery &cabecalho, TQuery &itens);
    ~ItensEntrada();

    TQuery &Cabecalho;
    TQuery &Itens;
    // The operation record the header loaded.
    DadosOperacao Operacao;
    PainelItemEntrada Painel;
    TotaisItensEntrada Totais;
    // The product's last line from the partner, opened once it is chosen.
    UltimaEntradaItem Ultima;
    // What the code field holds: "Pro.", "Ref." or "C.B.".
    QString ModoBusca = QStringLiteral("Pro.");
    // Tolerances of a line's unit value against its order line, in percent.
    Decimal ToleranciaMinima, ToleranciaMaxima;
    // The company credits PIS/COFINS on its costs (empaprovcredpiscofins).
    bool AproveitaCreditoPisCofins = false;
    // The lines of the "Validar entrada" list.
    QStringList Validacao;
    // The field to focus after the last step.
    CampoItemEntrada Foco = CampoItemEntrada::Nenhum;
    // Called when a finding should be looked at (the screen shows its tab).
    std::function<void()> MostraValidacao;
    // The choice of a row of a search statement (":0" the pattern); the
    // screen's search dialog unless replaced. True when a row was chosen,
    // its values in `linha`.
    std::function<bool(const QString &sql, QStringList &linha)> Escolhe;

    // The company's settings the lines follow: the PIS/COFINS credit and
    // the tolerances (a tolerance the company did not set is none: every
    // difference asks).
    void CarregaConfiguracao(int empresa);

    int Empresa() const;
    int Parceiro() const;
    int PedidoCompra() const;
    bool Inserindo() const;
    bool Ajuste() const { return Operacao.tipoOperacao == QLatin1String("AJ"); }

    // --- product and packaging
    // True when a product and its packaging are now in the panel.
    bool LocalizaProduto();
    // The search list of the operation; true when a row was taken.
    bool BuscaProduto();
    void CarregaEmbalagem();
    void AbreUltimaEntrada();
    // Leaving "Vl. Total": the supplier's other expenses, the taxes of the
    // last line and the share of the header discount.
    void SaiValorTotal();
    // A line of the same product and packaging: corrected (its values in
    // the panel), removed, or left alone.
    ItemExistente VerificaItemExistente();
    // The current row into the panel, values as "#0.00".
    void CarregaItemNoPainel();
    // After a product was found or chosen: a line already holding it is
    // offered for correction or deletion; otherwise its packaging is
    // loaded; the last entry of the product is opened for the taxes.
    void ProdutoEscolhido();

    // --- checks and writing
    void ValidaItem();
    void ConfereItemPedido();
    void ConfereItemBonificacao();
    void GravaItem();
    // The two ways of adding a line; a refusal is shown as a warning (an
    // empty one is not) and nothing is written. True when written.
    bool IncluiItem();
    bool IncluiItemBonificacao();
    // The line to add on Enter: bonus operations check the open bonus.
    bool AdicionaItem();

    // The line of quantity, multiplier and value (IPI included) against the
    // order line `itemPedido` (pci's columns) under the tolerances; the line
    // on the panel and the listing of the entry against its order ask it.
    ComparacaoPedido ComparaComPedido(const Decimal &quantidade, const Decimal &mult, const Decimal &valor,
                                      const TDataSet &itemPedido) const;

    // The totals again from every row.
    void TotalizaItens();
    // The entry against its purchase order; whether the entry may go on.
    // `parcelas` are the entry's instalment rows (may be closed).
    bool ValidaEntradaPedido(TDataSet *parcelas);

    // --- the item rows' events
    void ItensNewRecord(TDataSet *DataSet);
    void ItensBeforePost(TDataSet *DataSet);
    void ItensCalcFields(TDataSet *DataSet);

private:
    bool localizaItem() const;
    void confirmaOuCancela(const QString &texto, CampoItemEntrada campo);
    bool inclui(bool bonificacao);
    // The predicted unit cost of the current line; no value without a
    // positive quantity.
    std::optional<Decimal> custoPrevisto(const TDataSet &linha);
    int inteiroCabecalho(const char *campo) const;
    Decimal valorCabecalho(const char *campo) const;

    // The cost policy of the product last computed, kept while the lines
    // computed are of the same product and partner.
    std::unique_ptr<TPoliticaCusto> m_politica;
    int m_politicaParceiro = 0;
};

} // namespace kv
