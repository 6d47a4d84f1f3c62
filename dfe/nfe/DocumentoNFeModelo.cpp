/*
 * Adapts a TNFe to the DocumentoNFe interface that the printed forms read, by returning fields
 * straight from the model on each call. It holds only a reference, so the TNFe must outlive this
 * view. The list accessors build a new QList on every call, converting each collection item into
 * the small ObservacaoNFe or ProcessoReferenciadoNFe pair.
 */
#include "dfe/nfe/DocumentoNFeModelo.h"

#include "dfe/nfe/DescricoesNFe.h"
#include "dfe/nfe/TNFe.h"

namespace kv {

int DocumentoNFeModelo::ide_mod() const { return m_nfe.ide.mod; }
// The interface's dEmi is served from dhEmi, the emission date with time.
QDateTime DocumentoNFeModelo::ide_dEmi() const { return m_nfe.ide.dhEmi; }
QString DocumentoNFeModelo::emit_CNPJCPF() const { return m_nfe.emit_.CNPJCPF; }
QString DocumentoNFeModelo::emit_IE() const { return m_nfe.emit_.IE; }
QString DocumentoNFeModelo::infAdic_infCpl() const { return m_nfe.infAdic.infCpl; }
QString DocumentoNFeModelo::infAdic_infAdFisco() const { return m_nfe.infAdic.infAdFisco; }

QList<ObservacaoNFe> DocumentoNFeModelo::infAdic_obsCont() const
{
    QList<ObservacaoNFe> r;
    for (const TobsContCollectionItem &o : m_nfe.infAdic.obsCont)
        r.append({o.xCampo, o.xTexto});
    return r;
}

QList<ObservacaoNFe> DocumentoNFeModelo::infAdic_obsFisco() const
{
    QList<ObservacaoNFe> r;
    for (const TobsFiscoCollectionItem &o : m_nfe.infAdic.obsFisco)
        r.append({o.xCampo, o.xTexto});
    return r;
}

QList<ProcessoReferenciadoNFe> DocumentoNFeModelo::infAdic_procRef() const
{
    QList<ProcessoReferenciadoNFe> r;
    for (const TprocRefCollectionItem &p : m_nfe.infAdic.procRef)
        r.append({p.nProc, IndicadorProcessoToDescricao(p.indProc)});
    return r;
}

int DocumentoNFeModelo::det_Count() const { return m_nfe.det.Count(); }
// No range check is made here, so i must lie from 0 to det_Count() - 1. The same holds for the
// other det_ accessors.
QString DocumentoNFeModelo::det_prod_xProd(int i) const { return m_nfe.det[i]->prod.xProd; }
QString DocumentoNFeModelo::det_prod_xPed(int i) const { return m_nfe.det[i]->prod.xPed; }
QString DocumentoNFeModelo::det_prod_nItemPed(int i) const { return m_nfe.det[i]->prod.nItemPed; }
QString DocumentoNFeModelo::det_infAdProd(int i) const { return m_nfe.det[i]->infAdProd; }

} // namespace kv
