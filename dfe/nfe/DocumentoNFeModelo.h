#pragma once
// The printed forms' view of one note's model. The NF-e layouts reach the
// whole model through Modelo() when the view they are given is this one.

#include "dfe/core/ComponenteNFe.h"

class TNFe;

namespace kv {

class DocumentoNFeModelo : public DocumentoNFe
{
public:
    explicit DocumentoNFeModelo(const TNFe &nfe) : m_nfe(nfe) {}

    const TNFe &Modelo() const { return m_nfe; }

    int ide_mod() const override;
    QDateTime ide_dEmi() const override;
    QString emit_CNPJCPF() const override;
    QString emit_IE() const override;
    QString infAdic_infCpl() const override;
    QString infAdic_infAdFisco() const override;
    QList<ObservacaoNFe> infAdic_obsCont() const override;
    QList<ObservacaoNFe> infAdic_obsFisco() const override;
    QList<ProcessoReferenciadoNFe> infAdic_procRef() const override;
    int det_Count() const override;
    QString det_prod_xProd(int i) const override;
    QString det_prod_xPed(int i) const override;
    QString det_prod_nItemPed(int i) const override;
    QString det_infAdProd(int i) const override;

private:
    const TNFe &m_nfe;
};

} // namespace kv
