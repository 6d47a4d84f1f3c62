/*
 * Adapts the NF-e data module TDMNFe to the EmissorNFeRecebimento interface used at the counter
 * receipt. Each call passes the invoice row straight through, with the fixed extra arguments
 * shown.
 */
#include "counter/cash_desk/EmissorNFeRecebimento.h"

#include "dfe/nfe/issuing/TDMNFe.h"

#include <QDateTime>
#include <QString>

namespace {

class EmissorTDMNFe : public EmissorNFeRecebimento
{
public:
    // The observer is registered on the module when the module is built, before any of the calls.
    explicit EmissorTDMNFe(IObserverNFE *observador) { m_dm.DefineObservador(observador); }
    bool GerarNFe(TDataSet *nota) override { return m_dm.GerarNFe(nota, 0, QString(), QDateTime(), false); }
    bool EnviarNFe(TDataSet *nota) override { return m_dm.EnviarNFe(nota, 0, QString(), QDateTime(), false); }
    bool ConsultaNotasNaoConfirmadas(TDataSet *nota) override { return m_dm.ConsultaNotasNaoConfirmadas(nota); }

private:
    // Each emitter owns its own data module, which lives as long as the emitter does.
    TDMNFe m_dm;
};

} // namespace

std::unique_ptr<EmissorNFeRecebimento> CriaEmissorTDMNFe(IObserverNFE *observador)
{
    return std::make_unique<EmissorTDMNFe>(observador);
}
