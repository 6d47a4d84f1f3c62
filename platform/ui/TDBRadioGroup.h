#pragma once
// A radio group bound to a field: the item whose value the field holds is
// chosen, and choosing an item writes its value into the field when the
// dataset may be edited (otherwise the field's item is chosen again). The
// values are Values, or the items' captions when Values is empty; a field
// value outside them leaves no item chosen.

#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <QStringList>

class TDBRadioGroup : public TRadioGroup
{
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr, const QString &caption = {});

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *ds) { m_link.SetDataSource(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &values);
    // Field values that also choose an item, item by item: another coding
    // the column holds in rows written elsewhere. Choosing an item still
    // writes its value from Values.
    QStringList OtherValues() const { return m_otherValues; }
    void SetOtherValues(const QStringList &values);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The value of the chosen item; empty when none is chosen.
    QString Value() const;

    void Click() override;

private:
    void showField();
    QString valorDoItem(int index) const;

    kv::FieldLink m_link{this};
    QStringList m_values;
    QStringList m_otherValues;
    bool m_readOnly = false;
    bool m_showing = false;
};
