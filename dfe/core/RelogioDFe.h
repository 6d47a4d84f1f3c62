#pragma once
// The time source and the pauses of the fiscal-document exchanges (the
// Integrador's and the web services' polling). Production sleeps for real;
// tests hand in a clock that records the waits instead.

#include <QDateTime>

namespace kv {

class RelogioDFe
{
public:
    virtual ~RelogioDFe() = default;
    virtual QDateTime agora() = 0;
    virtual void esperar(int milissegundos) = 0;
};

// The workstation's clock and a real sleep.
class RelogioSistema : public RelogioDFe
{
public:
    QDateTime agora() override;
    void esperar(int milissegundos) override;
};

} // namespace kv
