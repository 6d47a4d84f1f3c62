#pragma once
// The dataset: a list of records with a current one, its fields, its state
// machine (browse, edit, insert ...), the events of each step, the links to
// the controls (through TDataSource) and the cache of updates.
//
// Records come from a query result and are kept as the server's text until
// written; an edited or inserted record keeps its own values. With
// CachedUpdates on, Post and Delete only mark the record; ApplyUpdates writes
// the pending records, in the order they were first changed, through the
// update object (TUpdateSQL) or, without one, through statements built from
// TableName and KeyFieldNames. With CachedUpdates off the same writing happens
// at each Post and Delete.
//
// ApplyUpdates does not commit the cache: the records stay pending until
// CommitUpdates (after the caller's commit), so a failed transaction can be
// rolled back and applied again. When no transaction is open on the database,
// ApplyUpdates runs in one of its own, commits it and commits the cache, so a
// failure never leaves half the records written and still pending.

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TDatabase;
class TUpdateSQL;
namespace kv {
class PgResult;
}
namespace dataset_impl {
struct Row;
}

class TFields
{
public:
    int Count() const { return int(m_list.size()); }
    // Raises EListError "List index out of bounds (i)" outside 0..Count()-1.
    TField *operator[](int index) const;
    TField *Fields(int index) const { return (*this)[index]; }
    TField *FindField(const QString &name) const;  // case-insensitive; null when absent
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    friend class TDataSet;
    std::vector<TField *> m_list;
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;
using TBookmark = qint64;  // 0 = none

class TDataSet
{
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    // The component name; prefixes the dataset's own messages ("Q: Field 'x' not found").
    QString Name() const { return m_name; }
    void SetName(const QString &v) { m_name = v; }

    // --- opening and state
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    // Re-reads the records, keeping the current position when it still exists.
    void Refresh();

    // --- fields
    TFields &Fields() { return m_fields; }
    const TFields &Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    // Raises EDatabaseError "<Name>: Field 'x' not found".
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const { return m_fields.FindField(name); }
    // Adds a persistent field: kept across Close/Open, bound at Open to the
    // result column of its name (a data field whose column is missing raises
    // at Open); calculated and lookup fields are computed. At Open the data
    // fields follow the result's column order (one is created for each column
    // no field names; a field of an earlier opening is reused by name, so
    // pointers stay valid) and the calculated and lookup fields come last.
    // Only while closed.
    TField *AddField(const QString &name, TFieldType type, TFieldKind kind = fkData, int size = 0);
    // The value of each field, by name (";"-separated list gives a QVariantList).
    QVariant FieldValues(const QString &names) const;
    void SetFieldValues(const QString &name, const QVariant &v);

    // --- navigation (each move first posts or cancels a pending edit, then
    // BeforeScroll, the move, the controls, AfterScroll)
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;          // 1-based; 0 when empty
    void SetRecNo(int recNo);
    // ";"-separated key fields and one value (or a QVariantList of one per field).
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    // The value(s) of resultFields in the first record matching, without moving;
    // an invalid QVariant when none matches.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark b);
    bool BookmarkValid(TBookmark b) const;

    // --- editing
    void Insert();
    void Append();
    // Edit on an empty dataset inserts, as the class library does.
    void Edit();
    // Post: controls write their pending text, BeforePost, then required
    // fields (a data field that is Required, not ReadOnly and NULL raises
    // "Field 'X' must have a value" with X the display label, after focusing
    // its control), then the record is stored (and written, without cached
    // updates), AfterPost.
    void Post();
    void Cancel();
    // Raises "Cannot perform this operation on an empty dataset" when empty.
    void Delete();
    // Posts when modified, cancels otherwise (while editing or inserting).
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    // True when records can be written: cached updates, an update object or a table.
    virtual bool CanModify() const;

    // --- filtering: while Filtered, only records for which OnFilterRecord
    // sets accept stay visible.
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool v);
    // Runs OnFilterRecord again over every record (after the criteria the
    // handler reads have changed) and moves to the first visible one.
    void ApplyFilter();
    std::function<void(TDataSet *, bool &accept)> OnFilterRecord;

    // --- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- cached updates
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool v);
    TUpdateSQL *UpdateObject() const { return m_updateObject; }
    void SetUpdateObject(TUpdateSQL *u);
    // Without an update object the dataset writes to this table, finding the
    // record by KeyFieldNames (";"-separated): "update t set <changed> where
    // k = <old k>", "insert into t (<non-NULL data fields>) values (...)",
    // "delete from t where k = <old k>". Data modules derive both.
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { m_tableName = v; }
    QString KeyFieldNames() const { return m_keyFieldNames; }
    void SetKeyFieldNames(const QString &v) { m_keyFieldNames = v; }
    void ApplyUpdates();
    void CommitUpdates();
    // Drops inserted records and restores edited and deleted ones.
    void CancelUpdates();
    // Restores the current record only.
    void RevertRecord();
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;

    // --- a copy of the records as they are, for a caller that must give
    // them back unchanged (a save that failed): each record's values, the
    // values known to be in the database and its pending update, the
    // pending deletions, the state (a record being edited or inserted
    // included) and the current record. TakeSnapshot first has the
    // controls write their pending text into the record being edited.
    struct Snapshot;
    std::shared_ptr<const Snapshot> TakeSnapshot();
    // Puts the copy back without firing the dataset's events; the controls
    // are told. Whatever was applied, committed, posted, cancelled, closed
    // or reopened since is undone. False, with nothing changed, when the
    // dataset's fields are no longer those of the copy.
    bool RestoreSnapshot(const Snapshot &copy);
    // The controls write their pending text into the record being edited.
    void UpdateRecord();

    // The database the dataset's statements run on (null when none).
    virtual TDatabase *Database() const { return nullptr; }

    // --- records read in pages: a listing too long to read whole is read
    // a page at a time; a grid that reaches the last record read asks for
    // the next page. Datasets that read whole never have more.
    virtual bool CanFetchMore() const { return false; }
    // Reads the next page; returns the records it appended.
    virtual int FetchMore() { return 0; }

    // --- random access for grids: the value of a field in the record at
    // `recNo` (1-based, visible records) without moving or firing events.
    QVariant ValueAt(int recNo, const TField *field) const;
    QString DisplayTextAt(int recNo, const TField *field) const;

    // --- events
    std::function<void(TDataSet *)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(TDataSet *)> BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    std::function<void(TDataSet *)> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    std::function<void(TDataSet *)> BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    std::function<void(TDataSet *)> OnNewRecord, OnCalcFields, BeforeRefresh, AfterRefresh;

    // Raises EDatabaseError with the dataset's name in front ("Q: text").
    [[noreturn]] void DatabaseError(const QString &message) const;

protected:
    // Subclasses produce the records: fill `result` (or leave it null for a
    // dataset with no rows of its own). Called by Open.
    virtual void OpenCursor(std::unique_ptr<kv::PgResult> &result);
    virtual void CloseCursor() {}
    // Writes one pending record (kind, the record being current for the
    // fields' Value/OldValue). The base uses the update object or TableName.
    virtual void ApplyRecord(TUpdateKind kind);
    // Appends the first `rows` rows (all when negative) of a further result
    // of the same columns after the last record, without moving; the
    // filter applies to them. Raises when the columns differ.
    void AppendRows(std::unique_ptr<kv::PgResult> result, int rows = -1);

private:
    friend class TField;
    friend class TDataSource;
    friend class TUpdateSQL;
    friend class DataSetRowOverride;
    struct Impl;
    using Row = dataset_impl::Row;

    void setState(TDataSetState s);
    void dataEvent(TDataEvent event, TField *field = nullptr);
    void addDataSource(TDataSource *ds);
    void removeDataSource(TDataSource *ds);
    void checkActive() const;
    QVariant fieldValue(const TField *f) const;
    QVariant fieldOldValue(const TField *f) const;
    void setFieldValue(TField *f, const QVariant &v);
    void execUpdate(const QString &sql, TUpdateKind kind);
    void bindFields(const kv::PgResult *res);
    void loadRows();
    void rebuildView();
    // OnFilterRecord's answer for the record.
    bool passesFilter(Row *r);
    void calculate(Row *r);
    void scrollTo(int index);
    int findRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) const;
    void insertRecord(bool append);
    void removeRow(Row *r);
    bool rowDiffers(const Row *r) const;
    QString tableStatement(TUpdateKind kind) const;

    QString m_name;
    TDataSetState m_state = dsInactive;
    TFields m_fields;
    bool m_eof = true, m_bof = true, m_modified = false, m_filtered = false;
    bool m_cachedUpdates = false;
    int m_disableCount = 0;
    TUpdateSQL *m_updateObject = nullptr;
    QString m_tableName, m_keyFieldNames;
    std::unique_ptr<Impl> d;
};
