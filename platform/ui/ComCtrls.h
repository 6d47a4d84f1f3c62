#pragma once
// Page controls and their tabs, status bars, tool bars, date pickers, the
// rich text log and the small animation of the wait form.

#include "platform/ui/Controls.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <vector>

class QHBoxLayout;
class QLabel;
class QTimer;
class TTabSheet;

class TPageControl : public QTabWidget, public TWinControl
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    int PageCount() const { return count(); }
    TTabSheet *Pages(int index) const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const { return currentIndex(); }
    // Choosing a page in code fires no OnChange, as with the user's click.
    void SetActivePageIndex(int index);

    // The user chose another tab.
    TNotifyEvent OnChange;

private:
    bool m_settingInCode = false;
};

// A page of a page control; it adds itself to the page control it is made on.
class TTabSheet : public QWidget, public TWinControl
{
    Q_OBJECT
public:
    explicit TTabSheet(TPageControl *pageControl, const QString &caption = {});

    TPageControl *PageControl() const { return m_pageControl; }
    int PageIndex() const;
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool TabVisible() const;
    void SetTabVisible(bool visible);

private:
    TPageControl *m_pageControl;
};

class TStatusPanel
{
public:
    explicit TStatusPanel(QLabel *label) : m_label(label) {}
    QString Text() const;
    void SetText(const QString &text);
    int Width() const;
    // The least width: a longer text widens the panel.
    void SetWidth(int width);

private:
    void fit();

    QLabel *m_label;
    int m_designWidth = 0;
};

class TStatusBar : public QStatusBar, public TWinControl
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);
    ~TStatusBar() override;

    TStatusPanel *AddPanel(int width);
    int PanelCount() const { return int(m_panels.size()); }
    // Null outside 0..PanelCount()-1.
    TStatusPanel *Panels(int index) const;

private:
    std::vector<std::unique_ptr<TStatusPanel>> m_panels;
};

class TToolButton;

// A row of tool buttons; the buttons add themselves in the order made. The
// button size is the least each button gets (a wider caption widens it).
class TToolBar : public QFrame, public TWinControl
{
    Q_OBJECT
public:
    explicit TToolBar(QWidget *parent = nullptr);

    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool show);
    void SetButtonSize(int width, int height);
    void AddSeparator();
    int ButtonCount() const;
    TToolButton *Buttons(int index) const;

private:
    friend class TToolButton;
    void add(TToolButton *button);
    void fit(TToolButton *button);

    QHBoxLayout *m_row;
    bool m_showCaptions = true;
    QSize m_buttonSize;
};

class TToolButton : public QToolButton, public TControl
{
    Q_OBJECT
public:
    TToolButton(TToolBar *toolBar, const QString &name, const QString &caption = {}, const QString &hint = {},
                int imageIndex = -1);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }

private:
    int m_imageIndex;
};

enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public QDateTimeEdit, public TWinControl
{
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr, TDateTimeKind kind = dtkDate);

    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    QDate Date() const { return date(); }
    void SetDate(const QDate &d) { setDate(d); }
    QTime Time() const { return time(); }
    void SetTime(const QTime &t) { setTime(t); }
    QDateTime DateTime() const { return dateTime(); }
    void SetDateTime(const QDateTime &dt) { setDateTime(dt); }

    TNotifyEvent OnChange;

private:
    TDateTimeKind m_kind = dtkDate;
};

class TRichEdit : public QTextEdit, public TWinControl
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    QString Text() const { return toPlainText(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void Clear() { clear(); }
    // Appends text at the end in a colour and style.
    void AppendText(const QString &text, TColor color, TFontStyles style = 0);
};

// A small looping animation; it runs while Active.
class TAnimate : public QWidget, public TWinControl
{
    Q_OBJECT
public:
    explicit TAnimate(QWidget *parent = nullptr, int frames = 8);

    bool Active() const;
    void SetActive(bool active);
    int FrameCount() const { return m_frames; }
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frames;
    int m_frame = 0;
};
