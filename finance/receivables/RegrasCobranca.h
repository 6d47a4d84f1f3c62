#pragma once
// The rules of a collection type (table tc) that its register screen calls:
// the card fee a type that charges it per instalment must carry, what keeps
// a type from being deleted, and the save of the type together with the
// bank-slip configuration it prints with in the current company (table
// tbe).

#include <QList>
#include <QPair>
#include <QString>

class TDataSet;
class TQuery;

namespace kv {

// A type with "Usa taxa de cartão na parcela" ('S', any case) needs a card
// fee above zero; otherwise raises "Informe o percentual da taxa de cartão
// (maior que 0) para este tipo de cobrança.".
void ConfereTaxaCartao(TDataSet *tipo);

// The uses that refuse a type's deletion (statement with the type as :0,
// refusal), in the order they are tested.
QList<QPair<QString, QString>> UsosTipoCobranca();

// The bank-slip configuration the type prints with in the company: its code
// (0 when none) and description.
struct BoletoDoTipo {
    int codigo = 0;
    QString descricao;
};
BoletoDoTipo BoletoTipoCobranca(int tipo, int empresa);

// Posts the type's row (when it is being edited) and writes, in one
// transaction owned by `dono`, the row and the company's bank-slip link: a
// code of 0 or less removes the company's link, any other sets it. Other
// companies' links stay. On failure nothing is written and the error is
// raised again; the row stays pending for the user to save again.
void GravaTipoCobranca(TQuery &tipo, int boleto, int empresa, const void *dono);

} // namespace kv
