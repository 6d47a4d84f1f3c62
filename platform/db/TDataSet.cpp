/*
 * Implements an in-memory dataset over libpq results. Records read from the server stay row
 * numbers into the owned results until edited, and fields read through the current record or
 * through an override record that a guard sets while filtering, calculating, looking up and
 * applying. Navigation, editing and filtering work on a view vector of rows, and every change
 * reaches the attached data sources through dataEvent, which DisableControls can defer. A post
 * either writes at once through ApplyRecord or, with cached updates, marks the row and numbers it
 * so that ApplyUpdates replays the changes in the order made, inside one transaction.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/FieldText.h"
#include "platform/db/PgResult.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TUpdateSQL.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace dataset_impl {

using Values = std::vector<QVariant>;

// One record. Until written, a record read from the server keeps only its
// row number in the result; `cur` holds the values once edited or inserted,
// `base` the values last known to be in the database when they no longer
// come from the result (after CommitUpdates).
struct Row {
    // Identity used by bookmarks and snapshots; it comes from Impl::nextId, so it is unique across
    // pages, inserts and reopenings of the dataset.
    qint64 id = 0;
    // Stays -1 for inserted and snapshot-restored records, which have no server row, so original()
    // reads base or returns null for them.
    int src = -1;
    int page = 0;  // the result `src` counts in: the first, or one appended after it
    // A double so that an insert can take the midpoint between two neighbours without renumbering;
    // CancelUpdates uses it to put deleted records back in their places.
    double order = 0;  // position among all records, deleted ones included
    // Indexed by field slot, like cur and calc; when set it takes priority over the result in
    // original().
    std::unique_ptr<Values> base;
    std::unique_ptr<Values> cur;
    // Values of calculated and lookup fields; it is reset whenever a data value changes, and the
    // next read calculates the record again.
    std::unique_ptr<Values> calc;
    TUpdateStatus status = usUnmodified;
    // 0 while the record has no pending cached change; otherwise its place in the order in which
    // ApplyUpdates sends changes.
    qint64 changeSeq = 0;
};

} // namespace dataset_impl

using dataset_impl::Values;

struct TDataSet::Impl {
    std::vector<std::unique_ptr<TField>> owned;
    std::unique_ptr<kv::PgResult> result;
    std::vector<std::unique_ptr<kv::PgResult>> appended;  // further pages of the same listing

    // Page 0 is the result from opening; page k is the k-th appended result, stored at
    // appended[k-1].
    const kv::PgResult *resultOf(const Row *r) const
    {
        return r->page == 0 ? result.get() : appended[size_t(r->page - 1)].get();
    }
    std::vector<std::unique_ptr<Row>> rows;     // visible order, deleted records excluded
    std::vector<std::unique_ptr<Row>> deleted;  // deletions waiting to be applied
    std::vector<Row *> view;                    // rows passing the filter
    // An index into view, not rows; current() clamps it, so a stale position reads the nearest end
    // instead of past it.
    int pos = 0;
    // Never reset, so records of a new opening or Refresh get new ids and bookmarks taken earlier
    // no longer match any record.
    qint64 nextId = 1;
    // Source of changeSeq numbers; it only grows, so later changes always sort after earlier ones.
    qint64 nextSeq = 1;
    // The record that fields read instead of the current one: while it is
    // calculated, filtered, applied, or read by ValueAt.
    Row *override = nullptr;
    // Set while calculate() runs, so that fieldValue returns the partial calc values of the record
    // being calculated instead of calculating it again.
    bool calculating = false;
    bool hasCalcFields = false;
    std::unique_ptr<Values> backupCur;  // the record's values before Edit
    std::vector<TDataSource *> sources;
    // Events swallowed while controls are disabled; EnableControls sends at most one of each.
    bool pendingState = false, pendingChange = false;

    // The override wins; otherwise the view row at pos, or null when no record is visible.
    Row *current() const
    {
        if (override)
            return override;
        if (view.empty())
            return nullptr;
        return view[size_t(std::clamp(pos, 0, int(view.size()) - 1))];
    }

    // Linear search; -1 for a record that is not in rows, such as one moved to deleted.
    int rowIndex(const Row *r) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].get() == r)
                return int(i);
        return -1;
    }

    // The database's value of a field: the saved base once the record was posted, committed or
    // restored, otherwise the server text converted by the field's type. It is null for an unbound
    // field (column -1) and for an inserted record.
    QVariant original(const Row *r, const TField *f) const
    {
        if (r->base)
            return (*r->base)[size_t(f->m_slot)];
        const kv::PgResult *res = r->src >= 0 ? resultOf(r) : nullptr;
        if (res && f->m_column >= 0) {
            if (res->isNull(r->src, f->m_column))
                return QVariant();
            return kv::fieldtext::fromServerText(f->DataType(), f->m_pgType, res->value(r->src, f->m_column),
                                                 res->length(r->src, f->m_column), f->FieldName());
        }
        return QVariant();
    }
};

// Sets the record fields read, for the life of the guard.
class DataSetRowOverride
{
public:
    // Saves the previous override and restores it in the destructor, so guards nest (a filter that
    // calls Lookup) and an exception still restores the record fields read.
    DataSetRowOverride(TDataSet::Impl *d, dataset_impl::Row *r) : m_d(d), m_saved(d->override) { d->override = r; }
    ~DataSetRowOverride() { m_d->override = m_saved; }

private:
    TDataSet::Impl *m_d;
    dataset_impl::Row *m_saved;
};

// ---------------------------------------------------------------- TFields

TField *TFields::operator[](int index) const
{
    // Negative and too-large indexes both throw EListError instead of reading past the list.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_list[size_t(index)];
}

// Compares case-insensitively and returns the first match, or null, where FieldByName throws.
TField *TFields::FindField(const QString &name) const
{
    for (TField *f : m_list)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet() : d(std::make_unique<Impl>()) {}

// Detaches the data sources and the update object, so that none keeps a pointer to this dataset
// after it is gone.
TDataSet::~TDataSet()
{
    for (TDataSource *s : d->sources)
        s->m_dataSet = nullptr;
    if (m_updateObject && m_updateObject->DataSet() == this)
        m_updateObject->SetDataSet(nullptr);
}

// Never returns: both branches throw, and FieldByName relies on this by having no return after its
// call.
void TDataSet::DatabaseError(const QString &message) const
{
    if (m_name.isEmpty())
        throw EDatabaseError(message);
    throw EDatabaseError(m_name + QStringLiteral(": ") + message);
}

void TDataSet::checkActive() const
{
    if (m_state == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Leaves the result empty, so opening binds only the fields added with AddField and loads no rows.
void TDataSet::OpenCursor(std::unique_ptr<kv::PgResult> &) {}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = m_fields.FindField(name))
        return f;
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

// Fields can be added only while closed, because each record's value vectors are sized to the
// field count when created; a field that is not a data field turns on calculation.
TField *TDataSet::AddField(const QString &name, TFieldType type, TFieldKind kind, int size)
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FindField(name))
        DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = std::make_unique<TField>(this, name, type, kind, size);
    f->m_persistent = true;
    f->m_slot = int(m_fields.m_list.size());
    TField *raw = f.get();
    m_fields.m_list.push_back(raw);
    d->owned.push_back(std::move(f));
    for (size_t i = 0; i < m_fields.m_list.size(); ++i)
        m_fields.m_list[i]->m_slot = int(i);
    if (kind != fkData)
        d->hasCalcFields = true;
    return raw;
}

// Names are separated by ';'. One name gives that field's value directly; several give a
// QVariantList in the same order, e.g. "a; b" gives [a, b].
QVariant TDataSet::FieldValues(const QString &names) const
{
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.size() == 1)
        return FieldByName(list[0].trimmed())->Value();
    QVariantList r;
    for (const QString &n : list)
        r.append(FieldByName(n.trimmed())->Value());
    return r;
}

void TDataSet::SetFieldValues(const QString &name, const QVariant &v)
{
    FieldByName(name)->SetValue(v);
}

// ---------------------------------------------------------------- opening

// Binds the fields to the columns of a new result: data fields in column
// order (a field added by the program, or kept from the previous opening,
// takes the column of its name, so pointers held by screens stay valid),
// then the calculated and lookup fields in the order they were added.
void TDataSet::bindFields(const kv::PgResult *res)
{
    std::vector<TField *> &list = m_fields.m_list;
    std::vector<TField *> data, computed;
    for (TField *f : list) {
        // Every field starts unbound; a field that gets no column below keeps -1, and original()
        // then returns null for it.
        f->m_column = -1;
        // Calculated and lookup fields are kept aside here and placed after all data fields.
        if (f->m_persistent && f->FieldKind() != fkData)
            computed.push_back(f);
    }
    auto isBound = [&](const TField *f) { return std::find(data.begin(), data.end(), f) != data.end(); };
    // A null result gives no columns, so only the program's own fields remain.
    const int cols = res ? res->columns() : 0;
    for (int c = 0; c < cols; ++c) {
        QString name = res->columnName(c);
        auto taken = [&](const QString &n) {
            return std::any_of(data.begin(), data.end(),
                               [&](TField *f) { return f->FieldName().compare(n, Qt::CaseInsensitive) == 0; });
        };
        if (taken(name)) {  // "select a.x, b.x": the second is x_1
            // If x and x_1 are both taken, k rises to 2 and the column becomes x_2.
            int k = 1;
            while (taken(name + QLatin1Char('_') + QString::number(k)))
                ++k;
            name += QLatin1Char('_') + QString::number(k);
        }
        TField *f = nullptr;
        // Only a field not yet bound to an earlier column may take this name, so two columns never
        // share one field.
        for (TField *x : list)
            if (!isBound(x) && x->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                f = x;
                break;
            }
        if (f && f->FieldKind() != fkData)
            continue;  // a calculated field of that name hides the column
        int size = 0;
        // typeOf also sets size from the column's type modifier.
        const TFieldType type = kv::fieldtext::typeOf(res->columnType(c), res->columnModifier(c), &size);
        if (!f) {
            d->owned.push_back(std::make_unique<TField>(this, name, type, fkData, size));
            f = d->owned.back().get();
        } else if (!f->m_persistent || f->m_dataType == ftUnknown) {
            f->m_dataType = type;
            f->m_size = size;
        }
        f->m_column = c;
        f->m_pgType = res->columnType(c);
        data.push_back(f);
    }
    // A data field added by the program with no column of its name is an error when there is a
    // result; the throw comes before the field list is replaced.
    for (TField *f : list)
        if (f->m_persistent && f->FieldKind() == fkData && !isBound(f)) {
            if (res)
                DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
            data.push_back(f);  // a dataset without a result keeps its own fields
        }
    std::vector<TField *> next = data;
    next.insert(next.end(), computed.begin(), computed.end());
    // Fields of the previous result that this one lacks go away.
    d->owned.erase(std::remove_if(d->owned.begin(), d->owned.end(),
                                  [&](const std::unique_ptr<TField> &f) {
                                      return std::find(next.begin(), next.end(), f.get()) == next.end();
                                  }),
                   d->owned.end());
    // Slots follow the new order, and every value vector built afterwards is indexed by them.
    list = next;
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->m_slot = int(i);
    d->hasCalcFields = !computed.empty();
}

// Adds another page of the open listing. Rows below 0 take the whole page, otherwise at most that
// many, e.g. rows 50 on a 30-row page takes 30.
void TDataSet::AppendRows(std::unique_ptr<kv::PgResult> result, int rows)
{
    checkActive();
    if (!result)
        return;
    const kv::PgResult *first = d->result.get();
    // With no first result, same is false and the call fails; otherwise the column count and every
    // column type must match.
    bool same = first && first->columns() == result->columns();
    for (int c = 0; same && c < result->columns(); ++c)
        same = first->columnType(c) == result->columnType(c);
    if (!same)
        DatabaseError(QStringLiteral("The appended rows do not have the listing's columns"));
    const int n = std::clamp(rows < 0 ? result->rows() : rows, 0, result->rows());
    d->appended.push_back(std::move(result));
    const int page = int(d->appended.size());
    const bool filter = m_filtered && OnFilterRecord;
    // Appended records take orders after the last record, so CancelUpdates keeps them after the
    // first page.
    const double after = d->rows.empty() ? 0 : d->rows.back()->order + 1;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<Row>();
        r->id = d->nextId++;
        r->src = i;
        r->page = page;
        r->order = after + i;
        Row *raw = r.get();
        d->rows.push_back(std::move(r));
        // Only the new records pass through the filter; the view already holds the earlier ones.
        if (!filter || passesFilter(raw))
            d->view.push_back(raw);
    }
    if (n > 0) {
        // Clearing eof lets Next move on from the record that used to be last.
        m_eof = false;
        dataEvent(deRecordsAppended);
    }
}

// Rebuilds the records from the first result alone: deletions, appended pages and every edit are
// dropped, and ids continue from nextId.
void TDataSet::loadRows()
{
    d->rows.clear();
    d->deleted.clear();
    d->appended.clear();
    const int n = d->result ? d->result->rows() : 0;
    d->rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<Row>();
        r->id = d->nextId++;
        r->src = i;
        r->order = i;
        d->rows.push_back(std::move(r));
    }
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    std::unique_ptr<kv::PgResult> res;
    // OpenCursor fills res; the base version leaves it empty.
    OpenCursor(res);
    // Binding before the result is stored means a missing field throws while the previous result
    // is still held.
    bindFields(res.get());
    d->result = std::move(res);
    loadRows();
    m_state = dsBrowse;  // the filter may read fields
    rebuildView();
    d->pos = 0;
    m_bof = true;
    m_eof = d->view.empty();
    m_modified = false;
    // Set back to inactive so that setState sees a change and sends deUpdateState.
    m_state = dsInactive;
    setState(dsBrowse);
    dataEvent(deDataSetChange);
    if (AfterOpen)
        AfterOpen(this);
    // AfterScroll runs only when there is a record to stand on.
    if (!IsEmpty() && AfterScroll)
        AfterScroll(this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    CloseCursor();
    // Cleared so that no field reads a record about to be freed.
    d->override = nullptr;
    d->view.clear();
    d->rows.clear();
    d->deleted.clear();
    d->result.reset();
    d->appended.clear();
    d->backupCur.reset();
    m_modified = false;
    m_eof = m_bof = true;
    setState(dsInactive);
    dataEvent(deDataSetChange);
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    // Refused because loadRows would throw away every cached change.
    if (UpdatesPending())
        DatabaseError(QStringLiteral("Cannot refresh a dataset with pending updates"));
    if (BeforeRefresh)
        BeforeRefresh(this);
    // The position is kept by index, not by record: on record 5 of a result that now has 3
    // records, pos becomes 2, the third.
    const int pos = d->pos;
    std::unique_ptr<kv::PgResult> res;
    OpenCursor(res);
    bindFields(res.get());
    d->result = std::move(res);
    loadRows();
    rebuildView();
    d->pos = d->view.empty() ? 0 : std::clamp(pos, 0, int(d->view.size()) - 1);
    m_bof = m_eof = d->view.empty();
    dataEvent(deDataSetChange);
    if (AfterRefresh)
        AfterRefresh(this);
}

// Runs OnFilterRecord with the fields reading r and the state set to dsFilter; the state is
// restored even when the handler throws.
bool TDataSet::passesFilter(Row *r)
{
    DataSetRowOverride guard(d.get(), r);
    const TDataSetState saved = m_state;
    m_state = dsFilter;
    // Starts true, so a handler that leaves it alone keeps the record.
    bool accept = true;
    try {
        OnFilterRecord(this, accept);
    } catch (...) {
        m_state = saved;
        throw;
    }
    m_state = saved;
    return accept;
}

void TDataSet::rebuildView()
{
    d->view.clear();
    d->view.reserve(d->rows.size());
    // The filter applies only when Filtered is on and a handler is set.
    const bool filter = m_filtered && OnFilterRecord;
    for (auto &r : d->rows) {
        if (filter && !passesFilter(r.get()))
            continue;
        d->view.push_back(r.get());
    }
}

// ---------------------------------------------------------------- state and controls

void TDataSet::setState(TDataSetState s)
{
    // An unchanged state sends no event.
    if (m_state == s)
        return;
    m_state = s;
    dataEvent(deUpdateState);
}

void TDataSet::dataEvent(TDataEvent event, TField *field)
{
    // deUpdateRecord and deFocusControl always reach the sources; Post, CheckBrowseMode and
    // TakeSnapshot send the former before they read the record. Every other event is folded into
    // one of the two pending flags.
    if (m_disableCount > 0 && event != deUpdateRecord && event != deFocusControl) {
        if (event == deUpdateState)
            d->pendingState = true;
        else
            d->pendingChange = true;
        return;
    }
    // A copy, because a notified source may attach or detach sources, which would change
    // d->sources during the loop.
    const std::vector<TDataSource *> sources = d->sources;
    for (TDataSource *s : sources)
        s->notify(event, field);
}

void TDataSet::addDataSource(TDataSource *ds)
{
    d->sources.push_back(ds);
}

void TDataSet::removeDataSource(TDataSource *ds)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), ds), d->sources.end());
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // Calls nest: only the call that brings the count to zero sends anything, and a call with the
    // count already 0 does nothing. The state event goes first, then one deDataSetChange for any
    // number of swallowed changes.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (d->pendingState) {
        d->pendingState = false;
        dataEvent(deUpdateState);
    }
    if (d->pendingChange) {
        d->pendingChange = false;
        dataEvent(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool v)
{
    if (m_filtered == v)
        return;
    // An edit is posted or cancelled before the view is rebuilt, so the edited record is settled
    // before the filter judges it.
    if (Active())
        CheckBrowseMode();
    m_filtered = v;
    if (!Active())
        return;
    rebuildView();
    // Changing the filter always returns to the first record.
    d->pos = 0;
    m_bof = true;
    m_eof = d->view.empty();
    dataEvent(deDataSetChange);
}

// Judges every record again, since Post judges only the record it posts.
void TDataSet::ApplyFilter()
{
    if (!Active())
        return;
    CheckBrowseMode();
    rebuildView();
    d->pos = 0;
    m_bof = true;
    m_eof = d->view.empty();
    dataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- field values

QVariant TDataSet::fieldValue(const TField *f) const
{
    checkActive();
    Row *r = d->current();
    if (!r)
        return QVariant();
    // Calculated and lookup fields are computed lazily per record and kept in calc until a data
    // value changes.
    if (f->FieldKind() != fkData) {
        // While this very record is being calculated, return what is computed so far; a field not
        // yet computed reads null.
        if (d->calculating && r == d->override)
            return r->calc ? (*r->calc)[size_t(f->m_slot)] : QVariant();
        // Calculation runs through a const_cast because reading a value fills the cache.
        if (!r->calc)
            const_cast<TDataSet *>(this)->calculate(r);
        return (*r->calc)[size_t(f->m_slot)];
    }
    // An edited or inserted record's values; otherwise the database's value.
    if (r->cur)
        return (*r->cur)[size_t(f->m_slot)];
    return d->original(r, f);
}

// The value before edits, as held in base or the result; null for calculated and lookup fields.
QVariant TDataSet::fieldOldValue(const TField *f) const
{
    checkActive();
    const Row *r = d->current();
    if (!r || f->FieldKind() != fkData)
        return QVariant();
    return d->original(r, f);
}

void TDataSet::calculate(Row *r)
{
    // A fresh vector, so every calculated field starts null.
    r->calc = std::make_unique<Values>(m_fields.m_list.size());
    DataSetRowOverride guard(d.get(), r);
    const TDataSetState saved = m_state;
    const bool wasCalculating = d->calculating;
    m_state = dsCalcFields;
    d->calculating = true;
    try {
        for (TField *f : m_fields.m_list) {
            // Only lookup fields with an open lookup dataset are filled here; the rest stay null
            // for OnCalcFields.
            if (f->FieldKind() != fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
                continue;
            // KeyFields names fields of this dataset; one key gives a scalar and several give a
            // list, the shape findRecord expects.
            const QStringList keys = f->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            QVariantList values;
            for (const QString &k : keys)
                values.append(FieldByName(k.trimmed())->Value());
            (*r->calc)[size_t(f->m_slot)] = f->LookupDataSet()->Lookup(
                f->LookupKeyFields(), values.size() == 1 ? values[0] : QVariant(values), f->LookupResultField());
        }
        // OnCalcFields runs after the lookups, so it can read them.
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        m_state = saved;
        d->calculating = wasCalculating;
        throw;
    }
    m_state = saved;
    d->calculating = wasCalculating;
}

void TDataSet::setFieldValue(TField *f, const QVariant &v)
{
    checkActive();
    // Calculated and lookup fields can be set in any state and go straight into calc; no event is
    // sent while calculate() runs.
    if (f->FieldKind() != fkData) {
        Row *r = d->current();
        if (!r)
            return;
        if (!r->calc)
            r->calc = std::make_unique<Values>(m_fields.m_list.size());
        (*r->calc)[size_t(f->m_slot)] = f->Convert(v);
        if (!d->calculating)
            dataEvent(deFieldChange, f);
        return;
    }
    // A data field can be written only while editing or inserting, when the current record has a
    // cur.
    if (m_state != dsEdit && m_state != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()));
    const QVariant nv = f->Convert(v);
    Row *r = d->current();
    QVariant &slot = (*r->cur)[size_t(f->m_slot)];
    // The old value is kept so that a value rejected by OnValidate never stays in the record.
    const QVariant old = slot;
    slot = nv;
    if (f->OnValidate) {
        try {
            f->OnValidate(f);
        } catch (...) {
            (*r->cur)[size_t(f->m_slot)] = old;
            throw;
        }
    }
    m_modified = true;
    // Cleared so calculated fields are computed again from the new value.
    r->calc.reset();
    if (f->OnChange)
        f->OnChange(f);
    dataEvent(deFieldChange, f);
}

// recNo counts from 1 over the view; a closed dataset or an index out of range gives null.
// ValueAt(1, f) reads the first visible record without moving pos, and calculated fields work.
QVariant TDataSet::ValueAt(int recNo, const TField *field) const
{
    if (!Active() || recNo < 1 || recNo > int(d->view.size()))
        return QVariant();
    DataSetRowOverride guard(d.get(), d->view[size_t(recNo - 1)]);
    return field->Value();
}

QString TDataSet::DisplayTextAt(int recNo, const TField *field) const
{
    if (!Active() || recNo < 1 || recNo > int(d->view.size()))
        return {};
    DataSetRowOverride guard(d.get(), d->view[size_t(recNo - 1)]);
    return field->DisplayText();
}

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const
{
    return d->view.empty();
}

int TDataSet::RecordCount() const
{
    const int n = int(d->view.size());
    // While inserting, the new record is in the view but not yet counted: 10 records plus one
    // being inserted give 10.
    return m_state == dsInsert ? n - 1 : n;
}

int TDataSet::RecNo() const
{
    // Counts from 1; 0 only when nothing is visible.
    return d->view.empty() ? 0 : d->pos + 1;
}

// Sets the position without checks; callers clamp it and set bof and eof first.
void TDataSet::scrollTo(int index)
{
    d->pos = index;
    dataEvent(deDataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (d->view.empty())
        return;
    if (BeforeScroll)
        BeforeScroll(this);
    m_bof = m_eof = false;
    // Clamped to the visible records: 0 goes to the first and 99 on 10 records goes to the tenth.
    scrollTo(std::clamp(recNo - 1, 0, int(d->view.size()) - 1));
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_bof = true;
    m_eof = d->view.empty();
    scrollTo(0);
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    m_eof = true;
    m_bof = d->view.empty();
    scrollTo(std::max(0, int(d->view.size()) - 1));
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    // At eof a forward move does nothing and returns 0, and so does a distance of 0; BeforeScroll
    // has already run in both cases.
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof)))
        return 0;
    const int n = int(d->view.size());
    int target = d->pos + distance;
    if (distance > 0) {
        m_bof = false;
        // From pos 8 of 10 records, a distance of 5 targets 13, stops at 9, sets eof and returns
        // 1.
        if (target >= n) {
            target = n - 1;
            m_eof = true;
        }
    } else {
        m_eof = false;
        if (target < 0) {
            target = 0;
            m_bof = true;
        }
    }
    const int moved = target - d->pos;
    scrollTo(target);
    return moved;
}

namespace dataset_impl {

// A key value matches a field when it equals the field's value once
// converted to the field's type; a key that does not convert matches nothing.
bool matches(const TField *f, const QVariant &key, TLocateOptions options)
{
    const QVariant value = f->Value();
    // A null key matches only a null value, and a null value matches nothing else.
    if (key.isNull())
        return value.isNull();
    if (value.isNull())
        return false;
    // Text is compared as strings under the options: with loPartialKey, "ab" matches "abc".
    if (IsTextLikeType(f->DataType()) || f->DataType() == ftUnknown) {
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString a = value.toString(), b = key.toString();
        return (options & loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    QVariant converted;
    // Converting first means the key 5 matches a field holding 5 even when the key came as text.
    try {
        converted = f->Convert(key);
    } catch (const Exception &) {
        return false;
    }
    return converted == value;
}

} // namespace dataset_impl

// Returns the view index of the first record whose key fields all match, or -1; each candidate is
// read through an override, so pos never moves.
int TDataSet::findRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) const
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n.trimmed()));
    QVariantList keys;
    // A single key field takes the value as it is unless it is a list; otherwise the value must be
    // a list with one entry per field, e.g. "a;b" with [1, 2].
    if (fields.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        keys.append(keyValues);
    else
        keys = keyValues.toList();
    if (keys.size() != int(fields.size()))
        DatabaseError(QStringLiteral("Locate needs one value per key field"));
    for (size_t i = 0; i < d->view.size(); ++i) {
        DataSetRowOverride guard(d.get(), d->view[i]);
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all = dataset_impl::matches(fields[k], keys[int(k)], options);
        if (all)
            return int(i);
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int found = findRecord(keyFields, keyValues, options);
    // BeforeScroll runs even when nothing is found, and the position then stays where it was.
    if (BeforeScroll)
        BeforeScroll(this);
    if (found < 0)
        return false;
    m_bof = m_eof = false;
    scrollTo(found);
    return true;
}

// Searches without checking edit mode, firing scroll events or moving; the result fields are read
// through an override on the found record.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    checkActive();
    const int found = findRecord(keyFields, keyValues, 0);
    if (found < 0)
        return QVariant();
    DataSetRowOverride guard(d.get(), d->view[size_t(found)]);
    return FieldValues(resultFields);
}

TBookmark TDataSet::GetBookmark() const
{
    const Row *r = Active() ? d->current() : nullptr;
    // 0 names no record, since ids start at 1.
    return r ? r->id : 0;
}

bool TDataSet::BookmarkValid(TBookmark b) const
{
    // Only visible records count: one filtered out, deleted or from an earlier opening is not
    // valid.
    return std::any_of(d->view.begin(), d->view.end(), [b](const Row *r) { return r->id == b; });
}

void TDataSet::GotoBookmark(TBookmark b)
{
    checkActive();
    CheckBrowseMode();
    // Searches the view only, so a bookmark to a filtered-out record fails with "Record not
    // found".
    for (size_t i = 0; i < d->view.size(); ++i)
        if (d->view[i]->id == b) {
            if (BeforeScroll)
                BeforeScroll(this);
            m_bof = m_eof = false;
            scrollTo(int(i));
            return;
        }
    DatabaseError(QStringLiteral("Record not found"));
}

// ---------------------------------------------------------------- editing

bool TDataSet::CanModify() const
{
    // Edits are allowed with cached updates, an update object or a table name; ApplyRecord chooses
    // between the last two when writing.
    return m_cachedUpdates || m_updateObject || !m_tableName.isEmpty();
}

void TDataSet::Insert()
{
    insertRecord(false);
}

void TDataSet::Append()
{
    insertRecord(true);
}

void TDataSet::insertRecord(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert)
        BeforeInsert(this);
    if (BeforeScroll)
        BeforeScroll(this);
    auto row = std::make_unique<Row>();
    row->id = d->nextId++;
    row->status = usInserted;
    row->cur = std::make_unique<Values>(m_fields.m_list.size());
    Row *raw = row.get();
    // Restored if OnNewRecord throws and the new record is taken out again.
    const int previousPos = d->pos;
    int viewIndex, rowIndex;
    // Append, or an empty view, places the record at the end; otherwise it goes before the current
    // record.
    if (append || d->view.empty()) {
        viewIndex = int(d->view.size());
        rowIndex = int(d->rows.size());
        row->order = d->rows.empty() ? 0 : d->rows.back()->order + 1;
    } else {
        viewIndex = d->pos;
        // The view index is mapped to rows, because a filtered view can skip records.
        rowIndex = d->rowIndex(d->view[size_t(d->pos)]);
        // Before a record of order 3 whose predecessor has order 2 the new record gets 2.5; before
        // a first record of order 0 it gets -0.5.
        const double next = d->rows[size_t(rowIndex)]->order;
        const double prev = rowIndex > 0 ? d->rows[size_t(rowIndex - 1)]->order : next - 1;
        row->order = (prev + next) / 2;
    }
    d->rows.insert(d->rows.begin() + rowIndex, std::move(row));
    d->view.insert(d->view.begin() + viewIndex, raw);
    d->pos = viewIndex;
    m_bof = m_eof = false;
    setState(dsInsert);
    m_modified = false;
    if (OnNewRecord) {
        try {
            OnNewRecord(this);
        } catch (...) {
            // Takes the half-made record out and restores the position, so a failing handler
            // leaves the dataset as it was.
            removeRow(raw);
            d->pos = previousPos;
            m_modified = false;
            setState(dsBrowse);
            dataEvent(deDataSetChange);
            throw;
        }
    }
    // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels an insert that
    // holds only those defaults.
    m_modified = false;
    dataEvent(deDataSetChange);
    if (AfterInsert)
        AfterInsert(this);
    if (AfterScroll)
        AfterScroll(this);
}

// Drops a record from view and rows, freeing it. Removing view index 2 while pos is 5 moves pos to
// 4; removing the current record leaves pos on its successor, or on the new last record.
void TDataSet::removeRow(Row *r)
{
    const auto v = std::find(d->view.begin(), d->view.end(), r);
    const int viewIndex = v == d->view.end() ? -1 : int(v - d->view.begin());
    if (v != d->view.end())
        d->view.erase(v);
    const int i = d->rowIndex(r);
    if (i >= 0)
        d->rows.erase(d->rows.begin() + i);
    if (d->view.empty()) {
        d->pos = 0;
        m_bof = m_eof = true;
    } else {
        if (viewIndex >= 0 && viewIndex < d->pos)
            --d->pos;
        d->pos = std::clamp(d->pos, 0, int(d->view.size()) - 1);
    }
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Editing an empty dataset starts an insert instead.
    if (d->view.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeEdit)
        BeforeEdit(this);
    Row *r = d->view[size_t(d->pos)];
    // A copy of any earlier edits, or null for a record never edited; Cancel moves it back, so a
    // cancelled first edit returns to the database values.
    d->backupCur = r->cur ? std::make_unique<Values>(*r->cur) : nullptr;
    // The first edit fills cur with the database values of every data field; calculated slots stay
    // null.
    if (!r->cur) {
        r->cur = std::make_unique<Values>(m_fields.m_list.size());
        for (TField *f : m_fields.m_list)
            if (f->FieldKind() == fkData)
                (*r->cur)[size_t(f->m_slot)] = d->original(r, f);
    }
    m_modified = false;
    setState(dsEdit);
    dataEvent(deRecordChange);
    if (AfterEdit)
        AfterEdit(this);
}

// Compares each data value with the database value; a field typed back to its old value counts as
// unchanged.
bool TDataSet::rowDiffers(const Row *r) const
{
    if (!r->cur)
        return false;
    for (TField *f : m_fields.m_list)
        if (f->FieldKind() == fkData && (*r->cur)[size_t(f->m_slot)] != d->original(r, f))
            return true;
    return false;
}

void TDataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Sent before BeforePost and the required checks, like every other read of the record being
    // posted.
    dataEvent(deUpdateRecord);
    if (BeforePost)
        BeforePost(this);
    if (m_state != dsEdit && m_state != dsInsert)
        return;  // the handler cancelled
    // A required field that is read-only is not checked, since the program cannot fill it.
    for (TField *f : m_fields.m_list)
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull()) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    Row *r = d->view[size_t(d->pos)];
    const bool inserting = m_state == dsInsert;
    // An insert always counts as a change.
    const bool changed = inserting || rowDiffers(r);
    if (!m_cachedUpdates) {
        if (changed) {
            DataSetRowOverride guard(d.get(), r);
            // The override makes the statement read this record's values.
            ApplyRecord(inserting ? ukInsert : ukModify);
        }
        // After writing, cur becomes base, so the record's database values no longer come from the
        // result.
        if (r->cur)
            r->base = std::move(r->cur);
        r->status = usUnmodified;
    } else if (inserting) {
        // An inserted record keeps its first number across later edits and keeps the usInserted
        // status.
        if (r->changeSeq == 0)
            r->changeSeq = d->nextSeq++;
    } else if (r->status == usUnmodified || r->status == usModified) {
        // A modified record keeps the number of its first change, so it is applied in the place of
        // that change.
        if (changed) {
            if (r->status == usUnmodified)
                r->changeSeq = d->nextSeq++;
            r->status = usModified;
        } else {
            // Nothing differs from the database: no update to apply.
            r->cur.reset();
            r->status = usUnmodified;
            r->changeSeq = 0;
        }
    }
    r->calc.reset();
    d->backupCur.reset();
    m_modified = false;
    setState(dsBrowse);
    if (m_filtered && OnFilterRecord) {
        // Only the posted record may have left the filter: the others are
        // judged again when the criteria change (ApplyFilter). Judging one
        // record keeps a post on a long filtered list as quick as on a
        // short one.
        if (!passesFilter(r)) {
            // The position moves to the record that followed the one that left.
            d->view.erase(d->view.begin() + d->pos);
            d->pos = std::clamp(d->pos, 0, std::max(0, int(d->view.size()) - 1));
        }
        m_bof = m_eof = d->view.empty();
    }
    dataEvent(deDataSetChange);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    Row *r = d->view[size_t(d->pos)];
    // A cancelled insert takes the record out; a cancelled edit puts back the values from before
    // Edit.
    if (m_state == dsInsert) {
        removeRow(r);
        // removeRow sets bof and eof only when the view is empty; otherwise both are cleared here.
        if (!d->view.empty())
            m_bof = m_eof = false;
    } else {
        r->cur = std::move(d->backupCur);
        r->calc.reset();
    }
    d->backupCur.reset();
    m_modified = false;
    setState(dsBrowse);
    dataEvent(deDataSetChange);
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::Delete()
{
    checkActive();
    // Deleting a record being inserted only cancels the insert.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (d->view.empty())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    Row *r = d->view[size_t(d->pos)];
    if (m_state == dsEdit) {
        // The edit is discarded with the record.
        r->cur = std::move(d->backupCur);
        m_modified = false;
        setState(dsBrowse);
    }
    if (BeforeDelete)
        BeforeDelete(this);
    if (BeforeScroll)
        BeforeScroll(this);
    // Deleting the last record leaves the position at eof.
    const bool wasLast = d->pos == int(d->view.size()) - 1;
    if (!m_cachedUpdates) {
        // A record with no database row is only dropped; every other record is deleted in the
        // database first, and removed only if that succeeds.
        if (r->status != usInserted) {
            DataSetRowOverride guard(d.get(), r);
            ApplyRecord(ukDelete);
        }
        removeRow(r);
    } else if (r->status == usInserted) {
        removeRow(r);  // never reached the database
    } else {
        // The record moves to deleted with its own sequence number; it keeps src and base, so the
        // OLD_ parameters can still read its values when it is applied.
        const int i = d->rowIndex(r);
        std::unique_ptr<Row> owned = std::move(d->rows[size_t(i)]);
        owned->cur.reset();
        owned->calc.reset();
        owned->status = usDeleted;
        owned->changeSeq = d->nextSeq++;
        d->deleted.push_back(std::move(owned));
        d->rows.erase(d->rows.begin() + i);
        const auto v = std::find(d->view.begin(), d->view.end(), r);
        d->view.erase(v);
        if (!d->view.empty())
            d->pos = std::clamp(d->pos, 0, int(d->view.size()) - 1);
        else
            d->pos = 0;
    }
    m_bof = d->view.empty();
    // eof is set when the view is empty or the last record was deleted.
    m_eof = d->view.empty() || wasLast;
    m_modified = false;
    setState(dsBrowse);
    dataEvent(deDataSetChange);
    if (AfterDelete)
        AfterDelete(this);
    if (AfterScroll)
        AfterScroll(this);
}

// Settles any edit: it posts when a field was set since Edit or Insert and cancels otherwise.
void TDataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    dataEvent(deUpdateRecord);
    if (m_modified)
        Post();
    else
        Cancel();
}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool v)
{
    if (m_cachedUpdates == v)
        return;
    // Turning cached updates off throws away every pending change.
    if (!v && Active())
        CancelUpdates();
    m_cachedUpdates = v;
}

void TDataSet::SetUpdateObject(TUpdateSQL *u)
{
    if (m_updateObject == u)
        return;
    // An update object serves one dataset: the old one is released only if it still points here.
    if (m_updateObject && m_updateObject->DataSet() == this)
        m_updateObject->SetDataSet(nullptr);
    m_updateObject = u;
    if (u)
        u->SetDataSet(this);
}

bool TDataSet::UpdatesPending() const
{
    if (!d->deleted.empty())
        return true;
    return std::any_of(d->rows.begin(), d->rows.end(),
                       [](const std::unique_ptr<Row> &r) { return r->status != usUnmodified; });
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    const Row *r = Active() ? d->current() : nullptr;
    return r ? r->status : usUnmodified;
}

void TDataSet::ApplyUpdates()
{
    if (!Active())
        return;
    // An open edit is posted first so it goes with the rest.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
    std::vector<Row *> pending;
    for (auto &r : d->rows)
        if (r->status != usUnmodified)
            pending.push_back(r.get());
    for (auto &r : d->deleted)
        pending.push_back(r.get());
    if (pending.empty())
        return;
    // Changes are applied in the order made: an edit to A (1), a deletion of B (2) and an insert
    // of C (3) run in that order.
    std::sort(pending.begin(), pending.end(), [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    TDatabase *db = Database();
    // Inside the caller's transaction nothing is committed or rolled back here.
    const bool ownTransaction = db && !db->InTransaction();
    if (ownTransaction)
        db->StartTransaction();
    try {
        for (Row *r : pending) {
            DataSetRowOverride guard(d.get(), r);
            ApplyRecord(r->status == usInserted ? ukInsert : r->status == usDeleted ? ukDelete : ukModify);
        }
        if (ownTransaction)
            db->Commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                db->Rollback();
            } catch (const Exception &) {
                // The failure being raised is the one to report; a lost
                // connection has rolled the transaction back anyway.
            }
        }
        throw;
    }
    // Under a caller's transaction the records stay marked until CommitUpdates is called.
    if (ownTransaction)
        CommitUpdates();
}

void TDataSet::CommitUpdates()
{
    const bool editing = m_state == dsEdit || m_state == dsInsert;
    // The record being edited is skipped, so its unposted edit and status stay.
    const Row *busy = editing ? d->current() : nullptr;
    for (auto &r : d->rows) {
        if (r->status == usUnmodified || r.get() == busy)
            continue;
        // cur becomes base, so the committed values are read as the database values.
        if (r->cur)
            r->base = std::move(r->cur);
        r->status = usUnmodified;
        r->changeSeq = 0;
    }
    d->deleted.clear();
}

void TDataSet::CancelUpdates()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    // Inserted records are dropped, modified ones lose their edits, and deleted ones return to
    // their place by order.
    d->rows.erase(std::remove_if(d->rows.begin(), d->rows.end(),
                                 [](const std::unique_ptr<Row> &r) { return r->status == usInserted; }),
                  d->rows.end());
    for (auto &r : d->rows)
        if (r->status == usModified) {
            r->cur.reset();
            r->calc.reset();
            r->status = usUnmodified;
            r->changeSeq = 0;
        }
    for (auto &r : d->deleted) {
        r->status = usUnmodified;
        r->changeSeq = 0;
        const double order = r->order;
        // A deleted record of order 2 goes before the first record whose order exceeds 2, e.g. 3.
        auto at = std::find_if(d->rows.begin(), d->rows.end(),
                               [order](const std::unique_ptr<Row> &x) { return x->order > order; });
        d->rows.insert(at, std::move(r));
    }
    d->deleted.clear();
    rebuildView();
    d->pos = 0;
    m_bof = true;
    m_eof = d->view.empty();
    dataEvent(deDataSetChange);
}

void TDataSet::RevertRecord()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    Row *r = d->current();
    if (!r)
        return;
    // Only the current record's cached change is undone; a deleted record is no longer current and
    // is not reached here.
    if (r->status == usInserted) {
        removeRow(r);
    } else if (r->status == usModified) {
        r->cur.reset();
        r->calc.reset();
        r->status = usUnmodified;
        r->changeSeq = 0;
    }
    dataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- copies

struct TDataSet::Snapshot {
    struct Record {
        qint64 id = 0;
        double order = 0;
        Values base;  // the values known to be in the database
        std::optional<Values> cur;
        TUpdateStatus status = usUnmodified;
        qint64 changeSeq = 0;
    };
    // A snapshot is restored only when the field list matches pointer for pointer, so slots index
    // the same fields.
    std::vector<TField *> fields;
    TDataSetState state = dsInactive;
    std::vector<Record> rows, deleted;
    // The view is kept as ids and rebuilt from the restored records.
    std::vector<qint64> view;
    int pos = 0;
    bool bof = true, eof = true, modified = false;
    std::optional<Values> backupCur;
    qint64 nextSeq = 1;
};

void TDataSet::UpdateRecord()
{
    if (m_state == dsEdit || m_state == dsInsert)
        dataEvent(deUpdateRecord);
}

std::shared_ptr<const TDataSet::Snapshot> TDataSet::TakeSnapshot()
{
    // Sends deUpdateRecord first, as Post does, before the record is copied.
    UpdateRecord();
    auto c = std::make_shared<Snapshot>();
    c->fields = m_fields.m_list;
    c->state = m_state;
    if (!Active())
        return c;
    // base is filled from original() for every data field, so restored records need no result.
    const auto copy = [this](const Row &r) {
        Snapshot::Record x;
        x.id = r.id;
        x.order = r.order;
        x.base.resize(m_fields.m_list.size());
        for (TField *f : m_fields.m_list)
            if (f->FieldKind() == fkData)
                x.base[size_t(f->m_slot)] = d->original(&r, f);
        if (r.cur)
            x.cur = *r.cur;
        x.status = r.status;
        x.changeSeq = r.changeSeq;
        return x;
    };
    for (const auto &r : d->rows)
        c->rows.push_back(copy(*r));
    for (const auto &r : d->deleted)
        c->deleted.push_back(copy(*r));
    for (const Row *r : d->view)
        c->view.push_back(r->id);
    c->pos = d->pos;
    c->bof = m_bof;
    c->eof = m_eof;
    c->modified = m_modified;
    if (d->backupCur)
        c->backupCur = *d->backupCur;
    c->nextSeq = d->nextSeq;
    return c;
}

bool TDataSet::RestoreSnapshot(const Snapshot &c)
{
    // A different field list leaves the dataset untouched and returns false.
    if (c.fields != m_fields.m_list)
        return false;
    d->override = nullptr;
    d->view.clear();
    d->rows.clear();
    d->deleted.clear();
    d->backupCur.reset();
    // Restored records have src -1 and page 0, so their database values come only from base;
    // calculated values are computed again on demand.
    const auto make = [](const Snapshot::Record &x) {
        auto r = std::make_unique<Row>();
        r->id = x.id;
        r->order = x.order;
        r->base = std::make_unique<Values>(x.base);
        if (x.cur)
            r->cur = std::make_unique<Values>(*x.cur);
        r->status = x.status;
        r->changeSeq = x.changeSeq;
        return r;
    };
    for (const auto &x : c.rows)
        d->rows.push_back(make(x));
    for (const auto &x : c.deleted)
        d->deleted.push_back(make(x));
    // Each view id is matched against rows; an id with no record is skipped.
    for (const qint64 id : c.view)
        for (const auto &r : d->rows)
            if (r->id == id) {
                d->view.push_back(r.get());
                break;
            }
    d->pos = c.pos;
    m_bof = c.bof;
    m_eof = c.eof;
    m_modified = c.modified;
    if (c.backupCur)
        d->backupCur = std::make_unique<Values>(*c.backupCur);
    // The larger value is kept, so new changes sort after both the restored ones and any made
    // since.
    d->nextSeq = std::max(d->nextSeq, c.nextSeq);
    setState(c.state);
    dataEvent(deDataSetChange);
    return true;
}

void TDataSet::ApplyRecord(TUpdateKind kind)
{
    // The update object's statement for this kind wins when it has one.
    if (m_updateObject && !m_updateObject->SQL(kind).IsEmpty()) {
        m_updateObject->Apply(kind);
        return;
    }
    if (!m_tableName.isEmpty()) {
        const QString sql = tableStatement(kind);
        // An empty statement means an edit changed nothing, and nothing is sent.
        if (!sql.isEmpty())
            execUpdate(sql, kind);
        return;
    }
    if (m_updateObject)
        DatabaseError(QStringLiteral("No SQL statement available"));
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

QString TDataSet::tableStatement(TUpdateKind kind) const
{
    const Row *r = d->current();
    // Each key adds a condition on the value before edits, e.g. keys "id" give " where id =
    // :OLD_id".
    const QStringList keys = m_keyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString where;
    for (const QString &k : keys) {
        const QString name = FieldByName(k.trimmed())->FieldName();
        where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + name +
                 QStringLiteral(" = :OLD_") + name;
    }
    // An insert needs no keys; an update or delete without them would touch the whole table.
    if (kind != ukInsert && where.isEmpty())
        DatabaseError(QStringLiteral("No key fields for table '%1'").arg(m_tableName));
    switch (kind) {
    case ukModify: {
        QString set;
        // Only changed fields are set, e.g. "update t set name = :name where id = :OLD_id".
        for (TField *f : m_fields.m_list)
            if (f->FieldKind() == fkData && r->cur && (*r->cur)[size_t(f->m_slot)] != d->original(r, f))
                set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + f->FieldName() + QStringLiteral(" = :") +
                       f->FieldName();
        if (set.isEmpty())
            return {};
        return QStringLiteral("update ") + m_tableName + QStringLiteral(" set ") + set + where;
    }
    case ukInsert: {
        QString cols, vals;
        // Null values are left out, so the server fills those columns with their defaults.
        for (TField *f : m_fields.m_list)
            if (f->FieldKind() == fkData && r->cur && !(*r->cur)[size_t(f->m_slot)].isNull()) {
                cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + f->FieldName();
                vals += (vals.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + f->FieldName();
            }
        if (cols.isEmpty())
            return QStringLiteral("insert into ") + m_tableName + QStringLiteral(" default values");
        return QStringLiteral("insert into ") + m_tableName + QStringLiteral(" (") + cols + QStringLiteral(") values (") +
               vals + QLatin1Char(')');
    }
    case ukDelete:
        return QStringLiteral("delete from ") + m_tableName + where;
    }
    return {};
}

void TDataSet::execUpdate(const QString &sql, TUpdateKind kind)
{
    // parseSql gives the placeholder names in order and the text to send; names[i] is bound as the
    // (i + 1)-th parameter.
    const kv::ParsedSql parsed = kv::parseSql(sql);
    const int n = int(parsed.names.size());
    QVarLengthArray<QByteArray, 16> texts(n);
    QVarLengthArray<unsigned, 16> types(n);
    QVarLengthArray<const char *, 16> values(n);
    for (int i = 0; i < n; ++i) {
        const QString &name = parsed.names[i];
        // An OLD_ prefix reads the value before edits, e.g. OLD_id reads the database value of id.
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const TField *f = FieldByName(old ? name.mid(4) : name);
        const QVariant v = old ? fieldOldValue(f) : fieldValue(f);
        // texts owns each parameter's bytes until Execute returns; a false return leaves that
        // parameter's pointer null.
        values[i] = kv::fieldtext::toServerText(v, f->DataType(), &texts[i], &types[i], f->FieldName())
                        ? texts[i].constData()
                        : nullptr;
    }
    TDatabase *db = Database();
    if (!db)
        DatabaseError(QStringLiteral("Database name missing"));
    const QByteArray text = parsed.numbered.toUtf8();
    const auto result = db->Execute(text.constData(), n, types.data(), values.data());
    // An update or delete that touched no row fails, e.g. when the row no longer holds its old key
    // values.
    if ((kind == ukModify || kind == ukDelete) && result->rowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("Update failed"));
}
