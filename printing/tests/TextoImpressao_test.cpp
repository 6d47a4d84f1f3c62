// The rule every text form follows for its figures: never cut; the blank
// columns beside a wider figure, the next line of an item, or the overflow
// mark with the print refused. Fractional quantities keep their decimals,
// and an item's unit value times its quantity gives its total.
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "printing/TextoImpressao.h"

#include <gtest/gtest.h>

using kv::Decimal;
using kv::Figura;
using kv::LinhaTexto;

namespace {

// Tests the text-form rules of TextoImpressao. A LinhaTexto is built by concatenating plain text
// with Figura fields, each carrying a value, a column width, an alignment ('d', 'e' or 'c') and a
// field name. Resolve widens figures into nearby blank columns or marks them with '#'. For each
// mark it reports a readable label for the field, such as "Quantidade" for nfiqtde. ResolveLinhas
// can instead carry a figure onto a following line, while Texto refuses by throwing.
// FormataQuantidade and ValorUnitarioLinha format item figures; D parses decimal literals written
// with a dot.
Decimal D(const char16_t *s)
{
    return Decimal::fromString(s);
}

TEST(TextoImpressao, FiguraTomaAsColunasEmBrancoOuRecusa)
{
    struct Caso {
        const char *nome;
        LinhaTexto linha;
        int larguraFolha;
        QString esperada;
        QStringList estouros;
    };
    // Several cases reuse the nfiqtde field, whose overflow label is "Quantidade".
    const QString qtde = QStringLiteral("nfiqtde");
    const Caso casos[] = {
        {"cabe na coluna", QStringLiteral("AB") + Figura(QStringLiteral("1,00"), 8, u'd', qtde) + QStringLiteral("|"), 0,
         QStringLiteral("AB    1,00|"), {}},
        {"à direita: toma os brancos da esquerda, um branco antes",
         QStringLiteral("AB   ") + Figura(QStringLiteral("1.234,56"), 6, u'd', qtde) + QStringLiteral("|"), 0,
         QStringLiteral("AB 1.234,56|"), {}},
        {"sem o branco de separação vai para a direita",
         QStringLiteral("AB  ") + Figura(QStringLiteral("1.234,56"), 6, u'd', qtde) + QStringLiteral("   |"), 0,
         QStringLiteral("AB  1.234,56 |"), {}},
        {"à esquerda: toma os brancos da direita",
         Figura(QStringLiteral("Carregamento: 12345"), 18, u'e', QStringLiteral("nfpvcarcod")) + QStringLiteral("   X"),
         0, QStringLiteral("Carregamento: 12345  X"), {}},
        {"no fim da linha, até a largura do formulário",
         QStringLiteral("   ") + Figura(QStringLiteral("Ped.Kelvora: 123456"), 18, u'e', QStringLiteral("nfippcod")),
         30, QStringLiteral("   Ped.Kelvora: 123456"), {}},
        {"no fim da linha sem largura de formulário: para a esquerda",
         QStringLiteral("    ") + Figura(QStringLiteral("123456"), 4, u'e', QStringLiteral("nfnum")), 0,
         QStringLiteral("  123456"), {}},
        {"centrada: metade de cada lado",
         QStringLiteral("A    ") + Figura(QStringLiteral("1.234.570,00"), 10, u'c', qtde) + QStringLiteral("    B"), 0,
         QStringLiteral("A   1.234.570,00   B"), {}},
        {"encosta numa régua de coluna",
         QStringLiteral(" ") + Figura(QStringLiteral("1.234.570,00"), 10, u'c', qtde) + QStringLiteral(" |  CX  |"), 0,
         QStringLiteral("1.234.570,00|  CX  |"), {}},
        {"à esquerda sem brancos à direita: volta para a esquerda, um branco antes do que segue",
         QStringLiteral(" 005001-1      ") + Figura(QStringLiteral("1.234.567,89"), 10, u'e', QStringLiteral("nfvc"))
             + QStringLiteral("510 - VENDA"),
         0, QStringLiteral(" 005001-1   1.234.567,89 510 - VENDA"), {}},
        {"um vizinho que coube ocupa suas colunas",
         QStringLiteral("X") + Figura(QStringLiteral("15%"), 4, u'd', QStringLiteral("Alíquota do IPI"))
             + Figura(QStringLiteral("1.234,56"), 6, u'd', QStringLiteral("nfivipi")),
         0, QStringLiteral("X 15%######"), {QStringLiteral("Valor do IPI do item")}},
        {"sem lugar: a marca na coluna e o campo nomeado",
         QStringLiteral("QTD") + Figura(QStringLiteral("150.000,0000"), 11, u'd', qtde) + QStringLiteral("UN"), 0,
         QStringLiteral("QTD###########UN"), {QStringLiteral("Quantidade")}},
    };
    for (const Caso &c : casos) {
        QStringList estouros;
        // An empty list means every figure fitted; otherwise the list holds one label for each
        // figure that was marked.
        EXPECT_EQ(c.linha.Resolve(&estouros, c.larguraFolha), c.esperada) << c.nome;
        EXPECT_EQ(estouros, c.estouros) << c.nome;
    }
}

TEST(TextoImpressao, ItemContinuaNaLinhaSeguinteOuRecusaAImpressao)
{
    // The IPI of a full item line: no blank beside it, so it goes under its
    // column on the next line, the column above left blank.
    const LinhaTexto item = QStringLiteral("ACUCAR  15%") + Figura(QStringLiteral("1.234,56"), 6, u'd',
                                                                    QStringLiteral("nfivipi"));
    QStringList estouros;
    // The 8-character value ends at its column's right edge. It starts two columns early, at
    // offset 9, on the next line, and its columns on the first line are left blank.
    EXPECT_EQ(item.ResolveLinhas(&estouros, 0, true),
              (QStringList{QStringLiteral("ACUCAR  15%      "), QStringLiteral("         1.234,56")}));
    EXPECT_TRUE(estouros.isEmpty());

    // The line that may not continue refuses, naming the field.
    try {
        (void)item.Texto();
        FAIL() << "a figure without room must refuse the print";
    } catch (const Exception &e) {
        // The message uses the field's label, not its column name.
        EXPECT_EQ(e.message(), QStringLiteral("O campo \"Valor do IPI do item\" não cabe no formulário: a impressão foi "
                                              "recusada."));
    }
}

TEST(TextoImpressao, QuantidadeFracionadaGuardaAsCasas)
{
    struct Caso {
        const char16_t *quantidade;
        const char16_t *mascara;
        QString esperada;
    };
    // Extra decimals beyond the mask are kept: 7.25 with "#000" gives "007,25", and 2.125 with two
    // places gives "2,125".
    const Caso casos[] = {
        {u"7", u"#000", QStringLiteral("007")},
        {u"7.25", u"#000", QStringLiteral("007,25")},
        {u"0.125", u"#000", QStringLiteral("000,125")},
        {u"1234570", u"#,##0.00", QStringLiteral("1.234.570,00")},
        {u"2.5", u"#,##0.00", QStringLiteral("2,50")},
        {u"2.125", u"#,##0.00", QStringLiteral("2,125")},
        {u"150000", u"#,##0.0000", QStringLiteral("150.000,0000")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::FormataQuantidade(D(c.quantidade), c.mascara), c.esperada) << c.esperada.toStdString();
}

TEST(TextoImpressao, ValorUnitarioFechaOTotalDaLinha)
{
    struct Caso {
        const char16_t *total;
        const char16_t *quantidade;
        QString esperado;
    };
    // Two places are used when they multiply back to the total. Otherwise three are used: 10/3
    // gives 3,333, because 3,333 × 3 = 9,999 rounds to 10,00.
    const Caso casos[] = {
        {u"460", u"5", QStringLiteral("92,00")},
        {u"290", u"7.25", QStringLiteral("40,00")},
        {u"10", u"3", QStringLiteral("3,333")},         // 3 × 3,33 would give 9,99
        {u"100", u"7", QStringLiteral("14,286")},       // 7 × 14,29 would give 100,03
        {u"1000000", u"1", QStringLiteral("1.000.000,00")},
        {u"0", u"0", QString()},                        // no unit value for a quantity of 0
    };
    for (const Caso &c : casos) {
        const QString unitario = kv::ValorUnitarioLinha(D(c.total), D(c.quantidade));
        EXPECT_EQ(unitario, c.esperado);
        // A zero quantity yields no unit value, so there is nothing to multiply back.
        if (unitario.isEmpty())
            continue;
        QString numero = unitario;
        // Turns the Brazilian format back into a dot-decimal literal: "1.000.000,00" becomes
        // "1000000.00".
        numero.remove(u'.').replace(u',', u'.');
        // Both sides are rounded to two places with HalfEven, so the unit value must reproduce the
        // total to the cent.
        EXPECT_EQ(Decimal::fromString(numero).multiply(D(c.quantidade), 2, kv::Rounding::HalfEven),
                  D(c.total).round(2, kv::Rounding::HalfEven))
            << unitario.toStdString();
    }
}

} // namespace
