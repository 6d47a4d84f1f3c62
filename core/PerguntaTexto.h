#pragma once
// A one-line question: a caption, a prompt and an edit with the current
// value; True and the typed value on OK. Shown through the scripted modal
// answers, so tests fill and accept the QInputDialog.

#include <QString>

namespace kv {

bool PerguntaTexto(const QString &titulo, const QString &pergunta, QString &valor);

} // namespace kv
