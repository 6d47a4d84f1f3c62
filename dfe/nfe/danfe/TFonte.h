#pragma once
// The fonts of the DANFE layouts.

#include "platform/util/TRURoComponent.h"

enum TNomeFonte { nfTimesNewRoman, nfCourierNew, nfArial };

class TFonte : public TRURoComponent
{
public:
    explicit TFonte(TRURoComponent *AOwner = nullptr);

    TNomeFonte Nome = nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    // 0 or less: the layouts use 7.
    int TamanhoFonteEndereco = 0;
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;

    // "Times New Roman", "Courier New" or "Arial".
    QString Familia() const;
};
