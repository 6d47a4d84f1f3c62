/*
 * Both questions go through Mensagem: the give-up one is true only on answer 6, and the close one
 * saves on 6, closes on 7 and, on any other answer, clears podeFechar.
 */
#include "stock/PerguntasEdicao.h"

#include "core/Mensagem.h"

namespace kv {

bool DesisteDaOperacao()
{
    return Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6;
}

void PerguntaAoFechar(bool &podeFechar, const std::function<void()> &grava, const std::function<bool()> &gravou,
                      const QString &pergunta)
{
    switch (Mensagem(pergunta.isEmpty() ? QStringLiteral("Deseja salvar alterações antes de sair?") : pergunta, 2)) {
    case 6:
        grava();
        podeFechar = gravou();
        break;
    case 7:
        break;
    default:
        podeFechar = false;
    }
}

} // namespace kv
