#pragma once
// What the counter receipt asks of the NF-e data module, for the one
// invoice row it hands over, in normal emission: generate, send, and query
// the notes not yet confirmed. The counter's TDMNFe answers it; tests give
// a scripted stand-in that talks to the observer.

#include <memory>

class IObserverNFE;
class TDataSet;

class EmissorNFeRecebimento
{
public:
    virtual ~EmissorNFeRecebimento() = default;
    virtual bool GerarNFe(TDataSet *nota) = 0;
    virtual bool EnviarNFe(TDataSet *nota) = 0;
    virtual bool ConsultaNotasNaoConfirmadas(TDataSet *nota) = 0;
};

// The counter's TDMNFe, created for the session's company with `observador`.
std::unique_ptr<EmissorNFeRecebimento> CriaEmissorTDMNFe(IObserverNFE *observador);
