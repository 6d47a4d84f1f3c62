#include "platform/util/Codificacao.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Codificacao, Sha1)
{
    EXPECT_EQ(kv::sha1(QByteArray("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(kv::sha1(QByteArray()).toHex(), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

TEST(Codificacao, Base64)
{
    EXPECT_EQ(kv::base64Codificar(QByteArray("ab\xff")), QStringLiteral("YWL/"));
    EXPECT_EQ(kv::base64Decodificar(QStringLiteral("YWL/")), QByteArray("ab\xff"));
    // A 20-byte digest always gives 28 characters.
    EXPECT_EQ(kv::base64Codificar(kv::sha1(QByteArray("x"))).size(), 28);
    struct Caso
    {
        const char *texto;
        bool valido;
    };
    const Caso casos[] = {{"YWJj", true},  {"YWI=", true}, {"YQ==", true}, {"", true},
                          {"YQ===", false}, {"YWJ", false}, {"YW J", false}, {"Y===", false}};
    for (const Caso &c : casos)
        EXPECT_EQ(kv::ehBase64Valido(QString::fromLatin1(c.texto)), c.valido) << c.texto;
}

} // namespace

namespace {

TEST(Codificacao, HexadecimalAndCrc16Xmodem)
{
    EXPECT_EQ(kv::hexadecimal(QByteArray("\x00\xab\x5f\xff", 4)), QStringLiteral("00AB5FFF"));
    // The published check value of CRC-16/XMODEM, and a value whose high bit
    // runs through the polynomial.
    EXPECT_EQ(kv::crc16Xmodem(QByteArray("123456789")), 0x31C3);
    EXPECT_EQ(kv::crc16Xmodem(QByteArray()), 0);
    EXPECT_EQ(kv::crc16Xmodem(QByteArray("A")), 0x58E5);
}

TEST(Codificacao, Crc16Arc)
{
    // The published check value of CRC-16/ARC; a single byte whose low bit
    // runs through the reflected polynomial.
    EXPECT_EQ(kv::crc16Arc(QByteArray("123456789")), 0xBB3D);
    EXPECT_EQ(kv::crc16Arc(QByteArray()), 0);
    EXPECT_EQ(kv::crc16Arc(QByteArray("A")), 0x30C0);
}

} // namespace
