/*
 * Register form for fiscal printers in the maq_ecf table, built on the base register form's query,
 * update SQL and data source. The constructor binds each edit to a column and declares the
 * columns. It also wires a company lookup and keeps the company name and its button in step with
 * the current row and the data set state. FormCreate runs the base setup before attaching the
 * ModeloMaqECF model and the per-field controls. ELookUP supplies the lookup's SQL by kind.
 */
#include "counter/coupon/TFormMaqECF.h"

#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "counter/coupon/ModeloMaqECF.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormMaqECF *FormMaqECF = nullptr;

TFormMaqECF::TFormMaqECF(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormMaqECF"));
    SetCaption(QStringLiteral("Manutenção de Impressoras ECF"));
    resize(600, 300);
    PanelTitulo->SetCaption(QStringLiteral("IMPRESSORAS ECF"));

    kv::RotuloEm(GroupBoxCadastro, "Modelo", 120, 20);
    DBEditModelo = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditModelo", "maq_ecf_mod", 120, 38, 300);
    kv::RotuloEm(GroupBoxCadastro, "Nº Série - Fabricação", 120, 66);
    DBEditSerie = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditSerie", "maq_ecf_fab", 120, 84, 300);
    kv::RotuloEm(GroupBoxCadastro, "Caixa do ECF", 120, 112);
    DBEditCaixa = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditCaixa", "maq_ecf_cx", 120, 130, 80);
    kv::RotuloEm(GroupBoxCadastro, "Empresa", 120, 158);
    DBEdit25 = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEdit25", "maq_empparcod", 120, 176, 80);
    // The company code edit takes at most eight characters.
    DBEdit25->SetMaxLength(8);
    bbEmp = new TBitBtn(GroupBoxCadastro);
    bbEmp->SetName(QStringLiteral("bbEmp"));
    bbEmp->SetBounds(204, 176, 24, 22);
    EditEmpDes = new TEdit(GroupBoxCadastro);
    EditEmpDes->SetName(QStringLiteral("EditEmpDes"));
    EditEmpDes->SetBounds(232, 176, 300, 22);
    // Shows the company's name only; it is filled by the after-scroll query and by the lookup,
    // never typed.
    EditEmpDes->SetReadOnly(true);

    // The cadastro query loads one printer at a time by its id.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from maq_ecf where maq_ecf_id= :0"));
    // Deletion keys on the row's id as it was read, through the OLD_ parameter.
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from maq_ecf where maq_ecf_id = :OLD_maq_ecf_id"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("maq_ecf_id"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("maq_ecf_mod"), ftString, 254, QStringLiteral("Modelo"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("maq_ecf_fab"), ftString, 254,
                      QStringLiteral("Nº Série - Fabricação"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("maq_ecf_cx"), ftString, 254, QStringLiteral("Caixa"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("maq_empparcod"), ftInteger, 0, QStringLiteral("Empresa"), true);

    // Space or the button opens the company list; a typed code is checked on
    // leaving the field.
    new TCriadorLookup(DBEdit25, {EditEmpDes}, bbEmp,
                       [this](QObject *s, quint8 tipo, QString &sql) { ELookUP(s, tipo, sql); });

    OnCreate = [this](TObject *s) { FormCreate(s); };
    DsCadastro.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        // The company button is usable only while a row is being inserted or edited; in browse
        // state the lookup cannot change the company.
        bbEmp->SetEnabled(DsCadastro.State() == dsInsert || DsCadastro.State() == dsEdit);
    };
    // The base scroll handling runs first. Then the company's name is read through a subselect on
    // par for the printer's id, so the name follows whichever row is current.
    QueryCadastro.AfterScroll = [this](TDataSet *d) {
        QueryCadastroAfterScroll(d);
        PreencheControles(QStringLiteral("Select (select pardes from par where parcod = maq_empparcod ) from maq_ecf "
                                         "where maq_ecf_id=:0"),
                          d->FieldByName(QStringLiteral("maq_ecf_id"))->Value(), {EditEmpDes});
    };
    // Disabled from the start, because no state change has fired yet when the form is built.
    bbEmp->SetEnabled(false);
}

TFormMaqECF::~TFormMaqECF()
{
    if (FormMaqECF == this)
        FormMaqECF = nullptr;
}

void TFormMaqECF::FormCreate(TObject *Sender)
{
    // The base form must create first so the data source exists before the model is bound to it.
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloMaqECF>(&DsCadastro);
    new TCompCtrl(DBEditModelo);
    new TCompCtrl(DBEditSerie);
    (new TCompCtrl(DBEditCaixa))->AceitarDigitos();
}

// Any kind other than 1 or 2 leaves sql as passed in.
void TFormMaqECF::ELookUP(QObject *, quint8 tipo, QString &sql)
{
    // Both queries join emp, so only parties registered as companies are found. Kind 1 resolves a
    // typed code to a name; kind 2 matches names with like and lists them by name.
    if (tipo == 1)
        sql = QStringLiteral("select pardes from emp join par on parcod=empparcod where empparcod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select parcod,pardes from emp join par on parcod=empparcod where pardes like :0 order by "
                             "pardes");
}
