#pragma once
// The portrait report of a number voiding: the issuer when a note is given,
// the voided range with its result, and a footer with the system and user.

#include "dfe/nfe/danfe/TfrmNFeDAInutRL.h"

class TfrmNFeDAInutRLRetrato : public TfrmNFeDAInutRL
{
public:
    TfrmNFeDAInutRLRetrato();

    static std::unique_ptr<TfrmNFeDAInutRL> Criar();

    void Preparar() override;
    // Margins and fonts, then the texts.
    void RLInutBeforePrint();
    void ConfigurarLayout();
    void PreencherDados();

    // The preview's caption.
    QString Caption = QStringLiteral("Inutilização - Retrato");

    kv::BandaRel *rlb_01_Titulo = nullptr;
    kv::BandaRel *rlb_02_Emitente = nullptr;
    kv::BandaRel *rlb_03_Inutilizacao = nullptr;
    kv::BandaRel *rlb_07_Rodape = nullptr;

private:
    void montarBandas();
};
