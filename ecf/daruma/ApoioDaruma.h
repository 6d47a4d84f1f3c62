#pragma once
// Helpers shared by the Daruma driver's sources: the frame bytes, fields of
// an answer by position (from 1, at its leading ":") and the numbers read
// from them.

#include "ecf/base/TextoECF.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv::daruma {

constexpr char16_t ESC = 0x1B;
constexpr char16_t FS = 0x1C;
constexpr char16_t GS = 0x1D;
constexpr char16_t CR = 0x0D;
constexpr char16_t LF = 0x0A;
constexpr char16_t ACK = 0x06;
constexpr char16_t ENQ = 0x05;
constexpr char16_t BS = 0x08;
constexpr char16_t FF = 0xFF;

// A command from its bytes: c("\x1C" "F\xD2") keeps every byte as one
// character.
inline QString c(const char *bytes) { return QString::fromLatin1(bytes); }
inline QString c(char16_t a) { return QString(QChar(a)); }

// Characters `de` to `ate` of the text, counted from 1.
inline QString pos(const QString &texto, int de, int ate) { return texto.mid(de - 1, ate - de + 1); }

// The text as a whole number; 0 when it is none.
inline qint64 numero(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

inline kv::Decimal decimal(const QString &texto)
{
    QString t = texto.trimmed();
    // Balances come signed: "+000000001000".
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    kv::Decimal v;
    return kv::Decimal::tryParse(t, &v) ? v : kv::Decimal();
}

// Hundredths: the digits divided by 100, to two decimals.
inline kv::Decimal centesimos(const QString &texto)
{
    return decimal(texto).divide(kv::Decimal(100), 2);
}

// A number in `n` digits (a longer one keeps its first `n`).
inline QString dig(qint64 n, int largura) { return DigitosECF(n, largura); }
// An amount times `fator`, rounded to the nearest whole number, in `n` digits.
inline QString val(const kv::Decimal &v, int fator, int largura) { return ValorDigitosECF(v, fator, largura); }

// A date and time from their digit groups; invalid when they do not form one.
inline QDateTime dataHora(const QString &dd, const QString &mm, const QString &aaaa, const QString &hh = QString(),
                          const QString &nn = QString(), const QString &ss = QString())
{
    int ano = int(numero(aaaa));
    if (aaaa.size() == 2)
        ano += 2000;
    const QDate d(ano, int(numero(mm)), int(numero(dd)));
    if (!d.isValid())
        return QDateTime();
    const QTime t(int(numero(hh)), int(numero(nn)), int(numero(ss)));
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

} // namespace kv::daruma
