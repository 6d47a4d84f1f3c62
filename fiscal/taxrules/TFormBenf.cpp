/*
 * Builds the register of product tax benefits on the shared register form: a description, the
 * benefit code and an observation memo over the beneficios row. A delete is refused while a
 * customer or a product benefit rule still points at the benefit; otherwise the base form deletes
 * it.
 */
#include "fiscal/taxrules/TFormBenf.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "fiscal/taxrules/ModeloBenf.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormBenf *FormBenf = nullptr;

TFormBenf::TFormBenf(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormBenf"));
    SetCaption(QStringLiteral("Manutenção de Benefícios Tributários do Produto"));
    resize(620, 340);
    PanelTitulo->SetCaption(QStringLiteral("BENEFÍCIOS TRIBUTÁRIOS DO PRODUTO [v21.01.27.01]"));
    tbAtualizar->SetVisible(false);

    LabelDes = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    LabelDes->SetName(QStringLiteral("LabelDes"));
    LabelDes->SetBounds(16, 20, 80, 16);
    DBEditDes = new TDBEdit(GroupBoxCadastro);
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    DBEditDes->SetBounds(16, 38, 420, 22);
    // The description and the benefit code are turned to capitals as they are typed.
    DBEditDes->SetCharCase(ecUpperCase);
    DBEditDes->SetDataSource(&DsCadastro);
    DBEditDes->SetDataField(QStringLiteral("ben_des"));

    LabelCBenef = new TLabel(GroupBoxCadastro, QStringLiteral("Código do benefício"));
    LabelCBenef->SetName(QStringLiteral("LabelCBenef"));
    LabelCBenef->SetBounds(450, 20, 140, 16);
    DBEditCBenef = new TDBEdit(GroupBoxCadastro);
    DBEditCBenef->SetName(QStringLiteral("DBEditCBenef"));
    DBEditCBenef->SetBounds(450, 38, 140, 22);
    DBEditCBenef->SetCharCase(ecUpperCase);
    DBEditCBenef->SetDataSource(&DsCadastro);
    DBEditCBenef->SetDataField(QStringLiteral("ben_cbenef"));

    LabelObs = new TLabel(GroupBoxCadastro, QStringLiteral("Observação"));
    LabelObs->SetName(QStringLiteral("LabelObs"));
    LabelObs->SetBounds(16, 68, 80, 16);
    DBMemoObs = new TDBMemo(GroupBoxCadastro);
    DBMemoObs->SetName(QStringLiteral("DBMemoObs"));
    DBMemoObs->SetBounds(16, 86, 574, 90);
    DBMemoObs->SetDataSource(&DsCadastro);
    DBMemoObs->SetDataField(QStringLiteral("ben_obs"));

    // The register reads one benefit by its id, bound as :0; the delete binds the id as it was
    // read.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from Beneficios where Ben_id= :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from beneficios where ben_id = :OLD_ben_id"));

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
}

TFormBenf::~TFormBenf() = default;

void TFormBenf::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // The model is created after the base setup; only the two edits get a TCompCtrl, and the memo
    // gets none.
    Modelo = kv::CriaModelo<ModeloBenf>(&DsCadastro);
    new TCompCtrl(DBEditDes);
    new TCompCtrl(DBEditCBenef);
}

void TFormBenf::tbExcluirClick(TObject *Sender)
{
    // The customer is asked first: its message is the one shown when both
    // name the benefit.
    const QVariant id = QueryCadastro.FieldByName(QStringLiteral("ben_id"))->Value();
    // Checks clibeneficio in cli; limit 1 is used because one match is enough to refuse.
    if (ExisteRegistro(QStringLiteral("select cliparcod from cli where clibeneficio= :0 limit 1"), id)) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Cliente."), 8);
        return;
    }
    // Reached only when no customer uses the benefit; checks the benefit links in ben_trib.
    if (ExisteRegistro(QStringLiteral("select ben_trib_id from ben_trib where ben_trib_ben_id= :0 limit 1"), id)) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Produto."), 8);
        return;
    }
    // With no reference found, the base form's deletion goes ahead.
    TFormBaseCadastro::tbExcluirClick(Sender);
}
