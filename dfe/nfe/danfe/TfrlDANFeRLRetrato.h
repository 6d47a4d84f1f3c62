#pragma once
// The standard DANFE of an NF-e on an A4 sheet in portrait orientation:
// receipt stub, issuer with the access key and its barcode, recipient,
// pick-up and delivery places, invoice, duplicates, payments, taxes,
// transport, the item table and the additional data, continued on further
// pages when they do not fit.

#include "dfe/nfe/danfe/TfrlDANFeRL.h"

#include <QString>

class TfrlDANFeRLRetrato : public TfrlDANFeRL
{
public:
    TfrlDANFeRLRetrato();
    ~TfrlDANFeRLRetrato() override;

    void Preparar() override;

    // The bands, for the layout's own handlers and for whoever checks the
    // layout model.
    kv::BandaRel *rlbReciboHeader = nullptr;
    kv::BandaRel *rlbDivisaoRecibo = nullptr;
    kv::BandaRel *rlbEmitente = nullptr;
    kv::BandaRel *rlbDestinatario = nullptr;
    kv::BandaRel *rlbRetirada = nullptr;
    kv::BandaRel *rlbEntrega = nullptr;
    kv::BandaRel *rlbFaturaReal = nullptr;
    kv::BandaRel *rlbFatura = nullptr;
    kv::BandaRel *rlbPagamentoReal = nullptr;
    kv::BandaRel *rlbImposto = nullptr;
    kv::BandaRel *rlbTransp = nullptr;
    kv::BandaRel *rlbCanceladaDenegada = nullptr;
    kv::BandaRel *rlbAvisoContingencia = nullptr;
    kv::BandaRel *rlbCabecalhoItens = nullptr;
    kv::BandaRel *rlbItens = nullptr;
    kv::BandaRel *rlbContinuacaoInformacoesComplementares = nullptr;
    kv::BandaRel *rlbISSQN = nullptr;
    kv::BandaRel *rlbDadosAdicionais = nullptr;

    // The item row's height in pixels, and the three shared widths of the
    // quantity, unit value and total columns (pixels) when the discount
    // column is hidden (0 while it is shown).
    int AlturaLinhaItem() const { return m_alturaLinhaItem; }
    bool DescontoVisivel() const { return m_descontoVisivel; }

private:
    struct Impl;

    void montarRecibo(bool rodape);
    void montarEmitente();
    void montarDestinatario();
    void montarLocal(kv::BandaRel *&banda, const QString &titulo, bool entrega);
    void montarFatura();
    void montarDuplicatas();
    void montarPagamentos();
    void montarImposto();
    void montarTransporte();
    void montarAvisos();
    void montarItens();
    void montarContinuacao();
    void montarISSQN();
    void montarDadosAdicionais();
    void aplicarStatus();

    int m_pagina = 0;
    int m_item = 0;
    int m_alturaLinhaItem = 12;
    bool m_descontoVisivel = true;
    QString m_continuacao;
};
