#pragma once
// The basket sales order without its window: the basket row as sold, its
// discount and totals, the order discount spread over the row's price, the
// price of a basket from the customer's price book, and the header's checks
// and look-ups that depend on the representative and the customer. Amounts
// are held to cents (halves to even), as every basket screen holds them.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One basket row of the order (pvicb) as the screen holds it.
struct LinhaCestaPedido {
    int produto = 0;      // pviprocod
    int embalagem = 0;    // pviuvecod
    QString embalagemDes; // pviuvedes
    QString unidade;      // pviuveun
    QString appsigla;     // "CB" for a basket product
    Decimal mult;         // pviuvemult
    Decimal qtde;         // pviqtde
    Decimal vltab;        // pvivltab
    Decimal vlven;        // pvivlven
    Decimal vltotal;      // pvivltotal
    Decimal custoCompra, custoReal;
};

// Calculated fields of a basket row: the discount against the sale price
// (not the table price) and the value per unit of the packaging. No sale
// price gives no discount percentage.
Decimal ValorDescontoCesta(const LinhaCestaPedido &l);
std::optional<Decimal> PercDescCesta(const LinhaCestaPedido &l);
Decimal ValorUnitarioCesta(const LinhaCestaPedido &l);

// The entry's applied discount of a sale value against the product value,
// and the sale value of an applied discount (negative: an increase).
Decimal DescontoAplicadoCesta(const Decimal &valorProduto, const Decimal &valorVenda);
Decimal VendaDoDescontoCesta(const Decimal &valorProduto, const Decimal &descontoAplicado);
// "Aumento não permitido." with the minimum and maximum values when an
// increase above the price book's is asked; empty when allowed.
QString RecusaAumentoCesta(const Decimal &descontoAplicado, const Decimal &valorProduto, const Decimal &percDescLivro,
                           const Decimal &percAumLivro);

// The unit price that gives `valor` back as quantity × price to cents: the
// value ÷ the quantity held to 4 decimals, or to more (up to 10) where 4
// would not.
Decimal PrecoDoValorCesta(const Decimal &valor, const Decimal &qtde);

// The items a basket row becomes, priced so that they add up to the row's
// value (its quantity × sale price, to cents) exactly. Each item comes in
// with its quantity (baskets × quantity per basket) and its table price;
// its sale price is that table price × the row's value ÷ the items' table
// value, to cents, and its value quantity × price, to cents. What rounding
// leaves goes to the first item that can take it (a quantity above 0 and a
// value that does not fall below 0): its value takes the difference, and its price
// is that value ÷ its quantity, held to 4 decimals, or to more where 4 would
// not give the value back to the cent. Raises when no item can take it.
struct ItemRateioCesta {
    Decimal qtde, vltab; // in
    Decimal vlven, vltotal; // out
};
void RateiaLinhaCesta(const Decimal &valorLinha, QList<ItemRateioCesta> &itens);

// A row's value: quantity × sale price, to cents.
Decimal ValorLinhaCesta(const LinhaCestaPedido &l);

// The totals of the basket rows before any order discount.
struct TotaisCesta {
    Decimal subtotal;   // sum of sale price x quantity
    Decimal atendido;   // sum of sale price x served quantity (= quantity)
    Decimal volumes;    // sum of the served quantities
};
TotaisCesta TotalizaCestas(const QList<LinhaCestaPedido> &linhas);

// The order discount by percentage or by value. On success the rows' sale
// prices carry the discount, the rows' values (ValorLinhaCesta) add up to
// `vltotal` to the cent (the first row's price keeps the decimals that take
// what rounding leaves), `vltotal` and `vldesc` are the order's and the
// percentage shown is given back; a refusal leaves everything as it was and
// names its text.
struct DescontoPedidoCesta {
    QString recusa;
    Decimal percentual;
    Decimal vldesc;
    Decimal vltotal;
};
DescontoPedidoCesta AplicaDescontoPercentualCesta(QList<LinhaCestaPedido> &linhas, const Decimal &subtotal,
                                                  const Decimal &percentual);
DescontoPedidoCesta AplicaDescontoValorCesta(QList<LinhaCestaPedido> &linhas, const Decimal &subtotal,
                                             const Decimal &valor);

// The price of a product's packaging for the order's terms (the last price
// row of the entry), every term bound as a parameter. Empty when the book
// does not price it.
struct PrecoCestaPedido {
    Decimal vltabArredondado, percDescTab, vlvenArredondado, percDesc, percAum;
    int promocao = 0;
    QString mensagem;
    Decimal estoqueDisponivel, divUnit, mult, custoCompra, custoReal, vltab;
    QString appsigla;
};
std::optional<PrecoCestaPedido> PrecoProdutoCesta(int livro, int rca, int cliente, int plano, int cobranca,
                                                  int produto, int embalagem);

// A product of the entry: typed by code, reference ("Ref.") or barcode
// ("C.B."), among the company's sellable products (and the seller's list);
// `embalagens` counts its sellable packagings (with that barcode).
struct ProdutoCesta {
    int produto = 0, embalagem = 0, embalagens = 0;
    QString descricao, embalagemDes, unidade, master;
};
ProdutoCesta ProcuraProdutoCesta(const QString &modo, const QString &texto, const QString &clausulaRCA);
// The descriptions of a product's packaging already known.
ProdutoCesta ProdutoEmbalagemCesta(int produto, int embalagem);
Decimal PesoBrutoEmbalagemCesta(int produto, int embalagem);
QString DescricaoProdutoCesta(int produto);

// The checks of an entered basket row before it is added (first failure's
// text, empty when it may be added).
struct EntradaCesta {
    int produto = 0, embalagem = 0;
    Decimal valorProduto, valorVenda, descontoAplicado, quantidade, estoque;
    bool vendaVazia = false, descontoVazio = false;
    Decimal percDescLivro, percAumLivro;
    QString tipoOperacao;          // opnfsta
    bool travaSemEstoque = false;  // conftravaprodutosemestoque
    bool usaCortes = false;        // conf_usa_cortes
    bool quantidadeFracionada = false;
    bool quantidadeTemVirgula = false;
};
QString RecusaEntradaCesta(const EntradaCesta &e, const QList<LinhaCestaPedido> &linhas);

// --- header

// The statements of a header code field, by what the order already has.
struct SqlCampoCesta {
    QString porCodigo;
    QString busca;
};
SqlCampoCesta SqlRCACesta(int cliente);
SqlCampoCesta SqlClienteCesta(int rca);
SqlCampoCesta SqlPlanoCesta(int cliente);
SqlCampoCesta SqlCobrancaCesta(int cliente);
// `possuiCesta`: the order has its basket row; `tipoOperacao`: the current
// operation's kind; `sufixo`: the private-person filter.
SqlCampoCesta SqlOperacaoCesta(bool possuiCesta, const QString &tipoOperacao, const QString &sufixo);
// The product-list join of the representative, or empty.
QString ClausulaProdutosRCACesta(int rca);

// What taking a customer into the header finds.
struct ClienteCesta {
    enum Situacao { Livre, Pendente, Bloqueado } situacao = Livre;
    QString motivo;        // the automatic block's reason (Pendente)
    bool negociacao = false;
    QString documento, fantasia;
    int plano = 0;
    QString planoDes;
    int cobranca = 0;
    QString cobrancaDes;
    Decimal limite, disponivel;
};
ClienteCesta LeClienteCesta(int cliente);
// The boleto minimum shown when a boleto collection type is taken; empty
// when not a boleto or no minimum.
QString AvisoMinimoBoletoCesta(int cobranca, int cliente, int plano);

} // namespace kv
