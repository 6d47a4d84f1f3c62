#pragma once
// The stock an order holds, kept right while an existing order is changed:
// before the change the screen takes three snapshots (its lines, what it
// reserves, what each line takes of the available stock); after the changed
// order is posted, inside the save's transaction, est.estqtderes moves by the
// difference and the removed lines are logged in pvix. Also the packages of a
// product an order line may still take, and how quantities are shown.
//
// Every list holds one entry per product and packaging segment: storing a
// pair again replaces its value, a new pair goes to the head; a missing pair
// reads as 0.

#include "platform/db/Decimal.h"

#include <QString>

#include <map>
#include <vector>

class TDataSource;
class TDBGrid;
namespace kv {
class EditBase;
}

// Stock units per (product, segment): what the order reserved before the
// change, or what each line takes of the available stock.
struct TListaQuantidades {
    struct Item {
        int produto = 0;
        int segmento = 0;
        kv::Decimal valor;
    };
    std::vector<Item> itens;  // head first
};
using TListaReserva = TListaQuantidades;
using TListaDisponivel = TListaQuantidades;

// The order's lines before the change: quantity ordered and unit value.
struct TListaItensPedido {
    struct Item {
        int produto = 0;
        int segmento = 0;
        kv::Decimal quantidade;
        kv::Decimal valorUnitario;
    };
    std::vector<Item> itens;  // head first
};

// --- reservation snapshot
// Empties the list and, when the order reserves stock (its operation kind and
// pvsta), stores pviqtdeate x pviuvemult of every line.
void MemorizaReservaPedido(TListaReserva &lista, TDataSource *cabecalho, TDataSource *itens,
                           const QString &tipoOperacao);
void AdicionaReserva(TListaReserva &lista, int produto, int segmento, const kv::Decimal &quantidade,
                     const kv::Decimal &multiplicador);
kv::Decimal QtdeReservadaLista(const TListaReserva &lista, int produto, int segmento);
kv::Decimal SomaReservadaProduto(const TListaReserva &lista, int produto);
void LiberaListaReserva(TListaReserva &lista);

// --- line snapshot and removed lines
void CarregaListaItensPedido(TListaItensPedido &lista, TDataSource *itens);
// Logs in pvix every line of the snapshot that is no longer in the item
// dataset, for the current company, the user and the server's clock.
void GravaListaItensPedido(const TListaItensPedido &lista, TDataSource *itens);
void LiberaListaItensPedido(TListaItensPedido &lista);

// --- reservation update, inside the caller's save transaction
// Moves est.estqtderes by the difference between the order as posted and the
// reservation snapshot, with relative updates only, so that workstations
// posting other orders at the same time keep their own moves.
void AtualizaReservaEstoquePedido(const TListaReserva &reservas, TDataSource *cabecalho, TDataSource *itens,
                                  const QString &tipoOperacaoInicial, const QString &tipoOperacaoAtual,
                                  const QString &statusInicial);

// --- availability
// Packages of the segment the server counts as free (f_qtdedisp).
kv::Decimal QtdeDisponivelProduto(const QString &tipoOperacao, const QString &tipoOperacaoCodigo, int produto,
                                  int segmento);
// Rebuilds the availability list of the order's lines.
void MontaListaDisponivel(const TListaReserva &reservas, TListaDisponivel &disponiveis, int pedido,
                          const QString &tipoOperacao, const QString &tipoOperacaoCodigo);
// Packages the line may take: the server's free packages, plus what the
// order itself reserves of the product when it reserves, less what its other
// packagings of the product take; counted in units and given as the
// packages those units serve by the whole-unit rule of the one serving
// routine (kv::PacotesDaEmbalagem): what the line entry shows is what a save
// would serve.
kv::Decimal QtdeDisponivelItem(const QString &tipoOperacao, const QString &status, const TListaReserva &reservas,
                               const TListaDisponivel &disponiveis, int produto, int segmento,
                               const kv::Decimal &multiplicador, const kv::Decimal &disponivel);
// Stores multiplier x the smaller of available and quantity.
void RegistraDisponivel(TListaDisponivel &lista, int produto, int segmento, const kv::Decimal &disponivel,
                        const kv::Decimal &quantidade, const kv::Decimal &multiplicador);
// A line about to be deleted takes nothing any more; a missing pair is left alone.
void ZeraDisponivel(TListaDisponivel &lista, int produto, int segmento);
kv::Decimal QtdeDisponivelLista(const TListaDisponivel &lista, int produto, int segmento);
kv::Decimal SomaDisponivelProduto(const TListaDisponivel &lista, int produto);
void LiberaListaDisponivel(TListaDisponivel &lista);

namespace kv {

// --- two workstations: stock rows locked in product order, reservations
// recounted by product inside the save that changes them

// The products of the order's stored lines, in product order.
std::vector<int> ProdutosDoPedido(int empresa, int pedido);
// Both lists together, in product order, each product once.
std::vector<int> UneProdutos(std::vector<int> a, const std::vector<int> &b);
// Locks the stock rows of the products in product order, until the caller's
// transaction ends. Every save that moves several products' reservations
// takes them so before it reads free stock or moves anything: a second save
// of the same products waits and then sees what the first left, and no two
// writers (nor a recomputation) wait for each other in a circle.
void TravaEstoqueProdutos(int empresa, const std::vector<int> &produtos);
// Brings est.estqtderes of the products to what the company's orders and
// production orders hold, in the caller's transaction; the other products
// are not read, so the cost follows the order and not the catalogue.
void RecontaReservaProdutos(int empresa, const std::vector<int> &produtos);
// The same for the products of the order's lines as they stand now and for
// `tambem` (those it held before a change), in one statement: what a save
// or an invoicing of the order recounts once it has written it.
void RecontaReservaPedido(int empresa, int pedido, const std::vector<int> &tambem = {});

// What a save serves of its lines from the stock free now: the one answer
// of every saver (the order form and its typed line, the counter, retail,
// approval, telesales and the basket order's components). Built inside the
// save's transaction after the stock rows of its products are locked
// (TravaEstoqueProdutos): it reads each product's free units once and hands
// every line, in the save's order, what the earlier lines of the same save
// left. Every quantity a line holds, asked or served, goes through the
// whole-unit rule: whole packages, or a part of one where its packaging is
// sold in fractions, and then only a part whose units are whole where the
// product's units are (none of its packagings of one unit is sold in
// fractions) and exact at the quantities' four decimals. What the line
// reserves, and what its invoice takes out of stock, is exactly what it was
// served, so no fraction of a unit is left behind.
class AtendimentoEstoque
{
public:
    // The free units of the products in the company. With `pedido`, what
    // the order's stored lines hold (their reservation, counted in the
    // reserved stock while the stored order reserves) is free to this save
    // too: the save serves the order again from nothing.
    AtendimentoEstoque(int empresa, const std::vector<int> &produtos, int pedido = 0);
    // Packages of the packaging (segment) left for a line.
    Decimal Disponivel(int produto, int segmento, const Decimal &multiplicador) const;
    // The most of `quantidade` packages the whole-unit rule lets a line
    // hold (0,4166 box of 12 holds 0,25: 3 units).
    Decimal Exata(int produto, int segmento, const Decimal &quantidade, const Decimal &multiplicador) const;
    // Takes the units from the product's free stock (negative: gives back).
    void Toma(int produto, const Decimal &unidades);
    // Serves a line asking `pedida` packages, of which it already holds
    // `servida` (a stored line's served quantity, whose units the reserved
    // stock counts already): what it asks, by the whole-unit rule, when the
    // free stock covers what it asks beyond what it holds; otherwise what it
    // holds and what is left (Disponivel), or, with nothing left, what it
    // holds when `trava` (the company refuses to sell without stock) and all
    // it asks when not. Takes from the free stock what it serves beyond what
    // it held.
    Decimal Atende(int produto, int segmento, const Decimal &pedida, const Decimal &multiplicador,
                   const Decimal &servida = Decimal(), bool trava = true);
    // The units still free of the product.
    Decimal Livre(int produto) const;

    // One component of a basket: its product and packaging (segment), the
    // packages of it one basket holds, and what the basket's serving gives it.
    struct Componente {
        int produto = 0, segmento = 0;
        Decimal porCesta, multiplicador;
        Decimal atendida;
    };
    // Serves `cestas` baskets: all of them when `trava` is off or the free
    // stock covers every component, otherwise the whole baskets the
    // scarcest component still covers; every component is served that many
    // baskets' worth (by the whole-unit rule) and takes it. Returns the
    // baskets served; `curto` is then the index of the component that cut
    // them (-1 when none did).
    Decimal AtendeCesta(const Decimal &cestas, std::vector<Componente> &componentes, bool trava, int *curto);

private:
    bool fracionada(int produto, int segmento) const;
    bool unidadesInteiras(int produto) const;
    int m_empresa;
    std::map<int, Decimal> m_livre;
    mutable std::map<int, bool> m_unidadesFracionadas;
    mutable std::map<std::pair<int, int>, bool> m_embalagemFracionada;
};

// The part of a package that `unidades` cover for a packaging of
// `multiplicador` units: whole packages unless `fracionada`; with it, cut
// toward zero at four decimals and, when `unidadesInteiras`, to a part whose
// units are whole (5 units in boxes of 12 give 0,25 box: 3 units).
Decimal PacotesDasUnidades(const Decimal &unidades, const Decimal &multiplicador, bool fracionada,
                           bool unidadesInteiras);
// The same for a packaging (segment) of a product in the company, read
// from its register.
Decimal PacotesDaEmbalagem(int empresa, int produto, int segmento, const Decimal &unidades,
                           const Decimal &multiplicador);

}  // namespace kv

// --- quantities on screen
// "#,##0.00" for the grid's pviqtde and pviqtdeate when the company sells
// fractions (conf_usa_qtde_frac "S"), "#,##0" otherwise.
void FormatoQuantidadeGrade(TDBGrid *grade);
// The quantity as "#,##0.00" or "#0" after the same setting; a negative one
// as "0,00" or "0".
void MostraQuantidade(kv::EditBase *edit, const kv::Decimal &valor);
// The text MostraQuantidade writes.
QString TextoQuantidade(const kv::Decimal &valor);
