/*
 * Moves the book choices between ConfiguracoesLivro and the form's controls. Aplica fills only the
 * controls whose choice is present, and Configuracoes reads all seven back.
 */
#include "fiscal/files/ControlesLivro.h"

#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kv::fiscal {

void ControlesLivro::Aplica(const ConfiguracoesLivro &c, bool fimComoInicio) const
{
    // The server's date is asked for only when a date is missing. Both dates present leave `hoje`
    // null and unused.
    const QDate hoje = (c.inicio && c.fim) ? QDate() : DataHoraServidor().date();
    inicio->SetDate(c.inicio.value_or(hoje));
    // Reads `inicio` after it was set above, so with a start remembered and no end, the end
    // becomes that remembered start.
    fim->SetDate(c.fim.value_or(fimComoInicio ? inicio->Date() : hoje));
    if (c.especie)
        especie->SetText(*c.especie);
    if (c.finalidade)
        finalidade->SetItemIndex(*c.finalidade);
    if (c.modeloNF)
        modeloNF->SetText(*c.modeloNF);
    if (c.modeloNFDev)
        modeloNFDev->SetText(*c.modeloNFDev);
    if (c.pasta)
        local->SetText(*c.pasta);
}

ConfiguracoesLivro ControlesLivro::Configuracoes() const
{
    // Every field is filled, so applying the result later sets every control.
    ConfiguracoesLivro c;
    c.inicio = inicio->Date();
    c.fim = fim->Date();
    c.especie = especie->Text();
    c.finalidade = finalidade->ItemIndex();
    c.modeloNF = modeloNF->Text();
    c.modeloNFDev = modeloNFDev->Text();
    c.pasta = local->Text();
    return c;
}

} // namespace kv::fiscal
