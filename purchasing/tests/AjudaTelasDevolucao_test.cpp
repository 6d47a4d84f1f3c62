// The help of the return, lot and receiving screens: the help button and
// F1 each open the screen's own topic.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/returns/TFormAutRec.h"
#include "purchasing/returns/TFormDevFornCar.h"
#include "purchasing/returns/TFormDevFornCarInserir.h"
#include "purchasing/returns/TFormEntrLote.h"
#include "shell/RegistroTelas.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Records each help context asked for, in order, so the test compares the sequence of topics
// without showing any help.
struct TopicosAjuda : kv::HelpService {
    QList<int> contextos;
    void showContext(const QString &, int contexto) override { contextos << contexto; }
};

// F1 is pressed first and the help button clicked after, so each expected list is the F1 context
// followed by the button's. For TFormDevFornCar both are 53.
TEST(AjudaTelasDevolucao, TheHelpButtonAndF1OpenEachScreensTopic)
{
    auto ajuda = std::make_shared<TopicosAjuda>();
    Application().SetHelpService(ajuda);
    Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    const struct {
        const char *tela;
        std::function<TForm *()> cria;
        std::function<TToolButton *(TForm *)> botao;
        QList<int> esperados;
    } casos[] = {
        {"TFormDevFornCar", [] { return new TFormDevFornCar; },
         [](TForm *f) { return static_cast<TFormDevFornCar *>(f)->tbAjuda; }, {53, 53}},
        {"TFormAutRec", [] { return new TFormAutRec; },
         [](TForm *f) { return static_cast<TFormAutRec *>(f)->tbAjuda; }, {56, 56}},
        {"TFormEntrLote", [] { return new TFormEntrLote; },
         [](TForm *f) { return static_cast<TFormEntrLote *>(f)->tbAjuda; }, {0, 0}},
        // The manual dialog has F1 only.
        {"TFormDevFornCarInserir", [] { return new TFormDevFornCarInserir; }, nullptr, {0}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tela);
        // Cleared per case so each screen's contexts are compared on their own.
        ajuda->contextos.clear();
        TForm *f = c.cria();
        kv::test::showActive(f);
        kv::test::key(Qt::Key_F1);
        // The dialog's case has no button getter, so only its F1 context is expected.
        if (c.botao)
            c.botao(f)->Click();
        EXPECT_EQ(ajuda->contextos, c.esperados);
        delete f;
    }
    // The help file and service are reset so later tests do not reach this recorder.
    Application().SetHelpFile(QString());
    Application().SetHelpService(nullptr);
    kv::LimpaRegistroTelas();
}

} // namespace
