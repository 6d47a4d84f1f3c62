#pragma once
// The process-wide formats of dates, times and numbers that the program's own
// formatting reads. They never come from the C library's locale (LC_NUMERIC
// stays "C" so that the libraries we call parse and print numbers plainly).

#include <QChar>
#include <QString>

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QChar DateSeparator = QLatin1Char('/');
    QString ShortTimeFormat = QStringLiteral("hh:nn:ss");  // "nn" are minutes
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
};

// The one instance; a default-constructed TFormatSettings holds the formats
// the central data module fixes at start.
TFormatSettings &FormatSettings();
