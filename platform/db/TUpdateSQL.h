#pragma once
// The update object of a dataset with cached updates: one statement for each
// kind of change. In them ":field" is the record's new value of that field and
// ":OLD_field" its value before the change (names case-insensitive).
// A modify or delete that touches no row raises "Update failed".

#include "platform/db/SqlLines.h"
#include "platform/db/TFieldType.h"

class TDataSet;

class TUpdateSQL
{
public:
    TUpdateSQL() = default;
    ~TUpdateSQL();
    TUpdateSQL(const TUpdateSQL &) = delete;
    TUpdateSQL &operator=(const TUpdateSQL &) = delete;

    kv::SqlLines ModifySQL;
    kv::SqlLines InsertSQL;
    kv::SqlLines DeleteSQL;

    kv::SqlLines &SQL(TUpdateKind kind);

    // The dataset whose records it writes (set by TDataSet::SetUpdateObject).
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds) { m_dataSet = ds; }

    // Runs the statement of `kind` with the parameters taken from the
    // dataset's current record.
    void Apply(TUpdateKind kind);

private:
    TDataSet *m_dataSet = nullptr;
};
