#pragma once
// What the loading and order divergence screens share: the cached lots of
// the order items with their update by key, the two modes of their quantity
// grids, and the keys and the closing of a screen that may be altering.

#include <QString>

#include <functional>
#include <initializer_list>

class TDBGrid;
class TDataSource;
class TForm;
class TQuery;
class TUpdateSQL;

namespace kv {

// The lots of the order items `origem` names (the statement after "from
// pvilote", with the parameters :0 and :1): cached, written back by their
// key, no row added or removed, a loaded quantity below zero refused.
void PreparaLotesDivergencia(TQuery &lotes, TDataSource &fonte, TUpdateSQL &atualiza, const QString &origem);

// Browsing: the grids read-only with whole rows selected and their last
// column (the loaded quantity) in the info colour. Altering: only that
// column takes input, in white, value keys only; "Alterando" in the status
// bar.
void ModoDivergencia(TForm *form, std::initializer_list<TDBGrid *> grades, bool alterando);

// Esc closes the screen when browsing, and asks before `desiste` drops the
// changes when altering; F1 opens the screens' help topic.
void TeclaDivergencia(TForm *form, quint16 &key, bool alterando, const std::function<void()> &desiste);

} // namespace kv
