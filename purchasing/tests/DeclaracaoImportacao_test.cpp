// The import declaration reader over declarations the tests write: the
// unit conversions, the broker statement in its two layouts, the taxes and
// fees apportioned over the goods against values worked out by hand, and
// every refusal of a file it cannot read.

#include "purchasing/import/DeclaracaoImportacao.h"
#include "purchasing/tests/ApoioDeclaracaoImportacao.h"

#include "platform/util/BaseException.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::di::TNotaFiscal;
using namespace kv::test;

Decimal d(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// The reader's refusal, or the empty text.
QString recusa(const QByteArray &xml, const QString &comissaria = QString())
{
    TNotaFiscal nota;
    nota.ComissariaLayout2 = comissaria;
    try {
        nota.CarregarTexto(xml);
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QString();
}

TEST(LeituraDeclaracaoImportacao, TheFileIsReadWithItsUnitConversions)
{
    QTemporaryDir pasta;
    const QString caminho = GravaDeclaracao(pasta.path(), QStringLiteral("DI 2612345678.xml"),
                                            DeclaracaoXML(AdicoesDI(), QString()));
    TNotaFiscal nota;
    nota.CarregarArquivo(caminho);
    EXPECT_EQ(nota.DataRegistro, QDate(2026, 11, 20));
    ASSERT_EQ(nota.Adicoes.Count(), 2);
    const kv::di::TAdicao &a = nota.Adicoes[0];
    EXPECT_EQ(a.NumeroDI, "2612345678");
    EXPECT_EQ(a.NumeroAdicao, "001");
    // Money in cents, rates in hundredths.
    EXPECT_EQ(a.BasePisCofins, d("5100"));
    EXPECT_EQ(a.AliquotaPis, d("2.1"));
    EXPECT_EQ(a.AliquotaCofins, d("9.65"));
    EXPECT_EQ(a.AliquotaII, d("14"));
    ASSERT_EQ(nota.Adicoes[1].Produtos.Count(), 2);
    const kv::di::TProduto &c = nota.Adicoes[1].Produtos[0];
    EXPECT_EQ(c.Descricao, "PRODUTO C");
    EXPECT_EQ(c.Sequencia, 1);
    // Quantity in hundred-thousandths, unit price in ten-millionths.
    EXPECT_EQ(c.Quantidade, d("3"));
    EXPECT_EQ(nota.Adicoes[1].Produtos[1].Quantidade, d("1.5"));
    EXPECT_EQ(c.ValorUnitario, d("33.3333333"));
    EXPECT_EQ(c.Cotacao.ValorMoeda, d("300"));
    EXPECT_EQ(c.Cotacao.Taxa(), d("5.5"));
    EXPECT_EQ(c.ValorUnitarioReais(), d("183.33333315"));
    EXPECT_EQ(nota.ValorMercadorias, d("6374.99999945"));
    // Without a statement the goods keep quantity and price, and nothing
    // else is known of them.
    EXPECT_EQ(c.CustoUnitario, Decimal());
    EXPECT_EQ(c.ImpostoImportacao.Valor, Decimal());
    EXPECT_EQ(c.ICMS.Base, Decimal());
    EXPECT_EQ(nota.ValorProdutos, Decimal());
    EXPECT_EQ(nota.BaseICMS, Decimal());
}

// Every value of the two-addition fixture, worked out by hand: the share of
// a good is its value in reais over the addition's (A 1/4, B 3/4, C and D
// 549.99999945 and 825 of 1,374.99999945), the ICMS base its share of the
// whole declaration (6,374.99999945); halves go to the even cent.
TEST(LeituraDeclaracaoImportacao, TheStatementsTaxesAreApportionedOverTheGoods)
{
    TNotaFiscal nota;
    nota.CarregarTexto(DeclaracaoXML(AdicoesDI(), ComplementoLayout1()));
    EXPECT_EQ(nota.PesoLiquido, d("1234.5"));
    EXPECT_EQ(nota.PesoBruto, d("1300"));
    EXPECT_EQ(nota.ValorIPI, d("456.3"));
    EXPECT_EQ(nota.ValorICMS, d("1440"));
    const struct {
        const char *bc, *pis, *cofins, *ii, *ipi, *icms, *siscomex, *custo, *bcicms;
    } esperado[] = {
        // 1275 × 2.1 % = 26.775 → 26.78; (1275 + 178.50) × 5 % = 72.675 →
        // 72.68; 100.10 / 4 = 25.025 → 25.02; 8,000 × 1,250 / 6,374.99999945.
        {"1275", "26.78", "123.04", "178.5", "72.68", "360", "25.02", "145.35", "1568.63"},
        // 3825 × 2.1 % = 80.325 → 80.32; 100.10 × 3/4 = 75.075 → 75.08.
        {"3825", "80.32", "369.11", "535.5", "218.02", "1080", "75.08", "145.35", "4705.88"},
        // No ICMS base in the statement: cost + IPI + other expenses + ICMS,
        // the cost being the unit cost (to 8 decimals) times the quantity.
        {"560", "11.76", "54.04", "100.8", "66.08", "0", "16.52", "220.26666667", "809.20000001"},
        {"840", "17.64", "81.06", "151.2", "99.12", "0", "24.78", "660.8", "1213.8"},
    };
    int i = 0;
    for (int a = 0; a < 2; ++a)
        for (int p = 0; p < 2; ++p, ++i) {
            SCOPED_TRACE(i);
            const kv::di::TProduto &g = nota.Adicoes[a].Produtos[p];
            const auto &e = esperado[i];
            EXPECT_EQ(g.PisCofins.Base, d(e.bc));
            EXPECT_EQ(g.PisCofins.ValorPis, d(e.pis));
            EXPECT_EQ(g.PisCofins.ValorCofins, d(e.cofins));
            EXPECT_EQ(g.ImpostoImportacao.Base, d(e.bc));
            EXPECT_EQ(g.ImpostoImportacao.Valor, d(e.ii));
            EXPECT_EQ(g.IPI.Valor, d(e.ipi));
            EXPECT_EQ(g.ICMS.Valor, d(e.icms));
            EXPECT_EQ(g.ValorSiscomex, d(e.siscomex));
            EXPECT_EQ(g.OutrasDespesas, g.PisCofins.ValorPis + g.PisCofins.ValorCofins + g.ValorSiscomex);
            EXPECT_EQ(g.CustoUnitario, d(e.custo));
            EXPECT_EQ(g.ICMS.Base, d(e.bcicms));
        }
    EXPECT_EQ(nota.Adicoes[0].Produtos[0].ICMS.Aliquota, d("18"));
    EXPECT_EQ(nota.BaseICMS, d("8000"));
    EXPECT_EQ(nota.ValorProdutos, d("1453.5") + d("4360.5") + d("660.80000001") + d("991.2"));
}

// Which additions a statement block names: layout 1 compares the numbers
// as text, broker layout 2 (chosen by the broker's name) as integers, and
// a block without a number serves every addition in turn.
TEST(LeituraDeclaracaoImportacao, TheBrokerLayoutDecidesHowAdditionNumbersMatch)
{
    const QString corretora = QStringLiteral("COMISSARIA ALFA S/A");
    const struct {
        const char *caso;
        QString complemento, comissaria;
        const char *siscomex1, *siscomex2;
    } casos[] = {
        {"layout 1, same text", ComplementoLayout1(), corretora, "100.1", "41.3"},
        {"layout 1, 1 is not 001", ComplementoLayout1(QStringLiteral("1"), QStringLiteral("2")), corretora, "0", "0"},
        {"layout 2, 1 is 001", ComplementoLayout2(corretora, QStringLiteral("1"), QStringLiteral("02")), corretora,
         "77.7", "22.2"},
        {"layout 2 without a number", ComplementoLayout2(corretora, QString(), QString()), corretora, "77.7", "22.2"},
        // Another broker's name: layout 1, whose blocks are not there.
        {"layout 2 text of another broker", ComplementoLayout2(corretora, QStringLiteral("1"), QStringLiteral("2")),
         QStringLiteral("OUTRA"), "0", "0"},
        // No broker configured: layout 1 even for an empty name.
        {"no broker configured", ComplementoLayout2(QString(), QStringLiteral("1"), QStringLiteral("2")), QString(),
         "0", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TNotaFiscal nota;
        nota.ComissariaLayout2 = c.comissaria;
        nota.CarregarTexto(DeclaracaoXML(AdicoesDI(), c.complemento));
        EXPECT_EQ(nota.Adicoes[0].TaxaSiscomex, d(c.siscomex1));
        EXPECT_EQ(nota.Adicoes[1].TaxaSiscomex, d(c.siscomex2));
        const bool lida = d(c.siscomex1).sign() > 0;
        // An addition no block names keeps zero costs.
        EXPECT_EQ(nota.Adicoes[0].Produtos[0].CustoUnitario.sign() > 0, lida);
        if (c.comissaria == corretora && lida && c.complemento.contains(QStringLiteral("DEMONSTRATIVO"))) {
            // Layout 2 carries no ICMS: the base is cost + IPI + expenses.
            const kv::di::TProduto &g = nota.Adicoes[0].Produtos[0];
            EXPECT_EQ(g.ICMS.Base, g.CustoUnitario.multiply(g.Quantidade) + g.IPI.Valor + g.OutrasDespesas);
            EXPECT_EQ(nota.BaseICMS, Decimal());
        }
    }
}

TEST(LeituraDeclaracaoImportacao, ALowerCaseStatementStillMatchesItsMarkers)
{
    TNotaFiscal nota;
    nota.CarregarTexto(DeclaracaoXML(AdicoesDI(), ComplementoLayout1().toLower()));
    EXPECT_EQ(nota.PesoLiquido, d("1234.5"));
    EXPECT_EQ(nota.PesoBruto, d("1300"));
    EXPECT_EQ(nota.ValorICMS, d("1440"));
    // The accented letters of "IMPORTAçãO" are part of the marker as they
    // stand: upper-case "ÇÃ" would not match, lower-case does.
    EXPECT_EQ(nota.ValorIPI, d("456.3"));
}

TEST(LeituraDeclaracaoImportacao, EachMissingElementIsNamedWithItsParent)
{
    const struct {
        const char *sem, *mensagem;
    } casos[] = {
        {"ListaDeclaracoes", "Nó: \"ListaDeclaracoes\" não encontrado"},
        {"declaracaoImportacao", "Nó: declaracaoImportacao não encontrado no nó: ListaDeclaracoes"},
        {"dataRegistro", "Nó: dataRegistro não encontrado no nó: declaracaoImportacao"},
        {"numeroAdicao", "Nó: numeroAdicao não encontrado no nó: adicao"},
        {"ipiAliquotaValorRecolher", "Nó: ipiAliquotaValorRecolher não encontrado no nó: adicao"},
        {"condicaoVendaValorReais", "Nó: condicaoVendaValorReais não encontrado no nó: adicao"},
        {"quantidade", "Nó: quantidade não encontrado no nó: mercadoria"},
        {"valorUnitario", "Nó: valorUnitario não encontrado no nó: mercadoria"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sem);
        EXPECT_EQ(recusa(DeclaracaoXML(AdicoesDI(), ComplementoLayout1(), {QString::fromLatin1(c.sem)})),
                  QString::fromUtf8(c.mensagem));
    }
    // An addition without goods needs no sale condition.
    std::vector<AdicaoDI> semMercadoria = AdicoesDI();
    semMercadoria.resize(1);
    semMercadoria[0].mercadorias.clear();
    EXPECT_EQ(recusa(DeclaracaoXML(semMercadoria, QString(),
                                   {QStringLiteral("condicaoVendaValorMoeda"), QStringLiteral("condicaoVendaValorReais")})),
              QString());
}

TEST(LeituraDeclaracaoImportacao, FilesThatCannotBeReadAreRefusedWithTheirReason)
{
    std::vector<AdicaoDI> numeroRuim = AdicoesDI();
    numeroRuim[0].mercadorias[0].quantidade = QStringLiteral("00000001O0000");
    std::vector<AdicaoDI> negativo = AdicoesDI();
    negativo[0].mercadorias[0].quantidade = QStringLiteral("-000000001000000");
    std::vector<AdicaoDI> comPonto = AdicoesDI();
    comPonto[0].mercadorias[0].valorUnitario = QStringLiteral("10.5");
    std::vector<AdicaoDI> comMais = AdicoesDI();
    comMais[0].mercadorias[0].quantidade = QStringLiteral("+00000001000000");
    std::vector<AdicaoDI> adicaoRuim = AdicoesDI();
    adicaoRuim[0].numero = QStringLiteral("1A");
    const QString corretora = QStringLiteral("COMISSARIA ALFA S/A");
    const struct {
        const char *caso;
        QByteArray xml;
        QString comissaria;
        const char *mensagem; // the start of the message
    } casos[] = {
        {"a number that is not one", DeclaracaoXML(numeroRuim, QString()), QString(),
         "Nó: quantidade do nó: mercadoria deve conter apenas dígitos: '00000001O0000'"},
        {"a signed number", DeclaracaoXML(negativo, QString()), QString(),
         "Nó: quantidade do nó: mercadoria deve conter apenas dígitos: '-000000001000000'"},
        {"a number with a plus sign", DeclaracaoXML(comMais, QString()), QString(),
         "Nó: quantidade do nó: mercadoria deve conter apenas dígitos: '+00000001000000'"},
        {"a number with a decimal point", DeclaracaoXML(comPonto, QString()), QString(),
         "Nó: valorUnitario do nó: mercadoria deve conter apenas dígitos: '10.5'"},
        {"a date that is not one", DeclaracaoXML(AdicoesDI(), QString(), {}, QStringLiteral("20261331")), QString(),
         "'20261331' is not a valid date"},
        {"a layout 2 addition number that is not an integer",
         DeclaracaoXML(adicaoRuim, ComplementoLayout2(corretora, QStringLiteral("1"), QStringLiteral("2"))),
         corretora, "'1A' is not a valid integer value"},
        {"not XML", QByteArray("DI 2612345678 <adicao>"), QString(), nullptr},
        {"a document type declaration",
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE ListaDeclaracoes [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
                    "<!ENTITY y \"&x;&x;&x;\">]><ListaDeclaracoes>&y;</ListaDeclaracoes>"),
         QString(), "Documento XML com declaração de tipo (DOCTYPE) não é aceito"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString m = recusa(c.xml, c.comissaria);
        EXPECT_FALSE(m.isEmpty());
        if (c.mensagem)
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.mensagem))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("root:"))) << "nothing of an entity is ever read";
    }
    // A file over the XML layer's 20 MiB is refused before it is parsed.
    QTemporaryDir pasta;
    const QString caminho = GravaDeclaracao(pasta.path(), QStringLiteral("grande.xml"),
                                            DeclaracaoXML(AdicoesDI(), QString()) + QByteArray(20 << 20, ' '));
    TNotaFiscal nota;
    try {
        nota.CarregarArquivo(caminho);
        ADD_FAILURE() << "read";
    } catch (const kv::BaseException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Documento XML maior que o limite"))) << e.message().toStdString();
    }
    EXPECT_EQ(nota.Adicoes.Count(), 0);
}

// The registration date is exactly eight digits: seven or nine would read
// as another date, and are refused naming the element.
TEST(LeituraDeclaracaoImportacao, TheRegistrationDateIsExactlyEightDigits)
{
    const struct {
        const char *data;
        const char *recusa;
    } casos[] = {
        {"20261120", ""},
        {"2026112", "Nó: dataRegistro do nó: declaracaoImportacao deve conter a data em 8 dígitos (AAAAMMDD): '2026112'"},
        {"202611201",
         "Nó: dataRegistro do nó: declaracaoImportacao deve conter a data em 8 dígitos (AAAAMMDD): '202611201'"},
        {"2026-1120",
         "Nó: dataRegistro do nó: declaracaoImportacao deve conter a data em 8 dígitos (AAAAMMDD): '2026-1120'"},
        {"", "Nó: dataRegistro do nó: declaracaoImportacao deve conter a data em 8 dígitos (AAAAMMDD): ''"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(recusa(DeclaracaoXML(AdicoesDI(), QString(), {}, QString::fromLatin1(c.data))),
                  QString::fromUtf8(c.recusa));
    }
    TNotaFiscal nota;
    nota.CarregarTexto(DeclaracaoXML(AdicoesDI(), QString()));
    EXPECT_EQ(nota.DataRegistro, QDate(2026, 11, 20));
}

// A statement of many blocks: each addition takes its own block's fee, the
// first, a middle and the last one alike; a statement longer than the
// reader takes is refused naming its element.
TEST(LeituraDeclaracaoImportacao, ALongStatementGivesEachAdditionItsBlockAndAnOversizedOneIsRefused)
{
    TNotaFiscal nota;
    nota.CarregarTexto(DeclaracaoDeAdicoes(700));
    ASSERT_EQ(nota.Adicoes.Count(), 700);
    for (const int k : {1, 350, 700})
        EXPECT_EQ(nota.Adicoes[k - 1].TaxaSiscomex, Decimal(k)) << k;
    EXPECT_EQ(nota.PesoBruto, d("1300"));

    const QString enorme(kv::di::TamanhoMaximoComplemento + 1, QLatin1Char('x'));
    EXPECT_EQ(recusa(DeclaracaoXML(AdicoesDI(), enorme)),
              QStringLiteral("Nó: informacaoComplementar do nó: declaracaoImportacao excede 8388608 caracteres."));
}

} // namespace
