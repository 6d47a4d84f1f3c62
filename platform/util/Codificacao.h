#pragma once
// Base64 and the SHA-1 digest.

#include <QByteArray>
#include <QString>

namespace kv {

// Standard alphabet with "=" padding.
QString base64Codificar(const QByteArray &dados);
// Characters outside the alphabet are skipped.
QByteArray base64Decodificar(const QString &texto);
// Length a multiple of 4, at most two trailing "=", only alphabet characters.
bool ehBase64Valido(const QString &texto);

// The 20-byte SHA-1 digest.
QByteArray sha1(const QByteArray &dados);

} // namespace kv
