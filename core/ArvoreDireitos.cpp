/*
 * Keeps the marked state of a rights tree in two image roles of each item, and copies the checked
 * rights of a list into the matching menu node records. A node counts as marked only when both
 * roles hold 1. Marking a folder marks its whole branch, MarcaPais and DesmarcaPais carry the
 * state up to the ancestors, and unmarking a folder clears its branch. Items are matched to
 * records by their absolute position in a depth-first count of the tree, and rights are written
 * only while RegistroDireitosAberto points to a register.
 */
#include "core/ArvoreDireitos.h"

#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

namespace kv {

// Null when no register is open; writing rights is then skipped, while the images still change.
RegistroDireitos *RegistroDireitosAberto = nullptr;

bool NoMarcado(const QTreeWidgetItem *no)
{
    return no && no->data(0, PapelImagemNo).toInt() == 1 && no->data(0, PapelImagemSelecionadaNo).toInt() == 1;
}

void MarcaImagemNo(QTreeWidgetItem *no, bool marcado)
{
    no->setData(0, PapelImagemNo, marcado ? 1 : 0);
    no->setData(0, PapelImagemSelecionadaNo, marcado ? 1 : 0);
}

} // namespace kv

namespace arvoredireitos {

// Counts the node and every descendant: a leaf gives 1, and a folder with two leaves gives 3.
int nosNoRamo(const QTreeWidgetItem *no)
{
    int total = 1;
    for (int i = 0; i < no->childCount(); ++i)
        total += nosNoRamo(no->child(i));
    return total;
}

// Gives the node the rights checked in the open register, if there is one.
void aplicaChecagem(const QTreeWidgetItem *no)
{
    const kv::RegistroDireitos *registro = kv::RegistroDireitosAberto;
    if (registro && registro->nos)
        AtualizaDireitosNo(*registro->nos, kv::PosicaoAbsoluta(no), registro->checagem);
}

} // namespace arvoredireitos

int kv::PosicaoAbsoluta(const QTreeWidgetItem *no)
{
    // Position in a pre-order count from 0: at each level it adds the branch size of every earlier
    // sibling, plus 1 for the parent. Example: for the second child of the first top item, whose
    // first sibling is a leaf, the result is 1 + 1 = 2.
    int posicao = 0;
    for (const QTreeWidgetItem *atual = no; atual;) {
        const QTreeWidgetItem *pai = atual->parent();
        if (pai) {
            for (int i = 0, n = pai->indexOfChild(const_cast<QTreeWidgetItem *>(atual)); i < n; ++i)
                posicao += arvoredireitos::nosNoRamo(pai->child(i));
            posicao += 1;  // the parent itself comes before its children
        } else if (const QTreeWidget *arvore = atual->treeWidget()) {
            for (int i = 0, n = arvore->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(atual)); i < n; ++i)
                posicao += arvoredireitos::nosNoRamo(arvore->topLevelItem(i));
        }
        atual = pai;
    }
    return posicao;
}

void AtualizaDireitosNo(std::vector<NoMenu> &nos, int chave, const QListWidget *checagem)
{
    // List items 0, 1 and 2 give priva, privi and prive as "S" when checked; a null list or a
    // missing item gives "N".
    auto texto = [checagem](int item) {
        const QListWidgetItem *i = checagem ? checagem->item(item) : nullptr;
        return QString::fromLatin1(i && i->checkState() == Qt::Checked ? "S" : "N");
    };
    for (NoMenu &no : nos) {
        if (no.posicao != chave)
            continue;
        no.priva = texto(0);
        no.privi = texto(1);
        no.prive = texto(2);
        // Only the first record with that position is changed.
        return;
    }
}

void MarcaNo(QTreeWidgetItem *no)
{
    // An already marked node is left as it is, and its branch is not visited again.
    if (!no || kv::NoMarcado(no))
        return;
    kv::MarcaImagemNo(no, true);
    arvoredireitos::aplicaChecagem(no);
    // Every child counts, however many a folder holds.
    for (int i = 0; i < no->childCount(); ++i) {
        QTreeWidgetItem *filho = no->child(i);
        if (filho->childCount() == 0) {
            arvoredireitos::aplicaChecagem(filho);
            if (!kv::NoMarcado(filho))
                kv::MarcaImagemNo(filho, true);
        } else {
            MarcaNo(filho);
        }
    }
}

QTreeWidgetItem *MarcaPais(QTreeWidgetItem *no)
{
    // Climbs from the parent, marking each unmarked ancestor. It stops at the first ancestor that
    // is already marked and returns it, or returns null at the root.
    for (QTreeWidgetItem *pai = no ? no->parent() : nullptr; pai; pai = pai->parent()) {
        if (kv::NoMarcado(pai))
            return pai;
        kv::MarcaImagemNo(pai, true);
    }
    return nullptr;
}

namespace arvoredireitos {

void desmarcaRamo(QTreeWidgetItem *no)
{
    for (int i = 0; i < no->childCount(); ++i) {
        QTreeWidgetItem *filho = no->child(i);
        if (kv::NoMarcado(filho))
            kv::MarcaImagemNo(filho, false);
        desmarcaRamo(filho);
    }
}

} // namespace arvoredireitos

void DesmarcaNo(QTreeWidgetItem *no)
{
    if (!kv::NoMarcado(no))
        return;
    kv::MarcaImagemNo(no, false);
    // A marked node below an unmarked folder is unmarked as well.
    arvoredireitos::desmarcaRamo(no);
}

bool TemFilhoMarcado(const QTreeWidgetItem *no)
{
    // Looks at the node's siblings, the node included, through the first image role only; a
    // top-level or null node gives false.
    const QTreeWidgetItem *pai = no ? no->parent() : nullptr;
    if (!pai)
        return false;
    for (int i = 0; i < pai->childCount(); ++i)
        if (pai->child(i)->data(0, kv::PapelImagemNo).toInt() == 1)
            return true;
    return false;
}

void DesmarcaPais(QTreeWidgetItem *no)
{
    for (QTreeWidgetItem *atual = no; atual && atual->parent(); atual = atual->parent()) {
        // Stops at the first level where a sibling is still marked, so a parent keeps its mark
        // while any of its children holds one.
        if (TemFilhoMarcado(atual))
            return;
        if (kv::NoMarcado(atual->parent()))
            kv::MarcaImagemNo(atual->parent(), false);
    }
}

void AplicaDireitosRamo(const QTreeWidgetItem *no)
{
    if (!no)
        return;
    arvoredireitos::aplicaChecagem(no);
    for (int i = 0; i < no->childCount(); ++i)
        AplicaDireitosRamo(no->child(i));
}

void LiberaNosMenu()
{
    // Empties the register's node records and hides its Panel3; with no open register nothing
    // happens.
    kv::RegistroDireitos *registro = kv::RegistroDireitosAberto;
    if (!registro)
        return;
    if (registro->nos)
        registro->nos->clear();
    if (registro->Panel3)
        registro->Panel3->hide();
}
