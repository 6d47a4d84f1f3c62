#pragma once
// Cancels one CT-e: decides from its state whether the tax authority is
// involved, refuses what cannot be cancelled, and cancels the CT-e and its
// receivable title in one transaction. An authorised CT-e is cancelled in
// the system only (no event is sent); a numbered, unauthorised CT-e of an
// accountable operation has its number voided first, which the authority no
// longer offers from layout 4.00 on, so such a CT-e stays as it was.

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

private:
    void Inutilizar(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo, const QString &Justificativa);
    // Refuses a CT-e already cancelled or whose title has a settled or
    // advanced document; returns the title's code and company (0 when none).
    void ValidarNoSistema(int Codigo, int &Titulo, int &Empresa);
};
