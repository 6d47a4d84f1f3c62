#pragma once
// Whether one invoice may be cancelled. The checks raise the message of the
// first that fails; a derived validator runs the base checks first and then
// its own (the fiscal-coupon family of the counter derives from these).

#include <memory>

class TipoOpnf;

class TValidadorCancelamentoNotaFiscal
{
public:
    // Reads the invoice's operation at once.
    TValidadorCancelamentoNotaFiscal(int nota, int empresa);
    virtual ~TValidadorCancelamentoNotaFiscal();

    // In order: already cancelled, the user's right, a transfer whose branch
    // entry invoice is still active, an active return of it.
    virtual void ValidarCancelamento();

    int Nota() const { return m_nota; }
    int Empresa() const { return m_empresa; }
    const TipoOpnf &Operacao() const { return *m_operacao; }

private:
    int m_nota;
    int m_empresa;
    std::unique_ptr<TipoOpnf> m_operacao;
};

// For an NF-e, the tax authority must have cancelled, voided or denied it
// before the database records the cancellation.
class TValidadorCancelamentoNotaFiscalEletronica : public TValidadorCancelamentoNotaFiscal
{
public:
    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    void ValidarCancelamento() override;
};
