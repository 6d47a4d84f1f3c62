#pragma once
// The base of the number-voiding reports: one report for the voiding
// document, with the DANFE component for its options and, when given, the
// note whose issuer is printed. A layout fills its bands in Preparar.

#include "platform/report/Relatorio.h"

#include <memory>

class QIODevice;
class TNFe;
class TRURoNFeDANFeRL;
class TinutNFe;

class TfrmNFeDAInutRL
{
public:
    TfrmNFeDAInutRL();
    virtual ~TfrmNFeDAInutRL();
    TfrmNFeDAInutRL(const TfrmNFeDAInutRL &) = delete;
    TfrmNFeDAInutRL &operator=(const TfrmNFeDAInutRL &) = delete;

    kv::Relatorio RLNFeInut;

    TRURoNFeDANFeRL *fpDANFe = nullptr;
    const TinutNFe *fpInutNFe = nullptr;
    // Empty when no note was given.
    const TNFe *fpNFe = nullptr;

    virtual void Preparar() = 0;

    // The layout to run.
    using Layout = std::unique_ptr<TfrmNFeDAInutRL> (*)();

    static void ImprimirInutilizacao(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe, const TNFe *NFe);
    static void GerarPDFArquivo(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe, const TNFe *NFe,
                                const QString &Arquivo);
    static void GerarPDFFluxo(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe, const TNFe *NFe,
                              QIODevice &Stream);

private:
    static std::unique_ptr<TfrmNFeDAInutRL> criar(Layout layout, TRURoNFeDANFeRL &DANFe, const TinutNFe &InutNFe,
                                                  const TNFe *NFe);
    // With a note, the PDF's title and keywords name it; without one the
    // report's defaults stay.
    void preencherInfoPDF();
};
