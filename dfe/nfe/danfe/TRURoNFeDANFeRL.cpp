/*
 * Implements the DANFE component's print entry points. Each one gathers what to print: one note or
 * every note of the linked NF-e component, the linked event document's events, or the linked
 * voiding document. It builds a PDF name from PathPDF and either NomeDocumento or a key-based
 * default, then hands the work to the static printers of the note, event or voiding layouts. The
 * file-writing PDF calls clear ArquivoPDF first and extend it after each file written.
 * IndiceImpressao tells the path rule which note is current.
 */
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TfrlDANFeEventoRLRetrato.h"
#include "dfe/nfe/danfe/TfrmNFeDAInutRLRetrato.h"
#include "dfe/nfe/messages/TinutNFe.h"
#include "dfe/nfe/danfe/TfrlDANFeRLEtiqueta.h"
#include "dfe/nfe/danfe/TfrlDANFeRLPaisagem.h"
#include "dfe/nfe/danfe/TfrlDANFeRLSimplificado.h"
#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "platform/util/Texto.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

TRURoNFeDANFeRL::TRURoNFeDANFeRL(TRURoComponent *AOwner)
    : TRURoNFeDANFEClass(AOwner)
    , m_fonte(new TFonte(this))
{
}

TRURoNFeDANFeRL::~TRURoNFeDANFeRL() = default;

void TRURoNFeDANFeRL::SetExibeEAN(bool valor)
{
    // A request made while portrait is current is dropped, not remembered for a later layout
    // change.
    m_exibeEAN = TipoDANFE() == tiRetrato ? false : valor;
}

void TRURoNFeDANFeRL::SetTipoDANFE(TRURoTipoImpressao valor)
{
    TRURoNFeDANFEClass::SetTipoDANFE(valor);
    // Only ever cleared here: leaving portrait afterwards keeps the EAN off until SetExibeEAN is
    // called again.
    if (valor == tiRetrato)
        m_exibeEAN = false;
}

std::unique_ptr<TfrlDANFeRL> TRURoNFeDANFeRL::CriarLayout() const
{
    // Landscape and simplified take precedence over Etiqueta, so tiPaisagem with Etiqueta true
    // still gives the landscape form; the label layout is reached only by the remaining types.
    switch (TipoDANFE()) {
    case tiPaisagem:
        return std::make_unique<TfrlDANFeRLPaisagem>();
    case tiSimplificado:
        return std::make_unique<TfrlDANFeRLSimplificado>();
    default:
        break;
    }
    if (Etiqueta)
        return std::make_unique<TfrlDANFeRLEtiqueta>();
    return std::make_unique<TfrlDANFeRLRetrato>();
}

QList<const TNFe *> TRURoNFeDANFeRL::NotasParaImprimir(const TNFe *NFe) const
{
    QList<const TNFe *> notas;
    if (NFe) {
        notas.append(NFe);
        return notas;
    }
    // Without a given note, a linked component that is not a TRURoNFe, or none at all, yields an
    // empty list, and the callers then print nothing.
    if (auto *nfe = dynamic_cast<TRURoNFe *>(RURoNFe()))
        for (int i = 0; i < nfe->NotasFiscais().Count(); ++i)
            notas.append(&nfe->NotasFiscais()[i].NFe());
    return notas;
}

void TRURoNFeDANFeRL::ImprimirDANFE(TNFe *NFe)
{
    TfrlDANFeRL::ImprimirNotas(*this, NotasParaImprimir(NFe));
}

QString TRURoNFeDANFeRL::arquivoPDF(const QString &nomePadrao)
{
    // A name without a suffix gets ".pdf": NomeDocumento "nota" becomes "nota.pdf", while
    // "nota.txt" is kept as is.
    const QString nome = NomeDocumento().isEmpty() ? nomePadrao : NomeDocumento();
    QString arquivo = GetPathPDF() + nome;
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".pdf");
    return arquivo;
}

QString TRURoNFeDANFeRL::arquivoPDFNota(const TNFe &NFe)
{
    const QString arquivo = arquivoPDF(ExtrairChaveAcesso(NFe.infNFe.Id) + QStringLiteral("-nfe.pdf"));
    // The layout writes the file before the name is returned, so a throw here records no name for
    // this note.
    TfrlDANFeRL::GerarPDFArquivo(*this, NFe, arquivo);
    return arquivo;
}

void TRURoNFeDANFeRL::ImprimirDANFEPDF(TNFe *NFe)
{
    // Cleared first so that a failing print leaves no name from an earlier one.
    SetArquivoPDF(QString());
    if (NFe) {
        SetArquivoPDF(arquivoPDFNota(*NFe));
        return;
    }
    const QList<const TNFe *> notas = NotasParaImprimir(nullptr);
    QStringList arquivos;
    try {
        for (int i = 0; i < notas.size(); ++i) {
            // The sub-folder rule reads the note being written.
            IndiceImpressao = i;
            arquivos.append(arquivoPDFNota(*notas[i]));
            // Updated after every file, one name per CR LF line, so a later note that throws still
            // leaves the written files listed.
            SetArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
        }
    } catch (...) {
        // Reset before rethrowing so the next print's path rule does not start at a leftover
        // index.
        IndiceImpressao = 0;
        throw;
    }
    IndiceImpressao = 0;
}

void TRURoNFeDANFeRL::ImprimirDANFEPDF(QIODevice *AStream, TNFe *NFe)
{
    if (!AStream)
        throw ERURoNFeException(QStringLiteral("AStream precisa estar definido"));
    for (const TNFe *nota : NotasParaImprimir(NFe)) {
        // Each note replaces the previous one: the stream ends with the last.
        if (AStream->isOpen() && !AStream->isSequential())
            AStream->seek(0);
        if (auto *arquivo = qobject_cast<QFileDevice *>(AStream))
            arquivo->resize(0);
        else if (auto *buffer = qobject_cast<QBuffer *>(AStream))
            buffer->buffer().clear();
        TfrlDANFeRL::GerarPDFFluxo(*this, *nota, *AStream);
    }
}

std::unique_ptr<TfrlDANFeEventoRL> TRURoNFeDANFeRL::CriarLayoutEvento() const
{
    return std::make_unique<TfrlDANFeEventoRLRetrato>();
}

QList<TInfEventoCollectionItem *> TRURoNFeDANFeRL::eventos() const
{
    QList<TInfEventoCollectionItem *> lista;
    // No linked event document gives an empty list, and every event print then does nothing.
    if (EventoNFe)
        for (int i = 0; i < EventoNFe->Evento.Count(); ++i)
            lista.append(&EventoNFe->Evento.Items(i));
    return lista;
}

const TNFe *TRURoNFeDANFeRL::NotaDoEvento(const TInfEventoCollectionItem &Evento, const TNFe *NFe) const
{
    if (NFe)
        return NFe;
    // Both keys are reduced to digits before comparing, so extra characters on either side do not
    // prevent a match.
    const QString chave = kv::somenteDigitos(Evento.InfEvento.chNFe);
    for (const TNFe *nota : NotasParaImprimir(nullptr))
        if (kv::somenteDigitos(ExtrairChaveAcesso(nota->infNFe.Id)) == chave)
            return nota;
    return nullptr;
}

void TRURoNFeDANFeRL::ImprimirEVENTO(TNFe *NFe)
{
    for (const TInfEventoCollectionItem *evento : eventos())
        TfrlDANFeEventoRL::ImprimirEventoNota(*this, *evento, NotaDoEvento(*evento, NFe));
}

void TRURoNFeDANFeRL::ImprimirEVENTOPDF(TNFe *NFe)
{
    SetArquivoPDF(QString());
    QStringList arquivos;
    for (const TInfEventoCollectionItem *evento : eventos()) {
        // Each file is named after the digits of the event's own Id rather than the note's key.
        const QString arquivo = arquivoPDF(kv::somenteDigitos(ExtrairChaveAcesso(evento->InfEvento.Id)) +
                                           QStringLiteral("-procEventoNFe.pdf"));
        TfrlDANFeEventoRL::GerarPDFArquivo(*this, *evento, NotaDoEvento(*evento, NFe), arquivo);
        arquivos.append(arquivo);
        // Grows after each file, as with the note PDFs.
        SetArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
    }
}

void TRURoNFeDANFeRL::ImprimirEVENTOPDF(QIODevice *AStream, TNFe *NFe)
{
    if (!AStream)
        throw ERURoNFeException(QStringLiteral("AStream precisa estar definido"));
    const QList<TInfEventoCollectionItem *> lista = eventos();
    if (!NFe) {
        // Every event one after the other, each with its own note.
        for (const TInfEventoCollectionItem *evento : lista)
            TfrlDANFeEventoRL::GerarPDFFluxo(*this, *evento, NotaDoEvento(*evento, nullptr), *AStream);
        return;
    }
    // One document only: the note's own event, or else the first event.
    const QString chave = kv::somenteDigitos(ExtrairChaveAcesso(NFe->infNFe.Id));
    for (const TInfEventoCollectionItem *evento : lista)
        if (kv::somenteDigitos(evento->InfEvento.chNFe) == chave) {
            TfrlDANFeEventoRL::GerarPDFFluxo(*this, *evento, NFe, *AStream);
            return;
        }
    if (!lista.isEmpty())
        TfrlDANFeEventoRL::GerarPDFFluxo(*this, *lista.front(), nullptr, *AStream);
}

void TRURoNFeDANFeRL::ImprimirINUTILIZACAO(TNFe *NFe)
{
    // Without a linked voiding document this returns silently, with no error.
    if (InutNFe)
        TfrmNFeDAInutRL::ImprimirInutilizacao(&TfrmNFeDAInutRLRetrato::Criar, *this, *InutNFe, NFe);
}

void TRURoNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe *NFe)
{
    // Named before the layout writes it, and only when there is something
    // to write.
    SetArquivoPDF(QString());
    if (!InutNFe)
        return;
    // Named from the digits of the voiding document's Id.
    const QString arquivo = arquivoPDF(kv::somenteDigitos(InutNFe->Id) + QStringLiteral("-procInutNFe.pdf"));
    SetArquivoPDF(arquivo);
    TfrmNFeDAInutRL::GerarPDFArquivo(&TfrmNFeDAInutRLRetrato::Criar, *this, *InutNFe, NFe, arquivo);
}

void TRURoNFeDANFeRL::ImprimirINUTILIZACAOPDF(QIODevice *AStream, TNFe *NFe)
{
    if (!AStream)
        throw ERURoNFeException(QStringLiteral("AStream precisa estar definido"));
    // The stream is checked even when there is no voiding document to write.
    if (InutNFe)
        TfrmNFeDAInutRL::GerarPDFFluxo(&TfrmNFeDAInutRLRetrato::Criar, *this, *InutNFe, NFe, *AStream);
}
