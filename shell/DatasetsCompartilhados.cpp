/*
 * Builds a single data module holding cached-update queries for partners (par), representatives
 * (rep), departments (depe) and sections (sece), each with an update object and a data source. The
 * constructor wires every event and registers the instance in CadastrosComp. Saving a partner runs
 * in two steps: BeforePost validates, builds the SQL, posts the role row and draws the code.
 * AfterPost then applies par, the client's dependent tables and the client's stock list in one
 * transaction, and clears the caches only after the commit. SincronizaParceiro reloads par by code
 * whenever the partner is not being edited.
 */
#include "shell/DatasetsCompartilhados.h"

#include "core/CamposCodigo.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidacaoCodigo.h"

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

namespace kv {

// Set by the constructor and cleared only by the destructor of that same instance.
// SincronizaParceiro does nothing while it is null.
DatasetsCompartilhados *CadastrosComp = nullptr;

} // namespace kv

namespace datasetscompartilhados {

// The display settings of one column. A null formato or mascara leaves that property of the field
// as it is.
struct Campo {
    const char *nome;
    const char *rotulo;
    bool obrigatorio;
    const char *formato;  // display and edit format
    const char *mascara;
};

// Columns that the opened query lacks are skipped by ajustaCampos, so this list may name more
// columns than a query returns.
constexpr Campo kCamposPar[] = {
    {"parcod", "Código", false, "00000000", nullptr},
    {"pardes", "Razão / Nome", true, nullptr, nullptr},
    {"parcnpjcpf", "C.N.P.J./C.P.F.", true, nullptr, nullptr},
    {"parierg", "I.E./R.G.", true, nullptr, nullptr},
    {"parfan", "Nome Fantasia", true, nullptr, nullptr},
    {"parrua", "Rua", false, nullptr, nullptr},
    {"parbai", "Bairro", false, nullptr, nullptr},
    {"parmuncod", "Município", true, nullptr, nullptr},
    {"parcep", "CEP", false, nullptr, "99.999\\-999;1;_"},
    {"parfone", "Fone", false, nullptr, nullptr},
    {"parfax", "Fax", false, nullptr, nullptr},
    {"parcel", "Celular", false, nullptr, nullptr},
    {"paremail", "e-mail", false, nullptr, nullptr},
    {"parwww", "www", false, nullptr, nullptr},
    {"pardcad", "Data de cadastro", false, nullptr, "!99/99/0000;1;_"},
    {"pardua", "Data da Ultima Alteração", false, nullptr, "!99/99/0000;1;_"},
    {"parsit", "Situação", false, nullptr, nullptr},
};

constexpr Campo kCamposDepE[] = {
    {"depecod", "Código", false, "0000", nullptr},
    {"depedes", "Descrição", true, nullptr, nullptr},
};

constexpr Campo kCamposSecE[] = {
    {"sececod", "Código", false, "0000", nullptr},
    {"secedes", "Descrição", true, nullptr, nullptr},
    {"secedepecod", "Dep.", true, "0000", nullptr},
};

constexpr Campo kCamposRep[] = {
    {"repparcod", "Código", false, "00000000", nullptr},
};

// The fields exist from the first opening on and are reused by name
// afterwards, so their properties are set once they exist.
template <size_t N>
void ajustaCampos(TDataSet *ds, const Campo (&campos)[N])
{
    for (const Campo &c : campos) {
        TField *f = ds->FindField(QString::fromLatin1(c.nome));
        // A name that the opened dataset lacks is skipped instead of raising.
        if (!f)
            continue;
        f->SetDisplayLabel(QString::fromUtf8(c.rotulo));
        f->SetRequired(c.obrigatorio);
        if (c.formato) {
            // The same pattern is used for display and edit, so with "00000000" a code of 42 reads
            // 00000042 in both.
            f->SetDisplayFormat(QString::fromLatin1(c.formato));
            f->SetEditFormat(QString::fromLatin1(c.formato));
        }
        if (c.mascara)
            f->SetEditMask(QString::fromLatin1(c.mascara));
    }
}

// Each parameter starts as integer 0 so the query can be opened before a real key is set. Cached
// updates keep the changes in the dataset until ApplyUpdates runs the statements of the update
// object. With AutoEdit off, typing in a bound control does not put the dataset in edit.
void prepara(TQuery &q, TUpdateSQL &us, TDataSource &ds, const QString &nome, const QString &sql)
{
    q.SetName(nome);
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    for (int i = 0; i < q.ParamCount(); ++i)
        q.Params[i].SetAsInteger(0);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    ds.SetDataSet(&q);
    ds.AutoEdit = false;
}

// True only in dsEdit or dsInsert. Browse, inactive and every other state give false.
bool emEdicao(const TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// A null form, an unknown name or a component of another type all give nullptr, so every caller
// tests the result.
template <class T>
T *componente(TForm *form, const char *nome)
{
    return form ? dynamic_cast<T *>(form->FindComponent(QString::fromLatin1(nome))) : nullptr;
}

// How the rows of a customer's dependent table that have no number of their
// own are numbered.
enum class Numeracao { Nenhuma, Maximo, Sequencia };

// One dependent table of the open client cadastro. The member pointer selects its dataset, and
// numeracao tells how rows without a number of their own get one.
struct Dependente {
    TDataSet *kv::CadastroAberto::*dataSet;
    const char *colunaParceiro;
    const char *colunaNumero;
    Numeracao numeracao;
    const char *sql;  // the highest number of the customer, or the next value
};

// With Maximo, if the client's highest clircod is 5, the rows lacking a number get 6, 7 and so on.
// Sequencia draws seq_cliban once per row. Nenhuma only fills in the partner column.
const Dependente kDependentes[] = {
    {&kv::CadastroAberto::QueryCliSoc, "clisoccliparcod", nullptr, Numeracao::Nenhuma, nullptr},
    {&kv::CadastroAberto::QueryCliR, "clircliparcod", "clircod", Numeracao::Maximo,
     "select max(clircod) from clir where clircliparcod=:0"},
    {&kv::CadastroAberto::QueryCliBan, "clibancliparcod", "clibanid", Numeracao::Sequencia,
     "select nextval('seq_cliban')"},
    {&kv::CadastroAberto::QueryCliRCA, "clircacliparcod", nullptr, Numeracao::Nenhuma, nullptr},
    {&kv::CadastroAberto::QueryCliTC, "clitccliparcod", nullptr, Numeracao::Nenhuma, nullptr},
    {&kv::CadastroAberto::QueryCliPCred, "clipcredcliparcod", "clipcredpcredcod", Numeracao::Maximo,
     "select max(clipcredpcredcod) from clipcred where clipcredcliparcod=:0"},
};

QVariant valor(const TDataSet *ds, const char *coluna)
{
    return ds->FieldByName(QString::fromLatin1(coluna))->Value();
}

// Both sides are rendered with two decimals before they are compared, so 1.5 and 1.50 both give
// "1.50", and 1234.5 gives "1,234.50".
QString valorFormatado(const QVariant &v)
{
    kv::Decimal d;
    kv::Decimal::fromVariant(v, &d);
    return d.format(u"#,##0.00");
}

} // namespace datasetscompartilhados

namespace kv {

DatasetsCompartilhados::DatasetsCompartilhados(QObject *parent) : QObject(parent)
{
    using namespace datasetscompartilhados;
    setObjectName(QStringLiteral("CadastrosComp"));

    // The rep statements are fixed, because its only column is the key.
    prepara(QueryRep, USRep, DsRep, QStringLiteral("QueryRep"),
            QStringLiteral("select repparcod from rep where (repparcod = :0)"));
    USRep.ModifySQL.SetText(QStringLiteral("update rep set repparcod = :repparcod where repparcod = :OLD_repparcod"));
    USRep.InsertSQL.SetText(QStringLiteral("insert into rep (repparcod) values (:repparcod)"));
    USRep.DeleteSQL.SetText(QStringLiteral("delete from rep where repparcod = :OLD_repparcod"));

    // Insert and modify statements of depe, sece and par are rebuilt before
    // each post from the fields that were set or changed.
    prepara(QueryDepE, UsDepE, DsDepE, QStringLiteral("QueryDepE"),
            QStringLiteral("select * from depe where depecod = :0"));
    // Only the delete statement is fixed here. Insert and modify are written by ValidaEGeraSQL in
    // each BeforePost.
    UsDepE.DeleteSQL.SetText(QStringLiteral("delete from depe where depecod = :OLD_depecod"));
    prepara(QuerySecE, UsSecE, DsSecE, QStringLiteral("QuerySecE"),
            QStringLiteral("select * from sece where secedepecod=:0 and sececod=:1"));
    UsSecE.DeleteSQL.SetText(
        QStringLiteral("delete from sece where secedepecod = :OLD_secedepecod and sececod = :OLD_sececod"));
    prepara(QueryPar, USPar, DsPar, QStringLiteral("QueryPar"), QStringLiteral("select * from par where parcod = :0"));
    USPar.DeleteSQL.SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));

    // The settings are applied on every open, because the fields exist only after an open.
    QueryRep.AfterOpen = [](TDataSet *ds) { ajustaCampos(ds, kCamposRep); };
    QueryDepE.AfterOpen = [](TDataSet *ds) { ajustaCampos(ds, kCamposDepE); };
    QuerySecE.AfterOpen = [](TDataSet *ds) { ajustaCampos(ds, kCamposSecE); };
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        ajustaCampos(ds, kCamposPar);
        // The document's change handler is attached on every open, to the field that the open
        // produced.
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) { parcnpjcpfChange(f); };
    };

    QueryPar.OnNewRecord = [this](TDataSet *ds) { QueryParNewRecord(ds); };
    QueryPar.BeforePost = [this](TDataSet *ds) { QueryParBeforePost(ds); };
    QueryPar.AfterPost = [this](TDataSet *ds) { QueryParAfterPost(ds); };
    QueryPar.AfterScroll = [this](TDataSet *ds) { QueryParAfterScroll(ds); };
    // The role row follows the partner row.
    QueryPar.AfterInsert = [](TDataSet *) {
        // When no partner form with a role dataset is open, the partner is inserted alone.
        if (TDataSet *papel = DadosParceiroAberto())
            papel->Insert();
    };
    QueryPar.AfterEdit = [](TDataSet *) {
        // The role row is put in edit only when it is not already there, so a pending insert is
        // not turned into an edit.
        if (TDataSet *papel = DadosParceiroAberto(); papel && !emEdicao(papel))
            papel->Edit();
    };
    QueryPar.AfterCancel = [](TDataSet *) {
        if (TDataSet *papel = DadosParceiroAberto())
            papel->Cancel();
    };
    DsPar.OnStateChange = [this](TDataSource *s) { DsParStateChange(s); };

    QueryDepE.OnNewRecord = [this](TDataSet *ds) { QueryDepENewRecord(ds); };
    QueryDepE.BeforePost = [this](TDataSet *ds) { QueryDepEBeforePost(ds); };
    QueryDepE.AfterPost = [this](TDataSet *) { GravaPendentes(&DsDepE, true); };
    QueryDepE.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsDepE); };
    QueryDepE.AfterScroll = [this](TDataSet *ds) { MostraCodigo(FormDepE.form, ds); };

    QuerySecE.OnNewRecord = [this](TDataSet *ds) { QuerySecENewRecord(ds); };
    QuerySecE.BeforePost = [this](TDataSet *ds) { QuerySecEBeforePost(ds); };
    QuerySecE.AfterPost = [this](TDataSet *) { GravaPendentes(&DsSecE, true); };
    QuerySecE.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsSecE); };
    QuerySecE.AfterScroll = [this](TDataSet *ds) { QuerySecEAfterScroll(ds); };

    QueryRep.OnNewRecord = [this](TDataSet *ds) { QueryRepNewRecord(ds); };
    QueryRep.AfterScroll = [this](TDataSet *ds) { QueryRepAfterScroll(ds); };
    QueryRep.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsRep); };

    // Every state change, cancel and delete redraws the serving form's
    // toolbar.
    for (TDataSource *fonte : {&DsRep, &DsDepE, &DsSecE}) {
        // DsPar is left out of this loop, so its own OnStateChange set above is kept.
        fonte->OnStateChange = [this](TDataSource *s) { atualizaBotoes(s); };
        TDataSet *ds = fonte->DataSet();
        // The AfterDelete set above (GravaExclusao) is kept and run first. Assigning over it would
        // drop the recording of the deletion.
        auto anterior = ds->AfterDelete;
        ds->AfterDelete = [this, fonte, anterior](TDataSet *d) {
            if (anterior)
                anterior(d);
            atualizaBotoes(fonte);
        };
        // No AfterCancel was set earlier for these three queries, so nothing is lost by assigning
        // here.
        ds->AfterCancel = [this, fonte](TDataSet *) { atualizaBotoes(fonte); };
    }

    // The instance is registered only after every handler is wired.
    CadastrosComp = this;
}

DatasetsCompartilhados::~DatasetsCompartilhados()
{
    if (CadastrosComp == this)
        CadastrosComp = nullptr;
}

// Department and section sources use their fixed serving forms. Any other source, here DsRep, uses
// the open representative cadastro. With no serving form, the toolbar is left as it is.
void DatasetsCompartilhados::atualizaBotoes(TDataSource *fonte)
{
    FormServido servido;
    if (fonte == &DsDepE) {
        servido = FormDepE;
    } else if (fonte == &DsSecE) {
        servido = FormSecE;
        const TDataSetState estado = fonte->State();
        if (auto *dep = datasetscompartilhados::componente<TDBEdit>(servido.form, "DBEdit2"))
            dep->SetReadOnly(estado == dsEdit);
        if (auto *bb = datasetscompartilhados::componente<TControl>(servido.form, "bbDepE"))
            bb->SetEnabled(estado == dsInsert);
    } else if (const CadastroAberto *rep = CadastroParceiroAberto(CadastroParceiro::Representante)) {
        servido = {rep->form, rep->incluir, rep->excluir, rep->alterar};
        // bbCidade can be used only while the rep row is in edit or insert.
        if (auto *bb = datasetscompartilhados::componente<TControl>(servido.form, "bbCidade"))
            bb->SetEnabled(datasetscompartilhados::emEdicao(fonte->DataSet()));
    }
    if (servido.form)
        HabilitaBotoes(fonte, servido.form, servido.incluir, servido.excluir, servido.alterar);
}

void DatasetsCompartilhados::QueryParNewRecord(TDataSet *DataSet)
{
    // Code 0 marks a partner that has no code yet. QueryParBeforePost draws one only while the
    // code is zero or below.
    DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(QStringLiteral("A"));
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    // The mask is cleared, so a new partner's document can be typed in any shape before it is
    // checked.
    documento->SetEditMask(QString());
    LimpaCodigo(documento);
}

void DatasetsCompartilhados::QueryParBeforePost(TDataSet *DataSet)
{
    using namespace datasetscompartilhados;
    // A new partner whose first save was refused is posted again in edit
    // state, but it is still a new partner for every step below.
    EstadoPar = DataSet->UpdateStatus() == usInserted ? dsInsert : DataSet->State();
    // From here on, inserindo is true both for a plain insert and for a repost after a refused
    // first save.
    const bool inserindo = EstadoPar == dsInsert;

    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    // "*" marks a partner without a document and stays as it is.
    // Assigned only when it differs, so the document check does not run again.
    if (inserindo && documento->AsString() != QLatin1String("*")) {
        const QString limpo = SoAlfanumericos(documento->AsString());
        if (limpo != documento->AsString())
            documento->SetAsString(limpo);
    }

    // Dates come from the server clock. pardua is set on every save, and pardcad only when the
    // partner is new.
    const QDate hoje = DataHoraServidor().date();
    DataSet->FieldByName(QStringLiteral("pardua"))->SetAsDate(hoje);
    if (inserindo)
        DataSet->FieldByName(QStringLiteral("pardcad"))->SetAsDate(hoje);

    // The first open cadastro of these four that lacks its own saving copies pardes into parfan.
    // The break ensures the copy happens once.
    for (CadastroParceiro c : {CadastroParceiro::Motorista, CadastroParceiro::Funcionario,
                               CadastroParceiro::Representante, CadastroParceiro::Promotor})
        if (const CadastroAberto *aberto = CadastroParceiroAberto(c); aberto && !aberto->gravacaoPropria) {
            DataSet->FieldByName(QStringLiteral("parfan"))->SetValue(DataSet->FieldByName(QStringLiteral("pardes"))->Value());
            break;
        }

    if (const CadastroAberto *cliente = CadastroParceiroAberto(CadastroParceiro::Cliente);
        cliente && cliente->ItemSituacao) {
        // 0 stores "A" and 1 stores "I". Any other index, such as -1 for no selection, leaves
        // parsit as it was.
        const int item = cliente->ItemSituacao();
        if (item == 0 || item == 1)
            DataSet->FieldByName(QStringLiteral("parsit"))->SetAsString(item == 0 ? QStringLiteral("A")
                                                                                   : QStringLiteral("I"));
    }

    // Validation and SQL generation run before the role row is posted and before a code is drawn,
    // so a refused validation consumes no sequence value.
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));

    // The role row is posted here so that its cached change already exists when GravaParceiro
    // applies and commits it.
    if (TDataSet *papel = DadosParceiroAberto(); papel && emEdicao(papel)) {
        GeraSQLPapeisParceiro();
        papel->Post();
    }

    // The code drawn for the refused attempt is kept.
    if (inserindo && DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger() <= 0) {
        // The drawn sequence value goes through CodigoComDV, and the result is kept in
        // UltimoCodigo as well as in parcod.
        UltimoCodigo = CodigoComDV(RetornaValor(QStringLiteral("select nextval('seq_par')")).toInt());
        DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(UltimoCodigo);
    }
}

void DatasetsCompartilhados::QueryParAfterPost(TDataSet *)
{
    GravaParceiro();
}

void DatasetsCompartilhados::GravaParceiro()
{
    using namespace datasetscompartilhados;
    // EstadoPar was set in QueryParBeforePost, so a repost after a refused insert still counts as
    // inserted here.
    const bool inserido = EstadoPar == dsInsert;
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    const CadastroAberto *cliente = CadastroParceiroAberto(CadastroParceiro::Cliente);
    // A client cadastro without a role dataset is treated as absent, and every client step is
    // skipped.
    if (cliente && !cliente->papel)
        cliente = nullptr;
    TDataSet *papel = DadosParceiroAberto();

    // par is applied first, then the sequences, the block note, the dependents and the stock. Any
    // failure rolls all of them back and rethrows, leaving the caches pending so the save can be
    // tried again.
    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPar.ApplyUpdates();
        CriaSequenciasEmpresa(inserido, codigo);
        if (cliente) {
            // Only a newly inserted client gets the credit block note.
            if (inserido)
                ExecutaSQL(QStringLiteral("update cli set clibloqobs='CLIENTE NAO ANALISADO PELO CREDITO'"
                                          " where cliparcod=:0"),
                           codigo);
            GravaDependentesCliente(codigo);
            GravaEstoqueCliente(codigo);
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }

    // Caches are cleared only after the commit succeeded, never inside the transaction.
    QueryPar.CommitUpdates();
    if (papel)
        papel->CommitUpdates();
    if (cliente) {
        ConfirmaDependentesCliente();
        // The stock list is reconciled above; what it cached is now stored.
        if (cliente->QueryEstCli && cliente->QueryEstCli->Active())
            cliente->QueryEstCli->CommitUpdates();
    }
    // EstadoPar follows the query's state after the save, so a later post is judged afresh.
    EstadoPar = QueryPar.State();
    // The role dataset's AfterScroll is run by hand so its controls show the saved row.
    if (papel && papel->AfterScroll)
        papel->AfterScroll(papel);
}

// Clears the cached changes of each active dependent dataset of the open client. It is run only
// after GravaParceiro's commit, so failed applies stay pending.
void ConfirmaDependentesCliente()
{
    using namespace datasetscompartilhados;
    const CadastroAberto *cliente = CadastroParceiroAberto(CadastroParceiro::Cliente);
    if (!cliente)
        return;
    for (const Dependente &d : kDependentes)
        if (TDataSet *ds = cliente->*d.dataSet; ds && ds->Active())
            ds->CommitUpdates();
}

// For each active dependent dataset, rows without a partner code get the new code and rows without
// a number get one as kDependentes says. Then the pending changes are applied inside the caller's
// transaction.
void GravaDependentesCliente(int codigo)
{
    using namespace datasetscompartilhados;
    const CadastroAberto *cliente = CadastroParceiroAberto(CadastroParceiro::Cliente);
    if (!cliente)
        return;
    for (const Dependente &d : kDependentes) {
        TDataSet *ds = cliente->*d.dataSet;
        if (!ds || !ds->Active())
            continue;
        TField *parceiro = ds->FieldByName(QString::fromLatin1(d.colunaParceiro));
        TField *numero = d.colunaNumero ? ds->FieldByName(QString::fromLatin1(d.colunaNumero)) : nullptr;
        int proximo = 0;
        // The highest number is read once, before the loop, and counted up locally. A client with
        // no rows gets null, which toInt turns into 0, so the first row gets 1.
        if (d.numeracao == Numeracao::Maximo)
            proximo = RetornaValor(QString::fromLatin1(d.sql), codigo).toInt();

        // Controls are detached while the rows are walked and reattached on both the normal path
        // and the error path.
        ds->DisableControls();
        try {
            ds->First();
            while (!ds->Eof()) {
                // A row can need both fills, and the second Edit finds the row already in edit.
                if (parceiro->AsInteger() <= 0) {
                    ds->Edit();
                    parceiro->SetAsInteger(codigo);
                }
                if (numero && (numero->IsNull() || numero->AsInteger() <= 0)) {
                    ds->Edit();
                    if (d.numeracao == Numeracao::Maximo)
                        numero->SetAsInteger(++proximo);
                    else
                        numero->SetValue(RetornaValor(QString::fromLatin1(d.sql)));
                }
                if (emEdicao(ds))
                    ds->Post();
                ds->Next();
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
        // Applied only when a row changed or was cached before. ConfirmaDependentesCliente clears
        // these caches after the commit.
        if (ds->UpdatesPending())
            ds->ApplyUpdates();
    }
}

// Reconciles the open client's stock list with estcli by direct statements. Rows marked "X" are
// kept and the others are removed. The list's own cache is cleared by GravaParceiro after the
// commit.
void GravaEstoqueCliente(int codigo)
{
    using namespace datasetscompartilhados;
    const CadastroAberto *cliente = CadastroParceiroAberto(CadastroParceiro::Cliente);
    if (!cliente)
        return;
    TDataSet *lista = cliente->QueryEstCli;
    if (!lista || !lista->Active())
        return;
    // A row still in edit is posted first so its values are part of the reconciliation.
    if (emEdicao(lista))
        lista->Post();

    const QString apaga = QStringLiteral(
        "delete from estcli where estcliparcod=:0 and estcliprocod=:1 and estcliuvessegcod =:2");
    const QString insere = QStringLiteral(
        "insert into estcli (estcliparcod ,estcliprocod ,estcliuvessegcod ,estcliestmin ,estcliest,estclipercmax)"
        " Values (:0,:1,:2,:3,:4,:5)");
    auto chavesGuardadas = [lista] {
        return QVariantList{valor(lista, "estcliparcod"), valor(lista, "estcliprocod"),
                            valor(lista, "estcliuvessegcod")};
    };
    auto insereLinha = [&] {
        ExecutaSQL(insere, QVariantList{codigo, valor(lista, "estprocod"), valor(lista, "uvessegcod"),
                                        valor(lista, "estcliestmin"), valor(lista, "estcliest"),
                                        valor(lista, "estclipercmax")});
    };
    auto marcada = [lista] { return lista->FieldByName(QStringLiteral("X"))->AsString() == QLatin1String("X"); };

    // cliente->papel is not null here, because GravaParceiro runs this only for a client cadastro
    // that has a role dataset.
    const int livro = cliente->papel->DataSet()->FieldByName(QStringLiteral("clilpcod"))->AsInteger();
    lista->DisableControls();
    try {
        // When the price book differs from the one remembered, every listed key is deleted and
        // only the marked rows are inserted. The new book is then remembered.
        if (cliente->LivroPrecoEstCli && livro != *cliente->LivroPrecoEstCli) {
            // Another price book lists other products: the stored rows are
            // replaced by the marked ones.
            for (lista->First(); !lista->Eof(); lista->Next())
                ExecutaSQL(apaga, chavesGuardadas());
            for (lista->First(); !lista->Eof(); lista->Next())
                if (marcada())
                    insereLinha();
            *cliente->LivroPrecoEstCli = livro;
        } else if (lista->UpdatesPending()) {
            for (lista->First(); !lista->Eof(); lista->Next()) {
                if (!marcada()) {
                    ExecutaSQL(apaga, chavesGuardadas());
                    continue;
                }
                const auto guardada = AbreConsulta(
                    QStringLiteral("select estcliparcod, estcliprocod, estcliuvessegcod, estcliestmin, estcliest,"
                                   "estclipercmax from estcli where estcliparcod=:0 and estcliprocod=:1 and"
                                   " estcliuvessegcod =:2 "),
                    QVariantList{codigo, valor(lista, "estprocod"), valor(lista, "estcliuvessegcod")});
                if (guardada->IsEmpty()) {
                    insereLinha();
                    continue;
                }
                bool igual = true;
                // Each value is compared through valorFormatado, so a stored 10 and a listed 10.00
                // count as equal and no update is issued.
                for (const char *c : {"estcliestmin", "estcliest", "estclipercmax"})
                    igual = igual && valorFormatado(valor(lista, c)) == valorFormatado(valor(guardada.get(), c));
                if (!igual)
                    ExecutaSQL(QStringLiteral("update estcli set estcliestmin=:0,estcliest=:1,estclipercmax = :2"
                                              " where estcliparcod=:3 and estcliprocod=:4 and estcliuvessegcod =:5 "),
                               QVariantList{valor(lista, "estcliestmin"), valor(lista, "estcliest"),
                                            valor(lista, "estclipercmax"), valor(guardada.get(), "estcliparcod"),
                                            valor(guardada.get(), "estcliprocod"),
                                            valor(guardada.get(), "estcliuvessegcod")});
            }
        }
    } catch (...) {
        lista->EnableControls();
        throw;
    }
    lista->EnableControls();
}

void DatasetsCompartilhados::QueryParAfterScroll(TDataSet *DataSet)
{
    // Each move applies the document mask for the row and shows its code on the open partner form.
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(FormParceiroAberto(), DataSet);
}

void DatasetsCompartilhados::DsParStateChange(TDataSource *Sender)
{
    TDataSet *ds = Sender->DataSet();
    if (!ds || !ds->Active())
        return;
    TField *documento = ds->FieldByName(QStringLiteral("parcnpjcpf"));
    // A valid document is not changed on a partner already stored; a new
    // one (also after a refused first save), or an invalid one, can be typed.
    const bool travado = DocumentoParceiroTravado(*ds);
    // The field and the form's edit are locked together, so the document cannot be typed through
    // either one.
    documento->SetReadOnly(travado);
    if (auto *edit = datasetscompartilhados::componente<TDBEdit>(FormParceiroAberto(), "DBEditParCNPJCPF"))
        edit->SetReadOnly(travado);
}

void DatasetsCompartilhados::parcnpjcpfChange(TField *Sender)
{
    const QString texto = Sender->AsString();
    // An empty document, or "*" for a partner without one, is not validated.
    if (texto.isEmpty() || texto == QLatin1String("*"))
        return;
    ValidaDocumentoCadastro(&DsPar, DadosParceiroAberto());
}

void DatasetsCompartilhados::QueryDepENewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("depecod"))->SetAsInteger(0);
    // Code 0 stays until QueryDepEBeforePost draws seq_depe for the insert.
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("depedes")));
}

void DatasetsCompartilhados::QueryDepEBeforePost(TDataSet *DataSet)
{
    // Validation runs before the sequence is drawn, so a refused department consumes no number.
    ValidaEGeraSQL(&DsDepE, QStringLiteral("depe"), QStringLiteral("depecod"));
    if (DataSet->State() == dsInsert)
        DataSet->FieldByName(QStringLiteral("depecod"))
            ->SetValue(RetornaValor(QStringLiteral("select nextval ('seq_depe')")));
}

void DatasetsCompartilhados::QuerySecENewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("sececod"))->SetAsInteger(0);
    // Focus starts on the department, because the section's code depends on it.
    DataSet->FieldByName(QStringLiteral("secedepecod"))->FocusControl();
}

void DatasetsCompartilhados::QuerySecEBeforePost(TDataSet *DataSet)
{
    ValidaEGeraSQL(&DsSecE, QStringLiteral("sece"), QStringList{QStringLiteral("secedepecod"), QStringLiteral("sececod")});
    if (DataSet->State() == dsInsert) {
        // The code is the highest in the same department plus one. A department with sections 1 to
        // 3 gets 4, and an empty department gets null, read as 0, so the first section gets 1.
        UltimoCodigo = RetornaValor(QStringLiteral("select max(sececod) from sece where secedepecod=:0"),
                                    DataSet->FieldByName(QStringLiteral("secedepecod"))->Value())
                           .toInt()
                       + 1;
        DataSet->FieldByName(QStringLiteral("sececod"))->SetAsInteger(UltimoCodigo);
    }
}

void DatasetsCompartilhados::QuerySecEAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(FormSecE.form, DataSet);
    // The department's description is shown next to its code, and it is empty when no depe row
    // matches.
    if (auto *edit = datasetscompartilhados::componente<TEdit>(FormSecE.form, "EditDepEDes"))
        edit->SetText(RetornaValor(QStringLiteral("select depedes from depe where depecod = :0"),
                                   DataSet->FieldByName(QStringLiteral("secedepecod"))->AsInteger())
                          .toString());
}

void DatasetsCompartilhados::QueryRepNewRecord(TDataSet *DataSet)
{
    // A new rep row takes the code of the partner currently in QueryPar.
    DataSet->FieldByName(QStringLiteral("repparcod"))->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
}

void DatasetsCompartilhados::QueryRepAfterScroll(TDataSet *DataSet)
{
    const CadastroAberto *rep = CadastroParceiroAberto(CadastroParceiro::Representante);
    if (!rep)
        return;
    const QVariant codigo = DataSet->FieldByName(QStringLiteral("repparcod"))->Value();
    using datasetscompartilhados::componente;
    // The city name and state of the representative's municipality fill the two edits of the open
    // representative form.
    PreencheControles(
        QStringLiteral("Select (select mundes from mun where muncod = parmuncod) as mundes, (select munufsigla from mun"
                       " where muncod = parmuncod) as munufsigla From rep join par on parcod = repparcod and"
                       " repparcod = :0"),
        codigo, {componente<QWidget>(rep->form, "EditMunDes"), componente<QWidget>(rep->form, "EditMunUf")});
    // QueryPar is then moved to the same partner, so both datasets show one person.
    SincronizaParceiro(codigo.toInt());
}

} // namespace kv

void SincronizaParceiro(int codigo)
{
    kv::DatasetsCompartilhados *cad = kv::CadastrosComp;
    // Without a registered data module there is nothing to reload.
    if (!cad)
        return;
    TQuery &par = cad->QueryPar;
    // A partner in edit or insert is not reloaded, so typed changes are kept.
    if (cad->DsPar.State() == dsEdit || cad->DsPar.State() == dsInsert)
        return;
    par.Close();
    par.Params[0].SetAsInteger(codigo);
    par.Open();
    // When no row came back, AfterScroll is called by hand so the mask and code display follow the
    // empty result too.
    if (par.IsEmpty() && par.AfterScroll)
        par.AfterScroll(&par);
}
