#pragma once
// The root of every control of the screens: the properties and events the
// screens use (Tag, Hint, Enabled, Color, Font, OnEnter, OnKeyPress...), kept
// beside the Qt widget that draws the control.
//
// A control class derives from its Qt widget first and from TControl (or
// TWinControl, for controls that take the focus) second:
//
//     class TEdit : public QLineEdit, public TWinControl { ... };
//
// Keyboard and focus events reach the screens' handlers the way the screens
// were written for:
//   - a key press first runs the form's OnKeyDown (when its KeyPreview is on),
//     then the control's OnKeyDown; a key set to 0 is not processed further;
//   - then, for a key that types a character, the form's OnKeyPress (KeyPreview)
//     and the control's OnKeyPress; a character set to #0 is dropped and a
//     changed character is what the control receives;
//   - OnExit of the control left and OnEnter of the control entered run when
//     the focus moves between controls of one form (a composite widget, such
//     as a grid and its cell editor, counts as its control); the containers
//     around them (group boxes, panels, tab sheets) take part too: those the
//     focus leaves get OnExit after the control's, innermost first, and those
//     it enters get OnEnter before the control's, outermost first. Focus
//     going to another window runs none of them; a control or container whose
//     OnExit raises keeps the focus where it was.
// The control of a widget is the nearest widget, itself or an ancestor, that
// is a TWinControl. An exception that leaves a handler goes to the
// application's exception handler (TApplication::HandleException) and never
// into Qt's event loop.

#include "platform/ui/Graphics.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QWidget;
class TWinControl;

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;

enum TShiftStateFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = int;
using TKeyEvent = std::function<void(TObject *Sender, quint16 &Key, TShiftState Shift)>;

// Virtual-key codes of the key events.
constexpr quint16 VK_BACK = 8;
constexpr quint16 VK_TAB = 9;
constexpr quint16 VK_RETURN = 13;
constexpr quint16 VK_SHIFT = 16;
constexpr quint16 VK_CONTROL = 17;
constexpr quint16 VK_MENU = 18;
constexpr quint16 VK_CAPITAL = 20;
constexpr quint16 VK_ESCAPE = 27;
constexpr quint16 VK_SPACE = 32;
constexpr quint16 VK_PRIOR = 33;
constexpr quint16 VK_NEXT = 34;
constexpr quint16 VK_END = 35;
constexpr quint16 VK_HOME = 36;
constexpr quint16 VK_LEFT = 37;
constexpr quint16 VK_UP = 38;
constexpr quint16 VK_RIGHT = 39;
constexpr quint16 VK_DOWN = 40;
constexpr quint16 VK_INSERT = 45;
constexpr quint16 VK_DELETE = 46;
constexpr quint16 VK_F1 = 112;
constexpr quint16 VK_F12 = 123;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl
{
public:
    TControl(QWidget *self, TColor defaultColor);
    virtual ~TControl();
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    QWidget *Widget() const { return m_self; }
    // The nearest windowed control that holds this one (the form included).
    TWinControl *Parent() const;

    QString Name() const;
    void SetName(const QString &name);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    virtual bool Visible() const;
    virtual void SetVisible(bool visible);

    // Background colour; the font carries the text colour.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont *Font() { return &m_font; }
    const TFont *Font() const { return &m_font; }

    // Docking inside the parent, in the order top, bottom, left, right and
    // client; alNone keeps the position given by SetBounds.
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    // Runs OnClick; buttons click themselves this way.
    virtual void Click();
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    // Paints the background colour; controls that show their colour
    // elsewhere (a grid's cells) override it.
    virtual void ApplyColor();
    virtual void ApplyFont();

private:
    QWidget *m_self;
    int m_tag = 0;
    QString m_hint;
    bool m_showHint = true;
    TColor m_color;
    TFont m_font;
    TAlign m_align = alNone;
};

// A control that takes the focus and the keyboard.
class TWinControl : public TControl
{
public:
    using TControl::TControl;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    bool TabStop() const;
    void SetTabStop(bool tabStop);
    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    // The control's own steps of each event; a class that adds behaviour of
    // its own overrides them and calls the base where the event must fire.
    virtual void DoEnter();
    virtual void DoExit();
    virtual void DoKeyDown(quint16 &key, TShiftState shift);
    virtual void DoKeyPress(QChar &key);
    virtual void DoKeyUp(quint16 &key, TShiftState shift);
};

namespace kv {

// The windowed control a widget belongs to: the widget itself or its nearest
// ancestor that is a TWinControl (the form included); null outside controls.
TWinControl *controlOf(QWidget *widget);

// Makes the widgets follow one another in this order when Tab or Enter
// moves the focus.
void setTabOrder(std::initializer_list<QWidget *> widgets);

// Runs fn; an exception it raises goes to the application's handler, never
// further. For Qt signal connections and event handlers.
void guarded(TObject *sender, const std::function<void()> &fn);

// The virtual-key code of a Qt key (0 when it has none) and the character a
// key event types (#0 for keys that type none).
quint16 virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
QChar typedChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);

// Installs the keyboard and focus routing described above; every control and
// form calls it, so screens never need to.
void installControlEvents();

} // namespace kv
