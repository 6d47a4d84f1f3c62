/*
 * Shows the input dialog through execModal and records the prompt. Rejected is the default answer,
 * and valor changes only when the dialog is accepted.
 */
#include "core/PerguntaTexto.h"

#include "platform/ui/ModalScript.h"

#include <QInputDialog>

namespace kv {

bool PerguntaTexto(const QString &titulo, const QString &pergunta, QString &valor)
{
    QInputDialog dialogo;
    dialogo.setWindowTitle(titulo);
    dialogo.setLabelText(pergunta);
    dialogo.setTextValue(valor);
    ShownDialog info;
    info.text = pergunta;
    if (execModal(dialogo, info, QDialog::Rejected) != QDialog::Accepted)
        return false;
    valor = dialogo.textValue();
    return true;
}

} // namespace kv
