#pragma once
// The label DANFE on 110 x 160 mm paper: issuer with the general data, key,
// protocol and barcode, recipient and additional information; no items. One
// note per run.

#include "dfe/nfe/danfe/TfrlDANFeRLRolo.h"

class TfrlDANFeRLEtiqueta : public TfrlDANFeRLRolo
{
public:
    TfrlDANFeRLEtiqueta();
    ~TfrlDANFeRLEtiqueta() override;

    void Preparar() override;
    void ConfigurarLayout();

    kv::BandaRel *rlb02_Emitente = nullptr;
    kv::BandaRel *rlb01_Chave = nullptr;
    kv::BandaRel *rlb04_Destinatario = nullptr;
    kv::BandaRel *RLBand1 = nullptr;
    kv::BandaRel *rlb05c_Lin_Itens = nullptr;
};
