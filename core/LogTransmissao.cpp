/*
 * Appends timestamped, coloured lines to a rich-text log and saves the log's plain text as that
 * day's file.
 */
#include "core/LogTransmissao.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Graphics.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

void EscreveLinhaLog(TRichEdit &Log, const QDateTime &Hora, const QString &Texto, int Tipo)
{
    Log.AppendText(QStringLiteral(" [") + Hora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("]"), clBlack);
    // Kind 1 is red and kind 3 green; 0, 2 or any other value stays black.
    const TColor cor = Tipo == 1 ? clRed : Tipo == 3 ? clGreen : clBlack;
    Log.AppendText(QStringLiteral(" ") + Texto + QStringLiteral("\n"), cor);
}

QString GravaLogDoDia(const TRichEdit &Log, const QDate &Dia)
{
    // Relative to the process's current folder; Truncate replaces an earlier file of the same day,
    // and the text is written as UTF-8.
    QFile arquivo(QDir::current().filePath(Dia.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".log")));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return arquivo.errorString();
    arquivo.write(Log.Text().toUtf8());
    return QString();
}
