/*
 * Finds the active top-level window through a replaceable hook, falling back to Qt's active
 * window, and answers its object name or class from it.
 */
#include "core/FormAtivo.h"

#include <QApplication>
#include <QWidget>

namespace kv {

std::function<QWidget *()> FormAtivoHook;

QWidget *FormAtivo()
{
    if (FormAtivoHook)
        return FormAtivoHook();
    return QApplication::activeWindow();
}

QString NomeFormAtivo()
{
    const QWidget *w = FormAtivo();
    return w ? w->objectName() : QString();
}

bool FormAtivoDaClasse(const char *classe)
{
    const QWidget *w = FormAtivo();
    return w && w->inherits(classe);
}

} // namespace kv
