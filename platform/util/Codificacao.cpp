/*
 * Thin wrappers for encoding bytes as text and back (Base64 and upper-case hexadecimal), a Base64
 * syntax check, two bitwise CRC-16 variants computed without lookup tables, and a SHA-1 digest
 * through OpenSSL's one-shot EVP_Digest. The functions keep no state and do not call one another.
 */
#include "platform/util/Codificacao.h"

#include <openssl/evp.h>

namespace kv {

QString base64Codificar(const QByteArray &dados)
{
    return QString::fromLatin1(dados.toBase64());
}

QByteArray base64Decodificar(const QString &texto)
{
    return QByteArray::fromBase64(texto.toLatin1());
}

bool ehBase64Valido(const QString &texto)
{
    // Trailing '=' padding is counted off before the alphabet check, so "QQ==" passes and "Q==="
    // fails; an empty text passes.
    if (texto.size() % 4 != 0)
        return false;
    qsizetype fim = texto.size();
    int preenchimento = 0;
    while (fim > 0 && texto.at(fim - 1) == QLatin1Char('=')) {
        --fim;
        ++preenchimento;
    }
    if (preenchimento > 2)
        return false;
    for (qsizetype i = 0; i < fim; ++i) {
        const char16_t u = texto.at(i).unicode();
        const bool valido = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '+' || u == '/';
        if (!valido)
            return false;
    }
    return true;
}

QString hexadecimal(const QByteArray &dados)
{
    return QString::fromLatin1(dados.toHex().toUpper());
}

quint16 crc16Xmodem(const QByteArray &dados)
{
    quint16 crc = 0;
    for (const char c : dados) {
        // Each byte enters the top half of the register and is shifted out most significant bit
        // first; crc16Arc below does the mirror image, entering at the low end and shifting right.
        crc ^= static_cast<quint16>(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

quint16 crc16Arc(const QByteArray &dados)
{
    quint16 crc = 0;
    for (const char c : dados) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

QByteArray sha1(const QByteArray &dados)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), static_cast<size_t>(dados.size()), digest, &tamanho, EVP_sha1(),
                   nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(tamanho));
}

} // namespace kv
