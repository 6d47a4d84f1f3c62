#pragma once
// Base64, hexadecimal, the SHA-1 digest and the CRC-16 checksums (XMODEM, ARC).

#include <QByteArray>
#include <QString>

namespace kv {

// Standard alphabet with "=" padding.
QString base64Codificar(const QByteArray &dados);
// Characters outside the alphabet are skipped.
QByteArray base64Decodificar(const QString &texto);
// Length a multiple of 4, at most two trailing "=", only alphabet characters.
bool ehBase64Valido(const QString &texto);

// Two upper-case hexadecimal digits per byte.
QString hexadecimal(const QByteArray &dados);

// CRC-16/XMODEM: polynomial 1021, initial value 0, most significant bit
// first, no final inversion (the check of "123456789" is 31C3).
quint16 crc16Xmodem(const QByteArray &dados);

// CRC-16/ARC: reflected polynomial A001, initial value 0, no final
// inversion (the check of "123456789" is BB3D).
quint16 crc16Arc(const QByteArray &dados);

// The 20-byte SHA-1 digest.
QByteArray sha1(const QByteArray &dados);

} // namespace kv
