#pragma once
// The print manager's parameter string ("P_CARCOD=1520&P_EMP=1") turned into
// what its layouts take: the parameter text of a report run and the SQL
// condition of a text print. Pure functions.

#include <QString>

namespace kv {

// The condition of a text layout: " and NAME = value " per single value,
// " and NAME in (values)" per comma list, nothing for "0" or a piece without
// "=". The values are spliced into SQL, so each must be a whole number or a
// comma list of them (what every printing screen sends); anything else
// raises an Exception naming the parameter, before anything is printed.
QString CondicaoGerImpr(const QString &parametros);

// The parameter text of a report run: the string, "&", the pair of P_USU
// followed by "&" when the user's partner row exists (parUsuario not empty),
// then every "&" turned into a blank.
QString ParametrosRelatorio(const QString &parametros, const QString &parUsuario);

// The text with the first occurrence of `nome` (case-sensitive) replaced by
// `coluna`; the text printers turn parameter names into their columns so.
QString TrocaParametro(const QString &texto, const QString &nome, const QString &coluna);

} // namespace kv
