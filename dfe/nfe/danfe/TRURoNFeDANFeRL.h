#pragma once
// The DANFE component the program's NF-e data modules hold: it picks the
// layout by TipoDANFE, feeds it one note or every note of the linked NF-e
// component, and previews, prints (one job for every note, each numbering
// its pages from 1) or writes PDF files and streams.

#include "dfe/nfe/danfe/TRURoNFeDANFEClass.h"

#include <QColor>
#include <QList>

#include <memory>

class TEventoNFe;
class TinutNFe;
class TFonte;
class TNFe;
class TfrlDANFeEventoRL;
class TfrlDANFeRL;
struct TInfEventoCollectionItem;

class TRURoNFeDANFeRL : public TRURoNFeDANFEClass
{
public:
    explicit TRURoNFeDANFeRL(TRURoComponent *AOwner = nullptr);
    ~TRURoNFeDANFeRL() override;

    QString MarcadAgua;
    int LarguraCodProd = 54;
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos = QColor(0xFF, 0xFF, 0xFF);
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    int RecuoLogo = 0;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;
    // The national NF-e portal printed under the access key.
    QString EnderecoPortalNacional = QStringLiteral("www.nfe.fazenda.gov.br/portal");

    // The NF-e component's event document, whose events the event prints
    // read. Its class sits above the NF-e component's library, so whoever
    // owns it links it here; none linked means no events to print.
    TEventoNFe *EventoNFe = nullptr;
    // The voiding document the voiding prints read, linked the same way;
    // none linked means nothing to print.
    TinutNFe *InutNFe = nullptr;

    TFonte *Fonte() const { return m_fonte; }

    // Always false with the portrait layout.
    bool ExibeEAN() const { return m_exibeEAN; }
    virtual void SetExibeEAN(bool valor);
    void SetTipoDANFE(TRURoTipoImpressao valor) override;

    void ImprimirDANFE(TNFe *NFe = nullptr) override;
    void ImprimirDANFEPDF(TNFe *NFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice *AStream, TNFe *NFe = nullptr) override;
    void ImprimirEVENTO(TNFe *NFe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe *NFe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice *AStream, TNFe *NFe = nullptr) override;
    void ImprimirINUTILIZACAO(TNFe *NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe *NFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QIODevice *AStream, TNFe *NFe = nullptr) override;

    // The notes a print without a note covers: every note of the linked NF-e
    // component, in collection order.
    QList<const TNFe *> NotasParaImprimir(const TNFe *NFe) const;
    // The layout form of TipoDANFE and Etiqueta.
    std::unique_ptr<TfrlDANFeRL> CriarLayout() const;
    // The event layout form.
    virtual std::unique_ptr<TfrlDANFeEventoRL> CriarLayoutEvento() const;
    // The note an event is printed with: the given one, else the first note
    // of the NF-e component with the event's key, else none.
    const TNFe *NotaDoEvento(const TInfEventoCollectionItem &Evento, const TNFe *NFe) const;

private:
    QString arquivoPDFNota(const TNFe &NFe);
    // PathPDF joined with NomeDocumento, or with the default name.
    QString arquivoPDF(const QString &nomePadrao);
    QList<TInfEventoCollectionItem *> eventos() const;

    TFonte *m_fonte;
    bool m_exibeEAN = false;
};
