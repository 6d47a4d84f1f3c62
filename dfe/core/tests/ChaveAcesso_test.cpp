/*
 * Checks the access-key functions: assembling the 44-character key, validating it and taking its
 * fields back out. A key is state, year-month, issuer document, model, series, number, emission
 * type, numeric code and a modulo-11 check digit; the expected field positions change with the
 * model. GeradorDeTeste swaps the program's code generator for a scripted one, so drawn codes are
 * known, and puts the old one back afterwards. Other tests pin down the forbidden-code list and
 * the acceptance rule that draws must keep.
 */
#include "dfe/core/ChaveAcesso.h"

#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

// Fixes the year-month field of every assembled key at "2403", so the expected keys below are
// constants.
const QDateTime marco2024(QDate(2024, 3, 15), QTime(10, 30));
// The key of the NF-e 1/123 of CNPJ 11.222.333/0001-81, São Paulo, March 2024.
const QString chaveSP = QStringLiteral("35240311222333000181550010000001231123456796");

// Puts the program's generator back however a test ends.
struct GeradorDeTeste
{
    // The swap returns the generator that was in place, and it is kept in anterior. Because the
    // destructor restores it, a failed ASSERT that leaves the test early still puts it back.
    explicit GeradorDeTeste(kv::GeradorCodigoNumerico g) : anterior(kv::trocarGeradorCodigoNumerico(std::move(g))) {}
    ~GeradorDeTeste() { kv::trocarGeradorCodigoNumerico(anterior); }
    kv::GeradorCodigoNumerico anterior;
};

TEST(ChaveAcesso, BuildsTheKeyWithItsCheckDigitAndPrintForm)
{
    // Traced: state 35, "2403", the CNPJ without punctuation "11222333000181", model "55", series
    // 1 as "001", number 123 as "000000123", emission type 1, code "12345679", then check digit 6.
    // A site digit of -1 leaves the code whole.
    const QString chave = GerarChaveAcesso(35, marco2024, QStringLiteral("11.222.333/0001-81"), 1, 123, 1,
                                           12345679, 55, -1);
    EXPECT_EQ(chave, chaveSP);
    // The 44 characters are split into eleven groups of four, separated by single spaces.
    EXPECT_EQ(FormatarChaveAcesso(chave), QStringLiteral("3524 0311 2223 3300 0181 5500 1000 0001 2311 2345 6796"));
    EXPECT_TRUE(ValidarChave(chave));
}

TEST(ChaveAcesso, FieldsAndCodeVariants)
{
    // esperada is compared with startsWith, and the check digit is checked on its own. This lets
    // the drawn-code case give only the first 43 characters.
    struct Caso
    {
        const char *nome;
        QString cnpj;
        int codigo, digitoSite;
        QString esperada;
    } casos[] = {
        // Letters of an alphanumeric CNPJ weigh their character code minus 48.
        {"alphanumeric CNPJ", QStringLiteral("12.ABC.345/01DE-35"), 12345679, -1,
         QStringLiteral("35240312ABC34501DE35550010000001231123456797")},
        {"site digit keeps a 7-digit code", QStringLiteral("11222333000181"), 12345679, 5,
         QStringLiteral("35240311222333000181550010000001231512345677")},
        {"-1 counts as zero and draws a code", QStringLiteral("11222333000181"), -1, -1,
         QStringLiteral("3524031122233300018155001000000123124681357")},
        {"other negatives are zero", QStringLiteral("11222333000181"), -5, -1,
         QStringLiteral("3524031122233300018155001000000123100000000")},
    };
    // The stub always offers 24681357. Only the case with code -1 draws, so only that prefix ends
    // in 24681357.
    const GeradorDeTeste sorteio([] { return 24681357; });
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString chave = GerarChaveAcesso(35, marco2024, c.cnpj, 1, 123, 1, c.codigo, 55, c.digitoSite);
        // Asserting the length first stops right() and left() below from reading a short key.
        ASSERT_EQ(chave.size(), 44);
        EXPECT_TRUE(chave.startsWith(c.esperada)) << chave.toStdString();
        // The last character must be the modulo-11 digit of the first 43, whatever the code field
        // became.
        EXPECT_EQ(chave.right(1).toInt(), kv::digitoModulo11(chave.left(43)));
    }
}

TEST(ChaveAcesso, TheTwentyForbiddenCodes)
{
    // There are twenty values: repeated digits from 0 to 9, ten ascending runs of eight, and
    // 1234567, the run that starts with 0. The permitted list holds near misses of these, such as
    // 12345679 and 11111110.
    const int proibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                             77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                             56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    for (int c : proibidos)
        EXPECT_TRUE(kv::codigoNumericoProibido(c)) << c;
    const int permitidos[] = {12345679, 98765432, 11111110, 1234566, 90123457, 10000000, 1};
    for (int c : permitidos)
        EXPECT_FALSE(kv::codigoNumericoProibido(c)) << c;
}

TEST(ChaveAcesso, AcceptedCodeIsEightDigitsNeitherTheNumberNorRefused)
{
    // 501 against 501 is refused for matching the document number. 100000000 (nine digits) and -5
    // are refused for their range. 1 against 123456789 is accepted, since 1 is a valid eight-digit
    // code once zero-padded.
    const struct {
        int codigo, numero;
        bool aceito;
    } casos[] = {
        {24681357, 501, true},   {501, 501, false},       {501, 502, true},     {12345678, 501, false},
        {0, 501, false},         {99999999, 501, false},  {100000000, 1, false}, {-5, 1, false},
        {1, 123456789, true},    {98765432, 98765432, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::codigoNumericoAceito(c.codigo, c.numero), c.aceito) << c.codigo << " for " << c.numero;
}

// A generator that offers a forbidden code or the document number two times
// out of three: the key must still never carry one.
TEST(ChaveAcesso, DrawnCodesAreNeverForbiddenNorTheDocumentNumber)
{
    const int proibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                             77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                             56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
    // A fixed seed makes every run offer the same sequence, so a failure can be reproduced.
    std::mt19937 aleatorio(20240315);
    int numero = 0;
    int sorteios = 0;
    // numero is captured by reference, so case 1 always offers the number of the key being built
    // at that moment. Case 2 yields 0 to 99999998.
    GeradorDeTeste gerador([&] {
        ++sorteios;
        switch (aleatorio() % 3) {
        case 0: return proibidos[aleatorio() % 20];
        case 1: return numero;
        default: return int(aleatorio() % 99999999);
        }
    });

    QSet<int> vistos;
    for (int i = 0; i < 10000; ++i) {
        numero = int(aleatorio() % 99999999);
        // Code 0 asks for a draw, as the "-1 counts as zero" case shows. Each key here therefore
        // goes through the hostile generator.
        const QString chave = GerarChaveAcesso(35, marco2024, QStringLiteral("11222333000181"), 1, numero, 1, 0,
                                               55, -1);
        const int codigo = ExtrairCodigoChaveAcesso(chave);
        ASSERT_FALSE(kv::codigoNumericoProibido(codigo)) << chave.toStdString();
        ASSERT_NE(codigo, numero) << chave.toStdString();
        ASSERT_TRUE(ValidarChave(chave)) << chave.toStdString();
        vistos.insert(codigo);
    }
    // Each offer passes about one time in three, so 10000 keys need about 30000 offers. More than
    // 20000 shows the refusals were really retried.
    EXPECT_GT(sorteios, 20000);  // the hostile codes were really offered
    // At least 9000 distinct codes among 10000 keys shows the accepted draws are not falling back
    // to a few fixed values.
    EXPECT_GT(vistos.size(), 9000);
}

TEST(ChaveAcesso, ProgramGeneratorDrawsFreshCodes)
{
    // No GeradorDeTeste here, so the program's own generator runs. More than 95 distinct codes out
    // of 100 shows it does not repeat.
    QSet<int> vistos;
    for (int i = 0; i < 100; ++i)
        vistos.insert(ExtrairCodigoChaveAcesso(
            GerarChaveAcesso(35, marco2024, QStringLiteral("11222333000181"), 1, 123, 1, 0, 55, -1)));
    EXPECT_GT(vistos.size(), 95);
}

// The expected results show extraction starts at the first two consecutive digits and keeps the
// rest unchecked. "a1b22c" gives "22c", and "ID 1", with a lone digit, gives an empty text.
TEST(ChaveAcesso, ExtractsTheKeyFromItsFirstTwoDigits)
{
    const struct
    {
        QString texto, esperado;
    } casos[] = {
        {QStringLiteral("NFe") + chaveSP, chaveSP},
        {QStringLiteral("ID 1"), QString()},
        {QString(), QString()},
        {QStringLiteral("a1b22c"), QStringLiteral("22c")},
        {QStringLiteral("CTe 35 x"), QStringLiteral("35 x")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ExtrairChaveAcesso(c.texto), c.esperado) << c.texto.toStdString();
}

TEST(ChaveAcesso, Validation)
{
    const struct
    {
        const char *nome;
        QString chave;
        bool valida;
    } casos[] = {
        {"right key", chaveSP, true},
        {"with prefix", QStringLiteral("NFe") + chaveSP, true},
        {"alphanumeric issuer", QStringLiteral("35240312ABC34501DE35550010000001231123456797"), true},
        {"issuer given by CPF (series 920)", QStringLiteral("35240300052998224725559200000001231123456793"), true},
        {"wrong check digit", QStringLiteral("35240311222333000181550010000001231123456795"), false},
        {"month 13 with its check digit", QStringLiteral("35191311222333000181550010000001231123456790"), false},
        {"state 99 with its check digit", QStringLiteral("99240311222333000181550010000001231123456793"), false},
        {"invalid CNPJ with its check digit", QStringLiteral("35240311222333000182550010000001231123456798"), false},
        {"43 characters", chaveSP.left(43), false},
        {"45 characters", chaveSP + QLatin1Char('1'), false},
        // "/" weighs -1; its check digit by that weight is 1, yet it is no key.
        {"punctuation inside", QStringLiteral("3524031122233300018155001000000123112345/791"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidarChave(c.chave), c.valida) << c.nome;
}

// A key text assembled field by field, for the extraction rules of models
// whose layout differs from the NF-e's.
QString montar(const char *uf, const char *aamm, const char *doc, const char *modelo, const char *serie,
               const char *numero, const char *tpEmis, const char *codigo)
{
    // montar puts the fields side by side unpadded. The callers pass each field at the width the
    // model's layout has.
    const QString t = QString::fromLatin1(uf) + QLatin1String(aamm) + QLatin1String(doc) + QLatin1String(modelo)
                      + QLatin1String(serie) + QLatin1String(numero) + QLatin1String(tpEmis) + QLatin1String(codigo);
    // A "0" takes the place of the check digit. The extraction tests expect fields to be read
    // without that digit being right.
    return t + QLatin1Char('0');
}

TEST(ChaveAcesso, TakesFieldsOutByModel)
{
    EXPECT_EQ(ExtrairModeloChaveAcesso(QStringLiteral("NFe") + chaveSP), QStringLiteral("55"));
    EXPECT_EQ(ExtrairUFChaveAcesso(chaveSP), 35);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chaveSP), 1);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(chaveSP), 6);
    EXPECT_EQ(ExtrairSerieChaveAcesso(chaveSP), 1);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(chaveSP), 12345679);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chaveSP), QStringLiteral("11222333000181"));

    // Model 59: nine series positions, six code positions, no emission type.
    const QString sat = montar("35", "2403", "11222333000181", "59", "123456789", "000701", "", "654321");
    EXPECT_EQ(ExtrairSerieChaveAcesso(sat), 123456789);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(sat), 654321);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(sat), 0);
    for (const char *modelo : {"62", "66", "99"}) {
        // For these models the code field "91234567" is expected to read as 1234567, so only its
        // last seven positions count as code.
        const QString k = montar("35", "2403", "11222333000181", modelo, "001", "000000123", "1", "91234567");
        EXPECT_EQ(ExtrairCodigoChaveAcesso(k), 1234567) << modelo;
    }
    // Texts with no digits and a code field holding a letter both give 0 rather than throwing.
    EXPECT_EQ(ExtrairUFChaveAcesso(QStringLiteral("NFe")), 0);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(montar("35", "2403", "11222333000181", "55", "001", "000000123", "1", "1234X678")), 0);
}

TEST(ChaveAcesso, IssuerDocumentByModel)
{
    const QString cnpj = QStringLiteral("11222333000181"), cpf = QStringLiteral("52998224725");
    // A CPF fills the 14 document positions with three leading zeros. The extraction is expected
    // to return the 11 digits without them.
    const char *docCpf = "00052998224725";
    const struct
    {
        const char *modelo, *serie, *numero, *tpEmis;
        bool ehCpf;
    } casos[] = {
        {"55", "920", "000000123", "1", true},
        {"55", "909", "000000123", "1", false},
        {"55", "970", "000000123", "1", false},
        {"65", "910", "000000123", "1", true},
        {"55", "920", "000000123", "3", false},   // type 3 looks at position 30 only
        {"55", "001", "000020123", "3", true},    // position 30 is "2"
        {"57", "001", "000000123", "3", true},
        {"57", "920", "000000123", "1", false},
        {"58", "920", "000000123", "1", true},
        {"58", "910", "000000123", "1", false},
        {"59", "920", "000000123", "3", false},
    };
    for (const auto &c : casos) {
        const QString k = montar("35", "2403", c.ehCpf ? docCpf : "11222333000181", c.modelo, c.serie, c.numero,
                                 c.tpEmis, "12345678");
        EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(k), c.ehCpf ? cpf : cnpj) << c.modelo << " " << c.serie << " " << c.tpEmis;
    }
}

} // namespace
