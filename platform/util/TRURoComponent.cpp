/*
 * An owner/child component tree with two-way free-notification links. A component registers with
 * its owner when constructed. On destruction it deletes its owned children, unlinks itself, and
 * tells linked components through the virtual Notification, so they can drop their pointers to it.
 */
#include "platform/util/TRURoComponent.h"

#include <algorithm>

TRURoComponent::TRURoComponent(TRURoComponent *AOwner)
    : m_owner(AOwner)
{
    if (m_owner)
        m_owner->inserir(this);
}

TRURoComponent::~TRURoComponent()
{
    // Set first so that children removing themselves in the loop below do not call Notification on
    // an owner that is being destroyed.
    m_destruindo = true;
    // Linked components drop their links to this one first.
    const std::vector<TRURoComponent *> avisar = m_avisar;
    m_avisar.clear();
    for (TRURoComponent *c : avisar) {
        c->removerLigacao(this);
        c->Notification(this, opRemove);
    }
    // Owned components go before this one; each leaves the list itself.
    while (!m_componentes.empty())
        delete m_componentes.back();
    if (m_owner)
        m_owner->remover(this);
}

void TRURoComponent::FreeNotification(TRURoComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    if (std::find(m_avisar.begin(), m_avisar.end(), AComponent) == m_avisar.end())
        m_avisar.push_back(AComponent);
    // The link is recorded on both sides, so whichever component is destroyed first reaches the
    // other.
    if (std::find(AComponent->m_avisar.begin(), AComponent->m_avisar.end(), this) ==
        AComponent->m_avisar.end())
        AComponent->m_avisar.push_back(this);
}

void TRURoComponent::RemoveFreeNotification(TRURoComponent *AComponent)
{
    if (!AComponent)
        return;
    removerLigacao(AComponent);
    AComponent->removerLigacao(this);
}

void TRURoComponent::Notification(TRURoComponent *, TOperation)
{
}

void TRURoComponent::inserir(TRURoComponent *c)
{
    m_componentes.push_back(c);
    Notification(c, opInsert);
}

void TRURoComponent::remover(TRURoComponent *c)
{
    m_componentes.erase(std::remove(m_componentes.begin(), m_componentes.end(), c), m_componentes.end());
    if (!m_destruindo)
        Notification(c, opRemove);
}

void TRURoComponent::removerLigacao(TRURoComponent *c)
{
    m_avisar.erase(std::remove(m_avisar.begin(), m_avisar.end(), c), m_avisar.end());
}
