#pragma once
// The log of the screens that send one fiscal document to the tax
// authority: each line the workstation's time in black, then the text in
// the colour of its kind; and the day's log file the last sending of the
// day replaces.

#include <QString>

class QDate;
class QDateTime;
class TRichEdit;

// " [hh:mm:ss]" in black, then " " + text + a line break in red for kind
// 1, green for kind 3 and black for any other.
void EscreveLinhaLog(TRichEdit &Log, const QDateTime &Hora, const QString &Texto, int Tipo);

// The whole log into "yyyy_MM_dd.log" (that day) of the current folder,
// replacing the file; the reason when it cannot be written, empty
// otherwise.
QString GravaLogDoDia(const TRichEdit &Log, const QDate &Dia);
