/*
 * Sets up the product grouping register on the shared CRUD form, with five edits bound to the
 * grouping's fields. The base form drives the search through Textos and the data through the
 * module that CriarModulo returns.
 */
#include "registers/TFormAgrup.h"

#include "core/TCompCtrl.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "registers/TDMAgrup.h"

TFormAgrup *FormAgrup = nullptr;

TFormAgrup::TFormAgrup(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormAgrup"));
    SetCaption(QStringLiteral("Cadastro de Agrupamento"));
    PanelTitulo = new TPanel(this, QStringLiteral("CADASTRO DE AGRUPAMENTO[v16.08.29.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    // Each edit takes a field name, a position, a width and a label caption.
    DBEdit1 = EditRotulado(QStringLiteral("agr_prodes"), 10, 10, 400, QStringLiteral("Descrição"));
    DBEdit2 = EditRotulado(QStringLiteral("agr_embalagem"), 10, 52, 200, QStringLiteral("Embalagem"));
    DBEdit3 = EditRotulado(QStringLiteral("agr_un"), 220, 52, 60, QStringLiteral("UN"));
    DBEdit4 = EditRotulado(QStringLiteral("agr_ref"), 10, 94, 200, QStringLiteral("Referencia"));
    DBEdit5 = EditRotulado(QStringLiteral("agr_cod_barras"), 220, 94, 190, QStringLiteral("Cod. Barras"));
    // The edits are named DBEdit1 to DBEdit5 in the order listed, and each one gets a TCompCtrl.
    int n = 1;
    for (TDBEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5}) {
        e->SetName(QStringLiteral("DBEdit%1").arg(n++));
        new TCompCtrl(e);
    }
    // Textos holds, in order: the search field, the subject used in messages, the search query
    // (with :0 for the like pattern), the list title and the full list query.
    FocoBusca = DBEdit1;
    Textos = {QStringLiteral("agr_prodes"), QStringLiteral("o Agrupamento"),
              QStringLiteral("select agr_id,agr_prodes from agrupamento where agr_prodes like :0 order by agr_prodes"),
              QStringLiteral("Agrupamentos"),
              QStringLiteral("select agr_id,agr_prodes from agrupamento order by agr_prodes")};
}

TFormAgrup::~TFormAgrup() = default;

kv::ModuloCadastroSimples *TFormAgrup::CriarModulo()
{
    // The module is parented to the form and kept in DMAgrup as well as returned to the base.
    DMAgrup = new TDMAgrup(this);
    return DMAgrup;
}
