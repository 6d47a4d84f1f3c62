/*
 * Builds PPLA commands for TRURoETQPpla. Setting lines start with STX, while text, barcode, QR
 * code and graphic lines are fixed-width digit groups followed by the data. Positions and barcode
 * heights go through UnidadePpla (tenths of a millimetre, or the value times 100 for inches) and
 * are checked after conversion, so the ranges refused are the printer's, not the caller's. Line
 * and box sizes and thicknesses go out unconverted. The member ImprimirReverso carries the reverse
 * mode from one text call to the next, so the mode line is written only when the mode changes.
 */
#include "printing/labels/TRURoETQPpla.h"

#include "platform/util/Codificacao.h"
#include "platform/util/Imagem.h"
#include "platform/util/PaginasCodigo.h"

#include <QIODevice>

#include <algorithm>

namespace {

const QString STX = QStringLiteral("\x02");
const QString CR = QStringLiteral("\r");

// 0 to 9 as the digit, 10 to 24 as the letters "A" to "O".
QChar multiplicadorPpla(int valor)
{
    if (valor < 0 || valor > 24)
        kv::RecusaETQ(QStringLiteral("Informe um valor entre 0 e 24"));
    // Example: 12 gives "C" and 24 gives "O".
    return valor <= 9 ? QChar(u'0' + valor) : QChar(u'A' + (valor - 10));
}

QChar rotacaoPpla(TRURoETQOrientacao Orientacao)
{
    // By the enum's order: orNormal gives "1", or270 "2", or180 "3", or90 "4".
    return QChar(u'1' + int(Orientacao));
}

QString tamanhoPpla(int Largura, int Altura)
{
    if (Largura < 0 || Largura > 999)
        kv::RecusaETQ(QStringLiteral("Largura deve ser de 0 a 999"));
    if (Altura < 0 || Altura > 999)
        kv::RecusaETQ(QStringLiteral("Altura deve ser de 0 a 999"));
    // Example: 50 by 2 gives "050002". Sizes are written as given, without unit conversion.
    return kv::zeros(Largura, 3) + kv::zeros(Altura, 3);
}

QString espessuraPpla(int Horizontal, int Vertical)
{
    if (Horizontal < 0 || Horizontal > 999)
        kv::RecusaETQ(QStringLiteral("Espessura Horizontal deve ser de 0 a 999"));
    if (Vertical < 0 || Vertical > 999)
        kv::RecusaETQ(QStringLiteral("Espessura Vertical deve ser de 0 a 999"));
    // The horizontal thickness comes first.
    return kv::zeros(Horizontal, 3) + kv::zeros(Vertical, 3);
}

const QString kPrefixoGrafico = QStringLiteral("1X11000");

} // namespace

TRURoETQPpla::TRURoETQPpla(TRURoComponent *AOwner)
    : TRURoETQClass(AOwner)
{
    ModeloStr = QStringLiteral("PPLA");
    MaxCopias = 9999;
}

qint64 TRURoETQPpla::UnidadePpla(int valor) const
{
    switch (Unidade) {
    // qint64 keeps the product of a large int from overflowing before Coordenadas checks it.
    case etqMilimetros: return qint64(valor) * 10;
    case etqPolegadas: return qint64(valor) * 100;
    // Dots pass through whole millimetres first, so anything below 1 mm is lost: at 203 dpi, 80
    // dots round to 10 mm and give 100.
    case etqDots: return qint64(ConverterParaUnidade(etqMilimetros, valor)) * 10;
    case etqDecimoDeMilimetros: break;
    }
    return valor;
}

QString TRURoETQPpla::Coordenadas(int Vertical, int Horizontal) const
{
    const qint64 v = UnidadePpla(Vertical);
    const qint64 h = UnidadePpla(Horizontal);
    // Vertical comes first, each as four digits after conversion. In millimetres, 25 down and 10
    // across give "02500100".
    if (v < 0 || v > 9999)
        kv::RecusaETQ(QStringLiteral("Vertical deve ser de 0 a 9999"));
    if (h < 0 || h > 9999)
        kv::RecusaETQ(QStringLiteral("Horizontal deve ser de 0 a 9999"));
    return kv::zeros(v, 4) + kv::zeros(h, 4);
}

QString TRURoETQPpla::ComandoInicioFormato()
{
    return STX + u'L';
}

QString TRURoETQPpla::ComandoGuilhotina()
{
    return STX + QStringLiteral("V") + (Guilhotina ? u'1' : u'0');
}

QString TRURoETQPpla::ComandoUnidade()
{
    // Only inches choose "n"; millimetres, dots and tenths all choose "m".
    return STX + (Unidade == etqPolegadas ? u'n' : u'm');
}

QString TRURoETQPpla::ComandoTemperatura()
{
    if (Temperatura < 0 || Temperatura > 20)
        kv::RecusaETQ(QStringLiteral("Temperatura deve ser de 0 a 20"));
    // 0 is accepted but sends no command; 5 gives "H05".
    if (Temperatura == 0)
        return {};
    return QStringLiteral("H") + kv::zeros(Temperatura, 2);
}

QString TRURoETQPpla::ComandoPaginaDeCodigo()
{
    if (PaginaDeCodigo == pceNone)
        return {};
    // pce437 gives "0", and any other code page that is set gives "2".
    return STX + QStringLiteral("KI<") + (PaginaDeCodigo == pce437 ? u'0' : u'2');
}

QString TRURoETQPpla::ComandoDPI()
{
    // The same text whatever DPI is.
    return QStringLiteral("D11");
}

QString TRURoETQPpla::ComandoVelocidade()
{
    // The upper bound is checked first; 1 gives "PA" and 4 gives "PD", while 0 and the default -1
    // send nothing.
    if (Velocidade > 4)
        kv::RecusaETQ(QStringLiteral("Velocidade deve ser de 1 a 4 "));
    if (Velocidade < 1)
        return {};
    return QStringLiteral("P") + QChar(u'A' + (Velocidade - 1));
}

QString TRURoETQPpla::AjustarQuebrasDeLinha(const QString &Texto)
{
    return AjustarQuebras(Texto, CR);
}

QString TRURoETQPpla::ComandoLimparMemoria()
{
    return STX + u'Q';
}

QString TRURoETQPpla::ComandoCopias(int Copias)
{
    TRURoETQClass::ComandoCopias(Copias);
    // 12 copies give "Q0012"; the base call before it applies the shared copy limit, here with
    // MaxCopias 9999.
    return QStringLiteral("Q") + kv::zeros(Copias, 4);
}

QString TRURoETQPpla::ComandoFimFormato()
{
    return QStringLiteral("E");
}

QString TRURoETQPpla::ComandoAvanco(int AvancoEtq)
{
    // Advances below 1 send nothing; 35 gives STX "f035".
    return AvancoEtq >= 1 ? STX + u'f' + kv::zeros(AvancoEtq, 3) : QString();
}

QString TRURoETQPpla::ComandoFinalizarEtiqueta(int Copias, int AvancoEtq)
{
    // The range is checked before 220 is added, so the base receives 220 to 999.
    if (AvancoEtq < 0 || AvancoEtq > 779)
        kv::RecusaETQ(QStringLiteral("Avanço de Etiquetas deve ser de 0 a 779"));
    // The printer stops 220 units before the tear bar: the advance given is
    // what goes beyond that.
    return TRURoETQClass::ComandoFinalizarEtiqueta(Copias, AvancoEtq + 220);
}

QString TRURoETQPpla::ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                           int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                           int SubFonte, bool ImprimirReverso)
{
    if (Texto.size() > 255)
        kv::RecusaETQ(QStringLiteral("Tamanho máximo para o texto 255 caracteres"));
    const QChar fonte = Fonte.isEmpty() ? u'0' : Fonte.at(0);
    if (fonte < u'0' || fonte > u'9')
        kv::RecusaETQ(QStringLiteral("Fonte deve ser de 0 a 9"));
    QString comando;
    // The member keeps the last mode sent, so the mode line goes out only on a change, and the new
    // mode is remembered for the next call.
    if (ImprimirReverso != this->ImprimirReverso) {
        this->ImprimirReverso = ImprimirReverso;
        comando = (ImprimirReverso ? QStringLiteral("A5") : QStringLiteral("A1")) + QStringLiteral("\r\n");
    }
    comando += rotacaoPpla(Orientacao);
    comando += fonte;
    comando += multiplicadorPpla(MultiplicadorH);
    comando += multiplicadorPpla(MultiplicadorV);
    // SubFonte is range-checked for every font but written only for font 9; other fonts get "000".
    if (SubFonte < 0 || SubFonte > 999)
        kv::RecusaETQ(QStringLiteral("Subfonte deve ser de 0 a 999"));
    comando += fonte == u'9' ? kv::zeros(SubFonte, 3) : QStringLiteral("000");
    comando += Coordenadas(Vertical, Horizontal);
    // Example in millimetres: orNormal, font 2, multipliers 1 and 1, 10 down and 5 across give
    // "1211000", then "01000050", then the text.
    return comando + Texto.left(255);
}

QString TRURoETQPpla::CodigoTipoBarras(int TipoBarras)
{
    switch (TipoBarras) {
    case 0: return QStringLiteral("F");
    case 1: return QStringLiteral("G");
    case 3: return QStringLiteral("D");
    case 4: return QStringLiteral("E");
    case 5: return QStringLiteral("A");
    case 6: return QStringLiteral("O");
    case 7: return QStringLiteral("B");
    case 8: return QStringLiteral("I");
    case 9: return QStringLiteral("K");
    default: return {};
    }
}

QString TRURoETQPpla::ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                                            int LarguraBarraLarga, int LarguraBarraFina, int Vertical,
                                            int Horizontal, const QString &Texto, int AlturaCodBarras,
                                            TRURoETQBarraExibeCodigo ExibeCodigo)
{
    // A lower-case type prints the barcode without its readable line.
    QChar tipo = TipoBarras.isEmpty() ? u'a' : TipoBarras.at(0);
    // An empty type means "a"; becPadrao and becSIM both upper-case it, and only becNAO
    // lower-cases it.
    tipo = ExibeCodigo == becNAO ? tipo.toLower() : tipo.toUpper();
    if (!((tipo >= u'A' && tipo <= u'T') || (tipo >= u'a' && tipo <= u't')))
        kv::RecusaETQ(QStringLiteral("Tipo Cod.Barras deve ser de \"A\" a \"T\""));
    QString comando = rotacaoPpla(Orientacao);
    comando += tipo;
    comando += multiplicadorPpla(LarguraBarraLarga);
    comando += multiplicadorPpla(LarguraBarraFina);
    // The height is converted like the positions and must fit in three digits afterwards, so 100
    // mm (1000 tenths) is refused.
    const qint64 altura = UnidadePpla(AlturaCodBarras);
    if (altura < 0 || altura > 999)
        kv::RecusaETQ(QStringLiteral("Altura Barras deve ser de 0 a 999"));
    comando += kv::zeros(altura, 3);
    comando += Coordenadas(Vertical, Horizontal);
    return comando + Texto.left(255);
}

QString TRURoETQPpla::ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                            int NivelCorrecao, int ModeloQRCode)
{
    // The module size fills both multiplier places.
    const QChar modulo = multiplicadorPpla(TamanhoModulo);
    return QStringLiteral("1W1D") + modulo + modulo + QStringLiteral("000") + Coordenadas(Vertical, Horizontal)
           + QString::number(ModeloQRCode) + u',' + CodigoNivelCorrecao(NivelCorrecao) + QStringLiteral("A,") + Texto;
}

QString TRURoETQPpla::ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura)
{
    const QString coordenadas = Coordenadas(Vertical, Horizontal);
    // Coordinates are built first, so a bad position is refused before a bad size.
    return kPrefixoGrafico + coordenadas + u'L' + tamanhoPpla(Largura, Altura);
}

QString TRURoETQPpla::ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura,
                                           int EspessuraVertical, int EspessuraHorizontal, int)
{
    // Canto is not used by this language.
    const QString coordenadas = Coordenadas(Vertical, Horizontal);
    const QString medidas = tamanhoPpla(Largura, Altura);
    return kPrefixoGrafico + coordenadas + u'B' + medidas + espessuraPpla(EspessuraHorizontal, EspessuraVertical);
}

QString TRURoETQPpla::ComandoImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal,
                                            const QString &NomeImagem)
{
    // Values below 1 become 1; 5 gives "05".
    const int multiplicadorImagem = std::max(MultiplicadorImagem, 1);
    if (multiplicadorImagem > 99)
        kv::RecusaETQ(QStringLiteral("Multiplicador Imagem deve ser de 0 a 99"));
    return QStringLiteral("1Y") + kv::zeros(multiplicadorImagem, 2) + QStringLiteral("000")
           + Coordenadas(Vertical, Horizontal) + kv::nomeImagemETQ(NomeImagem, 16);
}

QString TRURoETQPpla::ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                            const QString &Formato)
{
    const QByteArray dados = kv::lerImagem(Imagem);
    // An empty Formato means BMP; only the last three characters count, upper-cased.
    const QString formato = Formato.isEmpty() ? QStringLiteral("BMP") : Formato.right(3).toUpper();
    QChar letra;
    QString conteudo;
    if (formato == QStringLiteral("PCX")) {
        if (!kv::ehPcxMonocromatico(dados))
            kv::RecusaETQ(QStringLiteral("Imagem não é PCX Monocromática"));
        letra = u'p';
    } else if (formato == QStringLiteral("BMP")) {
        if (!kv::ehBmpMonocromatico(dados))
            kv::RecusaETQ(QStringLiteral("Imagem não é BMP Monocromática"));
        letra = u'F';
        // Rows bottom up, each as "80", its length and its bytes in
        // hexadecimal; "FFFF" ends the picture.
        const kv::RasterMonocromatico raster = kv::rasterBmpMonocromatico(dados, !OpcaoImagem);
        // The row length is two upper-case hex digits, so 13 bytes per row give "0D".
        const QString tamanhoLinha = QStringLiteral("%1").arg(raster.bytesPorLinha, 2, 16, QLatin1Char('0')).toUpper();
        for (int linha = raster.altura - 1; linha >= 0; --linha)
            conteudo += QStringLiteral("80") + tamanhoLinha
                        + kv::hexadecimal(raster.dados.mid(qsizetype(linha) * raster.bytesPorLinha, raster.bytesPorLinha))
                        + CR;
        conteudo += QStringLiteral("FFFF") + CR;
    } else if (formato == QStringLiteral("IMG")) {
        // IMG and HEX data are sent without any content check.
        letra = u'i';
    } else if (formato == QStringLiteral("HEX")) {
        letra = u'F';
    } else {
        kv::RecusaETQ(QStringLiteral("Formato de Imagem deve ser: BMP, PCX, IMG ou HEX, e Monocromática"));
    }
    // OpcaoImagem upper-cases the type letter: PCX becomes "P" and IMG "I", while BMP and HEX
    // already use "F".
    if (OpcaoImagem)
        letra = letra.toUpper();
    // Every format except BMP sends its bytes unchanged, as single-byte characters.
    if (formato != QStringLiteral("BMP"))
        conteudo = kv::bytesComoTexto(dados);
    // The caller's NomeImagem becomes the sixteen-character upper-case name that printing and
    // deleting rebuild.
    NomeImagem = kv::nomeImagemETQ(NomeImagem, 16);
    return STX + QStringLiteral("IA") + letra + NomeImagem + CR + conteudo;
}

QString TRURoETQPpla::ComandoApagarImagem(const QString &NomeImagem)
{
    // "*" deletes all pictures at once; any other name is cleaned as on loading before the delete.
    if (NomeImagem == QStringLiteral("*"))
        return STX + QStringLiteral("qA");
    return STX + QStringLiteral("xAG") + kv::nomeImagemETQ(NomeImagem, 16) + CR;
}
