#pragma once
// The text of an own cheque for the pre-printed leaf of a dot-matrix
// printer, one layout per bank: the amount after a double-width code, the
// amount in words on two lines filled up with "-x-x", the payee, and the
// place and date. Sent to a printer port (after the printer's set-up) or to
// "cheque.txt" in the desktop folder, which is then opened for the user.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TImpressaoMatricial;

namespace kv {

struct TextoCheque {
    Decimal valor;
    QString nominal;
    QString municipio;  // of the current company
    QDate data;         // of the print
};

// Whether the bank has a cheque layout.
bool LayoutChequeConfigurado(int banco);

// The amount in words (" real"/" reais", " centavo"/" centavos"), upper case
// without accents, after `recuo` blanks, cut into exactly two lines of
// `largura` characters; the positions left after the text are filled "-",
// "x", "-" ... from the first free one of each line.
QStringList LinhasExtensoCheque(const Decimal &valor, int recuo, int largura);

// Writes the bank's layout on the opened output (its set-up codes already
// sent). False, writing nothing, when the bank has no layout.
bool EscreveCheque(TImpressaoMatricial &saida, int banco, const TextoCheque &texto);

// The whole print: "<Arquivo>" writes "cheque.txt" in the desktop folder
// and opens it, any other port gets the printer's set-up of the bank's
// layout first. False, opening nothing, when the bank has no layout; an
// output that cannot be written raises.
bool ImprimeCheque(const QString &porta, int banco, const TextoCheque &texto);

} // namespace kv
