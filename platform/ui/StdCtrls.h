#pragma once
// Labels, edits, memos, combo boxes, check boxes, group boxes and buttons.

#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <vector>

class QButtonGroup;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TComboBoxStyle { csDropDown, csDropDownList };

class TLabel : public QLabel, public TControl
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr, const QString &caption = {});
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    // A label sized by the design grows to its caption when the caption is
    // wider, as the design's labels size themselves; a left-aligned,
    // single-line label only, so that its text stays where it was placed.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    void SetWidth(int width) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_designWidth = -1;
    bool m_autoSize = true;
};

namespace kv {

// What the single-line edits share: text, read-only, length, letter case and
// OnChange (which fires for typed and assigned text alike).
class EditBase : public QLineEdit, public TWinControl
{
    Q_OBJECT
public:
    explicit EditBase(QWidget *parent = nullptr);

    virtual QString Text() const { return text(); }
    virtual void SetText(const QString &text) { setText(text); }
    bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    void SetPasswordChar(QChar c);
    void SelectAll() { selectAll(); }
    void Clear() { SetText(QString()); }

    TNotifyEvent OnChange;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The mask in the original notation (see TMaskEdit), for the masked
    // edits; the text as typed, literals dropped when the mask says so.
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask);
    QString maskedText() const;

private:
    int m_maxLength = 0;
    TEditCharCase m_charCase = ecNormal;
    QString m_editMask;
    std::vector<bool> m_literal;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
};

} // namespace kv

class TEdit : public kv::EditBase
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
};

// An edit with a mask in the original platform's notation: the mask, then
// ";" and 1 (Text keeps the literal characters) or 0 (it does not), then ";"
// and the character shown in empty places ("999.999.999-99;0;_").
class TMaskEdit : public kv::EditBase
{
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return editMask(); }
    void SetEditMask(const QString &mask) { setEditMask(mask); }
    // The text as typed, literal characters dropped when the mask says so.
    QString Text() const override { return maskedText(); }
    // The text shown, with literal and blank characters.
    QString EditText() const { return displayText(); }
};

namespace kv {

// The Qt input mask of a mask in the original notation; empty for none.
QString qtInputMask(const QString &editMask);

} // namespace kv

namespace kv {

// What the multi-line edits share.
class MemoBase : public QPlainTextEdit, public TWinControl
{
    Q_OBJECT
public:
    explicit MemoBase(QWidget *parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString &text) { setPlainText(text); }
    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SetWordWrap(bool wrap);
    void Clear() { clear(); }

    TNotifyEvent OnChange;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// What the combo boxes share.
class ComboBase : public QComboBox, public TWinControl
{
    Q_OBJECT
public:
    explicit ComboBase(QWidget *parent = nullptr);

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    QStringList Items() const;
    void SetItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    void SetText(const QString &text);

    // The user chose an item or typed in the edit part.
    TNotifyEvent OnChange;

protected:
    // Runs when the user chose or typed; fires OnChange.
    virtual void changed();

private:
    TComboBoxStyle m_style = csDropDown;
};

} // namespace kv

class TMemo : public kv::MemoBase
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);
};

class TComboBox : public kv::ComboBase
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);
};

class TCheckBox : public QCheckBox, public TWinControl
{
    Q_OBJECT
public:
    explicit TCheckBox(QWidget *parent = nullptr, const QString &caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    // Fires OnClick when the state changes, as a click would.
    void SetChecked(bool checked) { setChecked(checked); }
};

class TGroupBox : public QGroupBox, public TWinControl
{
    Q_OBJECT
public:
    explicit TGroupBox(QWidget *parent = nullptr, const QString &caption = {});
    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
};

class TButton : public QPushButton, public TWinControl
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr, const QString &caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    // A button with a modal result ends its modal form with it, after OnClick.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    void Click() override;

protected:
    // A press whose focus the field being left refused clicks nothing.
    void mousePressEvent(QMouseEvent *event) override;
    // Its accelerator (Alt + the underlined letter) leaves the field being
    // typed first, as a click does: a field whose exit check refuses keeps
    // the focus and the button clicks nothing.
    bool event(QEvent *event) override;

private:
    int m_modalResult = 0;
};
