#pragma once
// The questions the stock screens ask when the user leaves an edit: Esc
// gives up the operation after a confirmation, closing offers to save first.

#include <QString>

#include <functional>

namespace kv {

// "Deseja realmente desistir da operação?": true on Yes.
bool DesisteDaOperacao();
// Closing with an edit open: the question given (by default "Deseja salvar
// alterações antes de sair?"); Yes runs `grava` and then closes only when
// `gravou` says the edit was stored, No closes, Cancel keeps the screen.
void PerguntaAoFechar(bool &podeFechar, const std::function<void()> &grava, const std::function<bool()> &gravou,
                      const QString &pergunta = QString());

} // namespace kv
