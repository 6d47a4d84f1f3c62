#pragma once
// The label DANFE on 110 x 160 mm paper: issuer with the general data, key,
// protocol and barcode, recipient and additional information; no items. One
// note per run.

#include "dfe/nfe/danfe/TfrlDANFeRL.h"

class TfrlDANFeRLEtiqueta : public TfrlDANFeRL
{
public:
    TfrlDANFeRLEtiqueta();
    ~TfrlDANFeRLEtiqueta() override;

    void Preparar() override;
    void AjustarPaginas(std::vector<kv::PaginaRel> &paginas) override;
    void ConfigurarLayout();

    kv::BandaRel *rlb02_Emitente = nullptr;
    kv::BandaRel *rlb01_Chave = nullptr;
    kv::BandaRel *rlb04_Destinatario = nullptr;
    kv::BandaRel *RLBand1 = nullptr;
    kv::BandaRel *rlb05c_Lin_Itens = nullptr;

private:
    double m_largura = 374;
};
