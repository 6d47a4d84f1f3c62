#pragma once
// The stock steps of the invoicing run: the batches each invoice item takes
// (earliest validity first, then batch number), the automatic conversion of
// order items to the packaging their product is invoiced in, and the release
// of the reservations of items a loading did not serve. All run in the
// run's transaction, on its selection.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace kv {

// A batch the run has touched: the run's own account of what is left of it
// (the table lote falls only when each invoice is posted), so that two items
// of one run never take the same units.
struct NoLote {
    int id = 0;             // ltid
    int produto = 0;        // ltprocod
    int empresa = 0;        // ltempparcod
    QString classificacao;  // ltclassificacao
    QString numero;         // ltnumero
    QDate validade;         // ltvalidade
    Decimal restante;
};

struct RetiradaLote {
    NoLote lote;            // as it was when taken from
    Decimal quantidade;     // base units taken
};

class ListaLotesFaturamento
{
public:
    // What the product's batches of the company give to a need in base
    // units, earliest validity first. The batches are read under their row
    // locks, in the run's transaction: a second workstation allocating them
    // waits until this run ends and then sees what it left. A need the
    // batches do not cover is left uncovered.
    std::vector<RetiradaLote> Aloca(int produto, int empresa, const Decimal &necessidade);
    const NoLote *Lote(int id) const;
    void Libera() { m_lotes.clear(); }

private:
    std::map<int, NoLote> m_lotes;
};

// The selection's order lines whose packaging converts to another (the
// company's conf_conversao_de_emb_auto) take that packaging: quantities
// times the multiplier over the new one, unit values keeping quantity x
// unit value; the former values stay in the pvi_orig_ columns. Only the line
// converted changes (its line number), and only when its quantities make an
// exact number of the target packaging at four decimals
// (f_fat_conversao_exata): a line is never invoiced for more units, nor
// fewer, than it was served. A target multiplier or quantity of 0 raises.
void ConverteEmbalagens(const QString &condicao, int empresa);

// The lines of the selection's orders that the loading did not serve, of
// operations not of the accounting stock ('C'), give what they reserve (in
// base units) to divergence, once (f_reserva_para_divergencia): the
// divergence rises by it and the reservation is brought to its recount,
// which no longer counts it.
void LiberaReservasNaoAtendidas(const QString &condicao, int empresa);

} // namespace kv
