/*
 * Builds the controls the production screens repeat and reads typed numbers back from edits. Each
 * builder parents the new control to the given widget and returns it.
 */
#include "stock/ControlesProducao.h"

#include "platform/db/NumeroDigitado.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"

namespace kv {

std::optional<Decimal> NumeroDoEdit(const TEdit *edit)
{
    Decimal d;
    // Surrounding spaces are dropped first, so " 1,5 " reads like "1,5".
    if (kv::LeNumeroDigitado(edit->Text().trimmed(), &d))
        return d;
    return std::nullopt;
}

TEdit *EditRotuladoEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura,
                      bool somenteLeitura)
{
    RotuloEm(pai, rotulo, x, y);
    // The edit sits 16 pixels below the caption's top.
    return EditSimples(pai, nome, x, y + 16, largura, somenteLeitura);
}

TEdit *EditOcultoEm(QWidget *pai, const char *nome)
{
    TEdit *e = EditSimples(pai, nome, 0, 0, 10, true);
    e->setVisible(false);
    return e;
}

TLabel *RotuloValorEm(QWidget *pai, const char *nome, int x, int y, int largura)
{
    // With auto size off, the label keeps the given width, and its height is fixed at 18.
    auto *l = new TLabel(pai);
    l->SetName(QString::fromLatin1(nome));
    l->SetAutoSize(false);
    l->setGeometry(x, y, largura, 18);
    return l;
}

} // namespace kv
