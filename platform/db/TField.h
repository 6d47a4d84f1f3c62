#pragma once
// One column of a dataset, read and written on the dataset's current record.
//
// One class serves every data type (DataType()). Values are held exactly:
// `numeric` as kv::Decimal (never through a binary float), dates as QDate,
// date-times as local QDateTime, times as QTime, bytes as QByteArray.
// Value() gives a QVariant of the field's own type, or an invalid QVariant
// when the field is NULL.
//
// Text conversions use the program's fixed formats: decimal comma, dates
// "dd/MM/yyyy", times "hh:mm:ss". Invalid text raises the class library's
// messages ("'abc' is not a valid integer value", "'x' is not a valid
// floating point value", "'x' is not a valid date", "'x' is not a valid time",
// "'x' is not a valid date and time"). Assigning an empty text makes any
// field NULL, texts included (as the engine the screens were written for did).

#include "platform/db/Decimal.h"
#include "platform/db/TFieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

class TDataSet;

class TField
{
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType,
           TFieldKind kind = fkData, int size = 0);
    ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkInternalCalc; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    // Position in the dataset's field list, from 0.
    int Index() const;
    // Declared length of a text field (0 when unlimited), decimals of a numeric one.
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }

    // The label of messages and grid titles; the field name when never set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &v) { m_displayLabel = v; }
    QString DisplayName() const { return DisplayLabel(); }
    // Characters shown; a default by type when never set.
    int DisplayWidth() const;
    void SetDisplayWidth(int v) { m_displayWidth = v; }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }
    int Alignment() const { return m_alignment; }       // Qt::Alignment flags; 0 = by type
    void SetAlignment(int v) { m_alignment = v; }
    // Masks for DisplayText()/Text() of numbers (FormatFloat style, "#,##0.00")
    // and dates ("dd/MM/yyyy"); empty = the default form.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &v) { m_displayFormat = v; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &v) { m_editFormat = v; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &v) { m_editMask = v; }

    // Lookup fields: the value of LookupResultField in the row of
    // LookupDataSet whose LookupKeyFields equal this dataset's KeyFields
    // (";"-separated lists of the same length).
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *v) { m_lookupDataSet = v; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &v) { m_lookupKeyFields = v; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &v) { m_lookupResultField = v; }
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &v) { m_keyFields = v; }

    // Reading. NULL reads as "", 0, false, an invalid date/time.
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    kv::Decimal AsDecimal() const;
    kv::Decimal AsCurrency() const { return AsDecimal().round(4); }
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // The value on the record before the current edit and any pending cached
    // update (as read from the database); NULL for an inserted record.
    QVariant OldValue() const;
    // Display and edit texts (DisplayFormat/EditFormat applied); OnGetText
    // replaces them when set.
    QString DisplayText() const;
    QString Text() const;

    // Writing: the dataset must be editing or inserting (calculated fields:
    // calculating); a read-only field raises "Field 'X' cannot be modified".
    // OnValidate runs with the new value in place; when it raises, the old
    // value is restored. Then the controls are told and OnChange runs.
    void SetValue(const QVariant &v);
    void Clear();
    void SetAsString(const QString &v);
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsDecimal(const kv::Decimal &v);
    void SetAsCurrency(const kv::Decimal &v);   // rounded to 4 decimals first
    void SetAsFloat(double v);                   // rounded to 10 decimals
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate &v);
    void SetAsTime(const QTime &v);
    void SetAsDateTime(const QDateTime &v);
    void SetAsBytes(const QByteArray &v);
    // What a control writes: OnSetText when set, else SetAsString.
    void SetText(const QString &v);

    // Asks the controls showing this field to take the focus.
    void FocusControl();

    std::function<void(TField *)> OnValidate;
    std::function<void(TField *)> OnChange;
    std::function<void(TField *, QString &text, bool displayText)> OnGetText;
    std::function<void(TField *, const QString &text)> OnSetText;

    // Converts a value to this field's type (rounding currency to 4 and other
    // numerics to 10 decimals); raises the class library's messages for text
    // that does not convert. Used by the writers and by the dataset.
    QVariant Convert(const QVariant &v) const;

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    TFieldKind m_fieldKind;
    int m_size;
    QString m_displayLabel;
    int m_displayWidth = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    int m_tag = 0;
    int m_alignment = 0;
    QString m_displayFormat, m_editFormat, m_editMask;
    TDataSet *m_lookupDataSet = nullptr;
    QString m_lookupKeyFields, m_lookupResultField, m_keyFields;
    // Set by the dataset: the column of the current result this field reads
    // (-1 when none), the slot in the record buffer, whether added by the
    // program (persistent) or created at Open.
    int m_column = -1;
    int m_slot = -1;
    bool m_persistent = false;
    unsigned m_pgType = 0;
};
