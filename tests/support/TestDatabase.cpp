#include "tests/support/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace kv::test {

namespace {

QString requireEnv(const char *name)
{
    const QByteArray v = qgetenv(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the tests through scripts/test, which starts the database cluster");
    return QString::fromLocal8Bit(v);
}

QString quoteConn(const QString &v)
{
    QString r = v;
    r.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + r + '\'';
}

// The fixtures' own connections lay down orders in any status, as other
// workstations left them, and take them away (the database judges the
// program's inserts and deletes of orders; a session names itself a data
// load by this setting).
const char *const cargaPedidos = " options='-c kv.carga_pedidos=S'";

PGconn *connect(const QString &info)
{
    PGconn *c = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + msg);
    }
    return c;
}

// First column of the first row of the last result; throws with the
// server's message when a statement fails.
QString runOn(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(msg);
    }
    QString v;
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

struct Conn {
    PGconn *c;
    explicit Conn(const QString &info) : c(connect(info)) {}
    ~Conn() { PQfinish(c); }
    QString run(const QString &sql) const { return runOn(c, sql); }
};

QString conninfoFor(const QString &db)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=kelvora")
        .arg(quoteConn(TestDatabase::serverHost()))
        .arg(TestDatabase::serverPort())
        .arg(quoteConn(db));
}

// The template that holds the schema template's contents and the rows of
// `fixture`, made the first time a test of any process asks for it; its name
// comes from the fixture's text and the schema template's identity, so a
// template rebuilt under the same name is never mixed with an older copy.
// An advisory lock on the maintenance database lets one process make it
// while the others wait; it is loaded under a name of its own and renamed
// once complete, so nobody copies half a fixture.
QString fixtureTemplate(const Conn &admin, const QString &schemaTemplate, const QString &fixture)
{
    const QString oid =
        admin.run(QStringLiteral("select oid from pg_database where datname = '%1'").arg(schemaTemplate));
    if (oid.isEmpty())
        throw std::runtime_error("the template database " + schemaTemplate.toStdString() + " does not exist");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(oid.toUtf8() + '\0' + fixture.toUtf8());
    const QByteArray digest = hash.result().toHex().left(24);
    const QString name = QStringLiteral("kvf_") + QString::fromLatin1(digest);
    // The lock's key: the digest's first 15 hexadecimal digits (a bigint).
    // A failure below closes the connection, which releases it.
    const QString chave = QStringLiteral("x'%1'::bigint").arg(QString::fromLatin1(digest.left(15)));
    admin.run(QStringLiteral("select pg_advisory_lock(%1)").arg(chave));
    if (!admin.run(QStringLiteral("select 1 from pg_database where datname = '%1'").arg(name)).isEmpty()) {
        admin.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(chave));
        return name;
    }
    const QString loading = name + QStringLiteral("_carga");
    admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(loading));
    admin.run(QStringLiteral("create database \"%1\" template \"%2\" strategy file_copy").arg(loading, schemaTemplate));
    try {
        // The stock rows the fixture inserts with their figures are
        // explained in the same transaction; once committed, the movements
        // that explained them are dropped, so that the tests count only
        // movements of their own.
        Conn carga(conninfoFor(loading) + QLatin1String(cargaPedidos));
        carga.run(fixture + QStringLiteral("\n;select teste_estoque_inseridos();"));
        carga.run(QStringLiteral("delete from estmv where estmvhistorico = 'SALDO INSERIDO DO TESTE';"
                                 "delete from estpendmv where estpendmvhistorico = 'SALDO INSERIDO DO TESTE'"));
    } catch (...) {
        admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(loading));
        throw;
    }
    admin.run(QStringLiteral("alter database \"%1\" rename to \"%2\"").arg(loading, name));
    admin.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(chave));
    return name;
}

// One connection to the maintenance database per process makes and drops
// the tests' databases: a connection of its own each time cost every test
// two more server processes. Calls from several threads take turns. After a
// failure the connection is closed, which also releases any advisory lock
// the failed call held, and the next call opens a new one.
class Administracao
{
public:
    template <class F>
    auto com(F &&passo)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_conn || PQstatus(m_conn->c) != CONNECTION_OK)
            m_conn = std::make_unique<Conn>(conninfoFor(QStringLiteral("postgres")));
        try {
            return passo(*m_conn);
        } catch (...) {
            m_conn.reset();
            throw;
        }
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<Conn> m_conn;
};

Administracao &administracao()
{
    static Administracao a;
    return a;
}

} // namespace

struct TestDatabase::Idle {
    std::mutex mutex;
    std::vector<PGconn *> conns;

    ~Idle() { clear(); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (PGconn *c : conns)
            PQfinish(c);
        conns.clear();
    }
    // A kept connection reset to a new connection's state, or null when none
    // is left. One the test ended from outside (pg_terminate_backend) fails
    // the reset and is thrown away, before the caller's statement is sent.
    PGconn *take()
    {
        for (;;) {
            PGconn *c = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (conns.empty())
                    return nullptr;
                c = conns.back();
                conns.pop_back();
            }
            PGresult *r = PQexec(c, "discard all");
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (ok)
                return c;
            PQfinish(c);
        }
    }
    // Kept only when the call left no transaction open: closing it is what
    // rolls such a transaction back.
    void give(PGconn *c)
    {
        if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE) {
            std::lock_guard<std::mutex> lock(mutex);
            conns.push_back(c);
        } else {
            PQfinish(c);
        }
    }
};

QString TestDatabase::serverHost() { return requireEnv("KV_PGHOST"); }
int TestDatabase::serverPort() { return requireEnv("KV_PGPORT").toInt(); }

TestDatabase::TestDatabase() : m_idle(std::make_unique<Idle>()) { create(requireEnv("KV_TEMPLATE_DB")); }

TestDatabase::TestDatabase(const QString &fixture) : m_idle(std::make_unique<Idle>())
{
    create(requireEnv("KV_TEMPLATE_DB"), fixture);
}

TestDatabase::TestDatabase(EmptyTag) : m_idle(std::make_unique<Idle>()) { create(QStringLiteral("template0")); }

void TestDatabase::create(const QString &tmpl, const QString &fixture)
{
    static QAtomicInt counter;
    m_host = serverHost();
    m_port = serverPort();
    m_name = QStringLiteral("t_%1_%2").arg(::getpid()).arg(counter.fetchAndAddOrdered(1));
    administracao().com([&](const Conn &admin) {
        const QString source = fixture.isEmpty() ? tmpl : fixtureTemplate(admin, tmpl, fixture);
        admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name));
        // A copy of the template's files: on the test cluster (no fsync) it
        // costs less than the default, which writes every page of the
        // template to the log and through the shared buffers.
        admin.run(QStringLiteral("create database \"%1\" template \"%2\" strategy file_copy").arg(m_name, source));
    });
}

TestDatabase::~TestDatabase()
{
    m_idle.reset();
    try {
        administracao().com([&](const Conn &admin) {
            admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name));
        });
    } catch (const std::exception &) {
        // The cluster is thrown away at the end of the run anyway.
    }
}

QString TestDatabase::conninfo() const { return conninfoFor(m_name); }

QString TestDatabase::run(const QString &sql) const
{
    PGconn *c = m_idle->take();
    if (!c)
        c = connect(conninfo() + QLatin1String(cargaPedidos));
    try {
        const QString v = runOn(c, sql);
        // Settings of the database or a role reach only connections opened
        // after them.
        static const QRegularExpression novasSessoes(QStringLiteral("\\balter\\s+(database|role|user)\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
        if (sql.contains(novasSessoes)) {
            PQfinish(c);
            m_idle->clear();
        } else {
            m_idle->give(c);
        }
        return v;
    } catch (...) {
        // After a failure the connection is closed, as it always was.
        PQfinish(c);
        throw;
    }
}

void TestDatabase::exec(const QString &sql) const { run(sql); }

QString TestDatabase::scalar(const QString &sql) const { return run(sql); }

QString sourceDir() { return requireEnv("KV_SOURCE_DIR"); }

} // namespace kv::test
