#pragma once
// The product listing by stock address and supplier, for a dot-matrix
// printer: plain text with the printer's set-up codes, 66 lines a page, a
// new page at every change of street (the address's first character) or
// supplier, and a blank column for the counted quantity.

#include <QList>
#include <QString>

namespace kv {

class SaidaImpressao;

struct ItemListagemPro {
    QString endereco;  // empty when the product has no address
    int fornecedor = 0;
    QString fornecedorDes;
    int produto = 0;
    QString descricao, unidade;
};

struct CabecalhoListagemPro {
    QString empresa, data, hora, usuario;
};

// The company's products with their suppliers, in address, supplier and
// description order.
QList<ItemListagemPro> ItensListagemProdutos(int empresa);

// One copy of the listing on an output that is already open; the output is
// flushed after each set-up code and each form feed.
void ImprimeListagemProdutos(SaidaImpressao &saida, const CabecalhoListagemPro &cabecalho,
                             const QList<ItemListagemPro> &itens);

} // namespace kv
