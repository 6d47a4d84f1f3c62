#pragma once
// The database component: one PostgreSQL connection (libpq), its transaction
// and the execution of statements for the datasets.
//
// Connection data come, in this order, from an explicit connection string
// (SetConnectionString), from explicit host/port/database/user/password
// (SetConnection), or from the ODBC-style data source named by AliasName
// (read when Open() runs); a "USER NAME=" or "PASSWORD=" line of Params
// overrides the user or password of the data source.
//
// Failures raise EDBEngineError with the texts the exception translator
// matches: "could not connect to the server" (followed by libpq's message),
// "Unknown user name or password" (SQLSTATE 28P01), "A password is required",
// "No response from the backend" (connection lost during a statement),
// "this connection has been terminated by the administrator" (57P01) and
// "Could not send Query to backend" (a statement on a connection already lost).
// Server errors of a statement carry the server's primary message and SQLSTATE.

#include "platform/db/Exceptions.h"
#include "platform/db/PgResult.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct pg_conn;

namespace kv {
struct OdbcDataSource;
}

class TDatabase
{
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // The name datasets use to find this component (TQuery::SetDatabaseName);
    // registered while the component lives.
    QString DatabaseName;
    // The data source (odbc.ini section) to connect to.
    QString AliasName;
    bool LoginPrompt = false;   // kept for the ported settings; never prompts
    QString SessionName = QStringLiteral("Default");
    // "NAME=value" lines; "USER NAME" and "PASSWORD" are honoured.
    QStringList Params;

    // Takes host, port, database, user and password from a data source read
    // by the caller; AliasName is not consulted afterwards.
    void SetDataSource(const kv::OdbcDataSource &source);
    void SetConnection(const QString &host, int port, const QString &database,
                       const QString &user, const QString &password);
    // A libpq connection string ("host=... dbname=..."), used as given.
    void SetConnectionString(const QString &conninfo);

    // Connects (a no-op when connected). Every new connection uses UTF-8 and
    // the ISO date style, which the datasets' conversions rely on.
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool value) { value ? Open() : Close(); }

    // What the open connection reached (empty/0 when closed).
    QString HostName() const;
    int Port() const;
    QString ServerDatabase() const;
    QString UserName() const;
    QString ServerVersion() const;

    // Transactions. StartTransaction while one is open raises; Commit and
    // Rollback without one do nothing. InTransaction asks the connection, so
    // a transaction begun by a plain "begin" statement counts as well.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with text parameters (null pointer in `values` for
    // NULL; type OIDs may be 0 to let the server infer them) and returns its
    // result; raises on any failure. Without parameters the text may hold
    // several statements (the result is the last one's). Datasets and
    // helpers go through here. Inside a transaction that a failed statement
    // aborted, every later statement and the commit raise that first
    // failure (its message and SQLSTATE): whatever handled the first one on
    // its way (a control's handler shows and drops what it raises), the save
    // reports what went wrong, not that the transaction was aborted.
    std::unique_ptr<kv::PgResult> Execute(const char *sql, int paramCount = 0,
                                          const unsigned *types = nullptr,
                                          const char *const *values = nullptr,
                                          const int *lengths = nullptr,
                                          const int *formats = nullptr);
    std::unique_ptr<kv::PgResult> Execute(const QString &sql);

    // The libpq connection, for code that measures or extends the layer; null
    // when closed.
    pg_conn *Handle() const;

    // The live component registered under `name` (case-insensitive), or null.
    static TDatabase *FindDatabase(const QString &name);

private:
    QString connectionString() const;
    [[noreturn]] void raiseConnectFailure();
    [[noreturn]] void raiseStatementFailure(pg_result *result, bool wasConnected);
    std::unique_ptr<kv::PgResult> executa(const char *sql, int paramCount, const unsigned *types,
                                          const char *const *values, const int *lengths, const int *formats);

    pg_conn *m_conn = nullptr;
    // The failure that aborted the open transaction: message and SQLSTATE.
    struct Falha {
        QString mensagem, sqlState;
    };
    std::optional<Falha> m_falhaDaTransacao;
    QString m_conninfo;
    struct Explicit {
        QString host, database, user, password;
        int port = 5432;
        bool set = false;
    } m_explicit;
};
