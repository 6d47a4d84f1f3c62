/*
 * Manages one libpq connection per component. The connection text is built from an explicit
 * conninfo, from explicit fields or from the data source named by AliasName. Open connects and
 * fixes the session's encoding, date style and time zone. Every statement goes through Execute,
 * which wraps executa and remembers the first failure inside a transaction, so later statements
 * and Commit re-raise it instead of the server's generic abort error. Live components sit in a
 * process-wide registry for lookup by name, and one process-wide slot lets an observer watch the
 * statements of a single component.
 */
#include "platform/db/TDatabase.h"
#include "platform/db/ReferenciaRecusada.h"

#include "platform/db/ObservaComandos.h"
#include "platform/db/OdbcDataSource.h"


#include <libpq-fe.h>

#include <vector>

namespace database_impl {

// Holds the one statement observer and the component it watches. executa calls the observer only
// when db is the executing component, so each ObservaComandos call replaces the previous pair.
struct Observacao {
    const TDatabase *db = nullptr;
    kv::ObservadorComandos observador;
};
// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
Observacao &observacao()
{
    static Observacao o;
    return o;
}

// Holds every constructed TDatabase in construction order. The constructor adds each one and the
// destructor removes it, so FindDatabase sees only live components.
std::vector<TDatabase *> &registry()
{
    static std::vector<TDatabase *> list;
    return list;
}

// Returns the untrimmed text after the first '=' of the first line whose trimmed name equals key,
// ignoring case. Lines with no '=' or a leading '=' are skipped. Example: " user name =bob" with
// key "USER NAME" gives "bob". A missing key also gives an empty string, so callers ask hasParam
// to tell absence from an empty value.
QString paramValue(const QStringList &params, const QString &key)
{
    for (const QString &line : params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool hasParam(const QStringList &params, const QString &key)
{
    for (const QString &line : params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Quotes a value for libpq's key='value' syntax: the value o'k becomes 'o\'k'. Backslashes are
// doubled before quotes are escaped, so the backslashes added for quotes are not doubled again.
QString quoted(const QString &v)
{
    QString r = v;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

} // namespace database_impl

using namespace database_impl;

// Registers at construction, so FindDatabase finds the component by whatever DatabaseName holds at
// lookup time.
TDatabase::TDatabase()
{
    registry().push_back(this);
}

// Closes the connection before unregistering. std::remove drops every entry equal to this pointer.
TDatabase::~TDatabase()
{
    Close();
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Searches the registry in construction order, so with duplicate names the earliest-constructed
// live component is returned.
TDatabase *TDatabase::FindDatabase(const QString &name)
{
    for (TDatabase *db : registry())
        if (db->DatabaseName.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// Goes through SetConnection, so the explicit fields win from now on and AliasName is no longer
// read.
void TDatabase::SetDataSource(const kv::OdbcDataSource &source)
{
    SetConnection(source.server, source.port, source.database, source.user, source.password);
}

// Clearing m_conninfo is needed because connectionString prefers any non-empty conninfo over the
// explicit fields. The new values take effect at the next Open; a connection already open is kept.
void TDatabase::SetConnection(const QString &host, int port, const QString &database, const QString &user,
                              const QString &password)
{
    m_explicit.host = host;
    m_explicit.port = port;
    m_explicit.database = database;
    m_explicit.user = user;
    m_explicit.password = password;
    m_explicit.set = true;
    m_conninfo.clear();
}

// The explicit fields are marked unset but keep their values. An empty conninfo therefore falls
// back to the AliasName data source, not to those fields.
void TDatabase::SetConnectionString(const QString &conninfo)
{
    m_conninfo = conninfo;
    m_explicit.set = false;
}

// A non-empty conninfo is returned as given, without the Params overrides. Otherwise the explicit
// fields or the AliasName data source are used; a missing source throws 08001 and lists the search
// path. Each non-empty value is added as a quoted pair. Example: host db1, port 5432, empty
// database, user ana and password x give host='db1' port='5432' user='ana' password='x'. The port
// is always present because a number never formats as empty.
QString TDatabase::connectionString() const
{
    if (!m_conninfo.isEmpty())
        return m_conninfo;
    QString host, database, user, password;
    int port = 5432;
    if (m_explicit.set) {
        host = m_explicit.host;
        port = m_explicit.port;
        database = m_explicit.database;
        user = m_explicit.user;
        password = m_explicit.password;
    } else {
        const kv::OdbcDataSource ds = kv::OdbcDataSource::read(AliasName);
        if (!ds.found())
            throw EDBEngineError(QStringLiteral("could not connect to the server\nno data source named \"%1\" in %2")
                                     .arg(AliasName, kv::OdbcDataSource::searchPath().join(QLatin1String(", "))),
                                 QStringLiteral("08001"));
        host = ds.server;
        port = ds.port;
        database = ds.database;
        user = ds.user;
        password = ds.password;
    }
    // hasParam is checked first, so a present but empty line still replaces the source's value;
    // add then leaves that key out of the string.
    if (hasParam(Params, QStringLiteral("USER NAME")))
        user = paramValue(Params, QStringLiteral("USER NAME"));
    if (hasParam(Params, QStringLiteral("PASSWORD")))
        password = paramValue(Params, QStringLiteral("PASSWORD"));
    QString info;
    auto add = [&info](const char *key, const QString &value) {
        if (!value.isEmpty())
            info += QLatin1String(key) + QLatin1Char('=') + quoted(value) + QLatin1Char(' ');
    };
    add("host", host);
    add("port", QString::number(port));
    add("dbname", database);
    add("user", user);
    add("password", password);
    return info.trimmed();
}

namespace {

// The session's time zone, set at every connection: the line "TIME ZONE="
// of the component's Params when given, else the data source's key
// `TimeZone` (connections through the alias), else the company's default,
// America/Sao_Paulo. Never the server's own setting.
QString fusoSessao(const QStringList &params, bool peloAlias, const QString &alias)
{
    if (hasParam(params, QStringLiteral("TIME ZONE")))
        return paramValue(params, QStringLiteral("TIME ZONE")).trimmed();
    // peloAlias is true only when Open has neither a conninfo nor explicit fields, so a data
    // source's TimeZone is ignored for connections configured by hand.
    if (peloAlias && !alias.isEmpty()) {
        const QString daFonte = kv::OdbcDataSource::read(alias).extra(QStringLiteral("TimeZone")).trimmed();
        if (!daFonte.isEmpty())
            return daFonte;
    }
    return QStringLiteral("America/Sao_Paulo");
}

} // namespace

// Keeps a live connection; a handle whose status is not OK is closed and replaced. The session
// setup runs in order: client encoding, date and interval style with float digits, then the time
// zone. Any failure frees the handle and throws, so a failed Open leaves m_conn null.
void TDatabase::Open()
{
    if (m_conn) {
        if (PQstatus(m_conn) == CONNECTION_OK)
            return;
        Close();
    }
    const QByteArray info = connectionString().toUtf8();
    // libpq returns a handle even when the connection fails, so the status decides success and
    // raiseConnectFailure frees the handle.
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        raiseConnectFailure();
    PQsetClientEncoding(m_conn, "UTF8");
    // The conversions of the datasets read dates as ISO text and floats with
    // every digit.
    PGresult *r = PQexec(m_conn, "set datestyle to ISO, YMD; set intervalstyle to postgres; "
                                 "set extra_float_digits to 3");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        raiseConnectFailure();
    // "Now" on the server dates movements and answers the day's questions,
    // so the session runs in the company's zone whatever the server's own
    // setting is. A zone the server does not know fails the connection
    // rather than leave the server's.
    const QByteArray zone = fusoSessao(Params, m_conninfo.isEmpty() && !m_explicit.set, AliasName).toUtf8();
    const char *valores[] = {zone.constData()};
    // The zone goes in as a parameter, so its text needs no quoting. false makes the setting last
    // for the session rather than the transaction. The select returns a row, so success here is
    // PGRES_TUPLES_OK, not PGRES_COMMAND_OK as for the set commands above.
    r = PQexecParams(m_conn, "select set_config('timezone', $1, false)", 1, nullptr, valores, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString motivo = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw EDBEngineError(QStringLiteral("could not connect to the server\n") + motivo, QStringLiteral("08001"));
    }
    PQclear(r);
}

// Reads libpq's message before PQfinish frees the connection that owns it. It then maps the
// message by its text: a failed password or an unknown role gives 28P01 with the user-or-password
// prefix, a missing password gives 28P01 with its own prefix, and anything else gives 08001.
// libpq's text is always appended so the original reason survives.
void TDatabase::raiseConnectFailure()
{
    QString msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    PQfinish(m_conn);
    m_conn = nullptr;
    // A wrong password, or a user name the server does not know.
    if (msg.contains(QLatin1String("password authentication failed")) ||
        (msg.contains(QLatin1String("role \"")) && msg.contains(QLatin1String("does not exist"))))
        throw EDBEngineError(QStringLiteral("Unknown user name or password\n") + msg, QStringLiteral("28P01"));
    if (msg.contains(QLatin1String("no password supplied")))
        throw EDBEngineError(QStringLiteral("A password is required\n") + msg, QStringLiteral("28P01"));
    throw EDBEngineError(QStringLiteral("could not connect to the server\n") + msg, QStringLiteral("08001"));
}

void TDatabase::Close()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

// A closed component and a dropped connection both read false. Open on a dropped connection
// reconnects.
bool TDatabase::Connected() const
{
    return m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK;
}

QString TDatabase::HostName() const { return m_conn ? QString::fromUtf8(PQhost(m_conn)) : QString(); }
// PQport returns text; anything non-numeric reads as 0.
int TDatabase::Port() const { return m_conn ? QByteArray(PQport(m_conn)).toInt() : 0; }
QString TDatabase::ServerDatabase() const { return m_conn ? QString::fromUtf8(PQdb(m_conn)) : QString(); }
QString TDatabase::UserName() const { return m_conn ? QString::fromUtf8(PQuser(m_conn)) : QString(); }

QString TDatabase::ServerVersion() const
{
    if (!m_conn)
        return {};
    return QString::fromUtf8(PQparameterStatus(m_conn, "server_version"));
}

pg_conn *TDatabase::Handle() const
{
    return m_conn;
}

// A command in progress (ACTIVE) counts as inside a transaction, as do INTRANS and INERROR; IDLE
// and UNKNOWN do not.
bool TDatabase::InTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Goes through Execute, which treats "begin" as a transaction boundary and drops any remembered
// failure.
void TDatabase::StartTransaction()
{
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    Execute("begin");
}

// The status and the remembered failure are read before sending commit, because Execute clears
// m_falhaDaTransacao for a commit statement. Example: an insert fails with 23505, a handler
// swallows it, and Commit then sends commit. The server rolls back, and Commit throws the insert's
// message with 23505. With no remembered failure it throws 25P02.
void TDatabase::Commit()
{
    if (!InTransaction())
        return;
    // The server answers a commit of a failed transaction with a silent roll
    // back; saying so keeps a caller from taking lost writes as saved.
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    const std::optional<Falha> falha = m_falhaDaTransacao;
    Execute("commit");
    if (failed) {
        if (falha)
            throw EDBEngineError(falha->mensagem, falha->sqlState);
        throw EDBEngineError(QStringLiteral("The transaction was rolled back because one of its statements failed"),
                             QStringLiteral("25P02"));
    }
}

void TDatabase::Rollback()
{
    if (!InTransaction())
        return;
    Execute("rollback");
}

std::unique_ptr<kv::PgResult> TDatabase::Execute(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    return Execute(text.constData());
}

namespace database_impl {

// Skips spaces, tabs and line breaks, then compares the first strlen(palavra) characters ignoring
// case. "  COMMIT;" matches "commit", and a longer word with the same start matches too.
bool comeca(const char *sql, const char *palavra)
{
    while (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '\r')
        ++sql;
    return qstrnicmp(sql, palavra, uint(qstrlen(palavra))) == 0;
}

} // namespace database_impl

// A statement starting with commit, rollback, begin or start counts as a boundary ("rollback to
// savepoint x" and "start transaction" included). For a boundary, the remembered failure is copied
// and then cleared. On error, a 25P02 is replaced by the remembered first failure. Otherwise the
// first error inside an open transaction is remembered. Later errors and errors from boundary
// statements are not remembered, so the original cause is kept.
std::unique_ptr<kv::PgResult> TDatabase::Execute(const char *sql, int paramCount, const unsigned *types,
                                                 const char *const *values, const int *lengths,
                                                 const int *formats)
{
    // The transaction's end (or a return to a savepoint) ends what its
    // failure aborted.
    const bool fim = database_impl::comeca(sql, "commit") || database_impl::comeca(sql, "rollback")
                     || database_impl::comeca(sql, "begin") || database_impl::comeca(sql, "start");
    const std::optional<Falha> falha = m_falhaDaTransacao;
    if (fim)
        m_falhaDaTransacao.reset();
    try {
        return executa(sql, paramCount, types, values, lengths, formats);
    } catch (const EDBEngineError &e) {
        if (e.SqlState() == QLatin1String("25P02") && falha)
            throw EDBEngineError(falha->mensagem, falha->sqlState);
        if (!fim && !falha && InTransaction())
            m_falhaDaTransacao = Falha{e.Message(), e.SqlState()};
        throw;
    }
}

// Opens lazily on first use, and Open may throw. A connection already lost is refused with 08003
// rather than reopened. The observer sees the statement before it is sent. Rows, a finished
// command and an empty query succeed; every other outcome goes to raiseStatementFailure, which
// always throws.
std::unique_ptr<kv::PgResult> TDatabase::executa(const char *sql, int paramCount, const unsigned *types,
                                                 const char *const *values, const int *lengths,
                                                 const int *formats)
{
    if (!m_conn)
        Open();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw EDBEngineError(QStringLiteral("Could not send Query to backend"), QStringLiteral("08003"));
    if (const auto &o = database_impl::observacao(); o.db == this && o.observador)
        o.observador(sql, paramCount, types, values);
    // Without parameters the simple protocol serves, which also takes a
    // script of several statements (the result is the last one's).
    PGresult *r = paramCount == 0 ? PQexec(m_conn, sql)
                                  : PQexecParams(m_conn, sql, paramCount, types, values, lengths, formats, 0);
    // A null result is treated as a fatal error, so it also reaches raiseStatementFailure.
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY)
        return std::make_unique<kv::PgResult>(r);
    raiseStatementFailure(r, true);
}

// Copies every field out of the result before PQclear frees it. If the connection is no longer OK,
// the error is either administrator termination (57P01, from the result's state or the
// connection's text) or a lost backend (the result's state, else 08006). Otherwise the text is the
// primary message, or libpq's whole message when that is empty, plus the detail on its own line.
// Foreign-key violations (23503) raise EReferenciaRecusada with the table and column.
void TDatabase::raiseStatementFailure(pg_result *r, bool)
{
    const QString sqlState = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    QString primary = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    const QString detail = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) : QString();
    const QString table = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_TABLE_NAME)) : QString();
    const QString column = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_COLUMN_NAME)) : QString();
    const QString whole = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn)).trimmed();
    // A termination notice that arrived while idle is kept on the
    // connection, not on the result.
    const QString connection = QString::fromUtf8(PQerrorMessage(m_conn));
    if (r)
        PQclear(r);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (sqlState == QLatin1String("57P01") ||
            connection.contains(QLatin1String("terminating connection due to administrator command")))
            throw EDBEngineError(QStringLiteral("this connection has been terminated by the administrator"),
                                 QStringLiteral("57P01"));
        throw EDBEngineError(QStringLiteral("No response from the backend"),
                             sqlState.isEmpty() ? QStringLiteral("08006") : sqlState);
    }
    if (primary.isEmpty())
        primary = whole;
    if (!detail.isEmpty())
        primary += QLatin1Char('\n') + detail;
    if (sqlState == QLatin1String("23503"))
        throw EReferenciaRecusada(primary, table, column);
    throw EDBEngineError(primary, sqlState);
}

namespace kv {

// An empty observer also clears db, so executa stops calling it. A non-empty one replaces any
// earlier observer, whichever component that one watched.
void ObservaComandos(const TDatabase *db, ObservadorComandos observador)
{
    auto &o = database_impl::observacao();
    o.db = observador ? db : nullptr;
    o.observador = std::move(observador);
}

} // namespace kv
