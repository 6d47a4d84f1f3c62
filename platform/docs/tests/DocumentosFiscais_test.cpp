#include "platform/docs/DocumentosFiscais.h"

#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kv::docs;

namespace {

struct CasoDocumento {
    const char *numero;
    bool valido;
};

TEST(DocumentosFiscais, CpfCheckDigitsAndRepeatedDigits)
{
    const CasoDocumento casos[] = {
        {"12345678909", true},
        {"52998224725", true},
        {"12345678908", false},  // second digit wrong
        {"12345678919", false},  // first digit wrong
        {"11111111111", false},  // passes the arithmetic, never issued
        {"00000000000", false},
        {"1234567890", false},   // short
        {"123456789090", false}, // long
        {"1234567890A", false},
        {"123.456.789-09", false}, // the bare number only
    };
    for (const auto &c : casos)
        EXPECT_EQ(cpfValido(QString::fromLatin1(c.numero)), c.valido) << c.numero;
    EXPECT_EQ(digitosCpf(QStringLiteral("123456789")), QStringLiteral("09"));
    EXPECT_EQ(digitosCpf(QStringLiteral("12345678")), QString());
    EXPECT_EQ(digitosCpf(QStringLiteral("1234567A9")), QString());
}

TEST(DocumentosFiscais, CnpjNumericAndAlphanumeric)
{
    const CasoDocumento casos[] = {
        {"12345678000195", true},
        {"11222333000181", true},
        {"12345678000194", false},
        {"12345678000185", false},
        // Alphanumeric: letters weigh their code minus 48.
        {"12ABC34501DE35", true},
        {"12ABC34501DE36", false},
        {"12ABC34501DF35", false},
        {"12abc34501de35", false}, // letters are stored in capitals
        {"12ABC34501DEAB", false}, // the check places hold digits
        {"12ABC34501D35", false},
        {"1234567800019", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cnpjValido(QString::fromLatin1(c.numero)), c.valido) << c.numero;
    EXPECT_EQ(digitosCnpj(QStringLiteral("12ABC34501DE")), QStringLiteral("35"));
    EXPECT_EQ(digitosCnpj(QStringLiteral("123456780001")), QStringLiteral("95"));
    EXPECT_EQ(digitosCnpj(QStringLiteral("12ABC34501D")), QString());
    EXPECT_EQ(digitosCnpj(QStringLiteral("12ABC34501D-")), QString());
}

struct CasoIE {
    const char *uf;
    const char *ie;
    bool valida;
};

// A valid number of every state (every form where a state has two), and
// the refusals that the rules single out.
const CasoIE casosIE[] = {
    {"AC", "0100482300112", true},
    {"AC", "0200482300112", false}, // must start 01
    {"AL", "240000048", true},
    {"AL", "241000048", false}, // 1 is no kind of taxpayer
    {"AM", "999999990", true},
    {"AM", "000000000", false}, // no digit exists for an all-zero body
    {"AP", "030123459", true},
    {"AP", "030000020", true},  // first range: 11 becomes 0
    {"AP", "030170071", true},  // second range: 11 becomes 1
    {"AP", "030190290", true},
    {"BA", "12345663", true},   // 8 digits, modulus 10
    {"BA", "61234557", true},   // 8 digits, modulus 11
    {"BA", "123456748", true},  // 9 digits, modulus 10
    {"BA", "162345651", true},  // 9 digits, modulus 11
    {"BA", "12345673", false},  // the first digit is checked too
    {"CE", "060000015", true},
    {"DF", "0730000100109", true},
    {"DF", "0800000100120", true},
    {"DF", "0930000100109", false},
    {"ES", "999999990", true},
    {"GO", "109876547", true},
    {"GO", "101031051", true},  // inside the old range: remainder 1 gives 1
    {"GO", "101031050", false},
    {"GO", "101200030", true},  // outside it: remainder 1 gives 0
    {"GO", "200000004", true},
    {"GO", "110944021", true},  // issued with either digit
    {"GO", "110944020", true},
    {"GO", "169876547", false}, // no such prefix
    {"MA", "120000385", true},
    {"MG", "0623079040081", true},
    {"MG", "0623079040091", false}, // first digit wrong, second recomputed
    {"MS", "280000006", true},
    {"MT", "00130000019", true},
    {"MT", "130000019", false}, // leading zeros are part of the number
    {"PA", "159999995", true},
    {"PA", "750000015", true},
    {"PB", "060000015", true},
    {"PE", "032141840", true},
    {"PE", "18100100000049", true},
    {"PI", "012345679", true},
    {"PR", "1234567850", true},
    {"RJ", "99999993", true},
    {"RN", "200400401", true},
    {"RN", "2000400400", true},
    {"RO", "00000000625213", true},
    {"RO", "101625213", false}, // the historical 9-digit form
    {"RR", "240066281", true},
    {"RS", "2243658792", true},
    {"SC", "251040852", true},
    {"SE", "271234563", true},
    {"SP", "110042490114", true},
    {"SP", "P011004243002", true},
    {"SP", "P011004244002", false}, // the rural check digit is d9
    {"SP", "011004243002", false},  // the rural number without its P
    {"TO", "29010227836", true},
    {"TO", "290227836", true},
    {"TO", "29040227836", false}, // no such kind code
    // Input handling.
    {"SP", "110.042.490.114", true},
    {"sp", " 110042490114 ", true},
    {"SP", "p011004243002", true},
    {"SP", "11004249011A", false},
    {"RJ", "P99999993", false}, // only São Paulo has rural letters
    {"SP", "", false},
    {"SP", "ISENTO", false},
    {"XX", "110042490114", false},
};

TEST(DocumentosFiscais, StateRegistrationOfEveryState)
{
    for (const auto &c : casosIE)
        EXPECT_EQ(inscricaoEstadualValida(QString::fromLatin1(c.uf), QString::fromUtf8(c.ie)),
                  c.valida)
            << c.uf << " " << c.ie;
}

TEST(DocumentosFiscais, StateRegistrationWithItsLastDigitChangedIsRefused)
{
    QSet<QString> estados;
    for (const auto &c : casosIE) {
        const QString ie = QString::fromUtf8(c.ie);
        if (!c.valida || ie.startsWith(u'P') || ie.startsWith(u'p') || ie.contains(u'.')
            || ie.startsWith(u' ') || QByteArray(c.ie) == "110944020" || QByteArray(c.ie) == "110944021")
            continue;
        estados.insert(QString::fromLatin1(c.uf));
        QString mudada = ie;
        const int ultimo = mudada.size() - 1;
        mudada[ultimo] = QChar('0' + (mudada[ultimo].unicode() - '0' + 1) % 10);
        EXPECT_FALSE(inscricaoEstadualValida(QString::fromLatin1(c.uf), mudada))
            << c.uf << " " << qPrintable(mudada);
    }
    EXPECT_EQ(estados.size(), 27);
}

} // namespace
