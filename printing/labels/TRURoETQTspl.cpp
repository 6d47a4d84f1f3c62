/*
 * Turns the label component's requests into TSPL command lines for the TRURoETQTspl driver. Each
 * Comando method returns one command string, or an empty string when there is nothing to send.
 * Positions pass through PontoEmDots and sizes through ConverterParaUnidade with etqDots, so every
 * coordinate reaches the printer in dots. Pictures go to memory F under a name shaped by
 * kv::nomeImagemETQ with a limit of 8. ComandoCarregarImagem writes that name back, so
 * ComandoImprimirImagem and ComandoApagarImagem use the same one. Values outside the printer's
 * ranges are handed to kv::RecusaETQ.
 */
#include "printing/labels/TRURoETQTspl.h"

#include "platform/util/Imagem.h"
#include "platform/util/PaginasCodigo.h"

#include <QIODevice>

#include <algorithm>

namespace {

// The orientation's ordinal indexes the table, so its first four values give rotations of 0, 270,
// 180 and 90 degrees.
QString rotacaoTspl(TRURoETQOrientacao Orientacao)
{
    static const char *const rotacoes[] = {"0", "270", "180", "90"};
    return QString::fromLatin1(rotacoes[Orientacao]);
}

// Range check shared by both text multipliers: 0 or 11 goes to kv::RecusaETQ, and 1 to 10 comes
// back as its decimal text.
QString multiplicadorTspl(int valor)
{
    if (valor < 1 || valor > 10)
        kv::RecusaETQ(QStringLiteral("Multiplicador deve ser de 1 a 10"));
    return QString::number(valor);
}

// TSPL escapes a double quote inside a text as \["]; a text that already
// carries the escape is taken as escaped by its caller.
QString entreAspasTspl(const QString &texto)
{
    static const QString escape = QStringLiteral("\\[\"]");
    QString t = texto;
    // Example: He said "hi" becomes He said \["]hi\["] before the outer quotes are added.
    if (!t.contains(escape))
        t.replace(QStringLiteral("\""), escape);
    return u'"' + t + u'"';
}

// Picture names are quoted without the escaping used for texts, after the same kv::nomeImagemETQ
// shaping that ComandoCarregarImagem applies, so both refer to one file.
QString nomeEntreAspasTspl(const QString &nome)
{
    return u'"' + kv::nomeImagemETQ(nome, 8) + u'"';
}

// Character width and height in dots of the printer's fonts 1 to 8.
constexpr int kLarguraFonte[] = {8, 12, 16, 24, 32, 8, 12, 16};
// Both tables are indexed by font number minus one in ComandoImprimirTexto, so each needs eight
// entries.
constexpr int kAlturaFonte[] = {12, 20, 24, 32, 48, 14, 21, 27};

} // namespace

TRURoETQTspl::TRURoETQTspl(TRURoComponent *AOwner)
    : TRURoETQClass(AOwner)
{
    ModeloStr = QStringLiteral("TSPL");
    MaxCopias = 65535;
}

QString TRURoETQTspl::ComandoInicioFormato()
{
    return QStringLiteral("SHIFT 0");
}

QString TRURoETQTspl::ComandoBackFeed()
{
    // Only bfOn and bfOff produce a command; any other setting sends nothing and leaves the
    // printer's back-feed as it is.
    switch (BackFeed) {
    case bfOn: return QStringLiteral("SET BACK ON");
    case bfOff: return QStringLiteral("SET BACK OFF");
    default: return {};
    }
}

QString TRURoETQTspl::ComandoGuilhotina()
{
    return Guilhotina ? QStringLiteral("SET CUTTER BATCH") : QStringLiteral("SET CUTTER OFF");
}

QString TRURoETQTspl::ComandoTemperatura()
{
    // Density must be 0 to 15; anything outside goes to kv::RecusaETQ before DENSITY is built.
    if (Temperatura < 0 || Temperatura > 15)
        kv::RecusaETQ(QStringLiteral("Temperatura deve ser de 0 a 15"));
    return QStringLiteral("DENSITY ") + QString::number(Temperatura);
}

QString TRURoETQTspl::ComandoPaginaDeCodigo()
{
    // The table is indexed by PaginaDeCodigo's ordinal, so its order follows that enumeration;
    // pceNone sends no command at all.
    static const char *const paginas[] = {"", "437", "850", "852", "860", "1250", "1252"};
    return PaginaDeCodigo == pceNone ? QString() : QStringLiteral("CODEPAGE ") + QLatin1StringView(paginas[PaginaDeCodigo]);
}

QString TRURoETQTspl::ComandoOrigem()
{
    // Only ogTop gives DIRECTION 0; every other origin gives direction 1.
    return Origem == ogTop ? QStringLiteral("DIRECTION 0") : QStringLiteral("DIRECTION 1");
}

QString TRURoETQTspl::ComandoVelocidade()
{
    // Zero or a negative speed sends nothing. A positive speed must be in the listed set, so 7 or
    // 9 goes to kv::RecusaETQ.
    if (Velocidade <= 0)
        return {};
    if (!kv::umDe(QString::number(Velocidade), u"1,2,3,4,5,6,8,10,12", u','))
        kv::RecusaETQ(QStringLiteral("Velocidade inválida. Valores permitidos: 1,2,3,4,5,6,8,10,12"));
    return QStringLiteral("SPEED ") + QString::number(Velocidade);
}

QString TRURoETQTspl::ComandoLimparMemoria()
{
    return QStringLiteral("CLS");
}

QString TRURoETQTspl::ComandoCopias(int Copias)
{
    // The base class handles the count first, and PRINT then carries the same number.
    TRURoETQClass::ComandoCopias(Copias);
    return QStringLiteral("PRINT ") + QString::number(Copias);
}

QString TRURoETQTspl::ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                           int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                           int, bool ImprimirReverso)
{
    // An empty font name means font 3. Only the first character is checked against 0 to 8 and
    // sent.
    const QChar fonte = Fonte.isEmpty() ? u'3' : Fonte.at(0);
    if (fonte < u'0' || fonte > u'8')
        kv::RecusaETQ(QStringLiteral("Fonte deve ser de \"0\" a \"8\""));
    const QString h = multiplicadorTspl(MultiplicadorH);
    const QString v = multiplicadorTspl(MultiplicadorV);
    QString comando = QStringLiteral("TEXT ") + PontoEmDots(Horizontal, Vertical) + QStringLiteral(",\"") + fonte
                      + QStringLiteral("\",") + rotacaoTspl(Orientacao) + u',' + h + u',' + v + u',' + entreAspasTspl(Texto);
    if (!ImprimirReverso)
        return comando;
    // The reverse area covers the text by an estimate of its size in the
    // font; fonts without a size of their own (the scalable font 0 among
    // them) are estimated as 12 by 24 dots.
    bool numero = false;
    const int f = Fonte.toInt(&numero);
    const qint64 tamanho = Texto.size();
    qint64 largura;
    qint64 altura;
    // Example: font "2", text "AB" and both multipliers 1 give c = 12, width 12*2*1+12+7 = 43 and
    // height 20*1-7 = 13, sent as 51 by 16. A font like "12" passes the first-character check but
    // not this range, so it takes the default estimate.
    if (numero && f >= 1 && f <= 8) {
        const int c = kLarguraFonte[f - 1];
        largura = c * tamanho * MultiplicadorH + c + 7;
        altura = qint64(kAlturaFonte[f - 1]) * MultiplicadorV - 7;
    } else {
        largura = 12 * tamanho * MultiplicadorH + 6;
        altura = qint64(24) * MultiplicadorV + 2;
    }
    // The area starts 3 dots left of and 1 dot above the text, and is widened by 8 and heightened
    // by 3 so it overlaps the glyphs.
    const qint64 x = qint64(ConverterParaUnidade(etqDots, Horizontal)) - 3;
    const qint64 y = qint64(ConverterParaUnidade(etqDots, Vertical)) - 1;
    return comando + QStringLiteral("\nREVERSE %1,%2,%3,%4").arg(x).arg(y).arg(largura + 8).arg(altura + 3);
}

QString TRURoETQTspl::CodigoTipoBarras(int TipoBarras)
{
    // Maps the component's bar-code numbers to TSPL names; 2 and any number outside 0 to 9 give an
    // empty string.
    switch (TipoBarras) {
    case 0: return QStringLiteral("EAN13");
    case 1: return QStringLiteral("EAN8");
    case 3: return QStringLiteral("25");
    case 4: return QStringLiteral("128");
    case 5: return QStringLiteral("39");
    case 6: return QStringLiteral("93");
    case 7: return QStringLiteral("UPCA");
    case 8: return QStringLiteral("CODA");
    case 9: return QStringLiteral("MSI");
    default: return {};
    }
}

QString TRURoETQTspl::ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                                            int LarguraBarraLarga, int LarguraBarraFina, int Vertical,
                                            int Horizontal, const QString &Texto, int AlturaCodBarras,
                                            TRURoETQBarraExibeCodigo ExibeCodigo)
{
    // kv::largurasBarras builds the narrow and wide width fields from the two widths, given the
    // listed types and CODE128M.
    const QString larguras = kv::largurasBarras(TipoBarras, LarguraBarraFina, LarguraBarraLarga,
                                                u"CODE128;CODE128M;EAN128;CODE39;CODE39C;CODE39S;CODE93;CODE93EXT",
                                                QStringLiteral("CODE128M"));
    // Height is converted to dots. The human-readable flag is 1 only for becSIM, so becPadrao
    // prints no text.
    return QStringLiteral("BARCODE ") + PontoEmDots(Horizontal, Vertical) + QStringLiteral(",\"") + TipoBarras
           + QStringLiteral("\",") + QString::number(ConverterParaUnidade(etqDots, AlturaCodBarras)) + u','
           + (ExibeCodigo == becSIM ? u'1' : u'0') + u',' + rotacaoTspl(Orientacao) + u',' + larguras + u','
           + entreAspasTspl(Texto);
}

// ModeloQRCode is ignored. The mode is fixed at A and the rotation at 0, and the module size is
// sent without unit conversion.
QString TRURoETQTspl::ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                            int NivelCorrecao, int)
{
    // The field after the position is the error-correction level.
    return QStringLiteral("QRCODE ") + PontoEmDots(Horizontal, Vertical) + u',' + CodigoNivelCorrecao(NivelCorrecao)
           + u',' + QString::number(TamanhoModulo) + QStringLiteral(",A,0,") + entreAspasTspl(Texto);
}

QString TRURoETQTspl::ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura)
{
    return QStringLiteral("BAR ") + PontoEmDots(Horizontal, Vertical)
           + QStringLiteral(",%1,%2").arg(ConverterParaUnidade(etqDots, Largura)).arg(ConverterParaUnidade(etqDots, Altura));
}

QString TRURoETQTspl::ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura,
                                           int EspessuraVertical, int EspessuraHorizontal, int)
{
    // One thickness serves all sides: the larger of the two converted ones, at least 1 dot; the
    // corner radius is ignored. The far corner is the start plus the size through
    // kv::somaLimitada, so Horizontal 10 with Largura 200 ends at 210 before conversion.
    const int espessura = std::max(
        std::max(ConverterParaUnidade(etqDots, EspessuraHorizontal), ConverterParaUnidade(etqDots, EspessuraVertical)), 1);
    return QStringLiteral("BOX ") + PontoEmDots(Horizontal, Vertical) + u','
           + PontoEmDots(kv::somaLimitada(Horizontal, Largura), kv::somaLimitada(Vertical, Altura)) + u','
           + QString::number(espessura);
}

// The multiplier is ignored; PUTPCX prints a PCX stored by ComandoCarregarImagem.
QString TRURoETQTspl::ComandoImprimirImagem(int, int Vertical, int Horizontal, const QString &NomeImagem)
{
    return QStringLiteral("PUTPCX ") + PontoEmDots(Horizontal, Vertical) + u',' + nomeEntreAspasTspl(NomeImagem);
}

QString TRURoETQTspl::ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool, const QString &Formato)
{
    // An empty format means PCX. Otherwise the last three characters, upper-cased, are compared,
    // so "logo.pcx" and "pcx" both pass. The bytes must also pass kv::ehPcxMonocromatico.
    const QString formato = Formato.isEmpty() ? QStringLiteral("PCX") : Formato.right(3).toUpper();
    const QByteArray dados = kv::lerImagem(Imagem);
    if (formato != QStringLiteral("PCX") || !kv::ehPcxMonocromatico(dados))
        kv::RecusaETQ(QStringLiteral("Imagem não é PCX Monocromática"));
    // The shaped name is written back for the caller. KILL then removes any file of that name
    // before DOWNLOAD stores the byte count and the bytes.
    NomeImagem = kv::nomeImagemETQ(NomeImagem, 8);
    return QStringLiteral("KILL F,\"") + NomeImagem + QStringLiteral("\"\nDOWNLOAD F,\"") + NomeImagem
           + QStringLiteral("\",") + QString::number(dados.size()) + u',' + kv::bytesComoTexto(dados) + u'\n';
}

QString TRURoETQTspl::ComandoApagarImagem(const QString &NomeImagem)
{
    // A literal * is sent unshaped, so every file in memory F is removed; other names are shaped
    // as when they were loaded.
    if (NomeImagem == QStringLiteral("*"))
        return QStringLiteral("KILL F,\"*\"\n");
    return QStringLiteral("KILL F,") + nomeEntreAspasTspl(NomeImagem) + u'\n';
}
