#pragma once
// The small controls the product registers lay out by the dozen: search and
// "+" buttons, plain and labelled data-aware edits and "S"/"N" check boxes,
// each named and placed in one call.

#include <QString>

class QWidget;
class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDataSource;
class TEdit;
class TSpeedButton;

namespace kv {

// The search button beside a code edit.
TBitBtn *BotaoLocalizar(QWidget *pai, const char *nome, int x, int y);
// The "+" button that opens a code's register.
TSpeedButton *BotaoMais(QWidget *pai, const char *nome, int x, int y);
TEdit *EditSimples(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false);
void Rotulo(QWidget *pai, const QString &texto, int x, int y);
// A data-aware edit with its label above it.
TDBEdit *EditRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &texto,
                      int x, int y, int largura);
// A check box of a field that stores "S" ticked and "N" unticked.
TDBCheckBox *MarcaSimNao(QWidget *pai, TDataSource *fonte, const char *campo, const QString &texto, int x, int y);

} // namespace kv
