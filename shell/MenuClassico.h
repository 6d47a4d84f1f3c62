#pragma once
// The classic menu bar of the central data module: fourteen top menus whose
// items open the screens of every subsystem. The main form shows it when the
// company does not use the menu tree; the dispatcher runs its item handlers
// by name for the routine keys bound to them, so an item behaves the same
// from the bar and from the tree. The bar applies no rights.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMenuBar;
class QWidget;

namespace kv {

// One item as the bar shows it.
struct ItemMenuClassico {
    QString menu;     // name of its top menu ("ven")
    QString nome;     // item name; its handler is the name with "Click"
    QString caption;
    QString tela;     // the screen class it opens; empty for the other items
    bool temHandler = false;
    bool visivel = true;
};

// The top menus: name and caption, in bar order.
QList<QPair<QString, QString>> MenusClassicos();
// Every item, menu by menu.
QList<ItemMenuClassico> ItensMenuClassico();
bool ExisteItemMenuClassico(const QString &nome);

// Runs the item's handler, as a click on the item does. An item without a
// handler does nothing; an unknown name raises.
void ExecutaItemMenuClassico(const QString &nome);

// Builds MainMenu1 in a new menu bar: each action is named after its item
// and runs its handler; errors go to the application's handler.
QMenuBar *CriaMenuClassico(QWidget *parent);

// Whether the current company has an open stock count: a full one, or with
// qualquerContagem any.
bool ContagemEstoqueAberta(bool qualquerContagem);
// The address of the web synchronisation: server of the data source, the
// company's web port after ":" when set, and "/kelvora/".
QString EnderecoSincronizacaoWeb();
// Writes the listing of the products without a state or interstate tax
// group, for a dot-matrix printer (ISO-8859-1, CR LF line ends).
void GravaTributacaoProdutos(const QString &arquivo);

// Closes the main form (the "Sair" item); the main form registers it.
extern std::function<void()> FechaFormPrincipalHook;

} // namespace kv
