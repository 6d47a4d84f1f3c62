#include "platform/ui/StdCtrls.h"

#include "platform/ui/ClickLeavingFocus.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MascaraVazia.h"

#include <QHash>
#include <QMouseEvent>
#include <QValidator>

namespace kv {

namespace stdctrls {

// Turns typed and pasted text to one letter case.
class CaseValidator : public QValidator
{
public:
    CaseValidator(TEditCharCase charCase, QObject *parent) : QValidator(parent), m_case(charCase) {}
    State validate(QString &input, int &) const override
    {
        input = m_case == ecUpperCase ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    TEditCharCase m_case;
};

// Characters that have a meaning in a Qt input mask and so must be escaped
// when the original mask uses them as literals.
bool isQtMaskSpecial(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\").contains(c);
}

struct ParsedMask {
    QString qtMask;
    std::vector<bool> literal;  // per shown position
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
};

ParsedMask parseMask(const QString &editMask)
{
    ParsedMask p;
    if (editMask.isEmpty())
        return p;
    // The last two ";"-separated sections are the options; the mask itself
    // may hold an escaped ";".
    QString mask = editMask;
    const QStringList parts = editMask.split(QLatin1Char(';'));
    if (parts.size() >= 3 && parts.last().size() <= 1 && parts.at(parts.size() - 2).size() <= 1) {
        p.saveLiterals = parts.at(parts.size() - 2) != QLatin1String("0");
        if (!parts.last().isEmpty())
            p.blank = parts.last().at(0);
        mask = editMask.left(editMask.size() - parts.last().size() - parts.at(parts.size() - 2).size() - 2);
    } else if (parts.size() == 2 && parts.last().size() <= 1) {
        p.saveLiterals = parts.last() != QLatin1String("0");
        mask = parts.first();
    }
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        auto placeholder = [&p](char q) {
            p.qtMask += QLatin1Char(q);
            p.literal.push_back(false);
        };
        switch (c.unicode()) {
        case 'L': placeholder('A'); break;
        case 'l': placeholder('a'); break;
        case 'A': placeholder('N'); break;
        case 'a': placeholder('n'); break;
        case 'C': placeholder('X'); break;
        case 'c': placeholder('x'); break;
        case '0': placeholder('9'); break;
        case '9': placeholder('0'); break;
        case '#': placeholder('#'); break;
        case '>':
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('<')) {
                p.qtMask += QLatin1Char('!');
                ++i;
            } else {
                p.qtMask += c;
            }
            break;
        case '<': p.qtMask += c; break;
        case '!': break;  // blanks lead instead of trail: no equivalent, no effect on the text
        default: {
            QChar lit = c;
            if (c == QLatin1Char('\\') && i + 1 < mask.size())
                lit = mask.at(++i);
            else if (c == QLatin1Char('_'))
                lit = QLatin1Char(' ');
            if (isQtMaskSpecial(lit))
                p.qtMask += QLatin1Char('\\');
            p.qtMask += lit;
            p.literal.push_back(true);
            break;
        }
        }
    }
    p.qtMask += QLatin1Char(';');
    p.qtMask += p.blank;
    return p;
}

// A click into a masked edit that holds nothing yet starts the typing at
// its first blank: where the click fell, the digits typed after it landed in
// the middle ("_2/51/1202") or past the end (dropped). Done as the button
// is released, after the edit placed the cursor, unless a drag selected.
class InicioMascara : public QObject
{
public:
    explicit InicioMascara(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton
            && !m_edit->hasSelectedText())
            if (const int primeiro = PrimeiroBrancoMascaraVazia(m_edit); primeiro >= 0)
                m_edit->setCursorPosition(primeiro);
        return false;
    }

private:
    QLineEdit *m_edit;
};

} // namespace stdctrls

int PrimeiroBrancoMascaraVazia(const QLineEdit *edit)
{
    const QString mascara = edit->inputMask();
    if (mascara.isEmpty())
        return -1;
    // What the edit shows with nothing typed, once per mask.
    static QHash<QString, QString> vazias;
    auto vazia = vazias.find(mascara);
    if (vazia == vazias.end()) {
        QLineEdit sonda;
        sonda.setInputMask(mascara);
        vazia = vazias.insert(mascara, sonda.displayText());
    }
    const QString mostrado = edit->displayText();
    if (mostrado != *vazia)
        return -1;
    const int separador = mascara.lastIndexOf(QLatin1Char(';'));
    const QChar branco = separador >= 0 && separador + 1 < mascara.size() ? mascara.at(separador + 1) : QLatin1Char(' ');
    return qMax(0, int(mostrado.indexOf(branco)));
}

QString qtInputMask(const QString &editMask)
{
    return stdctrls::parseMask(editMask).qtMask;
}

// --- EditBase

EditBase::EditBase(QWidget *parent) : QLineEdit(parent), TWinControl(this, clWindow)
{
    installEventFilter(new stdctrls::InicioMascara(this));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            guarded(this, [this] { OnChange(this); });
    });
}

void EditBase::SetMaxLength(int length)
{
    m_maxLength = length;
    setMaxLength(length > 0 ? length : 32767);
}

void EditBase::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    delete validator();
    setValidator(charCase == ecNormal ? nullptr : new stdctrls::CaseValidator(charCase, this));
    if (charCase != ecNormal)
        setText(charCase == ecUpperCase ? text().toUpper() : text().toLower());
}

void EditBase::SetPasswordChar(QChar c)
{
    setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void EditBase::setEditMask(const QString &mask)
{
    m_editMask = mask;
    const stdctrls::ParsedMask p = stdctrls::parseMask(mask);
    m_literal = p.literal;
    m_saveLiterals = p.saveLiterals;
    m_blank = p.blank;
    setInputMask(mask.isEmpty() ? QString() : p.qtMask);
}

QString EditBase::maskedText() const
{
    if (m_editMask.isEmpty() || m_saveLiterals)
        return text();
    const QString shown = displayText();
    QString typed;
    for (int i = 0; i < shown.size() && i < int(m_literal.size()); ++i)
        if (!m_literal[i] && shown.at(i) != m_blank)
            typed += shown.at(i);
    return typed;
}

void EditBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (OnDblClick)
        guarded(this, [this] { OnDblClick(this); });
}

} // namespace kv

// --- TLabel

TLabel::TLabel(QWidget *parent, const QString &caption) : QLabel(caption, parent), TControl(this, clBtnFace) {}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    if (m_designWidth >= 0)
        SetWidth(m_designWidth);
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (m_designWidth >= 0)
        SetWidth(m_designWidth);
}

void TLabel::SetWidth(int width)
{
    m_designWidth = width;
    int needed = width;
    if (m_autoSize && !wordWrap() && !(alignment() & (Qt::AlignRight | Qt::AlignHCenter)))
        needed = qMax(width, fontMetrics().horizontalAdvance(text()) + 2 * margin() + qMax(0, indent()));
    TControl::SetWidth(needed);
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && OnClick)
        kv::guarded(this, [this] { Click(); });
}

void TLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is one click (its first press) and then the double
    // click: the second press is not a click of its own, as it would be
    // through the base class.
    event->accept();
    if (OnDblClick)
        kv::guarded(this, [this] { OnDblClick(this); });
}

// --- TEdit, TMaskEdit

TEdit::TEdit(QWidget *parent) : kv::EditBase(parent) {}

TMaskEdit::TMaskEdit(QWidget *parent) : kv::EditBase(parent) {}

// --- MemoBase, ComboBase

namespace kv {

MemoBase::MemoBase(QWidget *parent) : QPlainTextEdit(parent), TWinControl(this, clWindow)
{
    // Tab leaves the memo, as in every other control.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange)
            guarded(this, [this] { OnChange(this); });
    });
}

QStringList MemoBase::Lines() const
{
    const QString t = toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void MemoBase::SetLines(const QStringList &lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

void MemoBase::SetWordWrap(bool wrap)
{
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void MemoBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (OnDblClick)
        guarded(this, [this] { OnDblClick(this); });
}

ComboBase::ComboBase(QWidget *parent) : QComboBox(parent), TWinControl(this, clWindow)
{
    SetStyle(csDropDown);
    connect(this, &QComboBox::activated, this, [this] { guarded(this, [this] { changed(); }); });
}

void ComboBase::changed()
{
    if (OnChange)
        OnChange(this);
}

void ComboBase::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    setEditable(style == csDropDown);
    if (QLineEdit *edit = lineEdit()) {
        setInsertPolicy(QComboBox::NoInsert);
        // Qt refuses a unique connection to a lambda, and the style may be
        // set again: the edit part carries a mark once it is connected (a
        // new edit part, after the style left and came back, has none).
        static const char *const ligado = "kvTextEditedLigado";
        if (!edit->property(ligado).toBool()) {
            edit->setProperty(ligado, true);
            connect(edit, &QLineEdit::textEdited, this, [this] { guarded(this, [this] { changed(); }); });
        }
    }
}

QStringList ComboBase::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void ComboBase::SetItems(const QStringList &items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void ComboBase::SetItemIndex(int index)
{
    setCurrentIndex(index);
}

void ComboBase::SetText(const QString &text)
{
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

} // namespace kv

TMemo::TMemo(QWidget *parent) : kv::MemoBase(parent) {}

TComboBox::TComboBox(QWidget *parent) : kv::ComboBase(parent) {}

// --- TCheckBox

TCheckBox::TCheckBox(QWidget *parent, const QString &caption)
    : QCheckBox(caption, parent), TWinControl(this, clBtnFace)
{
    connect(this, &QCheckBox::toggled, this, [this] { kv::guarded(this, [this] { Click(); }); });
}

// --- TGroupBox

TGroupBox::TGroupBox(QWidget *parent, const QString &caption)
    : QGroupBox(caption, parent), TWinControl(this, clBtnFace)
{
}

// --- TButton

TButton::TButton(QWidget *parent, const QString &caption) : QPushButton(caption, parent), TWinControl(this, clBtnFace)
{
    // Enter belongs to the screen's key rules, never to a default button.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { kv::guarded(this, [this] { Click(); }); });
}

void TButton::mousePressEvent(QMouseEvent *event)
{
    // The focus came (or was refused) before the press reached the button:
    // a field whose exit check refused keeps the focus, and the button's
    // action must not run over what the field holds.
    if (event->button() == Qt::LeftButton && kv::pressRefusedFocus(this)) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

bool TButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        // Qt clicks on an accelerator without moving the focus, so the field
        // being typed would never be left; an ambiguous one only moves the
        // focus, which leaves the field by itself.
        if (!shortcut->isAmbiguous() && isEnabled()) {
            kv::clickLeavingFocus(this, [this] { click(); });
            return true;
        }
    }
    return QPushButton::event(event);
}

void TButton::Click()
{
    TWinControl::Click();
    if (m_modalResult != mrNone)
        if (TForm *form = kv::formOf(this))
            form->SetModalResult(m_modalResult);
}
