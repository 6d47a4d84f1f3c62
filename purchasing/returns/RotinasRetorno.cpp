/*
 * Puts a 16-high caption at (x, y) and a 24-high edit just below it on the parent, and returns
 * only the edit.
 */
#include "purchasing/returns/RotinasRetorno.h"

#include "platform/ui/StdCtrls.h"

namespace kv {

TEdit *EditRotulado(QWidget *pai, const QString &rotulo, int x, int y, int largura, bool leitura)
{
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(x, y, largura, 16);
    auto *e = new TEdit(pai);
    e->SetBounds(x, y + 16, largura, 24);
    e->SetReadOnly(leitura);
    return e;
}

} // namespace kv
