#pragma once
// The standard DANFE of an NF-e on an A4 sheet in portrait orientation:
// receipt stub, issuer with the access key and its barcode, recipient,
// pick-up and delivery places, invoice, duplicates, payments, taxes,
// transport, the item table and the additional data, continued on further
// pages when they do not fit.

#include "dfe/nfe/danfe/PincelDANFe.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"

#include <QList>
#include <QPointF>
#include <QRectF>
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

protected:
    // Where the blocks land in the bands; the portrait draws them as
    // designed.
    danferl::GeometriaDANFe m_geo;
    // The same for the blocks that span the whole band (the header, the
    // notices and the additional data).
    danferl::GeometriaDANFe m_geoCabecalho;

    // "SÉRIE 001": the series padded to three digits.
    virtual QString textoSerie() const;
    // Where the header's boxes lie, in a design `largura` px wide spread
    // over the band: the centre and key boxes' left edges, the key's bar
    // code and the contingency one, the second row's captions.
    struct DesenhoCabecalho {
        double largura = danferl::rtLargura;
        double xCentro = 272, xChave = 429;
        QRectF barras{435, 4, 298, 40};
        QRectF barrasFS{435, 80, 298, 34};
        double xIEST = 250, xCNPJ = 496;
        QString rotuloCNPJ = QStringLiteral("CNPJ / CPF");
        // The portrait reads the logo's size, stacking and indents; a sheet
        // without them draws its logo and issuer texts in fixed places.
        bool ajustesLogo = true;
        QRectF logo{8, 16, 89, 81};
        double xNome = 0, larguraNome = 0;
        // The CEP after the district: " - CEP:" or " CEP:".
        QString antesCEP = QStringLiteral(" - CEP:");
        // The centre box's "DANFE", number and series sizes; in Courier the
        // number shrinks to `numeroCourier` and moves down `descidaCourier`.
        double tamanhoDANFE = 14, tamanhoNumero = 8, tamanhoSerie = 8;
        bool serieNegrito = true;
        double numeroCourier = 5, descidaCourier = 1;
    };
    virtual DesenhoCabecalho desenhoCabecalho() const { return {}; }
    // The additional-data block in the design of `geometria`: the boxes'
    // top and height, where the tax authority's box starts, the two memos,
    // and how far below a memo that grows with its text the frames end.
    struct DesenhoDadosAdicionais {
        const danferl::GeometriaDANFe *geometria = nullptr;
        double largura = danferl::rtLargura;
        double topo = 12, altura = 145;
        double xFisco = 470;
        QRectF memo{8, 34, 458, 120};
        QRectF memoFisco{475, 34, 261, 120};
        double folga = 10;
    };
    virtual DesenhoDadosAdicionais desenhoDadosAdicionais() const;
    // Its heading, above the boxes (or beside frames `altura` px high that
    // grew with the text when `cresceu`).
    virtual void tituloDadosAdicionais(kv::BandaRel &b, double altura, bool cresceu);
    // The first row of the tax block: the design x of each caption, with
    // or without the approximate-tax cell.
    virtual QList<double> colunasImposto(bool tributos) const;
    // The stub as a band of its own, at the top or at the foot of page 1.
    virtual bool reciboEmRodape() const;
    // Called when the header band starts a page after the first.
    virtual void aoPaginaSeguinte() {}
    // The cells of the item row that every A4 layout shares, for the
    // current item.
    void preencherItem(kv::BandaRel &b);
    // The item row's background for alternate shading (hidden until a row
    // asks for it) and its top line, `largura` design px wide.
    void fundoLinhaItem(danferl::rtPincel &r, double largura, double altura) const;
    // One cell of the item row: a memo that grows with its text, from the
    // top of its place.
    static kv::ElementoRel &celulaItem(danferl::rtPincel &r, double x, double topo, double w, double h,
                                       Qt::Alignment alinhamento, const QString &nome);
    // Quantity, unit value and total columns (left, width and the dividers
    // before the last two): as designed while the discount column shows,
    // else sharing the room up to where the discount column ended.
    struct ColunasValores {
        double xQtd, wQtd, divUnit, xUnit, wUnit, divTot, xTot, wTot;
    };
    ColunasValores colunasValores(const ColunasValores &desenho, double fimDesconto) const;

    virtual void montarRecibo(bool rodape);
    void montarEmitente();
    void montarDestinatario();
    void montarLocal(kv::BandaRel *&banda, const QString &titulo, bool entrega);
    void montarFatura();
    void montarDuplicatas();
    void montarPagamentos();
    // Duplicates and payments share one grid: its band (frame named
    // `nomeQuadro`, with column dividers), the place of entry i, how many
    // entries it takes and where its cells land.
    virtual kv::BandaRel &bandaGrade(const QString &titulo, int entradas, const QString &nomeQuadro);
    virtual QPointF celulaGrade(int i) const;
    virtual int maximoGrade(bool pagamentos) const;
    virtual const danferl::GeometriaDANFe &geometriaGrade() const;
    void montarImposto();
    void montarTransporte();
    void montarAvisos();
    virtual void montarItens();
    void montarContinuacao();
    void montarISSQN();
    void montarDadosAdicionais();
    void aplicarStatus();

    int m_pagina = 0;
    int m_item = 0;
    // Every item row has been laid out (the summary's turn has come).
    bool m_itensImpressos = false;
    int m_alturaLinhaItem = 12;
    bool m_descontoVisivel = true;
    QString m_continuacao;
};
