/*
 * Keeps the statement's lines and calls OnChange after each edit; between BeginUpdate and
 * EndUpdate, edits only mark a change as pending, and the outermost EndUpdate sends a single
 * notification.
 */
#include "platform/db/SqlLines.h"

namespace kv {

void SqlLines::SetText(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    // Splitting an empty string would give one empty line, so empty text yields no lines at all.
    m_lines = t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    changed();
}

void SqlLines::Add(const QString &line)
{
    m_lines.append(line);
    changed();
}

void SqlLines::Insert(int index, const QString &line)
{
    m_lines.insert(index, line);
    changed();
}

void SqlLines::Delete(int index)
{
    m_lines.removeAt(index);
    changed();
}

void SqlLines::Clear()
{
    m_lines.clear();
    changed();
}

void SqlLines::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        if (OnChange)
            OnChange();
    }
}

void SqlLines::changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (OnChange)
        OnChange();
}

} // namespace kv
