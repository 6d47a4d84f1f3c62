/*
 * Builds the credit-protection body register from the shared plan form, on the sales data module's
 * data source, with a radio group that stores the body's kind in pcredorg.
 */
#include "registers/TFormPCred.h"

#include "platform/ui/ExtCtrls.h"
#include "registers/TDMVen.h"

TFormPCred *FormPCred = nullptr;

namespace {

kv::MembroCadastroPlano membroPCred()
{
    kv::MembroCadastroPlano m = kv::MembroSimples(
        QStringLiteral("Manutenção de Proteções ao Crédito"), 51, QStringLiteral("pcred"), QStringLiteral("pcredcod"),
        QStringLiteral("pcreddes"), QStringLiteral("Proteção ao Crédito"), QString());
    // Customers' rows name the body and nothing guards them.
    m.excluiInerte = true;
    return m;
}

} // namespace

TFormPCred::TFormPCred(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsPCred, membroPCred())
{
    SetName(QStringLiteral("FormPCred"));
    // The captions and stored codes pair up by position: Govern. is stored as GO and Privado as
    // PR.
    RGOrgao = GrupoDoCampo("RGOrgao", QStringLiteral("Órgão"), {QStringLiteral("Govern."), QStringLiteral("Privado")},
                           {QStringLiteral("GO"), QStringLiteral("PR")}, QStringLiteral("pcredorg"), 8, 126);
    resize(480, 190);
}
