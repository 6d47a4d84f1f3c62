#pragma once
// Report routines every DANFE layout shares, taking their settings from the
// DANFE component: printer and copies, margins, the PDF file name, images.

#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class TRURoDFeReport;
class TExpandeLogoMarcaConfig;

class QPrinter;

namespace kv {
class Relatorio;
struct ElementoRel;
struct PaginaRel;
} // namespace kv

class TDFeReportFortes
{
public:
    // Printer choice and copies are applied when printing; this keeps the
    // margins in step with the component.
    static void ConfigurarImpressao(kv::Relatorio &relatorio, TRURoDFeReport &DANFe);
    static void ConfigurarMargens(kv::Relatorio &relatorio, TRURoDFeReport &DANFe);
    // A4 portrait at 96 pixels per inch, with the PDF's author and creator,
    // for every DANFE and event report.
    static void ConfigurarPagina(kv::Relatorio &relatorio);
    // With copies asked for, a printer that can print on both sides is set
    // to one side (a DANFE on the back of another breaks the receipt stub)
    // and takes the component's copy count.
    static void ConfigurarImpressora(QPrinter &impressora, const TRURoDFeReport &DANFe);
    // Prints the pages on the component's printer (the default queue when
    // there is none of that name) as one job with that title; with
    // MostraSetup and no preview the print dialog comes first.
    static void Imprimir(const std::vector<kv::PaginaRel> &paginas, const TRURoDFeReport &DANFe,
                         const QString &titulo);
    // The print queue for the component's printer name: the queue of that
    // name (letter case and a ":port" suffix aside) among the available
    // ones, or the default queue (empty) when there is none of that name.
    static QString ImpressoraEscolhida(const QString &impressora, const QStringList &disponiveis);
    // The full name of the PDF file: a name without folder goes to the
    // program's folder, whose folder is created. Raises
    // "Erro ao gerar PDF. Arquivo não informado" for an empty name and
    // "Erro ao gerar PDF. Diretório: <folder> não pode ser criado".
    static QString ConfigurarFiltroPDF(const QString &arquivo);
    // A file of that name, or else the text itself as image data; false
    // and an empty image when neither reads.
    static bool CarregarImagem(QImage &imagem, const QString &texto);
    // Code 128 C bars snapped to whole modules of 0.48 pt, from a page
    // position that is a multiple of the module: one dot per module at 150
    // dpi, two at 300, four at 600, so every bar keeps sharp edges and the
    // code reads from a plain office scan. Stretched to a design's width the
    // modules fall between dots and blur away at those resolutions. Centred
    // where the design put the bars; needs the bars' data first.
    static void AjustarBarras(kv::ElementoRel &e, double margemEsquerda);
    // Paper of unlimited height (a roll): each page ends at its bottom
    // margin right under its last band, the page footers moved up with it;
    // the page's height stays the longest a page may run.
    static void AjustarAlturaIlimitada(std::vector<kv::PaginaRel> &paginas, double margemInferior);
};
