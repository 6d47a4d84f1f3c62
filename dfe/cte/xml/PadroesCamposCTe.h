#pragma once
// The value rules of the elements of the CT-e layout 4.00 (with the
// tax-reform package), by element name: the pattern or the list of codes of
// each element's type, as the national schema gives them. Where one name has
// types in several groups, a value any of them accepts passes.

#include <QRegularExpression>
#include <QString>

namespace cte {

// The whole-text rule of the element, or null when its type has none (a
// plain length, a date the writer formats itself).
const QRegularExpression *PadraoCampoCTe(const QString &Tag);

} // namespace cte
