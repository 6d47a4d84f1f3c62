#pragma once
// The small controls the product registers lay out by the dozen: "+"
// buttons, plain and labelled data-aware edits, each named and placed in one
// call (the search button is BotaoBusca).

#include <QString>

class QWidget;
class TDBEdit;
class TDataSource;
class TEdit;
class TSpeedButton;

namespace kv {

// The "+" button that opens a code's register.
TSpeedButton *BotaoMais(QWidget *pai, const char *nome, int x, int y);
TEdit *EditSimples(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false);
// RotuloEm for a text built at run time.
void Rotulo(QWidget *pai, const QString &texto, int x, int y);
// A data-aware edit with its label above it.
TDBEdit *EditRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &texto,
                      int x, int y, int largura);

} // namespace kv
