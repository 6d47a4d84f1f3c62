/*
 * Tests ownership and free-notification of TRURoComponent through Ligado, which counts its
 * destructions in a shared counter and records every Notification it receives. A component built
 * with an owner is listed in the owner's Components and freed with it. FreeNotification makes one
 * component tell another of its removal until RemoveFreeNotification cancels that.
 */
#include "platform/util/TRURoComponent.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Holds a link to another component and drops it when that one goes.
class Ligado : public TRURoComponent
{
public:
    using TRURoComponent::TRURoComponent;
    // destruidos must be set before delete, as every test here does.
    ~Ligado() override { ++*destruidos; }

    TRURoComponent *link = nullptr;
    int *destruidos = nullptr;
    std::vector<std::pair<TRURoComponent *, TOperation>> avisos;

    void ligar(TRURoComponent *c)
    {
        link = c;
        FreeNotification(c);
    }

protected:
    void Notification(TRURoComponent *c, TOperation op) override
    {
        avisos.emplace_back(c, op);
        // Only the removal of the linked component clears the link; other notices are just
        // recorded.
        if (op == opRemove && c == link)
            link = nullptr;
    }
};

TEST(TRURoComponent, OwnerFreesWhatItOwns)
{
    int destruidos = 0;
    auto *dono = new Ligado();
    dono->destruidos = &destruidos;
    auto *a = new Ligado(dono);
    a->destruidos = &destruidos;
    auto *b = new Ligado(dono);
    b->destruidos = &destruidos;
    EXPECT_EQ(dono->Components().size(), 2u);
    // The owner receives one notice for each component added.
    EXPECT_EQ(dono->avisos.size(), 2u);
    // The address is kept as an integer so it can be compared after delete without using a
    // dangling pointer.
    const auto enderecoA = reinterpret_cast<std::uintptr_t>(a);
    delete a;
    EXPECT_EQ(dono->Components().size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dono->avisos.back().first), enderecoA);
    EXPECT_EQ(dono->avisos.back().second, opRemove);
    delete dono;
    // Deleting the owner also frees b, so dono, a and b make three.
    EXPECT_EQ(destruidos, 3);
}

TEST(TRURoComponent, FreeNotificationClearsLinksBothWays)
{
    int destruidos = 0;
    auto *nfe = new Ligado();
    nfe->destruidos = &destruidos;
    auto *danfe = new Ligado();
    danfe->destruidos = &destruidos;
    nfe->ligar(danfe);
    danfe->ligar(nfe);
    delete danfe;
    // Each linked the other; danfe's removal reached nfe and cleared nfe's link.
    EXPECT_EQ(nfe->link, nullptr);

    auto *outro = new Ligado();
    outro->destruidos = &destruidos;
    nfe->ligar(outro);
    nfe->RemoveFreeNotification(outro);
    const auto enderecoOutro = reinterpret_cast<std::uintptr_t>(outro);
    delete outro;
    // The link is compared only as an integer, since outro is gone.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(nfe->link), enderecoOutro); // no longer told
    delete nfe;
    EXPECT_EQ(destruidos, 3);
}

} // namespace
