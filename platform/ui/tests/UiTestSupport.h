#pragma once
// Typing and showing for headless form tests: real key events sent to the
// widget that has the focus, as a keyboard would send them.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kv::test {

// Shows a window and makes it the active one, so focus changes happen.
inline void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

// Press and release of one key at the focused widget (or `target`).
inline void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {},
                QWidget *target = nullptr)
{
    QWidget *w = target ? target : QApplication::focusWidget();
    if (!w)
        w = QApplication::activeWindow();
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(w, &press);
    QWidget *after = target ? target : QApplication::focusWidget();
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(after ? after : w, &release);
}

// Types each character of the text, with the key a keyboard would send.
inline void type(const QString &text)
{
    for (QChar c : text) {
        const QChar up = c.toUpper();
        const int k = up.unicode() < 0x100 ? int(up.unicode()) : int(Qt::Key_unknown);
        key(k, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

} // namespace kv::test
