#pragma once
// Stock conversion: origin products turned into one final product by the
// conversion list of the final product (proconvert: final units per origin
// unit), recorded as a production order already produced.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

extern const char *const TituloConversaoEstoque;  // "CONVERSÃO DE ESTOQUE[v21.06.12.01]"
extern const char *const ConversaoSemQuantidade;  // "Informe a quantidade em pelo menos um dos itens"

struct ProdutoConvertido {
    int produto = 0;
    QString descricao;
    int embalagem = 0;
    QString embalagemDes, unidade;
};

struct OrigemConversao {
    ProdutoConvertido produto;
    int mult = 0;      // final units per origin unit
    Decimal qtde;      // typed, in origin units
    Decimal calculado() const { return qtde * Decimal(mult); }
};

// The origins of the final product in the company, in the order the
// screen lists them, each with quantity 0.
QList<OrigemConversao> OrigensConversao(int produtoFinal, int empresa);
// The final product's main packaging; raises when it has none in the company.
ProdutoConvertido ProdutoFinalConversao(int produtoFinal, int empresa);

struct ResultadoConversao {
    int ordem = 0;
    Decimal total;
    QList<OrigemConversao> convertidas;
};

// Converts, in one transaction: the 'PD' order with one item per origin,
// each origin out, the final product in by the summed units, the last
// origin's costs copied to the final product, the reservations recomputed.
// Origins at 0 or below are left out; none left raises
// ConversaoSemQuantidade before anything is written.
ResultadoConversao ConverteEstoque(const ProdutoConvertido &final, const QList<OrigemConversao> &origens,
                                   int empresa, int usuario);

// The result page's lines: the final product's "Recebeu:" line (green),
// then per origin its "Perdeu:" line (red).
struct LinhaResultado {
    QString texto;
    bool recebeu = false;
};
QList<LinhaResultado> LinhasResultadoConversao(const ProdutoConvertido &final, const ResultadoConversao &r);

} // namespace kv
