/*
 * Drives one event report to preview or print, to a PDF file, or to a PDF written to a stream.
 * Each static entry makes a layout through criar, lets the subclass build and fill its bands in
 * Preparar, paginates the report and hands the pages on. The layout object lives only for that one
 * call.
 */
#include "dfe/nfe/danfe/TfrlDANFeEventoRL.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ModalScript.h"

TfrlDANFeEventoRL::TfrlDANFeEventoRL()
{
    TDFeReportFortes::ConfigurarPagina(RLEvento);
}

TfrlDANFeEventoRL::~TfrlDANFeEventoRL() = default;

std::unique_ptr<TfrlDANFeEventoRL> TfrlDANFeEventoRL::criar(TRURoNFeDANFeRL &DANFe,
                                                          const TInfEventoCollectionItem &Evento, const TNFe *NFe)
{
    // The component picks the layout subclass. The component and event pointers are set before
    // anything reads them, while the note pointer may stay null.
    std::unique_ptr<TfrlDANFeEventoRL> forma = DANFe.CriarLayoutEvento();
    forma->fpDANFe = &DANFe;
    forma->fpEvento = &Evento;
    forma->AplicarEscala();
    TDFeReportFortes::ConfigurarImpressao(forma->RLEvento, DANFe);
    forma->fpNFe = NFe;
    return forma;
}

void TfrlDANFeEventoRL::preencherInfoPDF()
{
    if (fpNFe)
        TfrlDANFeRL::PreencherInfoPDF(RLEvento, *fpDANFe, *fpNFe, QStringLiteral("Evento - Nota fiscal nº "));
}

void TfrlDANFeEventoRL::ImprimirEventoNota(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento,
                                           const TNFe *NFe)
{
    std::unique_ptr<TfrlDANFeEventoRL> forma = criar(DANFe, Evento, NFe);
    // Preparar must run before pagination, because the bands are built and filled only there.
    forma->Preparar();
    const std::vector<kv::PaginaRel> paginas = kv::Prepara(forma->RLEvento);
    if (DANFe.MostraPreview) {
        // In preview, the document title becomes the note's access key; without a note it keeps
        // the layout's own title.
        if (NFe)
            forma->RLEvento.titulo = ExtrairChaveAcesso(NFe->infNFe.Id);
        kv::PreviaRelatorio previa(paginas, kv::InfoDocumento::De(forma->RLEvento));
        previa.setWindowTitle(QStringLiteral("DANFe"));
        kv::execModal(previa);
    } else {
        TDFeReportFortes::Imprimir(paginas, DANFe, forma->RLEvento.titulo);
    }
}

void TfrlDANFeEventoRL::GerarPDFArquivo(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento,
                                        const TNFe *NFe, const QString &Arquivo)
{
    std::unique_ptr<TfrlDANFeEventoRL> forma = criar(DANFe, Evento, NFe);
    const QString arquivo = TDFeReportFortes::ConfigurarFiltroPDF(Arquivo);
    // The PDF title and keywords are filled before Preparar and only when a note is loaded.
    forma->preencherInfoPDF();
    forma->Preparar();
    kv::SalvaPDF(kv::Prepara(forma->RLEvento), arquivo, kv::InfoDocumento::De(forma->RLEvento));
}

void TfrlDANFeEventoRL::GerarPDFFluxo(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento,
                                      const TNFe *NFe, QIODevice &Stream)
{
    std::unique_ptr<TfrlDANFeEventoRL> forma = criar(DANFe, Evento, NFe);
    forma->preencherInfoPDF();
    forma->Preparar();
    kv::SalvaPDF(kv::Prepara(forma->RLEvento), &Stream, kv::InfoDocumento::De(forma->RLEvento));
}
