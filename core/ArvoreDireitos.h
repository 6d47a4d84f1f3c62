#pragma once
// Marking routines in the rights tree of the user register. Each routine is
// a tree node, marked (granted) when its image and selected image are 1 and
// unmarked when they are 0; beside the tree the register keeps one NoMenu
// record per node, keyed by the node's absolute position, with the routine's
// alter, insert and delete texts. While the register is open its records and
// its rights check list (items Alterar, Incluir, Excluir) are registered
// here, so that marking a node also gives it the checked rights.
// User-interface thread only.

#include <QString>
#include <qnamespace.h>

#include <vector>

class QListWidget;
class QTreeWidgetItem;
class QWidget;

// A routine of the rights or menu tree.
struct NoMenu {
    QString menuform;  // routine key
    int posicao = 0;   // absolute position of the node in its tree
    QString login;     // login of the rights row
    QString priva = QStringLiteral("N");
    QString privi = QStringLiteral("N");
    QString prive = QStringLiteral("N");
};

namespace kv {

// Item data roles of a rights-tree node's image indexes.
constexpr int PapelImagemNo = Qt::UserRole + 1;
constexpr int PapelImagemSelecionadaNo = Qt::UserRole + 2;

// What the open user register shares with the marking routines.
struct RegistroDireitos {
    std::vector<NoMenu> *nos = nullptr;
    const QListWidget *checagem = nullptr;
    // The panel of the rights tree, hidden when the list is freed.
    QWidget *Panel3 = nullptr;
};

// The user register while it is open; null otherwise.
extern RegistroDireitos *RegistroDireitosAberto;

// A marked node has image and selected image 1.
bool NoMarcado(const QTreeWidgetItem *no);
// Sets both image indexes to 1 (marked) or 0.
void MarcaImagemNo(QTreeWidgetItem *no, bool marcado);
// Position of the node in its whole tree, counting every node above it in
// display order with all branches expanded (the first root is 0).
int PosicaoAbsoluta(const QTreeWidgetItem *no);

} // namespace kv

// The record whose key equals the given one takes "S" or "N" from the check
// list's items 0, 1 and 2 (alter, insert, delete); an unknown key changes
// nothing.
void AtualizaDireitosNo(std::vector<NoMenu> &nos, int chave, const QListWidget *checagem);
// Marks the node and its branch: an already marked node is left alone with
// its whole branch; otherwise the node and every leaf below it are marked and
// take the rights of the open register's check list, and unmarked folders
// below are marked the same way.
void MarcaNo(QTreeWidgetItem *no);
// Marks the node's ancestors upward up to the first one already marked,
// which is returned; null when the root was reached.
QTreeWidgetItem *MarcaPais(QTreeWidgetItem *no);
// Unmarks a marked node together with every marked node below it; an
// unmarked node is left as it is.
void DesmarcaNo(QTreeWidgetItem *no);
// Walks up from the node unmarking each marked ancestor left without a marked
// child; stops at the first ancestor that still has one.
void DesmarcaPais(QTreeWidgetItem *no);
// True when some child of the node's parent, the node itself included, is
// marked; false for a root node.
bool TemFilhoMarcado(const QTreeWidgetItem *no);
// Writes the open register's check list into the record of the node and of
// every node below it.
void AplicaDireitosRamo(const QTreeWidgetItem *no);
// Empties the open register's list of rights records and hides its Panel3.
void LiberaNosMenu();
