#pragma once
// The DANFE of an NF-e on an A4 sheet in landscape orientation. It prints
// what the portrait layout prints, with the blocks stretched across the
// wider page, and differs where the sheet asks for it: the receipt stub is
// a panel down the side of page 1 (the header boxes take its room on the
// pages after), the block headings are turned at the left of each box, the
// series prints without leading zeros, duplicates and payments go five to
// a row, and the item table has EAN, ICMS ST and percentage or net-value
// columns.

#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"

class TfrlDANFeRLPaisagem : public TfrlDANFeRLRetrato
{
public:
    TfrlDANFeRLPaisagem();
    ~TfrlDANFeRLPaisagem() override;

    void Preparar() override;

    // The stub and cutting panels, down the side of page 1.
    kv::BandaRel *pnlCanhoto = nullptr;
    // The width of the bands in pixels, beside the panels.
    double LarguraBandas() const { return m_larguraBanda; }

protected:
    QString textoSerie() const override;
    DesenhoCabecalho desenhoCabecalho() const override;
    QList<double> colunasImposto(bool tributos) const override;
    DesenhoDadosAdicionais desenhoDadosAdicionais() const override;
    void tituloDadosAdicionais(kv::BandaRel &b, double altura, bool cresceu) override;
    bool reciboEmRodape() const override { return false; }
    void aoPaginaSeguinte() override;
    void montarRecibo(bool rodape) override;
    void montarItens() override;
    // Duplicates and payments: five entries a row, fifteen at most, the
    // turned heading short while there are fewer than six.
    kv::BandaRel &bandaGrade(const QString &titulo, int entradas, const QString &nomeQuadro) override;
    QPointF celulaGrade(int i) const override;
    int maximoGrade(bool) const override { return 15; }
    const danferl::GeometriaDANFe &geometriaGrade() const override { return m_geoGrade; }

private:

    // The landscape's own design (998 px bands), and the same after the
    // column of the turned headings.
    danferl::GeometriaDANFe m_geoProprio;
    danferl::GeometriaDANFe m_geoGrade;
    double m_larguraBanda = 998;
    double m_larguraUtil = 1071;
    // Where the bands start on page 1: after the panels, or at the margin
    // when the stub goes to the right.
    double m_recuo = 73;
    bool m_alargado = false;
};
