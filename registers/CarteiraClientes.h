#pragma once
// One set of changes applied to a customer by the portfolio administration:
// its representatives, place, group, classification, price book of the
// current company, collection types, limits and percentages, and its
// deactivation. Window-less; the screen fills it from its apply tab and
// runs it for every marked customer inside one transaction.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

struct AplicacaoCarteira {
    // A code or amount changes its column only when given and not below 0.
    std::optional<int> localidade, areaVenda, rca, grupo, ramo, promotor, carteira;
    std::optional<Decimal> valorMinimoBoleto, valorMinimoPedido, limite, percBonifTroca, percDescFinanceiro;
    // "N" on the invoice, "P" on the products; empty leaves it.
    QString tipoDescFinanceiro;
    bool inativar = false;
    bool apagarPromotor = false;
    // Codes above 0 are added (once), or taken out with their "Apagar".
    int rcaAlternativo = 0;
    bool apagarRcaAlternativo = false;
    int livro = 0;
    bool apagarLivro = false;
    int tipoCobranca = 0;
    bool apagarTipoCobranca = false;
};

// Applies the changes to the customer, inside the caller's transaction. The
// customer row is locked first, so that two workstations applying to one
// customer at once end as if one had gone after the other: the price book
// of the company is replaced (stamped with the changing user) or added
// (stamped with the creating user), a collection type is never added twice.
void AplicaCarteiraCliente(const AplicacaoCarteira &aplicacao, int cliente, int empresa, int usuario);

// The report's customer list: "0" and each code after a comma ("0,12,40").
QString CodigosImpressaoCarteira(const QList<int> &clientes);

} // namespace kv
