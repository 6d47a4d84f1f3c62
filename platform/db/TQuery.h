#pragma once
// A dataset defined by an SQL statement run on a database component.
//
// Parameters: every ":name" of SQL is a parameter (see TParams.h). They are
// sent to the server as $1, $2 ... in order of appearance, each typed by its
// value. Changing SQL closes the query and reads the parameters again, keeping
// the values of those whose names remain.
// Text() is the statement as handed to the engine, "?" in place of each
// parameter (messages quote it).

#include "platform/db/SqlLines.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TParams.h"

#include <QString>

class TDatabase;

class TQuery : public TDataSet
{
public:
    TQuery();
    ~TQuery() override;

    kv::SqlLines SQL;
    TParams Params;

    // The database by component name (TDatabase::DatabaseName), resolved at
    // Open/ExecSQL; or given directly.
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    void SetDatabase(TDatabase *db) { m_database = db; }
    TDatabase *Database() const override;

    int ParamCount() const { return Params.Count(); }
    TParam *ParamByName(const QString &name) const { return Params.ParamByName(name); }
    QString Text() const;

    // Runs the statement for its effect (insert, update, delete, a function
    // called for its effect); the query stays closed.
    void ExecSQL();
    // Rows touched by the last ExecSQL (or -1 before any).
    qint64 RowsAffected() const { return m_rowsAffected; }
    // Kept for ported code: statements are sent whole at each run.
    void Prepare() {}
    void UnPrepare() {}
    bool Prepared() const { return false; }

    // Builds the server's text and the parameter buffers (raises for an
    // unbound parameter) and runs the statement.
    std::unique_ptr<kv::PgResult> Run();

protected:
    void OpenCursor(std::unique_ptr<kv::PgResult> &result) override;

private:
    void queryChanged();
    void ensureParsed() const;

    QString m_databaseName;
    TDatabase *m_database = nullptr;
    qint64 m_rowsAffected = -1;
    mutable QByteArray m_numbered;  // UTF-8, sent as is at each run
    mutable QString m_display;
    mutable bool m_parsed = false;
};
