/*
 * Checks the fixed-width field formatters and the RegistroFixo line builder. The plain Campo*
 * functions pad, cut and round without complaint, while the *NoLeiaute variants and RegistroFixo
 * throw an Exception whose message names the record from LocalCampo, then the field, then the
 * problem. RegistroFixo is chained field by field and Linha compares the total width with the
 * layout's at the end.
 */
#include "core/CamposFixos.h"

#include "platform/db/Exceptions.h"


#include <gtest/gtest.h>

#include <functional>

using kv::Decimal;
using namespace kv;

namespace {

// Builds a Decimal from text so cases state exact decimals such as 2.5 without going through a
// double.
Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

TEST(CamposFixos, EachFormatPadsCutsAndRounds)
{
    // Every result is computed while the array is built, before any case runs. Worked cases:
    // CampoValor(1234.5, 13, 2) shifts to 123450 and zero-fills to 13; CampoValor(0.125, 4, 2)
    // gives 12.5, rounded up to 13; CampoZeros(-2.5, 4) rounds to -3 and keeps the sign in front
    // of four digits.
    const struct {
        const char *nome;
        QString obtido;
        const char *esperado;
    } casos[] = {
        {"text pads with blanks", CampoTexto(QStringLiteral("AB"), 5), "AB   "},
        {"text cuts to the first n", CampoTexto(QStringLiteral("ABCDEFG"), 3), "ABC"},
        {"uncut text keeps the whole value", CampoTextoInteiro(QStringLiteral("ABCDEFG"), 3), "ABCDEFG"},
        {"uncut text still pads", CampoTextoInteiro(QStringLiteral("A"), 3), "A  "},
        {"right pads in front", CampoDireita(QStringLiteral("12"), 4), "  12"},
        {"right cuts to the last n", CampoDireita(QStringLiteral("1234567"), 6), "234567"},
        {"zeros fill in front", CampoZeros(42, 6), "000042"},
        {"zeros round a half away from zero", CampoZeros(D("2.5"), 3), "003"},
        {"zeros round a negative half away from zero", CampoZeros(D("-2.5"), 4), "-0003"},
        {"zeros keep every digit of a longer number", CampoZeros(1234567, 4), "1234567"},
        {"value shifts the decimals", CampoValor(D("1234.5"), 13, 2), "0000000123450"},
        {"value rounds the third decimal half away", CampoValor(D("0.125"), 4, 2), "0013"},
        {"value with three decimals", CampoValor(D("1.0005"), 11, 3), "00000001001"},
        {"value of zero", CampoValor(D("0"), 4, 2), "0000"},
        {"a big value is not cut", CampoValor(D("123456789012.34"), 13, 2), "12345678901234"},
        {"digits of a CNPJ", CampoDigitos(QStringLiteral("12.345.678/0001-95"), 14), "12345678000195"},
        {"a CPF gets three leading zeros", CampoDigitos(QStringLiteral("123.456.789-09"), 14), "00012345678909"},
        {"no digits give zero", CampoDigitos(QStringLiteral("ISENTO"), 14), "00000000000000"},
        {"digits longer than a 64-bit number", CampoDigitos(QString(25, QLatin1Char('9')), 14),
         "9999999999999999999999999"},
        {"date", CampoData(QDate(2024, 1, 31)), "20240131"},
    };
    for (const auto &c : casos) {
        // Names the case in any failure, since the loop runs every case under one test.
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.obtido, QString::fromLatin1(c.esperado));
    }
}

TEST(CamposFixos, TheLayoutFormatsRefuseASignOrAWiderValueNamingRecordDocumentAndField)
{
    // The first argument appears as Registro 54 and the second follows it, as the expected
    // messages show.
    const LocalCampo onde{QStringLiteral("54"), QStringLiteral("nota fiscal 30 série 1")};
    // 9999999999.99 with two decimals is 999999999999, exactly 12 digits, so it fits;
    // 10000000000.00 needs 13 and is refused below.
    EXPECT_EQ(CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("9999999999.99"), 12, 2), "999999999999");
    EXPECT_EQ(CampoZerosNoLeiaute(onde, QStringLiteral("CFOP"), 5102, 4), "5102");
    // A CPF in a 14-wide digits field is zero-filled rather than refused.
    EXPECT_EQ(CampoDigitosNoLeiaute(onde, QStringLiteral("CNPJ"), QStringLiteral("123.456.789-09"), 14), "00012345678909");
    EXPECT_EQ(CampoTextoNoLeiaute(onde, QStringLiteral("Situação"), QStringLiteral("-"), 1), "-");

    const QString inicio = QStringLiteral("Registro 54, nota fiscal 30 série 1, campo ");
    // Each case formats one value expected to be refused; amounts appear in the messages with a
    // comma and two decimals, as -1,50.
    const struct {
        const char *nome;
        std::function<void()> formata;
        QString mensagem;
    } casos[] = {
        {"negative amount", [&] { CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("-1.5"), 12, 2); },
         inicio + QStringLiteral("\"Valor\": o valor -1,50 é negativo, e o leiaute não tem sinal.")},
        {"amount one digit too wide", [&] { CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("10000000000"), 12, 2); },
         inicio + QStringLiteral("\"Valor\": o valor 10000000000,00 não cabe em 12 posições.")},
        {"number too wide", [&] { CampoZerosNoLeiaute(onde, QStringLiteral("Item"), 1000, 3); },
         inicio + QStringLiteral("\"Item\": o valor 1000 não cabe em 3 posições.")},
        {"negative number", [&] { CampoZerosNoLeiaute(onde, QStringLiteral("Item"), -1, 3); },
         inicio + QStringLiteral("\"Item\": o valor -1 é negativo, e o leiaute não tem sinal.")},
        {"too many digits", [&] { CampoDigitosNoLeiaute(onde, QStringLiteral("Fax"), QStringLiteral("(11) 99999-00001"), 10); },
         inicio + QStringLiteral("\"Fax\": o valor \"(11) 99999-00001\" não cabe em 10 posições.")},
        {"text too wide", [&] { CampoTextoNoLeiaute(onde, QStringLiteral("NCM"), QStringLiteral("123456789"), 8); },
         inicio + QStringLiteral("\"NCM\": o valor \"123456789\" não cabe em 8 posições.")},
        {"line off its width", [&] { ConfereLarguraLinha(onde, QString(127, QLatin1Char('x')), 126); },
         QStringLiteral("Registro 54, nota fiscal 30 série 1: a linha tem 127 caracteres, e o leiaute pede 126.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            // A call that returns normally reaches ADD_FAILURE; an exception not derived from
            // Exception escapes and fails the test.
            c.formata();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
    }
    // A line exactly as wide as the layout passes.
    EXPECT_NO_THROW(ConfereLarguraLinha(onde, QString(126, QLatin1Char('x')), 126));
}

TEST(RegistroFixo, BuildsTheLineFieldByFieldAndStopsOnTheFirstFieldOffTheLayout)
{
    const LocalCampo onde{QStringLiteral("54"), QStringLiteral("nota fiscal 30 série 1, item 2, produto 601")};
    // Trace: 54, ARROZ (cut to 5), 1 padded to 3, 060 exact, 234567 (the last 6 digits of
    // 1234567), 20240305, then 00 gives 2+5+3+3+6+8+2 = 29 characters, matching Linha(29).
    const QString linha = RegistroFixo(onde, QStringLiteral("54"))
                              .Texto(QStringLiteral("Descrição"), QStringLiteral("ARROZ TIPO 1"), 5)
                              .TextoInteiro(QStringLiteral("Série"), QStringLiteral("1"), 3)
                              .Exato(QStringLiteral("CST"), QStringLiteral("060"), 3)
                              .UltimosDigitos(QStringLiteral("Número"), 1234567, 6)
                              .Data(QStringLiteral("Data"), QDate(2024, 3, 5))
                              .Fixo(QStringLiteral("00"))
                              .Linha(29);
    EXPECT_EQ(linha, QStringLiteral("54ARROZ1  06023456720240305") + QStringLiteral("00"));

    const QString inicio = QStringLiteral("Registro 54, nota fiscal 30 série 1, item 2, produto 601, campo ");
    // Each case calls one field method that must throw; the fourth argument true on Texto and
    // TextoInteiro makes the field mandatory, and a text of blanks counts as empty.
    const struct {
        const char *nome;
        std::function<void(RegistroFixo &)> campo;
        QString mensagem;
    } casos[] = {
        {"a code one character too long", [](RegistroFixo &r) { r.TextoInteiro(QStringLiteral("Série"), QStringLiteral("1234"), 3); },
         inicio + QStringLiteral("\"Série\": o valor \"1234\" não cabe em 3 posições.")},
        {"a mandatory text left blank", [](RegistroFixo &r) { r.Texto(QStringLiteral("CNPJ"), QStringLiteral("  "), 14, true); },
         inicio + QStringLiteral("\"CNPJ\": está vazio, e o leiaute o exige.")},
        {"a mandatory code left out", [](RegistroFixo &r) { r.TextoInteiro(QStringLiteral("UF"), QString(), 2, true); },
         inicio + QStringLiteral("\"UF\": está vazio, e o leiaute o exige.")},
        {"a code stored without its value", [](RegistroFixo &r) { r.Exato(QStringLiteral("CST"), QString(), 3); },
         inicio + QStringLiteral("\"CST\": está vazio, e o leiaute o exige.")},
        {"a code of another length", [](RegistroFixo &r) { r.Exato(QStringLiteral("CST"), QStringLiteral("60"), 3); },
         inicio + QStringLiteral("\"CST\": o valor \"60\" tem 2 posições, e o leiaute pede 3.")},
        {"a number past its digits", [](RegistroFixo &r) { r.Zeros(QStringLiteral("Número"), 1000042, 6); },
         inicio + QStringLiteral("\"Número\": o valor 1000042 não cabe em 6 posições.")},
        {"a sign even where the last digits are kept", [](RegistroFixo &r) { r.UltimosDigitos(QStringLiteral("Número"), -5, 6); },
         inicio + QStringLiteral("\"Número\": o valor -5 é negativo, e o leiaute não tem sinal.")},
        {"no date", [](RegistroFixo &r) { r.Data(QStringLiteral("Data"), QDate()); },
         inicio + QStringLiteral("\"Data\": está vazio, e o leiaute o exige.")},
        {"no date and time", [](RegistroFixo &r) { r.DataHora(QStringLiteral("Emissão"), QDateTime()); },
         inicio + QStringLiteral("\"Emissão\": está vazio, e o leiaute o exige.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh builder per case, so only that one field call can throw.
        RegistroFixo r(onde, QStringLiteral("54"));
        try {
            c.campo(r);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
    }
    try {
        // Texto pads X to 10, so the line is 2 + 10 = 12 characters against the 126 asked.
        RegistroFixo(onde, QStringLiteral("54")).Texto(QStringLiteral("Descrição"), QStringLiteral("X"), 10).Linha(126);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Registro 54, nota fiscal 30 série 1, item 2, produto 601: a linha tem 12 "
                                              "caracteres, e o leiaute pede 126."));
    }
}

} // namespace
