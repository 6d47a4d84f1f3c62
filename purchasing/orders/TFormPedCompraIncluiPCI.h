#pragma once
// "Incluir Item no Pedido": one line of the open purchase order, its purchase
// value and eight cost components each as a percentage or a value per
// product packaging or per supplier packaging, the purchase and accounting
// costs they make, the sale price and margin those costs would give, and
// the comparison with the current costs and prices. "Incluir" writes the
// line into the order's cached lines; nothing reaches the database before
// the order is saved. Made once with the order screen; closing only hides it.

#include "purchasing/orders/ItemPedidoCompra.h"

#include "platform/ui/Forms.h"

#include <array>
#include <functional>
#include <memory>

class TBitBtn;
class TCheckBox;
class TDMPC;
class TDataSet;
class TEdit;
class TGroupBox;
class TPercValorEdits;
class TPoliticaPreco;

class TFormPedCompraIncluiPCI : public TForm
{
    Q_OBJECT
public:
    // The order screen's data module, whose lines and totals the form writes.
    explicit TFormPedCompraIncluiPCI(TDMPC &dm, QWidget *parent = nullptr);
    ~TFormPedCompraIncluiPCI() override;

    TGroupBox *GroupProduto;
    TEdit *EditProCod, *EditProDes, *EditUveCod, *EditUveDes, *EditCodProForn, *EditAliq, *EditCST, *EditUN,
        *EditReducao, *EditMult, *EditNCM, *EditGTCod, *EditGTDes;
    TGroupBox *GroupUltimaEntrada;
    TEdit *EditUltData, *EditUltQtde, *EditUltValor, *EditUltCusto;
    TGroupBox *GroupCustos;
    // "Valor Compra": R$ (Fornec) and R$ (Embal.).
    TEdit *EditVlCompraForn, *EditVlCompraEmb;
    // The eight cost rows, in kv::CustoItemPedido order.
    std::array<TEdit *, kv::NumCustosItem> EditPerc, EditVlForn, EditVlEmb;
    TEdit *EditCustoCompraForn, *EditCustoCompraEmb;
    TCheckBox *cbAproveitaCredICMS;
    TEdit *EditCustoContabilForn, *EditCustoContabilEmb;
    TGroupBox *GroupSimulacao;
    TEdit *EditPMZCompra, *EditPMZAtual, *EditPMZDif, *EditSTP, *EditMargCompra, *EditMargAtual, *EditMargDif,
        *EditMargIdeal, *EditPrecoCompra, *EditPrecoAtual, *EditPrecoDif, *EditPrecoIdeal, *EditLivroCod,
        *EditLivroDes;
    TGroupBox *GroupComparativo;
    TEdit *EditCompCustoCompra, *EditCompCustoCompraAtual, *EditCompCustoCompraDif, *EditCompCustoContabil,
        *EditCompCustoContabilAtual, *EditCompCustoContabilDif;
    TGroupBox *GroupEstoque;
    TEdit *EditEstFisico, *EditEstDias, *EditEstIdeal, *EditEstSugestao;
    TEdit *EditQuantidade, *EditQtdeUnit;
    TBitBtn *bbIncluir, *bbCancelar;

    // Called once a line was written: the product (the order screen marks
    // it in its list and looks at its supplier and operation again).
    std::function<void(int produto)> OnItemGravado;

    const TPercValorEdits &Custo(kv::CustoItemPedido c) const { return *m_custos[size_t(c)]; }
    const TPoliticaPreco *PoliticaPreco() const { return m_politica.get(); }

    // Opening for the current row of the product list: the product, its
    // last entry, costs and stock; for a product not yet in the order the
    // suggested quantity and the last entry's value as the purchase value,
    // and the operation's PIS/COFINS credit.
    void CarregarDaLista(const TDataSet &lista, bool noPedido, int operacao);
    // Opening for the order's current line (to change it).
    void CarregarDaLinha(const TDataSet &linha);
    void LimparCampos();
    void CarregarDadosProduto(int produto);
    void CarregarCreditoPisCofins(int operacao, int produto);

    void SairVlCompraForn();
    void SairVlCompraEmb();
    void QuantidadeAlterada();
    void RecalcularValores();
    void RecalcularCustos();
    // The line on screen as the rules take it (texts read as numbers).
    kv::ItemPedido Item() const;

    void bbIncluirItemClick(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

private:
    void mostraDiferenca(const kv::Decimal &novo, TEdit *atual, TEdit *diferenca, TColor acima, TColor abaixo);

    TDMPC &m_dm;
    std::array<std::unique_ptr<TPercValorEdits>, kv::NumCustosItem> m_custos;
    std::unique_ptr<TPoliticaPreco> m_politica;
    QString m_quantidadeEntrada;
};
