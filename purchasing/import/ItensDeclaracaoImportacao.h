#pragma once
// An import declaration read into the import invoice without the window:
// the file name that one live invoice may use, the header values and one
// item per good of the declaration (without a product), and an item
// completed with what the add-item dialog confirmed.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

class TDMImportacao;

namespace kv {

namespace di {
class TNotaFiscal;
} // namespace di

// The refusal of a declaration file whose name a live invoice other than
// `nfcod` already holds; empty when the name is free.
QString ArquivoDeclaracaoUsado(const QString &nome, int nfcod);

// The declaration into the invoice being edited: weights, taxes and values
// into the header, one item per good in file order (numbered after the
// items there), each without product and packaging. A good whose copy fails
// (an addition number that is not an integer) is discarded and the failure
// raised; the goods copied before it stay in the cached items.
void PreencheDaDeclaracao(TDMImportacao &dm, const di::TNotaFiscal &nota, const QDateTime &momento,
                          const QString &cstPisCofins);

// What the add-item dialog of the invoice collects for an item read from a
// declaration, preset with the customs data last used.
struct ItemDialogoImportacao {
    int produto = 0, embalagem = 0;
    Decimal multiplicador;
    QString cst, cfop, cstIPI, cstPisCofins;
    QString exportador, uf, local, dataDesembaraco; // the date as dd/mm/yyyy
};

// The current item completed: product, packaging and their texts, the
// dialog's multiplier, tax codes and clearance data, and the credit flags.
void CompletaItemDaDeclaracao(TDMImportacao &dm, const ItemDialogoImportacao &dialogo, const QDateTime &momento);

} // namespace kv
