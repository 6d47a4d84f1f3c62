// The focus entering and leaving containers: group boxes and panels get
// OnEnter and OnExit as the focus crosses their border, in order around the
// controls' own, and never for a trip to another window.

#include "platform/db/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::test::showActive;

namespace {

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
        const std::initializer_list<std::pair<TWinControl *, const char *>> nomes{
            {fora, "fora"}, {gb1, "gb1"}, {a1, "a1"}, {p1, "p1"}, {p1e, "p1e"}, {gb2, "gb2"}, {b1, "b1"}};
        for (const auto &[c, nome] : nomes) {
            c->SetName(QString::fromLatin1(nome));
            c->OnEnter = [this](TObject *s) { log << "enter " + s->objectName(); };
            c->OnExit = [this](TObject *s) { log << "exit " + s->objectName(); };
        }
        showActive(&form);
    }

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
        c->SetFocus();
        QCoreApplication::processEvents();
        log.clear();
    }
};

struct ExceptionRecorder {
    QStringList messages;
    ExceptionRecorder()
    {
        Application().OnException = [this](TObject *, const std::exception &e) {
            messages << QString::fromUtf8(e.what());
        };
    }
    ~ExceptionRecorder() { Application().OnException = nullptr; }
};

} // namespace

TEST(ContainerFocus, ContainersAreLeftInnermostFirstAndEnteredOutermostFirst)
{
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
    EXPECT_EQ(f.log, QStringList({"enter busca"}));
    dialog.hide();
    showActive(&f.form);
    f.p1e->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.log, QStringList({"enter busca"}));

    // The form still knows the focus is inside gb1 and p1.
    f.log.clear();
    f.b1->SetFocus();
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
    EXPECT_EQ(f.log, QStringList({"exit p1e", "exit p1", "exit gb1"}));
    EXPECT_TRUE(f.p1e->hasFocus());
    EXPECT_EQ(f.form.ActiveControl(), f.p1e);

    // Once it lets go, the whole way out is taken again and gb2 entered.
    f.gb1->OnExit = [&](TObject *s) { f.log << "exit " + s->objectName(); };
    f.log.clear();
    f.b1->SetFocus();
    EXPECT_EQ(f.log, QStringList({"exit p1e", "exit p1", "exit gb1", "enter gb2", "enter b1"}));
    EXPECT_TRUE(f.b1->hasFocus());
}

TEST(ContainerFocus, AnExitThatSendsTheFocusElsewhereEndsTheMoveItInterrupted)
{
    GroupedForm f;
    f.focusAndForget(f.a1);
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
