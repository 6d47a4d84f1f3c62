// The back-office order screens open through the routine keys of the menus
// and the extra dispatch table, with the real screens registered.

#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "sales/RegistroVendas.h"
#include "sales/orders/TFormConfirmSepPV.h"
#include "sales/orders/TFormEstPed.h"
#include "sales/orders/TFormManVolumePedido.h"
#include "sales/orders/TFormTranspPedido.h"
#include "sales/orders/TFrmQtdePV.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Company code 10 and a registry holding only the sales screens are set before each test; the
// destructor empties the registry and resets the company so the next test starts from nothing.
struct AberturaRetaguarda : ::testing::Test, kv::test::BancoDeTela {
    AberturaRetaguarda()
    {
        CodigoEmpresa = 10;
        kv::LimpaRegistroTelas();
        kv::RegistraTelasVendas();
    }
    ~AberturaRetaguarda() override
    {
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
};

TEST_F(AberturaRetaguarda, EachScreenOpensThroughItsRoutineKey)
{
    // Each routine key is paired with a getter for the global form pointer that opening it should
    // fill.
    const struct {
        const char *chave;
        std::function<TForm *()> tela;
    } telas[] = {
        {"formconfirmseppv", [] { return FormConfirmSepPV; }},
        {"formestped", [] { return FormEstPed; }},
        {"frmqtdepv", [] { return FrmQtdePV; }},
        {"formmanvolumepedido", [] { return FormManVolumePedido; }},
        {"formtransppedido", [] { return FormTranspPedido; }},
    };
    // Any message box shown while the screens open is captured here and checked at the end.
    kv::ModalScript semMensagens;
    for (const auto &t : telas) {
        EXPECT_TRUE(AbrirRotina(QString::fromLatin1(t.chave))) << t.chave;
        TForm *aberta = t.tela();
        ASSERT_NE(aberta, nullptr) << t.chave;
        EXPECT_TRUE(aberta->isVisible()) << t.chave;
        // Close does not free the form at once; the deferred deletes posted below are processed
        // first.
        aberta->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once deleted, every global pointer must be null again, so a screen that kept its form alive
    // fails here.
    for (const auto &t : telas)
        EXPECT_EQ(t.tela(), nullptr) << t.chave;
    EXPECT_TRUE(semMensagens.shown().empty());
}

} // namespace
