/*
 * Maintains the cst table, one row per code, with the row loaded by its id into the register
 * query, update object and data source that QueryCst, UsCst and DsCst alias. The description is
 * not bound to the row: it is read by a select of its own whenever the cursor moves and shown in a
 * memo that is writable only while editing. After each post, kv::GravaComTexto saves the row
 * together with a statement that writes the memo's text. m_codigoAntes, taken when an edit begins,
 * limits the duplicate check to new or changed codes. m_descricao lets the text be written only
 * when it differs from what was loaded or saved.
 */
#include "fiscal/taxrules/TFormCadCst.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "fiscal/taxrules/GravacaoComTexto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormCadCst *FormCadCst = nullptr;

namespace {

// Shown both when BeforePost finds the code already stored and when the database refuses the
// insert in AfterPost.
const QString kCstRepetido = QStringLiteral("Código de Substituição tributária já cadastrado.");
// The unique key of the code: a code saved meanwhile by another
// workstation is refused by the database.
const QString kViolacaoUnica = QStringLiteral("23505");

} // namespace

// The base register supplies the query, update object and data source; here they get only the
// select by id, the delete, the field definitions and this form's event handlers.
TFormCadCst::TFormCadCst(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCadCst"));
    SetCaption(QStringLiteral("Manutenção de C.S.T - Código de Substituição Tributária"));
    resize(640, 380);
    PanelTitulo->SetCaption(QStringLiteral("Cadastro de CST"));
    tbAtualizar->SetVisible(false);

    GroupBoxCodigo = new TGroupBox(GroupBoxCadastro);
    GroupBoxCodigo->SetName(QStringLiteral("GroupBoxCodigo"));
    GroupBoxCodigo->SetCaption(QStringLiteral("Código"));
    GroupBoxCodigo->SetBounds(120, 12, 140, 56);
    // The column holds nine characters.
    DBEditCod = kv::EditDoCampo(GroupBoxCodigo, &DsCst, "DBEditCod", "cstcod", 12, 22, 110);
    DBEditCod->SetMaxLength(9);

    GroupBoxDescricao = new TGroupBox(GroupBoxCadastro);
    GroupBoxDescricao->SetName(QStringLiteral("GroupBoxDescricao"));
    GroupBoxDescricao->SetCaption(QStringLiteral("Descrição"));
    GroupBoxDescricao->SetBounds(120, 76, 490, 170);
    MemoCstDes = new TMemo(GroupBoxDescricao);
    MemoCstDes->SetName(QStringLiteral("MemoCstDes"));
    MemoCstDes->SetBounds(12, 22, 466, 136);
    // The memo is not data-aware, so the dataset state cannot lock it; DsCstStateChange opens it
    // for edit and insert.
    MemoCstDes->SetReadOnly(true);

    QueryCst.SetName(QStringLiteral("QueryCst"));
    // The single parameter is the row's id; AfterPost sets it after an insert to reload the new
    // row.
    QueryCst.SQL.SetText(QStringLiteral("select * from cst where cstid = :0"));
    // The database numbers the rows: the insert names no identifier.
    kv::CampoCadastro(QueryCst, QStringLiteral("cstid"), ftInteger, 0, QStringLiteral("Id"), false);
    kv::CampoCadastro(QueryCst, QStringLiteral("cstcod"), ftString, 9, QStringLiteral("Código"), true);
    // The delete finds the row by the id it had when it was loaded.
    UsCst.DeleteSQL.SetText(QStringLiteral("delete from cst where cstid = :OLD_cstid"));

    DsCst.OnStateChange = [this](TDataSource *s) { DsCstStateChange(s); };
    QueryCst.OnNewRecord = [this](TDataSet *d) { QueryCstNewRecord(d); };
    QueryCst.AfterEdit = [this](TDataSet *d) { QueryCstAfterEdit(d); };
    QueryCst.BeforePost = [this](TDataSet *d) { QueryCstBeforePost(d); };
    QueryCst.AfterPost = [this](TDataSet *d) { QueryCstAfterPost(d); };
    QueryCst.AfterCancel = [this](TDataSet *d) { QueryCstAfterCancel(d); };
    QueryCst.AfterScroll = [this](TDataSet *d) { QueryCstAfterScroll(d); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };

    new TCompCtrl(DBEditCod);
    new TCompCtrl(MemoCstDes);
}

TFormCadCst::~TFormCadCst() = default;

// The base handling runs first, and then the memo follows the state: writable only in dsEdit or
// dsInsert, read-only while browsing.
void TFormCadCst::DsCstStateChange(TDataSource *Sender)
{
    DsCadastroStateChange(Sender);
    MemoCstDes->SetReadOnly(DsCst.State() != dsEdit && DsCst.State() != dsInsert);
}

// m_descricao is emptied so that any text typed for the new row differs from it and is written
// after the post.
void TFormCadCst::QueryCstNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("cstcod")));
    MemoCstDes->Clear();
    m_descricao.clear();
}

// BeforePost compares the code against this value, so saving a row whose code is unchanged does
// not find the row itself as a duplicate.
void TFormCadCst::QueryCstAfterEdit(TDataSet *DataSet)
{
    m_codigoAntes = DataSet->FieldByName(QStringLiteral("cstcod"))->AsString();
}

void TFormCadCst::QueryCstBeforePost(TDataSet *DataSet)
{
    // A row whose description column is still null takes the memo's text in the posted row itself,
    // so the text does not depend on the separate update alone.
    if (DataSet->FieldByName(QStringLiteral("csttributacao"))->IsNull() && !MemoCstDes->Text().isEmpty())
        DataSet->FieldByName(QStringLiteral("csttributacao"))->SetAsString(MemoCstDes->Text());
    const QString codigo = DataSet->FieldByName(QStringLiteral("cstcod"))->AsString();
    // A row whose refused insert is saved again is still a new code.
    const bool novo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    // Trace: an edit that keeps code "10" skips the lookup; an edit to "20" while another row
    // holds "20" shows the message, and Abort() ends the post with the row still being edited.
    if ((novo || codigo != m_codigoAntes) && !codigo.isEmpty()
        && ExisteRegistro(QStringLiteral("select cstcod from cst where cstcod=:0"), codigo)) {
        Mensagem(kCstRepetido, 4);
        Abort();
    }
    // This runs only after the duplicate check, so a refused code never reaches it.
    ValidaEGeraSQL(&DsCst, QStringLiteral("cst"), QStringLiteral("cstcod"));
}

// The status, the pending flag and the text are read before kv::GravaComTexto runs, so they
// describe the row as it was posted.
void TFormCadCst::QueryCstAfterPost(TDataSet *DataSet)
{
    const QString descricao = MemoCstDes->Text();
    const bool novo = QueryCst.UpdateStatus() == usInserted;
    const QString codigo = DataSet->FieldByName(QStringLiteral("cstcod"))->AsString();
    const bool pendente = QueryCst.UpdatesPending();
    const bool descricaoAlterada = descricao != m_descricao;
    // This stays empty when there is nothing to write, and kv::GravaComTexto then receives an
    // empty function.
    std::function<void()> escreveTexto;
    if (pendente || descricaoAlterada)
        escreveTexto = [&] {
            // The origin is not edited here; an empty one is stored as an
            // empty text, which the searches by origin find.
            if (pendente)
                ExecutaSQL(QStringLiteral("update cst set cstorigem = '' where cstcod = :0 and cstorigem is null"),
                           codigo);
            // Trace: with "Tributada" in the memo and in m_descricao, no update runs; any
            // difference writes the memo's text to the row with this code.
            if (descricaoAlterada)
                ExecutaSQL(QStringLiteral("update cst set csttributacao = :0 where cstcod = :1"),
                           QVariantList{descricao, codigo});
        };
    try {
        kv::GravaComTexto(QueryCst, escreveTexto);
    } catch (const EDBEngineError &e) {
        // Only the unique-key refusal is turned into the duplicate message; every other database
        // error goes on to the caller.
        if (e.SqlState() != kViolacaoUnica)
            throw;
        // Another workstation saved the code first; the row stays pending
        // for the user to correct.
        Mensagem(kCstRepetido, 4);
        Abort();
    }
    // This is updated only after a successful save, so a refused save leaves the old value and a
    // retry writes the text again.
    m_descricao = descricao;
    // The code is unique, so its lookup yields the one id; the query is then reopened on that id.
    if (novo) {
        // The identifier the database gave the row, so that the row can be
        // deleted at once.
        const QVariant id = RetornaValor(QStringLiteral("select cstid from cst where cstcod = :0"), codigo);
        QueryCst.Close();
        QueryCst.Params[0].SetValue(id);
        QueryCst.Open();
    }
}

// The scroll handler runs again so that the memo drops the typed text and shows the stored
// description.
void TFormCadCst::QueryCstAfterCancel(TDataSet *DataSet)
{
    QueryCadastroAfterCancel(DataSet);
    QueryCstAfterScroll(DataSet);
}

// The description is fetched by code, not read from the row. An empty code, such as an empty set,
// empties the memo without running a query.
void TFormCadCst::QueryCstAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    const QString codigo = DataSet->FieldByName(QStringLiteral("cstcod"))->AsString();
    m_descricao = codigo.isEmpty()
                      ? QString()
                      : RetornaValor(QStringLiteral("Select csttributacao from cst where cstcod = :0"), codigo).toString();
    MemoCstDes->SetText(m_descricao);
}

void TFormCadCst::tbExcluirClick(TObject *)
{
    // A code a tax group or an entry rule names is refused by the database;
    // the refusal is shown as every register shows it.
    kv::ExcluiOuRecusa(
        [&] { ConfirmaExclusao(&DsCst, MemoCstDes->Text(), QStringLiteral("o Código de Substituição Tributária")); });
}

void TFormCadCst::tbBuscarClick(TObject *)
{
    // Matches the typed text against the description cast to varchar(200), and lists id, code and
    // description ordered by id.
    Pesquisa(QStringLiteral("select cstid, cstcod as Cod, Cast(csttributacao as varchar(200)) as Descrição from cst "
                            "where Cast(csttributacao as varchar(200)) like :0 order by cstid"),
             &DsCst, DBEditCod, true);
}

void TFormCadCst::tbListagemClick(TObject *)
{
    // Lists code and description ordered by description.
    Listagem(&DsCst, QStringLiteral("Códigos de Substituição tributária"),
             QStringLiteral("select cstcod,csttributacao from cst order by csttributacao"));
}

void TFormCadCst::tbAjudaClick(TObject *)
{
    Application().HelpContext(29);
}
