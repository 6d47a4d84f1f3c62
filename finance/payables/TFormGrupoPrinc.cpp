/*
 * Register form for rows of grupo_princ, with a description and a code edited under an id. The
 * constructor sets the select by id, the delete statement and the fields. FormCreate attaches a
 * ModeloGrupoPrinc, which tbExcluirClick asks both before deleting and again when the deletion
 * fails.
 */
#include "finance/payables/TFormGrupoPrinc.h"

#include "core/Mensagem.h"
#include "core/TCompCtrl.h"
#include "finance/payables/ModeloGrupoPrinc.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormGrupoPrinc *FormGrupoPrinc = nullptr;

TFormGrupoPrinc::TFormGrupoPrinc(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormGrupoPrinc"));
    SetCaption(QStringLiteral("Manutenção de Grupos Principais"));
    resize(620, 250);
    PanelTitulo->SetCaption(QStringLiteral("GRUPOS PRINCIPAIS"));

    kv::RotuloEm(GroupBoxCadastro, "Descrição", 120, 20);
    DBEditDescricao = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDescricao", "gp_descricao", 120, 38, 360);
    kv::RotuloEm(GroupBoxCadastro, "Código", 120, 72);
    DBEditCodigo = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditCodigo", "gp_codigo", 120, 90, 120);

    // :0 takes the id to load, and :OLD_gp_id is the id the row had when it was read.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from grupo_princ where gp_id = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from grupo_princ where gp_id = :OLD_gp_id"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gp_id"), ftInteger, 0, QStringLiteral("ID"), false);
    // Description holds up to 60 characters and the code up to 10; the id is an integer.
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gp_descricao"), ftString, 60, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("gp_codigo"), ftString, 10, QStringLiteral("Código"), false);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
}

TFormGrupoPrinc::~TFormGrupoPrinc()
{
    if (FormGrupoPrinc == this)
        FormGrupoPrinc = nullptr;
}

void TFormGrupoPrinc::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // Must follow the base FormCreate, and tbExcluirClick casts it back, so it has to remain a
    // ModeloGrupoPrinc.
    Modelo = kv::CriaModelo<ModeloGrupoPrinc>(&DsCadastro);
    new TCompCtrl(DBEditDescricao);
    new TCompCtrl(DBEditCodigo);
}

void TFormGrupoPrinc::tbExcluirClick(TObject *Sender)
{
    // Nothing to delete on an empty query.
    if (QueryCadastro.IsEmpty())
        return;
    auto *modelo = static_cast<ModeloGrupoPrinc *>(Modelo.get());
    // A refusal shows only the model's first error and never asks the question.
    if (!modelo->PodeExcluir()) {
        Mensagem(modelo->RetirarErros().first(), 4);
        return;
    }
    // The model is asked again only after a failure, to tell a refusal of its own from any other
    // error, which is rethrown unchanged.
    try {
        TFormBaseCadastro::tbExcluirClick(Sender);
    } catch (const std::exception &) {
        // An account group filed by another workstation while the question
        // was shown: the database kept the main group; say why.
        if (modelo->PodeExcluir())
            throw;
        Mensagem(modelo->RetirarErros().first(), 4);
    }
}
