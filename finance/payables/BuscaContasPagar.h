#pragma once
// The statement of the payables search: one row per live instalment of a
// payable title, narrowed by the dialog's filters and by the text typed into
// one column. Every value the user typed is a bound parameter (a filter that
// is no number is refused naming it before anything runs); the typed column
// text is parameter :0, matched upper-cased as a LIKE pattern.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

struct FiltrosBuscaPagar {
    // Texts as typed in the filter fields.
    QString parceiro, usuario, empresa, cobranca, conta, nota, numDoc, nossoNumero, valor;
    bool qualquerData = false;
    // 0 entry date, 1 due date, 2 issue date.
    int tipoData = 0;
    QDate de, ate;
    // 0 every title, 1 approved, 2 pending.
    int tipo = 0;
};

struct ConsultaBuscaPagar {
    QString sql;
    QVariantList valores; // :0 is the typed column's pattern
};

// The column searched by typing, by its result name ("razao", "valor_parcela").
// An unknown name searches the title number. Ordered by the column (the
// first search by the title number, descending).
ConsultaBuscaPagar MontaBuscaContasPagar(const FiltrosBuscaPagar &filtros, const QString &coluna, bool inicial);
// Whether the column holds numbers (typed digits, ',' as '.', no leading '%').
bool ColunaNumericaBuscaPagar(const QString &coluna);
// The pattern of the text typed into the column: blanks and the end become
// '%', and a text column matches anywhere (a leading '%').
QString PadraoBuscaPagar(const QString &texto, const QString &coluna);

} // namespace kv
