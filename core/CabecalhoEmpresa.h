#pragma once
// What printed reports show of the current company: the place and date line
// and the header parameters.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// "<city of the company>, dd de <month> de yyyy", and " às hh:mm:ss" after
// it when asked.
QString DataComCidade(const QDateTime &momento, bool comHora);

} // namespace kv
