#pragma once
// The field formats of the fixed-width fiscal files (Sintegra, ROI): every
// line is its fields run together, each field padded or cut to its width,
// and the file is written line by line in Windows-1252 with CR LF.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QSaveFile>
#include <QString>

namespace kv::fiscal {

// The text followed by blanks up to n characters, a longer text cut to its
// first n.
QString CampoTexto(const QString &texto, int n);
// As CampoTexto, but a longer text stays whole (the line grows).
QString CampoTextoInteiro(const QString &texto, int n);
// Blanks in front up to n characters, a longer text cut to its last n.
QString CampoDireita(const QString &texto, int n);
// The number rounded to an integer (halves away from zero) with leading
// zeros to n digits; a longer number keeps every digit, a negative one gets
// a minus sign in front of its zeros.
QString CampoZeros(const kv::Decimal &valor, int n);
// The amount with d implied decimals: times 10^d, then as CampoZeros.
QString CampoValor(const kv::Decimal &valor, int n, int d);
// The digits of a text read as a number, as CampoZeros (0 when it has none);
// the digits are never read into a number type, so no length overflows.
QString CampoDigitos(const QString &texto, int n);
// "yyyymmdd".
QString CampoData(const QDate &data);

// Where a field of a fixed-width file goes, for the message of a value that
// does not fit: the record ("50") and the document ("nota fiscal 123 série 1").
struct LocalCampo {
    QString registro;
    QString documento;
};

// The same formats for a layout whose numbers have no sign and whose fields
// never grow: a negative value, or one that needs more than n positions,
// raises Exception naming the record, the document and the field, so the
// file stops instead of carrying a line off its layout.
QString CampoValorNoLeiaute(const LocalCampo &onde, const QString &campo, const kv::Decimal &valor, int n, int d);
QString CampoZerosNoLeiaute(const LocalCampo &onde, const QString &campo, const kv::Decimal &valor, int n);
QString CampoDigitosNoLeiaute(const LocalCampo &onde, const QString &campo, const QString &texto, int n);
QString CampoTextoNoLeiaute(const LocalCampo &onde, const QString &campo, const QString &texto, int n);
// A whole line of the layout's width, or Exception naming the record, the
// document and the width found.
void ConfereLarguraLinha(const LocalCampo &onde, const QString &linha, int largura);

// An output file of lines, fixed-width or pipe-delimited. The lines go to a
// temporary file beside it, which Fecha puts in the file's place: a run that
// stops half-way leaves no half-written file under the name of a whole one
// (an earlier file of that name stays as it was). A failure to open or write
// raises Exception with the file's name.
class ArquivoFixo
{
public:
    explicit ArquivoFixo(const QString &caminho);
    ~ArquivoFixo();
    ArquivoFixo(const ArquivoFixo &) = delete;
    ArquivoFixo &operator=(const ArquivoFixo &) = delete;

    // One line, converted to Windows-1252 and ended by CR LF.
    void Linha(const QString &linha);
    // Puts the file in place; raises when it cannot. Without it (a run that
    // raised) the temporary file is dropped.
    void Fecha();
    QString Caminho() const { return m_arquivo.fileName(); }

private:
    QSaveFile m_arquivo;
};

} // namespace kv::fiscal
