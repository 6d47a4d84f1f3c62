#pragma once

#include <QString>

namespace kv {

// The connection data of a database alias, kept the unixODBC way: the first
// of $ODBCINI, ~/.odbc.ini and /etc/odbc.ini that has a section named after
// the alias, with the keys Database, Servername, UID, Password and Port.
struct OdbcDataSource {
    QString alias;
    QString database;
    QString server;    // host name, or a socket folder when it starts with "/"
    QString user;
    QString password;
    int port = 5432;   // when the key is missing or empty
    QString file;      // the file the section was read from; empty when none has it
    QString extra(const QString &key) const;  // any other key of the section

    bool found() const { return !file.isEmpty(); }

    // Reads the alias' section; a missing file or section gives found() false.
    static OdbcDataSource read(const QString &alias);
    // The files searched, in order.
    static QStringList searchPath();

private:
    QList<QPair<QString, QString>> m_keys;
};

} // namespace kv
