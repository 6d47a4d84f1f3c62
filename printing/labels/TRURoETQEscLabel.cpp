/*
 * Adapts the ZPL II driver to ESC-Label. Detection, dimensions, DPI, speed and colour get
 * ESC-Label's own setting lines. Temperature and both RFID commands return empty texts, and PNG
 * pictures load directly. Every other command, and any picture whose file name does not end in
 * .PNG, goes to TRURoETQZplII.
 */
#include "printing/labels/TRURoETQEscLabel.h"

#include "platform/util/Imagem.h"
#include "platform/util/PaginasCodigo.h"

TRURoETQEscLabel::TRURoETQEscLabel(TRURoComponent *AOwner)
    : TRURoETQZplII(AOwner)
{
    ModeloStr = QStringLiteral("EscLabel");
    MaxCopias = 99999999;
}

QString TRURoETQEscLabel::ComandoDeteccaoEtiqueta()
{
    // mdeNone gives "N", mdeBlackMark "M", and mdeGap, the default, "W".
    const char16_t modo = DeteccaoEtiqueta == mdeNone ? u'N' : DeteccaoEtiqueta == mdeBlackMark ? u'M' : u'W';
    return QStringLiteral("^S(CLM,D,") + QChar(modo);
}

QString TRURoETQEscLabel::ComandoDimensoes()
{
    // The sizes go in the order the printer takes them: paper, label,
    // third, gap (the fourth, first, third and second sizes).
    static const struct {
        const char *comando;
        int indice;
    } ordem[] = {{"^S(CLS,P,", 3}, {"^S(CLS,L,", 0}, {"^S(CLS,C,", 2}, {"^S(CLS,G,", 1}};
    QStringList linhas;
    for (const auto &o : ordem) {
        const int tamanho = Dimensoes.Tamanhos[o.indice];
        // Sizes still -1 (unset) or 0 are left out, so with no sizes set the result is an empty
        // text.
        if (tamanho > 0)
            linhas << QLatin1StringView(o.comando) + QString::number(Dots(tamanho));
    }
    return linhas.join(QStringLiteral("\r\n"));
}

QString TRURoETQEscLabel::ComandoTemperatura()
{
    return {};
}

QString TRURoETQEscLabel::ComandoDPI()
{
    // dpi203 goes out as 200, and the same value is written to three settings.
    const QString d = DPI == dpi300 ? QStringLiteral("300") : DPI == dpi600 ? QStringLiteral("600") : QStringLiteral("200");
    return QStringLiteral("^S(CLR,R,") + d + QStringLiteral("\r\n^S(CLR,P,") + d + QStringLiteral("\r\n^S(CLR,Z,") + d;
}

QString TRURoETQEscLabel::ComandoVelocidade()
{
    // The range is checked before the unset test, so 15 is refused while 0 and the default -1 send
    // nothing.
    if (Velocidade > 14)
        kv::RecusaETQ(QStringLiteral("Velocidade deve ser de 1 a 14"));
    if (Velocidade < 1)
        return {};
    return QStringLiteral("^S(CMP,S,") + QString::number(Velocidade);
}

QString TRURoETQEscLabel::ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                                const QString &Formato)
{
    const QString nome = NomeArquivoImagem(NomeImagem, Formato);
    // Names not ending in .PNG are loaded by ZPL II's code with the caller's name left untouched.
    if (!nome.endsWith(QStringLiteral(".PNG")))
        return TRURoETQZplII::ComandoCarregarImagem(Imagem, NomeImagem, OpcaoImagem, Formato);
    NomeImagem = nome;
    const QByteArray dados = kv::lerImagem(Imagem);
    if (kv::profundidadePng(dados) < 0)
        kv::RecusaETQ(QStringLiteral("Imagem não é PNG"));
    // The name is deleted first, then downloaded with its byte count, followed by the raw bytes as
    // single-byte characters.
    return QStringLiteral("^IDR:") + nome + QStringLiteral("^FS~DYR:") + nome
           + QStringLiteral(",B,P,%1,0,").arg(dados.size()) + kv::bytesComoTexto(dados);
}

QString TRURoETQEscLabel::ComandoGravaRFIDHexaDecimal(const QString &)
{
    return {};
}

QString TRURoETQEscLabel::ComandoGravaRFIDASCII(const QString &)
{
    return {};
}

QString TRURoETQEscLabel::CodigoPaginaDeCodigo(TRURoETQPaginaCodigo PaginaCodigo)
{
    return PaginaCodigo == pce1250 ? QStringLiteral("31") : TRURoETQZplII::CodigoPaginaDeCodigo(PaginaCodigo);
}

QString TRURoETQEscLabel::ComandoCor()
{
    const auto cor = [](const TRURoETQCor &c) {
        // With the defaults, CorFrente gives 0,0,0,255 and CorFundo gives 255,255,255,0.
        return QStringLiteral("%1,%2,%3,%4").arg(c.R()).arg(c.G()).arg(c.B()).arg(c.Opacidade);
    };
    return QStringLiteral("^F(C") + cor(CorFrente) + QStringLiteral(",D,") + cor(CorFundo) + QStringLiteral(",D");
}
