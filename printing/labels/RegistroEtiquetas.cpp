#include "printing/labels/RegistroEtiquetas.h"

#include "printing/labels/TFormLayEtiqZebra.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasEtiquetas()
{
    RegistraTela(QStringLiteral("TFormLayEtiqZebra"), TelaDe(FormLayEtiqZebra));
}

} // namespace kv
