/*
 * Tests TGerador, which builds its output in ArquivoFormatoXML as GerarGrupo and GerarCampo are
 * called in order; TagNivel keeps the path of open groups and ListaDeAlertas gathers messages
 * about empty or short fields, each prefixed with that path. Opcoes and Prefixo change the form of
 * the output, and LayoutArquivoTXT sets the slots filled in ArquivoFormatoTXT.
 */
#include "dfe/core/TGerador.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TGerador, GroupsAndFieldsAsText)
{
    TGerador g;
    g.GerarGrupo(QStringLiteral("consReciNFe versao=\"4.00\""));
    // Arguments: the format, an ID, the tag, the minimum and maximum length, the occurrence (1
    // here, 0 for optional) and the value.
    g.GerarCampo(fcTexto, QStringLiteral("BP03"), QStringLiteral("tpAmb"), 1, 1, 1, QStringLiteral("2"));
    g.GerarCampo(fcDigitos, QStringLiteral("BP04"), QStringLiteral("nRec"), 1, 15, 1, QStringLiteral("123"));
    // Optional and empty, this field is left out of the output entirely.
    g.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("xObs"), 1, 60, 0, QString());
    g.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("xNome"), 1, 60, 1,
                 QString::fromUtf8("  Pão   & \"cia\" 'x' <b>  "));
    // fcDecimal1 keeps one decimal, so 1.25 is written as 1.3.
    g.GerarCampo(fcDecimal1, QStringLiteral("X"), QStringLiteral("p"), 1, 5, 1, 1.25);
    g.GerarCampo(fcLogicoTexto, QStringLiteral("X"), QStringLiteral("l"), 1, 5, 1, true);
    g.GerarCampo(fcDataHoraNumerica, QStringLiteral("X"), QStringLiteral("dh"), 14, 14, 1,
                 QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    g.GerarGrupo(QStringLiteral("/consReciNFe"));
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<consReciNFe versao=\"4.00\"><tpAmb>2</tpAmb><nRec>123</nRec>"
                             "<xNome>Pao &amp; &quot;cia&quot; &#39;x&#39; &lt;b&gt;</xNome><p>1.3</p><l>true</l>"
                             "<dh>20240315102030</dh></consReciNFe>"));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    // Closing the root leaves TagNivel unchanged, while in the next test closing prod and det each
    // shorten it.
    EXPECT_EQ(g.TagNivel, QStringLiteral("<consReciNFe versao=\"4.00\">"));
}

TEST(TGerador, ClosingDetCutsTheLevelPath)
{
    TGerador g;
    g.GerarGrupo(QStringLiteral("NFe"));
    g.GerarGrupo(QStringLiteral("det nItem=\"1\""));
    g.GerarGrupo(QStringLiteral("prod"));
    // A required field with no value adds an alert that holds the open groups, the ID, the tag and
    // the description in parentheses.
    g.GerarCampo(fcTexto, QStringLiteral("I03"), QStringLiteral("cProd"), 1, 60, 1, QString(),
                 QString::fromUtf8("Código do produto"));
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList{QString::fromUtf8("TAG:<NFe><det nItem=\"1\"><prod> ID:I03/cProd(Código do produto) - "
                                            "Nenhum valor informado.")});
    g.GerarGrupo(QStringLiteral("/prod"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<NFe><det nItem=\"1\">"));
    g.GerarGrupo(QStringLiteral("/det"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<NFe>"));
}

TEST(TGerador, EmptyRequiredFieldForms)
{
    struct Caso
    {
        bool identar;
        bool resumido;
        const char *esperado;
    };
    // Indentation appends CRLF and drops the attribute; the short option chooses between <v/> and
    // <v></v>.
    const Caso casos[] = {
        {false, true, "<v a=\"1\"/>"},
        {false, false, "<v a=\"1\"></v>"},
        {true, true, "<v/>\r\n"},
        {true, false, "<v></v>\r\n"},
    };
    for (const Caso &c : casos) {
        TGerador g;
        g.Opcoes.IdentarXML = c.identar;
        g.Opcoes.TagVaziaNoFormatoResumido = c.resumido;
        // Minimum 0 with occurrence 1 and an empty value still writes the tag; the attribute keeps
        // a single leading space in the output.
        g.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("v"), 0, 5, 1, QString(), QString(), true,
                     QStringLiteral(" a=\"1\" "));
        EXPECT_EQ(g.ArquivoFormatoXML, QString::fromUtf8(c.esperado));
    }
}

TEST(TGerador, IndentationAndRawText)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    g.Opcoes.TamanhoIdentacao = 2;
    g.Prefixo = QStringLiteral("ns:");
    g.GerarGrupo(QStringLiteral("a"));
    // With false the value is not escaped, so the & stays raw.
    g.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("b"), 1, 60, 1, QStringLiteral("x & y"), QString(), false);
    g.GerarGrupo(QStringLiteral("/a"));
    // The prefix goes on every tag, and each line is indented by 2 spaces per level and ends in
    // CRLF.
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<ns:a>\r\n  <ns:b>x & y</ns:b>\r\n</ns:a>\r\n"));
}

TEST(TGerador, ShortTextRuleCountsOneCharacter)
{
    TGerador g;
    // With a minimum of 2, the one-character "A" is too short; the alert ends with the value in
    // brackets, and TAG: is followed by nothing because no group is open.
    g.GerarCampo(fcTexto, QStringLiteral("X"), QStringLiteral("v"), 2, 5, 1, QStringLiteral("A"));
    EXPECT_EQ(g.ListaDeAlertas,
              QStringList{QString::fromUtf8("TAG: ID:X/v() - Tamanho menor que o mínimo permitido [A].")});
}

TEST(TGerador, TextLayoutSlotsAreFilled)
{
    TGerador g;
    // Each layout entry begins with a tag in angle brackets, and its slots end with the marker
    // character.
    g.LayoutArquivoTXT = {QStringLiteral("<B>B|CUF\u00a8|NNF\u00a8|"), QStringLiteral("<C>C|XNOME\u00a8|")};
    g.GerarGrupo(QStringLiteral("ide"), QStringLiteral("b"));
    g.GerarCampo(fcInteiro, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, 35);
    // Only the B line is written: the CUF slot holds 35, the NNF slot keeps its marker and the
    // line ends in CR.
    EXPECT_EQ(g.ArquivoFormatoTXT, QStringLiteral("<B>B|35|NNF\u00a8|\r"));
}

} // namespace
