// The driver base: unit conversion, the closing block, the copy limit, line
// breaks, the operations a language does not have, and the colour helper.
#include "printing/labels/TRURoETQClass.h"

#include "platform/util/ERURoException.h"
#include "printing/labels/TRURoETQ.h"
#include "printing/labels/TRURoETQPpla.h"
#include "printing/labels/TRURoETQZplII.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {


// The conversion as the rule states it, in floating point: d = dpi / 2.54 /
// 10 dots per millimetre.
double pelaRegra(TRURoETQUnidade de, TRURoETQUnidade para, double v, double dpi)
{
    // d is dots per millimetre; at 203 dpi it is 203 / 25.4, about 7.992.
    const double d = dpi / 2.54 / 10;
    if (de == para)
        return v;
    switch (de) {
    case etqMilimetros: return para == etqPolegadas ? v / 10 / 2.54 : v * d;
    case etqPolegadas: return para == etqMilimetros ? v * 10 * 2.54 : v * dpi;
    case etqDots: return para == etqMilimetros ? v / d : v / dpi;
    // Tenths go to millimetres by /10, to inches by /100 / 2.54, and otherwise to dots by /10 * d.
    case etqDecimoDeMilimetros: return para == etqMilimetros ? v / 10 : para == etqPolegadas ? v / 100 / 2.54 : v / 10 * d;
    }
    return 0;
}

// Three resolutions, four source units, three targets and five values, including zero and a
// negative one, are checked against the rule rounded by std::nearbyint. Under the default rounding
// mode, that rounds halves to even.
TEST(TRURoETQClassUnidades, ConversionFollowsTheRuleAcrossUnitsAndResolutions)
{
    TRURoETQ etq;
    TRURoETQClass &driver = etq.ETQ();
    const struct {
        TRURoETQDPI dpi;
        double valor;
    } resolucoes[] = {{dpi203, 203}, {dpi300, 300}, {dpi600, 600}};
    const TRURoETQUnidade unidades[] = {etqMilimetros, etqPolegadas, etqDots, etqDecimoDeMilimetros};
    // Tenths of a millimetre are a source unit only, never a target here.
    const TRURoETQUnidade alvos[] = {etqMilimetros, etqPolegadas, etqDots};
    for (const auto &r : resolucoes) {
        driver.DPI = r.dpi;
        for (const TRURoETQUnidade de : unidades) {
            driver.Unidade = de;
            for (const TRURoETQUnidade para : alvos)
                for (const int v : {0, 7, 100, 1234, -37})
                    EXPECT_EQ(driver.ConverterParaUnidade(para, v), int(std::nearbyint(pelaRegra(de, para, v, r.valor))))
                        << de << " -> " << para << " at " << r.valor << " dpi, " << v;
        }
    }

    // Exact halves go to the even neighbour.
    const struct {
        TRURoETQUnidade de;
        TRURoETQUnidade para;
        TRURoETQDPI dpi;
        int valor;
        int esperado;
    } metades[] = {
        {etqDecimoDeMilimetros, etqMilimetros, dpi203, 25, 2},
        {etqDecimoDeMilimetros, etqMilimetros, dpi203, 35, 4},
        {etqDecimoDeMilimetros, etqDots, dpi203, 127, 102},  // 101.5
        {etqDecimoDeMilimetros, etqDots, dpi203, 381, 304},  // 304.5
        {etqDots, etqPolegadas, dpi600, 300, 0},
        {etqDots, etqPolegadas, dpi600, 900, 2},
        {etqDots, etqPolegadas, dpi600, -300, 0},
    };
    // Worked halves: 25 and 35 tenths are 2.5 and 3.5 mm, giving 2 and 4. 127 tenths at 203 dpi
    // are 12.7 × 203 / 25.4 = 101.5 dots, giving 102. 300, 900 and −300 dots at 600 dpi are 0.5,
    // 1.5 and −0.5 inch, giving 0, 2 and 0.
    for (const auto &m : metades) {
        driver.Unidade = m.de;
        driver.DPI = m.dpi;
        EXPECT_EQ(driver.ConverterParaUnidade(m.para, m.valor), m.esperado) << m.valor;
    }
    // 100 tenths of a millimetre at 203 dpi are 79.92 dots.
    driver.Unidade = etqDecimoDeMilimetros;
    driver.DPI = dpi203;
    EXPECT_EQ(driver.ConverterParaUnidade(etqDots, 100), 80);
}

TEST(TRURoETQClassBase, ClosingBlockCopyLimitAndLineBreaks)
{
    TRURoETQ etq;
    TRURoETQZplII zpl(&etq);
    TRURoETQPpla ppla(&etq);
    zpl.Avanco = 3;
    // No copies count as one; no advance takes the driver's.
    EXPECT_EQ(zpl.ComandoFinalizarEtiqueta(0, 0), QStringLiteral("^PQ1\r\n^XZ\r\n^PH"));
    EXPECT_EQ(zpl.ComandoFinalizarEtiqueta(2, -1), QStringLiteral("^PQ2\r\n^XZ\r\n^PH"));
    // With the driver's own advance at zero, nothing follows ^XZ.
    zpl.Avanco = 0;
    EXPECT_EQ(zpl.ComandoFinalizarEtiqueta(2, 0), QStringLiteral("^PQ2\r\n^XZ"));

    // The base driver caps copies at 999, while PPLA allows up to 9999 and writes them as "Q" and
    // the count.
    EXPECT_EQ(kv::test::MensagemDe([&] { etq.ETQ().ComandoCopias(1000); }), QStringLiteral("NumCopias deve ser de 1 a 999"));
    EXPECT_EQ(kv::test::MensagemDe([&] { ppla.ComandoCopias(10000); }), QStringLiteral("NumCopias deve ser de 1 a 9999"));
    EXPECT_EQ(ppla.ComandoCopias(9999), QStringLiteral("Q9999"));

    // CR LF, a lone CR and a lone LF all become one break: LF for the base driver, CR for PPLA and
    // CR LF for ZPL II.
    const QString texto = QStringLiteral("a\r\nb\rc\nd");
    EXPECT_EQ(etq.ETQ().AjustarQuebrasDeLinha(texto), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(ppla.AjustarQuebrasDeLinha(texto), QStringLiteral("a\rb\rc\rd"));
    EXPECT_EQ(zpl.AjustarQuebrasDeLinha(texto), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(zpl.AjustarQuebrasDeLinha(QStringLiteral(" \n\r ")), QStringLiteral(" \n\r "));  // blanks only

    // Levels 0 to 3 give L, M, Q and H, and 4 gives L again.
    const char *niveis[] = {"L", "M", "Q", "H", "L"};
    for (int n = 0; n <= 4; ++n)
        EXPECT_EQ(etq.ETQ().CodigoNivelCorrecao(n), QLatin1String(niveis[n])) << n;
    // The base driver writes a barcode type as its number and has no start-of-label command.
    EXPECT_EQ(etq.ETQ().CodigoTipoBarras(7), QStringLiteral("7"));
    EXPECT_EQ(etq.ETQ().ComandoIniciarEtiqueta(), QString());
}

TEST(TRURoETQClassBase, OperationsALanguageLacksAreRefusedByName)
{
    TRURoETQ etq;
    TRURoETQClass &base = etq.ETQ();
    TRURoETQPpla ppla(&etq);
    QBuffer imagem;
    QString nome = QStringLiteral("logo");
    const struct {
        const char *operacao;
        std::function<void()> passo;
    } casos[] = {
        {"ComandoImprimirTexto", [&] { base.ComandoImprimirTexto(orNormal, "0", 1, 1, 0, 0, "x"); }},
        {"ComandoImprimirBarras", [&] { base.ComandoImprimirBarras(orNormal, "C", 2, 1, 0, 0, "1", 10); }},
        {"ComandoImprimirQRCode", [&] { base.ComandoImprimirQRCode(0, 0, "x", 3, 1, 2); }},
        {"ComandoImprimirLinha", [&] { base.ComandoImprimirLinha(0, 0, 10, 1); }},
        {"ComandoImprimirCaixa", [&] { base.ComandoImprimirCaixa(0, 0, 10, 10, 1, 1); }},
        {"ComandoImprimirImagem", [&] { base.ComandoImprimirImagem(1, 0, 0, "logo"); }},
        {"ComandoCarregarImagem", [&] { base.ComandoCarregarImagem(imagem, nome, false, "BMP"); }},
        {"ComandoApagarImagem", [&] { base.ComandoApagarImagem("*"); }},
        {"ComandoGravaRFIDHexaDecimal", [&] { base.ComandoGravaRFIDHexaDecimal("00"); }},
        {"ComandoGravaRFIDASCII", [&] { base.ComandoGravaRFIDASCII("A"); }},
    };
    // Each base operation is refused with a message naming it and "Não Definida" as the language.
    // PPLA names itself instead for the RFID text write.
    for (const auto &c : casos)
        EXPECT_EQ(kv::test::MensagemDe(c.passo), QStringLiteral("Metodo: %1 não implementada em: Não Definida")
                                           .arg(QLatin1String(c.operacao)));
    EXPECT_EQ(kv::test::MensagemDe([&] { ppla.ComandoGravaRFIDASCII("A"); }),
              QStringLiteral("Metodo: ComandoGravaRFIDASCII não implementada em: PPLA"));
}

TEST(TRURoETQClassBase, ADriverBelongsToALabelComponentAndColoursKeepTheirBytes)
{
    TRURoComponent outro;
    // A driver whose owner is another component, or no owner at all, throws on construction.
    EXPECT_EQ(kv::test::MensagemDe([&] { TRURoETQClass driver(&outro); }),
              QStringLiteral("Essa Classe deve ser instanciada por TRURoETQ"));
    EXPECT_EQ(kv::test::MensagemDe([&] { TRURoETQZplII driver(nullptr); }),
              QStringLiteral("Essa Classe deve ser instanciada por TRURoETQ"));

    TRURoETQCor cor;
    // The lowest byte of the value is red and the highest is blue: 0x123456 gives R 0x56, G 0x34
    // and B 0x12.
    cor.SetCor(0x123456);
    EXPECT_EQ(cor.R(), 0x56);
    EXPECT_EQ(cor.G(), 0x34);
    EXPECT_EQ(cor.B(), 0x12);
    TRURoETQ etq;
    // By default the background is white with opacity 0, and the foreground is fully opaque.
    EXPECT_EQ(etq.ETQ().CorFundo.R(), 255);
    EXPECT_EQ(etq.ETQ().CorFundo.Opacidade, 0);
    EXPECT_EQ(etq.ETQ().CorFrente.Opacidade, 255);
}

} // namespace
