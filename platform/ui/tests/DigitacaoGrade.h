#pragma once
// Typing into a grid's cell as a clerk does: the grid focused, the column
// chosen, F2, Home, the characters, Enter.

#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QApplication>

namespace kv::test {

// What the cell's editor was while typed; `mascara` empty when the cell
// was not edited in a masked edit.
struct CelulaDigitada {
    QString mascara, mostrado;
};

// Types the text into the current row's cell of the field's column and
// presses Enter; the cell's editor as it was before Enter.
inline CelulaDigitada DigitaNaCelula(TDBGrid *grade, const QString &campo, const QString &texto)
{
    showActive(grade->window());
    grade->SetFocus();
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            grade->SetSelectedIndex(i);
    QCoreApplication::processEvents();
    key(Qt::Key_F2);
    CelulaDigitada celula;
    auto *editor = qobject_cast<TMaskEdit *>(QApplication::focusWidget());
    if (editor) {
        celula.mascara = editor->EditMask();
        key(Qt::Key_Home);
    }
    type(texto);
    if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        celula.mostrado = e->displayText();
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    return celula;
}

} // namespace kv::test
