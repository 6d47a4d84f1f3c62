#pragma once
// Controls bound to a field of a data source.
//
// Each shows its field of the current record and follows the dataset: a
// new record, a scroll or a changed field redraws it. Typing into it puts the
// dataset into edit when the data source allows (AutoEdit); where it cannot,
// the control does not take the typing. What was typed is written into the
// field when the control is left and when the record is posted; a value the
// field refuses keeps the focus in the control.

#include "platform/db/TDataSource.h"
#include "platform/ui/StdCtrls.h"

class TField;

namespace kv {

// The link of one control to one field.
class FieldLink : public TDataLink
{
public:
    explicit FieldLink(TWinControl *control) : m_control(control) {}

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field in the open dataset; null when closed or absent.
    TField *Field() const;
    // Whether the control may be typed in now (an editing dataset, or one
    // the data source may put into edit), and puts the dataset into edit
    // when it may. False leaves everything as it was.
    bool CanModify() const;
    bool Edit();

    bool modified = false;
    std::function<void()> onDataChange;
    std::function<void()> onUpdateData;
    std::function<void()> onEditingChange;

    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void FocusControl(TField *field, bool &handled) override;

private:
    void dataChange();

    TWinControl *m_control;
    QString m_fieldName;
};

} // namespace kv

namespace kv {

// What the edit, memo and combo box bound to a field share: the link, the
// read-only flag of their own, writing on exit and the start of typing.
template <class Base>
class DataControl : public Base
{
public:
    explicit DataControl(QWidget *parent) : Base(parent)
    {
        m_link.onDataChange = [this] { showField(); };
        m_link.onUpdateData = [this] { writeField(); };
        m_link.onEditingChange = [this] { updateReadOnly(); };
    }

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *ds) { m_link.SetDataSource(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly)
    {
        m_readOnly = readOnly;
        updateReadOnly();
    }

    // The field takes what was typed first: a value it refuses keeps the
    // focus here.
    void DoExit() override
    {
        if (m_link.modified)
            writeField();
        Base::DoExit();
    }

protected:
    virtual void showField() = 0;
    virtual void writeField() = 0;
    virtual void updateReadOnly() = 0;

    // The user changed the content: the dataset goes into edit, which shows
    // the field again, so `restore` puts the typing back. False when the
    // dataset cannot be edited (the field is shown again).
    bool userChanged(const std::function<void()> &restore)
    {
        if (m_loading)
            return false;
        if (!m_link.Editing()) {
            if (!m_link.Edit()) {
                showField();
                return false;
            }
            m_loading = true;
            restore();
            m_loading = false;
        }
        m_link.modified = true;
        return true;
    }

    FieldLink m_link{this};
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace kv

class TDBEdit : public kv::DataControl<kv::EditBase>
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    // The text as typed (the field's mask applied).
    QString Text() const override { return maskedText(); }
    // After OnEnter the control takes the mask its field has then (a
    // handler may have changed it).
    void DoEnter() override;

protected:
    void showField() override;
    void writeField() override;
    void updateReadOnly() override;
};

class TDBMemo : public kv::DataControl<kv::MemoBase>
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

protected:
    void showField() override;
    void writeField() override;
    void updateReadOnly() override;
};

class TDBComboBox : public kv::DataControl<kv::ComboBase>
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);

protected:
    void changed() override;
    void showField() override;
    void writeField() override;
    void updateReadOnly() override;
};

// Checked when the field's text is ValueChecked (a boolean field: when true).
class TDBCheckBox : public QCheckBox, public TWinControl
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr, const QString &caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *ds) { m_link.SetDataSource(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &v);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &v);
    bool Checked() const { return isChecked(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

protected:
    void nextCheckState() override;

private:
    void showField();

    kv::FieldLink m_link{this};
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

// A list of the rows of ListSource: shows ListField, writes KeyField of the
// chosen row into the bound field.
class TDBLookupComboBox : public QComboBox, public TWinControl
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *ds) { m_link.SetDataSource(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    TDataSource *ListSource() const;
    void SetListSource(TDataSource *ds);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &name);
    // The key of the shown row; invalid when none.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    QString Text() const { return currentText(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    TNotifyEvent OnChange;

private:
    class ListLink;
    void loadList();
    void showField();

    kv::FieldLink m_link{this};
    std::unique_ptr<ListLink> m_list;
    QString m_keyField, m_listField;
    QList<QVariant> m_keys;
    bool m_readOnly = false;
    bool m_loading = false;
};
