/*
 * Page control, tab sheet, status bar, toolbar, date/time picker, rich edit and a spinning
 * animation, each built on a Qt widget plus TWinControl or TControl with a background colour. User
 * events reach their handlers through kv::guarded. The page control suppresses OnChange for
 * changes made in code, using m_settingInCode. A toolbar button's click goes through
 * clickLeavingFocus, so the focused field's exit check runs first and can stop the action. Status
 * panels and toolbar buttons treat the design width as a minimum and widen to fit their text.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/ui/ClickLeavingFocus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

// --- TPageControl

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent), TWinControl(this, clBtnFace)
{
    // A tab shows its whole caption; tabs that do not fit the row scroll
    // with the arrows at its end, as the design's single-row tabs do.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    // currentChanged fires for changes by the user and by code alike; only the former reach
    // OnChange.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!m_settingInCode && OnChange)
            kv::guarded(this, [this] { OnChange(this); });
    });
}

TTabSheet *TPageControl::Pages(int index) const
{
    // Null when the index is out of range or the page is not a TTabSheet.
    return dynamic_cast<TTabSheet *>(widget(index));
}

TTabSheet *TPageControl::ActivePage() const
{
    return dynamic_cast<TTabSheet *>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    SetActivePageIndex(indexOf(page));
}

void TPageControl::SetActivePageIndex(int index)
{
    // setCurrentIndex emits currentChanged synchronously, so the flag must be set around the call.
    m_settingInCode = true;
    setCurrentIndex(index);
    m_settingInCode = false;
}

// --- TTabSheet

TTabSheet::TTabSheet(TPageControl *pageControl, const QString &caption)
    : QWidget(pageControl), TWinControl(this, clBtnFace), m_pageControl(pageControl)
{
    // Adding the first page makes it current; that is no choice of the user.
    const QSignalBlocker block(pageControl);
    // The blocker lasts until the constructor ends, so the currentChanged raised by addTab never
    // reaches OnChange.
    pageControl->addTab(this, caption);
}

int TTabSheet::PageIndex() const
{
    // The index is looked up on each call, so it follows the tab's current position; indexOf takes
    // a non-const pointer.
    return m_pageControl->indexOf(const_cast<TTabSheet *>(this));
}

QString TTabSheet::Caption() const
{
    return m_pageControl->tabText(PageIndex());
}

void TTabSheet::SetCaption(const QString &caption)
{
    m_pageControl->setTabText(PageIndex(), caption);
}

bool TTabSheet::TabVisible() const
{
    return m_pageControl->isTabVisible(PageIndex());
}

void TTabSheet::SetTabVisible(bool visible)
{
    m_pageControl->setTabVisible(PageIndex(), visible);
}

// --- TStatusBar

QString TStatusPanel::Text() const
{
    return m_label->text();
}

void TStatusPanel::SetText(const QString &text)
{
    m_label->setText(text);
    fit();
}

int TStatusPanel::Width() const
{
    return m_label->width();
}

void TStatusPanel::SetWidth(int width)
{
    m_designWidth = width;
    fit();
}

// The design's width is the least a panel gets: a text wider than it widens
// the panel rather than being cut.
void TStatusPanel::fit()
{
    // For example, a design width of 100, a text 120 pixels wide, a 1-pixel frame and no margin
    // give max(100, 120 + 2 + 0 + 4) = 126.
    const int frame = 2 * m_label->frameWidth() + 2 * m_label->margin() + 4;
    m_label->setFixedWidth(qMax(m_designWidth, m_label->fontMetrics().horizontalAdvance(m_label->text()) + frame));
}

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent), TWinControl(this, clBtnFace)
{
    setSizeGripEnabled(false);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel *TStatusBar::AddPanel(int width)
{
    auto *label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    addWidget(label);
    // The status bar owns the panel objects, and the label is the bar's child widget.
    m_panels.push_back(std::make_unique<TStatusPanel>(label));
    m_panels.back()->SetWidth(width);
    return m_panels.back().get();
}

TStatusPanel *TStatusBar::Panels(int index) const
{
    // Null for an index outside the panels.
    return index >= 0 && index < PanelCount() ? m_panels[std::size_t(index)].get() : nullptr;
}

// --- TToolBar

TToolBar::TToolBar(QWidget *parent) : QFrame(parent), TWinControl(this, clBtnFace), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The trailing stretch keeps the items to the left. Items are inserted at count() - 1, just
    // before it, so they keep the order they were added in.
    m_row->addStretch(1);
    setFocusPolicy(Qt::NoFocus);
}

void TToolBar::SetShowCaptions(bool show)
{
    m_showCaptions = show;
    // Only direct-child buttons are restyled and refitted.
    for (auto *b : findChildren<TToolButton *>(Qt::FindDirectChildrenOnly)) {
        b->setToolButtonStyle(show ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        fit(b);
    }
}

void TToolBar::SetButtonSize(int width, int height)
{
    m_buttonSize = QSize(width, height);
    for (auto *b : findChildren<TToolButton *>(Qt::FindDirectChildrenOnly))
        fit(b);
}

// The design's width is the least a button gets: a caption wider than it
// widens its button rather than being cut, and the row grows to the right.
void TToolBar::fit(TToolButton *button)
{
    // Until SetButtonSize has given a valid size, buttons keep their own size.
    if (!m_buttonSize.isValid())
        return;
    button->setFixedHeight(m_buttonSize.height());
    // For example, a design size of 23 by 22 with a caption needing 40 pixels gives a button 40
    // wide and 22 high.
    button->setFixedWidth(qMax(m_buttonSize.width(), button->sizeHint().width()));
}

void TToolBar::AddSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    m_row->insertWidget(m_row->count() - 1, line);
}

int TToolBar::ButtonCount() const
{
    return int(findChildren<TToolButton *>(Qt::FindDirectChildrenOnly).size());
}

TToolButton *TToolBar::Buttons(int index) const
{
    const auto buttons = findChildren<TToolButton *>(Qt::FindDirectChildrenOnly);
    // QList::value returns null for an index out of range.
    return buttons.value(index);
}

void TToolBar::add(TToolButton *button)
{
    // A new button takes the bar's current caption mode and size before it is placed.
    button->setToolButtonStyle(m_showCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    fit(button);
    m_row->insertWidget(m_row->count() - 1, button);
}

TToolButton::TToolButton(TToolBar *toolBar, const QString &name, const QString &caption, const QString &hint,
                         int imageIndex)
    : QToolButton(toolBar), TControl(this, clBtnFace), m_imageIndex(imageIndex)
{
    SetName(name);
    setText(caption);
    SetHint(hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Called after setText so that fit measures the caption.
    toolBar->add(this);
    // The user's click (or its accelerator) leaves the field being typed, so
    // its exit check runs first, as a click anywhere else does.
    connect(this, &QToolButton::clicked, this,
            [this] { kv::clickLeavingFocus(this, [this] { kv::guarded(this, [this] { Click(); }); }); });
}

void TToolButton::SetCaption(const QString &caption)
{
    setText(caption);
    // Refitted only when the button sits directly on a TToolBar.
    if (auto *toolBar = dynamic_cast<TToolBar *>(parentWidget()))
        toolBar->fit(this);
}

// --- TDateTimePicker

TDateTimePicker::TDateTimePicker(QWidget *parent, TDateTimeKind kind)
    : QDateTimeEdit(parent), TWinControl(this, clWindow)
{
    SetKind(kind);
    // dateTimeChanged also fires for values set in code, so OnChange runs for those too.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (OnChange)
            kv::guarded(this, [this] { OnChange(this); });
    });
}

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    // Any kind other than dtkDate shows a time, without the calendar popup.
    if (kind == dtkDate) {
        setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        setCalendarPopup(true);
    } else {
        setDisplayFormat(QStringLiteral("HH:mm:ss"));
        setCalendarPopup(false);
    }
}

// --- TRichEdit

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent), TWinControl(this, clWindow)
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
}

void TRichEdit::AppendText(const QString &text, TColor color, TFontStyles style)
{
    // A separate cursor at the document's end, so appending does not move the user's cursor.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(kv::toQColor(color));
    format.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style & fsItalic);
    format.setFontUnderline(style & fsUnderline);
    format.setFontStrikeOut(style & fsStrikeOut);
    // The format applies only to the text inserted here.
    cursor.insertText(text, format);
}

// --- TAnimate

TAnimate::TAnimate(QWidget *parent, int frames)
    : QWidget(parent), TWinControl(this, clBtnFace), m_timer(new QTimer(this)), m_frames(qMax(1, frames))
{
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The frame wraps around, e.g. with 8 frames it goes 7 → 0.
        m_frame = (m_frame + 1) % m_frames;
        update();
    });
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(32, 32);
}

bool TAnimate::Active() const
{
    return m_timer->isActive();
}

void TAnimate::SetActive(bool active)
{
    if (active)
        m_timer->start();
    else
        m_timer->stop();
}

void TAnimate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel inset leaves room for the 3-pixel pen.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    // drawArc measures angles in sixteenths of a degree. With 8 frames a step is 720 (45°), the
    // arc spans two steps (90°), and the negative start angle turns it clockwise.
    const int step = 360 * 16 / m_frames;
    p.setPen(QPen(palette().color(QPalette::WindowText), 3));
    p.drawArc(r, -m_frame * step, step * 2);
}
