#pragma once
// The driver base of the label printer component: the operations every
// printer language answers, the parts all languages share (unit conversion,
// the opening and closing blocks of a label, the copy limit, the picture
// checks), and the settings the component forwards to its driver.
//
// Commands are texts of single bytes (characters U+0000 to U+00FF, see
// kv::bytesComoTexto): texts reach a driver already in the code page of the
// job, and the job goes to the printer byte for byte.

#include <QString>

#include <array>

class QIODevice;
class TRURoComponent;
class TRURoETQ;

enum TRURoETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2, etqEscLabel, etqTSPL };
enum TRURoETQUnidade { etqMilimetros, etqPolegadas, etqDots, etqDecimoDeMilimetros };
enum TRURoETQDPI { dpi203, dpi300, dpi600 };
enum TRURoETQOrientacao { orNormal, or270, or180, or90 };
enum TRURoETQBarraExibeCodigo { becPadrao, becSIM, becNAO };
enum TRURoETQBackFeed { bfNone, bfOn, bfOff };
enum TRURoETQOrigem { ogNone, ogTop, ogBottom };
enum TRURoETQPaginaCodigo { pceNone, pce437, pce850, pce852, pce860, pce1250, pce1252 };
enum TRURoETQDeteccaoEtiqueta { mdeNone, mdeGap, mdeBlackMark };

// A colour as the class library keeps it (red in bits 0-7, green 8-15, blue
// 16-23), its three bytes kept in step, and an opacity.
class TRURoETQCor
{
public:
    TRURoETQCor(quint32 cor = 0, quint8 opacidade = 0) : Opacidade(opacidade) { SetCor(cor); }

    quint32 Cor() const { return m_cor; }
    void SetCor(quint32 cor);
    quint8 R() const { return m_r; }
    quint8 G() const { return m_g; }
    quint8 B() const { return m_b; }

    quint8 Opacidade = 0;

private:
    quint32 m_cor = 0;
    quint8 m_r = 0;
    quint8 m_g = 0;
    quint8 m_b = 0;
};

// Four label sizes, -1 while not set.
struct TRURoETQDimensoes {
    std::array<int, 4> Tamanhos{-1, -1, -1, -1};
};

class TRURoETQClass
{
public:
    // Raises "Essa Classe deve ser instanciada por TRURoETQ" when the owner
    // is not a label printer component.
    explicit TRURoETQClass(TRURoComponent *AOwner);
    virtual ~TRURoETQClass();
    TRURoETQClass(const TRURoETQClass &) = delete;
    TRURoETQClass &operator=(const TRURoETQClass &) = delete;

    TRURoETQ *Owner() const { return m_owner; }

    bool LimparMemoria = true;
    TRURoETQOrigem Origem = ogNone;
    TRURoETQDeteccaoEtiqueta DeteccaoEtiqueta = mdeGap;
    TRURoETQBackFeed BackFeed = bfNone;
    bool Guilhotina = false;
    TRURoETQPaginaCodigo PaginaDeCodigo = pceNone;
    TRURoETQUnidade Unidade = etqDecimoDeMilimetros;
    int Temperatura = 10;
    int Velocidade = -1;
    TRURoETQDPI DPI = dpi203;
    int Avanco = 0;
    TRURoETQCor CorFrente{0, 255};
    TRURoETQCor CorFundo{0xFFFFFF, 0};
    TRURoETQDimensoes Dimensoes;
    QString ModeloStr = QStringLiteral("Não Definida");
    int MaxCopias = 999;

    // A value in Unidade converted to another unit, rounded to the nearest
    // whole number (halves to the even neighbour).
    virtual int ConverterParaUnidade(TRURoETQUnidade AUnidade, int AValor) const;
    virtual QString ComandoInicioFormato();
    virtual QString ComandoBackFeed();
    virtual QString ComandoDeteccaoEtiqueta();
    virtual QString ComandoGuilhotina();
    virtual QString ComandoDimensoes();
    virtual QString ComandoUnidade();
    virtual QString ComandoTemperatura();
    virtual QString ComandoPaginaDeCodigo();
    virtual QString ComandoDPI();
    virtual QString ComandoOrigem();
    virtual QString ComandoVelocidade();
    virtual QString CodigoNivelCorrecao(int NivelCorrecao);
    virtual QString AjustarQuebrasDeLinha(const QString &Texto);
    // A field's data (a text or a barcode) with every control character
    // (below a blank, and DEL) made a blank: a line break or a language's
    // command prefix in a product name never becomes a command of its own,
    // whatever the language.
    static QString LimparCampo(const QString &Texto);
    virtual QString ComandoLimparMemoria();
    virtual QString ComandoCopias(int Copias);
    virtual QString ComandoFimFormato();
    virtual QString ComandoAvanco(int AvancoEtq);
    virtual QString ComandoIniciarEtiqueta();
    virtual QString ComandoFinalizarEtiqueta(int Copias, int AvancoEtq);
    virtual QString ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                         int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                         int SubFonte = 0, bool ImprimirReverso = false);
    virtual QString CodigoTipoBarras(int TipoBarras);
    virtual QString ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras,
                                          int LarguraBarraLarga, int LarguraBarraFina, int Vertical, int Horizontal,
                                          const QString &Texto, int AlturaCodBarras,
                                          TRURoETQBarraExibeCodigo ExibeCodigo = becPadrao);
    virtual QString ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                          int NivelCorrecao, int ModeloQRCode);
    virtual QString ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura);
    virtual QString ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura,
                                         int EspessuraVertical, int EspessuraHorizontal, int Canto = 0);
    virtual QString ComandoImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal,
                                          const QString &NomeImagem);
    // The stream is read from its start; NomeImagem comes back as the name
    // the printer keeps the picture under.
    virtual QString ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                          const QString &Formato);
    virtual QString ComandoApagarImagem(const QString &NomeImagem);
    virtual QString ComandoGravaRFIDHexaDecimal(const QString &Dados);
    virtual QString ComandoGravaRFIDASCII(const QString &Dados);

protected:
    // Raises "Metodo: <name> não implementada em: <ModeloStr>".
    [[noreturn]] void ErroNaoImplementado(const char *Metodo) const;
    // Every line break (CR LF, CR or LF) becomes `quebra`; a text of blanks
    // and control characters only is left as it is.
    static QString AjustarQuebras(const QString &Texto, const QString &quebra);
    // The picture checks of Formato ("PCX", "PNG", "BMP"; any other passes).
    void VerificarFormatoImagem(const QByteArray &Imagem, const QString &Formato) const;
    int DotsPorPolegada() const;
    // The horizontal and the vertical position in dots, "x,y".
    QString PontoEmDots(int Horizontal, int Vertical) const;

private:
    TRURoETQ *m_owner = nullptr;
};

namespace kv {

// Raises the driver's refusal (an ERURoException): every range check of the
// drivers goes through here.
[[noreturn]] void RecusaETQ(const QString &mensagem);
// a + b kept inside the 32-bit range (positions plus sizes or margins).
int somaLimitada(int a, int b);
// The number as `digitos` digits with leading zeros.
QString zeros(qint64 valor, int digitos);
// The letters A-Z, a-z and digits of the name, cut to `tamanho`, upper-cased.
QString nomeImagemETQ(const QString &nome, int tamanho);
// True when `valor` is one of the entries of a ";"- or ","-separated list.
bool umDe(const QString &valor, QStringView lista, QChar separador);
// The narrow bar of a barcode type: 2 to 4 for the types of `tiposLargos`
// (3 to 4 for `tipoMaisLargo`), 1 to 10 for any other; then both widths
// (narrow 1 to 10, wide 2 to 30, the narrow no wider than the wide), as
// "narrow,wide".
QString largurasBarras(const QString &TipoBarras, int LarguraBarraFina, int LarguraBarraLarga,
                       QStringView tiposLargos, const QString &tipoMaisLargo);

} // namespace kv
