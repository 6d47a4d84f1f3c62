/*
 * Static helpers that every DANFE layout calls, with no state of their own. ConfigurarPagina and
 * ConfigurarMargens set up the report before its bands are built. CarregarImagem and AjustarBarras
 * serve while elements are placed, and AjustarAlturaIlimitada reworks the finished pages. Printing
 * runs in this order: ImpressoraEscolhida, then ConfigurarImpressora, then the optional dialog,
 * then kv::Imprime.
 */
#include "dfe/nfe/danfe/TDFeReportFortes.h"

#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TRURoDFeReport.h"
#include "platform/report/Pintura.h"
#include "platform/report/Relatorio.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/BaseException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {
// A logo or watermark larger than this is not an image anyone meant to print.
constexpr qint64 rfTamanhoMaximoImagem = 16 * 1024 * 1024;
} // namespace

void TDFeReportFortes::ConfigurarImpressao(kv::Relatorio &relatorio, TRURoDFeReport &DANFe)
{
    ConfigurarMargens(relatorio, DANFe);
}

void TDFeReportFortes::ConfigurarMargens(kv::Relatorio &relatorio, TRURoDFeReport &DANFe)
{
    // The component gives margins in millimetres; kv::Mm converts them into the report's units.
    relatorio.margens = QMarginsF(kv::Mm(DANFe.MargemEsquerda()), kv::Mm(DANFe.MargemSuperior()),
                                  kv::Mm(DANFe.MargemDireita()), kv::Mm(DANFe.MargemInferior()));
}

void TDFeReportFortes::ConfigurarPagina(kv::Relatorio &relatorio)
{
    relatorio.pagina = QSizeF(kv::Px(794), kv::Px(1123));
    relatorio.autor = QStringLiteral("Kelvora");
    relatorio.criador = QStringLiteral("Kelvora (Componente NF-e)");
}

void TDFeReportFortes::ConfigurarImpressora(QPrinter &impressora, const TRURoDFeReport &DANFe)
{
    // Zero or negative copies leave the printer's own copy and duplex settings untouched.
    if (DANFe.NumCopias() <= 0)
        return;
    const QList<QPrinter::DuplexMode> modos = QPrinterInfo::printerInfo(impressora.printerName()).supportedDuplexModes();
    // A printer that lists any two-sided mode is forced to one side.
    if (std::any_of(modos.begin(), modos.end(), [](QPrinter::DuplexMode m) { return m != QPrinter::DuplexNone; }))
        impressora.setDuplex(QPrinter::DuplexNone);
    if (impressora.copyCount() != DANFe.NumCopias())
        impressora.setCopyCount(DANFe.NumCopias());
}

void TDFeReportFortes::Imprimir(const std::vector<kv::PaginaRel> &paginas, const TRURoDFeReport &DANFe,
                                const QString &titulo)
{
    const QString fila = ImpressoraEscolhida(DANFe.Impressora, kv::ImpressorasDisponiveis());
    // A name that matches no queue falls back to the system default printer.
    const QPrinterInfo info = fila.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(fila);
    // With no default printer either, the name is empty in the message.
    if (info.isNull())
        throw kv::BaseException(QStringLiteral("Impressora não encontrada: ") + fila);
    // The printer settings are applied before the dialog, so the dialog opens with the component's
    // copies already set.
    QPrinter impressora(info, QPrinter::HighResolution);
    impressora.setDocName(titulo);
    ConfigurarImpressora(impressora, DANFe);
    if (DANFe.MostraSetup && !DANFe.MostraPreview) {
        // The user may change printer and copies; cancelling prints nothing.
        QPrintDialog dialogo(&impressora);
        if (kv::execModal(dialogo) != QDialog::Accepted)
            return;
    }
    kv::Imprime(paginas, impressora);
}

QString TDFeReportFortes::ImpressoraEscolhida(const QString &impressora, const QStringList &disponiveis)
{
    // Example: "HP:LPT1" is matched as "HP" against the part of each queue name before its own
    // ':'. The queue's full name is returned.
    const QString nome = impressora.section(QLatin1Char(':'), 0, 0).trimmed();
    if (nome.isEmpty())
        return QString();
    for (const QString &fila : disponiveis)
        if (fila.section(QLatin1Char(':'), 0, 0).compare(nome, Qt::CaseInsensitive) == 0)
            return fila;
    return QString();
}

QString TDFeReportFortes::ConfigurarFiltroPDF(const QString &arquivo)
{
    QString nome = arquivo.trimmed();
    if (nome.isEmpty())
        throw ERURoNFeException(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    QFileInfo info(nome);
    // A name with no '/' is taken as a bare file name and placed under kv::pastaPrograma().
    if (!nome.contains(QLatin1Char('/')))
        info = QFileInfo(kv::pastaPrograma() + nome);
    const QString pasta = info.absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // raises an error.
    if (!QDir().mkpath(pasta))
        throw ERURoNFeException(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta +
                                QStringLiteral(" não pode ser criado"));
    return info.absoluteFilePath();
}

bool TDFeReportFortes::CarregarImagem(QImage &imagem, const QString &texto)
{
    // The image is cleared first, so any failure leaves an empty image.
    imagem = QImage();
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    QFileInfo info(t);
    // A file larger than the limit is refused without being read.
    if (info.isFile()) {
        if (info.size() > rfTamanhoMaximoImagem)
            return false;
        imagem.load(t);
    } else {
        // Text that is not an existing file is read as the image's own bytes, subject to the same
        // limit.
        const QByteArray dados = texto.toLatin1();
        if (dados.size() <= rfTamanhoMaximoImagem)
            imagem.loadFromData(dados);
    }
    return !imagem.isNull();
}

void TDFeReportFortes::AjustarBarras(kv::ElementoRel &e, double margemEsquerda)
{
    constexpr double modulo = 0.48;
    // Code 128 C encodes two digits per symbol, so an odd digit count rounds up; for example, 11
    // digits make 6 pairs.
    const qsizetype pares = (e.texto.size() + 1) / 2;
    // Each symbol is 11 modules. Start, check and stop add three more symbols, with the stop 2
    // modules longer. Example: 10 digits give (11 × 8 + 2) × 0.48 = 43.2.
    const double largura = (11 * (pares + 3) + 2) * modulo;
    const double centro = margemEsquerda + e.area.center().x();
    // The left edge is snapped on the page, margin included. Example: margin 20, centre 101 and
    // width 43.2 give (121 − 21.6) / 0.48 = 207.08, which rounds to 207 and yields 99.36. That
    // puts the element at 79.36.
    const double esquerda = std::round((centro - largura / 2) / modulo) * modulo;
    e.area = QRectF(esquerda - margemEsquerda, e.area.top(), largura, e.area.height());
}

void TDFeReportFortes::AjustarAlturaIlimitada(std::vector<kv::PaginaRel> &paginas, double margemInferior)
{
    for (kv::PaginaRel &p : paginas) {
        double fimConteudo = 0;
        // With no footer band, the content may run down to the bottom margin.
        double topoRodape = p.tamanho.height() - margemInferior;
        for (const kv::BandaPagina &b : p.bandas) {
            if (b.tipo == kv::TipoBanda::RodapePagina)
                topoRodape = std::min(topoRodape, b.topo);
            else
                fimConteudo = std::max(fimConteudo, b.topo + b.altura);
        }
        const double sobra = topoRodape - fimConteudo;
        // A page already full to its footer is left as it is.
        if (sobra <= 0)
            continue;
        for (kv::BandaPagina &b : p.bandas)
            if (b.tipo == kv::TipoBanda::RodapePagina)
                b.topo -= sobra;
        for (kv::ItemPagina &i : p.itens)
            if (i.area.top() >= topoRodape - 1e-6)
                i.area.translate(0, -sobra);
        // Example: a 1123 px page with content ending at 500 and a footer at 1000 loses 500 px,
        // and its footer moves to 500.
        p.tamanho.setHeight(p.tamanho.height() - sobra);
    }
}
