/*
 * Drives the message dialog through kv::ModalScript. Each test queues answers before calling
 * Mensagem or one of its wrappers: a key, a button to press, a fixed result, or a callback on the
 * dialog. Each modal dialog that opens then takes the next answer in order. The script records
 * every dialog it saw, so the checks on class, flags, caption, buttons, focus and text run after
 * the call returns. The fixture's login comes back upper-cased as the first line of every message
 * text.
 */
#include "core/Mensagem.h"

#include "core/Sessao.h"
#include "core/TFormMens.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <algorithm>

namespace {

// The login must be set before any message is shown, since each expected text starts with
// "CAIXA1"; clearing it afterwards keeps it from leaking into other suites.
class MensagemTest : public ::testing::Test {
protected:
    void SetUp() override { LoginUsuario = QStringLiteral("caixa1"); }
    void TearDown() override { LoginUsuario.clear(); }
};

// One kind of message per flag value: what the dialog must show for it, and the code each of its
// buttons returns.
struct Tipo {
    int flags;
    const char *caption;
    QStringList buttons;     // left to right
    QList<int> results;      // of each button
    const char *focused;
    // This matches the result of the focused button, because Return clicks whichever button has
    // the focus.
    int enterAtOnce;         // result of Enter pressed at once
};

// The table drives the first three tests, so a new kind added here is checked for caption,
// buttons, placement and Esc without further code.
const Tipo kTipos[] = {
    {1, "Mensagem Confirma Exclusão", {"&Sim", "&Não"}, {6, 7}, "&Não", 7},
    {2, "Mensagem Confirma Gravação", {"&Sim", "&Não", "&Cancelar"}, {6, 7, 2}, "&Cancelar", 2},
    {4, "Mensagem de Advertência", {"&OK"}, {1}, "&OK", 1},
    {8, "Mensagem de Informação", {"&OK"}, {1}, "&OK", 1},
    {16, "Mensagem de Confirmação", {"&Sim", "&Não"}, {6, 7}, "&Não", 7},
    {32, "Atenção", {"&Alterar", "&Cancelar"}, {6, 2}, "&Cancelar", 2},
    {64, "Atenção", {"&Alterar", "&Excluir", "&Cancelar"}, {6, 7, 2}, "&Alterar", 6},
};

TEST_F(MensagemTest, EachKindShowsItsCaptionButtonsFocusAndAnswersEnter)
{
    for (const Tipo &t : kTipos) {
        SCOPED_TRACE(t.flags);
        kv::ModalScript script;
        script.key(Qt::Key_Return);
        // The queued Return is this message's only answer, so the returned code comes from the
        // button that has the focus.
        EXPECT_EQ(Mensagem(QStringLiteral("Texto"), quint8(t.flags)), t.enterAtOnce);
        const kv::ShownDialog &shown = script.last();
        EXPECT_EQ(shown.dialogClass, "TFormMens");
        EXPECT_EQ(shown.flags, t.flags);
        EXPECT_EQ(shown.caption, t.caption);
        EXPECT_EQ(shown.buttons, t.buttons);
        EXPECT_EQ(shown.focused, t.focused);
        EXPECT_EQ(shown.text, "CAIXA1\nTexto");
    }
}

// Each button of each kind gets its own message, pressed through the script by its caption.
TEST_F(MensagemTest, EachButtonGivesItsResultAndTheButtonsTakeTheRightHandPlaces)
{
    // Places 1 to 4 are where a fresh form has bbSim, bbNao, bbCancel, bbOk.
    TFormMens desenho;
    // The x positions of the four buttons on a form that has not been laid out for any kind, taken
    // before any message changes them.
    const QList<int> lugares{desenho.bbSim->x(), desenho.bbNao->x(), desenho.bbCancel->x(), desenho.bbOk->x()};
    for (const Tipo &t : kTipos) {
        for (int i = 0; i < t.buttons.size(); ++i) {
            SCOPED_TRACE((QString::number(t.flags) + " " + t.buttons[i]).toStdString());
            kv::ModalScript script;
            script.with<TFormMens>([&](TFormMens &f) {
                QList<int> esquerdas;
                for (QPushButton *b : {f.bbSim, f.bbNao, f.bbCancel, f.bbOk})
                    if (b->isVisibleTo(&f))
                        esquerdas << b->x();
                std::sort(esquerdas.begin(), esquerdas.end());
                // The visible buttons must fill the rightmost places. Two buttons give
                // lugares.mid(2), which holds the places of bbCancel and bbOk.
                EXPECT_EQ(esquerdas, lugares.mid(4 - t.buttons.size()));
            });
            script.press(t.buttons[i]);
            EXPECT_EQ(Mensagem(QStringLiteral("x"), quint8(t.flags)), t.results[i]);
        }
    }
}

TEST_F(MensagemTest, EscAndClosingTheWindowAnswerCancelOnEveryKind)
{
    for (const Tipo &t : kTipos) {
        SCOPED_TRACE(t.flags);
        kv::ModalScript script;
        script.key(Qt::Key_Escape);
        // The two calls below take these answers in turn: the first is closed by Esc and the
        // second by closing the window.
        script.call([](QDialog &d) { d.close(); });
        EXPECT_EQ(Mensagem(QStringLiteral("x"), quint8(t.flags)), 2);
        EXPECT_EQ(Mensagem(QStringLiteral("x"), quint8(t.flags)), 2);
    }
}

// Only kinds 16 and 64 show Sim, so they answer 6; kinds 4 and 8 fall back to OK's 1.
TEST_F(MensagemTest, EnterInTheMemoClicksSimOrElseOk)
{
    // Only a focused memo takes this path: the focus button normally has it.
    const struct {
        int flags;
        int result;
    } casos[] = {{16, 6}, {64, 6}, {4, 1}, {8, 1}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.flags);
        kv::ModalScript script;
        script.with<TFormMens>([](TFormMens &f) { f.Memo1->setFocus(); });
        // Qt::Key_Enter, the keypad key, reaches the focused memo rather than a button.
        script.key(Qt::Key_Enter);
        EXPECT_EQ(Mensagem(QStringLiteral("x"), quint8(c.flags)), c.result);
    }
}

TEST_F(MensagemTest, EnterClicksTheFocusedButton)
{
    kv::ModalScript script;
    // The first message moves the focus from Não to Sim before Return, so it answers 6 instead of
    // the 7 that Return gives at once.
    script.with<TFormMens>([](TFormMens &f) { f.bbSim->setFocus(); }).key(Qt::Key_Return);
    // In the second message Shift+Tab moves the focus back from Não to the button on its left,
    // Sim, so it also answers 6.
    script.key(Qt::Key_Tab, Qt::ShiftModifier).key(Qt::Key_Return);
    EXPECT_EQ(Mensagem(QStringLiteral("Confirma?"), 16), 6);
    EXPECT_EQ(Mensagem(QStringLiteral("Confirma?"), 16), 6);
}

// The threshold counts the login line. Seven given lines plus the login make eight and scroll,
// while six plus the login make seven and do not.
TEST_F(MensagemTest, MemoScrollsFromEightLinesOn)
{
    auto linhas = [](int n) {
        QStringList l;
        for (int i = 1; i <= n; ++i)
            l << QStringLiteral("linha %1").arg(i);
        return l.join(QLatin1Char('\n'));
    };
    const struct {
        QString texto;
        bool barra;
    } casos[] = {
        {linhas(10), true},
        {linhas(5), false},   // six with the login line
        {linhas(7), true},    // eight with the login line
        {linhas(6), false},
        // One paragraph long enough to wrap into many lines scrolls too.
        {QString(60, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("palavra ")), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto.left(20).toStdString());
        kv::ModalScript script;
        bool barra = false;
        script.with<TFormMens>([&](TFormMens &f) {
            barra = f.Memo1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
            // Ending the dialog from inside the callback answers it, so the script needs no
            // further entry for this message.
            f.done(1);
        });
        Mensagem(c.texto, 4);
        EXPECT_EQ(barra, c.barra);
    }
}

TEST_F(MensagemTest, ConfirmationForCaixa1ShowsLoginLineAndAnswersNoOnEnter)
{
    kv::ModalScript script;
    QString memo;
    script.with<TFormMens>([&](TFormMens &f) {
        memo = f.Memo1->toPlainText();
        // FormMens points at the open form while a message is shown and is null again once
        // Mensagem returns.
        EXPECT_EQ(FormMens, &f);
        EXPECT_TRUE(f.ImgConf->isVisibleTo(&f));
        EXPECT_FALSE(f.ImgAdv->isVisibleTo(&f));
        // With kind 16 the two buttons sit where bbOk and bbCancel are on a fresh form, Não on the
        // right.
        EXPECT_EQ(f.bbNao->x(), f.bbOk->x());
        EXPECT_EQ(f.bbSim->x(), f.bbCancel->x());
    });
    script.key(Qt::Key_Return);
    EXPECT_EQ(Mensagem(QStringLiteral("Teste"), 16), 7);
    EXPECT_EQ(memo.split(QLatin1Char('\n')), (QStringList{"CAIXA1", "Teste"}));
    EXPECT_EQ(FormMens, nullptr);
}

// The "\r\n" pair gives one line break, not two.
TEST_F(MensagemTest, CarriageReturnLineFeedInTheTextBreaksLines)
{
    kv::ModalScript script;
    script.result(1);
    Mensagem(QStringLiteral("um\r\ndois"), 8);
    EXPECT_EQ(script.last().text, "CAIXA1\num\ndois");
}

// RegistroExistente shows a kind 64 message. Excluir leads to a kind 16 confirmation, where Não
// turns the answer into "mrCancelar".
TEST_F(MensagemTest, RegistroExistenteAnswers)
{
    const struct {
        QStringList presses;
        const char *result;
        int messages;
    } casos[] = {
        {{"&Alterar"}, "mrAlterar", 1},
        {{"&Excluir", "&Sim"}, "mrExcluir", 2},
        {{"&Excluir", "&Não"}, "mrCancelar", 2},
        {{"&Cancelar"}, "mrCancelar", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.result);
        kv::ModalScript script;
        for (const QString &p : c.presses)
            script.press(p);
        EXPECT_EQ(RegistroExistente(), c.result);
        // The count tells whether the delete confirmation opened, so it is checked before the
        // second recorded dialog is read.
        ASSERT_EQ(int(script.shown().size()), c.messages);
        EXPECT_EQ(script.shown()[0].flags, 64);
        EXPECT_EQ(script.shown()[0].text, "CAIXA1\nRegistro já existente. O que deseja fazer?");
        if (c.messages == 2) {
            EXPECT_EQ(script.shown()[1].flags, 16);
            EXPECT_EQ(script.shown()[1].text, "CAIXA1\nTem certeza que deseja excluir?");
        }
    }
    // Esc on the first message gives "mrCancelar" without a confirmation.
    kv::ModalScript esc;
    esc.key(Qt::Key_Escape);
    EXPECT_EQ(RegistroExistente(), "mrCancelar");
}

// MensagemInforme puts "Informe um " before its text and shows it as kind 4.
TEST_F(MensagemTest, MensagemInformeWarns)
{
    kv::ModalScript script;
    script.result(1);
    MensagemInforme(QStringLiteral("CNPJ válido"));
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text, "CAIXA1\nInforme um CNPJ válido");
}

// The scripting every dialog test relies on.
TEST_F(MensagemTest, AMessageWithoutAnAnswerFailsInsteadOfWaiting)
{
    {
        kv::ModalScript script;
        // An empty script throws instead of blocking the test, and the form is released even on
        // that path.
        EXPECT_THROW(Mensagem(QStringLiteral("sem resposta"), 4), kv::ModalScriptError);
        EXPECT_EQ(FormMens, nullptr);
        // An answer naming a button the message does not show fails too.
        script.press(QStringLiteral("&Sim"));
        EXPECT_THROW(Mensagem(QStringLiteral("x"), 4), kv::ModalScriptError);
        // So does a callback written for another class of dialog.
        script.with<QPlainTextEdit>([](QPlainTextEdit &) {});
        EXPECT_THROW(Mensagem(QStringLiteral("x"), 4), kv::ModalScriptError);
        // A message left open by its answers asks for the next one.
        script.key(Qt::Key_Tab);
        // Tab only moves the focus, so the dialog stays open with no answer left and throws.
        // remaining() of zero then shows that Tab was consumed.
        EXPECT_THROW(Mensagem(QStringLiteral("x"), 16), kv::ModalScriptError);
        EXPECT_EQ(script.remaining(), 0);
    }
    // No script at all on a screen nobody sees: a failure, not a hang.
    EXPECT_THROW(Mensagem(QStringLiteral("x"), 4), kv::ModalScriptError);
}

// The newest script answers while it exists. The outer one resumes only after the inner one is
// destroyed.
TEST_F(MensagemTest, ScriptsNestAndLeftoverAnswersAreCounted)
{
    kv::ModalScript outer;
    outer.result(1).result(1);
    {
        kv::ModalScript inner;
        inner.result(6);
        EXPECT_EQ(Mensagem(QStringLiteral("interna"), 16), 6);
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    EXPECT_EQ(Mensagem(QStringLiteral("externa"), 8), 1);
    EXPECT_EQ(outer.shown().size(), 1u);
    // Only one of the outer script's two results was used; the leftover is counted rather than
    // carried into the next test.
    EXPECT_EQ(outer.remaining(), 1);
}

} // namespace
