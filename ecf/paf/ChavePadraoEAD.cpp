// The signer's built-in key: a 1024-bit RSA private key in PEM form, lines
// separated by CR LF. It guards nothing secret; an application signs with
// its own key through OnGetChavePrivada.

#include "ecf/paf/TRURoEAD.h"

QString TRURoEAD::ChavePadrao()
{
    return QStringLiteral(
    "-----BEGIN RSA PRIVATE KEY-----\r\n"
    "MIICXQIBAAKBgQDuFNxaDtDhBPHtzv6+vE0dikkQJaWVl8seBLu8J7g4A2Y81MYh\r\n"
    "k0t1nDKizXzYuhDSb4FnY3iCX0JULFYhq1rB1+rm8WA3XvqjBwdL28hO2V19lWT4\r\n"
    "LAOpPPMexECE48tNYCXcj4oEl0oT+LPshzYPxUd2PozOzS5EAxA8aTtiDwIDAQAB\r\n"
    "AoGAbE7FJ5sR3ywWuy6tqSuUkVm1f0kBGRqi5pcUqLYREjpJqmbJc8DEVU6nonSE\r\n"
    "1TtgJ7teTSBtVDHtxMkerdZ8RE4nskD/uQYY8GGtZWhDWag2GSe1vPP8aC9TTCLD\r\n"
    "ZHD/P+zetmuFimkSZ9y1VBdkm76QXaupQvhQ8dN+GInUjYECQQD/2Q5AC09aURhd\r\n"
    "uQS6EaMZjHKwT7E0pFfzovEZdwYf5Z9X6brd0DN38N5SvhZsIP+MgaYAd6mMdhWO\r\n"
    "RNO/DkTvAkEA7jkZykRrf1ArI5j9JxlzlGescbk00RCGk7HLjnSZFpsN+ju5vkM4\r\n"
    "QlK6LlbSyQF+Twc07auCE8cwh8nqHdP04QJBAKec1NgiULdTv4nPJ4ia+2ZGe/CE\r\n"
    "FQzuyewEiL1tG6cT8QNQTar5tm5Sb+R3QgtOxvyPB2jw/DPYPKD6+FoHiCMCQQCr\r\n"
    "EUoZ2+Qt+o3f9D7mUvqSuZg12j+5WdqqOOTqGYTNnO7+oOETZgYCapHUMPkQ6wef\r\n"
    "DJfPjHfOaB3LhQ2f+dNBAkAscI00m3dYCDhkbJ6uDW8GGRZtlnD4/G39PKrt9yRm\r\n"
    "Hxyk8TdFNlwGHDJ7Vp34/LgK5vFAsyneYuOmz8Vjwc2I\r\n"
    "-----END RSA PRIVATE KEY-----");
}
