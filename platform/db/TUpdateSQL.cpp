/*
 * Keeps one statement for each kind of change and runs the chosen one through its dataset, raising
 * when it has none or the text is blank. The destructor detaches itself from a dataset that still
 * points at it.
 */
#include "platform/db/TUpdateSQL.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"

TUpdateSQL::~TUpdateSQL()
{
    if (m_dataSet && m_dataSet->UpdateObject() == this)
        m_dataSet->SetUpdateObject(nullptr);
}

kv::SqlLines &TUpdateSQL::SQL(TUpdateKind kind)
{
    switch (kind) {
    case ukModify: return ModifySQL;
    case ukInsert: return InsertSQL;
    case ukDelete: return DeleteSQL;
    }
    return ModifySQL;
}

void TUpdateSQL::Apply(TUpdateKind kind)
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("The update object has no dataset"));
    const QString text = SQL(kind).Text();
    if (text.trimmed().isEmpty())
        m_dataSet->DatabaseError(QStringLiteral("No SQL statement available"));
    m_dataSet->execUpdate(text, kind);
}
