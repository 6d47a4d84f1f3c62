/*
 * Drives TRURoXmlWriter through a minimal subclass and checks the elements that GerarCampo,
 * GerarCampoCNPJCPF, GerarCampoCNPJ and GerarNoAssinatura return, together with the alert lines
 * they add to ListaDeAlertas. Each field call takes a kind, an ID, a tag, minimum and maximum
 * length, an occurrence count and a value. It then returns a node, returns nullptr when nothing is
 * to be written, or raises on values that cannot be converted. Options reached through Opcoes()
 * change decimal output, text cleanup and the alert format. The free function TratarTextoXml is
 * tested on its own.
 */
#include "dfe/core/TRURoXmlWriter.h"

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/core/TSignature.h"
#include "platform/util/BaseException.h"
#include "platform/util/Numeros.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSize>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Smallest concrete writer: GerarXml does nothing and CreateOptions supplies default options, so
// each test sees the writer's defaults unless it changes Opcoes().
class WriterDeTeste : public TRURoXmlWriter
{
public:
    bool GerarXml() override { return true; }

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TRURoXmlWriterOptions>();
    }
};

// Turns a null result into "(nada)" so that "no element written" can be compared like any other
// expected text.
QString xmlDe(const TRURoXmlNodePtr &no)
{
    return no ? no->GetOuterXml() : QStringLiteral("(nada)");
}

// Alert prefix produced by the default format for ID " X01 " and tag " v ". Both are trimmed, the
// empty description leaves "()", and %TAGNIVEL% stays unfilled.
const QString prefixoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:X01/v() - ");

struct CasoCampo
{
    const char *nome;
    TRURoFormatoCampo tipo;
    // ocorrencias is 1 for a required field and 0 for an optional one; the table also tries a
    // negative count.
    int min, max, ocorrencias;
    QVariant valor;
    const char *xml;
    const char *alerta; // the %MSG% part, empty for none
};

TEST(TRURoXmlWriter, GerarCampoFollowsTheFieldRules)
{
    const QString longo61(61, QLatin1Char('a'));
    // Zero, non-numeric text and empty dates are left out when optional, and written as zero or an
    // empty element when required. A value that is too long or too short is still written and also
    // reported: 12345678901234.50 has 17 characters against a maximum of 15, and the alert shows
    // the value with a comma. Integers are padded with zeros to the minimum, so 7 with minimum 2
    // becomes 07. The raw DecimalFixo 12345678 prints as 1234.57 at two places, and -5 prints as
    // -0.001 at three.
    const CasoCampo casos[] = {
        {"decimal de 1.5", fcDecimal2, 1, 15, 1, 1.5, "<v>1.50</v>", ""},
        {"decimal zero opcional", fcDecimal2, 1, 15, 0, 0.0, "(nada)", ""},
        {"decimal zero obrigatorio", fcDecimal2, 1, 15, 1, 0.0, "<v>0.00</v>", ""},
        {"decimal longo", fcDecimal2, 1, 15, 1, 12345678901234.5, "<v>12345678901234.50</v>",
         "Tamanho maior que o máximo permitido [12345678901234,5]"},
        {"decimal fixo arredonda", fcDecimal2, 1, 15, 1, QVariant::fromValue(kv::DecimalFixo::deBruto(12345678)),
         "<v>1234.57</v>", ""},
        {"meio negativo afasta do zero", fcDecimal3, 1, 15, 1, QVariant::fromValue(kv::DecimalFixo::deBruto(-5)),
         "<v>-0.001</v>", ""},
        {"decimal de dez casas", fcDecimal10, 1, 20, 1, 0.1, "<v>0.1000000000</v>", ""},
        {"decimal em texto", fcDecimal2, 1, 15, 1, QStringLiteral("1.234,5"), "<v>1234.50</v>", ""},
        {"decimal que nao e numero", fcDecimal4, 1, 15, 1, QStringLiteral("abc"), "<v>0.00</v>", ""},
        {"decimal que nao e numero opcional", fcDecimal4, 1, 15, 0, QStringLiteral("abc"), "(nada)", ""},
        {"inteiro com minimo", fcInteiro, 2, 2, 1, 7, "<v>07</v>", ""},
        {"inteiro que nao e numero", fcInteiro, 1, 5, 1, QStringLiteral("abc"), "<v>0</v>", ""},
        {"inteiro que nao e numero opcional", fcInteiro, 1, 5, 0, QStringLiteral("abc"), "(nada)", ""},
        {"inteiro fora de 32 bits", fcInteiro, 1, 10, 1, qint64(3000000000), "<v>0</v>", ""},
        {"inteiro de 64 bits", fcInteiro64, 1, 10, 1, qint64(3000000000), "<v>3000000000</v>", ""},
        {"data zero obrigatoria", fcData, 10, 10, 1, QDate(1899, 12, 30), "<v/>", "Nenhum valor informado"},
        {"data nula opcional", fcData, 10, 10, 0, QDateTime(), "(nada)", ""},
        {"data", fcData, 10, 10, 1, QDate(2024, 3, 15), "<v>2024-03-15</v>", ""},
        {"data e hora", fcDataHora, 19, 19, 1, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)),
         "<v>2024-03-15T10:20:30</v>", ""},
        {"data em texto", fcData, 10, 10, 1, QStringLiteral("15/03/2024"), "<v>2024-03-15</v>", ""},
        {"hora", fcHora, 8, 8, 1, QTime(8, 5, 0), "<v>08:05:00</v>", ""},
        {"hora zero opcional", fcHora, 8, 8, 0, QTime(0, 0), "(nada)", ""},
        {"data numerica", fcDataNumerica, 8, 8, 1, QDate(2024, 3, 15), "<v>20240315</v>", ""},
        {"hora numerica", fcHoraNumerica, 6, 6, 1, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9)), "<v>080509</v>",
         ""},
        {"data br", fcDataBR, 10, 10, 1, QDate(2024, 3, 15), "<v>15/03/2024</v>", ""},
        {"texto longo", fcTexto, 1, 60, 1, longo61, "", ""},
        // The schema refuses a one-character name as it does a two-character
        // one under a minimum of three: both are reported.
        {"texto de um caractere", fcTexto, 2, 60, 1, QStringLiteral("A"), "<v>A</v>",
         "Tamanho menor que o mínimo permitido [A]"},
        {"texto curto", fcTexto, 3, 60, 1, QStringLiteral("AB"), "<v>AB</v>",
         "Tamanho menor que o mínimo permitido [AB]"},
        {"texto vazio obrigatorio", fcTexto, 2, 60, 1, QString(), "<v/>", "Nenhum valor informado"},
        {"texto vazio obrigatorio sem minimo", fcTexto, 0, 60, 1, QString(), "<v/>", ""},
        {"digitos vazios opcionais", fcDigitos, 0, 8, 0, QString(), "(nada)", "Conteúdo inválido"},
        {"digitos com letra", fcDigitos, 1, 8, 1, QStringLiteral("12a"), "<v>12a</v>", "Conteúdo inválido"},
        {"logico", fcLogico, 4, 5, 1, true, "<v>true</v>", ""},
        {"numero texto", fcNumeroTexto, 3, 3, 1, QStringLiteral("7"), "<v>007</v>", ""},
        {"tipo so de leitura", fcDecimal1, 0, 5, 1, 1.5, "<v/>", ""},
        {"ocorrencia negativa", fcTexto, 2, 5, -1, QString(), "(nada)", ""},
    };
    // QDate(1899, 12, 30) counts as no date and gives an empty element with the missing-value
    // alert. An empty optional fcDigitos value writes nothing yet still reports invalid content,
    // and fcDecimal1 writes an empty element without an alert.
    for (const CasoCampo &c : casos) {
        SCOPED_TRACE(c.nome);
        WriterDeTeste w;
        const TRURoXmlNodePtr no =
            w.GerarCampo(c.tipo, QStringLiteral(" X01 "), QStringLiteral(" v "), c.min, c.max, c.ocorrencias, c.valor);
        // The 61-character text is built at run time and cannot sit in the const char table, so it
        // is checked here: it is written whole, and its alert ends with the text in brackets and a
        // full stop.
        if (std::string(c.nome) == "texto longo") {
            EXPECT_EQ(xmlDe(no), QStringLiteral("<v>") + longo61 + QStringLiteral("</v>"));
            ASSERT_EQ(w.ListaDeAlertas.size(), 1);
            EXPECT_TRUE(w.ListaDeAlertas[0].endsWith(QStringLiteral(" [") + longo61 + QStringLiteral("].")));
            continue;
        }
        EXPECT_EQ(xmlDe(no), QString::fromUtf8(c.xml));
        const QString alerta = QString::fromUtf8(c.alerta);
        if (alerta.isEmpty()) {
            EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(w.ListaDeAlertas.size(), 1);
            // Every alert is the prefix, the message and a full stop.
            EXPECT_EQ(w.ListaDeAlertas[0], prefixoAlerta + alerta + QLatin1Char('.'));
        }
    }
}

TEST(TRURoXmlWriter, AlertLineOfAMissingRequiredField)
{
    WriterDeTeste w;
    // The optional description goes inside the parentheses after the tag.
    w.GerarCampo(fcTexto, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, QString(),
                 QString::fromUtf8("Código IBGE da UF"));
    ASSERT_EQ(w.ListaDeAlertas.size(), 1);
    EXPECT_EQ(w.ListaDeAlertas[0],
              QString::fromUtf8("TAG:%TAGNIVEL% ID:B02/cUF(Código IBGE da UF) - Nenhum valor informado."));
}

TEST(TRURoXmlWriter, AlertTemplateIsFilledInOrder)
{
    WriterDeTeste w;
    w.Opcoes()->FormatoAlerta = QStringLiteral("[%DESCRICAO%] %ID% %TAG%: %MSG%");
    // Each placeholder of the format is replaced once. The description is trimmed, and its own
    // %MSG% is left as text rather than filled with the message.
    w.RegistrarAlerta(QStringLiteral("E02"), QStringLiteral("CNPJ"), QStringLiteral("   a %MSG% b"),
                      QStringLiteral("m"));
    // A blank message records no alert, hence a single line in the list.
    w.RegistrarAlerta(QStringLiteral("E02"), QStringLiteral("CNPJ"), QStringLiteral("x"), QStringLiteral("  "));
    ASSERT_EQ(w.ListaDeAlertas.size(), 1);
    EXPECT_EQ(w.ListaDeAlertas[0], QStringLiteral("[a %MSG% b] E02 CNPJ: m"));
}

TEST(TRURoXmlWriter, DecimalOptions)
{
    struct Caso
    {
        bool suprimir;
        QChar separador;
        double valor;
        const char *xml;
    };
    // SuprimirDecimais drops the decimals only when they are all zero, so 5.0 writes 5 but 5.5
    // keeps both places. DecimalChar replaces the dot.
    const Caso casos[] = {
        {true, QLatin1Char('.'), 5.0, "<v>5</v>"},
        {true, QLatin1Char('.'), 5.5, "<v>5.50</v>"},
        {false, QLatin1Char(','), 1.5, "<v>1,50</v>"},
    };
    for (const Caso &c : casos) {
        WriterDeTeste w;
        w.Opcoes()->SuprimirDecimais = c.suprimir;
        w.Opcoes()->DecimalChar = c.separador;
        EXPECT_EQ(xmlDe(w.GerarCampo(fcDecimal2, QStringLiteral("X"), QStringLiteral("v"), 1, 15, 1, c.valor)),
                  QString::fromUtf8(c.xml));
    }
}

// Fills the stack below the caller with '0' digits, as a long run of
// formatting leaves it, so that a formatter that reads bytes of its buffers
// it never wrote shows it here and not only now and then.
[[gnu::noinline]] void xwtSujarPilha()
{
    volatile char lixo[16384];
    for (std::size_t i = 0; i < sizeof lixo; ++i)
        lixo[i] = '0';
}

// Floating-point amounts are formatted from their digits in one buffer: the
// text must be the decimal rounding of the value's exact text at every
// kind's places, halves, carries, negative zero and extremes included. The
// exponent was once read on past the end of the digits, into whatever the
// stack held there: 1e300 overran the buffer, other values came out wrong.
TEST(TRURoXmlWriter, FloatingPointAmountsAgreeWithTheRoundingOfTheirExactText)
{
    // Fixed values cover halves that binary floating point cannot hold exactly, such as 2.675 and
    // 1.005, negative zero, the largest and smallest doubles, and values next to a rounding carry
    // such as 99.995.
    std::vector<double> valores = {0.0,   -0.0,     0.1,      2.675,    1.005,        -1.005,   0.5,
                                   -0.5,  0.125,    99.995,   -99.995,  1e-12,        4.999999999995e-11,
                                   5e-11, 1e20,     -1e20,    123456789.123456789, 9.999999999999999e14,
                                   std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                   1e300, -1e300, 1e30,   2.5e-5,   -std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::denorm_min()};
    std::uint64_t semente = 11;
    // A linear congruential generator with a fixed seed, so the 500 extra values are the same on
    // every run; the shift keeps only the high bits.
    const auto proximo = [&] { return (semente = semente * 6364136223846793005ULL + 1442695040888963407ULL) >> 11; };
    for (int i = 0; i < 500; ++i) {
        // The mantissa is below 100000 with three places and is scaled by 10 to a power from -6 to
        // 5, with the sign alternating.
        const double mantissa = static_cast<double>(proximo() % 100000000) / 1000.0;
        valores.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int>(proximo() % 12) - 6));
    }
    const struct
    {
        TRURoFormatoCampo tipo;
        int casas;
    } tipos[] = {{fcDecimal2, 2}, {fcDecimal3, 3}, {fcDecimal4, 4}, {fcDecimal6, 6}, {fcDecimal7, 7},
                 {fcDecimal8, 8}, {fcDecimal10, 10}};
    WriterDeTeste w;
    w.Opcoes()->DecimalChar = QLatin1Char(',');
    for (const double v : valores) {
        // The reference is the value's 17-digit text rounded as a decimal string at each kind's
        // places, so the writer must agree with rounding of that exact text.
        const QString exato = kv::formatarDecimal(v, 17);
        for (const auto &t : tipos) {
            SCOPED_TRACE(exato.toStdString() + " casas " + std::to_string(t.casas));
            xwtSujarPilha();
            const TRURoXmlNodePtr no =
                w.GerarCampo(t.tipo, QStringLiteral("X"), QStringLiteral("v"), 0, 400, 0, v);
            const QString esperado = kv::arredondarDecimal(exato, t.casas, QLatin1Char(','));
            // Only a value whose exact text has no nonzero digit is left out; a tiny nonzero value
            // such as 1e-12 is still written, rounded to zeros.
            const bool zero = !exato.contains(QRegularExpression(QStringLiteral("[1-9]")));
            EXPECT_EQ(no ? no->GetContent() : QStringLiteral("(nada)"), zero ? QStringLiteral("(nada)") : esperado);
        }
    }
}

TEST(TRURoXmlWriter, TextTreatmentAttributeAndRawText)
{
    WriterDeTeste w;
    // With default options the text is trimmed, runs of spaces collapse to one, accents are
    // removed, the line break becomes ";" and & is escaped on output.
    EXPECT_EQ(xmlDe(w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("v"), 1, 60, 1,
                                 QString::fromUtf8("  Ação   de\r\nteste & cia  "))),
              QStringLiteral("<v>Acao de;teste &amp; cia</v>"));
    // The attribute text " xCampo = "a=b" " becomes the attribute xCampo with value a=b, keeping
    // the = inside the quotes.
    EXPECT_EQ(xmlDe(w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("obsCont"), 1, 60, 1,
                                 QStringLiteral("texto"), QString(), true, QStringLiteral(" xCampo = \"a=b\" "))),
              QStringLiteral("<obsCont xCampo=\"a=b\">texto</obsCont>"));
    // With treatment off the CDATA section is kept as written and not escaped.
    EXPECT_EQ(xmlDe(w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("qrCode"), 1, 600, 1,
                                 QStringLiteral("<![CDATA[http://x?a=1&b=2]]>"), QString(), false)),
              QStringLiteral("<qrCode><![CDATA[http://x?a=1&b=2]]></qrCode>"));
    // fcTextoLiteral with treatment off keeps the surrounding spaces.
    EXPECT_EQ(xmlDe(w.GerarCampo(fcTextoLiteral, QStringLiteral("X"), QStringLiteral("v"), 1, 60, 1,
                                 QStringLiteral("  a  "), QString(), false)),
              QStringLiteral("<v>  a  </v>"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
}

// The field rules look at the text the document will hold: what the
// cleanup turns into nothing is missing, and characters that XML does not
// allow never reach the document, whatever the options say.
TEST(TRURoXmlWriter, EmptinessLengthAndForbiddenCharactersAreJudgedOnTheCleanedText)
{
    // With accents removed, characters that have no plain form are dropped, and the field rules
    // then judge what is left. The CJK name, the dash, the degree sign and a pair of no-break
    // spaces each leave nothing. "AB™" is too short as "AB", though the alert quotes the original.
    // Spaces are counted after collapsing, so "A     B" fits a maximum of 3. Control characters
    // and U+FFFE/U+FFFF go even without accent removal or treatment.
    struct Caso
    {
        const char *nome;
        bool retirarAcentos;
        int min, max, ocorrencias;
        QString valor;
        bool tratar;
        QString xml;
        const char *alerta; // the %MSG% part, empty for none
    } casos[] = {
        {"CJK obrigatorio vira nada", true, 2, 60, 1, QString::fromUtf16(u"山田太郎"), true, QStringLiteral("<v/>"),
         "Nenhum valor informado"},
        {"travessao opcional", true, 1, 60, 0, QString::fromUtf16(u"—"), true, QStringLiteral("(nada)"), ""},
        {"grau opcional", true, 1, 60, 0, QString::fromUtf16(u"°"), true, QStringLiteral("(nada)"), ""},
        {"espaco rigido opcional", true, 1, 60, 0, QString::fromUtf16(u"\u00a0\u00a0"), true, QStringLiteral("(nada)"),
         ""},
        {"brancos contam depois de reduzidos", true, 1, 3, 1, QStringLiteral("A     B"), true, QStringLiteral("<v>A B</v>"),
         ""},
        {"curto depois da limpeza", true, 3, 60, 1, QString::fromUtf16(u"AB™"), true, QStringLiteral("<v>AB</v>"),
         "Tamanho menor que o mínimo permitido [AB™]"},
        {"CJK sem retirar acentos", false, 2, 60, 1, QString::fromUtf16(u"山田太郎"), true,
         QString::fromUtf16(u"<v>山田太郎</v>"), ""},
        {"backspace retirado", true, 1, 60, 1, QStringLiteral("PECA\bX"), true, QStringLiteral("<v>PECAX</v>"), ""},
        {"controles sem retirar acentos", false, 1, 60, 1, QString::fromUtf16(u"a\u0001b\u001fc\uFFFEd\uFFFF"), true,
         QStringLiteral("<v>abcd</v>"), ""},
        {"so controles obrigatorio", false, 1, 60, 1, QStringLiteral("\b\x1b"), true, QStringLiteral("<v/>"),
         "Nenhum valor informado"},
        {"texto cru tambem", true, 1, 60, 1, QStringLiteral("x\by"), false, QStringLiteral("<v>xy</v>"), ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        WriterDeTeste w;
        w.Opcoes()->RetirarAcentos = c.retirarAcentos;
        const TRURoXmlNodePtr no = w.GerarCampo(fcTexto, QStringLiteral("X01"), QStringLiteral("v"), c.min, c.max,
                                                c.ocorrencias, c.valor, QString(), c.tratar);
        EXPECT_EQ(xmlDe(no), c.xml);
        if (*c.alerta)
            EXPECT_EQ(w.ListaDeAlertas, QStringList{prefixoAlerta + QString::fromUtf8(c.alerta) + QLatin1Char('.')});
        else
            EXPECT_EQ(w.ListaDeAlertas, QStringList());
    }

    WriterDeTeste w;
    // The same removal of control characters applies to an attribute value.
    const TRURoXmlNodePtr no = w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("obsCont"), 1, 60, 1,
                                            QStringLiteral("t"), QString(), true, QStringLiteral("xCampo=a\bb"));
    EXPECT_EQ(xmlDe(no), QStringLiteral("<obsCont xCampo=\"ab\">t</obsCont>"));
}

TEST(TRURoXmlWriter, OnlyValidatingRecordsAlertsAndBuildsNothing)
{
    WriterDeTeste w;
    // With SomenteValidar every call returns nullptr, but the missing required value is still
    // reported, giving one alert for the two calls.
    w.Opcoes()->SomenteValidar = true;
    EXPECT_EQ(w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("v"), 2, 5, 1, QString()), nullptr);
    EXPECT_EQ(w.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("v"), 1, 5, 1, QStringLiteral("ok")), nullptr);
    EXPECT_EQ(w.ListaDeAlertas.size(), 1);
}

TEST(TRURoXmlWriter, PrefixAndDocumentOptions)
{
    WriterDeTeste w;
    // The writer's own document starts with options value 6, the no-declaration, explicit-closing
    // output seen in the document tests, and Prefixo is put before each tag with a colon.
    EXPECT_EQ(w.Document()->GetSaveOptionsValue(), 6);
    w.Prefixo = QStringLiteral("nfe");
    EXPECT_EQ(xmlDe(w.GerarCampo(fcInteiro, QStringLiteral("X"), QStringLiteral("cUF"), 2, 2, 1, 35)),
              QStringLiteral("<nfe:cUF>35</nfe:cUF>"));
}

TEST(TRURoXmlWriter, DateThatIsNoDateStopsTheBuild)
{
    WriterDeTeste w;
    // A date or time that cannot be converted, from text or from an unrelated type such as QSize,
    // raises EConvertError instead of being reported as an alert.
    EXPECT_THROW(w.GerarCampo(fcData, QStringLiteral("X"), QStringLiteral("v"), 10, 10, 1, QStringLiteral("abc")),
                 kv::EConvertError);
    EXPECT_THROW(w.GerarCampo(fcHora, QStringLiteral("X"), QStringLiteral("v"), 8, 8, 1, QVariant::fromValue(QSize(1, 1))),
                 kv::EConvertError);
}

TEST(TRURoXmlWriter, CnpjOrCpfByTheNumberOfDigits)
{
    struct Caso
    {
        const char *nome;
        const char *numero;
        bool obrigatorio;
        bool zeros;
        const char *xml;
        QStringList alertas;
    };
    const QString invalidoCnpj = QString::fromUtf8("TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ) - Conteúdo inválido.");
    const QString invalidoCpf = QString::fromUtf8("TAG:%TAGNIVEL% ID:C02a/CPF(CPF) - Conteúdo inválido.");
    const QString tamanho = QString::fromUtf8("TAG:%TAGNIVEL% ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido.");
    // Punctuation is stripped and the digits decide the tag: 11 digits give CPF, 14 give CNPJ.
    // With zeros allowed, a 13-digit number is padded to a 14-digit CNPJ and "12345" to an
    // 11-digit CPF, which then fails validation. Without zeros the 13 digits stay, failing as a
    // CNPJ and also raising the combined size alert. A number that differs from a valid one only
    // in its last digit is written but reported.
    const Caso casos[] = {
        {"cpf pontuado", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
        {"cnpj pontuado", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"cnpj de 13 digitos com zeros", "1234567800043", true, true, "<CNPJ>01234567800043</CNPJ>", {}},
        {"cnpj de 13 digitos sem zeros", "1234567800043", true, false, "<CNPJ>1234567800043</CNPJ>",
         {invalidoCnpj, tamanho}},
        {"cpf curto com zeros", "12345", true, true, "<CPF>00000012345</CPF>", {invalidoCpf}},
        {"vazio opcional", "", false, true, "(nada)", {}},
        {"cnpj invalido", "11222333000182", true, true, "<CNPJ>11222333000182</CNPJ>", {invalidoCnpj}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        WriterDeTeste w;
        EXPECT_EQ(xmlDe(w.GerarCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"),
                                            QString::fromUtf8(c.numero), c.obrigatorio, c.zeros)),
                  QString::fromUtf8(c.xml));
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
}

TEST(TRURoXmlWriter, CnpjOfAForeignPartyIsEmpty)
{
    WriterDeTeste w;
    // With 1600 as the third argument the CNPJ element is written empty and the number is not
    // checked; with 1058 it is cleaned and validated. The last argument false makes an empty value
    // optional, so nothing is written. The alert for an invalid number uses the description
    // CNPJ(MF).
    EXPECT_EQ(xmlDe(w.GerarCampoCNPJ(QStringLiteral("E02"), QStringLiteral("11222333000181"), 1600)),
              QStringLiteral("<CNPJ/>"));
    EXPECT_EQ(xmlDe(w.GerarCampoCNPJ(QStringLiteral("E02"), QStringLiteral("11.222.333/0001-81"), 1058)),
              QStringLiteral("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_EQ(xmlDe(w.GerarCampoCNPJ(QStringLiteral("E02"), QString(), 1058, false)), QStringLiteral("(nada)"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
    w.GerarCampoCNPJ(QStringLiteral("E02"), QStringLiteral("11222333000182"), 1058);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{QString::fromUtf8("TAG:%TAGNIVEL% ID:E02/CNPJ(CNPJ(MF)) - Conteúdo inválido.")});
}

TEST(TRURoXmlWriter, SignatureElementReadsBackIntoTheSameData)
{
    TSignature s;
    s.URI = QStringLiteral("#NFe35240311222333000181550010000001231123456796");
    s.DigestValue = QStringLiteral("ZGlnZXN0");
    s.SignatureValue = QStringLiteral("c2ln");
    s.X509Certificate = QStringLiteral("Y2VydA==");
    s.IdSignature = QStringLiteral(" Id=\"S1\"");

    WriterDeTeste w;
    TRURoXmlNode *raiz = w.Document()->SetRoot(w.Document()->CreateElement(QStringLiteral("NFe")));
    // GerarNoAssinatura returns a node belonging to the writer's document, under the xmldsig
    // namespace. The document's options write its empty method elements with explicit closing
    // tags.
    raiz->AppendChild(w.GerarNoAssinatura(s));
    EXPECT_EQ(w.Document()->GetXml(),
              QStringLiteral("<NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">"
                             "</CanonicalizationMethod>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
                             "<Reference URI=\"#NFe35240311222333000181550010000001231123456796\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform>"
                             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\">"
                             "</DigestMethod><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
                             "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA=="
                             "</X509Certificate></X509Data></KeyInfo></Signature></NFe>\n"));
    // TSignature::GetXml builds its own text instead of going through the document. It writes "
    // />" closings, closes DigestMethod with "/>", and puts IdSignature into the opening tag,
    // which the node above does not carry.
    EXPECT_EQ(s.GetXml(),
              QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S1\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                             "<Reference URI=\"#NFe35240311222333000181550010000001231123456796\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                             "<DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
                             "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA=="
                             "</X509Certificate></X509Data></KeyInfo></Signature>"));

    TRURoXmlDocument lido;
    // Reading the document's output back with LerAssinatura must return every signature field
    // unchanged.
    lido.LoadFromXml(w.Document()->GetXml());
    TSignature volta;
    LerAssinatura(lido.Root()->Children().FindByLocalName(QStringLiteral("Signature")), volta);
    EXPECT_EQ(volta.URI, s.URI);
    EXPECT_EQ(volta.DigestValue, s.DigestValue);
    EXPECT_EQ(volta.SignatureValue, s.SignatureValue);
    EXPECT_EQ(volta.X509Certificate, s.X509Certificate);
}

TEST(TRURoXmlWriter, TratarTextoXmlSteps)
{
    struct Caso
    {
        bool espacos;
        const char *texto;
        bool acentos;
        const char *quebra;
        bool trocar;
        const char *esperado;
    };
    // The arguments are: collapse spaces, text, remove accents, line-break replacement, and
    // whether to replace line breaks. CRLF, CR and LF each become one replacement; with
    // replacement off the LF stays. With accents removed, Ç, ñ and ü lose their marks while € and
    // º have no plain form and are dropped; with removal off they stay.
    const Caso casos[] = {
        {true, "  São\tPaulo  ", true, ";", true, "Sao Paulo"},
        {false, "a   b", false, ";", true, "a   b"},
        {true, "l1\r\nl2\rl3\nl4", true, "|", true, "l1|l2|l3|l4"},
        {true, "l1\r\nl2", true, "\n", true, "l1\nl2"},
        {true, "l1\nl2", true, ";", false, "l1\nl2"},
        {true, "Çñü€º", true, ";", true, "Cnu"},
        {true, "Çñü", false, ";", true, "Çñü"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TratarTextoXml(c.espacos, QString::fromUtf8(c.texto), c.acentos, QString::fromUtf8(c.quebra), c.trocar),
                  QString::fromUtf8(c.esperado));
    }
}

} // namespace
