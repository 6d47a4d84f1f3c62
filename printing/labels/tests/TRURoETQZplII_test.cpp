// The ZPL II and ESC-Label drivers: golden commands of settings, items and
// pictures, and the refusals that leave the job as it was.
#include "printing/labels/TRURoETQZplII.h"

#include "platform/util/ERURoException.h"
#include "platform/util/PaginasCodigo.h"
#include "printing/labels/TRURoETQEscLabel.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "tests/support/ImagemTeste.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {


// The refusal cases copy this BMP and then change one byte or cut it short.
const QByteArray kLogo = kv::test::LogoBmp();

class TRURoETQZplIITest : public ::testing::Test
{
protected:
    kv::test::EtiquetaEmArquivo zpl{etqZPLII};
    TRURoETQ &etq = zpl.etq;
    TRURoETQClass &driver = etq.ETQ();
};

TEST_F(TRURoETQZplIITest, AnEmptyLabelWithTheDefaultsAndTheSettingsCommands)
{
    etq.Imprimir();
    // The empty label sends the default opening, one copy as ^PQ1 and ^XZ, and then ^MCY once more
    // after the format.
    EXPECT_EQ(zpl.Job(), QByteArray("^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n^PQ1\r\n^XZ\r\n^MCY\r\n"));

    // Back feed on or off adds ~JSA or ~JSO before ^XA, and the cutter turns ^MMT into ^MMC. With
    // no memory clearing ^MCY is dropped, and temperature takes two digits, so 5 becomes ~SD05.
    // Origin at the bottom gives ^POI. Speed 1 is raised to ^PR2 while 12 passes as it is. Code
    // pages 437, 860 and 1250 map to ^CI0, ^CI13 and ^CI27.
    const struct {
        const char *nome;
        std::function<void(TRURoETQClass &)> ajusta;
        QString opcoes;
    } casos[] = {
        {"back feed on", [](TRURoETQClass &d) { d.BackFeed = bfOn; }, "~JSA\r\n^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON"},
        {"back feed off, cutter", [](TRURoETQClass &d) { d.BackFeed = bfOff; d.Guilhotina = true; },
         "~JSO\r\n^XA\r\n^MMC\r\n^MCY\r\n~SD10\r\n^PON"},
        {"no memory clearing, temperature 5", [](TRURoETQClass &d) { d.LimparMemoria = false; d.Temperatura = 5; },
         "^XA\r\n^MMT\r\n~SD05\r\n^PON"},
        {"origin at the bottom, speed 1", [](TRURoETQClass &d) { d.Origem = ogBottom; d.Velocidade = 1; },
         "^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^POI\r\n^PR2"},
        {"speed 12, code page 437", [](TRURoETQClass &d) { d.Velocidade = 12; d.PaginaDeCodigo = pce437; },
         "^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n^PR12\r\n^CI0"},
        {"code page 860", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce860; }, "^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n^CI13"},
        {"code page 1250", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce1250; }, "^XA\r\n^MMT\r\n^MCY\r\n~SD10\r\n^PON\r\n^CI27"},
    };
    for (const auto &c : casos) {
        // Each case builds a separate TRURoETQ and sets its model, so the fixture's label keeps
        // its defaults.
        TRURoETQ outro;
        outro.SetModelo(etqZPLII);
        c.ajusta(outro.ETQ());
        EXPECT_EQ(outro.ETQ().ComandoIniciarEtiqueta(), c.opcoes) << c.nome;
    }
    // Any advance here gives ^PH, and 0 gives nothing.
    EXPECT_EQ(driver.ComandoAvanco(1), QStringLiteral("^PH"));
    EXPECT_EQ(driver.ComandoAvanco(0), QString());
}

TEST_F(TRURoETQZplIITest, ItemsAsGoldenCommands)
{
    const struct {
        const char *nome;
        // ^FO40,80 holds horizontal 50 and vertical 100 after scaling, and ^BY takes the narrow
        // bar 2. becSIM prints the readable line as Y, while becPadrao gives N. The box 100 by 50
        // with thicknesses 3 and 5 gives 80,40,4, and corner rounding 12 is cut down to 8.
        std::function<QString()> comando;
        QString esperado;
    } casos[] = {
        {"text with a caret at the origin", [&] { return driver.ComandoImprimirTexto(orNormal, "0", 10, 10, 0, 0, "A^B"); },
         "^FO0,0^A0N,10,10^FH\\^FDA\\5EB^FS"},
        {"tilde and backslash", [&] { return driver.ComandoImprimirTexto(or270, "Z", 20, 30, 0, 0, "a~b\\c"); },
         "^FO0,0^AZB,30,20^FH\\^FDa\\7Eb\\5Cc^FS"},
        {"plain letters, zero multiplier, empty font, reversed",
         [&] { return driver.ComandoImprimirTexto(or180, "", 0, 0, 32000, 32000, "ABC", 0, true); },
         "^FO25575,25575^AAI,1,1^FR^FDABC^FS"},
        {"control and upper bytes", [&] { return driver.ComandoImprimirTexto(or90, "A", 5, 5, 0, 0, QStringLiteral("x\ty") + QChar(0xE9)); },
         "^FO0,0^AAR,5,5^FH\\^FDx\\09y\\E9^FS"},
        {"barcode with its readable line",
         [&] { return driver.ComandoImprimirBarras(orNormal, "C", 3, 2, 100, 50, "789", 100, becSIM); },
         "^FO40,80^BY2,,100^BCN,80,Y,N^FD789^FS"},
        {"barcode without it", [&] { return driver.ComandoImprimirBarras(or90, "E", 3, 2, 0, 0, "789", 100, becPadrao); },
         "^FO0,0^BY2,,100^BER,80,N,N^FD789^FS"},
        {"box ends with two field separators", [&] { return driver.ComandoImprimirCaixa(10, 20, 100, 50, 3, 5, 2); },
         "^FO16,8^GB80,40,4,B,2^FS^FS"},
        {"line ends with one", [&] { return driver.ComandoImprimirLinha(0, 0, 100, 3); }, "^FO0,0^GB80,2,2,B,0^FS"},
        {"corner rounding limited to 8", [&] { return driver.ComandoImprimirCaixa(0, 0, 100, 100, 0, 0, 12); },
         "^FO0,0^GB80,80,1,B,8^FS^FS"},
        {"QR code", [&] { return driver.ComandoImprimirQRCode(0, 0, "http://x^y", 4, 2, 2); },
         "^FO0,0^BQN,2,4,^FH\\^FDQA,http://x\\5Ey^FS"},
        {"RFID", [&] { return driver.ComandoGravaRFIDHexaDecimal("0A0B") + driver.ComandoGravaRFIDASCII("AB"); },
         "^RFW,H^FD0A0B^FS^RFW,A^FDAB^FS"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.comando(), c.esperado) << c.nome;

    // This model has twelve types, 0 to 11, and only type 11 has no code.
    const char *const codigos[] = {"E", "8", "J", "2", "C", "3", "A", "U", "K", "M", "1", ""};
    for (int tipo = 0; tipo <= 11; ++tipo)
        EXPECT_EQ(driver.CodigoTipoBarras(tipo), QLatin1String(codigos[tipo])) << tipo;
}

TEST_F(TRURoETQZplIITest, RefusalsNameTheRangeAndAddNothing)
{
    // The box makes the list non-empty, and every refusal below must leave its size as it is.
    etq.IniciarEtiqueta();
    etq.ImprimirCaixa(0, 0, 10, 10, 1, 1);
    const qsizetype antes = etq.ListaCmd().Count();
    const auto texto = [&](int v, int h, const QString &fonte, int mv, int mh, const QString &t) {
        // The inner lambda copies its arguments, so each case keeps its own values after texto
        // returns; only etq is held by reference.
        return [&etq = etq, v, h, fonte, mv, mh, t] { etq.ImprimirTexto(orNormal, fonte, mh, mv, v, h, t); };
    };
    // Vertical 32001 with the bad font "a" names the position, so positions are checked before the
    // font. Both multipliers at 32001 name the vertical one first. The setters on etq persist, so
    // the speed case first puts the temperature back to 10, and the picture case first moves the
    // speed off 13.
    const struct {
        const char *nome;
        std::function<void()> passo;
        QString mensagem;
    } casos[] = {
        {"vertical 32001", texto(32001, 0, "0", 1, 1, "x"), "Vertical deve estar entre 0 e 32000"},
        {"horizontal -1", texto(0, -1, "0", 1, 1, "x"), "Horizontal deve estar entre 0 e 32000"},
        {"position before the font", texto(32001, 0, "a", 1, 1, "x"), "Vertical deve estar entre 0 e 32000"},
        {"vertical multiplier 32001", texto(0, 0, "a", 32001, 32001, "x"),
         "Multiplicador Vertical deve estar entre 10 e 32000"},
        {"horizontal multiplier 32001", texto(0, 0, "a", 1, 32001, "x"),
         "Multiplicador Horizontal deve estar entre 10 e 32000"},
        {"a lower-case font", texto(0, 0, "a", 1, 1, "x"), "Fonte deve \"0\" a \"9\" e \"A\" a \"Z\""},
        {"256 characters", texto(0, 0, "0", 1, 1, QString(256, u'x')), "Tamanho máximo para o texto 255 caracteres"},
        {"an empty barcode type",
         [&] { etq.ImprimirBarras(orNormal, QString(), 3, 2, 0, 0, QStringLiteral("1"), 10); },
         "Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\""},
        {"temperature 31", [&] { etq.SetTemperatura(31); etq.IniciarEtiqueta(); }, "Temperatura deve ser de 0 a 30"},
        {"speed 13", [&] { etq.SetTemperatura(10); etq.SetVelocidade(13); etq.IniciarEtiqueta(); },
         "Velocidade deve ser de 2 a 12 "},
        {"image multiplier 11", [&] { etq.SetVelocidade(-1); driver.ComandoImprimirImagem(11, 0, 0, "logo"); },
         "Multiplicador Imagem deve ser de 1 a 10"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(kv::test::MensagemDe(c.passo), c.mensagem) << c.nome;
        // A refused item or opening adds nothing to the command list.
        EXPECT_EQ(etq.ListaCmd().Count(), antes) << c.nome;
    }
    // 1000 copies: the job is dropped whole and nothing is sent.
    EXPECT_EQ(kv::test::MensagemDe([&] { etq.Imprimir(1000, 0); }), QStringLiteral("NumCopias deve ser de 1 a 999"));
    // Nothing of the label, box included, reaches the job.
    EXPECT_EQ(zpl.Job(), QByteArray());
}

TEST_F(TRURoETQZplIITest, PicturesAreLoadedPrintedAndDeleted)
{
    QString nome = QStringLiteral("logo.bmp");
    // The BMP loads as LOGO.GRF on drive R:. The old file is deleted with ^ID, then ~DG sends 6
    // bytes in rows of 2, which makes three rows.
    EXPECT_EQ(kv::test::CarregaImagem(driver, kLogo, nome, QStringLiteral("BMP")),
              QStringLiteral("^IDR:LOGO.GRF^FS~DGR:LOGO.GRF,6,2,7F8080403300"));  // inverted, padding set
    // The converted name is written back into nome.
    EXPECT_EQ(nome, QStringLiteral("LOGO.GRF"));

    const QByteArray pcx = kv::test::pcxCabecalho();
    nome = QStringLiteral("marca_1");
    // With memory clearing off the pictures go to drive E: instead of R:.
    driver.LimparMemoria = false;
    // "marca_1" becomes MARCA1.PCX, and the bytes follow 128 and 0 unchanged.
    EXPECT_EQ(kv::test::CarregaImagem(driver, pcx, nome, QStringLiteral("pcx")),
              QStringLiteral("^IDE:MARCA1.PCX^FS~DYE:MARCA1.PCX,B,X,128,0,") + kv::bytesComoTexto(pcx));
    nome = QStringLiteral("selo.png");
    // The format is empty, so the .png extension picks PNG, whose data is sent base64-encoded
    // between markers.
    EXPECT_EQ(kv::test::CarregaImagem(driver, kv::test::pngCabecalho(1), nome, QString()),
              QStringLiteral("^IDE:SELO.PNG^FS~DYE:SELO.PNG,P,P,39,0,:B64:iVBORw0KGgoAAAANSUhEUgAAABAAAAAIAQAAAAAAAAAA:4BD1"));
    // Clearing is turned back on so the pictures below return to drive R:.
    driver.LimparMemoria = true;

    // Byte 28 of a BMP header holds its bits per pixel, so 8 there makes the copy not monochrome.
    // "foto.cx" shows that a partial extension is not taken as PCX.
    const struct {
        const char *nome;
        QByteArray dados;
        const char *arquivo;
        const char *formato;
        QString mensagem;
    } recusas[] = {
        {"a BMP cut short after its header", kLogo.left(62), "logo", "BMP", "Imagem não é BMP Monocromática"},
        {"a BMP of 8 bits", [] { QByteArray b = kLogo; b[28] = 8; return b; }(), "logo", "BMP",
         "Imagem não é BMP Monocromática"},
        {"a PNG of 8 bits", kv::test::pngCabecalho(8), "selo", "PNG", "Imagem não é PNG Monocromático"},
        {"a PCX in colour", kv::test::pcxCabecalho(10, 8, 1), "x.pcx", "", "Imagem não é PCX Monocromática"},
        {"a JPEG", QByteArray("\xff\xd8\xff"), "foto.jpg", "", "Formato de Imagem deve ser: PNG, BMP, GRF ou PCX e Monocromática"},
        {"a partial name of a format", QByteArray(), "foto.cx", "", "Formato de Imagem deve ser: PNG, BMP, GRF ou PCX e Monocromática"},
    };
    for (const auto &r : recusas) {
        // Each refusal uses its own name, so the shared nome is left alone.
        QString n = QLatin1String(r.arquivo);
        EXPECT_EQ(kv::test::MensagemDe([&] { kv::test::CarregaImagem(driver, r.dados, n, QLatin1String(r.formato)); }), r.mensagem) << r.nome;
    }

    // Multiplier 0 becomes 1,1 and 10 gives 10,10, and the name gets .GRF on drive R:.
    EXPECT_EQ(driver.ComandoImprimirImagem(0, 10, 20, "logo.bmp"), QStringLiteral("^FO16,8^XGR:LOGO.GRF,1,1^FS"));
    EXPECT_EQ(driver.ComandoImprimirImagem(10, 0, 0, "marca"), QStringLiteral("^FO0,0^XGR:MARCA.GRF,10,10^FS"));
    // Outside a label the deletion is a format of its own.
    EXPECT_EQ(driver.ComandoApagarImagem("*"), QStringLiteral("^XA^IDR:*.*^FS^XZ"));
    // Outside a label "*" is also widened to *.*; once a label has begun, the deletion below is
    // the bare ^ID.
    etq.IniciarEtiqueta();
    EXPECT_EQ(driver.ComandoApagarImagem("logo.bmp"), QStringLiteral("^IDR:LOGO.GRF^FS"));
    // 31C3 is the well-known CRC-16/XMODEM check value for "123456789".
    EXPECT_EQ(dynamic_cast<TRURoETQZplII &>(driver).CalcularCRC16(QStringLiteral("123456789")), QStringLiteral("31C3"));
}

TEST_F(TRURoETQZplIITest, EscLabelReplacesSettingsColourAndPngLoading)
{
    TRURoETQ esc;
    esc.SetModelo(etqEscLabel);
    TRURoETQClass &d = esc.ETQ();
    EXPECT_EQ(d.ModeloStr, QStringLiteral("EscLabel"));
    EXPECT_EQ(d.MaxCopias, 99999999);
    // The default ESC-Label opening adds ^S(CLM,D,W and three ^S(CLR lines at 200, and has no ~SD
    // temperature line.
    EXPECT_EQ(d.ComandoIniciarEtiqueta(), QStringLiteral("^XA\r\n^S(CLM,D,W\r\n^MMT\r\n^MCY\r\n^S(CLR,R,200\r\n"
                                                         "^S(CLR,P,200\r\n^S(CLR,Z,200\r\n^PON"));
    // Black-mark detection turns the W of ^S(CLM into M.
    d.DeteccaoEtiqueta = mdeBlackMark;
    d.DPI = dpi600;
    d.Velocidade = 14;
    d.PaginaDeCodigo = pce1250;
    d.Temperatura = 99;  // ESC-Label sends no temperature, so none is checked
    // At 600 dpi sizes scale by 600/254, so 1000 becomes 2362, 500 becomes 1181 and 30 becomes 71,
    // and -1 gives no line.
    d.Dimensoes.Tamanhos = {500, 30, -1, 1000};
    // Speed 14 goes out as ^S(CMP,S,14, and code page 1250 maps to ^CI31 here, not ^CI27 as in ZPL
    // II.
    EXPECT_EQ(d.ComandoIniciarEtiqueta(),
              QStringLiteral("^XA\r\n^S(CLM,D,M\r\n^MMT\r\n^S(CLS,P,2362\r\n^S(CLS,L,1181\r\n^S(CLS,G,71\r\n^MCY\r\n"
                             "^S(CLR,R,600\r\n^S(CLR,P,600\r\n^S(CLR,Z,600\r\n^PON\r\n^S(CMP,S,14\r\n^CI31"));
    d.DPI = dpi203;
    d.Velocidade = 15;
    // Speed runs from 1 to 14 on this model.
    EXPECT_EQ(kv::test::MensagemDe([&] { d.ComandoVelocidade(); }), QStringLiteral("Velocidade deve ser de 1 a 14"));
    d.PaginaDeCodigo = pce1252;
    // Code page 1252 maps to ^CI27.
    EXPECT_EQ(d.ComandoPaginaDeCodigo(), QStringLiteral("^CI27"));

    // Each field gets a ^F(C colour block right after its position.
    EXPECT_EQ(d.ComandoImprimirTexto(orNormal, "0", 10, 10, 0, 0, "A"),
              QStringLiteral("^FO0,0^A0N,10,10^F(C0,0,0,255,D,255,255,255,0,D^FDA^FS"));
    EXPECT_EQ(d.ComandoImprimirLinha(0, 0, 100, 3),
              QStringLiteral("^FO0,0^F(C0,0,0,255,D,255,255,255,0,D^GB80,2,2,B,0^FS"));
    // The ASCII RFID command is empty on this model.
    EXPECT_EQ(d.ComandoGravaRFIDASCII("AB"), QString());

    // A PNG of any depth loads on drive R:; other formats as ZPL II.
    const QByteArray png = kv::test::pngCabecalho(8);
    QString nome = QStringLiteral("selo");
    d.LimparMemoria = false;
    // A PNG of depth 8 loads on R: even with memory clearing off, and its bytes are sent raw after
    // 33 and 0.
    EXPECT_EQ(kv::test::CarregaImagem(d, png, nome, QStringLiteral("png")),
              QStringLiteral("^IDR:SELO.PNG^FS~DYR:SELO.PNG,B,P,33,0,") + kv::bytesComoTexto(png));
    nome = QStringLiteral("x.png");
    // The .png extension picks PNG, and BMP bytes under that name are refused.
    EXPECT_EQ(kv::test::MensagemDe([&] { kv::test::CarregaImagem(d, kLogo, nome, QString()); }), QStringLiteral("Imagem não é PNG"));
    nome = QStringLiteral("logo");
    // BMP follows the ZPL II path and goes to drive E:, since memory clearing is still off.
    EXPECT_EQ(kv::test::CarregaImagem(d, kLogo, nome, QStringLiteral("bmp")), QStringLiteral("^IDE:LOGO.GRF^FS~DGE:LOGO.GRF,6,2,7F8080403300"));
}

} // namespace
