#pragma once
// The filters of the stock-count screens (supplier, application, the four
// classification levels, brand, family, product, saleable only and the
// stock condition) and the pieces of statement they add. Every code reaches
// the statements as a bound parameter, after it was found in its register.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QVariantList>

class TField;

namespace kv {

struct FiltrosContagem {
    QString fornecedor;
    QString aplicacao;
    QString departamento, secao, categoria, subcategoria;
    QString marca;
    QString familia;
    // One product code, or "VÁRIOS" with the codes, comma-separated, in
    // `produtos`.
    QString produto;
    QString produtos;
    // "Somente os disponíveis para venda."
    bool dispVenda = false;
    // "Condição do estoque": 0 every product, 1 positive stock, 2 zero or
    // negative stock.
    int sitEstoque = 0;
};

// Every code typed must name a row of its register: the first that does not
// (a text that is no whole number included) raises "Código "<caption>"
// inexistente!". Run before anything is listed or written.
void ConfereFiltrosContagem(const FiltrosContagem &filtros);

// The codes of the product filter: the one typed, or those of "VÁRIOS".
QList<int> ProdutosDoFiltro(const FiltrosContagem &filtros);

// `texto` followed by a parameter holding the code, when the code is
// filled; empty otherwise. The code was checked by ConfereFiltrosContagem.
QString CondicaoCodigo(const QString &codigo, const QString &texto, QVariantList &valores);

// The stock condition of the lists: "and 1=1 ", "and estqtde > 0 " or
// "and estqtde <= 0 ".
QString CondicaoSitEstoque(int sitEstoque);

// The left joins of the four classification levels and their conditions
// (" and deppcod = ", ...), in the order the lists write them.
QString JuncoesClassificacao();
QString CondicoesClassificacao(const FiltrosContagem &filtros, QVariantList &valores);

// A quantity typed is kept to four decimals, halves to even; an empty one
// stays empty.
void ArredondaQuantidade(TField *quantidade);

// A count below what reserved, blocked and pending stock hold is refused:
// the warning ("... para esse produto." or "... para esse Lote.") with the
// sum and the count, the field focused and the post abandoned (silent
// abort). A count left empty passes.
void ConfereContagemMinima(TField *contagem, const Decimal &soma, const QString &oque);

} // namespace kv
