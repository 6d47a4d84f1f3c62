#pragma once
// The PPLA driver: settings records after STX, label records of fixed-width
// digit fields with coordinates in tenths of a millimetre (hundredths of an
// inch when the unit is inches), lines ending in CR.

#include "printing/labels/TRURoETQClass.h"

class TRURoETQPpla : public TRURoETQClass
{
public:
    explicit TRURoETQPpla(TRURoComponent *AOwner);

    // Whether the last text was reversed (the printer keeps the mode until
    // told otherwise, so it is sent only when it changes).
    bool ImprimirReverso = false;

    QString ComandoInicioFormato() override;
    QString ComandoGuilhotina() override;
    QString ComandoUnidade() override;
    QString ComandoTemperatura() override;
    QString ComandoPaginaDeCodigo() override;
    QString ComandoDPI() override;
    QString ComandoVelocidade() override;
    QString AjustarQuebrasDeLinha(const QString &Texto) override;
    QString ComandoLimparMemoria() override;
    QString ComandoCopias(int Copias) override;
    QString ComandoFimFormato() override;
    QString ComandoAvanco(int AvancoEtq) override;
    QString ComandoFinalizarEtiqueta(int Copias, int AvancoEtq) override;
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

private:
    // A position or height in the printer's units.
    qint64 UnidadePpla(int valor) const;
    QString Coordenadas(int Vertical, int Horizontal) const;
};
