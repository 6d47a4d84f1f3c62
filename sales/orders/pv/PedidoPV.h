#pragma once
// What the items page of the order entry screen shares with the rest of the
// screen, without the window: the order row and its item rows, the
// settings read with the order, the running figures (IPI index of the last
// price, total weight, the bottom panel's texts) and the screen's own steps
// the page calls (clearing the entry row, writing the order). The screen
// fills it; the tests fill it themselves.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TDataSet;
class TDataSource;
class TQuery;

namespace kv {

struct CreditoFlexPedido;
struct GravacaoPedido;
struct PedidoCarregado;

// The edits a refusal of the items page points at.
enum class CampoPedidoPV {
    Nenhum,
    ProCod,
    InfoAdicional,
    VlVenda,
    Qtde,
    PercDescAplicado,
    TotalPercDesc,
    VlDesc,
};

// A refusal bound to an edit: the screen focuses it and shows the message.
class ErroCampoPV : public Exception
{
public:
    ErroCampoPV(const QString &mensagem, CampoPedidoPV campo) : Exception(mensagem), m_campo(campo) {}
    CampoPedidoPV Campo() const { return m_campo; }

private:
    CampoPedidoPV m_campo;
};

// The company's settings, the user's right and the customer's,
// representative's and operation's figures the item rules read; the screen
// reads them when it is created or the order shown.
struct ConfiguracaoPV {
    bool PermiteUVERepetida = false;          // confpvpermiteuverepetida 'S'
    bool TravaProdutoSemEstoque = false;      // conftravaprodutosemestoque 'S'
    bool TravaProdutoSemEstoqueCont = false;  // conftravaprodutosemestoquecont 'S'
    bool UsaCortes = false;                   // conf_usa_cortes 'S'
    bool UsaAutorizacaoDesconto = false;      // confusasolicitautorizdesc 'S'
    bool PermiteDescontoPVMax = false;        // the right "PERMITE_DESCONTO_PV_MAX"
    bool ClienteCalculaFlex = false;          // clicalcdebcred 'S'
    bool RCAUsaFlex = false;                  // rcausadebcred 'S'
    Decimal SaldoFlex;                        // the representative's flexible balance
    QString TipoEstoque;                      // opnfsta of the order's operation: G, C or GC
    int LivroPreco = 0;
    int LocalidadeCliente = 0;
    int PracaCliente = 0;
    Decimal PrazoMedio;                       // the plan's average term in the header
    QString FiltroProdutosRCA;                // join to the representative's products, or empty
    QString Canal;
};

// The bottom panel's figures as the screen shows them.
struct TotaisTelaPV {
    QString ValorTabela;     // EditValorTabela
    QString TotalPercDesc;   // EditTotalPercDesc
    QString SubTotal;        // EditSubTotal
    QString VlST;            // EditVlST
    QString VlIPI;           // EditVlIPI
    QString VlTotal;         // EditVlTotal
    QString QtdeItens;       // EditQtdeItens
    QString FlexDisponivel;  // EditFlexDisponivel
};

struct PedidoPV {
    // The order row (pv.* and the header request descpvcod) and its items.
    PedidoPV(TDataSet &pedido, TQuery &itens) : Pedido(pedido), Itens(itens) {}

    TDataSet &Pedido;
    TQuery &Itens;
    ConfiguracaoPV Config;
    TotaisTelaPV Totais;

    // The IPI index of the last price read: the entry row's, or the last
    // item's after a header discount; 0 after the entry row is cleared.
    Decimal IndiceIPI;
    // The items' gross weight, kept while the screen lives.
    Decimal PesoTotal;
    // Where the focus should go after the last step (Nenhum: leave it).
    CampoPedidoPV Foco = CampoPedidoPV::Nenhum;

    // The screen's steps: clearing the entry row (it re-opens the header
    // when no item is left), showing the weight in the status bar.
    std::function<void()> SaiEntrada;
    std::function<void(const QString &texto)> MostraPeso;
    // The status the screen loaded the order in, which a write outside the
    // save requires of the stored order (unset: the status the row was last
    // read or written with, right for a screen that never changes the status
    // field before its save); and what the screen does once such a write was
    // refused because another workstation moved the order (the pending edits
    // are already dropped): show the order as it is stored.
    std::function<QString()> StatusCarregado;
    std::function<void()> PedidoIndisponivel;

    // The order row is being typed (inserted or edited).
    bool Editando() const;
    int Codigo() const;
    int Empresa() const;
    int Inteiro(const char *campo) const;
    Decimal Valor(const char *campo) const;
    QString Texto(const char *campo) const;
    void Define(const char *campo, const QVariant &valor);
    // "PESO TOTAL: " and the weight, to the status bar.
    void MostraPesoTotal();
    // The order row posted and written with its pending item rows in one
    // transaction, then back in edit: what an applied item ends with. A new
    // order's row is inserted whole; a stored one is written only while it
    // is still in the status the screen loaded (EPedidoIndisponivel
    // otherwise, with nothing written), and never its status, holds or
    // loading, which belong to the save and their own routines.
    void GravaPedidoEItens();
    // The same for a line of the entry row: inside the transaction, with
    // the order's row and the stock rows of its products and of `produto`
    // locked, `confere` checks the line against the stock as it is now (a
    // refusal raises with nothing written and nothing changed in the rows),
    // then `escreve` puts the line into the item rows and the order is
    // written with them.
    void GravaPedidoEItens(int produto, const std::function<void()> &confere, const std::function<void()> &escreve);
    // The stock a line finds under those locks: the product's free stock and
    // accounting stock in units, the packaging's multiplier (1 when not
    // positive), and what the stored line of the sequence served (0 for a
    // line not stored yet).
    struct EstoqueLinha {
        Decimal livre;
        Decimal contabil;
        Decimal multiplicador;
        Decimal guardada;
    };
    EstoqueLinha LeEstoqueLinha(int produto, int embalagem, int sequencia) const;
    // The item rows as they stand, written with a transaction of their own
    // when some are pending, under the same condition; and read again from
    // the database.
    void GravaItensPendentes();
    // The same with `antes` (a discount request filed) and the order's
    // discount hold (pvbloq 'S') in the one transaction, whether or not a
    // row is pending: lines priced under a discount still awaiting its
    // authorisation never reach an order the cash desk could invoice.
    void GravaItensRetidos(const std::function<void()> &antes);
    void ReabreItens();
    // What the order save decided written into the rows and applied, inside
    // the save's transaction: each line's served quantities and total (in
    // the order of the lines), the header's totals, block, status,
    // supervisor and situation.
    void AplicaGravacao(const GravacaoPedido &g);

    // What an order save checks and reads before its transaction, the same
    // for every order screen.
    bool PossuiItens() const;
    // Representative, customer, collection and plan given, each refused on
    // its field.
    void ValidaCodigosGravacao() const;
    // At least one line, and the ordered and served totals above zero.
    void ValidaItensGravacao() const;
    // An index the order's operation does not allow is cleared and refused.
    void ValidaIndiceOperacao();
    // The header's required fields, the programmed date among them (required
    // at the save only), through the screen's data source.
    void VerificaObrigatoriosGravacao(TDataSource *fonte);
    // The order's keys, codes, target and discount for the credit and
    // flexible-balance checks; the screen adds what it shows.
    CreditoFlexPedido CreditoGravacao(const QString &alvo) const;
    // The save's input as the order and its lines stand: keys, target, the
    // grant, freight, insurance and one entry per line in the lines' order.
    // Gives the table value of the lines (quantity times table price).
    Decimal PreparaGravacao(GravacaoPedido &g, const QString &alvo) const;
    // The keys of the order's open authorisation requests as the rows hold
    // them: the order's own, then its lines', each once.
    QList<int> ChavesRequisicoes() const;
    // The order as the screen loaded it, for the writes outside the save.
    PedidoCarregado Carregado() const;

private:

    // The order reserves its lines' stock once written (its operation's kind
    // and the status stored, or inserted for a new order): set while a write
    // outside the save runs.
    bool m_reservaNaEscrita = false;

    // Writes what `aplica` applies in one transaction, after the stored
    // order was found as loaded (unless `novo`) and the stock rows of the
    // products the lines held and hold (and `produto`) were locked in
    // product order, with `confere` run before anything is written, and
    // the reservations of those products recounted.
    void gravaForaDaGravacao(bool novo, const std::function<void()> &aplica, int produto = 0,
                             const std::function<void()> &confere = {});
    // The pending item rows written, each taking of the free stock no more
    // than the save would serve it.
    void aplicaItens();
    // Of a line that asks to serve more than its stored row held, only what
    // the free stock covers, by the save's rule, while the order reserves:
    // a line written outside the save never holds units another order
    // holds. Lines of one product share the product's free stock.
    void atendeLinhasPendentes();
    // The products of the item rows as they stand.
    std::vector<int> produtosDasLinhas() const;
};

// What a step of an items page ends with: where the focus goes and the
// refusal to show (empty when none).
struct FimPassoPV {
    CampoPedidoPV foco = CampoPedidoPV::Nenhum;
    QString recusa;
};
// Runs a step of an items page over the order: its refusals are caught
// (a refusal bound to an edit gives the focus; the silent abort says
// nothing) and handed back for the screen to show.
FimPassoPV ExecutaPassoPV(PedidoPV &pedido, const std::function<void()> &passo);

// The order row as the order entry screen reads it: pv.* and the key of
// its order-level discount request still open (unanswered or denied, 0 when
// none); parameters 0 the order and 1 its company.
QString SqlPedidoPV();

// A number as plain text with a decimal comma ("12,5", "3", "-0,25").
QString TextoNumero(const Decimal &valor);
// A figure for the screen: rounded to the mask's decimals with halves to
// the even digit, then formatted ("#,##0.00" gives "1.234,56").
QString TextoFormatado(const Decimal &valor, const char *mascara);

} // namespace kv
