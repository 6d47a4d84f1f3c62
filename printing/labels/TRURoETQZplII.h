/*
 * Declares the ZPL II driver. It overrides the TRURoETQClass command methods and adds virtual
 * builders for the pieces of a ZPL field that the element methods assemble. A subclass can replace
 * one piece, such as color or position, without rewriting whole elements.
 */
#pragma once
// The ZPL II driver of the label printer component (the layouts' "Zebra").

#include "printing/labels/TRURoETQClass.h"

class TRURoETQZplII : public TRURoETQClass
{
public:
    // Sets ModeloStr to ZPLII and the copy limit to 999.
    explicit TRURoETQZplII(TRURoComponent *AOwner);

    QString ComandoInicioFormato() override;
    QString ComandoBackFeed() override;
    QString ComandoGuilhotina() override;
    QString ComandoUnidade() override;
    QString ComandoTemperatura() override;
    QString ComandoPaginaDeCodigo() override;
    QString ComandoDPI() override;
    QString ComandoOrigem() override;
    QString ComandoVelocidade() override;
    QString AjustarQuebrasDeLinha(const QString &Texto) override;
    QString ComandoLimparMemoria() override;
    QString ComandoCopias(int Copias) override;
    QString ComandoFimFormato() override;
    QString ComandoAvanco(int AvancoEtq) override;
    QString ComandoImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                                 int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                                 int SubFonte = 0, bool ImprimirReverso = false) override;
    QString CodigoTipoBarras(int TipoBarras) override;
    QString ComandoImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras, int LarguraBarraLarga,
                                  int LarguraBarraFina, int Vertical, int Horizontal, const QString &Texto,
                                  int AlturaCodBarras, TRURoETQBarraExibeCodigo ExibeCodigo = becPadrao) override;
    QString ComandoImprimirQRCode(int Vertical, int Horizontal, const QString &Texto, int TamanhoModulo,
                                  int NivelCorrecao, int ModeloQRCode) override;
    QString ComandoImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura) override;
    QString ComandoImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                                 int EspessuraHorizontal, int Canto = 0) override;
    QString ComandoImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal,
                                  const QString &NomeImagem) override;
    QString ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                  const QString &Formato) override;
    QString ComandoApagarImagem(const QString &NomeImagem) override;
    QString ComandoGravaRFIDHexaDecimal(const QString &Dados) override;
    QString ComandoGravaRFIDASCII(const QString &Dados) override;

    // The operations of ZPL II's own fields.
    virtual QString CodigoPaginaDeCodigo(TRURoETQPaginaCodigo PaginaCodigo);
    // The wide width is accepted but unused; only the narrow width and the height reach ^BY.
    virtual QString ComandoLarguraBarras(int LarguraBarraFina, int LarguraBarraLarga, int AlturaCodBarras);
    // Produces ^FO in dots; each coordinate must be 0 to 32000 in the caller's units.
    virtual QString ComandoPosicao(int Vertical, int Horizontal);
    virtual QString ComandoReverso(bool ImprimirReverso);
    // The vertical multiplier comes before the horizontal one, matching ^A's height-then-width
    // order.
    virtual QString ComandoFonte(const QString &Fonte, int MultiplicadorV, int MultiplicadorH,
                                 TRURoETQOrientacao Orientacao);
    // Empty in this class; every element builder calls it before its data.
    virtual QString ComandoCor();
    virtual QString ComandoSimbologia(const QString &TipoBarras, TRURoETQOrientacao Orientacao, int AlturaCodBarras,
                                      TRURoETQBarraExibeCodigo ExibeCodigo);
    // Height precedes width in the parameters, while ^GB writes width first; rounding is clamped
    // to 0 to 8.
    virtual QString ComandoRetangulo(int Altura, int Largura, int Espessura, int Arredondamento);
    // CRC-16/XMODEM of the text's bytes as four upper-case hexadecimal digits.
    virtual QString CalcularCRC16(const QString &Texto);

protected:
    // "R:" when the memory is cleared with every job, "E:" otherwise.
    QString Drive() const;
    // "^FD" + the text + "^FS", the characters ZPL reserves and those
    // outside 32 to 127 as "\" and two hexadecimal digits under "^FH\".
    static QString CampoTexto(const QString &Texto);
    // The name a picture is kept under on the printer ("LOGO.GRF").
    static QString NomeArquivoImagem(const QString &Nome, const QString &ExtensaoPadrao);
    // Converts a length in the component's unit to printer dots through ConverterParaUnidade.
    int Dots(int valor) const { return ConverterParaUnidade(etqDots, valor); }
};
