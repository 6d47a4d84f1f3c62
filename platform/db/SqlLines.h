#pragma once
// The lines of an SQL statement (a query's SQL, an update object's
// statements). Lines are joined with line breaks; every change calls
// OnChange, which the owner uses to close itself and read the parameters again.

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class SqlLines
{
public:
    SqlLines() = default;
    SqlLines(const SqlLines &) = delete;
    SqlLines &operator=(const SqlLines &) = delete;

    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
    SqlLines &operator=(const QString &text) { SetText(text); return *this; }
    void Add(const QString &line);
    void Insert(int index, const QString &line);
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_lines.size()); }
    bool IsEmpty() const { return m_lines.isEmpty(); }
    const QString &operator[](int index) const { return m_lines.at(index); }
    const QStringList &Lines() const { return m_lines; }
    // Several changes with one notification at the end.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    std::function<void()> OnChange;

private:
    void changed();
    QStringList m_lines;
    int m_updating = 0;
    bool m_pending = false;
};

} // namespace kv
