/*
 * Runs the tax-regime register on TFormBaseCadastro. The constructor builds the description edit,
 * the type radio group, the SPED code with its lookup and the credit check box, all bound to
 * DsRegTrib. It also declares QueryRegTrib's fields and the update statement for regtrib keyed on
 * regtribcod. A new row starts with code 0, BeforePost validates it and takes its key from a
 * sequence, and AfterScroll refreshes the SPED description, which is not bound to the dataset.
 * Saving checks a SPED code still being typed, and deleting refuses a regime that a company uses.
 */
#include "registers/TFormRegTrib.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

TFormRegTrib *FormRegTrib = nullptr;

namespace {

// The SPED code is a two-character text in its table and is compared as
// such: "1" is not "01".
const char *const kCCSAPorCodigo = "select ccsades from ccsa where ccsacod=:0";

} // namespace

TFormRegTrib::TFormRegTrib(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormRegTrib"));
    SetCaption(QStringLiteral("Regime de Tributação"));
    resize(620, 300);
    PanelTitulo->SetCaption(QStringLiteral("REGIME DE TRIBUTAÇÃO [V13.10.24.1]"));
    tbAtualizar->SetVisible(false);
    tbListagem->SetVisible(false);

    auto *descricao = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    descricao->SetBounds(120, 20, 80, 16);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsRegTrib, "DBEditDes", "regtribdes", 120, 38, 400);
    DBEditDes->SetMaxLength(80);

    DBRadioGroupTipo = new TDBRadioGroup(GroupBoxCadastro, QStringLiteral("Tipo"));
    DBRadioGroupTipo->SetName(QStringLiteral("DBRadioGroupTipo"));
    DBRadioGroupTipo->SetItems(
        {QStringLiteral("Simples Nacional"), QStringLiteral("Lucro Presumido"), QStringLiteral("Lucro Real")});
    // The values follow the item order: "SN", "LP" and "LR", each two characters to fit
    // regtribtipo.
    DBRadioGroupTipo->SetValues({QStringLiteral("SN"), QStringLiteral("LP"), QStringLiteral("LR")});
    DBRadioGroupTipo->SetBounds(120, 68, 160, 84);
    DBRadioGroupTipo->SetDataSource(&DsRegTrib);
    DBRadioGroupTipo->SetDataField(QStringLiteral("regtribtipo"));

    GroupBoxSped = new TGroupBox(GroupBoxCadastro);
    GroupBoxSped->SetName(QStringLiteral("GroupBoxSped"));
    GroupBoxSped->SetCaption(QStringLiteral("SPED"));
    GroupBoxSped->SetBounds(290, 68, 300, 50);
    DBEditCCSACod = kv::EditDoCampo(GroupBoxSped, &DsRegTrib, "DBEditCCSACod", "regtribccsacod", 8, 20, 40);
    // The limit of two matches the size of the regtribccsacod field.
    DBEditCCSACod->SetMaxLength(2);
    bbCCSA = new TBitBtn(GroupBoxSped);
    bbCCSA->SetName(QStringLiteral("bbCCSA"));
    bbCCSA->SetHint(QStringLiteral("Listagem de Aplicações"));
    bbCCSA->SetBounds(52, 20, 24, 22);
    EditCCSADes = new TEdit(GroupBoxSped);
    EditCCSADes->SetName(QStringLiteral("EditCCSADes"));
    EditCCSADes->SetReadOnly(true);
    EditCCSADes->SetBounds(80, 20, 212, 22);
    new TCriadorLookup(DBEditCCSACod, {EditCCSADes}, bbCCSA, [](QObject *, quint8 tipo, QString &sql) {
        // Tipo 1 uses the exact-code query; any other tipo gets the list. The list matches the
        // code with LIKE but sorts by description.
        sql = tipo == 1 ? QString::fromLatin1(kCCSAPorCodigo)
                        : QStringLiteral("select ccsacod as CST,ccsades as Descrição,ccsatipo as Tipo from ccsa "
                                         "where ccsacod like :0 order by ccsades;");
    });

    GroupBoxCredito = new TGroupBox(GroupBoxCadastro);
    GroupBoxCredito->SetName(QStringLiteral("GroupBoxCredito"));
    GroupBoxCredito->SetCaption(QStringLiteral("Aproveitamento de Crédito"));
    GroupBoxCredito->SetBounds(290, 124, 300, 44);
    DBCheckBoxCredito = new TDBCheckBox(GroupBoxCredito, QStringLiteral("Sim"));
    DBCheckBoxCredito->SetName(QStringLiteral("DBCheckBoxCredito"));
    // A checked box stores "S" in regtribaprovcredicms and an unchecked one "N".
    DBCheckBoxCredito->SetValueChecked(QStringLiteral("S"));
    DBCheckBoxCredito->SetValueUnchecked(QStringLiteral("N"));
    DBCheckBoxCredito->SetBounds(8, 18, 80, 20);
    DBCheckBoxCredito->SetDataSource(&DsRegTrib);
    DBCheckBoxCredito->SetDataField(QStringLiteral("regtribaprovcredicms"));

    QueryRegTrib.SetName(QStringLiteral("QueryRegTrib"));
    // The query loads a single regime by the code parameter.
    QueryRegTrib.SQL.SetText(QStringLiteral("select * from regtrib where regtribcod =:0"));
    kv::CampoCadastro(QueryRegTrib, QStringLiteral("regtribcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryRegTrib, QStringLiteral("regtribdes"), ftString, 80, QStringLiteral("Descrição"), false);
    kv::CampoCadastro(QueryRegTrib, QStringLiteral("regtribtipo"), ftString, 2, QStringLiteral("Tipo"), false);
    kv::CampoCadastro(QueryRegTrib, QStringLiteral("regtribccsacod"), ftString, 2, QStringLiteral("CCSA"), false);
    kv::CampoCadastro(QueryRegTrib, QStringLiteral("regtribaprovcredicms"), ftString, 1,
                      QStringLiteral("Aproveitamento de Crédito"), false);
    // The update statement for regtrib writes all five declared columns, with regtribcod as the
    // key.
    kv::DefineAtualizacao(USRegTrib, QStringLiteral("regtrib"),
                          {QStringLiteral("regtribcod"), QStringLiteral("regtribdes"), QStringLiteral("regtribtipo"),
                           QStringLiteral("regtribccsacod"), QStringLiteral("regtribaprovcredicms")},
                          {QStringLiteral("regtribcod")});

    DsRegTrib.OnStateChange = [this](TDataSource *s) { DsRegTribStateChange(s); };
    QueryRegTrib.OnNewRecord = [this](TDataSet *d) { QueryRegTribNewRecord(d); };
    QueryRegTrib.BeforePost = [this](TDataSet *d) { QueryRegTribBeforePost(d); };
    QueryRegTrib.AfterScroll = [this](TDataSet *d) { QueryRegTribAfterScroll(d); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
}

TFormRegTrib::~TFormRegTrib() = default;

void TFormRegTrib::DsRegTribStateChange(TDataSource *Sender)
{
    DsCadastroStateChange(Sender);
    // The base handler runs first. The list button is then enabled only while editing or
    // inserting.
    bbCCSA->SetEnabled(DsRegTrib.State() == dsEdit || DsRegTrib.State() == dsInsert);
}

void TFormRegTrib::QueryRegTribNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("regtribdes")));
    // Code 0 marks the new row until BeforePost assigns the real key.
    DataSet->FieldByName(QStringLiteral("regtribcod"))->SetAsInteger(0);
}

void TFormRegTrib::QueryRegTribBeforePost(TDataSet *DataSet)
{
    // Validation runs before the key is drawn from regtrib_regtribcod_seq.
    ValidaEGeraSQL(&DsRegTrib, QStringLiteral("regtrib"), QStringLiteral("regtribcod"));
    kv::ChaveDaSequencia(DataSet, QStringLiteral("regtribcod"),
                         QStringLiteral("select nextval ('regtrib_regtribcod_seq')"));
}

void TFormRegTrib::QueryRegTribAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    // The description is looked up through a subselect on the stored row. With no matching SPED
    // code the value is null, and the edit is emptied.
    EditCCSADes->SetText(
        RetornaValor(QStringLiteral("select        cast((select ccsades from ccsa where ccsacod=regtribccsacod) as "
                                    "varchar(254)) from regtrib where regtribcod = :0"),
                     DataSet->FieldByName(QStringLiteral("regtribcod"))->AsInteger())
            .toString());
}

void TFormRegTrib::tbGravarClick(TObject *Sender)
{
    // A code typed and saved without leaving its edit has not been checked.
    const QString ccsa = DBEditCCSACod->Text().trimmed();
    // The check applies only when the focus is on the SPED edit and it is not empty. For example,
    // "1" is refused when the table holds "01". Abort stops the base save.
    if (ActiveControl() == DBEditCCSACod && !ccsa.isEmpty() &&
        !ExisteRegistro(QStringLiteral("select ccsacod from ccsa where ccsacod=:0"), ccsa)) {
        const QString rotulo = QueryRegTrib.FieldByName(QStringLiteral("regtribccsacod"))->DisplayName();
        Mensagem(QStringLiteral("Código \"") + rotulo + QStringLiteral("\" inexistente!"), 4);
        Abort();
    }
    TFormBaseCadastro::tbGravarClick(Sender);
}

void TFormRegTrib::tbExcluirClick(TObject *)
{
    const QVariant codigo = QueryRegTrib.FieldByName(QStringLiteral("regtribcod"))->Value();
    // Any company row that uses this regime blocks the delete.
    if (ExisteRegistro(QStringLiteral("select * from emp where empregtribcod = :0"), codigo)) {
        Mensagem(QStringLiteral("Não é possivel excluir esse Regime de tributação pois já está sendo utilizado no "
                                "Cadastro de Empresa"),
                 4);
        return;
    }
    ConfirmaExclusao(&DsRegTrib, codigo.toString(), QStringLiteral("Regime de Tributação"));
}

void TFormRegTrib::tbBuscarClick(TObject *)
{
    // The search matches the description against a pattern and sorts by description.
    Pesquisa(QStringLiteral("select * from  regtrib where regtribdes like :0 order by regtribdes"), &DsRegTrib,
             DBEditDes, true);
}
