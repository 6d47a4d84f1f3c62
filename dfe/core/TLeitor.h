#pragma once
// The tag reader: cuts groups out of an XML text and reads tag values and
// attributes by searching the text, for the small service replies that are
// read without a document model.

#include "dfe/core/TRURoFormatoCampo.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TLeitor
{
public:
    TLeitor();

    // The whole XML text.
    QString Arquivo;
    // The current group, searched by LerCampo and LerAtributo.
    QString Grupo;
    // Levels 0 to 10; level 0 is Arquivo.
    QStringList Niveis;
    // Decimals stored as integers with implied decimal places.
    bool FloatIsIntString = false;

    // Loads the file's lines (UTF-8, or Windows-1252 when not UTF-8) joined
    // with CR LF. Raises kv::BaseException when the file cannot be read.
    bool CarregarArquivo(const QString &CaminhoArquivo);
    // The occurrence-th group <tag>...</tagFim> of the text of level
    // nivel - 1, made the current group and the text of level nivel; the
    // empty text (and no current group) when it is not there.
    QString ExtrairGrupo(int nivel, const QString &TAG, const QString &TAGFim = QString(), int ocorrencia = 1);
    // The value of a tag in the current group (tag case ignored), converted
    // by kind: QString, int / qint64, double, QDateTime, QTime. Raises for
    // the kinds it does not read and for dates that are not numbers.
    QVariant LerCampo(TRURoFormatoCampo Tipo, const QString &TAG, const QString &TAGParada = QString());
    // An attribute's value in the current group, as text.
    QString LerAtributo(const QString &NomeAtributo, const QString &TAG);
};
