#pragma once
// The sales tax rules per tax benefit: for each product, the tax group of
// every regime, state of origin, state of destination and benefit. One tab
// per regime the companies use; every posted row is written at once.

#include "fiscal/taxrules/TelaEditorRegras.h"

#include <memory>
#include <vector>

class TCriadorLookupGrid;

class TFormTribBenef : public kv::TelaEditorRegras
{
    Q_OBJECT
public:
    explicit TFormTribBenef(QWidget *parent = nullptr);
    ~TFormTribBenef() override;

    TQuery &QPro = QueryMestre;
    TDataSource &DsPro = DsMestre;
    TDBGrid *&DBGridPro = GradeMestre;
    TQuery &QTribBenef = QTribUF;
    TDataSource &DsTribBenef = DsTribUF;

    TPageControl *PageControlRegime;
    TTabSheet *TabLR;
    TTabSheet *TabLP;
    TTabSheet *TabSN;
    TDBGrid *&DBGridTribBenef_LR = DBGridTribUF;
    TDBGrid *DBGridTribBenef_LP;
    TDBGrid *DBGridTribBenef_SN;

    // The regime whose rows the grids show (1 to 3).
    int RegimeAtivo() const { return m_regime; }
    void PageControlRegimeChange(TObject *Sender);

protected:
    void MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras) override;
    bool PodeRepetir(const TDBGrid *grade) const override;

private:
    void mostraRegime(int regime);
    std::vector<std::unique_ptr<TCriadorLookupGrid>> m_lookups;
    int m_regime = 0;
};

// The one instance, null while none is open.
extern TFormTribBenef *FormTribBenef;
