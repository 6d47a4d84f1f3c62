/*
 * Holds the base label driver and the helpers its subclasses share. It converts positions between
 * units through exact fractions with half-to-even rounding. It validates barcode widths and copy
 * counts, cleans fields and normalises line breaks. It builds a label's opening and closing blocks
 * from per-setting commands, leaving out the empty ones. Here those setting commands are empty and
 * the item commands refuse, so a model's driver supplies its language by providing its own
 * versions.
 */
#include "printing/labels/TRURoETQClass.h"

#include "platform/util/ERURoException.h"
#include "platform/util/Imagem.h"
#include "printing/labels/TRURoETQ.h"

#include <algorithm>
#include <limits>

// The low byte is red, the next green, the third blue. Example: 0x00FF0000 gives b = 255 with r
// and g 0.
void TRURoETQCor::SetCor(quint32 cor)
{
    m_cor = cor;
    m_r = quint8(cor & 0xFF);
    m_g = quint8((cor >> 8) & 0xFF);
    m_b = quint8((cor >> 16) & 0xFF);
}

namespace kv {

void RecusaETQ(const QString &mensagem)
{
    throw ERURoException(mensagem);
}

// Summed in 64 bits and clamped, so a margin added to a position near INT_MAX stays INT_MAX
// instead of wrapping.
int somaLimitada(int a, int b)
{
    return int(std::clamp<qint64>(qint64(a) + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Pads on the left to at least `digitos` digits; a longer number is not cut. Example: zeros(42, 5)
// is "00042".
QString zeros(qint64 valor, int digitos)
{
    return QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0'));
}

// Keeps only ASCII letters and digits, cuts to `tamanho` and upper-cases. Example: "logo-1.pcx"
// with 8 gives "LOGO1PCX".
QString nomeImagemETQ(const QString &nome, int tamanho)
{
    QString r;
    for (const QChar c : nome) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            r.append(c);
    }
    return r.left(tamanho).toUpper();
}

// An exact, case-sensitive match against each separated item.
bool umDe(const QString &valor, QStringView lista, QChar separador)
{
    for (const QStringView item : lista.tokenize(separador))
        if (item == valor)
            return true;
    return false;
}

// The type-specific range is checked before the general ones. Types listed in tiposLargos need a
// thin bar of 2 to 4, or 3 to 4 for tipoMaisLargo; others take 1 to 10. Example: a wide type with
// thin 2 and wide 5 returns "2,5", while thin 2 for tipoMaisLargo is refused.
QString largurasBarras(const QString &TipoBarras, int LarguraBarraFina, int LarguraBarraLarga,
                       QStringView tiposLargos, const QString &tipoMaisLargo)
{
    int minimo = 1;
    int maximo = 10;
    if (umDe(TipoBarras, tiposLargos, u';')) {
        minimo = TipoBarras == tipoMaisLargo ? 3 : 2;
        maximo = 4;
    }
    if (LarguraBarraFina < minimo || LarguraBarraFina > maximo)
        RecusaETQ(QStringLiteral("Barra Fina para o Cod.Barras %1 deve ser de %2 a %3").arg(TipoBarras, QString::number(minimo), QString::number(maximo)));
    if (LarguraBarraFina < 1 || LarguraBarraFina > 10)
        RecusaETQ(QStringLiteral("Barra Fina deve ser de 1 a 10"));
    if (LarguraBarraLarga < 2 || LarguraBarraLarga > 30)
        RecusaETQ(QStringLiteral("Barra Larga deve ser de 2 a 30"));
    if (LarguraBarraLarga < LarguraBarraFina)
        RecusaETQ(QStringLiteral("Barra Fina deve ser inferior ou Igual a Barra Larga"));
    return QStringLiteral("%1,%2").arg(LarguraBarraFina).arg(LarguraBarraLarga);
}

} // namespace kv

namespace {

// a / b rounded to the nearest whole number, halves to the even neighbour,
// kept inside the 32-bit range.
int divideMeioParaPar(qint64 a, qint64 b)
{
    // b must be positive; every caller here passes a positive denominator. The remainder is moved
    // into 0..b-1 so q becomes the floor. Examples: 5/2 gives 2, 7/2 gives 4, -5/2 gives -2.
    qint64 q = a / b;
    qint64 r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1)))
        ++q;
    if (q > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (q < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(q);
}

} // namespace

// RecusaETQ throws, so a driver only exists with a TRURoETQ owner.
TRURoETQClass::TRURoETQClass(TRURoComponent *AOwner)
    : m_owner(dynamic_cast<TRURoETQ *>(AOwner))
{
    if (!m_owner)
        kv::RecusaETQ(QStringLiteral("Essa Classe deve ser instanciada por TRURoETQ"));
}

TRURoETQClass::~TRURoETQClass() = default;

// Any DPI value other than 300 and 600 counts as 203.
int TRURoETQClass::DotsPorPolegada() const
{
    switch (DPI) {
    case dpi300: return 300;
    case dpi600: return 600;
    default: return 203;
    }
}

QString TRURoETQClass::PontoEmDots(int Horizontal, int Vertical) const
{
    return QStringLiteral("%1,%2").arg(ConverterParaUnidade(etqDots, Horizontal)).arg(ConverterParaUnidade(etqDots, Vertical));
}

// Example: the driver in millimetres, converting 10 to dots at 203 dpi. num = 10 * 203 = 2030 and
// den = 254, so 20300 / 254 = 79.92, which rounds to 80.
int TRURoETQClass::ConverterParaUnidade(TRURoETQUnidade AUnidade, int AValor) const
{
    if (AUnidade == Unidade)
        return AValor;
    // Every conversion is the value times a fraction: an inch is 25.4 mm,
    // so the fractions are exact in tenths of a millimetre (254 to the inch).
    const qint64 dpi = DotsPorPolegada();
    qint64 num = 1;
    qint64 den = 1;
    // Into tenths of a millimetre first, then into the target.
    switch (Unidade) {
    case etqMilimetros: num = 10; break;
    case etqPolegadas: num = 254; break;
    case etqDots: num = 254; den = dpi; break;
    case etqDecimoDeMilimetros: break;
    }
    switch (AUnidade) {
    case etqMilimetros: den *= 10; break;
    case etqPolegadas: den *= 254; break;
    case etqDots: num *= dpi; den *= 254; break;
    case etqDecimoDeMilimetros: break;
    }
    return divideMeioParaPar(qint64(AValor) * num, den);
}

// Empty in this base class. The opening and closing builders drop empty parts, so a model without
// such a setting adds nothing for it.
QString TRURoETQClass::ComandoInicioFormato() { return {}; }
QString TRURoETQClass::ComandoBackFeed() { return {}; }
QString TRURoETQClass::ComandoDeteccaoEtiqueta() { return {}; }
QString TRURoETQClass::ComandoGuilhotina() { return {}; }
QString TRURoETQClass::ComandoDimensoes() { return {}; }
QString TRURoETQClass::ComandoUnidade() { return {}; }
QString TRURoETQClass::ComandoTemperatura() { return {}; }
QString TRURoETQClass::ComandoPaginaDeCodigo() { return {}; }
QString TRURoETQClass::ComandoDPI() { return {}; }
QString TRURoETQClass::ComandoOrigem() { return {}; }
QString TRURoETQClass::ComandoVelocidade() { return {}; }
QString TRURoETQClass::ComandoLimparMemoria() { return {}; }
QString TRURoETQClass::ComandoFimFormato() { return {}; }
QString TRURoETQClass::ComandoAvanco(int) { return {}; }

// 1 gives "M", 2 "Q", 3 "H"; 0 and every other value give "L".
QString TRURoETQClass::CodigoNivelCorrecao(int NivelCorrecao)
{
    switch (NivelCorrecao) {
    case 1: return QStringLiteral("M");
    case 2: return QStringLiteral("Q");
    case 3: return QStringLiteral("H");
    default: return QStringLiteral("L");
    }
}

// A text made only of spaces and control characters, the empty one included, comes back unchanged.
// CR LF is folded first so it does not become two breaks. Example: "a\r\nb\rc" with a CR LF break
// gives "a\r\nb\r\nc".
QString TRURoETQClass::AjustarQuebras(const QString &Texto, const QString &quebra)
{
    const bool soBrancos = std::all_of(Texto.cbegin(), Texto.cend(), [](QChar c) { return c.unicode() <= ' '; });
    if (soBrancos)
        return Texto;
    QString r = Texto;
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(u'\r', u'\n');
    if (quebra != QStringLiteral("\n"))
        r.replace(QStringLiteral("\n"), quebra);
    return r;
}

// Codes below 0x20 and DEL become spaces, so a field value cannot break its command across the
// job's lines.
QString TRURoETQClass::LimparCampo(const QString &Texto)
{
    QString r = Texto;
    for (QChar &c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return r;
}

QString TRURoETQClass::AjustarQuebrasDeLinha(const QString &Texto)
{
    return AjustarQuebras(Texto, QStringLiteral("\n"));
}

// Only checks the range and refuses outside 1 to MaxCopias; the base class emits no copies
// command.
QString TRURoETQClass::ComandoCopias(int Copias)
{
    if (Copias < 1 || Copias > MaxCopias)
        kv::RecusaETQ(QStringLiteral("NumCopias deve ser de 1 a %1").arg(MaxCopias));
    return {};
}

// Memory clearing is included only when LimparMemoria is set, and the code page only when one is
// chosen. The remaining parts keep this order, joined by CR LF.
QString TRURoETQClass::ComandoIniciarEtiqueta()
{
    QStringList partes;
    const auto poe = [&](const QString &comando) {
        if (!comando.isEmpty())
            partes << comando;
    };
    poe(ComandoBackFeed());
    poe(ComandoInicioFormato());
    poe(ComandoDeteccaoEtiqueta());
    poe(ComandoGuilhotina());
    poe(ComandoDimensoes());
    poe(ComandoUnidade());
    if (LimparMemoria)
        poe(ComandoLimparMemoria());
    poe(ComandoTemperatura());
    poe(ComandoDPI());
    poe(ComandoOrigem());
    poe(ComandoVelocidade());
    if (PaginaDeCodigo != pceNone)
        poe(ComandoPaginaDeCodigo());
    return partes.join(QStringLiteral("\r\n"));
}

// A count of 0 or less means 1 copy, and an advance of 0 or less means the driver's Avanco. A
// count above MaxCopias is still refused by ComandoCopias.
QString TRURoETQClass::ComandoFinalizarEtiqueta(int Copias, int AvancoEtq)
{
    if (Copias <= 0)
        Copias = 1;
    if (AvancoEtq <= 0)
        AvancoEtq = Avanco;
    QStringList partes;
    const auto poe = [&](const QString &comando) {
        if (!comando.isEmpty())
            partes << comando;
    };
    poe(ComandoCopias(Copias));
    poe(ComandoFimFormato());
    poe(ComandoAvanco(AvancoEtq));
    return partes.join(QStringLiteral("\r\n"));
}

// RecusaETQ always throws, so the stubs below end with an exception rather than returning a value.
void TRURoETQClass::ErroNaoImplementado(const char *Metodo) const
{
    kv::RecusaETQ(QStringLiteral("Metodo: ") + QLatin1StringView(Metodo) + QStringLiteral(" não implementada em: ")
                  + ModeloStr);
}

QString TRURoETQClass::ComandoImprimirTexto(TRURoETQOrientacao, const QString &, int, int, int, int, const QString &,
                                            int, bool)
{
    ErroNaoImplementado("ComandoImprimirTexto");
}

QString TRURoETQClass::CodigoTipoBarras(int TipoBarras)
{
    return QString::number(TipoBarras);
}

QString TRURoETQClass::ComandoImprimirBarras(TRURoETQOrientacao, const QString &, int, int, int, int, const QString &,
                                             int, TRURoETQBarraExibeCodigo)
{
    ErroNaoImplementado("ComandoImprimirBarras");
}

QString TRURoETQClass::ComandoImprimirQRCode(int, int, const QString &, int, int, int)
{
    ErroNaoImplementado("ComandoImprimirQRCode");
}

QString TRURoETQClass::ComandoImprimirLinha(int, int, int, int)
{
    ErroNaoImplementado("ComandoImprimirLinha");
}

QString TRURoETQClass::ComandoImprimirCaixa(int, int, int, int, int, int, int)
{
    ErroNaoImplementado("ComandoImprimirCaixa");
}

QString TRURoETQClass::ComandoImprimirImagem(int, int, int, const QString &)
{
    ErroNaoImplementado("ComandoImprimirImagem");
}

QString TRURoETQClass::ComandoCarregarImagem(QIODevice &, QString &, bool, const QString &)
{
    ErroNaoImplementado("ComandoCarregarImagem");
}

QString TRURoETQClass::ComandoApagarImagem(const QString &)
{
    ErroNaoImplementado("ComandoApagarImagem");
}

QString TRURoETQClass::ComandoGravaRFIDHexaDecimal(const QString &)
{
    ErroNaoImplementado("ComandoGravaRFIDHexaDecimal");
}

QString TRURoETQClass::ComandoGravaRFIDASCII(const QString &)
{
    ErroNaoImplementado("ComandoGravaRFIDASCII");
}

// Only "PCX", "PNG" and "BMP", written exactly so, are checked; any other format name passes
// without a check.
void TRURoETQClass::VerificarFormatoImagem(const QByteArray &Imagem, const QString &Formato) const
{
    if (Formato == QStringLiteral("PCX") && !kv::ehPcxMonocromatico(Imagem))
        kv::RecusaETQ(QStringLiteral("Imagem não é PCX Monocromática"));
    if (Formato == QStringLiteral("PNG") && kv::profundidadePng(Imagem) != 1)
        kv::RecusaETQ(QStringLiteral("Imagem não é PNG Monocromático"));
    if (Formato == QStringLiteral("BMP") && !kv::ehBmpMonocromatico(Imagem))
        kv::RecusaETQ(QStringLiteral("Imagem não é BMP Monocromática"));
}
