#pragma once
// What the lists of instalments settled at once share (the retail screen's
// settlement tab, the split tab of the loading settlement): the marked rows
// ("X" in `check`, with the payment date), their running count and total,
// the search of a row, and the due-date rules of the payment documents typed
// beside them.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

class TDataSet;
class TField;

namespace kv {

struct MarcacaoParcelas {
    // The payment date given to marked instalments.
    QDateTime DataPagamento;
    // The title of the mark column: "X" once everything was marked.
    QString TituloMarca;
    Decimal Total;
    int Quantidade = 0;

    // Double click: marks or unmarks the current instalment, its `cprpgv`
    // added to or taken from the total.
    void Alterna(TDataSet &parcelas);
    // Title click on the mark column: every instalment marked, or every one
    // unmarked once all were (then nothing is marked, whatever single marks
    // were undone before).
    void MarcaTodas(TDataSet &parcelas);

private:
    void marca(TDataSet &parcelas, bool marcada);
};

// The first instalment whose field starts with the text (any case);
// "Parcela não encontrada." otherwise.
bool LocalizaParcelaLista(TDataSet &parcelas, const QString &campo, const QString &texto);
// Leaving a document's due date: a date before the server's today asks
// "Data de Vencimento INFERIOR a data de hoje (...). Continuar mesmo
// assim?"; false when the user stays in the cell.
bool ConfirmaVencimentoDocumento(const TField *vencimento);
// The due date's field check: a date before 1900 is refused with its
// message and the edit aborted.
void ValidaVencimentoDocumento(TField *vencimento);

} // namespace kv
