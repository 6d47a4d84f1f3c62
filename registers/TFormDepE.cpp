/*
 * Company-department register on the plan-style base. It is bound to DsDepE on the shared
 * kv::CadastrosComp object and not to data of its own. fonte and membro are evaluated as the
 * base's constructor arguments, so the shared object must exist before this form is built.
 * FormCreate records the form and its permissions in CadastrosComp->FormDepE, and the destructor
 * clears that entry only while it still points at this form.
 */
#include "registers/TFormDepE.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "shell/DatasetsCompartilhados.h"

TFormDepE *FormDepE = nullptr;

namespace tformdepe {

TDataSource *fonte()
{
    // This throws before the base is constructed, so no form comes into being without the shared
    // registers.
    if (!kv::CadastrosComp)
        throw Exception(QStringLiteral("Os cadastros compartilhados não foram criados."));
    return &kv::CadastrosComp->DsDepE;
}

kv::MembroCadastroPlano membro()
{
    // A delete is refused while any sece row has the department code in secedepecod. The check
    // query uses the code as :0 and LIMIT 1.
    kv::MembroCadastroPlano m =
        kv::MembroSimples(QStringLiteral("Manutenção de Departamentos de Empresas"), 25, QStringLiteral("depe"),
                          QStringLiteral("depecod"), QStringLiteral("depedes"),
                          QStringLiteral("Departamentos de Empresas"), QStringLiteral("o Departamento da Empresa"),
                          QStringLiteral("select secedepecod from sece where secedepecod= :0 limit 1"),
                          QStringLiteral("Exclusão Rejeitada. Departamento está sendo utilizado em Seções da Empresa!"));
    return m;
}

} // namespace tformdepe

TFormDepE::TFormDepE(QWidget *parent) : kv::FormCadastroPlano(parent, tformdepe::fonte(), tformdepe::membro())
{
    SetName(QStringLiteral("FormDepE"));
    PanelTitulo = new TPanel(this, QStringLiteral("Departamentos da Empresa"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(220, 48, 300, 22);
    resize(540, 160);
    // DBEdit1 is an edit of the base; here it is capped at 40 characters.
    DBEdit1->SetMaxLength(40);
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

TFormDepE::~TFormDepE()
{
    // Another form may have replaced the entry since, so only this form's own entry is reset.
    if (kv::CadastrosComp && kv::CadastrosComp->FormDepE.form == this)
        kv::CadastrosComp->FormDepE = {};
}

void TFormDepE::FormCreate(TObject *Sender)
{
    // The base runs first so that the permission flags are set before they are copied into the
    // shared entry.
    kv::FormCadastroPlano::FormCreate(Sender);
    kv::CadastrosComp->FormDepE = {this, PodeIncluir, PodeExcluir, PodeAlterar};
}
