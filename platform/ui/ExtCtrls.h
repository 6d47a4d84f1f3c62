#pragma once
// Panels, radio groups, timers, and the bitmap and speed buttons.

#include "platform/ui/StdCtrls.h"

#include <QFrame>
#include <QToolButton>

class QTimer;
class QLabel;

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes, bkNo, bkClose, bkHelp };

class TPanel : public QFrame, public TWinControl
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr, const QString &caption = {});

    // The caption is drawn in the middle of the panel, under its controls.
    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetAlignment(Qt::Alignment alignment);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_caption;
};

class TRadioGroup : public QGroupBox, public TWinControl
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr, const QString &caption = {});

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    // -1 when no item is chosen. Choosing an item fires OnClick.
    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void arrange();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup *m_group;
};

class TTimer : public QObject
{
    Q_OBJECT
public:
    explicit TTimer(QObject *parent = nullptr);

    int Interval() const;
    void SetInterval(int ms);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    TNotifyEvent OnTimer;

private:
    QTimer *m_timer;
    bool m_enabled = true;
};

class TBitBtn : public TButton
{
    Q_OBJECT
public:
    explicit TBitBtn(QWidget *parent = nullptr, const QString &caption = {});
    TBitBtnKind Kind() const { return m_kind; }
    // A kind other than bkCustom also sets its modal result.
    void SetKind(TBitBtnKind kind);

private:
    TBitBtnKind m_kind = bkCustom;
};

// A flat button that never takes the focus; with a GroupIndex it stays down
// until another button of its group (same parent, same index) goes down.
class TSpeedButton : public QToolButton, public TControl
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr, const QString &caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    void SetFlat(bool flat) { setAutoRaise(flat); }
    void Click() override;

private:
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
};
