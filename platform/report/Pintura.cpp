/*
 * Paints report pages of ItemPagina onto any QPainter, with positions in points scaled to the
 * target dpi. The preview images, PDFs with XMP metadata and printing are all built on this.
 * PintaPagina is the shared path: it applies the scale once, and pintaItem dispatches each item by
 * type, with a Contexto keeping the current font between the texts of a page. SalvaPDF and Imprime
 * walk the pages in order and change the page size only when it differs from the previous page.
 * PreviaRelatorio renders each page to a pixmap at 96 dpi times the zoom and rebuilds its contents
 * on every zoom change.
 */
#include "platform/report/Pintura.h"

#include "platform/report/CodigoBarras.h"
#include "platform/ui/Forms.h"
#include "platform/util/BaseException.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace kv {

namespace {

QPen caneta(const ElementoRel &e)
{
    QPen pen(e.cor);
    pen.setWidthF(e.espessura);
    return pen;
}

// The font in use while a page is painted: a listing changes it rarely, and
// making fonts and their metrics for every text would cost more than
// drawing the text.
struct Contexto {
    // The dpi goes to FonteElemento. An empty fm forces the first call to build the font.
    double dpi = 72;
    QString familia;
    double tamanho = -1;
    bool negrito = false;
    bool italico = false;
    std::optional<QFontMetricsF> fm;

    const QFontMetricsF &usa(QPainter &p, const ElementoRel &e)
    {
        // The font is rebuilt only when family, size, bold or italic differ from the previous
        // text. Colour is handled apart, through the pen.
        if (!fm || e.fonte != familia || e.tamanho != tamanho || e.negrito != negrito || e.italico != italico) {
            familia = e.fonte;
            tamanho = e.tamanho;
            negrito = e.negrito;
            italico = e.italico;
            const QFont fonte = FonteElemento(e, dpi);
            p.setFont(fonte);
            // With the font sized for the painter's scale, its metrics on
            // the device are already in points.
            fm.emplace(fonte, p.device());
        }
        return *fm;
    }
};

void pintaTextos(QPainter &p, const ItemPagina &item, Contexto &ctx)
{
    const ElementoRel &e = item.elemento;
    const QFontMetricsF &fm = ctx.usa(p, e);
    // Lines and frames set their own pen, so the colour and style are checked before each text.
    if (p.pen().color() != e.cor || p.pen().style() != Qt::SolidLine)
        p.setPen(e.cor);
    const double ascendente = fm.ascent();
    // A Memo spaces its lines by AlturaLinha; a single text uses the font's own line spacing.
    const double linha = e.tipo == TipoElemento::Memo ? AlturaLinha(e) : fm.lineSpacing();
    const bool girado = e.angulo % 360 != 0;

    QRectF area = item.area;
    if (girado) {
        // Rotated labels turn around their area's centre; the text then runs
        // along the area's height.
        p.save();
        const QPointF centro = area.center();
        p.translate(centro);
        p.rotate(-e.angulo);
        // Any angle that is not a multiple of 180 swaps width and height. A 20×100 area at 90°
        // becomes 100 wide and 20 tall, centred on the origin.
        if (e.angulo % 180 != 0)
            area = QRectF(-area.height() / 2, -area.width() / 2, area.height(), area.width());
        else
            area = QRectF(-area.width() / 2, -area.height() / 2, area.width(), area.height());
    }
    // y is the top of the line, so the ascent is added to reach the baseline. Horizontal alignment
    // is measured for each line separately.
    auto desenha = [&](const QString &t, double y) {
        double x = area.left();
        if (e.alinhamento & Qt::AlignHCenter)
            x = area.left() + (area.width() - fm.horizontalAdvance(t)) / 2;
        else if (e.alinhamento & Qt::AlignRight)
            x = area.right() - fm.horizontalAdvance(t);
        p.drawText(QPointF(x, y + ascendente), t);
    };
    // The block height n × linha drives vertical alignment. Three lines of 12 centred in an area
    // 60 tall start at top + 12.
    const qsizetype n = e.tipo == TipoElemento::Memo ? item.linhas.size() : 1;
    double y = area.top();
    if (e.alinhamento & Qt::AlignVCenter)
        y = area.top() + (area.height() - n * linha) / 2;
    else if (e.alinhamento & Qt::AlignBottom)
        y = area.bottom() - n * linha;
    if (e.tipo == TipoElemento::Memo) {
        for (const QString &t : item.linhas) {
            desenha(t, y);
            y += linha;
        }
    } else {
        desenha(e.texto, y);
    }
    if (girado)
        p.restore();
}

// Modules from the unit square are stretched over the area. With no pen, no outline widens
// adjacent modules.
void pintaModulos(QPainter &p, const QRectF &area, const std::vector<QRectF> &modulos, const QColor &cor)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    for (const QRectF &m : modulos)
        p.drawRect(QRectF(area.left() + m.left() * area.width(), area.top() + m.top() * area.height(),
                          m.width() * area.width(), m.height() * area.height()));
    p.restore();
}

void pintaItem(QPainter &p, const ItemPagina &item, Contexto &ctx)
{
    const ElementoRel &e = item.elemento;
    const QRectF &a = item.area;
    // The background fills the area before the content. A line's area is only its diagonal, so
    // lines get no fill.
    if (e.fundo.isValid() && e.tipo != TipoElemento::Linha)
        p.fillRect(a, e.fundo);
    switch (e.tipo) {
    case TipoElemento::Texto:
    case TipoElemento::Memo:
        pintaTextos(p, item, ctx);
        break;
    case TipoElemento::Imagem:
        if (!e.imagem.isNull()) {
            QRectF alvo = a;
            if (e.proporcional) {
                // The image keeps its aspect ratio and is centred. A 200×100 image in a 100×100
                // area is drawn 100×50 starting at top + 25.
                QSizeF s = QSizeF(e.imagem.size()).scaled(a.size(), Qt::KeepAspectRatio);
                alvo = QRectF(a.left() + (a.width() - s.width()) / 2, a.top() + (a.height() - s.height()) / 2,
                              s.width(), s.height());
            }
            p.drawImage(alvo, e.imagem);
        }
        break;
    case TipoElemento::Linha:
        p.setPen(caneta(e));
        p.drawLine(a.topLeft(), a.bottomRight());
        break;
    case TipoElemento::Quadro:
        p.setPen(caneta(e));
        p.setBrush(Qt::NoBrush);
        p.drawRect(a);
        break;
    case TipoElemento::QuadroArredondado:
        p.setPen(caneta(e));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(a, 4, 4);
        break;
    case TipoElemento::Elipse:
        p.setPen(caneta(e));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(a);
        break;
    case TipoElemento::CodigoBarras:
        // Encoded at every paint, so invalid data raises here while the page is being painted.
        pintaModulos(p, a, BarrasCodigo(e.simbologia, e.texto), e.cor);
        break;
    case TipoElemento::Desenho:
        if (e.desenho) {
            p.save();
            // The picture was recorded in page points, so it is drawn at the origin. save/restore
            // undo any state changes the picture makes.
            p.drawPicture(QPointF(0, 0), *e.desenho);
            p.restore();
        }
        break;
    case TipoElemento::QRCode: {
        // The QR code is a square with the smaller side of the area, anchored at its top left.
        const double lado = std::min(a.width(), a.height());
        pintaModulos(p, QRectF(a.topLeft(), QSizeF(lado, lado)), ModulosQRCode(e.texto), e.cor);
        break;
    }
    }
}

QString escapaXml(const QString &t)
{
    // Escapes &, <, > and quotes for XML text.
    return QString(t).toHtmlEscaped();
}

} // namespace

InfoDocumento InfoDocumento::De(const Relatorio &relatorio)
{
    return {relatorio.titulo, relatorio.assunto, relatorio.palavrasChave, relatorio.autor, relatorio.criador};
}

void PintaPagina(QPainter &painter, const PaginaRel &pagina, double dpi)
{
    // save/restore undo the scale, so the painter is left as it was for the next page.
    painter.save();
    // Only when needed: a world transform, even an identity one, sends every
    // text of a PDF down a slower path.
    if (dpi != 72)
        painter.scale(dpi / 72.0, dpi / 72.0);
    // Each page starts with a fresh font cache.
    Contexto ctx;
    ctx.dpi = dpi;
    for (const ItemPagina &item : pagina.itens)
        pintaItem(painter, item, ctx);
    painter.restore();
}

QImage ImagemPagina(const PaginaRel &pagina, double dpi)
{
    // Converts page points to pixels. An A4 page at 96 dpi becomes about 794×1123.
    const QSize tamanho = (pagina.tamanho * dpi / 72.0).toSize();
    QImage imagem(tamanho, QImage::Format_RGB32);
    // PintaPagina gets the dpi read back from the image, as whole dots per metre allow.
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing, false);
    PintaPagina(p, pagina, imagem.logicalDpiY());
    return imagem;
}

QByteArray MetadadosXmp(const InfoDocumento &info)
{
    const QString xmp = QStringLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%2</rdf:li></rdf:Alt></dc:description>\n"
        "   <dc:creator><rdf:Seq><rdf:li>%3</rdf:li></rdf:Seq></dc:creator>\n"
        "   <pdf:Keywords>%4</pdf:Keywords>\n"
        "   <xmp:CreatorTool>%5</xmp:CreatorTool>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
    // The arguments follow the placeholder order: the author fills dc:creator and the creating
    // program fills CreatorTool. Each value is XML-escaped.
    return xmp.arg(escapaXml(info.titulo), escapaXml(info.assunto), escapaXml(info.autor),
                   escapaXml(info.palavrasChave), escapaXml(info.criador))
        .toUtf8();
}

void SalvaPDF(const std::vector<PaginaRel> &paginas, QIODevice *destino, const InfoDocumento &info)
{
    if (!destino)
        throw BaseException(QStringLiteral("Destino do PDF não informado."));
    QPdfWriter writer(destino);
    // At 72 dpi one device unit is one point, so PintaPagina is called with 72 and never scales.
    writer.setResolution(72);
    writer.setTitle(info.titulo);
    writer.setCreator(info.criador);
    writer.setDocumentXmpMetadata(MetadadosXmp(info));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page size is set before painting begins. Later sizes are set before newPage so
    // they apply to the new page.
    if (!paginas.empty())
        writer.setPageSize(QPageSize(paginas.front().tamanho, QPageSize::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        throw BaseException(QStringLiteral("Não foi possível gerar o PDF."));
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            if (paginas[i].tamanho != paginas[i - 1].tamanho)
                writer.setPageSize(QPageSize(paginas[i].tamanho, QPageSize::Point));
            writer.newPage();
        }
        PintaPagina(painter, paginas[i], 72);
    }
    painter.end();
}

void SalvaPDF(const std::vector<PaginaRel> &paginas, const QString &arquivo, const InfoDocumento &info)
{
    QFile f(arquivo);
    // Errors are checked both on open and after close, because a write can fail only when data is
    // flushed on close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BaseException(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ")
                            + f.errorString());
    SalvaPDF(paginas, &f, info);
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw BaseException(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ")
                            + f.errorString());
}

QStringList ImpressorasDisponiveis()
{
    return QPrinterInfo::availablePrinterNames();
}

void Imprime(const std::vector<PaginaRel> &paginas, QPrinter &impressora)
{
    // Full page with zero margins puts the origin at the paper corner, matching the page
    // coordinates.
    impressora.setFullPage(true);
    if (!paginas.empty())
        impressora.setPageSize(QPageSize(paginas.front().tamanho, QPageSize::Point));
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&impressora))
        throw BaseException(QStringLiteral("Não foi possível iniciar a impressão em ") + impressora.printerName()
                            + u'.');
    // The printer's resolution becomes the dpi, so points scale to device pixels.
    const double dpi = impressora.resolution();
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            if (paginas[i].tamanho != paginas[i - 1].tamanho)
                impressora.setPageSize(QPageSize(paginas[i].tamanho, QPageSize::Point));
            impressora.newPage();
        }
        PintaPagina(painter, paginas[i], dpi);
    }
    // A failed end means the job was not completed, and this is raised as an error.
    if (!painter.end())
        throw BaseException(QStringLiteral("A impressão em ") + impressora.printerName()
                            + QStringLiteral(" não foi concluída."));
}

void Imprime(const std::vector<PaginaRel> &paginas, const QString &impressora, int copias, const QString &titulo)
{
    // An empty name means the default printer; an unknown name raises.
    QPrinterInfo info = impressora.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(impressora);
    if (info.isNull())
        throw BaseException(QStringLiteral("Impressora não encontrada: ") + impressora);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(titulo);
    // A copy count below 1 is printed as one copy.
    printer.setCopyCount(std::max(1, copias));
    Imprime(paginas, printer);
}

bool ImprimeComDialogo(const std::vector<PaginaRel> &paginas, const QString &titulo, QWidget *pai)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titulo);
    QPrintDialog dialogo(&printer, pai);
    // Cancelling the dialog returns false without printing.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    Imprime(paginas, printer);
    return true;
}

PreviaRelatorio::PreviaRelatorio(std::vector<PaginaRel> paginas, InfoDocumento info, QWidget *pai)
    : QDialog(pai), m_paginas(std::move(paginas)), m_info(std::move(info))
{
    setWindowTitle(m_info.titulo.isEmpty() ? QStringLiteral("Visualização") : m_info.titulo);
    auto *layout = new QVBoxLayout(this);
    auto *barra = new QHBoxLayout;
    auto *imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    auto *pdf = new QPushButton(QStringLiteral("Salvar &PDF"), this);
    auto *menos = new QPushButton(QStringLiteral("-"), this);
    auto *mais = new QPushButton(QStringLiteral("+"), this);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton *b : {imprimir, pdf, menos, mais, fechar})
        barra->addWidget(b);
    barra->addStretch();
    layout->addLayout(barra);
    m_rolagem = new QScrollArea(this);
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_rolagem);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Zoom moves in steps of 25, and DefineZoom keeps it within range.
    connect(menos, &QPushButton::clicked, this, [this] { DefineZoom(m_zoom - 25); });
    connect(mais, &QPushButton::clicked, this, [this] { DefineZoom(m_zoom + 25); });
    // Failures go to the program's exception handler, never into Qt's loop.
    connect(imprimir, &QPushButton::clicked, this, [this] {
        try {
            ImprimeComDialogo(m_paginas, m_info.titulo, this);
        } catch (...) {
            Application().HandleException(nullptr);
        }
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QString(),
                                                             QStringLiteral("Documento PDF (*.pdf)"));
        // An empty name means the save dialog was cancelled.
        if (arquivo.isEmpty())
            return;
        try {
            SalvaPDF(m_paginas, arquivo, m_info);
        } catch (...) {
            Application().HandleException(nullptr);
        }
    });
    resize(900, 700);
    mostra();
}

QImage PreviaRelatorio::ImagemMostrada(int pagina) const
{
    // A page outside the range gives a null image.
    if (pagina < 0 || pagina >= int(m_rotulos.size()))
        return {};
    return m_rotulos[size_t(pagina)]->pixmap().toImage();
}

void PreviaRelatorio::DefineZoom(int percentual)
{
    // Limited to 25–400 percent before the pages are drawn again.
    m_zoom = std::clamp(percentual, 25, 400);
    mostra();
}

void PreviaRelatorio::mostra()
{
    // Each call builds new content. setWidget deletes the previous content widget along with its
    // labels, so m_rotulos is emptied before it is refilled.
    m_conteudo = new QWidget;
    auto *coluna = new QVBoxLayout(m_conteudo);
    m_rotulos.clear();
    // 100% zoom is 96 dpi, so 150% renders at 144 dpi.
    const double dpi = 96.0 * m_zoom / 100.0;
    for (const PaginaRel &p : m_paginas) {
        auto *rotulo = new QLabel(m_conteudo);
        rotulo->setPixmap(QPixmap::fromImage(ImagemPagina(p, dpi)));
        coluna->addWidget(rotulo, 0, Qt::AlignHCenter);
        m_rotulos.push_back(rotulo);
    }
    m_rolagem->setWidget(m_conteudo);
}

} // namespace kv
