#include "platform/ui/Controls.h"

#include "platform/ui/ClickLeavingFocus.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QWidget>

namespace kv {

namespace controls {

// Copies of key events that already went through the screens' handlers:
// they reach the widget (and whatever it passes them on to) untouched.
class ForwardedKeyEvent : public QKeyEvent
{
public:
    using QKeyEvent::QKeyEvent;
};

class ForwardedInputEvent : public QInputMethodEvent
{
public:
    using QInputMethodEvent::QInputMethodEvent;
};

TShiftState shiftOf(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

// The Qt key of a character the handlers put in place of the typed one.
int keyForChar(QChar c, int originalKey)
{
    const QChar upper = c.toUpper();
    if (upper.unicode() >= 0x20 && upper.unicode() <= 0xFF)
        return upper.unicode();
    return originalKey;
}

// Places the children of a widget the way docked controls were placed: the
// top ones from the top down, the bottom ones from the bottom up, then the
// left and right ones in the space between, and the client one in the rest.
class AlignLayout : public QLayout
{
public:
    explicit AlignLayout(QWidget *parent) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~AlignLayout() override
    {
        while (!m_items.isEmpty())
            delete m_items.takeFirst();
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override { return QSize(0, 0); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        QRect r = contentsRect();
        for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
            for (QLayoutItem *item : std::as_const(m_items)) {
                QWidget *w = item->widget();
                auto *c = dynamic_cast<TControl *>(w);
                if (!w || !c || c->Align() != pass || w->isHidden())
                    continue;
                const int h = w->minimumHeight() == w->maximumHeight() ? w->height() : w->sizeHint().height();
                const int wd = w->minimumWidth() == w->maximumWidth() ? w->width() : w->sizeHint().width();
                switch (pass) {
                case alTop:
                    w->setGeometry(r.left(), r.top(), r.width(), h);
                    r.setTop(r.top() + h);
                    break;
                case alBottom:
                    w->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
                    r.setBottom(r.bottom() - h);
                    break;
                case alLeft:
                    w->setGeometry(r.left(), r.top(), wd, r.height());
                    r.setLeft(r.left() + wd);
                    break;
                case alRight:
                    w->setGeometry(r.right() + 1 - wd, r.top(), wd, r.height());
                    r.setRight(r.right() - wd);
                    break;
                default:
                    w->setGeometry(r);
                    break;
                }
            }
        }
    }

private:
    QList<QLayoutItem *> m_items;
};

} // namespace controls

// Routes key and focus events of every widget that belongs to a control to
// the screens' handlers (see Controls.h).
class ControlRouter : public QObject
{
public:
    explicit ControlRouter(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn) {
            // Why the focus came, for the selection on entering an edit.
            m_focusReason = static_cast<QFocusEvent *>(event)->reason();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod)
            return false;
        if (!watched->isWidgetType())
            return false;
        if (dynamic_cast<controls::ForwardedKeyEvent *>(event)
            || dynamic_cast<controls::ForwardedInputEvent *>(event))
            return false;
        auto *w = static_cast<QWidget *>(watched);
        TWinControl *control = controlOf(w);
        if (!control)
            return false;
        if (type == QEvent::InputMethod)
            return inputMethod(w, control, static_cast<QInputMethodEvent *>(event));
        return key(w, control, static_cast<QKeyEvent *>(event));
    }

    // Leaves the controls the focus was inside and that do not hold the
    // control it moved to, innermost first (the control left, then its
    // containers), and enters those that hold the new one, outermost first.
    // Focus moving to another window leaves the form as it is.
    void focusChanged(QWidget *, QWidget *now)
    {
        if (!now)
            return;
        TForm *form = formOf(now);
        if (!form)
            return;
        const bool moved = move(form, enteredChain(controlOf(now), form), true);
        m_refused = moved ? nullptr : now;
    }

    // Whether the last move of the focus, onto `w`, was refused (asked once).
    bool takeRefused(QWidget *w)
    {
        const bool refused = w && m_refused == w;
        if (refused)
            m_refused = nullptr;
        return refused;
    }

    // A button that takes no focus (a toolbar's) clicked by the user: the
    // control the focus is in is left, so its exit check runs before the
    // button's action; the containers around it stay entered, as the focus
    // does not go anywhere. A control that refuses to be left keeps the
    // focus and the action does not run. Where the focus is afterwards is
    // entered again, so the control's entry state follows what the action
    // left in it.
    bool clickLeaving(QWidget *button, const std::function<void()> &action)
    {
        TForm *form = formOf(button);
        if (!form || form->m_entered.isEmpty()) {
            action();
            return true;
        }
        QPointer<TForm> alive(form);
        if (!move(form, form->m_entered.mid(0, form->m_entered.size() - 1), false))
            return false;
        action();
        if (!alive)
            return true;
        QWidget *now = QApplication::focusWidget();
        if (now && formOf(now) == form)
            move(form, enteredChain(controlOf(now), form), true);
        return true;
    }

private:
    // The widget the focus last went to while the control left refused.
    QPointer<QWidget> m_refused;

    // Leaves and enters the controls between the form's entered chain and
    // the target chain. False when a control refused to be left; the focus
    // then goes back to where it was when `restore` asks for it.
    bool move(TForm *form, const QList<QPointer<QWidget>> &target, bool restore)
    {
        const QList<QPointer<QWidget>> old = form->m_entered;
        qsizetype common = 0;
        while (common < old.size() && common < target.size() && old[common] && old[common] == target[common])
            ++common;
        if (common == old.size() && common == target.size())
            return true;
        QPointer<TForm> alive(form);
        const quint64 move = ++form->m_focusMoves;
        // A handler that moves the focus again starts a move of its own,
        // which takes over from this one.
        const auto overtaken = [&] { return !alive || form->m_focusMoves != move; };

        for (qsizetype i = old.size() - 1; i >= common; --i) {
            QPointer<QWidget> leaving = old[i];
            form->m_entered = old.mid(0, i);
            if (!leaving)
                continue;
            try {
                dynamic_cast<TWinControl *>(leaving.data())->DoExit();
            } catch (...) {
                // A control or container that refuses to be left keeps the
                // focus where it was.
                ::Application().HandleException(leaving);
                if (!alive)
                    return false;
                form->m_entered = old;
                for (qsizetype j = old.size() - 1; restore && j >= 0; --j) {
                    if (old[j]) {
                        old[j]->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
                return false;
            }
            if (overtaken())
                return true;
        }
        for (qsizetype i = common; i < target.size(); ++i) {
            QPointer<QWidget> entering = target[i];
            form->m_entered = target.mid(0, i + 1);
            if (entering)
                guarded(entering, [&] { dynamic_cast<TWinControl *>(entering.data())->DoEnter(); });
            if (overtaken())
                return true;
        }
        return true;
    }

public:

    // An edit entered by the keyboard or by the program (Tab, Enter moving
    // on, a screen's SetFocus) has its text selected, so that typing
    // replaces it, as desktop programs do; a click places the cursor where
    // it falls. Runs after the enter handlers, which may fill the edit.
    void selectOnEnter(QWidget *now)
    {
        auto *edit = qobject_cast<QLineEdit *>(now);
        if (!edit || !edit->hasFocus() || edit->isReadOnly() || !controlOf(edit))
            return;
        if (m_focusReason == Qt::MouseFocusReason || m_focusReason == Qt::PopupFocusReason
            || m_focusReason == Qt::ActiveWindowFocusReason)
            return;
        edit->selectAll();
    }

private:
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;

    // The windowed controls that hold a control, outermost first and the
    // control itself last; the form is none of them.
    static QList<QPointer<QWidget>> enteredChain(TWinControl *control, TForm *form)
    {
        QList<QPointer<QWidget>> chain;
        for (QWidget *w = control ? control->Widget() : nullptr; w && w != form;
             w = w->isWindow() ? nullptr : w->parentWidget())
            if (dynamic_cast<TWinControl *>(w))
                chain.prepend(w);
        return chain;
    }

    static bool typesTabs(const QWidget *w)
    {
        if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
            return !t->tabChangesFocus();
        if (auto *t = qobject_cast<const QTextEdit *>(w))
            return !t->tabChangesFocus();
        return false;
    }

    bool key(QWidget *w, TWinControl *control, QKeyEvent *e)
    {
        TForm *form = formOf(w);
        const bool preview = form && form != control && form->KeyPreview();
        QPointer<QWidget> target(w), controlWidget(control->Widget()), formWidget(form);
        const TShiftState shift = controls::shiftOf(e->modifiers());
        quint16 vk = virtualKey(e->key(), e->modifiers());
        const quint16 originalVk = vk;

        if (e->type() == QEvent::KeyRelease) {
            try {
                if (vk && preview)
                    form->DoKeyUp(vk, shift);
                if (vk && controlWidget)
                    control->DoKeyUp(vk, shift);
            } catch (...) {
                ::Application().HandleException(controlWidget);
                e->accept();
                return true;
            }
            if (originalVk && !vk) {
                e->accept();
                return true;
            }
            return forward(target, e, e->text(), e->key());
        }

        // Tab and Shift+Tab move the focus, as they do in a dialog: no key
        // filter of a screen sees them (a code field that takes only digits
        // would swallow them, and the code would never be left). An editor
        // that types its tabs keeps them.
        const bool tabMoves = (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !typesTabs(w);
        const QChar typed = tabMoves ? QChar() : typedChar(e->key(), e->modifiers(), e->text());
        QChar ch = decimalPoint(typed, target, controlWidget);
        try {
            if (vk && preview && formWidget)
                form->DoKeyDown(vk, shift);
            if (vk && controlWidget)
                control->DoKeyDown(vk, shift);
            if (!ch.isNull() && preview && formWidget)
                form->DoKeyPress(ch);
            if (!ch.isNull() && controlWidget)
                control->DoKeyPress(ch);
        } catch (...) {
            ::Application().HandleException(controlWidget);
            e->accept();
            return true;
        }
        // A key taken by a handler is accepted, so Qt offers it to no parent.
        const bool keyDownTaken = originalVk && !vk;
        if (typed.isNull()) {
            if (!keyDownTaken)
                return forward(target, e, e->text(), e->key());
            e->accept();
            return true;
        }
        // Ctrl+A and Ctrl+C select and copy whatever a screen's key filter
        // makes of them: they type nothing.
        if (ch.isNull() && !keyDownTaken && (typed == QChar(1) || typed == QChar(3)))
            return forward(target, e, e->text(), e->key());
        if (ch.isNull()) {
            e->accept();
            return true;
        }
        if (ch == typed && !keyDownTaken)
            return forward(target, e, e->text(), e->key());
        return forward(target, e, QString(ch), controls::keyForChar(ch, e->key()));
    }

    // The point typed into a control that takes a decimal number is the
    // decimal comma (the numeric keypad types a point).
    static QChar decimalPoint(QChar typed, const QWidget *target, const QWidget *control)
    {
        if (typed == QLatin1Char('.') && (DigitacaoDecimal(target) || DigitacaoDecimal(control)))
            return QLatin1Char(',');
        return typed;
    }

    bool forward(QWidget *target, QKeyEvent *e, const QString &text, int qtKey)
    {
        e->accept();
        if (!target)
            return true;
        controls::ForwardedKeyEvent copy(e->type(), qtKey, e->modifiers(), e->nativeScanCode(),
                                         e->nativeVirtualKey(), e->nativeModifiers(), text,
                                         e->isAutoRepeat(), e->count());
        // The copy goes up to the parents itself; the original must not.
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }

    bool inputMethod(QWidget *w, TWinControl *control, QInputMethodEvent *e)
    {
        if (e->commitString().isEmpty())
            return false;
        TForm *form = formOf(w);
        const bool preview = form && form != control && form->KeyPreview();
        QPointer<QWidget> target(w);
        QString commit;
        try {
            for (QChar ch : e->commitString()) {
                ch = decimalPoint(ch, target, control->Widget());
                if (preview)
                    form->DoKeyPress(ch);
                if (!ch.isNull())
                    control->DoKeyPress(ch);
                if (!ch.isNull())
                    commit += ch;
            }
        } catch (...) {
            ::Application().HandleException(target);
            e->accept();
            return true;
        }
        if (!target)
            return true;
        controls::ForwardedInputEvent copy(e->preeditString(), e->attributes());
        copy.setCommitString(commit, e->replacementStart(), e->replacementLength());
        QCoreApplication::sendEvent(target, &copy);
        e->accept();
        return true;
    }
};

namespace {
QPointer<ControlRouter> &theRouter()
{
    static QPointer<ControlRouter> router;
    return router;
}
} // namespace

bool clickLeavingFocus(QWidget *button, const std::function<void()> &action)
{
    installControlEvents();
    if (ControlRouter *r = theRouter())
        return r->clickLeaving(button, action);
    action();
    return true;
}

bool pressRefusedFocus(QWidget *button)
{
    ControlRouter *r = theRouter();
    return r && r->takeRefused(button);
}

void installControlEvents()
{
    QPointer<ControlRouter> &router = theRouter();
    if (router || !qApp)
        return;
    router = new ControlRouter(qApp);
    qApp->installEventFilter(router);
    QObject::connect(qApp, &QApplication::focusChanged, router,
                     [r = router.data()](QWidget *old, QWidget *now) {
                         QPointer<QWidget> entered(now);
                         r->focusChanged(old, now);
                         if (entered)
                             r->selectOnEnter(entered);
                     });
}

TWinControl *controlOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *c = dynamic_cast<TWinControl *>(w))
            return c;
    return nullptr;
}

void setTabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void guarded(TObject *sender, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        ::Application().HandleException(sender);
    }
}

quint16 virtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return quint16(96 + qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return quint16(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return quint16(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return quint16(VK_F1 + qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return 0;
    }
}

QChar typedChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(ctrl ? 10 : 13);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(9);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Delete: return QChar();
    default: break;
    }
    if (ctrl && !(modifiers & Qt::AltModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QChar(qtKey - Qt::Key_A + 1);
    if (text.isEmpty())
        return QChar();
    const QChar c = text.at(0);
    // Keys that are not characters (arrows, function keys) carry no text,
    // or a control character of their own that no screen expects.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return QChar();
    return c;
}

} // namespace kv

// --- TControl

TControl::TControl(QWidget *self, TColor defaultColor) : m_self(self), m_color(defaultColor)
{
    kv::installControlEvents();
    m_font.OnChange = [this] { ApplyFont(); };
}

TControl::~TControl() = default;

TWinControl *TControl::Parent() const
{
    return m_self->isWindow() ? nullptr : kv::controlOf(m_self->parentWidget());
}

QString TControl::Name() const
{
    return m_self->objectName();
}

void TControl::SetName(const QString &name)
{
    m_self->setObjectName(name);
}

void TControl::SetHint(const QString &hint)
{
    m_hint = hint;
    SetShowHint(m_showHint);
}

void TControl::SetShowHint(bool show)
{
    m_showHint = show;
    // The tooltip shows the short hint, the text before any "|".
    m_self->setToolTip(show ? m_hint.section(QLatin1Char('|'), 0, 0) : QString());
}

bool TControl::Enabled() const
{
    return !m_self->testAttribute(Qt::WA_ForceDisabled);
}

void TControl::SetEnabled(bool enabled)
{
    m_self->setEnabled(enabled);
}

bool TControl::Visible() const
{
    QWidget *parent = m_self->parentWidget();
    return parent && !m_self->isWindow() ? m_self->isVisibleTo(parent) : m_self->isVisible();
}

void TControl::SetVisible(bool visible)
{
    m_self->setVisible(visible);
}

void TControl::SetColor(TColor color)
{
    m_color = color;
    ApplyColor();
}

void TControl::ApplyColor()
{
    QPalette p = m_self->palette();
    const QColor c = kv::toQColor(m_color);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    m_self->setPalette(p);
}

void TControl::ApplyFont()
{
    m_self->setFont(m_font.toQFont(QApplication::font(m_self)));
    QPalette p = m_self->palette();
    const QColor c = kv::toQColor(m_font.Color());
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, c);
    m_self->setPalette(p);
}

void TControl::SetAlign(TAlign align)
{
    m_align = align;
    QWidget *parent = m_self->parentWidget();
    if (!parent || m_self->isWindow())
        return;
    QLayout *layout = parent->layout();
    if (!layout)
        layout = new kv::controls::AlignLayout(parent);
    auto *docking = dynamic_cast<kv::controls::AlignLayout *>(layout);
    if (!docking)
        return;
    if (align == alNone)
        docking->removeWidget(m_self);
    else if (docking->indexOf(m_self) < 0)
        docking->addWidget(m_self);
    m_self->setMinimumSize(0, 0);
    m_self->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (align == alTop || align == alBottom)
        m_self->setFixedHeight(m_self->height());
    else if (align == alLeft || align == alRight)
        m_self->setFixedWidth(m_self->width());
    docking->invalidate();
}

int TControl::Left() const { return m_self->x(); }
int TControl::Top() const { return m_self->y(); }
int TControl::Width() const { return m_self->width(); }
int TControl::Height() const { return m_self->height(); }

void TControl::SetLeft(int left)
{
    m_self->move(left, m_self->y());
}

void TControl::SetTop(int top)
{
    m_self->move(m_self->x(), top);
}

// A size the docking leaves alone is fixed, so a layout keeps it too; the
// size the docking gives (the width of a top panel) stays free.
void TControl::SetWidth(int width)
{
    if (m_align == alTop || m_align == alBottom || m_align == alClient)
        m_self->resize(width, m_self->height());
    else
        m_self->setFixedWidth(width);
}

void TControl::SetHeight(int height)
{
    if (m_align == alLeft || m_align == alRight || m_align == alClient)
        m_self->resize(m_self->width(), height);
    else
        m_self->setFixedHeight(height);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_self->move(left, top);
    SetWidth(width);
    SetHeight(height);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(m_self);
}

// --- TWinControl

bool TWinControl::TabStop() const
{
    return Widget()->focusPolicy() & Qt::TabFocus;
}

void TWinControl::SetTabStop(bool tabStop)
{
    QWidget *w = Widget();
    if (tabStop)
        w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    else
        w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
}

bool TWinControl::Focused() const
{
    QWidget *f = QApplication::focusWidget();
    return f && kv::controlOf(f) == this;
}

bool TWinControl::CanFocus() const
{
    QWidget *w = Widget();
    return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(Widget());
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(Widget());
}

void TWinControl::DoKeyDown(quint16 &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(Widget(), key, shift);
}

void TWinControl::DoKeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(Widget(), key);
}

void TWinControl::DoKeyUp(quint16 &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(Widget(), key, shift);
}
