#pragma once
// The layout pieces of the invoice screens: a labelled data-aware edit and
// a grid column.

#include <QString>

class QWidget;
class TDBEdit;
class TDBGrid;
class TDataSource;

namespace kv {

// A read-only edit of the column at x, y with its label above (none when
// the label is empty).
TDBEdit *CampoNota(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo,
                   int x, int y, int largura);
// A column of the field, titled (the field's own title when empty).
void ColunaNota(TDBGrid *grade, const char *campo, const QString &titulo, int largura);

} // namespace kv
