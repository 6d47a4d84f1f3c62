/*
 * Runs a number-voiding report. criar builds the layout through the given factory and points it at
 * the DANFE component, the voiding document and the optional note. Each entry point then calls
 * Preparar before kv::Prepara paginates. ImprimirInutilizacao previews or prints depending on
 * MostraPreview, while the two PDF entry points also set the PDF's title and keywords and write to
 * a file or a stream. The layout keeps only pointers to DANFe, InutNFe and NFe, so these must
 * outlive the call.
 */
#include "dfe/nfe/danfe/TfrmNFeDAInutRL.h"

#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ModalScript.h"

TfrmNFeDAInutRL::TfrmNFeDAInutRL()
{
    TDFeReportFortes::ConfigurarPagina(RLNFeInut);
}

TfrmNFeDAInutRL::~TfrmNFeDAInutRL() = default;

std::unique_ptr<TfrmNFeDAInutRL> TfrmNFeDAInutRL::criar(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe,
                                                        const TNFe *NFe)
{
    // The factory returns a fresh layout, and the component's print settings are applied to its
    // report before Preparar runs.
    std::unique_ptr<TfrmNFeDAInutRL> forma = layout();
    forma->fpDANFe = &DANFe;
    forma->fpInutNFe = &InutNFe;
    TDFeReportFortes::ConfigurarImpressao(forma->RLNFeInut, DANFe);
    forma->fpNFe = NFe;
    return forma;
}

void TfrmNFeDAInutRL::preencherInfoPDF()
{
    // With a null note, the report's title and keywords are left as they are.
    if (!fpNFe)
        return;
    const QString numero = TfrlDANFeRL::NumeroNota(*fpDANFe, *fpNFe);
    RLNFeInut.titulo = QStringLiteral("Inutilização - Nota fiscal nº ") + numero;
    // The keywords join the note number, emission date, recipient name and CNPJ/CPF into one ";
    // "-separated string.
    RLNFeInut.palavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                              kv::formatarDataNFe(fpNFe->ide.dhEmi) + QStringLiteral("; Destinatário: ") +
                              fpNFe->dest.xNome + QStringLiteral("; CNPJ: ") + fpNFe->dest.CNPJCPF;
}

void TfrmNFeDAInutRL::ImprimirInutilizacao(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe,
                                           const TNFe *NFe)
{
    std::unique_ptr<TfrmNFeDAInutRL> forma = criar(layout, DANFe, InutNFe, NFe);
    // Preparar must run before pagination, because kv::Prepara works on the bands it builds. The
    // print path sets no PDF title or keywords.
    forma->Preparar();
    const std::vector<kv::PaginaRel> paginas = kv::Prepara(forma->RLNFeInut);
    if (DANFe.MostraPreview) {
        kv::PreviaRelatorio previa(paginas, kv::InfoDocumento::De(forma->RLNFeInut));
        previa.setWindowTitle(QStringLiteral("Inutilização"));
        kv::execModal(previa);
    } else {
        TDFeReportFortes::Imprimir(paginas, DANFe, forma->RLNFeInut.titulo);
    }
}

void TfrmNFeDAInutRL::GerarPDFArquivo(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe, const TNFe *NFe,
                                      const QString &Arquivo)
{
    std::unique_ptr<TfrmNFeDAInutRL> forma = criar(layout, DANFe, InutNFe, NFe);
    // The given file name passes through the PDF filter setup before it is used.
    const QString arquivo = TDFeReportFortes::ConfigurarFiltroPDF(Arquivo);
    forma->Preparar();
    forma->preencherInfoPDF();
    kv::SalvaPDF(kv::Prepara(forma->RLNFeInut), arquivo, kv::InfoDocumento::De(forma->RLNFeInut));
}

void TfrmNFeDAInutRL::GerarPDFFluxo(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe, const TNFe *NFe,
                                    QIODevice &Stream)
{
    std::unique_ptr<TfrmNFeDAInutRL> forma = criar(layout, DANFe, InutNFe, NFe);
    forma->Preparar();
    forma->preencherInfoPDF();
    kv::SalvaPDF(kv::Prepara(forma->RLNFeInut), &Stream, kv::InfoDocumento::De(forma->RLNFeInut));
}
