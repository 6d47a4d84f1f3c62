#pragma once
// The consultation both product registers offer: the product relation by
// classification and supplier with its count, print and export, and the
// batches of a product's invoice items over a period with its print. The
// filters are typed codes, always bound as parameters.

#include <QDate>
#include <QString>
#include <QVariantList>

class TComboBox;
class TEdit;
class TPanel;
class TQuery;

namespace kv {

// The relation's filter controls, as the screens name them.
struct FiltrosRelacaoProduto {
    const TEdit *EditRelCeCod, *EditRelFamCod, *EditRelAppCod, *EditRelScatCod, *EditRelCatCod, *EditRelSecpCod,
        *EditRelDepCod, *EditForCod;
    // "Indiferente", "Sim", "Não"; "Todos", "Principal", "Alternativo".
    const TComboBox *cbDispVenda, *cbTipoForn;
};

// The relation's statement for the filters and its values in parameter
// order (the company first). A filter that is not a code raises.
QString SqlRelacaoProduto(const FiltrosRelacaoProduto &filtros, QVariantList &valores);
// Opens the relation and shows "Qtde Total: " and its count in the panel.
void AbreRelacaoProduto(TQuery &relacao, const FiltrosRelacaoProduto &filtros, TPanel *contador);
// "RelPro.RAV" over the relation with the count as "Total"; an empty
// relation only informs.
void ImprimeRelacaoProduto(TQuery &relacao);
// The relation to the desktop as "Listagem de Produtos <server time>".
void ExportaRelacaoProduto(TQuery &relacao);

// The batch movements of invoices; parameters: first and last issue date,
// company, product.
QString SqlExtratoLoteProduto();
// Warns when no product is on the screen (code 0); otherwise opens it.
void AbreExtratoLoteProduto(TQuery &extrato, const QDate &inicio, const QDate &fim, int procod);
// The print manager's "EXTRATO_LOTE" for the company, period and product.
void ImprimeExtratoLoteProduto(const QDate &inicio, const QDate &fim, int procod);

} // namespace kv
