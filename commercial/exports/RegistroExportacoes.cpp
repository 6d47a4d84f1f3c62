/*
 * Binds the class names TFrmMalaDireta and TFrmExportCart to their global form pointers, so the
 * shell can open both export screens by name.
 */
#include "commercial/exports/RegistroExportacoes.h"

#include "commercial/exports/TFrmExportCart.h"
#include "commercial/exports/TFrmMalaDireta.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasExportacoes()
{
    RegistraTela(QStringLiteral("TFrmMalaDireta"), TelaDe(FrmMalaDireta));
    RegistraTela(QStringLiteral("TFrmExportCart"), TelaDe(FrmExportCart));
}

} // namespace kv
