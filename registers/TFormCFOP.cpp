/*
 * Edits one row of the cfop table through the base register's query, update statements and data
 * source, used here under CFOP names. The generated statements leave the description out: a memo
 * shows it, each scroll or cancel reloads it from the table, and the after-post step writes it
 * with its own update in the transaction that applies the cached row. Before a post, a new or
 * changed code is checked for an existing row.
 */
#include "registers/TFormCFOP.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"

TFormCFOP *FormCFOP = nullptr;

TFormCFOP::TFormCFOP(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCFOP"));
    SetCaption(QStringLiteral("Manutenção de C.F.O.P.s - Códigos Fiscais de Operações"));
    resize(620, 360);
    PanelTitulo->SetCaption(QStringLiteral("Cadastro de CFOP"));
    tbAtualizar->SetVisible(false);

    auto *codigo = new TLabel(GroupBoxCadastro, QStringLiteral("Código"));
    codigo->SetBounds(120, 20, 60, 16);
    DBEdit1 = kv::EditDoCampo(GroupBoxCadastro, &DsCFOP, "DBEdit1", "cfopcod", 120, 38, 60);
    // Four characters at most, as the key field's display format 0000 shows it; the control
    // attached on the next line accepts digits alone.
    DBEdit1->SetMaxLength(4);
    (new TCompCtrl(DBEdit1))->AceitarDigitos();

    // The choice is stored by position: Entrada writes E and Saída writes S into cfopnat.
    DBRadioGroupNat = new TDBRadioGroup(GroupBoxCadastro, QStringLiteral("Natureza"));
    DBRadioGroupNat->SetName(QStringLiteral("DBRadioGroupNat"));
    DBRadioGroupNat->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída")});
    DBRadioGroupNat->SetValues({QStringLiteral("E"), QStringLiteral("S")});
    DBRadioGroupNat->SetBounds(190, 20, 120, 60);
    DBRadioGroupNat->SetDataSource(&DsCFOP);
    DBRadioGroupNat->SetDataField(QStringLiteral("cfopnat"));

    DBRadioGroupOrig = new TDBRadioGroup(GroupBoxCadastro, QStringLiteral("Origem"));
    DBRadioGroupOrig->SetName(QStringLiteral("DBRadioGroupOrig"));
    DBRadioGroupOrig->SetItems({QStringLiteral("Estadual"), QStringLiteral("Interestadual"),
                                QStringLiteral("Fora do País")});
    DBRadioGroupOrig->SetValues({QStringLiteral("E"), QStringLiteral("I"), QStringLiteral("F")});
    DBRadioGroupOrig->SetBounds(320, 20, 140, 80);
    DBRadioGroupOrig->SetDataSource(&DsCFOP);
    DBRadioGroupOrig->SetDataField(QStringLiteral("cfoporig"));

    auto *devolucao = new TLabel(GroupBoxCadastro, QStringLiteral("CFOP de Devolução"));
    devolucao->SetBounds(120, 104, 140, 16);
    DBEdit7 = kv::EditDoCampo(GroupBoxCadastro, &DsCFOP, "DBEdit7", "cfop_devolucao", 120, 122, 80);
    DBEdit7->SetMaxLength(9);
    bbCFOPDev = new TBitBtn(GroupBoxCadastro);
    bbCFOPDev->SetName(QStringLiteral("bbCFOPDev"));
    bbCFOPDev->SetBounds(204, 122, 24, 22);
    EditCFOPDevDes = new TEdit(GroupBoxCadastro);
    EditCFOPDevDes->SetName(QStringLiteral("EditCFOPDevDes"));
    EditCFOPDevDes->SetReadOnly(true);
    EditCFOPDevDes->SetBounds(232, 122, 360, 22);
    // The lookup asks SqlCFOPDevolucao for its statement by kind, so a return CFOP can never be
    // the code being edited.
    new TCriadorLookup(DBEdit7, {EditCFOPDevDes}, bbCFOPDev,
                       [this](QObject *, quint8 tipo, QString &sql) { sql = SqlCFOPDevolucao(tipo); });

    auto *descricao = new TLabel(GroupBoxCadastro, QStringLiteral("Descrição"));
    descricao->SetBounds(120, 150, 80, 16);
    MemoCFOPDes = new TMemo(GroupBoxCadastro);
    MemoCFOPDes->SetName(QStringLiteral("MemoCFOPDes"));
    MemoCFOPDes->SetBounds(120, 168, 472, 120);
    MemoCFOPDes->SetReadOnly(true);

    QueryCFOP.SetName(QStringLiteral("QueryCFOP"));
    QueryCFOP.SQL.SetText(QStringLiteral("select * from cfop where cfopcod = :0"));
    TField *chave =
        kv::CampoCadastro(QueryCFOP, QStringLiteral("cfopcod"), ftInteger, 0, QStringLiteral("Código"), true);
    chave->SetDisplayFormat(QStringLiteral("0000"));
    kv::CampoCadastro(QueryCFOP, QStringLiteral("cfopnat"), ftString, 1, QStringLiteral("Natureza"), false);
    kv::CampoCadastro(QueryCFOP, QStringLiteral("cfoporig"), ftString, 1, QStringLiteral("Origem"), false);
    kv::CampoCadastro(QueryCFOP, QStringLiteral("cfop_devolucao"), ftInteger, 0, QStringLiteral("CFOP de Devolução"),
                      false);
    // cfopcod is the key of the update and delete statements. cfopdes is absent from the updated
    // columns, so a post never writes the description; QueryCFOPAfterPost does.
    kv::DefineAtualizacao(UsCFOP, QStringLiteral("cfop"),
                          {QStringLiteral("cfopcod"), QStringLiteral("cfopnat"), QStringLiteral("cfoporig"),
                           QStringLiteral("cfop_devolucao")},
                          {QStringLiteral("cfopcod")});

    DsCFOP.OnStateChange = [this](TDataSource *s) { DsCFOPStateChange(s); };
    QueryCFOP.OnNewRecord = [this](TDataSet *d) { QueryCFOPNewRecord(d); };
    QueryCFOP.BeforePost = [this](TDataSet *d) { QueryCFOPBeforePost(d); };
    QueryCFOP.AfterPost = [this](TDataSet *d) { QueryCFOPAfterPost(d); };
    QueryCFOP.AfterCancel = [this](TDataSet *d) { QueryCFOPAfterCancel(d); };
    QueryCFOP.AfterScroll = [this](TDataSet *d) { QueryCFOPAfterScroll(d); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
}

TFormCFOP::~TFormCFOP() = default;

// Both statements end by excluding the screen's current code, read from the open query as an
// integer, or 0 when the query is closed.
QString TFormCFOP::SqlCFOPDevolucao(quint8 tipo) const
{
    // The screen's own code is an integer field, never typed text.
    const QString proprio = QString::number(
        QueryCFOP.Active() ? QueryCFOP.FieldByName(QStringLiteral("cfopcod"))->AsInteger() : 0);
    // Kind 1 fetches the description of the code typed. With 5102 on screen the condition ends in
    // (cfopcod <> 5102), so typing the screen's own code finds nothing.
    if (tipo == 1)
        return QStringLiteral("select cfopdes as Descrição from cfop where cfopcod = :0 and       (cfopcod <> ") +
               proprio + QStringLiteral(") ");
    // Any other kind searches: the parameter is matched with like against the code cast to
    // varchar, and rows come ordered by their description.
    return QStringLiteral("select cfopcod as Código,cast(cfopdes as varchar(254)) as Descrição from cfop where "
                          "Cast(cfopcod as varchar(10)) like :0 and       (cfopcod <> ") +
           proprio + QStringLiteral(")") + QStringLiteral("order by Descrição");
}

void TFormCFOP::DsCFOPStateChange(TDataSource *Sender)
{
    // The base handler runs first. Then the memo and the return-CFOP button follow the edit or
    // insert state: in browse the memo is read-only and the button off.
    DsCadastroStateChange(Sender);
    const bool editando = DsCFOP.State() == dsEdit || DsCFOP.State() == dsInsert;
    MemoCFOPDes->SetReadOnly(!editando);
    bbCFOPDev->SetEnabled(editando);
}

void TFormCFOP::QueryCFOPNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("cfopcod")));
    // New rows default to Entrada and Estadual, the first item of each radio group.
    DataSet->FieldByName(QStringLiteral("cfopnat"))->SetAsString(QStringLiteral("E"));
    DataSet->FieldByName(QStringLiteral("cfoporig"))->SetAsString(QStringLiteral("E"));
}

void TFormCFOP::QueryCFOPBeforePost(TDataSet *DataSet)
{
    TField *codigo = DataSet->FieldByName(QStringLiteral("cfopcod"));
    // The duplicate query runs only for an insert or when the code differs from
    // ChaveAntesDeEditar. Editing 5102 and keeping it skips the query, while changing it to 5103
    // looks 5103 up; a null code skips it too.
    const bool novoCodigo = DataSet->State() == dsInsert || codigo->AsInteger() != ChaveAntesDeEditar.toInt();
    // Read without a lock: a code another workstation takes meanwhile fails
    // on the table's key at the apply, which keeps the row pending.
    if (novoCodigo && !codigo->IsNull() &&
        ExisteRegistro(QStringLiteral("select cfopcod from cfop where cfopcod=:0"), codigo->Value())) {
        Mensagem(QStringLiteral("Código Fiscal de Operação já cadastrado."), 4);
        Abort();
    }
    // Reached only when no duplicate was found; it generates the row's statements for table cfop
    // keyed on cfopcod.
    ValidaEGeraSQL(&DsCFOP, QStringLiteral("cfop"), QStringLiteral("cfopcod"));
}

// Runs after every post. The memo is compared with descricaoGravada_, the text last loaded or
// saved, so an unchanged description issues no statement.
void TFormCFOP::QueryCFOPAfterPost(TDataSet *)
{
    const QString descricao = MemoCFOPDes->Text();
    const bool descricaoAlterada = descricao != descricaoGravada_;
    // A change of the description alone leaves no row pending, and must
    // still be saved.
    if (!QueryCFOP.UpdatesPending() && !descricaoAlterada)
        return;
    // The cached row and the description are written together on vuzov: either both are committed
    // or, on any exception, neither.
    vuzov->StartTransaction();
    try {
        // The row goes first because, for a new CFOP, the description update would otherwise find
        // no row with that code.
        if (QueryCFOP.UpdatesPending())
            QueryCFOP.ApplyUpdates();
        if (descricaoAlterada)
            ExecutaSQL(QStringLiteral("update cfop set cfopdes = :0 where cfopcod = :1"),
                       QVariantList{descricao, QueryCFOP.FieldByName(QStringLiteral("cfopcod"))->AsInteger()});
        vuzov->Commit();
    } catch (...) {
        // After the rollback the exception is rethrown, so descricaoGravada_ keeps the old text
        // and CommitUpdates is not reached.
        vuzov->Rollback();
        throw;
    }
    // Only after a commit does the saved text become the baseline and are the cached updates
    // cleared.
    descricaoGravada_ = descricao;
    QueryCFOP.CommitUpdates();
}

void TFormCFOP::QueryCFOPAfterCancel(TDataSet *DataSet)
{
    QueryCadastroAfterCancel(DataSet);
    // Cancel discards a typed description as well: the memo is reloaded from the table for the
    // current row.
    QueryCFOPAfterScroll(DataSet);
}

void TFormCFOP::QueryCFOPAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->FieldByName(QStringLiteral("cfopcod"))->AsInteger();
    // A code of 0, as for an empty or new row, gives an empty memo without a query. The loaded
    // text becomes the baseline for the next save.
    const QString texto =
        codigo != 0 ? RetornaValor(QStringLiteral("Select cfopdes from cfop where cfopcod = :0"), codigo).toString()
                    : QString();
    MemoCFOPDes->SetText(texto);
    descricaoGravada_ = texto;
}

void TFormCFOP::tbExcluirClick(TObject *)
{
    // Every column that names a CFOP holds it: a tax group's other CFOPs, an
    // entry tax rule, an invoice operation and an invoice's items (a deleted
    // CFOP would drop those items from the fiscal books that join it).
    const QString grupos = QStringLiteral("Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!");
    // Each pair is a query taking the code as parameter and the message shown when it returns a
    // row; the two tax-group queries share one message. The memo text and the noun are passed
    // along with the code.
    kv::ExcluiSeLivre(
        &DsCFOP,
        {{QStringLiteral("select gtcod from gt where :0 in (gtcfopcod, gtcfopncontricms, gtncontribcfopcod,"
                         " gtecfcfopcod) limit 1"),
          grupos},
         {QStringLiteral("select gtentr_cfopcod from gtentr where gtentr_cfopcod = :0 limit 1"), grupos},
         {QStringLiteral("select opnfcod from opnf where :0 in (opnfcfopcode, opnfcfopcodi, opnfcfopcodincontricms)"
                         " limit 1"),
          QStringLiteral("Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Operações de Nota Fiscal!")},
         {QStringLiteral("select nfinfcod from nfi where nficfopcod = :0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Notas Fiscais!")}},
        QueryCFOP.FieldByName(QStringLiteral("cfopcod"))->Value(), MemoCFOPDes->Text(),
        QStringLiteral("o Código Fiscal de Operação"));
}

void TFormCFOP::tbBuscarClick(TObject *)
{
    Pesquisa(QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes like :0 order by "
                            "cfopdes"),
             &DsCFOP, DBEdit1, true);
}

void TFormCFOP::tbListagemClick(TObject *)
{
    Listagem(&DsCFOP, QStringLiteral("Códigos Fiscais de Operações"),
             QStringLiteral("select cfopcod,cfopdes from cfop order by cfopdes"));
}

void TFormCFOP::tbAjudaClick(TObject *)
{
    Application().HelpContext(29);
}
