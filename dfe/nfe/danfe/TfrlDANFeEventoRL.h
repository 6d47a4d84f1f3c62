#pragma once
// The base of the event layouts (cancellation, correction letter, EPEC ...):
// one report per event, with the event, the DANFE component and the note it
// refers to when that note is loaded. A layout fills its bands in Preparar.

#include "platform/report/Relatorio.h"

#include <memory>

class QIODevice;
class TNFe;
class TRURoNFeDANFeRL;
struct TInfEventoCollectionItem;

class TfrlDANFeEventoRL
{
public:
    TfrlDANFeEventoRL();
    virtual ~TfrlDANFeEventoRL();
    TfrlDANFeEventoRL(const TfrlDANFeEventoRL &) = delete;
    TfrlDANFeEventoRL &operator=(const TfrlDANFeEventoRL &) = delete;

    kv::Relatorio RLEvento;

    // Empty when the event's note is not loaded.
    const TNFe *fpNFe = nullptr;
    TRURoNFeDANFeRL *fpDANFe = nullptr;
    const TInfEventoCollectionItem *fpEvento = nullptr;

    virtual void Preparar() = 0;

    // Scaling belongs to screens; a report drawn in points needs none.
    void AplicarEscala() {}

    // Prints (or previews) one event, with its note when there is one.
    static void ImprimirEventoNota(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento,
                                   const TNFe *NFe);
    static void GerarPDFArquivo(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento, const TNFe *NFe,
                                const QString &Arquivo);
    static void GerarPDFFluxo(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento, const TNFe *NFe,
                              QIODevice &Stream);

private:
    static std::unique_ptr<TfrlDANFeEventoRL> criar(TRURoNFeDANFeRL &DANFe, const TInfEventoCollectionItem &Evento,
                                                    const TNFe *NFe);
    // The PDF's title and keywords come from the note; without one they
    // stay empty.
    void preencherInfoPDF();
};
