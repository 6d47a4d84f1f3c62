/*
 * Maintains the proserv table of services through a TFormBaseCadastro screen, and adds a Relação
 * page that lists the current company's products for printing or export. The constructor builds
 * the controls, declares the record query's fields and wires every handler. FormCreate then
 * installs ModeloProServ, which gives the base class the table, key, sequence and statements.
 * Posting goes through AntesDeGravar (BeforePost) and DepoisDeGravar (AfterPost). These refuse a
 * bad price or a taken description, then write the cached row and the notes in one transaction
 * under an advisory lock. The notes live in MemoObs, not in a dataset field. AposRolagem refills
 * the read-only user, NCM and notes controls for each record.
 */
#include "registers/TFormProServ.h"

#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>

TFormProServ *FormProServ = nullptr;

namespace {

// Saves of services wait for each other here, so that two workstations
// cannot both store one new description.
const QString kTravaServicos = QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.proserv'))");
// Returns the code of another service whose trimmed description equals the given one. :1 excludes
// the row being saved, so saving it again with an unchanged description does not count. Example:
// saving service 7 as 'Corte ' matches a row 12 stored as ' Corte' and returns 12.
const QString kDescricaoUsada =
    QStringLiteral("select proservcod from proserv where trim(proservdes) = :0 and proservcod <> :1");

class ModeloProServ : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    // Gives the base register its table, sequence, single key, description field and the listing
    // and search statements. The listing orders by the description cast to varchar(50). The search
    // filters proservdes with like, so the wildcards come from the caller's pattern.
    void Configurar() override
    {
        Tabela = QStringLiteral("proserv");
        Sequencia = QStringLiteral("proserv_proservcod_seq");
        CampoChave = QStringLiteral("proservcod");
        CamposChave = QStringList{CampoChave};
        CampoDescricao = QStringLiteral("proservdes");
        Entidade = QStringLiteral("o Produto");
        SqlListagem = QStringLiteral("select proservcod as Código,cast(proservdes as varchar(50)) as Descrição "
                                     "from proserv  order by Descrição");
        SqlBusca = QStringLiteral("select proservcod,proservdes as descricao from proserv where proservdes like :0 "
                                  "order by proservdes");
    }
    void NovoRegistro(TDataSet *d) override
    {
        // A new service starts at price zero, which RecusaValorZero refuses, so the user must type
        // a price before the save goes through.
        d->FieldByName(QStringLiteral("proservvl"))->SetAsInteger(0);
    }
};

// The description is taken by another service: the warning, then a silent stop.
void RecusaDescricaoUsada(TDataSet *d)
{
    const QString des = d->FieldByName(QStringLiteral("proservdes"))->AsString();
    // Both sides are trimmed before comparing. Only a returned code above zero stops the save.
    const int outro =
        RetornaValor(kDescricaoUsada, QVariantList{des.trimmed(), d->FieldByName(QStringLiteral("proservcod"))->AsInteger()})
            .toInt();
    if (outro > 0) {
        Mensagem(QStringLiteral("A Descrição: '%1' já está sendo utilizada.").arg(des), 4);
        // Abort ends the post. tbGravarClick rethrows EAbort without a second message, so the
        // warning above is the only notice.
        Abort();
    }
}

} // namespace

// Builds the Relação statement, with empresa formatted into the text as an integer. Inner joins
// keep only products that have a marcas, uve, depp and ce row and an est row for that company. The
// classification levels and the fpe row are optional. AliqEst and st are constant columns.
// Distinct still leaves one row per differing packaging: a product with two uve rows of different
// units appears twice.
QString TFormProServ::SqlRelacao(int empresa)
{
    return QStringLiteral("select distinct procod,prodes as Descricao,uvedes,uveun,proembmaster, \n"
                          "       0.00 as AliqEst,                                  \n"
                          "       cast('N' as char(1)) as st,\n"
                          "       deppcod,deppdes,secpcod,secpdes,catcod,catdes,scatcod,  \n"
                          "       scatdes,proref,proncm                                   \n"
                          "FROM pro\n"
                          "JOIN marcas ON marcascod = promarcascod\n"
                          "JOIN uve ON uveprocod = procod\n"
                          "JOIN est ON estprocod = procod\n"
                          "join depp on prodeppcod = deppcod\n"
                          "left join scat on proscatcod = scatcod\n"
                          "left join cat on procatcod = catcod\n"
                          "left join secp on prosecpcod = secpcod\n"
                          "left join fpe on fpeprocod = procod and fpeempparcod = estempparcod\n"
                          "join ce on cecod = estcecod\n"
                          "where estempparcod = %1\n"
                          "order by Descricao")
        .arg(empresa);
}

// Builds every control by hand and declares the record query's fields. Modelo is not created here
// but in FormCreate.
TFormProServ::TFormProServ(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormProServ"));
    SetCaption(QStringLiteral("Cadastro de Serviços"));
    resize(720, 440);
    PanelTitulo->SetCaption(QStringLiteral("SERVIÇOS [V20.03.13.01]"));
    tbAtualizar->SetVisible(false);

    // Each label is 160 by 16 and sits 16 pixels above the edit it names.
    auto rotulo = [this](const QString &texto, int x, int y) {
        auto *l = new TLabel(GroupBoxCadastro, texto);
        l->SetBounds(x, y, 160, 16);
    };
    rotulo(QStringLiteral("Descrição"), 120, 16);
    DBEditDes = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditDes", "proservdes", 120, 32, 450);
    rotulo(QStringLiteral("Unidade"), 120, 58);
    DBEditUn = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditUn", "proservun", 120, 74, 60);
    rotulo(QStringLiteral("Referência"), 190, 58);
    DBEditRef = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditRef", "proservref", 190, 74, 140);
    rotulo(QStringLiteral("Valor"), 340, 58);
    DBEditVl = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditVl", "proservvl", 340, 74, 100);
    rotulo(QStringLiteral("NCM"), 120, 100);
    DBEditNCM = kv::EditDoCampo(GroupBoxCadastro, &DsCadastro, "DBEditNCM", "proservncm", 120, 116, 100);
    bbNcm = new TBitBtn(GroupBoxCadastro);
    bbNcm->SetName(QStringLiteral("bbNcm"));
    bbNcm->SetBounds(224, 116, 24, 22);
    EditNcmDes = new TEdit(GroupBoxCadastro);
    EditNcmDes->SetName(QStringLiteral("EditNcmDes"));
    EditNcmDes->SetReadOnly(true);
    EditNcmDes->SetBounds(252, 116, 318, 22);
    rotulo(QStringLiteral("Observação"), 120, 142);
    MemoObs = new TMemo(GroupBoxCadastro);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(120, 158, 450, 90);
    rotulo(QStringLiteral("Cadastrado por"), 120, 254);
    EditUsuCad = new TEdit(GroupBoxCadastro);
    EditUsuCad->SetName(QStringLiteral("EditUsuCad"));
    EditUsuCad->SetReadOnly(true);
    EditUsuCad->SetBounds(120, 270, 220, 22);
    rotulo(QStringLiteral("Alterado por"), 350, 254);
    EditUsuAlt = new TEdit(GroupBoxCadastro);
    EditUsuAlt->SetName(QStringLiteral("EditUsuAlt"));
    EditUsuAlt->SetReadOnly(true);
    EditUsuAlt->SetBounds(350, 270, 220, 22);

    // Loads one service by code. Only the delete statement is given here, keyed on the OLD_ value
    // of proservcod, that is, the key as it was read.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from proserv where proservcod = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from proserv where proservcod = :OLD_proservcod"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservdes"), ftString, 120, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservun"), ftString, 10, QStringLiteral("Unidade"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservref"), ftString, 20, QStringLiteral("Referência"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservncm"), ftString, 40, QStringLiteral("NCM"), false);
    // Shown in #,##0.00 form: under a locale with comma grouping, 1234.5 shows as 1,234.50.
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservvl"), ftFloat, 0, QStringLiteral("Valor"), true)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The four audit fields have no caption. AntesDeGravar stamps one user/time pair, chosen by
    // whether the row is new.
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservcadusuparcod"), ftInteger, 0, QString(), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservcadhorario"), ftDateTime, 0, QString(), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservaltusuparcod"), ftInteger, 0, QString(), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("proservalthorario"), ftDateTime, 0, QString(), false);

    (new TCriadorLookup(DBEditNCM, {EditNcmDes}, bbNcm,
                        [](QObject *, quint8 tipo, QString &sql) {
                            // Type 1 reads the description of the NCM number in the code edit.
                            // Type 2 lists NCM numbers whose description matches the like pattern.
                            // Any other type leaves sql as received.
                            if (tipo == 1)
                                sql = QStringLiteral("select ncmdes from ncm where ncmnum =:0 ");
                            else if (tipo == 2)
                                sql = QStringLiteral("select ncmnum,ncmdes as Descrição from ncm where "
                                                     "cast(ncmdes as varchar(254)) like :0 order by ncmdes");
                        }))
        ->PorCodigo = true;

    // The Relação page sits on the base class's PageControl2. It uses its own query and grid,
    // separate from the record dataset.
    TabSheetRelacao = new TTabSheet(PageControl2, QStringLiteral("Relação"));
    TabSheetRelacao->SetName(QStringLiteral("TabSheetRelacao"));
    bbSelVend = new TBitBtn(TabSheetRelacao);
    bbSelVend->SetName(QStringLiteral("bbSelVend"));
    bbSelVend->SetCaption(QStringLiteral("&Selecionar"));
    bbSelVend->SetBounds(8, 8, 100, 26);
    BitBtn2 = new TBitBtn(TabSheetRelacao);
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    BitBtn2->SetCaption(QStringLiteral("Imprimir"));
    BitBtn2->SetBounds(112, 8, 100, 26);
    BitBtn1 = new TBitBtn(TabSheetRelacao);
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetCaption(QStringLiteral("&Exportar"));
    BitBtn1->SetBounds(216, 8, 100, 26);
    PanelTotal = new TPanel(TabSheetRelacao);
    PanelTotal->SetName(QStringLiteral("PanelTotal"));
    PanelTotal->SetBounds(330, 8, 200, 26);
    QueryRelacao.SetName(QStringLiteral("QueryRelacao"));
    QueryRelacao.SetDatabase(vuzov);
    DsRelacao.SetDataSet(&QueryRelacao);
    DBGridRelacao = new TDBGrid(TabSheetRelacao);
    DBGridRelacao->SetName(QStringLiteral("DBGridRelacao"));
    DBGridRelacao->SetReadOnly(true);
    DBGridRelacao->SetBounds(8, 40, 690, 300);
    DBGridRelacao->SetDataSource(&DsRelacao);

    // The BeforePost and AfterScroll wrappers still call the base handlers. The AfterPost wrapper
    // does not.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    bbSelVend->OnClick = [this](TObject *s) { bbSelVendClick(s); };
    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
    QueryCadastro.BeforePost = [this](TDataSet *d) { AntesDeGravar(d); };
    QueryCadastro.AfterPost = [this](TDataSet *d) { DepoisDeGravar(d); };
    QueryCadastro.AfterScroll = [this](TDataSet *d) { AposRolagem(d); };
    // The base state handler runs first. bbNcm is then usable only while the record is being
    // edited or inserted.
    DsCadastro.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        bbNcm->SetEnabled(DsCadastro.State() == dsEdit || DsCadastro.State() == dsInsert);
    };
    // Disabled at start, because no state change has fired yet to set it.
    bbNcm->SetEnabled(false);
}

TFormProServ::~TFormProServ()
{
    // Cleared only when the global still points at this instance, so destroying another instance
    // leaves it alone.
    if (FormProServ == this)
        FormProServ = nullptr;
}

void TFormProServ::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    // Created after the base FormCreate and bound to DsCadastro.
    Modelo = kv::CriaModelo<ModeloProServ>(&DsCadastro);
}

void TFormProServ::RecusaValorZero()
{
    // Written as not greater than zero, so a zero, negative or NaN price is refused. Focus moves
    // to the price edit before Abort, so the user lands on it.
    if (!(QueryCadastro.FieldByName(QStringLiteral("proservvl"))->AsFloat() > 0)) {
        Mensagem(QStringLiteral("O valor do serviço deve ser maior que zero."), 4);
        DBEditVl->SetFocus();
        Abort();
    }
}

// The price is checked here only in edit or insert state, and before the base save runs. EAbort
// passes up unchanged. Any other kv::BaseException becomes a warning and is not rethrown, so the
// caller sees a normal return.
void TFormProServ::tbGravarClick(TObject *Sender)
{
    // The price comes before every other check, the required fields included.
    if (DsCadastro.State() == dsEdit || DsCadastro.State() == dsInsert)
        RecusaValorZero();
    try {
        TFormBaseCadastro::tbGravarClick(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        // Over the screen given back as typed.
        Mensagem(e.message(), 4);
    }
}

void TFormProServ::AntesDeGravar(TDataSet *d)
{
    RecusaValorZero();
    // A row counts as new while it is being inserted, and also once it sits in the cache as
    // inserted but not yet applied. Posting such a row again therefore still stamps the
    // registering user and time, not the altering ones.
    const bool novo = d->State() == dsInsert || d->UpdateStatus() == usInserted;
    const QDateTime agora = DataHoraServidor();
    d->FieldByName(novo ? QStringLiteral("proservcadusuparcod") : QStringLiteral("proservaltusuparcod"))
        ->SetAsInteger(CodigoUsuario);
    d->FieldByName(novo ? QStringLiteral("proservcadhorario") : QStringLiteral("proservalthorario"))
        ->SetAsDateTime(agora);
    // The description check comes after the stamps and before the base BeforePost handler.
    // DepoisDeGravar repeats it under the lock.
    RecusaDescricaoUsada(d);
    QueryCadastroBeforePost(d);
}

// Runs once the post has put the row in the update cache. ApplyUpdates writes the row. The notes
// are written by a separate statement, and only when they differ from m_obs: unchanged notes run
// no update.
void TFormProServ::DepoisDeGravar(TDataSet *d)
{
    const int codigo = d->FieldByName(QStringLiteral("proservcod"))->AsInteger();
    const QString obs = MemoObs->Text();
    // The lock taken next is a transaction-level advisory lock, so it is held until the Commit or
    // Rollback below.
    vuzov->StartTransaction();
    try {
        // Checked again under the lock: another workstation may have stored
        // the same description since the check before the post.
        RetornaValor(kTravaServicos);
        RecusaDescricaoUsada(d);
        if (d->UpdatesPending())
            d->ApplyUpdates();
        if (obs != m_obs)
            ExecutaSQL(QStringLiteral("update proserv set proservobs = :0 where proservcod = :1 "),
                       QVariantList{obs, codigo});
        vuzov->Commit();
    } catch (...) {
        // The save's handler gives the screen back as typed and shows why.
        vuzov->Rollback();
        throw;
    }
    // The cache is cleared only after the database commit succeeded. On failure the cached change
    // stays for another attempt.
    d->CommitUpdates();
    m_obs = obs;
    // Calls the AfterScroll handler directly, so the user names, NCM description and notes are
    // read back from the database.
    if (d->AfterScroll)
        d->AfterScroll(d);
}

void TFormProServ::AposRolagem(TDataSet *d)
{
    QueryCadastroAfterScroll(d);
    const int codigo = d->FieldByName(QStringLiteral("proservcod"))->AsInteger();
    // One statement fills the two user edits and the NCM description, one column per edit in the
    // same order.
    PreencheControles(QStringLiteral("Select  (select pardes from par where parcod = proservcadusuparcod ),         "
                                     "(select pardes from par where parcod = proservaltusuparcod ),         "
                                     "(select ncmdes from ncm where ncmnum = proservncm ) from proserv where "
                                     "proservcod = :0 "),
                      codigo, {EditUsuCad, EditUsuAlt, EditNcmDes});
    // The notes are read only for a code above zero, so a new, unsaved row shows empty notes.
    // m_obs keeps what was shown, so DepoisDeGravar can skip an unchanged update.
    m_obs = codigo > 0 ? RetornaValor(QStringLiteral("select proservobs from proserv where proservcod = :0 "), codigo)
                             .toString()
                       : QString();
    MemoObs->SetText(m_obs);
}

void TFormProServ::tbExcluirClick(TObject *Sender)
{
    const QVariant codigo = QueryCadastro.FieldByName(QStringLiteral("proservcod"))->Value();
    // A service referenced by any servi row is refused here, and the base delete with its
    // confirmation is never reached.
    if (ExisteRegistro(QStringLiteral("select serviservcod from servi where serviproservcod = :0 limit 1"), codigo)) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Serviço está sendo utilizado Nota Fiscal de Serviço!"), 8);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormProServ::bbSelVendClick(TObject *)
{
    // The query is closed before its text is replaced, so it reopens for the session's company.
    // The total shown is the row count after opening.
    QueryRelacao.Close();
    QueryRelacao.SQL.SetText(SqlRelacao(CodigoEmpresa));
    AbreTabela(&QueryRelacao);
    PanelTotal->SetCaption(QStringLiteral("Qtde Total: ") + QString::number(QueryRelacao.RecordCount()));
    PageControl2->SetActivePage(TabSheetRelacao);
}

void TFormProServ::BitBtn2Click(TObject *)
{
    // Needs an open, non-empty relation. The report gets the row count as its Total value and this
    // query under the name QueryRelacao.
    if (!QueryRelacao.Active() || QueryRelacao.IsEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        return;
    }
    ExecutaRave(QStringLiteral("RelPro.RAV"), {QStringLiteral("Total")},
                {QString::number(QueryRelacao.RecordCount())}, {{QStringLiteral("QueryRelacao"), &QueryRelacao}});
}

void TFormProServ::BitBtn1Click(TObject *)
{
    // The file goes to the desktop under a name ending in the server's date and time. The date is
    // written day-month-year and the time as hours, minutes and seconds with no separators, so the
    // name has no colons. No extension is given here.
    ExportaDados(&QueryRelacao, QDir(PastaDesktop()).filePath(
                                    QStringLiteral("Listagem de Serviços ")
                                    + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}
