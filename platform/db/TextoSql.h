#pragma once
// What the readers of statement texts share: where quoted texts, quoted
// names, comments and dollar quotes end, so that a word inside one of them
// is never taken for part of the statement.

#include <QString>

namespace kv::params_impl {

inline bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// skipNonCode for the characters that may open one.
int skipQuotedOrComment(const QString &sql, int i);

// The index just past the quoted text, quoted name, comment or dollar
// quote that starts at i; i itself when none starts there. Inline: the
// readers of a statement ask at every character, and almost every one
// opens nothing.
inline int skipNonCode(const QString &sql, int i)
{
    switch (sql[i].unicode()) {
    case '\'':
    case '"':
    case '-':
    case '/':
    case '$':
        return skipQuotedOrComment(sql, i);
    default:
        return i;
    }
}

// Whether the block comment that opens at i closes before the text's end.
bool blockCommentCloses(const QString &sql, int i);

// The first index from i on that is neither a blank nor a comment (the
// text's size when only those follow); a block comment left open counts as
// code, so that the server still reports it.
int nextCode(const QString &sql, int i);

} // namespace kv::params_impl
