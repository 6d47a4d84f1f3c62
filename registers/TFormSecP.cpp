/*
 * Product-section register: the constructor lays out the description and department editors, gives
 * the base query its single-row select, delete statement and field list, and wires a department
 * lookup. Each scroll refreshes the department name from the current row's secpdeppcod. Each state
 * change of the data source also locks or unlocks the department choice. FormCreate attaches the
 * section model, and tbExcluirClick asks that model before the base delete may run.
 */
#include "registers/TFormSecP.h"

#include "core/Mensagem.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModeloSecp.h"
#include "registers/RotinasCadastros.h"
#include "shell/AbrirRotina.h"

TFormSecP *FormSecP = nullptr;

TFormSecP::TFormSecP(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormSecP"));
    SetCaption(QStringLiteral("Manutenção de Seções de Produtos"));
    resize(600, 260);
    PanelTitulo->SetCaption(QStringLiteral("SEÇÃO DO PRODUTO"));

    DBeditDepCod = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBeditDepCod", "secpdeppcod", 120, 38, 60);
    bbdepP = new TBitBtn(GroupBoxCadastro);
    bbdepP->SetName(QStringLiteral("bbdepP"));
    bbdepP->SetBounds(184, 38, 24, 22);
    EditDepPDes = new TEdit(GroupBoxCadastro);
    EditDepPDes->SetName(QStringLiteral("EditDepPDes"));
    EditDepPDes->SetBounds(212, 38, 260, 22);
    EditDepPDes->SetReadOnly(true);
    SpeedButton3 = new TSpeedButton(GroupBoxCadastro);
    SpeedButton3->SetName(QStringLiteral("SpeedButton3"));
    SpeedButton3->SetCaption(QStringLiteral("+"));
    SpeedButton3->SetBounds(476, 38, 22, 22);
    DBEdit3 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit3", "secpdes", 120, 80, 350);

    // The query loads one section by the code in parameter :0. The delete statement keys on the
    // code as it was read, through OLD_secpcod.
    QueryCadastro.SQL.SetText(QStringLiteral("select *\nfrom secp\nwhere secpcod = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from secp where secpcod = :OLD_secpcod"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("secpcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("secpdes"), ftString, 254, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("secpdeppcod"), ftInteger, 0, QStringLiteral("Departamento"),
                      true);

    // Binds DBeditDepCod, EditDepPDes and bbdepP to a lookup over depp by deppcod, with deppdes as
    // the description.
    new TCriadorLookup(DBeditDepCod, {EditDepPDes}, bbdepP,
                       TCriadorSQL(QStringLiteral("depp"), QStringLiteral("deppcod"),
                                   QStringLiteral("deppdes as descricao"))
                           .Provedor());

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    SpeedButton3->OnClick = [this](TObject *s) { SpeedButton3Click(s); };
    // The base handler runs first, then the department controls follow the new state.
    DsCadastro.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaDepartamento();
    };
    QueryCadastro.AfterScroll = [this](TDataSet *d) {
        QueryCadastroAfterScroll(d);
        PreencheControles(QStringLiteral("select deppdes from depp where deppcod = :0"),
                          d->FieldByName(QStringLiteral("secpdeppcod"))->Value(), {EditDepPDes});
    };
    // Sets the initial lock before any state change has fired.
    habilitaDepartamento();
}

TFormSecP::~TFormSecP() = default;

void TFormSecP::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloSecp>(&DsCadastro);
    new TCompCtrl(DBEdit3);
}

void TFormSecP::habilitaDepartamento()
{
    // Only insert and edit unlock the code and its list button; the '+' button stays enabled in
    // every state.
    const bool editando = DsCadastro.State() == dsInsert || DsCadastro.State() == dsEdit;
    DBeditDepCod->SetReadOnly(!editando);
    bbdepP->SetEnabled(editando);
}

void TFormSecP::tbExcluirClick(TObject *Sender)
{
    auto *modelo = static_cast<ModeloSecp *>(Modelo.get());
    // On refusal the model's first error is shown and the base delete never runs.
    if (!modelo->PodeExcluir()) {
        Mensagem(modelo->RetirarErros().first(), 8);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormSecP::SpeedButton3Click(TObject *)
{
    AbrirRotina(QStringLiteral("formdepp"));
}
