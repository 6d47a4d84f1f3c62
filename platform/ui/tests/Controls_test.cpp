/*
 * Exercises the control layer with gtest. It covers key routing through key preview and a
 * control's own handlers, the order of enter and exit events for controls and the containers
 * around them, and exceptions raised by those handlers. It also covers colour and mask
 * conversions, form closing and modal results, docking, and grouped speed buttons. Fixtures build
 * small shown forms whose handlers append to a log; each test compares that log with the expected
 * sequence. Keys come from the shared type and key helpers, clicks from clickWithFocus, and
 * handler exceptions reach ExceptionRecorder through the application's OnException hook.
 * processEvents calls let queued focus events settle before the log is read.
 */
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using kv::test::key;
using kv::test::showActive;
using kv::test::type;

namespace {

// A form with two edits, the first focused.
struct TwoEdits {
    TForm form;
    TEdit *edit1 = new TEdit(&form);
    TEdit *edit2 = new TEdit(&form);
    QStringList log;

    // Shows the form and lets pending events run, so edit1 really holds the focus before a test
    // types.
    TwoEdits()
    {
        edit1->SetName("edit1");
        edit2->SetName("edit2");
        edit1->SetBounds(10, 10, 100, 20);
        edit2->SetBounds(10, 40, 100, 20);
        showActive(&form);
        edit1->SetFocus();
        QCoreApplication::processEvents();
    }
};

// An edit outside any group; group box gb1 with an edit and a panel holding
// another; group box gb2 with one edit. Every control and container logs its
// enters and exits by name.
struct GroupedForm {
    TForm form;
    TEdit *fora = new TEdit(&form);
    TGroupBox *gb1 = new TGroupBox(&form, "Um");
    TEdit *a1 = new TEdit(gb1);
    TPanel *p1 = new TPanel(gb1);
    TEdit *p1e = new TEdit(p1);
    TGroupBox *gb2 = new TGroupBox(&form, "Dois");
    TEdit *b1 = new TEdit(gb2);
    QStringList log;

    GroupedForm()
    {
        form.SetBounds(0, 0, 400, 300);
        fora->SetBounds(10, 10, 100, 20);
        gb1->SetBounds(10, 40, 300, 110);
        a1->SetBounds(10, 20, 100, 20);
        p1->SetBounds(10, 50, 200, 50);
        p1e->SetBounds(10, 10, 100, 20);
        gb2->SetBounds(10, 160, 300, 60);
        b1->SetBounds(10, 20, 100, 20);
        // The names are set after construction; the handlers below read objectName when they run,
        // so the log carries these names.
        const std::initializer_list<std::pair<TWinControl *, const char *>> nomes{
            {fora, "fora"}, {gb1, "gb1"}, {a1, "a1"}, {p1, "p1"}, {p1e, "p1e"}, {gb2, "gb2"}, {b1, "b1"}};
        for (const auto &[c, nome] : nomes) {
            c->SetName(QString::fromLatin1(nome));
            // Every control and both kinds of container share the same logging handlers, so one
            // list records the whole path of a move.
            c->OnEnter = [this](TObject *s) { log << "enter " + s->objectName(); };
            c->OnExit = [this](TObject *s) { log << "exit " + s->objectName(); };
        }
        showActive(&form);
    }

    // Finds only the four edits; the containers are reached through their members.
    TEdit *edit(const QString &nome) const
    {
        for (TEdit *e : {fora, a1, p1e, b1})
            if (e->Name() == nome)
                return e;
        return nullptr;
    }

    // Puts the focus on a control, as a click or Tab would, and forgets what
    // that logged.
    void focusAndForget(TWinControl *c)
    {
        // processEvents lets the enter events of this focus land before the log is cleared, so
        // only the move under test is recorded.
        c->SetFocus();
        QCoreApplication::processEvents();
        log.clear();
    }
};

struct ExceptionRecorder {
    QStringList messages;
    ExceptionRecorder()
    {
        // The lambda captures this, so the destructor must clear the hook before the recorder goes
        // away.
        Application().OnException = [this](TObject *, const std::exception &e) {
            messages << QString::fromUtf8(e.what());
        };
    }
    ~ExceptionRecorder() { Application().OnException = nullptr; }
};

// A press and release of the left button in the middle of the widget, the
// focus given first as the application gives it on a real press (a press a
// test sends does not move it).
void clickWithFocus(QWidget *w)
{
    // Sending a mouse press does not move the focus, so the focus is given first, with the mouse
    // reason a real press would carry.
    w->setFocus(Qt::MouseFocusReason);
    const QPointF point(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press reports the left button as held; the release reports no button held.
        QMouseEvent event(type, point, w->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    QCoreApplication::processEvents();
}

} // namespace

// With key preview, the form's OnKeyDown and OnKeyPress run before the control's. A character
// changed by the form is what the control receives, and a character blanked by the control is not
// inserted. Example: "a" becomes "A" in the form and is inserted; "x" becomes "X" and the edit
// blanks it, so the text stays "A". The key codes are 65 and 88 because key-down reports the key,
// not the case of the typed character.
TEST(ControlEvents, KeyPreviewRunsTheFormsHandlersFirstAndTheControlGetsWhatIsLeft)
{
    TwoEdits f;
    f.form.SetKeyPreview(true);
    f.form.OnKeyDown = [&](TObject *, quint16 &k, TShiftState) { f.log << QString("form down %1").arg(k); };
    f.edit1->OnKeyDown = [&](TObject *, quint16 &k, TShiftState) { f.log << QString("edit down %1").arg(k); };
    f.form.OnKeyPress = [&](TObject *sender, QChar &c) {
        EXPECT_EQ(sender, &f.form);
        f.log << QString("form press ") + c;
        c = c.toUpper();
    };
    f.edit1->OnKeyPress = [&](TObject *sender, QChar &c) {
        EXPECT_EQ(sender, f.edit1);
        f.log << QString("edit press ") + c;
        if (c == QLatin1Char('X'))
            c = QChar();
    };

    type("ax");

    EXPECT_EQ(f.edit1->Text(), "A");
    EXPECT_EQ(f.log, QStringList({"form down 65", "edit down 65", "form press a", "edit press A",
                                  "form down 88", "edit down 88", "form press x", "edit press X"}));

    // Without key preview the form hears nothing of keys meant for a control.
    f.log.clear();
    f.form.SetKeyPreview(false);
    type("b");
    EXPECT_EQ(f.log, QStringList({"edit down 66", "edit press b"}));
    EXPECT_EQ(f.edit1->Text(), "Ab");
}

TEST(ControlEvents, AKeyTakenInKeyDownIsNotProcessedButItsCharacterStillArrives)
{
    TwoEdits f;
    f.edit1->SetText("abc");
    f.edit1->setCursorPosition(0);
    // Zeroing the key in OnKeyDown stops the edit's own handling of non-character keys such as
    // Delete.
    f.edit1->OnKeyDown = [](TObject *, quint16 &k, TShiftState) { k = 0; };

    key(Qt::Key_Delete);
    EXPECT_EQ(f.edit1->Text(), "abc");
    // Characters, Backspace among them, are what OnKeyPress decides on.
    type("d");
    // The typed "d" still arrives, so the text goes "abc" → "dabc" with the cursor at 0. The
    // Backspace character, also delivered, takes it back to "abc".
    key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(f.edit1->Text(), "abc");
}

TEST(ControlEvents, MovingTheFocusLeavesOneControlBeforeEnteringTheNext)
{
    TwoEdits f;
    auto *combo = new TComboBox(&f.form);
    combo->SetBounds(10, 70, 100, 20);
    combo->show();
    for (TWinControl *c : std::initializer_list<TWinControl *>{f.edit1, f.edit2, combo}) {
        c->OnEnter = [&f](TObject *s) { f.log << "enter " + s->objectName(); };
        c->OnExit = [&f](TObject *s) { f.log << "exit " + s->objectName(); };
    }
    // Named after the handlers are set; they read the name only when they fire.
    combo->SetName("combo");

    f.edit2->SetFocus();
    // The edit inside the combo box is the combo box for its screen.
    combo->lineEdit()->setFocus();
    combo->SetFocus();

    EXPECT_EQ(f.log, QStringList({"exit edit1", "enter edit2", "exit edit2", "enter combo"}));
    EXPECT_EQ(f.form.ActiveControl(), combo);
}

TEST(ControlEvents, AnEditEnteredByKeyOrProgramHasItsTextSelectedAndCtrlAAlwaysSelects)
{
    TwoEdits f;
    f.edit2->SetText("100");
    // Entered by Tab, and by a screen's SetFocus: typing replaces the value.
    for (const bool porTab : {true, false}) {
        f.edit1->SetFocus();
        f.edit2->SetText("100");
        if (porTab)
            key(Qt::Key_Tab, Qt::NoModifier, "\t");
        else
            f.edit2->SetFocus();
        ASSERT_TRUE(f.edit2->hasFocus());
        EXPECT_EQ(f.edit2->selectedText(), "100") << porTab;
        type("250");
        EXPECT_EQ(f.edit2->Text(), "250") << porTab;
    }
    // A click leaves the cursor where it falls.
    f.edit1->setFocus(Qt::MouseFocusReason);
    // A mouse focus reason leaves the caret alone and selects nothing.
    f.edit2->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(f.edit2->hasSelectedText());

    // A digits-only key filter refuses letters and control characters alike,
    // yet Ctrl+A still selects.
    f.edit2->OnKeyPress = [](TObject *, QChar &c) {
        // The filter refuses everything but digits and Backspace (character 8), so Ctrl+A's
        // control character 1 is blanked as well.
        if (!c.isDigit() && c != QChar(8))
            c = QChar();
    };
    f.edit2->setCursorPosition(1);
    // Selecting all must not depend on that character getting through OnKeyPress, since the filter
    // blanks it.
    key(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(f.edit2->selectedText(), "250");
    // "7" replaces the selected "250"; the "x" is refused, leaving "7".
    type("7x");
    EXPECT_EQ(f.edit2->Text(), "7");
}

TEST(ControlEvents, AControlWhoseExitRaisesKeepsTheFocus)
{
    TwoEdits f;
    ExceptionRecorder errors;
    bool entered = false;
    f.edit1->OnExit = [](TObject *) { throw Exception("Código inválido"); };
    f.edit2->OnEnter = [&](TObject *) { entered = true; };

    // The raise in edit1's OnExit reaches the application handler. The focus stays on edit1, and
    // edit2's OnEnter never runs.
    f.edit2->SetFocus();

    EXPECT_EQ(errors.messages, QStringList({"Código inválido"}));
    EXPECT_TRUE(f.edit1->hasFocus());
    EXPECT_FALSE(entered);
}

TEST(ControlEvents, AButtonPressedWhileTheFieldLeftRefusesClicksNothing)
{
    // The press gives the focus to the button first: the field's exit check
    // raised and the field kept the focus, yet the release clicked the
    // button, whose action ran over the refused text. Mended, the action
    // runs once the field lets the focus go. Both kinds of focusable
    // button: a dialog's OK and a bitmap button.
    for (const bool bitmap : {false, true}) {
        SCOPED_TRACE(bitmap ? "bitmap button" : "button");
        TwoEdits f;
        ExceptionRecorder errors;
        TButton *ok = bitmap ? new TBitBtn(&f.form, QStringLiteral("OK")) : new TButton(&f.form, QStringLiteral("OK"));
        ok->SetBounds(10, 70, 60, 24);
        ok->show();
        int clicks = 0;
        ok->OnClick = [&](TObject *) { ++clicks; };
        bool recusa = true;
        f.edit1->OnExit = [&](TObject *) {
            if (recusa)
                throw Exception("Valor inválido");
        };
        // Text that the exit check refuses while recusa is true.
        type("12a");

        clickWithFocus(ok);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(f.edit1->hasFocus());
        EXPECT_EQ(errors.messages, QStringList({"Valor inválido"}));

        // With the exit check passing, the same click both moves the focus and clicks once.
        recusa = false;
        clickWithFocus(ok);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(ok->hasFocus());
    }
}

TEST(ControlEvents, AButtonsAcceleratorLeavesTheFieldFirstAndClicksNothingWhileItRefuses)
{
    // Alt + the underlined letter clicked the button without leaving the
    // field being typed: its exit check never ran, and the action read the
    // text as typed. Now the field is left first; a refusal keeps the focus
    // and clicks nothing.
    for (const bool bitmap : {false, true}) {
        SCOPED_TRACE(bitmap ? "bitmap button" : "button");
        TwoEdits f;
        ExceptionRecorder errors;
        TButton *gravar = bitmap ? new TBitBtn(&f.form, QStringLiteral("&Gravar"))
                                 : new TButton(&f.form, QStringLiteral("&Gravar"));
        gravar->SetBounds(10, 70, 60, 24);
        gravar->show();
        bool recusa = true;
        f.edit1->OnExit = [&](TObject *) {
            if (recusa)
                throw Exception("Valor inválido");
            f.edit1->SetText(f.edit1->Text().trimmed());
            f.log << "exit";
        };
        gravar->OnClick = [&](TObject *) { f.log << "click " + f.edit1->Text(); };
        // The leading space shows the order of events: the exit handler trims it before the click
        // reads the text.
        type(" 12a");

        // Alt+G is the accelerator of the "&Gravar" caption. It is sent to whichever widget holds
        // the focus, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.log.isEmpty()) << f.log.join(", ").toStdString();
        EXPECT_TRUE(f.edit1->hasFocus());
        EXPECT_EQ(errors.messages, QStringList({"Valor inválido"}));

        recusa = false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QCoreApplication::processEvents();
        // The exit ran before the click, so the click saw "12a" and not " 12a".
        EXPECT_EQ(f.log, QStringList({"exit", "click 12a"}));
    }
}

TEST(ControlEvents, AnExceptionInAKeyHandlerReachesTheApplicationHandlerAndTheSilentAbortNothing)
{
    TwoEdits f;
    ExceptionRecorder errors;
    f.edit1->OnKeyPress = [](TObject *, QChar &c) {
        // Abort raises the silent EAbort, which never reaches OnException. Only the Exception for
        // "b" is recorded, and neither character is inserted.
        if (c == QLatin1Char('a'))
            Abort();
        throw Exception("Tecla recusada");
    };

    type("ab");

    EXPECT_EQ(errors.messages, QStringList({"Tecla recusada"}));
    EXPECT_EQ(f.edit1->Text(), "");
}

TEST(ContainerFocus, ContainersAreLeftInnermostFirstAndEnteredOutermostFirst)
{
    // Each row gives the edit holding the focus, the edit that takes it, and the log expected.
    // Containers shared by both edits stay silent. The others are left innermost first and entered
    // outermost first.
    const struct {
        const char *from, *to;
        QStringList expected;
    } moves[] = {
        {"fora", "a1", {"exit fora", "enter gb1", "enter a1"}},
        {"a1", "fora", {"exit a1", "exit gb1", "enter fora"}},
        // Within one group box its own handlers stay quiet.
        {"a1", "p1e", {"exit a1", "enter p1", "enter p1e"}},
        {"p1e", "a1", {"exit p1e", "exit p1", "enter a1"}},
        {"p1e", "b1", {"exit p1e", "exit p1", "exit gb1", "enter gb2", "enter b1"}},
        {"b1", "p1e", {"exit b1", "exit gb2", "enter gb1", "enter p1", "enter p1e"}},
        {"p1e", "fora", {"exit p1e", "exit p1", "exit gb1", "enter fora"}},
    };
    // A fresh form for each row, so no row's focus or log carries into the next.
    for (const auto &m : moves) {
        SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
        GroupedForm f;
        f.focusAndForget(f.edit(QString::fromLatin1(m.from)));
        f.edit(QString::fromLatin1(m.to))->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.log, m.expected);
        EXPECT_EQ(f.form.ActiveControl(), f.edit(QString::fromLatin1(m.to)));
    }
}

// With no earlier focus, every container around the edit is entered, outermost first, then the
// edit itself.
TEST(ContainerFocus, TheFirstFocusOfTheFormEntersEveryContainerAroundIt)
{
    TForm form;
    auto *gb = new TGroupBox(&form);
    auto *p = new TPanel(gb);
    auto *e = new TEdit(p);
    QStringList log;
    for (TWinControl *c : std::initializer_list<TWinControl *>{gb, p, e})
        c->OnEnter = [&log, c](TObject *) { log << c->Widget()->metaObject()->className(); };
    showActive(&form);
    e->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList({"TGroupBox", "TPanel", "TEdit"}));
}

TEST(ContainerFocus, AnotherWindowTakingTheFocusLeavesNothingAndComingBackEntersNothing)
{
    GroupedForm f;
    f.focusAndForget(f.p1e);
    TForm dialog;
    auto *busca = new TEdit(&dialog);
    busca->OnEnter = [&](TObject *) { f.log << "enter busca"; };
    showActive(&dialog);
    busca->SetFocus();
    QCoreApplication::processEvents();
    // Focus moving to another window fires no exits on the first form.
    EXPECT_EQ(f.log, QStringList({"enter busca"}));
    dialog.hide();
    showActive(&f.form);
    // Coming back to the same control fires no enters either.
    f.p1e->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.log, QStringList({"enter busca"}));

    // The form still knows the focus is inside gb1 and p1.
    f.log.clear();
    f.b1->SetFocus();
    // The way out still starts from p1e, so the form kept its record of being inside gb1 and p1.
    EXPECT_EQ(f.log, QStringList({"exit p1e", "exit p1", "exit gb1", "enter gb2", "enter b1"}));
}

TEST(ContainerFocus, AContainerWhoseExitRaisesKeepsTheFocusWhereItWas)
{
    GroupedForm f;
    ExceptionRecorder errors;
    f.focusAndForget(f.p1e);
    f.gb1->OnExit = [&](TObject *) {
        f.log << "exit gb1";
        throw Exception("Grupo incompleto");
    };

    f.b1->SetFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(errors.messages, QStringList({"Grupo incompleto"}));
    // The exits already made stay in the log; the raise in gb1 stops the move before gb2 or b1 is
    // entered.
    EXPECT_EQ(f.log, QStringList({"exit p1e", "exit p1", "exit gb1"}));
    EXPECT_TRUE(f.p1e->hasFocus());
    EXPECT_EQ(f.form.ActiveControl(), f.p1e);

    // Once it lets go, the whole way out is taken again and gb2 entered.
    f.gb1->OnExit = [&](TObject *s) { f.log << "exit " + s->objectName(); };
    f.log.clear();
    f.b1->SetFocus();
    // The retry starts again from p1e, so p1e and p1 are left a second time.
    EXPECT_EQ(f.log, QStringList({"exit p1e", "exit p1", "exit gb1", "enter gb2", "enter b1"}));
    EXPECT_TRUE(f.b1->hasFocus());
}

TEST(ContainerFocus, AnExitThatSendsTheFocusElsewhereEndsTheMoveItInterrupted)
{
    GroupedForm f;
    f.focusAndForget(f.a1);
    // SetFocus called from inside the exit handler takes over the move. b1's move is dropped, and
    // only fora's enter follows, with no second "exit gb1".
    f.gb1->OnExit = [&](TObject *) {
        f.log << "exit gb1";
        f.fora->SetFocus();
    };

    f.b1->SetFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(f.log, QStringList({"exit a1", "exit gb1", "enter fora"}));
    EXPECT_TRUE(f.fora->hasFocus());
    EXPECT_EQ(f.form.ActiveControl(), f.fora);
}

TEST(Colours, LiteralsOfTheOriginalPlatformAreBlueGreenRed)
{
    const struct {
        TColor color;
        QColor expected;
    } cases[] = {
        {0xC08000, QColor(0, 128, 192)}, {clRed, QColor(255, 0, 0)},     {clNavy, QColor(0, 0, 128)},
        {clMaroon, QColor(128, 0, 0)},   {clWhite, QColor(255, 255, 255)}, {clBtnFace, QColor(240, 240, 240)},
        {clInfoBk, QColor(255, 255, 225)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kv::toQColor(c.color), c.expected) << std::hex << c.color;
        // The reverse conversion is checked only for literals without the clSystemColor bits set;
        // the system colours are checked one way.
        if ((c.color & clSystemColor) != clSystemColor) {
            EXPECT_EQ(kv::fromQColor(c.expected), c.color);
        }
    }
}

TEST(Controls, ColourAndFontPaintTheWidget)
{
    TEdit edit;
    // The same 0xC08000 literal must come out as the Base colour of the palette, so the edit's
    // background follows the same byte order.
    edit.SetColor(0xC08000);
    edit.Font()->SetColor(clWhite);
    edit.Font()->SetStyle(fsBold);

    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 128, 192));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_TRUE(edit.font().bold());

    // Style 0 clears bold again, so SetStyle replaces the whole style set rather than adding to
    // it.
    edit.Font()->SetStyle(0);
    EXPECT_FALSE(edit.font().bold());
}

TEST(TMaskEdit, MasksOfTheOriginalNotationBecomeQtMasks)
{
    const struct {
        const char *mask;
        const char *qt;
    } cases[] = {
        {"999.999.999-99;0;_", "000.000.000-00;_"}, {"!99/99/9999;1;_", "00/00/0000;_"},
        {"00000-000;0;_", "99999-999;_"},           {"\\A-LL0;1; ", "\\A-AA9; "},
        {">LLL", ">AAA;_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::qtInputMask(c.mask), c.qt) << c.mask;
}

TEST(TMaskEdit, TextKeepsOrDropsTheLiteralsAsTheMaskSays)
{
    TMaskEdit cpf;
    // The middle field 0 makes Text drop the literals while EditText shows them.
    cpf.SetEditMask("999.999.999-99;0;_");
    cpf.SetText("12345678901");
    EXPECT_EQ(cpf.EditText(), "123.456.789-01");
    EXPECT_EQ(cpf.Text(), "12345678901");

    TMaskEdit date;
    // Field 1 keeps the literals in Text.
    date.SetEditMask("!99/99/9999;1;_");
    date.SetText("01022024");
    EXPECT_EQ(date.Text(), "01/02/2024");
}

TEST(TForm, CloseDoesWhatOnCloseAsks)
{
    auto *form = new TForm;
    QPointer<TForm> alive(form);
    TCloseAction answer = caNone;
    // The action arrives as caHide each time; the handler's answer then decides what Close does.
    form->OnClose = [&](TObject *, TCloseAction &action) {
        EXPECT_EQ(action, caHide);
        action = answer;
    };
    form->Show();

    // caNone keeps the form shown.
    form->Close();
    EXPECT_TRUE(form->isVisible());

    answer = caHide;
    form->Close();
    EXPECT_FALSE(form->isVisible());

    form->Show();
    form->OnClose = [](TObject *, TCloseAction &) { Abort(); };
    // An Abort raised in OnClose comes out of Close as EAbort, and the form stays shown.
    EXPECT_THROW(form->Close(), EAbort);
    EXPECT_TRUE(form->isVisible());

    bool destroyed = false;
    form->OnDestroy = [&](TObject *) { destroyed = true; };
    form->OnClose = [](TObject *, TCloseAction &action) { action = caFree; };
    // caFree runs OnDestroy at once, but the object itself goes only when deferred deletions are
    // processed, as QPointer shows.
    form->Close();
    EXPECT_TRUE(destroyed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(TForm, AModalFormEndsWithTheModalResultOfItsButtonOrCancelOnClose)
{
    TForm form;
    auto *ok = new TButton(&form, "OK");
    ok->SetModalResult(mrOk);
    int closes = 0;
    form.OnClose = [&](TObject *, TCloseAction &) { ++closes; };

    {
        // The script acts on the modal form once it is shown: here it presses the button captioned
        // "OK", whose ModalResult ends ShowModal.
        kv::ModalScript script;
        script.press("OK");
        EXPECT_EQ(form.ShowModal(), mrOk);
    }
    {
        kv::ModalScript script;
        // Closing with no button gives mrCancel. OnClose runs on both paths, hence the count of 2.
        script.with<TForm>([](TForm &f) { f.Close(); });
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(form.isVisible());
}

TEST(Align, DockedControlsShareTheirParentInOrder)
{
    TForm form;
    form.resize(400, 300);
    auto *client = new TPanel(&form);
    client->SetAlign(alClient);
    auto *top = new TPanel(&form);
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto *bottom = new TPanel(&form);
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    auto *left = new TPanel(&form);
    left->SetWidth(50);
    left->SetAlign(alLeft);
    form.show();
    QCoreApplication::processEvents();

    // Docking follows the order the panels were aligned in. Top takes rows 0–29 and bottom rows
    // 280–299. Left is 50 wide in the 250 rows between them, and client fills the remaining 350 by
    // 250.
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 30, 50, 250));
    EXPECT_EQ(client->geometry(), QRect(50, 30, 350, 250));

    // A hidden docked control leaves its room to the others.
    top->SetVisible(false);
    QCoreApplication::processEvents();
    // With top hidden, client grows to start at row 0 and take 280 rows.
    EXPECT_EQ(client->geometry(), QRect(50, 0, 350, 280));
}

TEST(TSpeedButton, AGroupKeepsOneButtonDown)
{
    TPanel panel;
    TSpeedButton a(&panel, "A"), b(&panel, "B");
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    int clicks = 0;
    b.OnClick = [&](TObject *) { ++clicks; };

    a.SetDown(true);
    // Clicking b puts it down and releases a, since both share group index 1.
    b.click();
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    b.click();  // clicking the button that is down leaves it down
    EXPECT_TRUE(b.Down());
    // Both clicks fire OnClick, including the one on the button that was already down.
    EXPECT_EQ(clicks, 2);
}
