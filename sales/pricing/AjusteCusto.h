#pragma once
// The bulk cost adjustment without its window: the product list chosen by
// the filters (every typed value bound), the mark of a row whose typed cost
// differs from the stored one, and the apply of the marked rows' new costs
// to each row's own company in one transaction.

#include <QString>

class TDataSet;
class TQuery;

namespace kv {

struct FiltrosAjusteCusto {
    // Codes as typed; empty means no filter.
    QString fornecedor, departamento, secao, categoria, subcategoria, ncm, grupoTributario, cstPisCofins,
        categoriaComissao, aplicacao, familia, empresa;
    int possuiNCM = 0;  // 0 "Indiferente", 1 "Sim", 2 "Não"
    QString trecho;     // a prefix of the field chosen in `campo`
    int campo = 0;      // 0 description, 1 packaging, 2 NCM, 3 revenue nature
    QString limite;     // empty: every row
};

// Sets the list's statement and parameters; the supplier filter always looks
// at the supplier-product rows of the session's company. A code or limit
// that is not a whole number raises, naming its field, before anything
// reaches the server.
void MontaSelecaoAjusteCusto(TQuery &lista, const FiltrosAjusteCusto &filtros, int empresaSessao);

// For the list's BeforePost: "alterado" is 'S' when a new cost is typed and
// differs from the stored one, else 'N'.
void MarcaAlteracaoCusto(TDataSet *lista);
// True when a row carries a change not applied yet.
bool ExistemCustosPendentes(TDataSet &lista);
// Writes every marked row's differing new costs to its own company's row,
// all in one transaction; a failure rolls every row back and is raised.
void AplicaAjusteCusto(TDataSet &lista);

} // namespace kv
