#pragma once
// The layout pieces the back-office order screens share: the title panel,
// the tool bar of the screens that alter one order, and the data-aware
// edits of the order's columns.

#include <QString>

class QWidget;
class TDBEdit;
class TDataSource;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {

// The title panel across the top of the screen.
TPanel *PainelTituloPedido(QWidget *tela, const QString &titulo);
// "&Alterar", "&Gravar", "&Buscar", then "A&juda" and "&Sair", below the title.
TToolBar *BarraAlteraPedido(QWidget *tela, TToolButton *&alterar, TToolButton *&gravar, TToolButton *&buscar,
                            TToolButton *&ajuda, TToolButton *&sair);
// An edit of the column at x, y: read-only, or taking digits and the comma
// only when `editavel`.
TDBEdit *CampoPedido(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, int x, int y,
                     int largura, bool editavel = false);

} // namespace kv
