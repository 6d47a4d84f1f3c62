/*
 * Declares TRURoETQEscLabel on top of TRURoETQZplII. CodigoPaginaDeCodigo and ComandoCor override
 * hooks of the ZPL II driver rather than of TRURoETQClass; the other overrides replace base
 * operations.
 */
#pragma once
// The ESC-Label driver: ZPL II's commands with ESC-Label's settings, colour
// and picture loading.

#include "printing/labels/TRURoETQZplII.h"

class TRURoETQEscLabel : public TRURoETQZplII
{
public:
    explicit TRURoETQEscLabel(TRURoComponent *AOwner);

    QString ComandoDeteccaoEtiqueta() override;
    QString ComandoDimensoes() override;
    QString ComandoTemperatura() override;
    QString ComandoDPI() override;
    QString ComandoVelocidade() override;
    QString ComandoCarregarImagem(QIODevice &Imagem, QString &NomeImagem, bool OpcaoImagem,
                                  const QString &Formato) override;
    QString ComandoGravaRFIDHexaDecimal(const QString &Dados) override;
    QString ComandoGravaRFIDASCII(const QString &Dados) override;
    QString CodigoPaginaDeCodigo(TRURoETQPaginaCodigo PaginaCodigo) override;
    QString ComandoCor() override;
};
