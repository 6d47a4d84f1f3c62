#pragma once
// The receivables search's statement: the instalments of receivable titles
// (kinds 'CRC', 'CRO', 'CRV'; cancelled instalments left out) matching the
// filter, at most 200, searched and ordered, descending, by the grid column
// the user is in. Every typed value reaches the server as a bound parameter:
// parameter 0 is the search pattern, the filter's values follow.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

struct FiltroBuscaReceber {
    // Empty: any date. Otherwise the title's launch date (true) or the
    // instalment's due date between the two dates.
    bool QualquerData = false;
    bool PorLancamento = true;
    QDate De, Ate;
    QString Nota;       // cpr_notafiscal, digits
    QString NumDoc;     // cprdocnum, a number
    QString NossoNumero; // cprpgnn, digits
    std::optional<Decimal> Valor;
    int Empresa = 0;
    int Parceiro = 0;
    // One collection type, or several.
    QList<int> Cobrancas;
    int Usuario = 0;
};

// The list statement for the filter, its values appended to `parametros`
// after the search pattern's place. A "Num.Doc.", "Nota" or "N.Número" that
// is no number is refused naming its field, before anything runs.
QString SqlBuscaReceber(const FiltroBuscaReceber &filtro, QVariantList &parametros);

// The statement with the search condition and the first ordering key moved
// to the column of that field (its expression in the select list when the
// field is an alias), the whole text in upper case, as the register search
// forms rebuild theirs. `descendente` is the search dialogs' shared flag;
// the statement built here always orders descending already.
QString AlteraSQL(const QString &sql, const QString &campo, bool descendente = false);

} // namespace kv
