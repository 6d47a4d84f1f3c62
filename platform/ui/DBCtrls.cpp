/*
 * Binds edits, memos, combo boxes, check boxes and lookup combo boxes to a dataset field through
 * FieldLink. FieldLink turns the dataset's notifications into three callbacks: show the field,
 * write the typing into it, and recheck read-only. Each control wraps its own updates in m_loading
 * so they are not taken for typing. The first real change goes through userChanged, which puts the
 * dataset into edit and then restores the typing that showing the field again overwrote. Typed
 * text is only pending while modified is set; it is written on exit or when the dataset asks for
 * data, and dropped whenever the field is shown anew. The check box and the lookup combo box write
 * their field at once instead.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/MascaraVazia.h"

#include <QEvent>

#include <functional>
#include <utility>

namespace kv {

// --- FieldLink

void FieldLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    // Shows the newly named field and drops any typing still pending for the old one.
    dataChange();
}

TField *FieldLink::Field() const
{
    TDataSet *ds = DataSet();
    // Null when there is no dataset, the link is inactive or no field name is set; otherwise
    // whatever FindField returns, null for a name the dataset lacks.
    return ds && Active() && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

bool FieldLink::CanModify() const
{
    TField *f = Field();
    // Read-only, calculated and lookup fields never take typing, even while the dataset is already
    // in edit.
    if (!f || f->ReadOnly() || f->Calculated() || f->Lookup())
        return false;
    if (Editing())
        return true;
    TDataSet *ds = DataSet();
    // Not yet editing: only a browsing dataset that allows changes, behind a data source with
    // AutoEdit on, may be put into edit by the first keystroke.
    return DataSource()->AutoEdit && ds->State() == dsBrowse && ds->CanModify();
}

bool FieldLink::Edit()
{
    if (!CanModify())
        return false;
    if (!Editing())
        DataSource()->Edit();
    // The result is read back from the link, so a data source whose Edit leaves the dataset out of
    // edit makes this return false.
    return Editing();
}

void FieldLink::dataChange()
{
    // Every new showing of the field clears the flag, so typing not yet written is no longer
    // written by UpdateData or DoExit.
    modified = false;
    if (onDataChange)
        onDataChange();
}

void FieldLink::ActiveChanged()
{
    dataChange();
}

void FieldLink::DataSetChanged()
{
    dataChange();
}

void FieldLink::RecordChanged(TField *field)
{
    // A null field means the whole record changed; a change to some other field leaves this
    // control and its pending typing alone.
    if (!field || field == Field())
        dataChange();
}

void FieldLink::EditingChanged()
{
    if (onEditingChange)
        onEditingChange();
}

void FieldLink::UpdateData()
{
    // Only typing marked by userChanged is written; a control left untouched never overwrites its
    // field with what it shows.
    if (modified && onUpdateData)
        onUpdateData();
}

void FieldLink::FocusControl(TField *field, bool &handled)
{
    // Skipped when an earlier control already took the focus for this field, when the field
    // belongs to another control, or when this one cannot take the focus now.
    if (handled || !field || field != Field() || !m_control->CanFocus())
        return;
    m_control->SetFocus();
    handled = true;
}

} // namespace kv

// --- TDBEdit

namespace {

// Calls back when the control it watches takes or loses the focus, before
// the control itself handles it.
class AoMudarFoco : public QObject
{
public:
    AoMudarFoco(QObject *dono, std::function<void()> mudou) : QObject(dono), m_mudou(std::move(mudou)) {}

    bool eventFilter(QObject *, QEvent *e) override
    {
        // Both directions call back, because a focused control shows a different text; returning
        // false lets the control handle the event as usual.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            m_mudou();
        return false;
    }

private:
    std::function<void()> m_mudou;
};

} // namespace

namespace kv {

QString TextoDoCampoNaMascara(const TField *campo, const QString &mascara, bool exibido)
{
    // The field's own text comes back unchanged unless the field is a date or date-time with a
    // value, no OnGetText handler and a mask to fit.
    const QString texto = exibido ? campo->DisplayText() : campo->Text();
    if (mascara.isEmpty() || campo->IsNull() || campo->OnGetText
        || (campo->DataType() != ftDate && campo->DataType() != ftDateTime))
        return texto;
    // The places of the year: the mask's characters after its second "/".
    const QString formato = mascara.section(QLatin1Char(';'), 0, 0);
    const int barra = int(formato.lastIndexOf(QLatin1Char('/')));
    int casas = 0;
    // Counts the 0, 9 or # characters right after the last slash of the mask's first section and
    // stops at any other; e.g. "99/99/00;1;_" gives 2 and "99/99/0000" gives 4.
    for (int i = barra + 1; barra >= 0 && i < formato.size() && QStringLiteral("09#").contains(formato[i]); ++i)
        ++casas;
    // Only a two-place year mask gets the date rebuilt with a two-digit year; a count of four, or
    // of none, keeps the field's text.
    if (casas != 2)
        return texto;
    return campo->AsDateTime().date().toString(QStringLiteral("dd/MM/yy"));
}

} // namespace kv

TDBEdit::TDBEdit(QWidget *parent) : kv::DataControl<kv::EditBase>(parent)
{
    // Whatever field the edit shows now decides whether a typed point is
    // the decimal comma.
    m_link.onDataChange = [this] {
        kv::MarcaDigitacaoDecimal(this, kv::CampoDecimal(m_link.Field()));
        // This handler replaces the one DataControl set, so it must still show the field after
        // marking the decimal typing.
        showField();
    };
    // textEdited fires only for the user's typing. The text and cursor are taken before
    // userChanged, because putting the dataset into edit shows the field again and overwrites
    // them; the restore step then puts them back.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const QString typed = text();
        const int cursor = cursorPosition();
        kv::guarded(this, [&] {
            userChanged([&] {
                setText(typed);
                setCursorPosition(cursor);
            });
        });
    });
    // Entering shows the edit text, leaving the display text; what was
    // typed stays until the field takes it (leaving writes it, and the
    // field shows itself again) or refuses it (the focus comes back), and
    // so does a text the program put in.
    installEventFilter(new AoMudarFoco(this, [this] {
        const TField *f = m_link.Field();
        const auto mostrado = [&](bool exibido) { return text() == kv::TextoDoCampoNaMascara(f, editMask(), exibido); };
        // The text is swapped only when nothing is pending and it is still one of the field's two
        // forms; showField then picks the edit or display form by whether the edit has the focus.
        if (!m_link.modified && f && (mostrado(false) || mostrado(true)))
            showField();
    }));
    showField();
}

void TDBEdit::showField()
{
    // Marks the text set below as the program's own, so userChanged ignores any change it causes.
    m_loading = true;
    TField *f = m_link.Field();
    const QString mask = f ? f->EditMask() : QString();
    if (mask != editMask())
        setEditMask(mask);
    // Only string and fixed-char fields cap the length, at the field's size; any other field, and
    // no field, pass 0.
    SetMaxLength(f && (f->DataType() == ftString || f->DataType() == ftFixedChar) ? f->Size() : 0);
    // Only the edit being typed in shows the edit text ("1234,5"); every
    // other one shows the field as it is displayed ("1.234,50"), while the
    // record is inserted or edited too.
    const bool typing = hasFocus() && !m_readOnly && m_link.CanModify();
    setText(!f ? QString() : kv::TextoDoCampoNaMascara(f, mask, !typing));
    m_loading = false;
    // Read-only is rechecked after the text is in, against the field and the dataset's state as
    // they are now.
    updateReadOnly();
}

void TDBEdit::writeField()
{
    // Only pending typing is written. The flag is cleared after EscreveTextoDigitado returns, so
    // if it raises the typing stays pending for the next exit or post.
    if (TField *f = m_link.Field(); f && m_link.modified) {
        kv::EscreveTextoDigitado(f, Text());
        m_link.modified = false;
    }
}

void TDBEdit::updateReadOnly()
{
    // Either the control's own flag or a field or dataset that refuses typing makes the edit
    // read-only; onEditingChange reruns this as editing starts and stops.
    setReadOnly(m_readOnly || !m_link.CanModify());
}

void TDBEdit::DoEnter()
{
    kv::EditBase::DoEnter();
    TField *f = m_link.Field();
    if (f && f->EditMask() != editMask()) {
        // showField would replace pending typing with the field's value, so the typed text is
        // saved, put back under the new mask and kept marked as pending.
        const bool typed = m_link.modified;
        const QString text = Text();
        showField();
        if (typed) {
            m_loading = true;
            setText(text);
            m_loading = false;
            m_link.modified = true;
        }
    }
}

// --- TDBMemo

TDBMemo::TDBMemo(QWidget *parent) : kv::DataControl<kv::MemoBase>(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged fires for setPlainText as well, so the memo's own loads stop here before any
        // text is captured.
        if (m_loading)
            return;
        const QString typed = toPlainText();
        const int cursor = textCursor().position();
        kv::guarded(this, [&] {
            userChanged([&] {
                setPlainText(typed);
                QTextCursor c = textCursor();
                // The restored cursor is kept within the typed text.
                c.setPosition(qMin(cursor, int(typed.size())));
                setTextCursor(c);
            });
        });
    });
    showField();
}

void TDBMemo::showField()
{
    m_loading = true;
    TField *f = m_link.Field();
    // The field is shown as AsString whatever its type; with no field the memo is empty.
    setPlainText(f ? f->AsString() : QString());
    m_loading = false;
    updateReadOnly();
}

void TDBMemo::writeField()
{
    if (TField *f = m_link.Field(); f && m_link.modified) {
        // The text is written as it stands, with no mask step like the edit's.
        f->SetAsString(toPlainText());
        m_link.modified = false;
    }
}

void TDBMemo::updateReadOnly()
{
    setReadOnly(m_readOnly || !m_link.CanModify());
}

// --- TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent) : kv::DataControl<kv::ComboBase>(parent)
{
    showField();
}

void TDBComboBox::changed()
{
    // A load by showField changes the selection too, and that is not the user's choice.
    if (m_loading)
        return;
    if (m_readOnly)
        return showField();
    const QString chosen = Text();
    // ComboBase's own change handling runs only once the dataset is in edit and the choice is
    // pending; a refused choice was already replaced by showField inside userChanged.
    if (userChanged([&] { SetText(chosen); }))
        kv::ComboBase::changed();
}

void TDBComboBox::showField()
{
    m_loading = true;
    TField *f = m_link.Field();
    const QString value = f ? f->Text() : QString();
    // A non-editable list selects the item that has the field's text, or none (index -1) when no
    // item has that text.
    if (isEditable())
        setEditText(value);
    else
        setCurrentIndex(findText(value));
    m_loading = false;
    updateReadOnly();
}

void TDBComboBox::writeField()
{
    if (TField *f = m_link.Field(); f && m_link.modified) {
        kv::EscreveTextoDigitado(f, Text());
        m_link.modified = false;
    }
}

void TDBComboBox::updateReadOnly()
{
    // A combo box that cannot change its field takes no typing; a choice from
    // its list is put back by changed().
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(m_readOnly || !m_link.CanModify());
}

// --- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget *parent, const QString &caption)
    : QCheckBox(caption, parent), TWinControl(this, clBtnFace)
{
    // Only redraws: the box writes its field at once, so it has no pending typing and no
    // UpdateData handler.
    m_link.onDataChange = [this] { showField(); };
    // clicked arrives after nextCheckState has written the field, and runs OnClick through Click.
    connect(this, &QCheckBox::clicked, this, [this] { kv::guarded(this, [this] { Click(); }); });
    showField();
}

void TDBCheckBox::SetValueChecked(const QString &v)
{
    m_valueChecked = v;
    // Redrawn because the checked state depends on the value list.
    showField();
}

void TDBCheckBox::SetValueUnchecked(const QString &v)
{
    m_valueUnchecked = v;
    showField();
}

void TDBCheckBox::SetReadOnly(bool readOnly)
{
    // Nothing is redrawn; nextCheckState reads the flag on each click.
    m_readOnly = readOnly;
}

void TDBCheckBox::showField()
{
    TField *f = m_link.Field();
    bool on = false;
    if (f && !f->IsNull()) {
        // A boolean field is read as such. Any other field is checked when its text equals,
        // ignoring case, one of the ';'-separated entries of ValueChecked, so "Y;Yes" checks both
        // "y" and "YES". A null field or no field leaves the box unchecked.
        if (f->DataType() == ftBoolean)
            on = f->AsBoolean();
        else
            for (const QString &v : m_valueChecked.split(QLatin1Char(';')))
                on = on || f->AsString().compare(v, Qt::CaseInsensitive) == 0;
    }
    // Blocks the box's signals while the program sets its state, so toggled and stateChanged do
    // not fire for it.
    const QSignalBlocker block(this);
    setChecked(on);
}

// Replaces the toggle of a click: the box writes the opposite of its shown state into the field
// and then shows the field. A read-only box, a missing field or a dataset that cannot go into edit
// leaves the box as it was.
void TDBCheckBox::nextCheckState()
{
    kv::guarded(this, [this] {
        TField *f = m_link.Field();
        if (m_readOnly || !f || !m_link.Edit())
            return;
        const bool on = !isChecked();
        if (f->DataType() == ftBoolean)
            f->SetAsBoolean(on);
        else
            f->SetAsString((on ? m_valueChecked : m_valueUnchecked).section(QLatin1Char(';'), 0, 0));
        showField();
    });
}

// --- TDBLookupComboBox

class TDBLookupComboBox::ListLink : public TDataLink
{
public:
    explicit ListLink(TDBLookupComboBox *owner) : m_owner(owner) {}
    void ActiveChanged() override { m_owner->loadList(); }
    void DataSetChanged() override { m_owner->loadList(); }
    // Moving the list's cursor changes none of its rows, so the list is not rebuilt.
    void DataSetScrolled() override {}
    void RecordChanged(TField *) override { m_owner->loadList(); }

private:
    TDBLookupComboBox *m_owner;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent), TWinControl(this, clWindow), m_list(std::make_unique<ListLink>(this))
{
    m_link.onDataChange = [this] { showField(); };
    connect(this, &QComboBox::activated, this, [this](int index) {
        // activated fires only for the user's choice; this check still skips anything that arrives
        // during the program's own loads.
        if (m_loading)
            return;
        kv::guarded(this, [this, index] {
            TField *f = m_link.Field();
            // A refused choice is undone by selecting again the row of the field's current key.
            if (m_readOnly || !f || !m_link.Edit()) {
                showField();
                return;
            }
            // The key comes from the list kept in step with the items; for index -1, m_keys.value
            // gives an invalid QVariant.
            f->SetValue(m_keys.value(index));
            // OnChange runs only after the field has taken the key.
            if (OnChange)
                OnChange(this);
        });
    });
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource *TDBLookupComboBox::ListSource() const
{
    return m_list->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource *ds)
{
    m_list->SetDataSource(ds);
}

void TDBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    loadList();
}

void TDBLookupComboBox::SetListField(const QString &name)
{
    m_listField = name;
    loadList();
}

QVariant TDBLookupComboBox::KeyValue() const
{
    // Invalid when no row is selected, because currentIndex() is then -1.
    return m_keys.value(currentIndex());
}

void TDBLookupComboBox::SetKeyValue(const QVariant &key)
{
    m_loading = true;
    int found = -1;
    // Keys compare as strings, so an integer key 7 selects a row whose key reads "7". The first
    // match wins. An invalid key, or one missing from the list, selects none.
    for (int i = 0; i < m_keys.size() && found < 0; ++i)
        if (key.isValid() && m_keys.at(i).toString() == key.toString())
            found = i;
    setCurrentIndex(found);
    m_loading = false;
}

void TDBLookupComboBox::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void TDBLookupComboBox::loadList()
{
    m_loading = true;
    // Items and keys are cleared together so that item i always has key m_keys[i].
    clear();
    m_keys.clear();
    TDataSet *ds = m_list->DataSet();
    // Both fields must exist in an open list dataset; otherwise the list stays empty.
    TField *key = ds && m_list->Active() ? ds->FindField(m_keyField) : nullptr;
    TField *shown = ds && m_list->Active() ? ds->FindField(m_listField) : nullptr;
    if (key && shown) {
        // Read in place: the list's dataset keeps its current record.
        for (int rec = 1; rec <= ds->RecordCount(); ++rec) {
            m_keys << ds->ValueAt(rec, key);
            addItem(ds->DisplayTextAt(rec, shown));
        }
    }
    m_loading = false;
    // Selects the bound field's key in the rebuilt list.
    showField();
}

void TDBLookupComboBox::showField()
{
    TField *f = m_link.Field();
    // A null field, or no field, clears the selection.
    SetKeyValue(f && !f->IsNull() ? f->Value() : QVariant());
}
