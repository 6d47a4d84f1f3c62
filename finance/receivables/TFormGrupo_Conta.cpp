/*
 * Maintains the grupo_conta register on the generic register form. The constructor places
 * description and code edits bound to DsCadastro and gives the register query its select, its
 * delete statement and three fields. Creation runs the base form's creation before it attaches the
 * model and the edit controls. Deletion is refused while any account row points at the group;
 * otherwise it passes to the base deletion.
 */
#include "finance/receivables/TFormGrupo_Conta.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "finance/receivables/ModeloGrupoConta.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormGrupo_Conta *FormGrupo_Conta = nullptr;

TFormGrupo_Conta::TFormGrupo_Conta(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormGrupo_Conta"));
    SetCaption(QStringLiteral("Manutenção de Grupo de Contas"));
    resize(620, 250);
    PanelTitulo->SetCaption(QStringLiteral("GRUPO DE CONTAS [v25.07.22.01]"));

    kv::RotuloEm(GroupBoxCadastro, "Descrição", 120, 20);
    DBEditDescricao = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDescricao", "gc_descricao", 120, 38, 360);
    kv::RotuloEm(GroupBoxCadastro, "Código", 120, 72);
    DBEditCodigo = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditCodigo", "gc_codigo", 120, 90, 120);

    // The select reads one group by the id in :0. The delete matches OLD_gc_id, the id the row had
    // when it was loaded.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from grupo_conta where gc_id = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from grupo_conta where gc_id = :OLD_gc_id"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gc_id"), ftInteger, 0, QStringLiteral("ID"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gc_descricao"), ftString, 60, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gc_codigo"), ftString, 10, QStringLiteral("Código"), false);

    // OnCreate points at the override below, which calls the base FormCreate itself, so the base
    // setup still runs.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
}

TFormGrupo_Conta::~TFormGrupo_Conta()
{
    // The global is cleared only when it points at this instance.
    if (FormGrupo_Conta == this)
        FormGrupo_Conta = nullptr;
}

void TFormGrupo_Conta::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloGrupoConta>(&DsCadastro);
    new TCompCtrl(DBEditDescricao);
    new TCompCtrl(DBEditCodigo);
}

void TFormGrupo_Conta::tbExcluirClick(TObject *Sender)
{
    // With no current row there is no gc_id to test, so nothing is deleted.
    if (QueryCadastro.IsEmpty())
        return;
    // The join stops at the first account whose conta_gc_id is this group. Finding one refuses the
    // deletion with a kind-4 message.
    if (ExisteRegistro(QStringLiteral("select conta from conta join grupo_conta on conta_gc_id = gc_id and gc_id =:0 "
                                      "limit 1"),
                       QueryCadastro.FieldByName(QStringLiteral("gc_id"))->Value())) {
        Mensagem(QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!"), 4);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}
