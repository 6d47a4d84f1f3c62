#pragma once
// The cancellation of a fiscal coupon's invoice: the invoice family's rules
// and, on top of them, the coupon's time limit of 24 hours after the
// invoice's issue.

#include "invoicing/cancellation/TCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"

class TValidadorCancelamentoECF : public TValidadorCancelamentoNotaFiscal
{
public:
    static constexpr int LimiteHoras = 24;

    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    // The invoice's own checks, then the time limit.
    void ValidarCancelamento() override;

private:
    void ValidarLimiteTempo();
};

class TCancelamentoECF : public TCancelamentoNotaFiscal
{
public:
    using TCancelamentoNotaFiscal::TCancelamentoNotaFiscal;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa) override;
};

class TGerenteCancelamentoECF : public TGerenteCancelamentoNotaFiscal
{
public:
    using TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal;
    std::unique_ptr<TCancelamentoNotaFiscal> CriarCancelamento(int nota, int empresa, const QString &motivo,
                                                              bool controlaLote) override;
};
