#pragma once
// The base of every DANFE (the printed NF-e and NFC-e): the link to the NF-e
// component, the layout type, the printing options of the items, the print
// operations each layout implements, and the texts of the item grid and the
// additional-information box.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoDFeReport.h"

#include <QString>

class QIODevice;
class TNFe;

namespace kv {
class ComponenteNFe;
class DocumentoNFe;
} // namespace kv

enum TdfTributos { trbNenhum, trbNormal, trbSeparadamente };
enum TinfAdcProd { infNenhum, infDescricao, infSeparadamente };

class TRURoDFeDANFeReport : public TRURoDFeReport
{
public:
    explicit TRURoDFeDANFeReport(TRURoComponent *AOwner = nullptr);
    ~TRURoDFeDANFeReport() override;

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TdfTributos ImprimeTributos = trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;
    // Printed instead of the document's protocol when not empty.
    QString Protocolo;
    // On while ImprimirDANFECancelado prints.
    bool Cancelada() const { return m_cancelada; }

    // Only the NF-e component (or none) is accepted; the link goes both
    // ways.
    kv::ComponenteNFe *RURoNFe() const { return m_nfe; }
    void SetRURoNFe(TRURoComponent *valor);

    TRURoTipoImpressao TipoDANFE() const { return m_tipoDANFE; }
    virtual void SetTipoDANFE(TRURoTipoImpressao valor);

    // The NF-e component's line-break marker, "|" without one.
    QString MarcadorQuebraLinha();
    // Raises ERURoNFeException operation + " não implementado em: " + the
    // class name of the layout.
    [[noreturn]] void ErroNaoImplementado(const QString &operacao) const;

    // The layouts override what they print; none means every invoice of
    // the NF-e component.
    virtual void ImprimirDANFE(TNFe *NFe = nullptr);
    // Prints with the cancelled flag on; the flag is off again afterwards,
    // also when printing fails.
    virtual void ImprimirDANFECancelado(TNFe *NFe = nullptr);
    virtual void ImprimirDANFEResumido(TNFe *NFe = nullptr);
    virtual void ImprimirDANFEPDF(TNFe *NFe = nullptr);
    virtual void ImprimirDANFEPDF(QIODevice *AStream, TNFe *NFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(TNFe *NFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(QIODevice *AStream, TNFe *NFe = nullptr);
    virtual void ImprimirEVENTO(TNFe *NFe = nullptr);
    virtual void ImprimirEVENTOPDF(TNFe *NFe = nullptr);
    virtual void ImprimirEVENTOPDF(QIODevice *AStream, TNFe *NFe = nullptr);
    virtual void ImprimirINUTILIZACAO(TNFe *NFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TNFe *NFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(QIODevice *AStream, TNFe *NFe = nullptr);
    virtual void ImprimirCupomVerde();

    // Texts of the item grid and the boxes.
    virtual QString TextoQuebraDeLinha();
    virtual QString TextoCodigo(const QString &cEAN, const QString &cProd);
    virtual QString TextoNomeImpresso(const QString &xNome, const QString &xFant);
    virtual QString TextoUnidades(const QString &uCom, const QString &uTrib);
    virtual QString TextoQuantidades(double qCom, double qTrib);
    virtual QString TextoValoresUnitarios(double vUnCom, double vUnTrib);
    virtual QString TextoInfCpl(const kv::DocumentoNFe &NFe);
    virtual QString TextoCNPJCPF(const QString &documento);
    virtual QString TextoInfAdProduto(const kv::DocumentoNFe &NFe, int Index);
    virtual QString TextoPedidoItem(const kv::DocumentoNFe &NFe, int Index);
    virtual QString TextoInfAdFisco(const kv::DocumentoNFe &NFe);
    virtual QString TextoInfContr(const kv::DocumentoNFe &NFe);
    virtual QString TextoObsFisco(const kv::DocumentoNFe &NFe);
    virtual QString TextoProcReferenciado(const kv::DocumentoNFe &NFe);
    virtual QString TextoVProd(kv::DecimalFixo vProd, kv::DecimalFixo vDesc);
    // CRT is the issuer's regime code: 1 Simples Nacional, 2 Simples
    // Nacional over the revenue limit, 3 normal, 4 MEI.
    virtual QString TextoCst(int CRT, TCSOSNIcms CSOSN, TCSTIcms CST);
    virtual QString TextoVTribItem(kv::DecimalFixo vTotTrib);
    QString TextoDescricaoProduto(const kv::DocumentoNFe &NFe, int Index);

    // The NF-e file settings' folder for the invoice being printed.
    QString SubPastaPDF(const QString &pasta) override;

protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    kv::ComponenteNFe *m_nfe = nullptr;
    TRURoTipoImpressao m_tipoDANFE = tiRetrato;
    bool m_cancelada = false;
};
