#pragma once
// The product input of the loading screens: a product code with a hidden
// sale-packaging code and a description. A typed product with one sale
// packaging in the company is complete at once; one with several opens the
// list of its packagings; an unknown one opens the product list.

#include <QString>

class QWidget;

namespace kv {

// The company's products in their sale packagings, for the product list
// ("Código", "Embalagem", "Descrição"), the first 100 when `limite100`.
QString SqlListaProdutosVenda(int empresa, bool limite100);

// After the product code changed. An empty code clears the packaging and
// the description; a packaging already chosen only describes the pair.
// Otherwise the product is read with its sale packagings in the company.
// A list left without a choice puts back the texts the three inputs had.
// True when product and packaging are both known afterwards.
bool ResolveProdutoEmbalagem(QWidget *produto, QWidget *embalagem, QWidget *descricao, int empresa,
                             const QString &sqlListaProdutos);

} // namespace kv
