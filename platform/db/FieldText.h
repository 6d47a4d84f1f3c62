#pragma once
// Conversions between the server's text forms, the program's display forms
// and the field values of the data-access layer. Internal to platform/db.

#include "platform/db/TFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv::fieldtext {

// PostgreSQL type OIDs the layer knows by name.
enum Oid : unsigned {
    OidBool = 16, OidBytea = 17, OidChar = 18, OidName = 19, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23,
    OidText = 25, OidOid = 26, OidJson = 114, OidXml = 142, OidFloat4 = 700, OidFloat8 = 701,
    OidUnknown = 705, OidBpchar = 1042, OidVarchar = 1043, OidDate = 1082, OidTime = 1083,
    OidTimestamp = 1114, OidTimestampTz = 1184, OidInterval = 1186, OidTimeTz = 1266,
    OidNumeric = 1700, OidUuid = 2950, OidVoid = 2278, OidJsonb = 3802,
};

// The field type (and size: length of texts, scale of numerics) of a column.
TFieldType typeOf(unsigned oid, int typmod, int *size);
// A value of `type` from the server's text (not NULL). A number beyond the
// exact decimal's range raises kv::EConvertError naming `column` (NaN and
// infinities of floating columns read as NULL).
QVariant fromServerText(TFieldType type, unsigned oid, const char *text, int length, const QString &column = {});
// The server's text and type OID of a value for a parameter; false for NULL.
// A date-time goes as its own wall-clock text (a UTC one converted to local
// time first); an invalid one raises kv::EConvertError naming `name`.
bool toServerText(const QVariant &value, TFieldType declared, QByteArray *text, unsigned *oid,
                  const QString &name = {});
// A local date and time as the wall clock shows it. Qt cannot hold a local
// time inside a daylight-saving gap (Brazil's old midnight changes): such a
// time keeps its wall clock under the offset in force before the gap.
QDateTime localWallClock(const QDate &date, const QTime &time);
// The OID to declare for a NULL of `type` (0 lets the server infer it).
unsigned oidOf(TFieldType type);

// The program's text of a value: decimal comma, "dd/MM/yyyy", "hh:mm:ss".
QString displayText(TFieldType type, const QVariant &value);
// Parses what a user or a screen wrote for a field of `type`; raises the
// class library's messages. Empty text gives NULL (QVariant()).
QVariant parseText(TFieldType type, const QString &text, const QString &fieldLabel);

} // namespace kv::fieldtext
