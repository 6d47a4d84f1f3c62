#include "logistics/loading/RegistroCarregamento.h"

#include "logistics/loading/TFormCar.h"
#include "logistics/loading/TFormCarNf.h"
#include "registers/TDMVen.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCarregamento()
{
    RegistraTela(QStringLiteral("TFormCar"), TelaDe(FormCar));
    RegistraTela(QStringLiteral("TFormCarNf"), TelaDe(FormCarNf));
}

void LigaModuloVendas(TDMVen &modulo)
{
    modulo.FormCarNfAberto = [] { return FormCarNf != nullptr; };
    modulo.AbreNotas = [] {
        if (FormCarNf)
            FormCarNf->AbreNotas();
    };
}

} // namespace kv
