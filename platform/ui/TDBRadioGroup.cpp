/*
 * Keeps a radio group and one field in step: showField chooses the item whose value the field
 * holds, and Click writes the chosen item's value back. The field link calls showField on each
 * data change. While showField sets the item, m_showing is set, so any Click raised then does not
 * write to the field.
 */
#include "platform/ui/TDBRadioGroup.h"

#include "platform/db/TField.h"

TDBRadioGroup::TDBRadioGroup(QWidget *parent, const QString &caption) : TRadioGroup(parent, caption)
{
    m_link.onDataChange = [this] { showField(); };
}

void TDBRadioGroup::SetValues(const QStringList &values)
{
    m_values = values;
    showField();
}

void TDBRadioGroup::SetOtherValues(const QStringList &values)
{
    m_otherValues = values;
    showField();
}

QString TDBRadioGroup::valorDoItem(int index) const
{
    // Captions stand in when Values is empty. An index out of range, such as -1 for no item, gives
    // an empty value.
    const QStringList &valores = m_values.isEmpty() ? Items() : m_values;
    return index >= 0 && index < valores.size() ? valores.at(index) : QString();
}

QString TDBRadioGroup::Value() const
{
    return valorDoItem(ItemIndex());
}

void TDBRadioGroup::Click()
{
    if (!m_showing) {
        TField *f = m_link.Field();
        // Read first: entering edit shows the field again, over the choice.
        const QString escolhido = Value();
        // Showing the field again undoes a choice the dataset cannot take.
        if (m_readOnly || !f || !m_link.Edit()) {
            showField();
            return;
        }
        f->SetAsString(escolhido);
    }
    TRadioGroup::Click();
}

void TDBRadioGroup::showField()
{
    const TField *f = m_link.Field();
    const QString valor = f && !f->IsNull() ? f->AsString() : QString();
    const QStringList &valores = m_values.isEmpty() ? Items() : m_values;
    int item = valor.isEmpty() ? -1 : int(valores.indexOf(valor));
    // Example: Values {"M","F"}, OtherValues {"1","2"}, field "2". "2" is not in Values, and its
    // position 1 in OtherValues is below 2, so item 1 ("F") is chosen. A miss in OtherValues gives
    // -1, and -1 is kept.
    if (item < 0 && !valor.isEmpty() && m_otherValues.indexOf(valor) < valores.size())
        item = int(m_otherValues.indexOf(valor));
    m_showing = true;
    SetItemIndex(item);
    m_showing = false;
}
