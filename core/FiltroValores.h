#pragma once
// Formulas of numbers and ranges typed into a plain edit by listing and
// printing screens, such as the loadings to print "1;5;10-20;?-3;100-?",
// and their SQL conditions. Items are separated by ";"; an item is a number
// (15), a closed range (10-20, both ends included), "?-b" (below b) or "a-?"
// (above a); the open ends are strict.

#include <QString>
#include <QStringList>

// Every blank removed, then each run of "?", of "-" and of ";" collapsed.
QString LimpaListaFaixas(const QString &texto);
// Cleans the text and cuts it into `itens`; false, after a warning, when it
// is empty ("Informe a fórmula corretamente.") or an item is none of the
// four forms ("Sintaxe da fórmula incorreta."; the list keeps every item).
bool ValidaFormulaFaixas(const QString &texto, QStringList &itens);
// The condition on the column, followed by one blank: single values as one
// "in" list, ranges as "between", "<" or ">", all joined by "or". Empty when
// there are no items.
QString MontaFiltroFaixas(const QString &coluna, const QStringList &itens);
// The same for a parameter text: the single values form a bare comma list
// after a blank; with ranges only, the ranges without outer parentheses or
// final blank.
QString FiltroFaixas(const QString &coluna, const QStringList &itens);
