/*
 * Builds DANFE reports for notes and sends them to a preview, a printer, a PDF file or a PDF
 * stream. Each entry point asks the component for a layout and gives it the note and the
 * component, since Preparar dereferences both. It then configures printing and calls Preparar, and
 * only after that are the pages laid out. ImprimirNotas links one layout per note through
 * RLNFe.proximo and takes the pages from the first layout. fpAuxDiferencaPDF is set before
 * Preparar: 0 for preview and print, 10 for PDF.
 */
#include "dfe/nfe/danfe/TfrlDANFeRL.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ModalScript.h"

#include <vector>

TfrlDANFeRL::TfrlDANFeRL()
{
    TDFeReportFortes::ConfigurarPagina(RLNFe);
}

TfrlDANFeRL::~TfrlDANFeRL() = default;

QString TfrlDANFeRL::textoCstItem(const TICMS &icms) const
{
    const TNFe &n = *fpNFe;
    // Maps the issuer's regime to the code TextoCst receives: Simples Nacional gives 1, the
    // revenue-excess regime 2, MEI 4, and any other regime 3. The item's origin digit is put in
    // front of TextoCst's text.
    const int crt = n.emit_.CRT == crtSimplesNacional         ? 1
                    : n.emit_.CRT == crtSimplesExcessoReceita ? 2
                    : n.emit_.CRT == crtMEI                   ? 4
                                                              : 3;
    return QString::number(int(icms.orig)) + fpDANFe->TextoCst(crt, icms.CSOSN, icms.CST);
}

double TfrlDANFeRL::larguraUtil() const
{
    // Works on the page's width minus both margins and scales it by 96/72, so an inner width of
    // 540 gives 720.
    return (RLNFe.pagina.width() - RLNFe.margens.left() - RLNFe.margens.right()) * 96.0 / 72.0;
}

std::vector<kv::PaginaRel> TfrlDANFeRL::Paginas()
{
    std::vector<kv::PaginaRel> r = kv::Prepara(RLNFe);
    // The base hook does nothing; roll layouts override it to end each page where its bands end.
    AjustarPaginas(r);
    return r;
}

QString TfrlDANFeRL::NumeroNota(const TRURoNFeDANFeRL &DANFe, const TNFe &NFe)
{
    return DANFe.FormatarNumeroDocumento ? FormatarNumeroDocumentoFiscal(QString::number(NFe.ide.nNF))
                                         : QString::number(NFe.ide.nNF);
}

void TfrlDANFeRL::PreencherInfoPDF()
{
    // The prefix plus the note's number becomes the report title, for example "DANFE - Nota fiscal
    // nº 000.001.234" when numbers are formatted.
    PreencherInfoPDF(RLNFe, *fpDANFe, *fpNFe, QStringLiteral("DANFE - Nota fiscal nº "));
}

void TfrlDANFeRL::PreencherInfoPDF(kv::Relatorio &Relatorio, const TRURoNFeDANFeRL &DANFe, const TNFe &n,
                                   const QString &PrefixoTitulo)
{
    const QString numero = NumeroNota(DANFe, n);
    Relatorio.titulo = PrefixoTitulo + numero;
    // The keywords repeat the number and add the emission date, the recipient's name and CNPJ/CPF,
    // and the note's total value.
    Relatorio.palavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                          kv::formatarDataNFe(n.ide.dhEmi) + QStringLiteral("; Destinatário: ") + n.dest.xNome +
                          QStringLiteral("; CNPJ: ") + n.dest.CNPJCPF + QStringLiteral("; Valor total: ") +
                          kv::formatarValorNFe(n.total.ICMSTot.vNF);
}

void TfrlDANFeRL::ImprimirNotas(TRURoNFeDANFeRL &DANFe, const QList<const TNFe *> &Notas)
{
    // An empty list opens no preview and starts no print job.
    if (Notas.isEmpty())
        return;
    std::vector<std::unique_ptr<TfrlDANFeRL>> formas;
    for (const TNFe *nota : Notas) {
        std::unique_ptr<TfrlDANFeRL> forma = DANFe.CriarLayout();
        forma->fpNFe = nota;
        forma->fpDANFe = &DANFe;
        forma->AplicarEscala();
        // Each layout restarts its page numbering, so every note in the job counts its pages from
        // 1.
        forma->RLNFe.reiniciaNumeracao = true;
        forma->fpAuxDiferencaPDF = 0;
        TDFeReportFortes::ConfigurarImpressao(forma->RLNFe, DANFe);
        forma->Preparar();
        // Each new report is linked from the previous one, so the reports form a chain in the
        // order of Notas.
        if (!formas.empty())
            formas.back()->RLNFe.proximo = &forma->RLNFe;
        formas.push_back(std::move(forma));
    }
    TfrlDANFeRL &primeira = *formas.front();
    primeira.PreencherInfoPDF();
    // The pages are taken from the first layout, whose report leads the chain built above.
    const std::vector<kv::PaginaRel> paginas = primeira.Paginas();
    if (DANFe.MostraPreview) {
        // The preview's document info comes from the last layout, so that layout's title and
        // keywords are filled here too.
        formas.back()->PreencherInfoPDF();
        kv::PreviaRelatorio previa(paginas, kv::InfoDocumento::De(formas.back()->RLNFe));
        previa.setWindowTitle(QStringLiteral("DANFe"));
        kv::execModal(previa);
    } else {
        TDFeReportFortes::Imprimir(paginas, DANFe, primeira.RLNFe.titulo);
    }
}

void TfrlDANFeRL::GerarPDFArquivo(TRURoNFeDANFeRL &DANFe, const TNFe &NFe, const QString &Arquivo)
{
    std::unique_ptr<TfrlDANFeRL> forma = DANFe.CriarLayout();
    forma->fpNFe = &NFe;
    forma->fpDANFe = &DANFe;
    forma->AplicarEscala();
    TDFeReportFortes::ConfigurarImpressao(forma->RLNFe, DANFe);
    // The path that is actually written is the one ConfigurarFiltroPDF returns, not Arquivo as
    // given.
    const QString arquivo = TDFeReportFortes::ConfigurarFiltroPDF(Arquivo);
    forma->PreencherInfoPDF();
    // Set before Preparar so the bands are built with the PDF offset of 10.
    forma->fpAuxDiferencaPDF = 10;
    forma->Preparar();
    kv::SalvaPDF(forma->Paginas(), arquivo, kv::InfoDocumento::De(forma->RLNFe));
}

void TfrlDANFeRL::GerarPDFFluxo(TRURoNFeDANFeRL &DANFe, const TNFe &NFe, QIODevice &Stream)
{
    std::unique_ptr<TfrlDANFeRL> forma = DANFe.CriarLayout();
    forma->fpNFe = &NFe;
    forma->fpDANFe = &DANFe;
    forma->AplicarEscala();
    TDFeReportFortes::ConfigurarImpressao(forma->RLNFe, DANFe);
    forma->PreencherInfoPDF();
    forma->fpAuxDiferencaPDF = 10;
    forma->Preparar();
    // The same steps as the file path, with the pages written to the caller's device.
    kv::SalvaPDF(forma->Paginas(), &Stream, kv::InfoDocumento::De(forma->RLNFe));
}
