#pragma once
// The approval of basket proposals without a window, shared by the proposal
// form and the batch approval: the status change decided on the proposal's
// row, the basket created from the proposal or the reference basket brought
// to it, the production order of an approved proposal, and the stock
// critique before production. Each step runs in one transaction: a failure
// leaves nothing of that step behind.

#include "platform/db/Decimal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

// An item as the approval reads it, with its weights for the quantity typed.
struct ItemAprovacaoCesta {
    int produto = 0;
    QString prodes;
    Decimal qtde, vl, percdesc, vlven;
    Decimal pesoliq, pesobruto;
};
QList<ItemAprovacaoCesta> ItensAprovacaoCesta(int cbpropcod);

// A composition counts whole units: the quantity rounded, halves to even.
Decimal QtdeInteiraCesta(const Decimal &qtde);
// The basket's price: whole quantity × unit list value, summed, undiscounted.
Decimal PrecoCestaProposta(const QList<ItemAprovacaoCesta> &itens);

QString PropostaJaAprovada();      // "Proposta já foi aprovada anteriormente."
QString PropostaJaProduzida();     // "Proposta já enviada para produção!"

// 'P' → 'A' on the proposal's row, with the changing user, the server time
// and `acao`; false when the proposal was no longer pending.
bool AprovaStatusProposta(int cbpropcod, const QString &acao);
// 'A' → 'P' (the option back to 'A'); refused while a production order of
// the proposal is not deleted. Returns the refusal or empty.
QString DesaprovaProposta(int cbpropcod);

// A new basket product from the proposal: the register's rows from the
// company's configuration, the whole quantities as composition, the 'P'
// packaging with the summed weights, a price row in the proposal's price
// book at the undiscounted sum, and the proposal naming it as its reference
// basket. Returns the basket's code.
int CriaCestaProposta(int cbpropcod);
// The reference basket takes the proposal's composition and its packagings'
// weights; its price row in the proposal's book, when there is one, the sum.
void AtualizaCestaReferencia(int cbpropcod);

// The lines of the stock critique of producing `quantidade` baskets, each
// ended by a line break; empty when every item has stock.
QString CriticaProducaoProposta(int cbpropcod, int quantidade);
QString TextoCriticaProducao(const QString &linhas);

// The production order of an approved proposal: one basket line of
// `quantidade`, one raw-material row per item with its quantity per basket
// and values. Under the proposal's lock it refuses a proposal not approved or
// already sent to production; under the items' stock rows, locked in product
// order, it repeats the stock critique and refuses with its text
// (TextoCriticaProducao); then it reserves the items by recounting them.
// Returns the number.
int GeraOrdemProducaoProposta(int cbpropcod, int quantidade);

// The batch approval: for each (proposal, baskets to produce) the approval,
// the basket (created or updated) and, when asked, its order through
// GeraOrdemProducaoProposta, critique and reservation included. A failing
// status change stops the batch (it raises); the failures of the later
// steps are listed by proposal and the batch goes on.
struct ResultadoAprovacaoCesta {
    int aprovadas = 0;
    QStringList falhas;
};
ResultadoAprovacaoCesta AprovaPropostasCesta(const QList<QPair<int, int>> &marcadas);
// One proposal's basket step after its approval; the failure, or empty.
QString CestaDaAprovacao(int cbpropcod);

} // namespace kv
