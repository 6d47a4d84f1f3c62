/*
 * Edits product categories. The section code has a lookup on secp, and after each scroll the
 * section and department descriptions are filled from a join of cat, secp and depp. The section
 * edit and its button follow the data source state through habilitaSecao. A deletion must first
 * pass the ModeloCat created in FormCreate, copying duplicates the current row, and the + button
 * opens the section screen.
 */
#include "registers/TFormCat.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModeloCat.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

TFormCat *FormCat = nullptr;

TFormCat::TFormCat(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCat"));
    SetCaption(QStringLiteral("Manutenção de Categorias"));
    resize(600, 280);
    PanelTitulo->SetCaption(QStringLiteral("CATEGORIA DO PRODUTO"));

    DBEdit2 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit2", "catsecpcod", 120, 38, 60);
    bbSecP = new TBitBtn(GroupBoxCadastro);
    bbSecP->SetName(QStringLiteral("bbSecP"));
    bbSecP->SetBounds(184, 38, 24, 22);
    EditSecPDes = new TEdit(GroupBoxCadastro);
    EditSecPDes->SetName(QStringLiteral("EditSecPDes"));
    EditSecPDes->SetBounds(212, 38, 260, 22);
    EditSecPDes->SetReadOnly(true);
    SpeedButton3 = new TSpeedButton(GroupBoxCadastro);
    SpeedButton3->SetName(QStringLiteral("SpeedButton3"));
    SpeedButton3->SetCaption(QStringLiteral("+"));
    SpeedButton3->SetBounds(476, 38, 22, 22);
    EditDepPDes = new TEdit(GroupBoxCadastro);
    EditDepPDes->SetName(QStringLiteral("EditDepPDes"));
    EditDepPDes->SetBounds(212, 66, 260, 22);
    EditDepPDes->SetReadOnly(true);
    DBEdit3 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit3", "catdes", 120, 100, 350);
    tbCopiar->SetVisible(true);

    QueryCadastro.SQL.SetText(QStringLiteral("select *\nfrom cat\nwhere catcod = :0"));
    // Deletes by the key's old value, OLD_catcod.
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from cat where catcod = :OLD_catcod"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("catcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("catsecpcod"), ftInteger, 0, QStringLiteral("Seção"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("catdes"), ftString, 254, QStringLiteral("Descrição"), true);

    // The lookup reads secp by secpcod and shows secpdes in EditSecPDes.
    new TCriadorLookup(DBEdit2, {EditSecPDes}, bbSecP,
                       TCriadorSQL(QStringLiteral("secp"), QStringLiteral("secpcod"),
                                   QStringLiteral("secpdes as Descricao"))
                           .Provedor());

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    SpeedButton3->OnClick = [this](TObject *s) { SpeedButton3Click(s); };
    DsCadastro.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaSecao();
    };
    // The base handler runs first. The query's two columns then fill EditDepPDes and EditSecPDes
    // in that order, selected by the current catcod.
    QueryCadastro.AfterScroll = [this](TDataSet *d) {
        QueryCadastroAfterScroll(d);
        PreencheControles(QStringLiteral("select deppdes,secpdes from cat      join secp on catcod=:0 and "
                                         "catsecpcod=secpcod      join depp on deppcod=secpdeppcod"),
                          d->FieldByName(QStringLiteral("catcod"))->Value(), {EditDepPDes, EditSecPDes});
    };
    // Applied once here so the initial state holds before any state change.
    habilitaSecao();
}

TFormCat::~TFormCat() = default;

void TFormCat::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // Created on form creation, not in the constructor; tbExcluirClick depends on it being a
    // ModeloCat.
    Modelo = kv::CriaModelo<ModeloCat>(&DsCadastro);
    new TCompCtrl(DBEdit3);
}

void TFormCat::habilitaSecao()
{
    // A new category takes its section through the list only.
    DBEdit2->SetReadOnly(DsCadastro.State() != dsEdit);
    // In browse both are off. While inserting, the edit is read-only and the button enabled; while
    // editing, both are open.
    bbSecP->SetEnabled(DsCadastro.State() == dsInsert || DsCadastro.State() == dsEdit);
}

void TFormCat::tbExcluirClick(TObject *Sender)
{
    auto *modelo = static_cast<ModeloCat *>(Modelo.get());
    if (!modelo->PodeExcluir()) {
        // Only the model's first error is shown, and the base deletion is not reached.
        Mensagem(modelo->RetirarErros().first(), 8);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormCat::tbCopiarClick(TObject *)
{
    // The duplicate's source row is selected by the current catcod, and the department and section
    // edits are handed over with it.
    DuplicaRegistro(&DsCadastro, {EditDepPDes, EditSecPDes},
                    QStringLiteral("select catcod,catdes,catsecpcod from cat where catcod=") +
                        QString::number(QueryCadastro.FieldByName(QStringLiteral("catcod"))->AsInteger()));
}

void TFormCat::SpeedButton3Click(TObject *)
{
    // Opens the screen registered under the name TFormSecP.
    kv::MostraTela(QStringLiteral("TFormSecP"));
}
