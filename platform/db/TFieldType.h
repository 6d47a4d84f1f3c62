#pragma once
// Field data types, field kinds and dataset states, named as in the class
// library the screens were written for.

enum TFieldType {
    ftUnknown,
    ftString,     // varchar(n), name, untyped literals; Size = n (0: unlimited)
    ftSmallint,   // smallint
    ftInteger,    // integer, oid
    ftWord,
    ftBoolean,    // boolean
    ftFloat,      // numeric without a scale of at most 4, real, double precision: exact decimal
    ftCurrency,   // numeric(p, s) with s <= 4: exact decimal rounded to 4 decimals on assignment
    ftBCD,
    ftDate,       // date
    ftTime,       // time, time with time zone
    ftDateTime,   // timestamp, timestamp with time zone (read as local time)
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,       // bytea
    ftMemo,       // text, json
    ftGraphic,
    ftFmtMemo,
    ftFixedChar,  // char(n); read without trailing blanks
    ftWideString,
    ftLargeint,   // bigint (counts come back as this)
    ftVariant,
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TUpdateKind { ukModify, ukInsert, ukDelete };

// What a dataset tells its data sources.
enum TDataEvent {
    deUpdateState,     // the state changed (opened, closed, editing ...)
    deDataSetChange,   // the records changed as a whole
    deDataSetScroll,   // the current record moved
    deRecordChange,    // the current record changed as a whole
    deFieldChange,     // one field of the current record changed
    deUpdateRecord,    // post is starting: controls write their text
    deFocusControl,    // a field asks for its control to take the focus
    deRecordsAppended, // further records came after the last one, nothing else changed
};

// True for the types whose emptiness is an empty text (string, fixed char,
// wide string, memo, formatted memo, blob).
bool IsTextLikeType(TFieldType type);
// True for the numeric types (small integer, integer, word, large integer,
// auto-increment, float, currency, BCD).
bool IsNumericType(TFieldType type);
