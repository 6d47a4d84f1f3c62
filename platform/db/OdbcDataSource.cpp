/*
 * Finds and reads an alias' section of the unixODBC ini files. searchPath lists the candidate
 * files in order. read scans each file for a header matching the alias without regard to case, and
 * collects that section's key=value pairs into m_keys. It fills the named fields through extra.
 * The first file that has the section wins, even when a later file has it too.
 */
#include "platform/db/OdbcDataSource.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace kv {

QStringList OdbcDataSource::searchPath()
{
    QStringList files;
    // $ODBCINI is tried first, and only when it is set and non-empty.
    const QString env = qEnvironmentVariable("ODBCINI");
    if (!env.isEmpty())
        files << env;
    files << QDir::homePath() + QStringLiteral("/.odbc.ini") << QStringLiteral("/etc/odbc.ini");
    return files;
}

QString OdbcDataSource::extra(const QString &key) const
{
    // Key lookup ignores case; when a key repeats, the first one in the section wins.
    for (const auto &kv : m_keys)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    return {};
}

OdbcDataSource OdbcDataSource::read(const QString &alias)
{
    OdbcDataSource ds;
    ds.alias = alias;
    for (const QString &path : searchPath()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        bool inSection = false, seen = false;
        QList<QPair<QString, QString>> keys;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
                continue;
            if (line.startsWith('[') && line.endsWith(']')) {
                // Each header switches inSection, so keys are collected only between the alias'
                // header and the next one; two sections of the alias in one file are merged.
                inSection = line.mid(1, line.size() - 2).trimmed().compare(alias, Qt::CaseInsensitive) == 0;
                seen = seen || inSection;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            // eq > 0 skips lines with an empty key before the '='; values keep their inner spaces.
            if (inSection && eq > 0)
                keys.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
        if (!seen)
            continue;
        ds.file = path;
        ds.m_keys = keys;
        ds.database = ds.extra(QStringLiteral("Database"));
        ds.server = ds.extra(QStringLiteral("Servername"));
        ds.user = ds.extra(QStringLiteral("UID"));
        ds.password = ds.extra(QStringLiteral("Password"));
        bool ok = false;
        const int port = ds.extra(QStringLiteral("Port")).toInt(&ok);
        // A missing, non-numeric or non-positive Port falls back to 5432.
        ds.port = ok && port > 0 ? port : 5432;
        break;
    }
    return ds;
}

} // namespace kv
