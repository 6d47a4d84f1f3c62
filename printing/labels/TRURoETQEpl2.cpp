/*
 * Builds EPL2 command texts for TRURoETQEpl2: each method returns one command, or a few lines of
 * them, and range checks refuse through kv::RecusaETQ before any text is built. Positions go
 * through PontoEmDots and sizes through ConverterParaUnidade(etqDots, ...), so every coordinate
 * reaches the printer in dots whatever Unidade is. Field data is wrapped by entreAspasEpl2.
 * Picture names are cut to eight characters and upper-cased on loading, and the printing and
 * deleting commands rebuild the same short form from the name they are given.
 */
#include "printing/labels/TRURoETQEpl2.h"

#include "platform/util/Imagem.h"
#include "platform/util/PaginasCodigo.h"

#include <QIODevice>

#include <algorithm>

namespace {

QString rotacaoEpl2(TRURoETQOrientacao Orientacao)
{
    // Indexed by the enum's order: orNormal gives "0", or270 "3", or180 "2", or90 "1".
    static const char *const rotacoes[] = {"0", "3", "2", "1"};
    return QString::fromLatin1(rotacoes[Orientacao]);
}

QString multiplicadorEpl2(int valor)
{
    if (valor < 1 || valor > 24)
        kv::RecusaETQ(QStringLiteral("Multiplicador deve ser de 1 a 24"));
    return QString::number(valor);
}

// A text already opened by a double quote is taken as quoted by its caller.
QString entreAspasEpl2(const QString &texto)
{
    if (texto.startsWith(u'"'))
        return texto;
    QString t = texto;
    // Backslashes are doubled before quotes are escaped; in the other order the backslash put
    // before each quote would itself be doubled. Example: a"b\c becomes "a\"b\\c".
    t.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    t.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return u'"' + t + u'"';
}

QString nomeEntreAspasEpl2(const QString &nome)
{
    // Cut to eight characters as on loading, so a longer name given here still finds the picture
    // stored under its short form.
    return u'"' + kv::nomeImagemETQ(nome, 8) + u'"';
}

} // namespace

TRURoETQEpl2::TRURoETQEpl2(TRURoComponent *AOwner)
    : TRURoETQClass(AOwner)
{
    ModeloStr = QStringLiteral("EPL2");
    MaxCopias = 65535;
}

QString TRURoETQEpl2::ComandoInicioFormato()
{
    return QStringLiteral("R0,0");
}

QString TRURoETQEpl2::ComandoBackFeed()
{
    switch (BackFeed) {
    case bfOn: return QStringLiteral("JF");
    case bfOff: return QStringLiteral("JB");
    default: return {};
    }
}

QString TRURoETQEpl2::ComandoGuilhotina()
{
    return Guilhotina ? QStringLiteral("OC") : QStringLiteral("O");
}

QString TRURoETQEpl2::ComandoTemperatura()
{
    if (Temperatura < 0 || Temperatura > 15)
        kv::RecusaETQ(QStringLiteral("Temperatura deve ser de 0 a 15"));
    return QStringLiteral("D") + QString::number(Temperatura);
}

QString TRURoETQEpl2::ComandoPaginaDeCodigo()
{
    static const char *const tabelas[] = {"", "8,0,001", "8,1,001", "8,2,001", "8,3,001", "8,B,001", "8,A,001"};
    // tabelas follows the enum order, so pce437 picks the second entry and pce1252 the last;
    // pceNone sends nothing.
    return PaginaDeCodigo == pceNone ? QString() : QStringLiteral("I") + QLatin1StringView(tabelas[PaginaDeCodigo]);
}

QString TRURoETQEpl2::ComandoOrigem()
{
    // Only ogTop gives "ZT"; ogBottom and ogNone both give "ZB".
    return Origem == ogTop ? QStringLiteral("ZT") : QStringLiteral("ZB");
}

QString TRURoETQEpl2::ComandoVelocidade()
{
    // The default Velocidade of -1 sends no speed command at all; 0 to 6 go out as given.
    if (Velocidade < 0)
        return {};
    if (Velocidade > 6)
        kv::RecusaETQ(QStringLiteral("Velocidade deve ser de 0 a 6"));
    return QStringLiteral("S") + QString::number(Velocidade);
}

QString TRURoETQEpl2::ComandoLimparMemoria()
{
    return QStringLiteral("N");
}

QString TRURoETQEpl2::ComandoCopias(int Copias)
{
    // The base's result is dropped; the call is made only for the shared copy limit, here with
    // MaxCopias 65535.
    TRURoETQClass::ComandoCopias(Copias);
    return QStringLiteral("P") + QString::number(Copias);
}

QString TRURoETQEpl2::ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                           int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                           int, bool ImprimirReverso)
{
    QChar fonte = Fonte.isEmpty() ? u'3' : Fonte.at(0);
    if (fonte < u'0' || fonte > u'5')
        kv::RecusaETQ(QStringLiteral("Fonte deve ser de \"0\" a \"5\""));
    const QString h = multiplicadorEpl2(MultiplicadorH);
    const QString v = multiplicadorEpl2(MultiplicadorV);
    // Font 5 has capitals only; font 0 does not exist on the printer.
    const QString texto = fonte == u'5' ? Texto.toUpper() : Texto;
    // The swap comes after the capitals test, so font 0 keeps the text's case and prints with font
    // 3.
    if (fonte == u'0')
        fonte = u'3';
    // Example: orNormal, font "2", multipliers 1 and 2, not reversed, text abc gives
    // A<x>,<y>,0,2,1,2,N,"abc" with x and y in dots. SubFonte is not used by this language.
    return QStringLiteral("A") + PontoEmDots(Horizontal, Vertical) + u',' + rotacaoEpl2(Orientacao) + u',' + fonte + u','
           + h + u',' + v + u',' + (ImprimirReverso ? u'R' : u'N') + u',' + entreAspasEpl2(texto);
}

QString TRURoETQEpl2::CodigoTipoBarras(int TipoBarras)
{
    switch (TipoBarras) {
    case 0: return QStringLiteral("E30");
    case 1: return QStringLiteral("E80");
    case 3: return QStringLiteral("2");
    case 4: return QStringLiteral("1");
    case 5: return QStringLiteral("3");
    case 6: return QStringLiteral("9");
    case 7: return QStringLiteral("UA0");
    case 8: return QStringLiteral("K");
    case 9: return QStringLiteral("L");
    default: return {};
    }
}

QString TRURoETQEpl2::ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                                            int LarguraBarraLarga, int LarguraBarraFina, int Vertical,
                                            int Horizontal, const QString &Texto, int AlturaCodBarras,
                                            TRURoETQBarraExibeCodigo ExibeCodigo)
{
    const QString larguras = kv::largurasBarras(TipoBarras, LarguraBarraFina, LarguraBarraLarga,
                                                u"E80;E82;E85;E30;E32;E35;UA0;UA2;UA5;UE0;UE2;UE5;2G",
                                                QStringLiteral("2G"));
    // Only becSIM prints the readable line ("B"); becPadrao and becNAO both give "N". TipoBarras
    // is written unchanged, so it must already be an EPL2 code such as CodigoTipoBarras returns.
    return QStringLiteral("B") + PontoEmDots(Horizontal, Vertical) + u',' + rotacaoEpl2(Orientacao) + u',' + TipoBarras
           + u',' + larguras + u',' + QString::number(ConverterParaUnidade(etqDots, AlturaCodBarras)) + u','
           + (ExibeCodigo == becSIM ? u'B' : u'N') + u',' + entreAspasEpl2(Texto);
}

QString TRURoETQEpl2::ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                            int NivelCorrecao, int ModeloQRCode)
{
    return QStringLiteral("b") + PontoEmDots(Horizontal, Vertical) + QStringLiteral(",Q,m%1,s%2,e").arg(ModeloQRCode).arg(TamanhoModulo)
           + CodigoNivelCorrecao(NivelCorrecao) + QStringLiteral(",iA,") + entreAspasEpl2(Texto);
}

QString TRURoETQEpl2::ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura)
{
    return QStringLiteral("LO") + PontoEmDots(Horizontal, Vertical)
           + QStringLiteral(",%1,%2").arg(ConverterParaUnidade(etqDots, Largura)).arg(ConverterParaUnidade(etqDots, Altura));
}

QString TRURoETQEpl2::ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura,
                                           int EspessuraVertical, int EspessuraHorizontal, int)
{
    // One thickness only: the larger of the two, in dots and at least 1, so two zero thicknesses
    // still draw a one-dot frame.
    const int espessura = std::max(ConverterParaUnidade(etqDots, std::max(EspessuraHorizontal, EspessuraVertical)), 1);
    // The far corner is the start plus the size, summed with somaLimitada before conversion:
    // Horizontal 10 and Largura 50 give an x of 60 in Unidade. Canto is not used.
    return QStringLiteral("X") + PontoEmDots(Horizontal, Vertical) + u',' + QString::number(espessura) + u','
           + PontoEmDots(kv::somaLimitada(Horizontal, Largura), kv::somaLimitada(Vertical, Altura));
}

QString TRURoETQEpl2::ComandoImprimirImagem(int, int Vertical, int Horizontal, const QString &NomeImagem)
{
    return QStringLiteral("GG") + PontoEmDots(Horizontal, Vertical) + u',' + nomeEntreAspasEpl2(NomeImagem);
}

QString TRURoETQEpl2::ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool, const QString &Formato)
{
    // Only the last three characters count, so "logo.pcx" and "pcx" both mean PCX; an empty
    // Formato means PCX.
    const QString formato = Formato.isEmpty() ? QStringLiteral("PCX") : Formato.right(3).toUpper();
    const QByteArray dados = kv::lerImagem(Imagem);
    if (formato != QStringLiteral("PCX") || !kv::ehPcxMonocromatico(dados))
        kv::RecusaETQ(QStringLiteral("Imagem não é PCX Monocromática"));
    // The caller's NomeImagem is replaced by the eight-character upper-case name the picture is
    // stored under.
    NomeImagem = kv::nomeImagemETQ(NomeImagem, 8);
    const QString apaga = QStringLiteral("GK\"") + NomeImagem + QStringLiteral("\"\n");
    return apaga + apaga + QStringLiteral("GM\"") + NomeImagem + u'"' + QString::number(dados.size()) + u'\n'
           + kv::bytesComoTexto(dados);
}

QString TRURoETQEpl2::ComandoApagarImagem(const QString &NomeImagem)
{
    // "*" gets a single unquoted delete; the name cleanup would drop the asterisk, since it keeps
    // only letters and digits.
    if (NomeImagem == QStringLiteral("*"))
        return QStringLiteral("GK\"*\"\n");
    const QString apaga = QStringLiteral("GK") + nomeEntreAspasEpl2(NomeImagem) + u'\n';
    return apaga + apaga;
}
