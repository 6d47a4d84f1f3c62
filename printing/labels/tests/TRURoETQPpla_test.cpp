// The PPLA driver: settings records, fixed-width fields in the printer's
// units, the reverse mode sent on change only, the closing block's advance,
// and pictures as raster records.
#include "printing/labels/TRURoETQPpla.h"

#include "platform/util/PaginasCodigo.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::MensagemDe;

// Most PPLA records open with STX, so the expected strings are built by prefixing it.
const QString STX = QStringLiteral("\x02");

class TRURoETQPplaTest : public ::testing::Test
{
protected:
    kv::test::EtiquetaEmArquivo ppla{etqPpla};
    TRURoETQ &etq = ppla.etq;
    // A dynamic_cast to a reference throws std::bad_cast if the model's builder is not a
    // TRURoETQPpla, so a wrong model fails the fixture at once.
    TRURoETQPpla &driver = dynamic_cast<TRURoETQPpla &>(etq.ETQ());
};

TEST_F(TRURoETQPplaTest, AnEmptyLabelEndsWithTheAdvancePlus220)
{
    // Printing with no items still sends the whole opening and closing.
    etq.Imprimir();
    // The job separates records with \r alone, while ComandoFinalizarEtiqueta below joins its own
    // with \r\n.
    EXPECT_EQ(ppla.Job(), QByteArray("\x02L\r\x02V0\r\x02m\r\x02Q\rH10\rD11\rQ0001\rE\r\x02" "f220\r\x02Q\r"));
    // The advance goes out as f followed by the advance plus 220, so 0 gives f220 and the top of
    // the range, 779, gives f999. Copies take four digits, so 3 becomes Q0003.
    EXPECT_EQ(driver.ComandoFinalizarEtiqueta(3, 779), QStringLiteral("Q0003\r\nE\r\n\x02" "f999"));
    // Beyond the printer's range the label is refused and nothing is sent.
    etq.ImprimirCaixa(0, 0, 10, 10, 1, 1);
    // 780 is one past the top of the range and is refused inside Imprimir, after the box has
    // already been added.
    EXPECT_EQ(MensagemDe([&] { etq.Imprimir(1, 780); }), QStringLiteral("Avanço de Etiquetas deve ser de 0 a 779"));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoFinalizarEtiqueta(1, -1); }),
              QStringLiteral("Avanço de Etiquetas deve ser de 0 a 779"));
    // The refused print left no bytes at all, not even those of the box.
    EXPECT_EQ(ppla.Job(), QByteArray());
}

TEST_F(TRURoETQPplaTest, SettingsCommands)
{
    // Each case pairs one setting with the command that reads it, so a setting that sends nothing
    // shows as an empty string.
    const struct {
        const char *nome;
        std::function<void(TRURoETQClass &)> ajusta;
        std::function<QString(TRURoETQClass &)> comando;
        QString esperado;
    } casos[] = {
        {"heat 0 sends nothing", [](TRURoETQClass &d) { d.Temperatura = 0; }, &TRURoETQClass::ComandoTemperatura, ""},
        {"heat 20", [](TRURoETQClass &d) { d.Temperatura = 20; }, &TRURoETQClass::ComandoTemperatura, "H20"},
        {"heat 21", [](TRURoETQClass &d) { d.Temperatura = 21; }, &TRURoETQClass::ComandoTemperatura,
         "Temperatura deve ser de 0 a 20"},
        {"speed 3", [](TRURoETQClass &d) { d.Velocidade = 3; }, &TRURoETQClass::ComandoVelocidade, "PC"},
        {"speed 0", [](TRURoETQClass &d) { d.Velocidade = 0; }, &TRURoETQClass::ComandoVelocidade, ""},
        {"speed 5", [](TRURoETQClass &d) { d.Velocidade = 5; }, &TRURoETQClass::ComandoVelocidade,
         "Velocidade deve ser de 1 a 4 "},
        {"inches", [](TRURoETQClass &d) { d.Unidade = etqPolegadas; }, &TRURoETQClass::ComandoUnidade, STX + "n"},
        {"cutter", [](TRURoETQClass &d) { d.Guilhotina = true; }, &TRURoETQClass::ComandoGuilhotina, STX + "V1"},
        {"code page 437", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce437; }, &TRURoETQClass::ComandoPaginaDeCodigo,
         STX + "KI<0"},
        {"code page 1250", [](TRURoETQClass &d) { d.PaginaDeCodigo = pce1250; }, &TRURoETQClass::ComandoPaginaDeCodigo,
         STX + "KI<2"},
        {"advance 0", [](TRURoETQClass &) {}, [](TRURoETQClass &d) { return d.ComandoAvanco(0); }, ""},
    };
    for (const auto &c : casos) {
        // A new TRURoETQPpla per case keeps each case's settings out of the next.
        TRURoETQPpla d(&etq);
        c.ajusta(d);
        // comando holds either a member function pointer, which std::function calls with d as the
        // object, or a lambda for ComandoAvanco, which needs an argument.
        EXPECT_EQ(kv::test::ComandoOuMensagem([&] { return c.comando(d); }), c.esperado) << c.nome;
    }
}

TEST_F(TRURoETQPplaTest, TextRecordsInThePrintersUnits)
{
    // texto sets the unit on the fixture's driver, so the last unit used stays in force after the
    // lambda returns.
    const auto texto = [&](TRURoETQUnidade unidade, int v, int h) {
        driver.Unidade = unidade;
        // From the expected records: rotation, font, horizontal and vertical multipliers, a
        // three-digit sub-font, four digits of vertical, four of horizontal, then the text.
        return driver.ComandoImprimirTexto(orNormal, "2", 1, 1, v, h, "ABC");
    };
    // In millimetres each value is written ten times larger, so vertical 12 becomes 0120 and
    // horizontal 3 becomes 0030.
    EXPECT_EQ(texto(etqMilimetros, 12, 3), QStringLiteral("121100001200030ABC"));
    // In tenths of a millimetre the values go in as given, 0012 and 0003.
    EXPECT_EQ(texto(etqDecimoDeMilimetros, 12, 3), QStringLiteral("121100000120003ABC"));
    // In inches the values are written in hundredths, so 2 becomes 0200 and 1 becomes 0100.
    EXPECT_EQ(texto(etqPolegadas, 2, 1), QStringLiteral("121100002000100ABC"));
    // Dots are turned into whole millimetres before the tenths field: 12.51 rounds to 13, written
    // 0130, and 25.4 to 25, written 0250.
    EXPECT_EQ(texto(etqDots, 100, 203), QStringLiteral("121100001300250ABC"));  // 12.51 mm and 25.4 mm
    // 1000 mm would be written as 10000, past the field's range, so vertical is refused; the next
    // call does the same to horizontal.
    EXPECT_EQ(MensagemDe([&] { texto(etqMilimetros, 1000, 0); }), QStringLiteral("Vertical deve ser de 0 a 9999"));
    EXPECT_EQ(MensagemDe([&] { texto(etqMilimetros, 0, 1000); }), QStringLiteral("Horizontal deve ser de 0 a 9999"));
    // The unit left by texto stays on the driver, so it is set here for the rest of the test.
    driver.Unidade = etqDecimoDeMilimetros;

    // Multipliers 0 to 9 and "A" (10) to "O" (24).
    for (const auto &[valor, caractere] : {std::pair{0, "0"}, {9, "9"}, {10, "A"}, {24, "O"}})
        EXPECT_EQ(driver.ComandoImprimirTexto(or90, "1", valor, 1, 0, 0, "x"),
                  QStringLiteral("41") + QLatin1String(caractere) + QStringLiteral("1" "000" "00000000" "x"))
            << valor;
    // 25 is one past "O" and gets a generic message; vertical -1 below gets the same one.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirTexto(orNormal, "1", 25, 1, 0, 0, "x"); }),
              QStringLiteral("Informe um valor entre 0 e 24"));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirTexto(orNormal, "1", 1, -1, 0, 0, "x"); }),
              QStringLiteral("Informe um valor entre 0 e 24"));

    // The sub-font counts only with font 9; the checks run in field order.
    EXPECT_EQ(driver.ComandoImprimirTexto(or180, "9", 1, 2, 0, 0, "x", 7), QStringLiteral("3912007" "00000000x"));
    // Without font 9 the sub-font 7 is written as 000. An empty font becomes 0, and or270 is
    // rotation 2.
    EXPECT_EQ(driver.ComandoImprimirTexto(or270, "", 1, 1, 0, 0, "x", 7), QStringLiteral("2011000" "00000000x"));
    // Vertical 99999 is out of range too, yet the sub-font message comes first, because the
    // sub-font field precedes the position.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirTexto(orNormal, "1", 1, 1, 99999, 0, "x", 1000); }),
              QStringLiteral("Subfonte deve ser de 0 a 999"));
    // Font "a" is refused before multiplier 99 is looked at.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirTexto(orNormal, "a", 99, 1, 0, 0, "x"); }),
              QStringLiteral("Fonte deve ser de 0 a 9"));
    // The same refused font "a" is used here, yet the length message comes back, so the text
    // length is checked before the font.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirTexto(orNormal, "a", 1, 1, 0, 0, QString(256, u'x')); }),
              QStringLiteral("Tamanho máximo para o texto 255 caracteres"));
}

TEST_F(TRURoETQPplaTest, TheReverseModeIsSentOnlyWhenItChanges)
{
    // texto prints font 1 at 0,0 by default; the vertical position is a parameter only so the
    // failing call below can pass 10000.
    const auto texto = [&](bool reverso, int vertical = 0) {
        return driver.ComandoImprimirTexto(orNormal, "1", 1, 1, vertical, 0, "x", 0, reverso);
    };
    // Turning reverse on puts A5 and its own line break before the record; a second reverse text
    // sends no prefix.
    EXPECT_EQ(texto(true), QStringLiteral("A5\r\n1111000" "00000000x"));
    EXPECT_EQ(texto(true), QStringLiteral("1111000" "00000000x"));
    // Going back to normal sends A1.
    EXPECT_EQ(texto(false), QStringLiteral("A1\r\n1111000" "00000000x"));
    // The mode is taken before the coordinates are checked.
    EXPECT_EQ(MensagemDe([&] { texto(true, 10000); }), QStringLiteral("Vertical deve ser de 0 a 9999"));
    // The failed call still recorded the reverse mode, so this reverse text gets no A5.
    EXPECT_EQ(texto(true), QStringLiteral("1111000" "00000000x"));
}

TEST_F(TRURoETQPplaTest, BarcodesLinesBoxesAndQrCodes)
{
    // Type "e" goes out as E with becPadrao, followed by wide 3, narrow 2 and a three-digit height
    // of 015. At this unit the positions 10 and 20 go in as 0010 and 0020.
    EXPECT_EQ(driver.ComandoImprimirBarras(orNormal, "e", 3, 2, 10, 20, "7891234", 15, becPadrao),
              QStringLiteral("1E32015" "00100020" "7891234"));
    // With becNAO the type letter stays in lower case, and or90 is rotation 4.
    EXPECT_EQ(driver.ComandoImprimirBarras(or90, "e", 3, 2, 0, 0, "1", 0, becNAO), QStringLiteral("4e32000" "00000000" "1"));
    // An empty type becomes A, in upper case with becSIM.
    EXPECT_EQ(driver.ComandoImprimirBarras(orNormal, "", 3, 2, 0, 0, "1", 0, becSIM), QStringLiteral("1A32000" "00000000" "1"));
    // Types run from A to T, so U is refused.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirBarras(orNormal, "U", 3, 2, 0, 0, "1", 0); }),
              QStringLiteral("Tipo Cod.Barras deve ser de \"A\" a \"T\""));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirBarras(orNormal, "A", 3, 2, 0, 0, "1", 1000); }),
              QStringLiteral("Altura Barras deve ser de 0 a 999"));
    // Types 2 and 10 have no PPLA code.
    const char *const codigos[] = {"F", "G", "", "D", "E", "A", "O", "B", "I", "K", ""};
    for (int tipo = 0; tipo <= 10; ++tipo)
        EXPECT_EQ(driver.CodigoTipoBarras(tipo), QLatin1String(codigos[tipo])) << tipo;

    // A line is a record of type X with L, a three-digit width 100 and a height of 003.
    EXPECT_EQ(driver.ComandoImprimirLinha(10, 20, 100, 3), QStringLiteral("1X11000" "00100020" "L" "100003"));
    // The box writes the sixth argument, 5, before the fifth, 3, and its seventh argument, 9, is
    // not written.
    EXPECT_EQ(driver.ComandoImprimirCaixa(10, 20, 100, 50, 3, 5, 9), QStringLiteral("1X11000" "00100020" "B" "100050" "005003"));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirCaixa(0, 0, 1000, 50, 3, 5); }), QStringLiteral("Largura deve ser de 0 a 999"));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirLinha(0, 0, 10, 1000); }), QStringLiteral("Altura deve ser de 0 a 999"));
    // The fifth argument is the vertical thickness. When both thicknesses are 1000 the horizontal
    // one is named, so it is checked first.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirCaixa(0, 0, 10, 10, 1000, 5); }),
              QStringLiteral("Espessura Vertical deve ser de 0 a 999"));
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirCaixa(0, 0, 10, 10, 1000, 1000); }),
              QStringLiteral("Espessura Horizontal deve ser de 0 a 999"));
    // The data goes after the parameters as given, with no quoting.
    EXPECT_EQ(driver.ComandoImprimirQRCode(10, 20, "https://a", 3, 1, 2), QStringLiteral("1W1D33000" "00100020" "2,MA,https://a"));
}

TEST_F(TRURoETQPplaTest, PicturesAsRasterRecords)
{
    const QByteArray logo = kv::test::LogoBmp();
    QString nome = QStringLiteral("logo_principal.bmp");
    // Rows bottom up, inverted unless the option is set.
    EXPECT_EQ(kv::test::CarregaImagem(driver, logo, nome, QStringLiteral("bmp")),
              STX + "IAF" + "LOGOPRINCIPALBMP\r" + "80023300\r80028040\r80027F80\rFFFF\r");
    // The name drops its underscore and dot but keeps all sixteen characters, unlike EPL2, and is
    // written back into nome.
    EXPECT_EQ(nome, QStringLiteral("LOGOPRINCIPALBMP"));
    nome = QStringLiteral("logo");
    // With the last argument true the rows differ from the default ones, and the short name LOGO
    // goes out as given.
    EXPECT_EQ(kv::test::CarregaImagem(driver, logo, nome, QString(), true),
              STX + "IAFLOGO\r" + "8002CCFF\r80027FBF\r8002807F\rFFFF\r");

    const QByteArray pcx = kv::test::pcxCabecalho();
    // The format letter follows the format and the option: pcx gives p, or P with the option; a
    // name ending in .img gives i; hex gives F, the letter of the BMP records. In every case the
    // bytes follow the header unchanged.
    const struct {
        const char *formato;
        bool opcao;
        QByteArray dados;
        QString inicio;
    } casos[] = {
        {"pcx", false, pcx, STX + "IApLOGO\r"},
        {"PCX", true, pcx, STX + "IAPLOGO\r"},
        {"arquivo.img", false, QByteArray("IMG\r\n"), STX + "IAiLOGO\r"},
        {"hex", true, QByteArray("00FF"), STX + "IAFLOGO\r"},
    };
    for (const auto &c : casos) {
        // nome is reset because each load writes its converted name back.
        nome = QStringLiteral("logo");
        EXPECT_EQ(kv::test::CarregaImagem(driver, c.dados, nome, QLatin1String(c.formato), c.opcao),
                  c.inicio + kv::bytesComoTexto(c.dados))
            << c.formato;
    }
    // Refused here are a PCX built with other header values, PCX bytes declared as BMP, a BMP cut
    // after 62 bytes, and a PNG, which is outside the PPLA formats.
    const struct {
        const char *formato;
        QByteArray dados;
        QString mensagem;
    } recusas[] = {
        {"PCX", kv::test::pcxCabecalho(10, 8, 1), "Imagem não é PCX Monocromática"},
        {"BMP", pcx, "Imagem não é BMP Monocromática"},
        {"BMP", logo.left(62), "Imagem não é BMP Monocromática"},
        {"PNG", kv::test::pngCabecalho(1), "Formato de Imagem deve ser: BMP, PCX, IMG ou HEX, e Monocromática"},
    };
    for (const auto &r : recusas)
        EXPECT_EQ(MensagemDe([&] { kv::test::CarregaImagem(driver, r.dados, nome, QLatin1String(r.formato)); }), r.mensagem)
            << r.formato;

    // The name drops its dot but keeps the extension letters, giving LOGOBMP.
    EXPECT_EQ(driver.ComandoImprimirImagem(0, 10, 20, "logo.bmp"), QStringLiteral("1Y01000" "00100020" "LOGOBMP"));
    // The picture multiplier runs from 0 to 99.
    EXPECT_EQ(MensagemDe([&] { driver.ComandoImprimirImagem(100, 0, 0, "logo"); }),
              QStringLiteral("Multiplicador Imagem deve ser de 0 a 99"));
    // "*" deletes every picture with qA; a named picture is deleted with xAG and its name, ended
    // by \r.
    EXPECT_EQ(driver.ComandoApagarImagem("*"), STX + "qA");
    EXPECT_EQ(driver.ComandoApagarImagem("logo"), STX + "xAGLOGO\r");
}

} // namespace
