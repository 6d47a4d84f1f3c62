#pragma once
// The entry row of the order entry screen's items page, without the
// window: finding the product and its packaging, the product's price row
// for this order with its tax readiness and quantity-discount bands, the
// coupling of sale price and applied percentage, the item's ST and IPI,
// the checks of an item in their fixed order (a discount above the allowed
// one may become an authorisation request) and the writing of the item
// into the order's item rows, after which the totals are computed again and
// the whole order written. The texts of the row's edits live here; the
// screen copies them to and from its edits around each step.
//
// The item rows (`QueryPVI`) are the screen's cached dataset: ConfiguraItens
// gives them their statement, update statements, calculated columns and the
// values filled on a new row and before a post.

#include "platform/db/Decimal.h"
#include "platform/ui/Graphics.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/pv/PedidoPV.h"

#include <QString>
#include <QVariant>

class TDataSet;
class TQuery;
class TUpdateSQL;

namespace kv {

class TotaisPV;

// The entry row's edits, by the screen's names.
struct EntradaItemTexto {
    QString ProCod, ProDes, EmbDes, Un, Master, UVECod, PviSeq, InfoAdicional;
    QString EstoqueGerencial, EstoqueContabil, EstoqueReservado;
    QString VlProduto, Promocao, DescQtdeCod, PercDesc, PercAum, VlUnit;
    QString PedCli;  // Edit1, "Ped.Cliente"
    QString VlVenda, Qtde, PercDescAplicado;
    QString PviVlST, PviVlIPI, PviVlFinalUnit, PviVlFinal;

    void Limpa() { *this = EntradaItemTexto(); }
};

// The price row of the product in entry, as the price statement gives it.
struct LinhaPrecoPV {
    bool existe = false;
    Decimal vltab, percdesctab, vlven, percdesc, percaumtab;
    int promcod = 0;
    QString mens;
    Decimal estqtdedisp, uvedivunit, uvemult, custocompra, custoreal;
    QString temTribEst, temTribFed, temNcm;
    Decimal estqtdecont, indicest, indiceipi;
    QString proref, prodes, marcasdes;
    Decimal metrocubico;
};

// One band of the product's quantity-discount policy.
struct FaixaDescontoPV {
    int dqcod = 0;
    Decimal de, ate, taxa, valor;
};

class EntradaItemPV : public ICestaPedido
{
public:
    EntradaItemPV(PedidoPV &pedido, TotaisPV &totais);
    ~EntradaItemPV() override;

    PedidoPV &Pedido;
    EntradaItemTexto Entrada;
    LinhaPrecoPV Preco;
    // The product's bands (QDescQtde), in the order they apply.
    QList<FaixaDescontoPV> Faixas;
    bool DescQtdeAberto = false;   // the band list was read for this product
    // The sale price and percentage came from a band.
    bool DescontoQuantidade = false;
    // Code of the basket added through the basket dialog, 0 when none.
    int Cesta = 0;
    // The search mode, the caption of the search button: "Pro.", "Ref." or "C.B.".
    QString ModoBusca = QStringLiteral("Pro.");

    // --- the item rows
    // Statement, update statements, calculated columns and row events.
    void ConfiguraItens(TQuery &itens, TUpdateSQL &atualizacao);
    void QueryPVINewRecord(TDataSet *DataSet);
    void QueryPVICalcFields(TDataSet *DataSet);
    void QueryPVIBeforePost(TDataSet *DataSet);
    // The grid's text colour of an item row: red short of stock, maroon
    // with a denied discount request (which wins), black otherwise.
    static TColor CorItem(const QString &ultrapassaEstoque, int requisicao, const QString &parecer);

    // --- product and packaging
    // True when a product and its packaging are now in the entry row.
    bool LocalizaProduto();
    // The search dialog, pre-filtered on the text in the field when one is
    // given. True when a row was taken.
    virtual bool BuscaProduto(const QString &campo, const QString &texto);
    // Leaving the product code: the lookup, the price row and the question
    // about an item already in the order.
    void EditProCodExit();
    // An item of the grid (the current item row) back into the entry row.
    void DBGrid2DblClick();
    void VerificaItemExistente();
    // Locates the entry row's item among the item rows.
    bool LocalizaItem();
    // The quantity, the sale value and the applied percentage as typed are
    // numbers (or empty): the recomputations while the user types skip a
    // text that is not, and the line refuses it ("Valor inválido para o
    // campo ...", focus on its edit) before any check or write.
    bool DigitadosLegiveis() const;
    void ConfereDigitados() const;

    // --- price, bands and taxes
    void CarregaPrecoItem();
    void AplicaDescontoQuantidade();
    // The applied percentage shown once the quantity leaves every band; a
    // screen that shows it with more decimals gives its own.
    virtual QString PercentualForaDasFaixas() const { return QStringLiteral("0,00"); }
    // The line's ST and IPI and its final values; a screen whose line shows
    // fewer figures gives its own.
    virtual void CalculaImpostosItem();
    void EditVlVendaExit(bool valorAlterado);
    void EditPercDescAplicadoKeyUp(bool percentualAlterado);
    void EditQtdeKeyUp(bool virgula);
    void bbOrigemPrecoClick();
    void bbDescQtdeClick();
    // The text of the band list button; empty when there is no band.
    QString TextoFaixas() const;

    // --- validation and writing
    // Validates, writes the item, totals, writes the order; shows its own
    // refusals. False when the item was refused or the write failed.
    bool AplicaItem();
    // The checks of an item in the screen's order; a screen whose order or
    // rules differ gives its own.
    virtual bool ValidaItem();
    void VerificaEstoqueOperacao();
    void VerificaQuantidade();
    // Inside the line's write, with the stock rows locked: the row's stock
    // read again (free and accounting stock, what the stored line served)
    // and the stock rules of the line asked again over it.
    void ConfereEstoqueNaGravacao();
    // The stock rules of a line, in the screen's order.
    virtual void VerificaEstoqueLinha();
    // The stock the entry row shows covers the quantity (the order entry
    // screen's rule: the free stock, unless orders may be cut or the order
    // is pending).
    virtual void VerificaEstoqueDisponivel();
    // The line's discount fits the representative's flexible balance, for a
    // line without a quantity discount or promotion.
    void VerificaSaldoFlexivel();
    void VerificaAumento();
    void VerificaDescontoQuantidade();
    void VerificaDescontoMaximo();
    void SolicitaAutorizacaoItem();
    QString TextoLimitesDesconto() const;
    int ProximaSequenciaItem() const;
    void GravaItem();
    // The screen's entry row is left: every text, the price row, the bands
    // and the IPI index go.
    void LimpaEntrada();

    // --- ICestaPedido
    TDataSet &PedidoCesta() override;
    TDataSet &ItensCesta() override;
    Decimal PesoTotal() const override;
    void DefinePesoTotal(const Decimal &peso) override;
    int CestaLancada() const override;
    void DefineCestaLancada(int cesta) override;
    void MostraPesoTotal() override;

protected:
    // After a search dialog: the row taken (the current row of `escolhida`)
    // into the entry row with its price, or, without one, the code cleared;
    // a query opened for a handed text is closed.
    bool TomaProdutoDaBusca(TQuery *escolhida, bool textoDado);
    const FaixaDescontoPV *faixa(const Decimal &quantidade) const;
    Decimal aplicado() const;
    // The line in entry is a line of the order already: its sequence and
    // the discount it had in pvvldesc; else the next sequence.
    void SequenciaDoItem();

    // Values of one application.
    int m_requisicao = 0;
    int m_sequencia = 0;
    Decimal m_quantidade;
    bool m_fracionada = false;
    // The earlier discount of the item being changed, already in pvvldesc.
    Decimal m_descontoAnterior;
    // The search dialog loaded the price row already.
    bool m_precoDaBusca = false;

private:
    void saiEntrada();
    void mostraValorUnitario();
    void leFaixas();

    TotaisPV &m_totais;
};

} // namespace kv
