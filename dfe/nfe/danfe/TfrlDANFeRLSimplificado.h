#pragma once
// The simplified DANFE on a 90 mm roll: key and barcode, issuer, general
// data, recipient, items, totals, invoice and instalments, approximate taxes
// and additional information; with the component's Etiqueta the label
// variant without items, taxes, invoice or instalments. One note per run.

#include "dfe/nfe/danfe/TfrlDANFeRLRolo.h"

class TfrlDANFeRLSimplificado : public TfrlDANFeRLRolo
{
public:
    TfrlDANFeRLSimplificado();
    ~TfrlDANFeRLSimplificado() override;

    void Preparar() override;

    void ConfigurarLayout();
    void ConfigurarItens();
    void ConfigurarFatura();
    void ConfigurarDuplicatas();
    void PreencherDuplicatas();
    void ConfigurarTributos();

    kv::BandaRel *rlb01_Chave = nullptr;
    kv::BandaRel *rlb02_Emitente = nullptr;
    kv::BandaRel *rlb03_DadosGerais = nullptr;
    kv::BandaRel *rlb04_Destinatario = nullptr;
    kv::BandaRel *rlb05a_Cab_Itens = nullptr;
    // Both rows of an item: number, code and description, then CFOP, CST,
    // quantity, unit and values under the description's last line.
    kv::BandaRel *rlb05b_Desc_Itens = nullptr;
    kv::BandaRel *rlb06a_Totais = nullptr;
    kv::BandaRel *rlbFaturaReal = nullptr;
    kv::BandaRel *rlbFatura = nullptr;
    kv::BandaRel *rlb06b_Tributos = nullptr;
    kv::BandaRel *rlb06a_Totais_Etiqueta = nullptr;
    kv::BandaRel *RLBand1 = nullptr;
    kv::BandaRel *rlb05c_Lin_Itens = nullptr;

private:
    void montarBandas();
    void rlb05b_Desc_ItensBeforePrint(kv::BandaRel &b);

    int m_item = 0;
};
