/*
 * Implements the panel, radio group, timer, bitmap button and speed button on top of Qt widgets.
 * Handlers raised from Qt signals and events go through kv::guarded, so an exception in a screen's
 * handler is caught there rather than unwinding through Qt. The radio group keeps its item list
 * and column count, and rebuilds and lays out its buttons whenever either one changes or the box
 * is resized.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Forms.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include <vector>

// --- TPanel

TPanel::TPanel(QWidget *parent, const QString &caption)
    : QFrame(parent), TWinControl(this, clBtnFace), m_caption(new QLabel(caption, this))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The caption label fills the panel and stays below the panel's children, so they are drawn
    // over it and it never takes their clicks.
    m_caption->lower();
    m_caption->setGeometry(rect());
    setFocusPolicy(Qt::NoFocus);
}

QString TPanel::Caption() const
{
    return m_caption->text();
}

void TPanel::SetCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setGeometry(rect());
    m_caption->lower();
}

void TPanel::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part of the alignment is used; the caption is always centred vertically.
    m_caption->setAlignment(alignment | Qt::AlignVCenter);
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_caption->setGeometry(rect());
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && OnClick)
        kv::guarded(this, [this] { Click(); });
}

void TPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (OnDblClick)
        kv::guarded(this, [this] { OnDblClick(this); });
}

// --- TRadioGroup

TRadioGroup::TRadioGroup(QWidget *parent, const QString &caption)
    : QGroupBox(caption, parent), TWinControl(this, clBtnFace), m_group(new QButtonGroup(this))
{
    // idClicked comes only from a click, not from setChecked, so SetItemIndex raises Click itself.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { kv::guarded(this, [this] { Click(); }); });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TRadioGroup::SetColumns(int columns)
{
    // At least one column, so arrange never divides by zero.
    m_columns = qMax(1, columns);
    rebuild();
}

int TRadioGroup::ItemIndex() const
{
    // checkedId gives -1 when no item is checked.
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Choosing the checked item again does nothing and raises no Click. An index with no button
    // clears the choice, and that needs exclusivity off for a moment because an exclusive group
    // will not uncheck its checked button.
    if (QAbstractButton *b = m_group->button(index)) {
        if (!b->isChecked()) {
            b->setChecked(true);
            Click();
        }
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void TRadioGroup::rebuild()
{
    // The chosen index survives a new item list; when the list gets shorter, no button has that id
    // and nothing is left checked. Restoring the choice raises no Click.
    const int chosen = ItemIndex();
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items.at(i), this);
        m_group->addButton(b, i);
        b->show();
    }
    arrange();
    if (QAbstractButton *b = m_group->button(chosen))
        b->setChecked(true);
}

// The items share the whole box below the title, column by column, each in
// a cell of equal size with no margin or spacing around it: the design
// placed and sized its radio groups for this, and a style's margins would
// squash the items of a small group to a few pixels.
void TRadioGroup::arrange()
{
    const int count = int(m_items.size());
    if (count == 0)
        return;
    // Rows are rounded up: 5 items in 2 columns give 3 rows.
    const int rows = (count + m_columns - 1) / m_columns;
    const int lineHeight = fontMetrics().height();
    // One text line for the title plus 5 pixels are kept out of the height shared by the rows.
    const int available = height() - lineHeight - 5;
    const int rowHeight = qMax(0, available / rows);
    // Pixels that do not divide evenly among the rows are split above and below the items.
    const int top = lineHeight + 1 + (available - rowHeight * rows) / 2;
    // Columns of equal width, unless that cuts an item that the room would
    // hold: then each column gets what its widest item needs and an equal
    // share of what is left.
    const int room = qMax(0, width() - 10);
    // Fewer columns may be used than were asked for: 5 items in 4 columns give 2 rows, and so only
    // 3 columns.
    const int columns = qMax(1, (count + rows - 1) / rows);
    std::vector<int> needed(std::size_t(columns), 0);
    for (int i = 0; i < count; ++i)
        if (QAbstractButton *b = m_group->button(i))
            needed[std::size_t(i / rows)] = qMax(needed[std::size_t(i / rows)], b->sizeHint().width());
    // Each width starts at the room divided by the requested column count, even when fewer columns
    // are used.
    std::vector<int> widths(std::size_t(columns), room / m_columns);
    int total = 0;
    bool cut = false;
    for (std::size_t c = 0; c < needed.size(); ++c) {
        total += needed[c];
        cut = cut || needed[c] > widths[c];
    }
    // With a room of 200 and 2 columns, both start at 100; needs of 130 and 50 cut the first, and
    // since 180 fits, the 20 left over gives widths of 140 and 60. If the needs exceed the room,
    // the equal widths stay.
    if (cut && total <= room)
        for (std::size_t c = 0; c < needed.size(); ++c)
            widths[c] = needed[c] + (room - total) / columns;
    int left = 8;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            if (QAbstractButton *b = m_group->button(c * rows + r))
                b->setGeometry(left, top + r * rowHeight, widths[std::size_t(c)], rowHeight);
        left += widths[std::size_t(c)];
    }
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

// --- TTimer

TTimer::TTimer(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    // One second until an interval is set.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            kv::guarded(this, [this] { OnTimer(this); });
    });
}

int TTimer::Interval() const
{
    return m_timer->interval();
}

void TTimer::SetInterval(int ms)
{
    m_timer->setInterval(ms);
    // Only a running timer is restarted, so the new interval counts from now; an enabled timer
    // that was stopped by a zero interval stays stopped until SetEnabled.
    if (m_enabled && m_timer->isActive())
        m_timer->start();
}

bool TTimer::Enabled() const
{
    return m_enabled;
}

void TTimer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // A zero or negative interval stops the timer even when enabled, while Enabled() still reports
    // true.
    if (enabled && m_timer->interval() > 0)
        m_timer->start();
    else
        m_timer->stop();
}

// --- TBitBtn

TBitBtn::TBitBtn(QWidget *parent, const QString &caption) : TButton(parent, caption) {}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    // Kinds other than these four leave the modal result as it was.
    m_kind = kind;
    switch (kind) {
    case bkOK: SetModalResult(mrOk); break;
    case bkCancel: SetModalResult(mrCancel); break;
    case bkYes: SetModalResult(mrYes); break;
    case bkNo: SetModalResult(mrNo); break;
    default: break;
    }
}

// --- TSpeedButton

TSpeedButton::TSpeedButton(QWidget *parent, const QString &caption) : QToolButton(parent), TControl(this, clBtnFace)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        kv::guarded(this, [this] {
            // Group index 0 marks a plain button, which is not checkable.
            if (m_groupIndex != 0) {
                // Qt toggled the button already; a group keeps one down.
                if (isChecked())
                    SetDown(true);
                else if (!m_allowAllUp)
                    setChecked(true);
            }
            Click();
        });
    });
}

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = index;
    setCheckable(index != 0);
}

void TSpeedButton::SetDown(bool down)
{
    // Buttons outside any group ignore Down.
    if (m_groupIndex == 0)
        return;
    setChecked(down);
    if (!down || !parentWidget())
        return;
    // A group is made only of direct children of the same parent that share the group index.
    for (auto *other : parentWidget()->findChildren<TSpeedButton *>(Qt::FindDirectChildrenOnly))
        if (other != this && other->m_groupIndex == m_groupIndex)
            other->setChecked(false);
}

void TSpeedButton::Click()
{
    TControl::Click();
}
