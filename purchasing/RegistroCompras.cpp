#include "purchasing/RegistroCompras.h"

#include "purchasing/entry/TFormNF.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCompras()
{
    RegistraTela(QStringLiteral("TFormNF"), TelaDe(FormNF));
}

} // namespace kv
