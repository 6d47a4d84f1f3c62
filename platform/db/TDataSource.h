#pragma once
// Links a dataset to the controls that show it. Controls derive from
// TDataLink and attach to a data source; the dataset tells every link of
// every source what happened. Screens use the source's own events.

#include "platform/db/TFieldType.h"

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *ds);
    TDataSet *DataSet() const;
    bool Active() const;    // the dataset is open
    bool Editing() const;   // the dataset is editing or inserting

    // Opened or closed.
    virtual void ActiveChanged() {}
    // Records changed as a whole (open, insert, cancel, refresh, filter ...).
    virtual void DataSetChanged() {}
    // The current record moved.
    virtual void DataSetScrolled() { DataSetChanged(); }
    // A field of the current record changed (null: the whole record).
    virtual void RecordChanged(TField *) {}
    // The dataset entered or left editing/inserting.
    virtual void EditingChanged() {}
    // Post is starting: write the control's pending text into its field.
    virtual void UpdateData() {}
    // A field asks for its control to take the focus; set handled when done.
    virtual void FocusControl(TField *, bool &handled) {}
    // Records were appended after the last one; by default as any change.
    virtual void RecordsAppended() { DataSetChanged(); }

private:
    friend class TDataSource;
    TDataSource *m_dataSource = nullptr;
};

class TDataSource
{
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet *ds) { SetDataSet(ds); }
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds);
    // Controls may put the dataset into edit when the user types.
    bool AutoEdit = true;
    // While false, nothing is passed on to links or events.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    // The dataset's state, dsInactive without a dataset or while disabled.
    TDataSetState State() const;
    // Puts the dataset into edit when AutoEdit allows (used by controls).
    void Edit();

    // A record moved or a field changed (field null for the whole record).
    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;
    // Post is starting (after the links wrote their text).
    std::function<void(TDataSource *)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void notify(TDataEvent event, TField *field);
    void addLink(TDataLink *l);
    void removeLink(TDataLink *l);

    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    TDataSetState m_lastState = dsInactive;
    std::vector<TDataLink *> m_links;
};
