#pragma once
// The base of the DANFE layouts on paper of unlimited height (the roll and
// the label): the sheet's width and longest page, one font family for
// every text, and pages that end under their last band.

#include "dfe/nfe/danfe/PincelDANFe.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"

class TfrlDANFeRLRolo : public TfrlDANFeRL
{
public:
    ~TfrlDANFeRLRolo() override;

    void AjustarPaginas(std::vector<kv::PaginaRel> &paginas) override;

protected:
    TfrlDANFeRLRolo(const QSizeF &papel, const QString &titulo, const QString &familia);

    // The design as drawn, in the layout's family.
    danferl::GeometriaDANFe m_geo;
};
