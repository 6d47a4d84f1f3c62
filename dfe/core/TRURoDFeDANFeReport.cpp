/*
 * Implements the base DANFE layout: it keeps a two-way link to the NF-e component and gives every
 * print operation a default that raises "not implemented", for the layouts to override. It also
 * builds the texts of the item grid and the additional-information box from a DocumentoNFe and the
 * printing options. Those texts share two separators: the line-break marker from the NF-e
 * component's web-service settings (or "|"), and the break text that QuebraLinhaEmDetalhamentos
 * selects. Amounts go through drValor and the decimal masks of TRURoDFeReport. SubPastaPDF and
 * ImprimirDANFECancelado build on the same link and the same print operations.
 */
#include "dfe/core/TRURoDFeDANFeReport.h"

#include "dfe/core/ComponenteNFe.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/NomeClasse.h"
#include "dfe/core/TConfiguracoes.h"
#include "platform/db/Decimal.h"

#include <QDateTime>

namespace {

// Joins the commercial and taxable lines inside a grid cell, and is the break text while
// QuebraLinhaEmDetalhamentos is on.
const QString drCrLf = QStringLiteral("\r\n");

// Uses the ",0.00" mask: two decimals with thousands grouping.
QString drValor(kv::DecimalFixo v)
{
    // Four decimals exactly, so the amount reaches the format unchanged.
    return kv::formatarMascaraBR(kv::Decimal::fromString(v.paraTexto(kv::DecimalFixo::Casas)), QStringLiteral(",0.00"));
}

// The observations as "field: text", each followed by the marker, then a blank.
QString drObservacoes(const QList<kv::ObservacaoNFe> &obs, const QString &marcador)
{
    // With marker "|", observations (A, x) and (B, y) give "A: x|B: y| ". An empty list would give
    // just the marker and a blank, so the callers return early on empty.
    QStringList partes;
    for (const kv::ObservacaoNFe &o : obs)
        partes.append(o.xCampo + QStringLiteral(": ") + o.xTexto);
    return partes.join(marcador) + marcador + QLatin1Char(' ');
}

} // namespace

TRURoDFeDANFeReport::TRURoDFeDANFeReport(TRURoComponent *AOwner)
    : TRURoDFeReport(AOwner)
{
}

TRURoDFeDANFeReport::~TRURoDFeDANFeReport()
{
    // Unlinks so the NF-e component keeps no pointer to this report after it is destroyed.
    SetRURoNFe(nullptr);
}

void TRURoDFeDANFeReport::SetRURoNFe(TRURoComponent *valor)
{
    // Setting the current value again is a no-op, so the two components do not call each other
    // repeatedly.
    if (valor == m_nfe)
        return;
    auto *nfe = dynamic_cast<kv::ComponenteNFe *>(valor);
    // The type is checked before anything changes, so a wrong component leaves the current link
    // intact.
    if (valor && !nfe)
        throw ERURoNFeException(QStringLiteral("RURoDANFE.NFE deve ser do tipo TRURoNFe"));
    kv::ComponenteNFe *antigo = m_nfe;
    if (antigo)
        RemoveFreeNotification(antigo);
    m_nfe = nfe;
    // The old component's DANFE is cleared only while it still points at this report, so a report
    // linked to it later is not dropped.
    if (antigo && antigo->DANFE() == this)
        antigo->SetDANFE(nullptr);
    if (nfe) {
        FreeNotification(nfe);
        // Completes the link from the NF-e side.
        nfe->SetDANFE(this);
    }
}

void TRURoDFeDANFeReport::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoDFeReport::Notification(AComponent, Operation);
    // The component is going away, so the pointer is only dropped and nothing is called on it.
    if (Operation == opRemove && AComponent == m_nfe)
        m_nfe = nullptr;
}

void TRURoDFeDANFeReport::SetTipoDANFE(TRURoTipoImpressao valor)
{
    if (valor != m_tipoDANFE)
        m_tipoDANFE = valor;
}

QString TRURoDFeDANFeReport::MarcadorQuebraLinha()
{
    if (m_nfe)
        return m_nfe->Configuracoes()->WebServices()->QuebradeLinha;
    return QStringLiteral("|");
}

void TRURoDFeDANFeReport::ErroNaoImplementado(const QString &operacao) const
{
    // typeid of *this gives the dynamic type, so the message names the layout subclass, not this
    // base.
    throw ERURoNFeException(operacao + QStringLiteral(" não implementado em: ") + kv::nomeClasse(typeid(*this)));
}

void TRURoDFeDANFeReport::ImprimirDANFE(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFE"));
}

void TRURoDFeDANFeReport::ImprimirDANFECancelado(TNFe *NFe)
{
    // Set before printing so the layout can read Cancelada() while it draws.
    m_cancelada = true;
    try {
        ImprimirDANFE(NFe);
    } catch (...) {
        // Reset before rethrowing, so a failed print does not leave later prints marked as
        // cancelled.
        m_cancelada = false;
        throw;
    }
    m_cancelada = false;
}

void TRURoDFeDANFeReport::ImprimirDANFEResumido(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void TRURoDFeDANFeReport::ImprimirDANFEPDF(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TRURoDFeDANFeReport::ImprimirDANFEPDF(QIODevice *, TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TRURoDFeDANFeReport::ImprimirDANFEResumidoPDF(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TRURoDFeDANFeReport::ImprimirDANFEResumidoPDF(QIODevice *, TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TRURoDFeDANFeReport::ImprimirEVENTO(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void TRURoDFeDANFeReport::ImprimirEVENTOPDF(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TRURoDFeDANFeReport::ImprimirEVENTOPDF(QIODevice *, TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TRURoDFeDANFeReport::ImprimirINUTILIZACAO(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TRURoDFeDANFeReport::ImprimirINUTILIZACAOPDF(TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TRURoDFeDANFeReport::ImprimirINUTILIZACAOPDF(QIODevice *, TNFe *)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TRURoDFeDANFeReport::ImprimirCupomVerde()
{
    ErroNaoImplementado(QStringLiteral("ImprimirCupomVerde"));
}

QString TRURoDFeDANFeReport::SubPastaPDF(const QString &pasta)
{
    // Without a component or an invoice, the folder comes back unchanged.
    if (!m_nfe || m_nfe->NotasFiscais_Count() < 1)
        return pasta;
    const kv::DocumentoNFe &nfe = m_nfe->NotasFiscais_NFe(IndiceImpressao);
    TArquivosConf *arquivos = m_nfe->Configuracoes()->Arquivos();
    // The invoice's emission date when the component asks for emission-date folders, otherwise the
    // current time.
    const QDateTime data = m_nfe->EmissaoPathNFe() ? nfe.ide_dEmi() : QDateTime::currentDateTime();
    QString literal;
    // Model 55 maps to "NFe", 65 to "NFCe", and 0 to the component's own model name; any other
    // model leaves the literal empty.
    switch (nfe.ide_mod()) {
    case 55: literal = QStringLiteral("NFe"); break;
    case 65: literal = QStringLiteral("NFCe"); break;
    case 0: literal = m_nfe->GetNomeModeloDFe(); break;
    default: break;
    }
    // The literal becomes a folder level only when AdicionarLiteral is set, but it is always
    // passed as the last argument.
    return arquivos->MontarPasta(pasta, arquivos->AdicionarLiteral ? literal : QString(), nfe.emit_CNPJCPF(),
                                 nfe.emit_IE(), data, literal);
}

QString TRURoDFeDANFeReport::TextoQuebraDeLinha()
{
    return QuebraLinhaEmDetalhamentos ? drCrLf : QStringLiteral(" - ");
}

QString TRURoDFeDANFeReport::TextoCodigo(const QString &cEAN, const QString &cProd)
{
    const QString ean = cEAN.trimmed();
    // The EAN is used only when the option is on and the code is neither blank nor "SEM GTIN";
    // otherwise the trimmed product code is used.
    if (!ImprimeCodigoEan || ean.isEmpty() || ean == QLatin1StringView("SEM GTIN"))
        return cProd.trimmed();
    return ean;
}

QString TRURoDFeDANFeReport::TextoNomeImpresso(const QString &xNome, const QString &xFant)
{
    return ImprimeNomeFantasia && !xFant.isEmpty() ? xFant : xNome;
}

QString TRURoDFeDANFeReport::TextoUnidades(const QString &uCom, const QString &uTrib)
{
    QString r = uCom.trimmed();
    // The taxable unit adds a second line only when it is not blank, e.g. "UN" and "CX" give
    // "UN\r\nCX".
    if (!uTrib.trimmed().isEmpty())
        r += drCrLf + uTrib.trimmed();
    return r;
}

QString TRURoDFeDANFeReport::TextoQuantidades(double qCom, double qTrib)
{
    QString r = FormatarQuantidade(qCom, true);
    // A taxable quantity of zero or less adds no second line. Both quantities always show
    // decimals.
    if (qTrib > 0)
        r += drCrLf + FormatarQuantidade(qTrib, true);
    return r;
}

QString TRURoDFeDANFeReport::TextoValoresUnitarios(double vUnCom, double vUnTrib)
{
    QString r = FormatarValorUnitario(vUnCom);
    if (vUnTrib > 0)
        r += drCrLf + FormatarValorUnitario(vUnTrib);
    return r;
}

QString TRURoDFeDANFeReport::TextoInfCpl(const kv::DocumentoNFe &NFe)
{
    QString r = NFe.infAdic_infCpl();
    // Only one trailing CR LF is removed.
    if (r.endsWith(drCrLf))
        r.chop(drCrLf.size());
    const bool temMais = !NFe.infAdic_infAdFisco().isEmpty() || !NFe.infAdic_obsCont().isEmpty() ||
                         !NFe.infAdic_obsFisco().isEmpty() || !NFe.infAdic_procRef().isEmpty();
    // The marker is added only when other boxes follow and it is not already there. For example,
    // "Pedido 12" followed by obsCont becomes "Pedido 12|".
    if (!r.isEmpty() && temMais) {
        const QString marcador = MarcadorQuebraLinha();
        if (!r.endsWith(marcador))
            r += marcador;
    }
    return r;
}

QString TRURoDFeDANFeReport::TextoCNPJCPF(const QString &documento)
{
    if (documento.isEmpty())
        return QString();
    // A 14-character document is labelled CNPJ; any other non-empty length is labelled CPF. The
    // leading blank separates the label from the name before it.
    return (documento.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ")) +
           FormatarCNPJouCPF(documento);
}

QString TRURoDFeDANFeReport::TextoInfAdProduto(const kv::DocumentoNFe &NFe, int Index)
{
    // Text comes back only in the infDescricao mode, where the product information goes inside the
    // description; an out-of-range index also gives empty.
    if (ExibeInforAdicProduto != infDescricao || Index < 0 || Index >= NFe.det_Count())
        return QString();
    QString r = NFe.det_infAdProd(Index).trimmed();
    const QString marcador = MarcadorQuebraLinha();
    // Each marker becomes the break text, matched case-insensitively. With "|" and the option off,
    // "Lote 5|Cor azul" becomes "Lote 5 - Cor azul".
    if (!marcador.isEmpty())
        r.replace(marcador, TextoQuebraDeLinha(), Qt::CaseInsensitive);
    // The leading break separates this text from the product name in TextoDescricaoProduto.
    if (!r.isEmpty())
        r.prepend(TextoQuebraDeLinha());
    return r;
}

QString TRURoDFeDANFeReport::TextoPedidoItem(const kv::DocumentoNFe &NFe, int Index)
{
    if (!ImprimeXPedNItemPed || Index < 0 || Index >= NFe.det_Count())
        return QString();
    const QString xPed = NFe.det_prod_xPed(Index);
    const QString nItemPed = NFe.det_prod_nItemPed(Index);
    if (xPed.isEmpty() && nItemPed.isEmpty())
        return QString();
    QString r = QStringLiteral(";N.Pedido = ") + xPed + QStringLiteral("  ") + QStringLiteral("N.Item = ") + nItemPed;
    // The leading ";" becomes the break. With " - ", order 77 item 3 gives " - N.Pedido = 77
    // N.Item = 3".
    r.replace(QLatin1Char(';'), TextoQuebraDeLinha());
    return r;
}

QString TRURoDFeDANFeReport::TextoDescricaoProduto(const kv::DocumentoNFe &NFe, int Index)
{
    if (Index < 0 || Index >= NFe.det_Count())
        return QString();
    // The name, then the additional information, then the order; each part is empty when its
    // option or data is missing.
    return NFe.det_prod_xProd(Index) + TextoInfAdProduto(NFe, Index) + TextoPedidoItem(NFe, Index);
}

QString TRURoDFeDANFeReport::TextoInfAdFisco(const kv::DocumentoNFe &NFe)
{
    return NFe.infAdic_infAdFisco();
}

QString TRURoDFeDANFeReport::TextoInfContr(const kv::DocumentoNFe &NFe)
{
    const QList<kv::ObservacaoNFe> obs = NFe.infAdic_obsCont();
    // The taxpayer's observations depend on ImprimeInfContr; the tax authority's observations are
    // always printed.
    if (!ImprimeInfContr || obs.isEmpty())
        return QString();
    return drObservacoes(obs, MarcadorQuebraLinha());
}

QString TRURoDFeDANFeReport::TextoObsFisco(const kv::DocumentoNFe &NFe)
{
    const QList<kv::ObservacaoNFe> obs = NFe.infAdic_obsFisco();
    if (obs.isEmpty())
        return QString();
    return drObservacoes(obs, MarcadorQuebraLinha());
}

QString TRURoDFeDANFeReport::TextoProcReferenciado(const kv::DocumentoNFe &NFe)
{
    const QList<kv::ProcessoReferenciadoNFe> processos = NFe.infAdic_procRef();
    if (processos.isEmpty())
        return QString();
    // Only the last referenced process is printed, however many the invoice lists.
    const kv::ProcessoReferenciadoNFe &p = processos.last();
    return QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + p.nProc + QStringLiteral(" - ORIGEM: ") + p.origem +
           MarcadorQuebraLinha() + QLatin1Char(' ');
}

QString TRURoDFeDANFeReport::TextoVProd(kv::DecimalFixo vProd, kv::DecimalFixo vDesc)
{
    // With ImprimeTotalLiquido, vProd 100 and vDesc 10 print as 90; without it, they print as 100.
    return drValor(ImprimeTotalLiquido ? vProd - vDesc : vProd);
}

QString TRURoDFeDANFeReport::TextoCst(int CRT, TCSOSNIcms CSOSN, TCSTIcms CST)
{
    // Simples Nacional (1) and MEI (4) print the CSOSN, except for the CSTs
    // of single-phase fuel taxation, which every regime uses.
    const bool simples = CRT == 1 || CRT == 4;
    const bool monofasico = CST == cst02 || CST == cst15 || CST == cst53 || CST == cst61;
    if (!simples || monofasico)
        return dfCSTICMSToStr(CST);
    return dfCSOSNIcmsToStr(CSOSN);
}

QString TRURoDFeDANFeReport::TextoVTribItem(kv::DecimalFixo vTotTrib)
{
    // With the option off, the cell shows the formatted default-constructed value instead of the
    // item's tax, so it is never blank.
    return drValor(ExibeTotalTributosItem ? vTotTrib : kv::DecimalFixo());
}
