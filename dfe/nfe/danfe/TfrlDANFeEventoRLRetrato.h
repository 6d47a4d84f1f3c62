#pragma once
// The portrait report of one NF-e event (correction letter, cancellation,
// the recipient's manifestations, EPEC, delivery receipt ...): the note's
// key and barcode, the event and its result, the issuer and recipient when
// the note is loaded, and the boxes each event type fills.

#include "dfe/nfe/danfe/TfrlDANFeEventoRL.h"

class TfrlDANFeEventoRLRetrato : public TfrlDANFeEventoRL
{
public:
    TfrlDANFeEventoRLRetrato();
    ~TfrlDANFeEventoRLRetrato() override;

    void Preparar() override;

    // Fonts, band visibility and the watermark's place, then the texts.
    void RLEventoBeforePrint();
    void ConfigurarLayout();
    void PreencherDados();

    kv::BandaRel *rlbCabecalho = nullptr;
    kv::BandaRel *rlbNFe = nullptr;
    kv::BandaRel *rlbEvento = nullptr;
    kv::BandaRel *rlbJustificativa = nullptr;
    kv::BandaRel *rlbEmitente = nullptr;
    kv::BandaRel *rlbDestinatario = nullptr;
    kv::BandaRel *rlbCondUso = nullptr;
    kv::BandaRel *rlbCorrecao = nullptr;
    kv::BandaRel *rlbUsuario = nullptr;

private:
    void montarBandas();
    QString codigoEvento() const;
};
