#pragma once
// The base of the DANFE layouts: one report per note, with the note, the
// DANFE component, the highlight colour of shaded item rows and the width
// that PDF output takes off left-aligned data fields. A layout fills its
// bands in Preparar, before the report is laid out.

#include "platform/report/Relatorio.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TICMS;
class TNFe;
class TRURoNFeDANFeRL;

class TfrlDANFeRL
{
public:
    TfrlDANFeRL();
    virtual ~TfrlDANFeRL();
    TfrlDANFeRL(const TfrlDANFeRL &) = delete;
    TfrlDANFeRL &operator=(const TfrlDANFeRL &) = delete;

    kv::Relatorio RLNFe;

    const TNFe *fpNFe = nullptr;
    TRURoNFeDANFeRL *fpDANFe = nullptr;
    QColor fpCorDestaque = QColor(0xE5, 0xE5, 0xE5);
    // 0 for preview and print, 10 for PDF.
    int fpAuxDiferencaPDF = 0;
    int fpQuantItens = 0;

    // Builds the bands from the note and the component's settings.
    virtual void Preparar() = 0;

    // Lays the prepared report out into pages, as the layout shapes them.
    std::vector<kv::PaginaRel> Paginas();
    // Roll layouts end each page where its bands end; the others keep
    // their sheet.
    virtual void AjustarPaginas(std::vector<kv::PaginaRel> &paginas) { (void)paginas; }

    // Scaling belongs to screens; a report drawn in points needs none.
    void AplicarEscala() {}
    // Title and keywords of the PDF from the note.
    void PreencherInfoPDF();
    // The same for any report about a note: the title is the prefix and the
    // note's number.
    static void PreencherInfoPDF(kv::Relatorio &Relatorio, const TRURoNFeDANFeRL &DANFe, const TNFe &NFe,
                                 const QString &PrefixoTitulo);

    // Every note in one job (or one preview), each numbering its pages
    // from 1.
    static void ImprimirNotas(TRURoNFeDANFeRL &DANFe, const QList<const TNFe *> &Notas);
    static void GerarPDFArquivo(TRURoNFeDANFeRL &DANFe, const TNFe &NFe, const QString &Arquivo);
    static void GerarPDFFluxo(TRURoNFeDANFeRL &DANFe, const TNFe &NFe, QIODevice &Stream);

    // "000.001.234", or the plain number when the component does not format
    // document numbers.
    static QString NumeroNota(const TRURoNFeDANFeRL &DANFe, const TNFe &NFe);

protected:
    // The item's origin digit and its CST or CSOSN by the issuer's regime.
    QString textoCstItem(const TICMS &icms) const;
    // The page's width inside the margins, in pixels.
    double larguraUtil() const;
};
