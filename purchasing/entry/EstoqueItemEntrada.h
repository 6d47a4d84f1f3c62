#pragma once
// The stock posting of one line of a goods entry, inside the save's
// transaction: the movement through the stock functions, the whole line
// into pending stock for operations that treat damage, the product's
// quantities on order and blocked, and its last-entry data in `est`.
// Quantities and values move by relative statements with bound values;
// nothing read before is written back.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TDataSet;
class TDataSource;

namespace kv {

// What the save's pass over the lines works with.
struct ContextoGravacaoEntrada {
    TDataSource *Nota = nullptr;     // the header, on the entry being saved
    TDataSource *Itens = nullptr;    // its lines
    DadosOperacao Operacao;          // the entry's operation
    QString Rotina;                  // the screen's title, the routine text of the movements
    QDateTime Momento;               // the server's clock taken by the save before it began
    std::function<void()> Progresso; // one step per line
};

// Column assignments of one `est` row, their values bound.
using AtribuicoesEst = std::vector<std::pair<QString, QVariant>>;
// ", column = :n" for each, the values appended to `valores` (numbered on).
QString TextoAtribuicoes(const AtribuicoesEst &atribuicoes, QVariantList &valores);

// The product's last-entry data that a line of an entry gives `est`: the
// entry's number, series, partner and date, the units (quantity x
// multiplier) and each value per unit, the unit freight, IPI, ST and other
// expenses from the product's supplier rules, and the credits. The five
// unit values are also the line's own cost columns.
struct UltimaEntrada {
    AtribuicoesEst Atribuicoes;
    Decimal Frete, IPI, ST, OutrasDespesas, OutrasDespesasFornecedor;
};
UltimaEntrada UltimaEntradaDaLinha(const TDataSet &linha, int numero, const QString &serie, int parceiro,
                                   const QDate &data);

// A cost or unit value as it is stored: four decimals, halves to even.
Decimal ArredondaCusto(const Decimal &valor);

// A line's stock posting in two steps, so that the stock rows are held
// only while it is written. The preparation touches no stock: it reads the
// operation again, fills the line's pending quantity, cost columns and
// suggested value (the current line of c.Itens, which the caller has put in
// edit mode and posts afterwards) and gives back the statements; the
// posting runs them, raising the stock functions' errors. LancaEstoqueItem
// does both.
struct PostagemEstoqueItem {
    QVariantList Movimento;       // f_insert_estmv's arguments
    QVariantList Pendente;        // f_insert_estpendmv's, when the line goes to pending stock
    QString Estoque;              // the update of the product's `est` row (empty: nothing to post)
    QVariantList ValoresEstoque;
};
PostagemEstoqueItem PreparaEstoqueItem(const ContextoGravacaoEntrada &c);
void PostaEstoqueItem(const PostagemEstoqueItem &p);
void LancaEstoqueItem(const ContextoGravacaoEntrada &c);
// nfivlvensug: the line's accounting cost per packaging.
void PreencheValorVendaSugerido(const ContextoGravacaoEntrada &c);

} // namespace kv
