#pragma once
// Modal dialogs that tests can answer, and that never hang a headless run.
//
// Every modal dialog of the program is shown through kv::execModal instead of
// QDialog::exec. With no script installed on a screen where someone can see
// it, that is just exec(). Under a test, a kv::ModalScript installed on the
// stack answers each dialog from its queue instead of running a modal loop,
// and records what was shown:
//
//     kv::ModalScript script;
//     script.press("&Excluir").press("&Não");      // two dialogs, in order
//     EXPECT_EQ(RegistroExistente(), "mrCancelar");
//     ASSERT_EQ(script.shown().size(), 2u);
//     EXPECT_EQ(script.shown()[1].caption, "Mensagem de Confirmação");
//     EXPECT_EQ(script.shown()[1].focused, "&Não");
//     EXPECT_EQ(script.remaining(), 0);
//
// The answers, each taken by the next dialog shown (nested dialogs, such as a
// message raised by a dialog's own OK handler, take theirs in the order they
// appear):
//   result(r)   ends the dialog with done(r), as a button with that result would;
//   press(c)    clicks the visible, enabled button captioned c ("&Sim" or "Sim");
//               no such button is a failure;
//   key(k)      sends a key press and release to the widget that has the focus
//               in the dialog (the dialog itself when none), so the dialog's own
//               key rules decide, e.g. key(Qt::Key_Return) for "Enter at once";
//   call(fn)    hands the live dialog to fn, which may inspect it, fill its
//               fields, click or call done(); with<TDialog>(fn) casts it first
//               and fails when the dialog is of another class.
// A dialog still open after an answer takes the next answer too (for example
// key(Qt::Key_Tab) then key(Qt::Key_Return)). A dialog that finds no answer left
// raises kv::ModalScriptError, naming the dialog and its text, instead of
// waiting; the dialog is closed first.
//
// When no script is installed and the platform cannot show windows (the
// "offscreen" or "minimal" platform, or KV_NONINTERACTIVE=1), exec() would block
// for good, so execModal does not call it: by default it raises
// kv::ModalScriptError (a test that forgot its script fails at once); a
// program run without a display chooses setUnattended(Unattended::Print) and
// the dialog is written to stderr and answered with its unattended result.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

class QDialog;

namespace kv {

// A dialog shown under a script, as the test reads it back.
struct ShownDialog {
    QString dialogClass;  // class of the dialog ("TFormMens")
    int flags = 0;        // the message box's kind bits; 0 for other dialogs
    QString caption;      // window title when shown
    QString text;         // the message box's memo text (lines joined by "\n"); what other dialogs pass
    QStringList buttons;  // captions of the visible buttons, left to right, with their "&"
    QString focused;      // caption of the button (or object name of the widget) with the focus when shown
    int result = 0;       // what execModal returned
};

class ModalScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One scripted answer; see the top of this file.
class ModalAnswer {
public:
    enum class Kind { Result, Press, Key, Call };

    static ModalAnswer result(int modalResult);
    static ModalAnswer press(const QString &caption);
    static ModalAnswer key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static ModalAnswer call(std::function<void(QDialog &)> fn);
    template <class TDialog>
    static ModalAnswer with(std::function<void(TDialog &)> fn)
    {
        return call([fn = std::move(fn)](QDialog &dlg) {
            auto *typed = dynamic_cast<TDialog *>(&dlg);
            if (!typed)
                throw ModalScriptError("scripted answer expected another kind of dialog than "
                                       + describe(dlg));
            fn(*typed);
        });
    }

    Kind kind() const { return m_kind; }
    // Applies the answer to a shown dialog.
    void apply(QDialog &dlg) const;
    // "TFormMens 'Mensagem de Advertência': <text>", for failure messages.
    static std::string describe(const QDialog &dlg, const QString &text = {});

private:
    Kind m_kind = Kind::Result;
    int m_value = 0;
    Qt::KeyboardModifiers m_modifiers;
    QString m_caption;
    std::function<void(QDialog &)> m_fn;
};

// A queue of answers installed for its lifetime; scripts nest, the newest
// answers. Not copyable; user-interface thread only.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    ModalScript &answer(ModalAnswer a);
    ModalScript &result(int modalResult) { return answer(ModalAnswer::result(modalResult)); }
    ModalScript &press(const QString &caption) { return answer(ModalAnswer::press(caption)); }
    ModalScript &key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) { return answer(ModalAnswer::key(qtKey, m)); }
    ModalScript &call(std::function<void(QDialog &)> fn) { return answer(ModalAnswer::call(std::move(fn))); }
    template <class TDialog>
    ModalScript &with(std::function<void(TDialog &)> fn) { return answer(ModalAnswer::with<TDialog>(std::move(fn))); }

    // Every dialog shown under this script, in the order they were shown.
    const std::vector<ShownDialog> &shown() const { return m_shown; }
    // The last one; raises ModalScriptError when none was shown.
    const ShownDialog &last() const;
    // Answers not used yet.
    int remaining() const { return int(m_answers.size()); }

    // The innermost installed script, or null.
    static ModalScript *current();

private:
    friend int execModal(QDialog &, ShownDialog, int);
    int run(QDialog &dlg, ShownDialog info);

    std::deque<ModalAnswer> m_answers;
    std::vector<ShownDialog> m_shown;
    ModalScript *m_previous = nullptr;
};

enum class Unattended { Fail, Print };
// What execModal does with no script and no screen; Fail until changed.
void setUnattended(Unattended mode);
// Whether dialogs can be seen: a real platform and KV_NONINTERACTIVE unset.
bool canShowDialogs();

// Shows the dialog modally and returns its result, or answers it from the
// installed script. `info` carries what the caller knows of the dialog (flags,
// text); the rest is read from the dialog once it is shown. `unattendedResult`
// answers it when it is printed instead of shown.
int execModal(QDialog &dlg, ShownDialog info = {}, int unattendedResult = 0);

} // namespace kv
