#pragma once

#include <QString>

namespace kv::test {

// A database of its own for one test, cloned from the template database that
// the test script loaded with the whole schema, and dropped again at the end.
// A missing server is a failure, never a silent skip.
class TestDatabase {
public:
    // A clone of the template with the whole schema.
    TestDatabase();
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
    // std::runtime_error with the server's message on failure.
    void exec(const QString &sql) const;
    // First column of the first row, or an empty string when there is none.
    QString scalar(const QString &sql) const;

    // Where the test script started the cluster; fails the test when unset.
    static QString serverHost();
    static int serverPort();

private:
    void create(const QString &tmpl);
    QString m_name, m_host;
    int m_port = 0;
};

// The source tree, for tests that read fixtures.
QString sourceDir();

} // namespace kv::test
