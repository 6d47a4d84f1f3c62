#pragma once

#include <QString>

#include <memory>

namespace kv::test {

// A database of its own for one test, cloned from the template database that
// the test script loaded with the whole schema, and dropped again at the end.
// A missing server is a failure, never a silent skip.
class TestDatabase {
public:
    // A clone of the template with the whole schema.
    TestDatabase();
    // A clone of the template with the whole schema and the rows `fixture`
    // adds. Its statements run once per cluster, into a template of their
    // own named after their text, and every later database with the same
    // fixture is a copy of that: a fixture that many tests load costs one
    // copy each instead of its statements each time. For fixtures whose
    // text is the same in every test; a failing statement throws as exec()
    // does, and the next database with that fixture tries again.
    explicit TestDatabase(const QString &fixture);
    // An empty database (from template0), for loading the schema itself.
    enum EmptyTag { Empty };
    explicit TestDatabase(EmptyTag);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }
    QString host() const { return m_host; }  // socket folder
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("kelvora"); }
    // A libpq connection string for this database.
    QString conninfo() const;

    // Runs SQL on a private connection (for setting up fixtures); throws
    // std::runtime_error with the server's message on failure. Every call
    // starts as a new connection would: nothing a call leaves (an open
    // transaction, a setting, a lock, a temporary table) reaches the next.
    // Calls from several threads at once each get a connection of their own.
    void exec(const QString &sql) const;
    // First column of the first row, or an empty string when there is none.
    QString scalar(const QString &sql) const;

    // Where the test script started the cluster; fails the test when unset.
    static QString serverHost();
    static int serverPort();

private:
    void create(const QString &tmpl, const QString &fixture = {});
    QString run(const QString &sql) const;
    QString m_name, m_host;
    int m_port = 0;
    // Connections of finished calls, reset and kept for the next ones: a
    // new server process per call costs more than the call itself.
    struct Idle;
    std::unique_ptr<Idle> m_idle;
};

// The source tree, for tests that read fixtures.
QString sourceDir();

} // namespace kv::test
