#pragma once
// Drawing laid-out report pages: onto any painter, into a PDF file or
// stream, onto a printer (chosen by name, or in the system print dialog) and
// into the preview window.

#include "platform/report/Relatorio.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;
class QPainter;
class QPrinter;
class QScrollArea;
class QLabel;

namespace kv {

// The document's information: title and creator go to the PDF information
// dictionary (Qt writes no other entries there); title, subject, keywords,
// author and creator go to its XMP metadata too.
struct InfoDocumento {
    QString titulo;
    QString assunto;
    QString palavrasChave;
    QString autor;
    QString criador = QStringLiteral("Kelvora");

    static InfoDocumento De(const Relatorio &relatorio);
};

// Paints one page with its top left corner at the painter's origin; the
// painter's device has `dpi` dots per inch (72 for the PDF writer).
void PintaPagina(QPainter &painter, const PaginaRel &pagina, double dpi);
// The page as an image at that resolution, white behind.
QImage ImagemPagina(const PaginaRel &pagina, double dpi);

// Writes the pages as a PDF document. The file variant raises when the file
// cannot be written.
void SalvaPDF(const std::vector<PaginaRel> &paginas, QIODevice *destino, const InfoDocumento &info);
void SalvaPDF(const std::vector<PaginaRel> &paginas, const QString &arquivo, const InfoDocumento &info);

// The XMP packet of the document's information (texts escaped).
QByteArray MetadadosXmp(const InfoDocumento &info);

// The print queues of the print server.
QStringList ImpressorasDisponiveis();
// Paints the pages on a configured printer (full page, no margins added).
void Imprime(const std::vector<PaginaRel> &paginas, QPrinter &impressora);
// Prints on the queue of that name (empty: the default queue) with the
// number of copies; the job carries the title. Raises when the queue does
// not exist or the job cannot start.
void Imprime(const std::vector<PaginaRel> &paginas, const QString &impressora, int copias, const QString &titulo);
// The system print dialog for printer and copies, then prints; false when
// the user cancels.
bool ImprimeComDialogo(const std::vector<PaginaRel> &paginas, const QString &titulo, QWidget *pai = nullptr);

// The preview: the rendered pages one under the other, with printing and
// saving as PDF.
class PreviaRelatorio : public QDialog
{
public:
    PreviaRelatorio(std::vector<PaginaRel> paginas, InfoDocumento info, QWidget *pai = nullptr);

    int Paginas() const { return int(m_paginas.size()); }
    // The image shown for the page (0-based).
    QImage ImagemMostrada(int pagina) const;
    // Zoom in per cent of the page's size at 96 dpi.
    void DefineZoom(int percentual);

private:
    void mostra();

    std::vector<PaginaRel> m_paginas;
    InfoDocumento m_info;
    QWidget *m_conteudo = nullptr;
    QScrollArea *m_rolagem = nullptr;
    std::vector<QLabel *> m_rotulos;
    int m_zoom = 100;
};

} // namespace kv
