/*
 * Lets every modal dialog be answered without a blocking loop when needed: execModal hands the
 * dialog to the innermost installed ModalScript, to a real exec() when a screen can show it, or
 * else throws or prints to stderr, depending on the unattended mode. ModalScript::run shows the
 * dialog without a modal loop and records a ShownDialog. It then takes queued ModalAnswer objects
 * front first, applying each to the dialog until the dialog emits finished. Scripts chain through
 * the global installed pointer and each one's m_previous, so they must be destroyed in the reverse
 * order of construction.
 */
#include "platform/ui/ModalScript.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace kv {

namespace modalscript {

// The innermost script, or null; only the ModalScript constructor and destructor change it.
ModalScript *installed = nullptr;
Unattended unattended = Unattended::Fail;

QString withoutMnemonic(QString caption)
{
    // "&&" is a literal ampersand; a single "&" marks the mnemonic.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Push and tool buttons the user could click now, left to right (top to
// bottom within one column).
QList<QAbstractButton *> visibleButtons(const QDialog &dlg)
{
    QList<QAbstractButton *> buttons;
    // Only push and tool buttons count, so check boxes and radio buttons are never listed or
    // pressed.
    for (QAbstractButton *b : dlg.findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        if (b->isVisibleTo(&dlg))
            buttons << b;
    }
    // The sort is stable, so buttons at the same position keep the order findChildren gave them;
    // OK at (10,50) sorts before Cancel at (90,50).
    std::stable_sort(buttons.begin(), buttons.end(), [&dlg](QAbstractButton *a, QAbstractButton *b) {
        const QPoint pa = a->mapTo(&dlg, QPoint(0, 0)), pb = b->mapTo(&dlg, QPoint(0, 0));
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return buttons;
}

QString keyText(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        break;
    }
    // Only printable ASCII without Ctrl or Alt gets text. Letter key codes are the upper-case
    // codes, so Qt::Key_A (0x41) gives "a" unless Shift is held.
    if (key >= 0x20 && key <= 0x7e && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c(key);
        return (modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c.toLower());
    }
    return {};
}

} // namespace modalscript

ModalAnswer ModalAnswer::result(int modalResult)
{
    ModalAnswer a;
    a.m_kind = Kind::Result;
    a.m_value = modalResult;
    return a;
}

ModalAnswer ModalAnswer::press(const QString &caption)
{
    ModalAnswer a;
    a.m_kind = Kind::Press;
    a.m_caption = caption;
    return a;
}

ModalAnswer ModalAnswer::key(int qtKey, Qt::KeyboardModifiers modifiers)
{
    ModalAnswer a;
    a.m_kind = Kind::Key;
    a.m_value = qtKey;
    a.m_modifiers = modifiers;
    return a;
}

ModalAnswer ModalAnswer::call(std::function<void(QDialog &)> fn)
{
    ModalAnswer a;
    a.m_kind = Kind::Call;
    a.m_fn = std::move(fn);
    return a;
}

std::string ModalAnswer::describe(const QDialog &dlg, const QString &text)
{
    QString s = QString::fromLatin1(dlg.metaObject()->className()) + QStringLiteral(" '")
        + dlg.windowTitle() + QLatin1Char('\'');
    if (!text.isEmpty())
        s += QStringLiteral(": ") + text;
    return s.toStdString();
}

void ModalAnswer::apply(QDialog &dlg) const
{
    switch (m_kind) {
    case Kind::Result:
        dlg.done(m_value);
        return;
    case Kind::Press: {
        const QString wanted = modalscript::withoutMnemonic(m_caption);
        QStringList seen;
        // Disabled buttons whose caption matches are passed over, and their captions are still
        // listed in the error.
        for (QAbstractButton *b : modalscript::visibleButtons(dlg)) {
            if (b->isEnabled() && modalscript::withoutMnemonic(b->text()) == wanted) {
                b->click();
                return;
            }
            seen << b->text();
        }
        throw ModalScriptError("scripted press of \"" + m_caption.toStdString()
                               + "\" found no such enabled button on " + describe(dlg)
                               + " (buttons: " + seen.join(QStringLiteral(", ")).toStdString() + ")");
    }
    case Kind::Key: {
        // The press may close the dialog, for example Return on a default action. The release is
        // sent only if the dialog is still visible, and the focus is read again because the press
        // may have moved it, as Tab does.
        QWidget *target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
        const QString text = modalscript::keyText(m_value, m_modifiers);
        QKeyEvent press(QEvent::KeyPress, m_value, m_modifiers, text);
        QCoreApplication::sendEvent(target, &press);
        if (dlg.isVisible()) {
            QKeyEvent release(QEvent::KeyRelease, m_value, m_modifiers, text);
            QCoreApplication::sendEvent(dlg.focusWidget() ? dlg.focusWidget() : &dlg, &release);
        }
        return;
    }
    case Kind::Call:
        m_fn(dlg);
        return;
    }
}

ModalScript::ModalScript()
    : m_previous(modalscript::installed)
{
    modalscript::installed = this;
}

ModalScript::~ModalScript()
{
    modalscript::installed = m_previous;
}

ModalScript *ModalScript::current()
{
    return modalscript::installed;
}

ModalScript &ModalScript::answer(ModalAnswer a)
{
    m_answers.push_back(std::move(a));
    return *this;
}

const ShownDialog &ModalScript::last() const
{
    if (m_shown.empty())
        throw ModalScriptError("no dialog was shown under the script");
    return m_shown.back();
}

int ModalScript::run(QDialog &dlg, ShownDialog info)
{
    bool finished = false;
    int result = 0;
    // The lambda writes to local variables by reference, so the connection is cut on both the
    // normal and the exception path; a later finished signal would otherwise write into a dead
    // stack frame.
    const auto connection = QObject::connect(&dlg, &QDialog::finished, [&](int r) {
        finished = true;
        result = r;
    });
    // Shown without a modal loop, so that the dialog's own show handling
    // (focus, scroll bars) runs as it would for the user.
    dlg.show();

    // These values are read after show(), so the focus reflects the dialog's own show handling.
    info.dialogClass = QString::fromLatin1(dlg.metaObject()->className());
    info.caption = dlg.windowTitle();
    for (QAbstractButton *b : modalscript::visibleButtons(dlg))
        info.buttons << b->text();
    if (QWidget *fw = dlg.focusWidget()) {
        if (auto *b = qobject_cast<QAbstractButton *>(fw))
            info.focused = b->text();
        else
            info.focused = fw->objectName().isEmpty() ? QString::fromLatin1(fw->metaObject()->className())
                                                      : fw->objectName();
    }
    // An index is kept instead of a reference: a nested dialog shown while an answer is applied
    // pushes onto m_shown and may reallocate it. The text is copied before info is moved.
    const std::size_t index = m_shown.size();
    const QString text = info.text;
    m_shown.push_back(std::move(info));

    try {
        while (!finished) {
            if (m_answers.empty())
                throw ModalScriptError("no scripted answer left for " + ModalAnswer::describe(dlg, text));
            // The answer is removed before it is applied, so a nested dialog opened inside apply
            // takes the next answer in the queue.
            const ModalAnswer a = std::move(m_answers.front());
            m_answers.pop_front();
            a.apply(dlg);
        }
    } catch (...) {
        QObject::disconnect(connection);
        dlg.hide();
        throw;
    }
    QObject::disconnect(connection);
    dlg.hide();
    m_shown[index].result = result;
    return result;
}

void setUnattended(Unattended mode)
{
    modalscript::unattended = mode;
}

bool canShowDialogs()
{
    const QByteArray flag = qgetenv("KV_NONINTERACTIVE");
    // Any non-empty value other than "0" counts as set.
    if (!flag.isEmpty() && flag != "0")
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int execModal(QDialog &dlg, ShownDialog info, int unattendedResult)
{
    if (ModalScript *script = ModalScript::current())
        return script->run(dlg, std::move(info));
    if (canShowDialogs())
        return dlg.exec();
    // With no script and no screen, the default Fail mode throws so a test that forgot its script
    // fails at once; Print goes on below.
    if (modalscript::unattended == Unattended::Fail)
        throw ModalScriptError("modal dialog with no scripted answer and no screen: "
                               + ModalAnswer::describe(dlg, info.text));
    const QString text = info.text.trimmed();
    // An untitled dialog prints only its trimmed text; otherwise the line is "title: text".
    const QString line = dlg.windowTitle().isEmpty() ? text : dlg.windowTitle() + QStringLiteral(": ") + text;
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return unattendedResult;
}

} // namespace kv
