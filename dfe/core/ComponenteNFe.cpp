/*
 * Keeps the NF-e component's two-way link with the DANFE report; the invoice accessors raise until
 * a derived component overrides them.
 */
#include "dfe/core/ComponenteNFe.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TRURoDFeDANFeReport.h"

namespace kv {

ComponenteNFe::ComponenteNFe(TRURoComponent *AOwner)
    : TRURoDFe(AOwner)
{
}

ComponenteNFe::~ComponenteNFe()
{
    // Unlinks the report on both sides before destruction.
    SetDANFE(nullptr);
}

int ComponenteNFe::NotasFiscais_Count() const
{
    throw ERURoNFeException(QStringLiteral("TRURoNFe: not built yet"));
}

const DocumentoNFe &ComponenteNFe::NotasFiscais_NFe(int) const
{
    throw ERURoNFeException(QStringLiteral("TRURoNFe: not built yet"));
}

bool ComponenteNFe::EmissaoPathNFe() const
{
    throw ERURoNFeException(QStringLiteral("TRURoNFe: not built yet"));
}

void ComponenteNFe::SetDANFE(TRURoDFeDANFeReport *valor)
{
    // Setting the current report again changes nothing.
    if (valor == m_danfe)
        return;
    TRURoDFeDANFeReport *antigo = m_danfe;
    if (antigo)
        RemoveFreeNotification(antigo);
    m_danfe = valor;
    // The old report's link is cleared only if it still points here.
    if (antigo && antigo->RURoNFe() == this)
        antigo->SetRURoNFe(nullptr);
    if (valor) {
        FreeNotification(valor);
        valor->SetRURoNFe(this);
    }
}

void ComponenteNFe::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoDFe::Notification(AComponent, Operation);
    // A report being destroyed is only forgotten, never called.
    if (Operation == opRemove && AComponent == m_danfe)
        m_danfe = nullptr;
}

} // namespace kv
