#pragma once
// The statements both product registers read a product's surroundings
// with: the description boxes of its codes, its tax rules, the free product
// codes a new product may take by hand, and the lookups of its family,
// application, commission category and CSTs.

#include "core/TCriadorSQL.h"

#include <QString>

namespace kv {

// One row of fifteen descriptions (subcategory, category, section,
// department, brand, application, commission category, family, NCM, CEST,
// genre, creating and altering user, CST of IPI, CST of PIS/COFINS);
// parameters: company, product.
QString SqlDescricoesProduto();
// The product's ICMS rules by regime and states; parameter: product.
QString SqlTributacaoProduto();
// The numbers drawn from the product sequence that no product and no company
// row uses: by code (:0) and the search (:0 a pattern), highest first.
QString SqlCodigoLivreProduto();
QString SqlCodigosLivresProduto();
// A lookup of two fixed statements: by code (kind 1) and search (kind 2).
TProvedorSQL ProvedorDeSQL(const char *porCodigo, const char *busca);
// The product of a packaging's barcode (:0).
QString SqlProdutoPorCodigoBarras();
// The product listing of the registers' "Listar".
QString SqlListagemProdutos();
// The free codes as a lookup: by code and search.
TProvedorSQL ProvedorCodigoLivre();
// Lookups of the product's codes, by code (kind 1) and search (kind 2).
TProvedorSQL ProvedorFamilia();
TProvedorSQL ProvedorAplicacao();
TProvedorSQL ProvedorCategoriaComissao();
TProvedorSQL ProvedorFornecedorCadastro();
TProvedorSQL ProvedorFornecedorProduto();
TProvedorSQL ProvedorCstIpi();
// The PIS/COFINS CSTs of the current company's regime that are not entries.
TProvedorSQL ProvedorCstPisCofins();

// The statement of a dataset of the product register ("QueryPro",
// "QueryEst", "QueryFPE", "QUVE", "QueryCB", "QProCorte", "QProConversao",
// "QueryItens", "QLote", "QueryEstLoteMv"); empty for another name.
QString SqlDadosCadastroProduto(const QString &dataset);
// The product row's deletion, by its old key.
QString SqlExclusaoCadastroProduto();
// Brands of some product still in line somewhere; NCMs; units.
TProvedorSQL ProvedorMarcaEmLinha();
TProvedorSQL ProvedorNcm();
TProvedorSQL ProvedorUnidade();
// The products a product converts into: never itself.
QString SqlConversaoProduto(quint8 tipo, int proprio);
// The product search of "Buscar" in the company (":0" the pattern).
QString SqlBuscaCadastroProduto(int empresa);
// The product row a copy starts from.
QString SqlCopiaProduto(int procod);

} // namespace kv
