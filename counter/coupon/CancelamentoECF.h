#pragma once
// The cancellation of a fiscal coupon's invoice: the invoice family's rules
// and, on top of them, the coupon's time limit of 24 hours after the
// invoice's issue. The sale's settlement at the cash desk is reversed with
// the invoice (its cash movement cancelled, its documents given back before
// they are cancelled with the instalments), in the same transaction; a
// settlement that cannot be reversed refuses the cancellation with the
// reason.

#include "invoicing/cancellation/TCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"

class TValidadorCancelamentoECF : public TValidadorCancelamentoNotaFiscal
{
public:
    static constexpr int LimiteHoras = 24;

    // `cupomCancelado`: the printer has already cancelled the coupon, so its
    // time limit no longer decides anything.
    TValidadorCancelamentoECF(int nota, int empresa, bool cupomCancelado = false);
    // The invoice's own checks, then the time limit.
    void ValidarCancelamento() override;

private:
    void ValidarLimiteTempo();
    bool m_cupomCancelado;
};

class TCancelamentoECF : public TCancelamentoNotaFiscal
{
public:
    TCancelamentoECF(int nota, int empresa, const QString &motivo, bool controlaLote, bool cupomCancelado = false);
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa) override;
    // The write-offs of the invoice's documents reversed, then the invoice.
    void CancelarNoServidor() override;

private:
    bool m_cupomCancelado;
};

class TGerenteCancelamentoECF : public TGerenteCancelamentoNotaFiscal
{
public:
    TGerenteCancelamentoECF(int nota, const QString &motivo, bool cupomCancelado = false);
    std::unique_ptr<TCancelamentoNotaFiscal> CriarCancelamento(int nota, int empresa, const QString &motivo,
                                                              bool controlaLote) override;

private:
    bool m_cupomCancelado;
};
