#pragma once
// What the printed forms of this layer need of the NF-e component and of its
// invoices. The component and the NF-e model live in the layers above: the
// component derives from ComponenteNFe and answers for its invoices through
// DocumentoNFe. Until it exists, the invoice operations of this class raise
// "TRURoNFe: not built yet".

#include "dfe/core/TRURoDFe.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TRURoDFeDANFeReport;

namespace kv {

// One observation of the additional information (obsCont, obsFisco).
struct ObservacaoNFe
{
    QString xCampo;
    QString xTexto;
};

// One referenced process (procRef) with the printed text of its origin.
struct ProcessoReferenciadoNFe
{
    QString nProc;
    QString origem;
};

// The fields of one NF-e that the printed forms read, named after their
// tags.
class DocumentoNFe
{
public:
    virtual ~DocumentoNFe() = default;

    virtual int ide_mod() const = 0;
    virtual QDateTime ide_dEmi() const = 0;
    virtual QString emit_CNPJCPF() const = 0;
    virtual QString emit_IE() const = 0;

    virtual QString infAdic_infCpl() const = 0;
    virtual QString infAdic_infAdFisco() const = 0;
    virtual QList<ObservacaoNFe> infAdic_obsCont() const = 0;
    virtual QList<ObservacaoNFe> infAdic_obsFisco() const = 0;
    virtual QList<ProcessoReferenciadoNFe> infAdic_procRef() const = 0;

    // The items (det), counted from 0.
    virtual int det_Count() const = 0;
    virtual QString det_prod_xProd(int i) const = 0;
    virtual QString det_prod_xPed(int i) const = 0;
    virtual QString det_prod_nItemPed(int i) const = 0;
    virtual QString det_infAdProd(int i) const = 0;
};

class ComponenteNFe : public TRURoDFe
{
public:
    explicit ComponenteNFe(TRURoComponent *AOwner = nullptr);
    ~ComponenteNFe() override;

    // The invoice list (NotasFiscais): its size and the NF-e at an index;
    // an index outside the list raises the list's index error.
    virtual int NotasFiscais_Count() const;
    virtual const DocumentoNFe &NotasFiscais_NFe(int Index) const;
    // EmissaoPathNFe of the NF-e file settings: folders by the invoice's
    // emission date instead of today.
    virtual bool EmissaoPathNFe() const;

    // The two-way link with the DANFE report; both sides keep it
    // consistent, and removing either component clears the other's link.
    TRURoDFeDANFeReport *DANFE() const { return m_danfe; }
    void SetDANFE(TRURoDFeDANFeReport *valor);

protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    TRURoDFeDANFeReport *m_danfe = nullptr;
};

} // namespace kv
