/*
 * Declares TRURoETQEpl2 on top of TRURoETQClass. It overrides the setup commands (format start,
 * back feed, cutter, temperature, code page, origin, speed, memory clear, copies) and all of the
 * text, barcode, QR code, line, box and picture commands. Detection, dimensions, unit, DPI,
 * correction level, line breaks, format end, advance, the label's closing block and RFID come from
 * the base unchanged.
 */
#pragma once
// The EPL2 driver, which also serves PPLB printers: one command per line, a
// command letter followed by comma-separated fields, positions in dots.

#include "printing/labels/TRURoETQClass.h"

class TRURoETQEpl2 : public TRURoETQClass
{
public:
    // Sets ModeloStr to "EPL2" and the copy limit MaxCopias to 65535.
    explicit TRURoETQEpl2(TRURoComponent *AOwner);

    QString ComandoInicioFormato() override;
    QString ComandoBackFeed() override;
    QString ComandoGuilhotina() override;
    QString ComandoTemperatura() override;
    QString ComandoPaginaDeCodigo() override;
    QString ComandoOrigem() override;
    QString ComandoVelocidade() override;
    QString ComandoLimparMemoria() override;
    QString ComandoCopias(int Copias) override;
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
    // Accepts only monochrome PCX; NomeImagem comes back cut to eight upper-case characters.
    QString ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                  const QString &Formato) override;
    QString ComandoApagarImagem(const QString &NomeImagem) override;
};
