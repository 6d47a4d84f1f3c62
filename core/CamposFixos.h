#pragma once
// The fields of the fixed-width files the system writes (the fiscal files,
// the printers' detail and Sintegra records): every line is its fields run
// together, each field padded to its width. The plain formats below say what
// a value becomes; `RegistroFixo` is the one checked writer every
// fixed-width record goes through, so that no line leaves its layout.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv {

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

// One line of a fixed-width file, field by field. Each field takes its
// layout's format and is checked as it goes in: a number that needs more
// digits than its field or has a sign, a text the layout never cuts that is
// longer than its field, a code that must fill its field exactly, a
// mandatory field left empty, all raise Exception naming the record, the
// document and the field. Linha() then refuses a line that is not of the
// record's width. Texts the layout cuts (its "text n") are cut, as it says.
class RegistroFixo
{
public:
    explicit RegistroFixo(const LocalCampo &onde, const QString &tipo = QString());

    // The layout's own characters (the record type, a run of zeros), as
    // they stand.
    RegistroFixo &Fixo(const QString &texto);
    // text n: blanks after it, a longer text cut to its first n. A field
    // the record cannot go without (`obrigatorio`) stops when blank.
    RegistroFixo &Texto(const QString &campo, const QString &valor, int n, bool obrigatorio = false);
    // text n that is never cut (a code, a number kept as text): a longer
    // text stops.
    RegistroFixo &TextoInteiro(const QString &campo, const QString &valor, int n, bool obrigatorio = false);
    // right n: blanks in front, a longer text cut to its last n.
    RegistroFixo &Direita(const QString &campo, const QString &valor, int n);
    // A code that fills its n positions as stored (a CST): empty or of
    // another length stops.
    RegistroFixo &Exato(const QString &campo, const QString &valor, int n);
    // zeros n of an unsigned number that fits.
    RegistroFixo &Zeros(const QString &campo, const kv::Decimal &valor, int n);
    // zeros n keeping only the number's last n digits, for a layout that
    // says so (the Sintegra invoice number).
    RegistroFixo &UltimosDigitos(const QString &campo, const kv::Decimal &valor, int n);
    // value n,d: an unsigned amount with d implied decimals that fits.
    RegistroFixo &Valor(const QString &campo, const kv::Decimal &valor, int n, int d);
    // The digits of a text read as a number, in zeros n.
    RegistroFixo &Digitos(const QString &campo, const QString &texto, int n);
    // yyyymmdd of a date the record needs: an invalid one stops.
    RegistroFixo &Data(const QString &campo, const QDate &data);
    // yyyymmddhhmmss of a date-time the record needs.
    RegistroFixo &DataHora(const QString &campo, const QDateTime &dataHora);

    // The line as built so far.
    const QString &Texto() const { return m_linha; }
    const LocalCampo &Onde() const { return m_onde; }
    // The whole line, refused when it is not `largura` characters wide.
    QString Linha(int largura) const;

private:
    LocalCampo m_onde;
    QString m_linha;
};

} // namespace kv
