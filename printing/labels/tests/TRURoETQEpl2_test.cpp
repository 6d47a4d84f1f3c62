// The EPL2 driver, which PPLB printers share: settings, quoting, fonts, the
// narrow-bar ranges by barcode type, shapes and pictures.
#include "printing/labels/TRURoETQEpl2.h"

#include "platform/util/PaginasCodigo.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::MensagemDe;

// Each test gets a fresh label set to the EPL2 model; Job() returns the bytes it produced once it
// is printed.
class TRURoETQEpl2Test : public ::testing::Test
{
protected:
    kv::test::EtiquetaEmArquivo epl2{etqEpl2};
    TRURoETQ &etq = epl2.etq;
    // driver is the command builder returned by etq.ETQ(); the Comando* calls on it return single
    // commands instead of adding to a job.
    TRURoETQClass &driver = etq.ETQ();
};

// A label with a bit of everything, as the label printing sends it.
void etiqueta(TRURoETQ &e)
{
    e.IniciarEtiqueta();
    // Positions are scaled by 0.8 and written horizontal first, so vertical 10 and horizontal 20
    // become A16,8. The job bytes drop the accent of é, and each quote in the text is escaped with
    // a backslash.
    e.ImprimirTexto(orNormal, 2, 1, 1, 10, 20, QStringLiteral("Café \"bom\""));
    // Wide 4 is passed before narrow 2, but the command writes narrow before wide. or90 becomes
    // rotation 1, vertical 100 and height 100 both become 80, and becSIM gives B.
    e.ImprimirBarras(or90, QStringLiteral("E30"), QStringLiteral("4"), QStringLiteral("2"), 100, 20,
                     QStringLiteral("7891234567895"), 100, becSIM);
    // The box 500 by 300 ends at 400,240, and thickness 3 becomes 2, since 3 × 0.8 = 2.4 is cut
    // down.
    e.ImprimirCaixa(0, 0, 500, 300, 3, 3);
    // Two copies with no advance give P2.
    e.FinalizarEtiqueta(2, 0);
    e.Imprimir();
}

TEST_F(TRURoETQEpl2Test, AJobAndThePplbModelSendingTheSameBytes)
{
    etiqueta(etq);
    const QByteArray job = epl2.Job();
    // The opening comes from the default settings. The N after P2 is not part of
    // ComandoFinalizarEtiqueta, which returns the copies alone, as checked below.
    EXPECT_EQ(job, QByteArray("R0,0\nO\nN\nD10\nZB\n"
                              "A16,8,0,2,1,1,N,\"Cafe \\\"bom\\\"\"\n"
                              "B16,80,1,E30,2,4,80,B,\"7891234567895\"\n"
                              "X0,0,2,400,240\n"
                              "P2\nN\n"));
    // The PPLB model has to give the same job byte for byte, so both models are held to the same
    // EPL2 commands.
    kv::test::EtiquetaEmArquivo pplb{etqPplb};
    etiqueta(pplb.etq);
    EXPECT_EQ(pplb.Job(), job);
}

TEST_F(TRURoETQEpl2Test, SettingsCommands)
{
    // Each case changes settings on a new driver and expects either the opening it builds or the
    // message for a setting out of range. Speed 0 still sends S0, clearing off drops N, and the
    // two code pages differ only in the second field of I8.
    const struct {
        const char *nome;
        std::function<void(TRURoETQClass &)> ajusta;
        QString abertura;
    } casos[] = {
        {"speed 0, origin at the top", [](TRURoETQClass &d) { d.Velocidade = 0; d.Origem = ogTop; },
         "R0,0\nO\nN\nD10\nZT\nS0"},
        {"origin at the bottom, back feed, cutter",
         [](TRURoETQClass &d) { d.Origem = ogBottom; d.BackFeed = bfOn; d.Guilhotina = true; },
         "JF\nR0,0\nOC\nN\nD10\nZB"},
        {"back feed off, speed 6, no clearing",
         [](TRURoETQClass &d) { d.BackFeed = bfOff; d.Velocidade = 6; d.LimparMemoria = false; },
         "JB\nR0,0\nO\nD10\nZB\nS6"},
        {"code page 850", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce850; }, "R0,0\nO\nN\nD10\nZB\nI8,1,001"},
        {"code page 1250", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce1250; }, "R0,0\nO\nN\nD10\nZB\nI8,B,001"},
        {"speed 7", [](TRURoETQClass &d) { d.Velocidade = 7; }, "Velocidade deve ser de 0 a 6"},
        {"heat 16", [](TRURoETQClass &d) { d.Temperatura = 16; }, "Temperatura deve ser de 0 a 15"},
    };
    for (const auto &c : casos) {
        // A new driver per case keeps one case's settings from carrying into the next.
        TRURoETQEpl2 d(&etq);
        c.ajusta(d);
        // ComandoOuMensagem yields the command, or the message if the call throws.
        // AjustarQuebrasDeLinha is applied first, and the expected openings separate their
        // commands with \n.
        EXPECT_EQ(kv::test::ComandoOuMensagem([&] { return d.AjustarQuebrasDeLinha(d.ComandoIniciarEtiqueta()); }),
                  c.abertura)
            << c.nome;
    }
    // The advance is never sent: a label closes with its copies alone.
    EXPECT_EQ(driver.ComandoFinalizarEtiqueta(3, 50), QStringLiteral("P3"));
    // One past the top of the copies range is refused.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoCopias(65536); }), QStringLiteral("NumCopias deve ser de 1 a 65535"));
}

TEST_F(TRURoETQEpl2Test, TextsQuotedWithTheirFonts)
{
    // Every text here is turned by 180 degrees, so each command carries rotation 2. The last
    // argument is true, so each also carries R instead of N.
    const auto texto = [&](const QString &fonte, const QString &t, int mh = 1, int mv = 1) {
        return driver.ComandoImprimirTexto(or180, fonte, mh, mv, 0, 0, t, 0, true);
    };
    // A backslash inside the text is doubled.
    EXPECT_EQ(texto("1", "a\\b"), QStringLiteral("A0,0,2,1,1,1,R,\"a\\\\b\""));
    // A text that already starts with a quote is sent as given, with no closing quote added and
    // its accent kept.
    EXPECT_EQ(texto("1", "\"já citado"), QStringLiteral("A0,0,2,1,1,1,R,\"já citado"));
    // Font 5 sends its text in upper case.
    EXPECT_EQ(texto("5", "caixa alta"), QStringLiteral("A0,0,2,5,1,1,R,\"CAIXA ALTA\""));
    // Font "0" and an empty font both go out as font 3, and the multipliers 24 and 2 pass
    // unchanged.
    EXPECT_EQ(texto("0", "x", 24, 2), QStringLiteral("A0,0,2,3,24,2,R,\"x\""));
    EXPECT_EQ(texto("", "x"), QStringLiteral("A0,0,2,3,1,1,R,\"x\""));
    // Multiplier 0 would also be refused here, yet the font message comes back, so the font is
    // checked before the multipliers.
    EXPECT_EQ(MensagemDe([&] { texto("6", "x", 0); }), QStringLiteral("Fonte deve ser de \"0\" a \"5\""));
    EXPECT_EQ(MensagemDe([&] { texto("1", "x", 25); }), QStringLiteral("Multiplicador deve ser de 1 a 24"));
    EXPECT_EQ(MensagemDe([&] { texto("1", "x", 1, 0); }), QStringLiteral("Multiplicador deve ser de 1 a 24"));
}

TEST_F(TRURoETQEpl2Test, NarrowBarRangesDependOnTheBarcodeType)
{
    // The helper takes narrow then wide, but ComandoImprimirBarras takes wide before narrow, so
    // the two are swapped in the call.
    const auto barras = [&](const QString &tipo, int fina, int larga) {
        // Height 100 is written as 80 and becNAO gives N, so only the type and the two widths vary
        // between the cases.
        return driver.ComandoImprimirBarras(orNormal, tipo, larga, fina, 0, 0, "123", 100, becNAO);
    };
    EXPECT_EQ(barras("1", 1, 2), QStringLiteral("B0,0,0,1,1,2,80,N,\"123\""));
    EXPECT_EQ(barras("2G", 3, 4), QStringLiteral("B0,0,0,2G,3,4,80,N,\"123\""));
    const struct {
        const char *tipo;
        int fina;
        int larga;
        QString mensagem;
    } recusas[] = {
        {"E30", 1, 4, "Barra Fina para o Cod.Barras E30 deve ser de 2 a 4"},
        {"UA0", 5, 6, "Barra Fina para o Cod.Barras UA0 deve ser de 2 a 4"},
        {"2G", 2, 4, "Barra Fina para o Cod.Barras 2G deve ser de 3 a 4"},
        {"1", 11, 20, "Barra Fina para o Cod.Barras 1 deve ser de 1 a 10"},
        {"1", 1, 31, "Barra Larga deve ser de 2 a 30"},
        {"1", 3, 2, "Barra Fina deve ser inferior ou Igual a Barra Larga"},
    };
    // Each narrow-bar message names the range of its own type, and E30 refuses the narrow 1 that
    // type "1" accepts. The last refusal uses widths that are each in range, so the
    // narrow-over-wide check is a separate one.
    for (const auto &r : recusas)
        EXPECT_EQ(MensagemDe([&] { barras(QLatin1String(r.tipo), r.fina, r.larga); }), r.mensagem) << r.tipo;
    // Types 2 and 10 have no EPL2 code and give an empty string.
    const char *const codigos[] = {"E30", "E80", "", "2", "1", "3", "9", "UA0", "K", "L", ""};
    for (int tipo = 0; tipo <= 10; ++tipo)
        EXPECT_EQ(driver.CodigoTipoBarras(tipo), QLatin1String(codigos[tipo])) << tipo;
}

TEST_F(TRURoETQEpl2Test, ShapesQrCodesAndPictures)
{
    // Width 100 becomes 80 and height 3 becomes 2. For the box below, the corner 20+100 and 10+50
    // gives 120 and 60, which scale to 96 and 48, and a zero thickness is written as 1.
    EXPECT_EQ(driver.ComandoImprimirLinha(10, 20, 100, 3), QStringLiteral("LO16,8,80,2"));
    // The far corner is summed before the conversion to dots.
    EXPECT_EQ(driver.ComandoImprimirCaixa(10, 20, 100, 50, 0, 0), QStringLiteral("X16,8,1,96,48"));
    // A quote inside the QR data is escaped with a backslash, as in texts.
    EXPECT_EQ(driver.ComandoImprimirQRCode(0, 0, "a\"b", 4, 1, 2), QStringLiteral("b0,0,Q,m2,s4,eM,iA,\"a\\\"b\""));

    const QByteArray pcx = kv::test::pcxCabecalho();
    // The name loses its extension and underscore, is put in upper case and cut to eight
    // characters, and CarregaImagem writes the result back into nome.
    QString nome = QStringLiteral("logo_principal.pcx");
    // The picture is deleted by name twice before GM stores it, and the file's bytes follow the
    // header unchanged.
    EXPECT_EQ(kv::test::CarregaImagem(driver, pcx, nome, QString()),
              QStringLiteral("GK\"LOGOPRIN\"\nGK\"LOGOPRIN\"\nGM\"LOGOPRIN\"128\n") + kv::bytesComoTexto(pcx));
    EXPECT_EQ(nome, QStringLiteral("LOGOPRIN"));
    // A BMP and a PCX built with other header values are both refused with the PCX message.
    for (const auto &[formato, dados] : {std::pair{"BMP", kv::test::LogoBmp()}, {"pcx", kv::test::pcxCabecalho(10, 1, 4)}})
        EXPECT_EQ(MensagemDe([&] { kv::test::CarregaImagem(driver, dados, nome, QLatin1String(formato)); }),
                  QStringLiteral("Imagem não é PCX Monocromática"))
            << formato;
    // Multiplier 5 is not sent; only the scaled position and the upper-case name are.
    EXPECT_EQ(driver.ComandoImprimirImagem(5, 10, 20, "logo"), QStringLiteral("GG16,8,\"LOGO\""));
    // Deleting every picture with "*" sends one GK, while a named picture gets two.
    EXPECT_EQ(driver.ComandoApagarImagem("*"), QStringLiteral("GK\"*\"\n"));
    EXPECT_EQ(driver.ComandoApagarImagem("logo"), QStringLiteral("GK\"LOGO\"\nGK\"LOGO\"\n"));
}

} // namespace
