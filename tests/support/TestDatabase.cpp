#include "tests/support/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>

#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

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

struct Conn {
    PGconn *c;
    explicit Conn(const QString &info) : c(PQconnectdb(info.toUtf8().constData()))
    {
        if (PQstatus(c) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("cannot reach the test cluster: " + msg);
        }
    }
    ~Conn() { PQfinish(c); }
    QString run(const QString &sql) const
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
};

QString conninfoFor(const QString &db)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=kelvora")
        .arg(quoteConn(TestDatabase::serverHost()))
        .arg(TestDatabase::serverPort())
        .arg(quoteConn(db));
}

} // namespace

QString TestDatabase::serverHost() { return requireEnv("KV_PGHOST"); }
int TestDatabase::serverPort() { return requireEnv("KV_PGPORT").toInt(); }

TestDatabase::TestDatabase() { create(requireEnv("KV_TEMPLATE_DB")); }

TestDatabase::TestDatabase(EmptyTag) { create(QStringLiteral("template0")); }

void TestDatabase::create(const QString &tmpl)
{
    static QAtomicInt counter;
    m_host = serverHost();
    m_port = serverPort();
    m_name = QStringLiteral("t_%1_%2").arg(::getpid()).arg(counter.fetchAndAddOrdered(1));
    Conn admin(conninfoFor(QStringLiteral("postgres")));
    admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name));
    admin.run(QStringLiteral("create database \"%1\" template \"%2\"").arg(m_name, tmpl));
}

TestDatabase::~TestDatabase()
{
    try {
        Conn admin(conninfoFor(QStringLiteral("postgres")));
        admin.run(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name));
    } catch (const std::exception &) {
        // The cluster is thrown away at the end of the run anyway.
    }
}

QString TestDatabase::conninfo() const { return conninfoFor(m_name); }

void TestDatabase::exec(const QString &sql) const { Conn(conninfo()).run(sql); }

QString TestDatabase::scalar(const QString &sql) const { return Conn(conninfo()).run(sql); }

QString sourceDir() { return requireEnv("KV_SOURCE_DIR"); }

} // namespace kv::test
