/*
 * Sets up the bank register on FormCadastroPlano over the sales module's dataset, using a member
 * description built by membroBan. A labelled edit for the typed bank code, bound to bancod, is
 * added beside the base fields.
 */
#include "registers/TFormBan.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"

TFormBan *FormBan = nullptr;

namespace {

// Bank delete is marked inert, because no in-use query is given here.
kv::MembroCadastroPlano membroBan()
{
    kv::MembroCadastroPlano m =
        kv::MembroSimples(QStringLiteral("Manutenção de Bancos"), 50, QStringLiteral("ban"), QStringLiteral("bancod"),
                          QStringLiteral("bandes"), QStringLiteral("Bancos"), QString());
    // Customers' bank rows name the bank and nothing guards them.
    m.excluiInerte = true;
    return m;
}

} // namespace

TFormBan::TFormBan(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsBan, membroBan())
{
    SetName(QStringLiteral("FormBan"));
    auto *rotulo = new TLabel(this, QStringLiteral("Código"));
    rotulo->SetBounds(320, 80, 60, 16);
    // Bound to bancod through the base form's data source.
    DBEdit2 = kv::EditDoCampo(this, Fonte(), "DBEdit2", "bancod", 320, 98, 60);
    resize(480, 160);
}
