#pragma once
// What the return and entry-maintenance screens share: a labelled edit.

#include <QString>

class QWidget;
class TEdit;

namespace kv {

// A caption over an edit at (x, y), the edit 16 points below it.
TEdit *EditRotulado(QWidget *pai, const QString &rotulo, int x, int y, int largura, bool leitura);

} // namespace kv
