/*
 * Runs a statement on its database. Each change of SQL closes the query and parses the text into
 * one parameter per ":name" plus a "$n"-numbered text for the server. Values already given carry
 * over to names that remain. Run checks that every parameter is bound, turns each into server text
 * and executes. OpenCursor demands a result with columns, while ExecSQL keeps only the
 * affected-row count.
 */
#include "platform/db/TQuery.h"

#include "platform/db/FieldText.h"
#include "platform/db/PgResult.h"
#include "platform/db/TDatabase.h"

#include <QVarLengthArray>

TQuery::TQuery()
{
    SQL.OnChange = [this] { queryChanged(); };
}

TQuery::~TQuery()
{
    SQL.OnChange = nullptr;
}

void TQuery::queryChanged()
{
    Close();
    const kv::ParsedSql parsed = kv::parseSql(SQL.Text());
    TParams fresh;
    for (const QString &name : parsed.names)
        fresh.CreateParam(name);
    // Values given before the text changed stay with the names that remain.
    fresh.AssignValues(Params);
    // After the swap, the old list is destroyed along with fresh.
    Params.swap(fresh);
    m_numbered = parsed.numbered.toUtf8();
    m_display = parsed.display;
    m_parsed = true;
}

void TQuery::ensureParsed() const
{
    // Parsing happens lazily on the first const read, hence the const_cast.
    if (!m_parsed)
        const_cast<TQuery *>(this)->queryChanged();
}

void TQuery::SetDatabaseName(const QString &name)
{
    Close();
    m_databaseName = name;
    // The cached database is dropped so Database() looks the new name up.
    m_database = nullptr;
}

TDatabase *TQuery::Database() const
{
    if (m_database)
        return m_database;
    return m_databaseName.isEmpty() ? nullptr : TDatabase::FindDatabase(m_databaseName);
}

QString TQuery::Text() const
{
    ensureParsed();
    return m_display;
}

std::unique_ptr<kv::PgResult> TQuery::Run()
{
    ensureParsed();
    TDatabase *db = Database();
    if (!db)
        DatabaseError(QStringLiteral("Database name missing"));
    const int n = Params.Count();
    QVarLengthArray<QByteArray, 8> texts(n);
    QVarLengthArray<unsigned, 8> types(n);
    QVarLengthArray<const char *, 8> values(n);
    for (int i = 0; i < n; ++i) {
        const TParam &p = Params[i];
        if (!p.Bound())
            DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.Name()));
        // A false return sends NULL as a null pointer. texts[i] keeps the bytes alive until
        // Execute returns.
        values[i] = kv::fieldtext::toServerText(p.Value(), p.DataType(), &texts[i], &types[i], p.Name())
                        ? texts[i].constData()
                        : nullptr;
    }
    return db->Execute(m_numbered.constData(), n, types.data(), values.data());
}

void TQuery::OpenCursor(std::unique_ptr<kv::PgResult> &result)
{
    result = Run();
    // A statement that yields no columns cannot serve as a cursor.
    if (result->columns() == 0)
        DatabaseError(QStringLiteral("Error creating cursor handle"));
}

void TQuery::ExecSQL()
{
    m_rowsAffected = Run()->rowsAffected();
}
