#include "shell/MostraForm.h"

#include "core/ListaForms.h"

namespace kv {

void MostraFormDe(TForm *atual, const std::function<TForm *()> &cria, const std::function<void()> &esquece)
{
    TForm *tela = atual;
    if (!tela) {
        tela = cria();
        try {
            tela->DoCreate();
            // A screen that showed itself while being created has run its
            // OnShow already; it runs once more here, as every screen opened
            // this way expects.
            if (tela->isVisible()) {
                if (tela->OnShow)
                    tela->OnShow(tela);
            } else {
                tela->Show();
            }
        } catch (...) {
            // A screen that failed to start is not kept half made.
            esquece();
            delete tela;
            throw;
        }
    } else {
        if (tela->windowState() & Qt::WindowMinimized)
            tela->setWindowState(tela->windowState() & ~Qt::WindowMinimized);
        tela->BringToFront();
    }
    RegistraFormAberto(tela);
}

} // namespace kv
