#pragma once
// The rules of a product that both product registers apply against the
// other products in the database: unique descriptions, codes and references,
// the uses that forbid a deletion, the barcodes drawn for empty packagings,
// and the lock under which every product save checks and writes. Each check
// passes silently or raises its message.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TDataSet;

namespace kv {

// The description and then the reduced description, each compared trimmed
// with every other product's.
void ValidaDescricoesProduto(int procod, const QString &descricao, const QString &reduzida);
// A new product's typed code must be unused ("Este Código de produto ...").
void ValidaCodigoProdutoLivre(int procod);
// The message of a typed code already in use by the product `descricao`.
QString MensagemCodigoProdutoUsado(const QString &descricao);
// The reference must be unused by other products, unless the company allows
// repeated references. An empty reference passes.
void ValidaReferenciaUnica(int procod, const QString &referencia);
// A product on a purchase-order, invoice or sales-order item is not deleted.
void RecusaExclusaoProdutoUsado(int procod);
// A packaging that an order, invoice, stock movement, quantity
// discount or sales restriction names is not deleted (the refusal names the
// first of them).
void RecusaExclusaoEmbalagemUsada(int uvecod);
// Fills the empty barcode of every packaging of every product from its
// product and packaging codes (EAN-13).
void PreencheCodigosBarrasVazios();
// Inside the save's transaction: waits for any other product save to end,
// so the checks made next see what it wrote.
void TravaGravacaoProdutos();
// The accounting cost of the last entry of a company row: the purchase cost
// policy fed with the entry's values, the ICMS credit taken when the row
// says so and the PIS/COFINS credit when the company takes it.
Decimal CustoRealUltimaEntrada(const TDataSet *est, bool aproveitaCredPisCofins);

// --- what the product register reads and writes beside its datasets
// The company settings the register follows: whether a barcode may repeat
// across products, and the reference rule (1: a reference is unique).
struct ConfCadastroProduto {
    bool permiteDupliCodBarras = false;
    int referenciaProduto = 0;
};
ConfCadastroProduto LeConfCadastroProduto(int empresa);
// The company takes PIS/COFINS credit ('S').
bool EmpresaAproveitaCredPisCofins(int empresa);
// The ICMS credit rule of the company's tax regime, for a new stock row.
QVariant AproveitaCredICMSEmpresa(int empresa);
// A supplier's name ("" when unknown).
QString NomeFornecedorProduto(int fornecedor);
// The product has stock above zero in the company.
bool ProdutoComEstoque(int empresa, int procod);
// A new product's code from the product sequence, with its check digit
// when the company uses one.
int NovoCodigoProduto(int empresa);
// The company's installation folder, under which product pictures live.
QString DiretorioInstalacaoProduto(int empresa);
// A product picture's name: the product's code and the packaging's, five
// digits with leading zeros ("12" and 3 give "1200003").
QString NomeFotoProduto(int procod, int embalagem);
// The reference already belongs to a product of that supplier.
bool ReferenciaUsadaNoFornecedor(int fornecedor, const QString &referencia);
// The packaging holding that barcode, other than the row keyed (`procod`,
// `uvecod`): product code, product description and packaging description;
// code 0 when none. Another product's packaging comes before one of the same
// product, whatever the descriptions. Every barcode check asks this.
QVariantList EmbalagemComCodigoBarras(const QString &codbar, int procod, int uvecod);
// Products without a reduced description take the first 17 characters of
// their description.
void CompletaDescricoesReduzidas();
// A new packaging code.
QVariant NovoCodigoEmbalagem();
// Locks the product row until the transaction ends: a second save of it
// waits for the first.
void TravaProduto(int procod);
// Every company but this one, in code order.
QList<int> OutrasEmpresas(int empresa);
// The company draws barcodes for packagings without one.
bool GeraCodigoBarrasAutomatico(int empresa);
// Removes a deleted product's barcodes.
void ExcluiCodigosBarrasProduto(int procod);
// A stock count is open in the company (batches are not changed then).
bool ContagemEstoqueAberta(int empresa);

} // namespace kv
