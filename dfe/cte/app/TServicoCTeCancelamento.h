#pragma once
// Cancels one CT-e: decides from its state, on its locked row, whether the
// tax authority is involved, refuses what cannot be cancelled, and cancels
// the CT-e and its receivable title in one transaction. An authorised CT-e
// of an accountable operation is cancelled in the system only after the
// authority registered its cancellation event (within its deadline); a
// numbered, unauthorised one has its number voided first, which the
// authority no longer offers from layout 4.00 on, so such a CT-e stays as
// it was. A registered event or voiding is stored at once and never asked
// for again, so a failure after it can be retried.

#include <QString>

#include <functional>

class TDMCTe;

namespace cte {
class TRURoCTe;
}

class TServicoCTeCancelamento
{
public:
    // Copied from the issue service; kinds 0 information, 1 error, 3 success.
    std::function<void(const QString &Texto, int Tipo)> aoInformar;

    // Without a handler an error raises with its text, the rest is dropped.
    void Informar(const QString &Texto, int Tipo);

    // Raises on every refusal and failure; nothing is changed then.
    void Cancelar(cte::TRURoCTe &Componente, int Codigo, const QString &Justificativa);

    // The authority takes a CT-e's cancellation up to this long after its
    // authorisation.
    static constexpr int PrazoCancelamentoHoras = 168;

private:
    // Sends the cancellation event and stores its protocol; raises, saying
    // the CT-e must be cancelled at the authority, when it is not registered.
    void CancelarNaReceita(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo, const QString &Justificativa);
    void Inutilizar(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo, const QString &Justificativa);
    // Refuses a CT-e already cancelled or whose title has a settled or
    // advanced document; returns the title's code and company (0 when none).
    void ValidarNoSistema(int Codigo, int &Titulo, int &Empresa);
};
