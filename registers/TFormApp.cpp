/*
 * Sets up the product application register on the base register form, with one upper-case
 * description field bound to appdes. The base form's query loads one row by appcod, and its delete
 * statement goes by the old appcod. FormCreate builds the model after the base set-up, and delete
 * is refused while any product row still uses the application.
 */
#include "registers/TFormApp.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModeloApp.h"

TFormApp *FormApp = nullptr;

TFormApp::TFormApp(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormApp"));
    SetCaption(QStringLiteral("Manutenção de Aplicações de Produtos"));
    resize(560, 260);
    PanelTitulo->SetCaption(QStringLiteral("APLICAÇÃO DO PRODUTO"));

    Label3 = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    Label3->SetName(QStringLiteral("Label3"));
    Label3->SetBounds(120, 20, 80, 16);
    DBEdit3 = new TDBEdit(GroupBoxCadastro);
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    DBEdit3->SetBounds(120, 38, 300, 22);
    DBEdit3->SetCharCase(ecUpperCase);
    DBEdit3->SetDataSource(&DsCadastro);
    DBEdit3->SetDataField(QStringLiteral("appdes"));

    // Loads a single application by its code bound to :0.
    QueryCadastro.SQL.SetText(QStringLiteral("select * \nfrom app \nwhere appcod= :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from app where appcod = :OLD_appcod"));

    // FormCreate runs the base set-up first, because the model and control below rely on
    // DsCadastro being ready.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
}

TFormApp::~TFormApp() = default;

void TFormApp::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloApp>(&DsCadastro);
    new TCompCtrl(DBEdit3);
}

void TFormApp::tbExcluirClick(TObject *Sender)
{
    // The current row's appcod is bound to :0, and a single est row is enough to refuse the
    // delete.
    if (ExisteRegistro(QStringLiteral("select estappcod from est where estappcod= :0 limit 1"),
                       QueryCadastro.FieldByName(QStringLiteral("appcod"))->Value())) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"), 8);
        return;
    }
    // Only an unused application reaches the base delete.
    TFormBaseCadastro::tbExcluirClick(Sender);
}
