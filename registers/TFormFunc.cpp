/*
 * Builds the job-function register form on the shared register base: edits bound to DsFunc's
 * fields, a CBO code lookup, and the func table's query, delete statement and field definitions.
 * The base form's toolbar drives the dataset, and the handlers wired at the end of the constructor
 * add this table's part. A new record gets code zero and a cleared CBO box. Posting validates and
 * then takes the code from seq_func. Each scroll reloads the CBO description, which is not a
 * column of the query.
 */
#include "registers/TFormFunc.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Global instance pointer. It stays null until something outside this file assigns it, because the
// constructor does not set it.
TFormFunc *FormFunc = nullptr;

TFormFunc::TFormFunc(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormFunc"));
    SetCaption(QStringLiteral("Manutenção de Funções"));
    resize(620, 300);
    PanelTitulo->SetCaption(QStringLiteral("FUNÇÕES [v17.02.10.01]"));
    // Refresh, listing, copy and help are hidden, so only the remaining toolbar buttons act on
    // functions.
    for (TToolButton *b : {tbAtualizar, tbListagem, tbCopiar, tbAjuda})
        b->SetVisible(false);

    QWidget *g = GroupBoxCadastro;
    DBEditFuncCod = kv::EditComRotulo(g, &DsFunc, "DBEditFuncCod", "funccod", QStringLiteral("Código"), 120, 10, 70);
    // The code is never typed: it is zero on a new record and is replaced from the sequence when
    // the record is posted.
    DBEditFuncCod->SetReadOnly(true);
    DBEditFuncDes =
        kv::EditComRotulo(g, &DsFunc, "DBEditFuncDes", "funcdes", QStringLiteral("Descrição"), 120, 50, 330);
    DBEditFuncDes->SetMaxLength(40);
    DBEditFuncSigla =
        kv::EditComRotulo(g, &DsFunc, "DBEditFuncSigla", "funcsigla", QStringLiteral("Sigla"), 460, 50, 50);
    // Two characters, matching the fixed-char size declared for funcsigla below.
    DBEditFuncSigla->SetMaxLength(2);
    DBEditCBOCod = kv::EditComRotulo(g, &DsFunc, "DBEditCBOCod", "funccbocod", QStringLiteral("CBO"), 120, 90, 70);
    DBEditCBOCod->SetMaxLength(6);
    bbCBO = new TBitBtn(g);
    bbCBO->SetName(QStringLiteral("bbCBO"));
    bbCBO->SetBounds(194, 106, 24, 22);
    EditCboDes = new TEdit(g);
    EditCboDes->SetName(QStringLiteral("EditCboDes"));
    EditCboDes->SetBounds(222, 106, 290, 22);
    // EditCboDes is a plain edit, not bound to DsFunc. Only the lookup and the scroll handler
    // write into it.
    EditCboDes->SetReadOnly(true);
    DBEditDesconto =
        kv::EditComRotulo(g, &DsFunc, "DBEditDesconto", "func_desconto", QStringLiteral("Desconto"), 120, 130, 90);

    // The :0 parameter limits the dataset to the rows with one code, so the form shows records by
    // code rather than as a browsed list.
    QueryFunc.SQL.SetText(QStringLiteral("select funccod, funcdes, funcsigla, funccbocod, func_desconto from func "
                                         "where funccod = :0 order by funccod desc"));
    UsFunc.DeleteSQL.SetText(QStringLiteral("delete from func where funccod = :OLD_funccod"));
    // The sizes here agree with the edits' MaxLength: 40 for the description and 2 for the sigla.
    kv::CampoCadastro(QueryFunc, QStringLiteral("funccod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryFunc, QStringLiteral("funcdes"), ftString, 40, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryFunc, QStringLiteral("funcsigla"), ftFixedChar, 2, QStringLiteral("Sigla"), true);
    kv::CampoCadastro(QueryFunc, QStringLiteral("funccbocod"), ftInteger, 0, QStringLiteral("CBO"), true);
    kv::CampoCadastro(QueryFunc, QStringLiteral("func_desconto"), ftFloat, 0, QStringLiteral("Desconto"), false);

    // The by-code statement fills EditCboDes from the typed CBO. The search statement lists code
    // and description, with cbodes cast to varchar before the like match.
    new TCriadorLookup(DBEditCBOCod, {EditCboDes}, bbCBO,
                       ProvedorSQL(QStringLiteral("select cbodes as Descrição from cbo where cbocod =:0 "),
                                       QStringLiteral("select cbocod as Código, cbodes as Descrição from cbo where "
                                                      "cast(cbodes as varchar(254)) like :0 order by cbodes")));
    new TCompCtrl(DBEditFuncDes);

    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    // A refused save was told to the user already.
    tbGravar->OnClick = [this](TObject *s) { kv::ComAviso([this, s] { tbGravarClick(s); }); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    QueryFunc.OnNewRecord = [this](TDataSet *d) { QueryFuncNewRecord(d); };
    QueryFunc.BeforePost = [this](TDataSet *d) { QueryFuncBeforePost(d); };
    QueryFunc.AfterScroll = [this](TDataSet *d) { QueryFuncAfterScroll(d); };
    // Besides the base handling, the CBO list button follows the state, so it is usable only while
    // kv::EmEdicao reports the query in edit.
    DsFunc.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        bbCBO->SetEnabled(kv::EmEdicao(&QueryFunc));
    };
    // Starts disabled because no state change has fired yet when the form is built.
    bbCBO->SetEnabled(false);
}

TFormFunc::~TFormFunc() = default;

void TFormFunc::tbBuscarClick(TObject *)
{
    // Searches by description pattern and lists code, description and sigla, ordered by
    // description.
    Pesquisa(QStringLiteral("select funccod, funcdes, funcsigla from func where funcdes like :0 order by funcdes"),
             &DsFunc, DBEditFuncCod, true);
}

void TFormFunc::tbExcluirClick(TObject *)
{
    kv::ComAviso([this] {
        // Passes the shown function's description and the phrase naming the record kind to
        // ConfirmaExclusao, run inside kv::ComAviso like the save.
        ConfirmaExclusao(&DsFunc, QueryFunc.FieldByName(QStringLiteral("funcdes"))->AsString(),
                         QStringLiteral("a função"));
    });
}

void TFormFunc::QueryFuncNewRecord(TDataSet *DataSet)
{
    TField *codigo = DataSet->FieldByName(QStringLiteral("funccod"));
    // The code is cleared and then set to 0, the value a new row keeps until the post draws the
    // real code.
    LimpaCodigo(codigo);
    codigo->SetAsInteger(0);
    // Without this, the previous row's CBO description would stay beside the new row's empty CBO
    // field.
    EditCboDes->Clear();
}

void TFormFunc::QueryFuncBeforePost(TDataSet *DataSet)
{
    ValidaEGeraSQL(&DsFunc, QStringLiteral("func"), QStringLiteral("funccod"));
    // Drawn only once the checks passed: a refused or cancelled insert
    // leaves no gap behind.
    kv::ChaveDaSequencia(DataSet, QStringLiteral("funccod"), QStringLiteral("select nextval ('seq_func')"));
    VerificarCamposObrigatorios(&DsFunc);
}

void TFormFunc::QueryFuncAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    // The CBO description is not a query column, so it is fetched per row. An invalid QVariant
    // from RetornaValor turns into an empty box through toString.
    EditCboDes->SetText(RetornaValor(QStringLiteral("select cbodes from cbo where cbocod = :0"),
                                     DataSet->FieldByName(QStringLiteral("funccbocod"))->AsInteger())
                            .toString());
}
