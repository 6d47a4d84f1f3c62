// The TSPL driver: settings, quoting, the reverse area of a text, the
// narrow-bar ranges, shapes, QR codes and pictures.
#include "printing/labels/TRURoETQTspl.h"

#include "platform/util/PaginasCodigo.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::MensagemDe;

class TRURoETQTsplTest : public ::testing::Test
{
protected:
    kv::test::EtiquetaEmArquivo tspl{etqTSPL};
    TRURoETQ &etq = tspl.etq;
    TRURoETQClass &driver = etq.ETQ();
};

TEST_F(TRURoETQTsplTest, AJobAndTheSettingsCommands)
{
    // Font 3 at vertical 10 and horizontal 20 becomes TEXT 16,8, horizontal first after the 0.8
    // scaling, and ç is sent as c.
    etq.ImprimirTexto(orNormal, 3, 1, 1, 10, 20, QStringLiteral("Preço"));
    // Two copies give PRINT 2. The advance 9 appears nowhere in the job, which ends with CLS.
    etq.Imprimir(2, 9);
    // With the defaults, heat gives DENSITY 10 and origin gives DIRECTION 1, and no SPEED line is
    // sent.
    EXPECT_EQ(tspl.Job(), QByteArray("SHIFT 0\nSET CUTTER OFF\nCLS\nDENSITY 10\nDIRECTION 1\n"
                                     "TEXT 16,8,\"3\",0,1,1,\"Preco\"\nPRINT 2\nCLS\n"));
    // Origin at the top gives DIRECTION 0. Back feed adds a SET BACK line first, and the cutter
    // turns OFF into BATCH. Speed 0 sends no SPEED line, while heat 0 still sends DENSITY 0.
    // Speeds are checked against a list, so 7 is refused while 8 passes.
    const struct {
        const char *nome;
        std::function<void(TRURoETQClass &)> ajusta;
        QString abertura;
    } casos[] = {
        {"speed 8, origin at the top", [](TRURoETQClass &d) { d.Velocidade = 8; d.Origem = ogTop; },
         "SHIFT 0\nSET CUTTER OFF\nCLS\nDENSITY 10\nDIRECTION 0\nSPEED 8"},
        {"origin at the bottom, back feed, cutter, code page",
         [](TRURoETQClass &d) { d.Origem = ogBottom; d.BackFeed = bfOn; d.Guilhotina = true; d.PaginaDeCodigo = pce860; },
         "SET BACK ON\nSHIFT 0\nSET CUTTER BATCH\nCLS\nDENSITY 10\nDIRECTION 1\nCODEPAGE 860"},
        {"back feed off, speed 0, heat 0", [](TRURoETQClass &d) { d.BackFeed = bfOff; d.Velocidade = 0; d.Temperatura = 0; },
         "SET BACK OFF\nSHIFT 0\nSET CUTTER OFF\nCLS\nDENSITY 0\nDIRECTION 1"},
        {"speed 7", [](TRURoETQClass &d) { d.Velocidade = 7; },
         "Velocidade inválida. Valores permitidos: 1,2,3,4,5,6,8,10,12"},
        {"speed 13", [](TRURoETQClass &d) { d.Velocidade = 13; },
         "Velocidade inválida. Valores permitidos: 1,2,3,4,5,6,8,10,12"},
        {"heat 16", [](TRURoETQClass &d) { d.Temperatura = 16; }, "Temperatura deve ser de 0 a 15"},
    };
    for (const auto &c : casos) {
        // A new driver per case keeps each case's settings out of the next.
        TRURoETQTspl d(&etq);
        c.ajusta(d);
        EXPECT_EQ(kv::test::ComandoOuMensagem([&] { return d.AjustarQuebrasDeLinha(d.ComandoIniciarEtiqueta()); }),
                  c.abertura)
            << c.nome;
    }
}

TEST_F(TRURoETQTsplTest, TextsWithQuotesAndTheReverseArea)
{
    // In dots the positions go out unscaled, as the 100,50 of every TEXT shows.
    driver.Unidade = etqDots;
    const auto texto = [&](const QString &fonte, const QString &t, bool reverso, int mh = 1, int mv = 1) {
        return driver.ComandoImprimirTexto(orNormal, fonte, mh, mv, 50, 100, t, 0, reverso);
    };
    // The REVERSE area starts 3 dots left of and 1 dot above the text, at 97,49. Its width and
    // height grow with the font, the text length and the multipliers.
    EXPECT_EQ(texto("3", "ABCDE", true), QStringLiteral("TEXT 100,50,\"3\",0,1,1,\"ABCDE\"\nREVERSE 97,49,111,20"));
    EXPECT_EQ(texto("3", "ABCDE", false), QStringLiteral("TEXT 100,50,\"3\",0,1,1,\"ABCDE\""));
    // Font 8 with multipliers 2 and 3 gives a taller area, 77 dots.
    EXPECT_EQ(texto("8", "AB", true, 2, 3), QStringLiteral("TEXT 100,50,\"8\",0,2,3,\"AB\"\nREVERSE 97,49,95,77"));
    // Fonts without a size of their own are estimated as 12 by 24 dots.
    EXPECT_EQ(texto("3x", "ABCDE", true, 2, 2), QStringLiteral("TEXT 100,50,\"3\",0,2,2,\"ABCDE\"\nREVERSE 97,49,134,53"));
    // Only the first character of "3x" reached the command above, while its area used the
    // estimated size. Even one character of font 0 gets an area of 26 by 29.
    EXPECT_EQ(texto("0", "A", true), QStringLiteral("TEXT 100,50,\"0\",0,1,1,\"A\"\nREVERSE 97,49,26,29"));
    // An empty font becomes 3, and each quote in the text becomes \["].
    EXPECT_EQ(texto("", "diz \"oi\"", false), QStringLiteral("TEXT 100,50,\"3\",0,1,1,\"diz \\[\"]oi\\[\"]\""));
    // A text that already holds \["] is sent as it stands, bare closing quote included.
    EXPECT_EQ(texto("1", "a\\[\"]b\"", false), QStringLiteral("TEXT 100,50,\"1\",0,1,1,\"a\\[\"]b\"\""));
    // Font 9 is refused before multiplier 0 would be.
    EXPECT_EQ(MensagemDe([&] { texto("9", "x", false, 0); }), QStringLiteral("Fonte deve ser de \"0\" a \"8\""));
    EXPECT_EQ(MensagemDe([&] { texto("1", "x", false, 11); }), QStringLiteral("Multiplicador deve ser de 1 a 10"));
    EXPECT_EQ(MensagemDe([&] { texto("1", "x", false, 1, 0); }), QStringLiteral("Multiplicador deve ser de 1 a 10"));
}

TEST_F(TRURoETQTsplTest, BarcodesShapesQrCodesAndPictures)
{
    const auto barras = [&](const QString &tipo, int fina, int larga) {
        // or270 and becSIM give 270 and 1, and height 100 becomes 80 dots. As in EPL2, the narrow
        // bar is written before the wide one.
        return driver.ComandoImprimirBarras(or270, tipo, larga, fina, 10, 20, "789", 100, becSIM);
    };
    EXPECT_EQ(barras("128", 1, 2), QStringLiteral("BARCODE 16,8,\"128\",80,1,270,1,2,\"789\""));
    EXPECT_EQ(barras("CODE128M", 3, 4), QStringLiteral("BARCODE 16,8,\"CODE128M\",80,1,270,3,4,\"789\""));
    // CODE128M takes narrow 3 to 4 and CODE39 takes 2 to 4, while "128" above accepts narrow 1.
    EXPECT_EQ(MensagemDe([&] { barras("CODE128M", 2, 4); }),
              QStringLiteral("Barra Fina para o Cod.Barras CODE128M deve ser de 3 a 4"));
    EXPECT_EQ(MensagemDe([&] { barras("CODE39", 1, 4); }),
              QStringLiteral("Barra Fina para o Cod.Barras CODE39 deve ser de 2 a 4"));
    // A narrow bar of 4 over a wide bar of 3 is refused.
    EXPECT_EQ(MensagemDe([&] { barras("EAN13", 4, 3); }), QStringLiteral("Barra Fina deve ser inferior ou Igual a Barra Larga"));
    // Types 2 and 10 have no TSPL code.
    const char *const codigos[] = {"EAN13", "EAN8", "", "25", "128", "39", "93", "UPCA", "CODA", "MSI", ""};
    for (int tipo = 0; tipo <= 10; ++tipo)
        EXPECT_EQ(driver.CodigoTipoBarras(tipo), QLatin1String(codigos[tipo])) << tipo;

    // BAR takes the scaled position, width 80 and height 2.
    EXPECT_EQ(driver.ComandoImprimirLinha(10, 20, 100, 3), QStringLiteral("BAR 16,8,80,2"));
    // The box 100 by 50 from 20,10 ends at 96,48, and its thickness is written as 4.
    EXPECT_EQ(driver.ComandoImprimirCaixa(10, 20, 100, 50, 3, 5), QStringLiteral("BOX 16,8,96,48,4"));
    // Zero thicknesses still give a 1-dot border.
    EXPECT_EQ(driver.ComandoImprimirCaixa(10, 20, 100, 50, 0, 0), QStringLiteral("BOX 16,8,96,48,1"));
    EXPECT_EQ(driver.ComandoImprimirQRCode(10, 20, "x", 4, 3, 2), QStringLiteral("QRCODE 16,8,H,4,A,0,\"x\""));

    const QByteArray pcx = kv::test::pcxCabecalho();
    // "logo.pcx" becomes LOGOPCX. KILL removes any picture of that name before DOWNLOAD stores it,
    // with 128 before the bytes and a line break after them.
    QString nome = QStringLiteral("logo.pcx");
    EXPECT_EQ(kv::test::CarregaImagem(driver, pcx, nome, QString()),
              QStringLiteral("KILL F,\"LOGOPCX\"\nDOWNLOAD F,\"LOGOPCX\",128,") + kv::bytesComoTexto(pcx) + u'\n');
    EXPECT_EQ(MensagemDe([&] { kv::test::CarregaImagem(driver, kv::test::LogoBmp(), nome, QStringLiteral("BMP")); }),
              QStringLiteral("Imagem não é PCX Monocromática"));
    // Multiplier 5 is not sent.
    EXPECT_EQ(driver.ComandoImprimirImagem(5, 10, 20, "logo"), QStringLiteral("PUTPCX 16,8,\"LOGO\""));
    // "*" and a named picture each get a single KILL.
    EXPECT_EQ(driver.ComandoApagarImagem("*"), QStringLiteral("KILL F,\"*\"\n"));
    EXPECT_EQ(driver.ComandoApagarImagem("logo"), QStringLiteral("KILL F,\"LOGO\"\n"));
}

} // namespace
