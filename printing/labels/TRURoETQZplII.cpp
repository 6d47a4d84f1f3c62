/*
 * Builds ZPL II command strings for the TRURoETQZplII driver. Each printed element opens with
 * ComandoPosicao's ^FO and adds the virtual pieces for color, font or symbology in a fixed order.
 * It ends with the field data that CampoTexto wraps in ^FD...^FS, so a subclass can change one
 * piece by overriding it. Positions and sizes reach the printer in dots through Dots. Pictures are
 * kept on the drive Drive picks from LimparMemoria, under the name NomeArquivoImagem makes, which
 * loading, printing and deleting compute the same way. Out-of-range values are handed to
 * kv::RecusaETQ.
 */
#include "printing/labels/TRURoETQZplII.h"

#include "platform/util/Codificacao.h"
#include "platform/util/Imagem.h"
#include "platform/util/PaginasCodigo.h"
#include "platform/util/Texto.h"
#include "printing/labels/TRURoETQ.h"

#include <QIODevice>

#include <algorithm>

namespace {

QString letraOrientacao(TRURoETQOrientacao o)
{
    static const char letras[] = {'N', 'B', 'I', 'R'};
    return QString(QLatin1Char(letras[o]));
}

// The single characters accepted here as a font or symbology letter.
bool digitoOuMaiuscula(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

} // namespace

TRURoETQZplII::TRURoETQZplII(TRURoComponent *AOwner)
    : TRURoETQClass(AOwner)
{
    ModeloStr = QStringLiteral("ZPLII");
    MaxCopias = 999;
}

QString TRURoETQZplII::Drive() const
{
    return LimparMemoria ? QStringLiteral("R:") : QStringLiteral("E:");
}

QString TRURoETQZplII::CampoTexto(const QString &Texto)
{
    QString t;
    t.reserve(Texto.size());
    for (const QChar c : Texto) {
        const char16_t u = c.unicode();
        // Backslash, caret and tilde are escaped because ZPL reads them as command prefixes;
        // control and non-ASCII characters are escaped too. A character from 128 to 255 is written
        // as its own value.
        if (u == '\\' || u == '^' || u == '~' || u < 32 || u > 127) {
            // A character beyond one byte goes as the program's code page does.
            const int byte = u > 0xFF ? static_cast<unsigned char>(kv::textoParaCp1252(QString(c)).at(0)) : int(u);
            t += QStringLiteral("\\%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            t += c;
        }
    }
    const QString campo = QStringLiteral("^FD") + t + QStringLiteral("^FS");
    return t == Texto ? campo : QStringLiteral("^FH\\") + campo;
}

QString TRURoETQZplII::NomeArquivoImagem(const QString &Nome, const QString &ExtensaoPadrao)
{
    QString base = Nome;
    QString extensao;
    // The extension is what follows the last dot, cut to three characters and upper-cased:
    // "logo.png" gives base "logo" and PNG.
    const qsizetype ponto = Nome.lastIndexOf(u'.');
    if (ponto >= 0) {
        extensao = Nome.mid(ponto + 1).left(3).toUpper();
        base = Nome.left(ponto);
    } else {
        // With no dot, the default extension is shaped to 3 characters, and GRF is used when that
        // comes out empty.
        extensao = kv::nomeImagemETQ(ExtensaoPadrao, 3);
        if (extensao.isEmpty())
            extensao = QStringLiteral("GRF");
    }
    // BMP is stored as GRF because ComandoCarregarImagem turns a bitmap into a GRF raster, so
    // "logo.bmp" ends as the shaped base plus .GRF.
    if (extensao == QStringLiteral("BMP"))
        extensao = QStringLiteral("GRF");
    return kv::nomeImagemETQ(base, 8) + u'.' + extensao;
}

QString TRURoETQZplII::ComandoInicioFormato()
{
    return QStringLiteral("^XA");
}

QString TRURoETQZplII::ComandoBackFeed()
{
    switch (BackFeed) {
    // Only bfOn and bfOff produce a command; any other setting sends nothing.
    case bfOn: return QStringLiteral("~JSA");
    case bfOff: return QStringLiteral("~JSO");
    default: return {};
    }
}

QString TRURoETQZplII::ComandoGuilhotina()
{
    // ^MMC selects cutter mode, and ^MMT selects tear-off.
    return QStringLiteral("^MM") + (Guilhotina ? u'C' : u'T');
}

QString TRURoETQZplII::ComandoUnidade()
{
    // No unit command is sent; coordinates are converted to dots as each command is built.
    return {};
}

QString TRURoETQZplII::ComandoTemperatura()
{
    // Darkness must be 0 to 30 and is given to kv::zeros with width 2 after the range check.
    if (Temperatura < 0 || Temperatura > 30)
        kv::RecusaETQ(QStringLiteral("Temperatura deve ser de 0 a 30"));
    return QStringLiteral("~SD") + kv::zeros(Temperatura, 2);
}

QString TRURoETQZplII::CodigoPaginaDeCodigo(TRURoETQPaginaCodigo PaginaCodigo)
{
    // Code pages 850, 852 and 860 share one value, as do 1250 and 1252; pceNone gives an empty
    // code.
    switch (PaginaCodigo) {
    case pce437: return QStringLiteral("0");
    case pce850:
    case pce852:
    case pce860: return QStringLiteral("13");
    case pce1250:
    case pce1252: return QStringLiteral("27");
    case pceNone: break;
    }
    return {};
}

QString TRURoETQZplII::ComandoPaginaDeCodigo()
{
    const QString codigo = CodigoPaginaDeCodigo(PaginaDeCodigo);
    // An empty code sends no ^CI.
    return codigo.isEmpty() ? QString() : QStringLiteral("^CI") + codigo;
}

QString TRURoETQZplII::ComandoDPI()
{
    return {};
}

QString TRURoETQZplII::ComandoOrigem()
{
    // Only ogBottom gives ^POI; every other origin gives ^PON.
    return Origem == ogBottom ? QStringLiteral("^POI") : QStringLiteral("^PON");
}

QString TRURoETQZplII::ComandoVelocidade()
{
    // Speeds above 12 are refused, and zero or below sends nothing. 1 is raised to 2, so 1 gives
    // ^PR2 and 6 gives ^PR6.
    if (Velocidade > 12)
        kv::RecusaETQ(QStringLiteral("Velocidade deve ser de 2 a 12 "));
    if (Velocidade < 1)
        return {};
    return QStringLiteral("^PR") + QString::number(std::max(Velocidade, 2));
}

QString TRURoETQZplII::AjustarQuebrasDeLinha(const QString &Texto)
{
    return AjustarQuebras(Texto, QStringLiteral("\r\n"));
}

QString TRURoETQZplII::ComandoLimparMemoria()
{
    return QStringLiteral("^MCY");
}

QString TRURoETQZplII::ComandoCopias(int Copias)
{
    TRURoETQClass::ComandoCopias(Copias);
    return QStringLiteral("^PQ") + QString::number(Copias);
}

QString TRURoETQZplII::ComandoFimFormato()
{
    return QStringLiteral("^XZ");
}

QString TRURoETQZplII::ComandoAvanco(int AvancoEtq)
{
    // The amount is not encoded: any positive advance sends ^PH, and zero or less sends nothing.
    return AvancoEtq > 0 ? QStringLiteral("^PH") : QString();
}

QString TRURoETQZplII::ComandoPosicao(int Vertical, int Horizontal)
{
    // Both limits are checked in the caller's units before Dots converts them; ^FO takes the
    // horizontal value first.
    if (Vertical < 0 || Vertical > 32000)
        kv::RecusaETQ(QStringLiteral("Vertical deve estar entre 0 e 32000"));
    if (Horizontal < 0 || Horizontal > 32000)
        kv::RecusaETQ(QStringLiteral("Horizontal deve estar entre 0 e 32000"));
    return QStringLiteral("^FO%1,%2").arg(Dots(Horizontal)).arg(Dots(Vertical));
}

QString TRURoETQZplII::ComandoReverso(bool ImprimirReverso)
{
    return ImprimirReverso ? QStringLiteral("^FR") : QString();
}

QString TRURoETQZplII::ComandoFonte(const QString &Fonte, int MultiplicadorV, int MultiplicadorH,
                                    TRURoETQOrientacao Orientacao)
{
    // Only the upper limit is checked; zero or negative multipliers are raised to 1 below. ^A
    // takes height first, so the vertical multiplier is written before the horizontal one.
    if (MultiplicadorV > 32000)
        kv::RecusaETQ(QStringLiteral("Multiplicador Vertical deve estar entre 10 e 32000"));
    if (MultiplicadorH > 32000)
        kv::RecusaETQ(QStringLiteral("Multiplicador Horizontal deve estar entre 10 e 32000"));
    // An empty font name means font A.
    const QChar fonte = Fonte.isEmpty() ? u'A' : Fonte.at(0);
    if (!digitoOuMaiuscula(fonte))
        kv::RecusaETQ(QStringLiteral("Fonte deve \"0\" a \"9\" e \"A\" a \"Z\""));
    return QStringLiteral("^A") + fonte + letraOrientacao(Orientacao)
           + QStringLiteral(",%1,%2").arg(std::max(MultiplicadorV, 1)).arg(std::max(MultiplicadorH, 1));
}

QString TRURoETQZplII::ComandoCor()
{
    // Empty here, but every element builder still calls it, so a subclass can insert a color
    // piece.
    return {};
}

QString TRURoETQZplII::ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                            int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                            int, bool ImprimirReverso)
{
    // The 255-character limit counts characters before CampoTexto escapes them, so the field sent
    // can be longer.
    if (Texto.size() > 255)
        kv::RecusaETQ(QStringLiteral("Tamanho máximo para o texto 255 caracteres"));
    // The order is position, font, reverse, color, then field data; the sub-font argument is
    // ignored.
    QString comando = ComandoPosicao(Vertical, Horizontal);
    comando += ComandoFonte(Fonte, MultiplicadorV, MultiplicadorH, Orientacao);
    comando += ComandoReverso(ImprimirReverso);
    comando += ComandoCor();
    return comando + CampoTexto(Texto);
}

QString TRURoETQZplII::CodigoTipoBarras(int TipoBarras)
{
    static const char *const codigos[] = {"E", "8", "J", "2", "C", "3", "A", "U", "K", "M", "1"};
    // Numbers 0 to 10 index the table; anything else gives an empty code.
    return TipoBarras >= 0 && TipoBarras <= 10 ? QString::fromLatin1(codigos[TipoBarras]) : QString();
}

QString TRURoETQZplII::ComandoLarguraBarras(int LarguraBarraFina, int, int AlturaCodBarras)
{
    // The wide-bar width is not used, and the ratio field is left empty.
    return QStringLiteral("^BY%1,,%2").arg(LarguraBarraFina).arg(AlturaCodBarras);
}

QString TRURoETQZplII::ComandoSimbologia(const QString &TipoBarras, TRURoETQOrientacao Orientacao,
                                         int AlturaCodBarras, TRURoETQBarraExibeCodigo ExibeCodigo)
{
    // Only the first character is checked, but the whole TipoBarras follows ^B; an empty type is
    // refused. The height is in dots, and the interpretation line is Y only for becSIM.
    const QChar tipo = TipoBarras.isEmpty() ? u' ' : TipoBarras.at(0);
    if (!digitoOuMaiuscula(tipo))
        kv::RecusaETQ(QStringLiteral("Tipo Cod.Barras deve estar \"0\" a \"9\" ou \"A\" a \"Z\""));
    return QStringLiteral("^B") + TipoBarras + letraOrientacao(Orientacao)
           + QStringLiteral(",%1,%2,N").arg(Dots(AlturaCodBarras)).arg(QChar(ExibeCodigo == becSIM ? u'Y' : u'N'));
}

QString TRURoETQZplII::ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                                             int LarguraBarraLarga, int LarguraBarraFina, int Vertical,
                                             int Horizontal, const QString &Texto, int AlturaCodBarras,
                                             TRURoETQBarraExibeCodigo ExibeCodigo)
{
    QString comando = ComandoPosicao(Vertical, Horizontal);
    comando += ComandoCor();
    comando += ComandoLarguraBarras(LarguraBarraFina, LarguraBarraLarga, AlturaCodBarras);
    comando += ComandoSimbologia(TipoBarras, Orientacao, AlturaCodBarras, ExibeCodigo);
    return comando + CampoTexto(Texto);
}

QString TRURoETQZplII::ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                             int NivelCorrecao, int ModeloQRCode)
{
    QString comando = ComandoPosicao(Vertical, Horizontal);
    comando += ComandoCor();
    // Orientation N with the model and magnification. The correction level and input mode A lead
    // the field data and are escaped with it.
    comando += QStringLiteral("^BQN,%1,%2,").arg(ModeloQRCode).arg(TamanhoModulo);
    return comando + CampoTexto(CodigoNivelCorrecao(NivelCorrecao) + QStringLiteral("A,") + Texto);
}

QString TRURoETQZplII::ComandoRetangulo(int Altura, int Largura, int Espessura, int Arredondamento)
{
    // ^GB takes width, height and thickness in dots, with thickness at least 1, color B and
    // rounding clamped to 0 to 8.
    return QStringLiteral("^GB%1,%2,%3,B,%4^FS")
        .arg(Dots(Largura))
        .arg(Dots(Altura))
        .arg(std::max(Dots(Espessura), 1))
        .arg(std::clamp(Arredondamento, 0, 8));
}

QString TRURoETQZplII::ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura)
{
    QString comando = ComandoPosicao(Vertical, Horizontal);
    comando += ComandoCor();
    // The thickness is the smaller side, so the shape is filled solid: width 400 and height 3 draw
    // a bar 3 thick and 400 long.
    return comando + ComandoRetangulo(Altura, Largura, std::min(Largura, Altura), 0);
}

QString TRURoETQZplII::ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura,
                                            int EspessuraVertical, int EspessuraHorizontal, int Canto)
{
    QString comando = ComandoPosicao(Vertical, Horizontal);
    comando += ComandoCor();
    // The thicker of the two sides is used for all four.
    return comando + ComandoRetangulo(Altura, Largura, std::max(EspessuraVertical, EspessuraHorizontal), Canto)
           + QStringLiteral("^FS");
}

QString TRURoETQZplII::ComandoGravaRFIDHexaDecimal(const QString &Dados)
{
    // Data goes to the tag as given, without CampoTexto's escaping.
    return QStringLiteral("^RFW,H^FD") + Dados + QStringLiteral("^FS");
}

QString TRURoETQZplII::ComandoGravaRFIDASCII(const QString &Dados)
{
    return QStringLiteral("^RFW,A^FD") + Dados + QStringLiteral("^FS");
}

QString TRURoETQZplII::CalcularCRC16(const QString &Texto)
{
    // The text is taken as Latin-1 bytes before the CRC is computed.
    return QStringLiteral("%1").arg(kv::crc16Xmodem(Texto.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

QString TRURoETQZplII::ComandoImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal,
                                             const QString &NomeImagem)
{
    const QString nome = NomeArquivoImagem(NomeImagem, QString());
    // Values below 1 become 1 and values above 10 are refused; the same value is used for both
    // magnifications.
    const int multiplicador = std::max(MultiplicadorImagem, 1);
    if (multiplicador > 10)
        kv::RecusaETQ(QStringLiteral("Multiplicador Imagem deve ser de 1 a 10"));
    return ComandoPosicao(Vertical, Horizontal) + QStringLiteral("^XG") + Drive() + nome
           + QStringLiteral(",%1,%1^FS").arg(multiplicador);
}

QString TRURoETQZplII::ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool, const QString &Formato)
{
    // The shaped name is written back, so the caller prints and deletes under the same name.
    const QString nome = NomeArquivoImagem(NomeImagem, Formato);
    NomeImagem = nome;
    // The format is the extension NomeArquivoImagem produced; a .bmp name has already become GRF,
    // so bitmap bytes take the GRF branch.
    const QString formato = nome.mid(nome.lastIndexOf(u'.') + 1);
    if (!kv::umDe(formato, u"PCX,BMP,GRF,PNG", u','))
        kv::RecusaETQ(QStringLiteral("Formato de Imagem deve ser: PNG, BMP, GRF ou PCX e Monocromática"));
    const QByteArray dados = kv::lerImagem(Imagem);
    VerificarFormatoImagem(dados, formato);
    QString carga;
    if (formato == QStringLiteral("GRF")) {
        // kv::rasterBmpMonocromatico turns the bitmap into rows, which are sent as total bytes,
        // bytes per row and hexadecimal data.
        const kv::RasterMonocromatico raster = kv::rasterBmpMonocromatico(dados, true);
        carga = QStringLiteral("~DG") + Drive() + nome
                + QStringLiteral(",%1,%2,").arg(raster.dados.size()).arg(raster.bytesPorLinha)
                + kv::hexadecimal(raster.dados);
    } else if (formato == QStringLiteral("PCX")) {
        // PCX is sent as its own bytes under B,X. PNG is sent in base64, framed by :B64: and a CRC
        // of the base64 text.
        carga = QStringLiteral("~DY") + Drive() + nome + QStringLiteral(",B,X,%1,0,").arg(dados.size())
                + kv::bytesComoTexto(dados);
    } else {
        const QString base64 = kv::base64Codificar(dados);
        carga = QStringLiteral("~DY") + Drive() + nome + QStringLiteral(",P,P,%1,0,").arg(dados.size() + 6)
                + QStringLiteral(":B64:") + base64 + u':' + CalcularCRC16(base64);
    }
    // An older picture of the same name goes first.
    return QStringLiteral("^ID") + Drive() + nome + QStringLiteral("^FS") + carga;
}

QString TRURoETQZplII::ComandoApagarImagem(const QString &NomeImagem)
{
    const QString comando = QStringLiteral("^ID") + Drive()
                            + (NomeImagem == QStringLiteral("*") ? QStringLiteral("*.*")
                                                                 : NomeArquivoImagem(NomeImagem, QString()))
                            + QStringLiteral("^FS");
    // Inside a label already started, the bare ^ID goes into that format; otherwise it is wrapped
    // in ^XA...^XZ so it runs on its own.
    if (Owner()->EtiquetaIniciada())
        return comando;
    return ComandoInicioFormato() + comando + ComandoFimFormato();
}
