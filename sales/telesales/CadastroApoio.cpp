/*
 * Edits a partner (par) and its customer row (cli) together with the customer's commercial and
 * bank references, and shows further lists about the customer. The constructor prepares the
 * queries and wires their events. Scrolling or opening the partner reloads the customer side by
 * parcod, and inserting or editing the partner puts the customer row into insert or edit. Alterar
 * marks the customer as in use before editing, and LiberaMarca releases that mark. Grava posts the
 * partner inside a transaction; QueryParAfterPost then fills in the codes of new rows, applies the
 * cached updates and writes changed memo texts. ConcluiGravacao commits the caches and reopens the
 * partner.
 */
#include "sales/telesales/CadastroApoio.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RecusaGravacao.h"
#include "core/RotinasDominio.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"

#include <QTimer>
#include <QVariantList>

namespace cadastroapoio {

bool editandoDs(const TDataSet &ds)
{
    // True while the dataset holds an unposted change, that is, while it is in edit or insert.
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

TField *f(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

bool vazio(const TDataSet &ds, const char *nome)
{
    // A value made only of spaces counts as empty, so it fails the required-field checks.
    return f(ds, nome)->AsString().trimmed().isEmpty();
}

// Shown at once; inside the attendance save's transaction raised, to be
// shown once it has rolled back.
[[noreturn]] void recusa(const QString &texto)
{
    kv::RecusaOperacao(texto, 4);
}

// One condition of the duplicate test: empty matches empty, a value matches
// itself (bound, never spliced).
QString condicao(const QString &coluna, const QString &valor, QVariantList &params)
{
    // An empty value adds no parameter. A non-empty value is appended to params and takes its
    // index as placeholder: with parcod already at index 0, a document gives "(parcnpjcpf =:1)".
    if (valor.trimmed().isEmpty())
        return QStringLiteral("((%1 is null) or (%1=''))").arg(coluna);
    params << valor;
    return QStringLiteral("(%1 =:%2)").arg(coluna).arg(params.size() - 1);
}

} // namespace cadastroapoio

using namespace cadastroapoio;

CadastroApoio::CadastroApoio()
{
    // Names the query, binds it to vuzov, sets its text and attaches its data source; every
    // statement takes the partner code as ":0".
    const auto prepara = [](TQuery &q, TDataSource &ds, const char *nome, const QString &sql) {
        q.SetName(QString::fromLatin1(nome));
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        ds.SetDataSet(&q);
    };
    prepara(QueryPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    // QueryPar and QueryCli cache their changes behind update objects, and QueryCliR and
    // QueryCliBan cache theirs by table and key. These four are applied in QueryParAfterPost and
    // committed or cancelled together.
    QueryPar.SetCachedUpdates(true);
    QueryPar.SetUpdateObject(&USPar);
    prepara(QueryCli, DsCli, "QueryCli", QStringLiteral("select * from cli where cliparcod = :0"));
    QueryCli.SetCachedUpdates(true);
    QueryCli.SetUpdateObject(&UsCli);
    prepara(QueryCliR, DsCliR, "QueryCliR",
            QStringLiteral("select * from clir where clircliparcod = :0 order by clircod"));
    QueryCliR.SetCachedUpdates(true);
    QueryCliR.SetTableName(QStringLiteral("clir"));
    QueryCliR.SetKeyFieldNames(QStringLiteral("clircliparcod;clircod"));
    prepara(QueryCliBan, DsCliBan, "QueryCliBan",
            QStringLiteral("select * from cliban where clibancliparcod = :0 order by clibanid"));
    QueryCliBan.SetCachedUpdates(true);
    QueryCliBan.SetTableName(QStringLiteral("cliban"));
    QueryCliBan.SetKeyFieldNames(QStringLiteral("clibanid"));
    QueryCliBan.AddField(QStringLiteral("CliBanDes"), ftString, fkCalculated, 254);
    prepara(QueryCliTC, DsCliTC, "QueryCliTC",
            QStringLiteral("select * from clitc where clitccliparcod = :0 order by clitcseq"));
    QueryCliTC.AddField(QStringLiteral("tcdes"), ftString, fkCalculated, 254);
    prepara(QueryCliRCA, DsCliRCA, "QueryCliRCA", QStringLiteral("select * from clirca where clircacliparcod = :0"));
    QueryCliRCA.AddField(QStringLiteral("rcades"), ftString, fkCalculated, 254);
    prepara(QueryCliPCred, DsCliPCred, "QueryCliPCred",
            QStringLiteral("select clipcredcliparcod, clipcredpcredcod, cast(clipcredobs as varchar(254)) as clipcredobs"
                           " from clipcred where clipcredcliparcod = :0"));
    QueryCliPCred.AddField(QStringLiteral("pcreddes"), ftString, fkCalculated, 254);
    prepara(Qcpf, DScpf, "Qcpf",
            QStringLiteral("select parcod, parcnpjcpf, parierg, par_inscr_produtor, pardes, parfan from par"
                           " where parcnpjcpf = :0 order by pardes"));

    // Fills a calculated description from its code field, with one query per row on each
    // calculation pass; a null code gives an empty description.
    const auto nome = [](TDataSet *ds, const char *codigo, const char *destino, const char *sql) {
        const TField *c = f(*ds, codigo);
        f(*ds, destino)->SetAsString(c->IsNull() ? QString()
                                                 : RetornaValor(QString::fromLatin1(sql), c->AsInteger()).toString());
    };
    QueryCliBan.OnCalcFields = [nome](TDataSet *ds) {
        nome(ds, "clibanbancod", "CliBanDes", "select bandes from ban where bancod=:0");
    };
    QueryCliTC.OnCalcFields = [nome](TDataSet *ds) {
        nome(ds, "clitctccod", "tcdes", "select tcdes from tc where tccod=:0");
    };
    QueryCliRCA.OnCalcFields = [nome](TDataSet *ds) {
        nome(ds, "clircarcaparcod", "rcades", "select pardes from par where parcod=:0");
    };
    QueryCliPCred.OnCalcFields = [nome](TDataSet *ds) {
        nome(ds, "clipcredpcredcod", "pcreddes", "select pcreddes from pcred where pcredcod=:0");
    };

    QueryPar.AfterScroll = [this](TDataSet *) { QueryParAfterScroll(); };
    // An empty partner has no scroll: the customer side is emptied on opening.
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        if (ds->IsEmpty())
            QueryParAfterScroll();
    };
    QueryPar.OnNewRecord = [](TDataSet *ds) {
        f(*ds, "parsit")->SetAsString(QStringLiteral("A"));
        f(*ds, "parcod")->SetAsInteger(0);
    };
    // Remembers the document before the change, so QueryParBeforePost reduces it to digits only
    // when it was changed.
    QueryPar.BeforeInsert = [this](TDataSet *ds) { m_documentoAnterior = f(*ds, "parcnpjcpf")->AsString(); };
    QueryPar.BeforeEdit = QueryPar.BeforeInsert;
    // A new partner gets a new customer row. QueryCli is reopened on code 0 and put into insert so
    // its OnNewRecord defaults apply; cliparcod copies parcod, which is still 0, and is set for
    // real in QueryParAfterPost.
    QueryPar.AfterInsert = [this](TDataSet *) {
        QueryCli.Close();
        QueryCli.ParamByName(QStringLiteral("0"))->SetAsInteger(0);
        AbreTabela(&QueryCli);
        QueryCli.Insert();
    };
    QueryPar.AfterEdit = [this](TDataSet *) {
        if (!editandoDs(QueryCli))
            QueryCli.Edit();
    };
    QueryPar.BeforePost = [this](TDataSet *) { QueryParBeforePost(); };
    // Cancelling the partner drops the customer's unposted change and releases the in-use mark.
    QueryPar.AfterCancel = [this](TDataSet *) {
        if (editandoDs(QueryCli))
            QueryCli.Cancel();
        LiberaMarca();
    };
    QueryCli.OnNewRecord = [this](TDataSet *ds) {
        f(*ds, "cliparcod")->SetAsInteger(f(QueryPar, "parcod")->AsInteger());
        const struct {
            const char *coluna;
            const char *valor;
        } padroes[] = {{"clista", "M"},       {"clicontricms", "N"},      {"clibloq", "N"},
                       {"clibloqauto", "S"},  {"clientsab", "S"},         {"cli_aceita_visita", "S"}};
        for (const auto &p : padroes)
            f(*ds, p.coluna)->SetAsString(QString::fromLatin1(p.valor));
        f(*ds, "clilim")->SetAsInteger(0);
        // New customers start with price book, sales area and group 1, and sales area 1 skips the
        // full checks in QueryParBeforePost.
        for (const char *c : {"clilpcod", "cli_av_codigo", "cli_cg_codigo"})
            f(*ds, c)->SetAsInteger(1);
    };
    QueryCli.BeforePost = [this](TDataSet *) { QueryCliBeforePost(); };

    QueryCliR.OnNewRecord = [this](TDataSet *ds) {
        // A new customer gives code 0 here; QueryParAfterPost fills any code that is not positive.
        f(*ds, "clircliparcod")->SetAsInteger(CodigoCliente());
        f(*ds, "clircod")->SetAsInteger(0);
    };
    // Grid rows can be added only while the partner or customer is being edited; Abort cancels the
    // insert without a message.
    QueryCliR.BeforeInsert = [this](TDataSet *) {
        if (!GradesEditaveis())
            Abort();
    };
    QueryCliR.BeforePost = [](TDataSet *ds) {
        if (vazio(*ds, "clirtipo"))
            recusa(QStringLiteral("Informe o tipo da referência comercial."));
        if (vazio(*ds, "clircontato"))
            recusa(QStringLiteral("Informe o contato da referência comercial."));
        if (vazio(*ds, "clirfone"))
            recusa(QStringLiteral("Informe o telefone da referência comercial."));
    };
    QueryCliR.BeforeDelete = [this](TDataSet *) {
        // Deleting needs edit mode, and any answer other than mrYes aborts.
        if (!GradesEditaveis()
            || Mensagem(QStringLiteral("Tem certeza que deseja excluir?\nA Referência Comercial selecionada."), 1)
                   != mrYes)
            Abort();
    };
    QueryCliBan.OnNewRecord = [this](TDataSet *ds) {
        // Id 0 marks a row that still needs a seq_cliban value at save time.
        f(*ds, "clibanid")->SetAsInteger(0);
        f(*ds, "clibancliparcod")->SetAsInteger(CodigoCliente());
    };
    QueryCliBan.BeforeInsert = QueryCliR.BeforeInsert;
    QueryCliBan.BeforePost = [](TDataSet *ds) {
        if (vazio(*ds, "clibanbancod"))
            recusa(QStringLiteral("Informe o código do banco."));
    };
    QueryCliBan.BeforeDelete = [this](TDataSet *) {
        if (!GradesEditaveis()
            || Mensagem(QStringLiteral("Tem certeza que deseja excluir?\nA Referência Bancária selecionada."), 1)
                   != mrYes)
            Abort();
    };
}

CadastroApoio::~CadastroApoio()
{
    // Releases the in-use mark so a closed screen does not leave the customer taken.
    LiberaMarca();
}

void CadastroApoio::AbreParceiro(int codigo)
{
    QueryPar.Close();
    // Code 0 opens an empty partner, whose AfterOpen handler then empties the customer side.
    QueryPar.ParamByName(QStringLiteral("0"))->SetAsInteger(codigo);
    AbreTabela(&QueryPar);
    // The field lives on across openings: its check is bound once.
    TField *documento = f(QueryPar, "parcnpjcpf");
    if (!documento->OnValidate)
        documento->OnValidate = [this](TField *campo) {
            const QString valor = campo->AsString();
            // An empty document, "*" or a field changed outside editing is not checked.
            if (valor.isEmpty() || valor == QLatin1String("*") || !editandoDs(QueryPar))
                return;
            // Fewer than 12 digits gets the CPF mask and anything longer the CNPJ mask;
            // "123.456.789-01" has 11 digits and gets MascaraCPF.
            campo->SetEditMask(SoDigitos(valor).size() < 12 ? MascaraCPF : MascaraCNPJ);
            // Choosing an existing partner reopens the partner: that waits
            // until the assignment that asked for it has finished.
            if (m_verificacaoPendente)
                return;
            // The flag folds repeated validations into one deferred check. The deferred call tests
            // edit mode again because the edit may have ended before it runs.
            m_verificacaoPendente = true;
            QTimer::singleShot(0, &m_contexto, [this] {
                m_verificacaoPendente = false;
                if (editandoDs(QueryPar))
                    VerificaCNPJCPFExistente();
            });
        };
}

int CadastroApoio::CodigoCliente() const
{
    // 0 when the customer query is closed or has no row.
    if (!QueryCli.Active() || QueryCli.IsEmpty())
        return 0;
    return f(QueryCli, "cliparcod")->AsInteger();
}

bool CadastroApoio::Editando() const
{
    return editandoDs(QueryPar);
}

bool CadastroApoio::GradesEditaveis() const
{
    return editandoDs(QueryPar) || editandoDs(QueryCli);
}

void CadastroApoio::QueryParAfterScroll()
{
    // Skipped while the customer is being edited, so a scroll during an insert does not throw away
    // the new customer row.
    if (editandoDs(QueryCli))
        return;
    const int codigo = QueryPar.Active() && !QueryPar.IsEmpty() ? f(QueryPar, "parcod")->AsInteger() : 0;
    QueryCli.Close();
    QueryCli.ParamByName(QStringLiteral("0"))->SetAsInteger(codigo);
    AbreTabela(&QueryCli);
    // Needs QueryCli already reopened, because it reads the code through CodigoCliente.
    CarregaObservacoes();
    for (TQuery *q : {&QueryCliBan, &QueryCliPCred, &QueryCliR, &QueryCliTC, &QueryCliRCA}) {
        q->Close();
        q->ParamByName(QStringLiteral("0"))->SetAsInteger(codigo);
        AbreTabela(q);
    }
    // Optional callback, run after every grid has been reloaded.
    if (AposCarregarCliente)
        AposCarregarCliente();
}

void CadastroApoio::CarregaObservacoes()
{
    const int codigo = CodigoCliente();
    if (codigo == 0) {
        // The "Lida" copies taken below let GravaObservacoes write only changed texts; BloqueioObs
        // is only read.
        ObsCliente = RefEntrega = RefCobranca = BloqueioObs = QString();
    } else {
        const QVariantList v =
            RetornaValor(QStringLiteral("select clirefent, clirefcob, clibloqobs, cliobs from cli where cliparcod=:0"),
                         codigo)
                .toList();
        // QVariantList::value gives an empty variant for a missing index, so a missing row leaves
        // every text empty.
        RefEntrega = v.value(0).toString();
        RefCobranca = v.value(1).toString();
        BloqueioObs = v.value(2).toString();
        ObsCliente = v.value(3).toString();
    }
    ObsClienteLida = ObsCliente;
    RefEntregaLida = RefEntrega;
    RefCobrancaLida = RefCobranca;
}

void CadastroApoio::Novo()
{
    // Opens an empty partner when none is open, so Insert has an active dataset.
    if (!QueryPar.Active())
        AbreParceiro(0);
    QueryPar.Insert();
}

bool CadastroApoio::Alterar()
{
    const int codigo = CodigoCliente();
    if (codigo <= 0)
        return false;
    // A non-numeric employee value becomes 0.
    const int usuario = FuncionarioUsuario().toInt();
    // The mark is one conditional statement: of two attendants who both saw
    // the customer free, the second finds it taken and is told by whom.
    int dono = UsuarioAlterando(QStringLiteral("cliente"), codigo);
    if (dono == 0) {
        if (MarcaRegistroEmUso(true, QStringLiteral("cliente"), codigo, usuario)) {
            Marcado = codigo;
            QueryPar.Edit();
            return true;
        }
        // When marking fails the owner is read again, so the message names the attendant who took
        // the customer.
        dono = UsuarioAlterando(QStringLiteral("cliente"), codigo);
    }
    Mensagem(QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo usuário :")
                 + RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), dono).toString()
                 + QStringLiteral("!"),
             8);
    return false;
}

void CadastroApoio::LiberaMarca()
{
    // Releases only when a mark is held and the vuzov connection still exists; Marcado is cleared
    // either way.
    if (Marcado > 0 && vuzov)
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), Marcado, 0);
    Marcado = 0;
}

void CadastroApoio::Cancela()
{
    // Grid edits are cancelled first; cancelling the partner triggers AfterCancel, which releases
    // the mark, and otherwise the mark is released directly.
    if (editandoDs(QueryCliR))
        QueryCliR.Cancel();
    if (editandoDs(QueryCliBan))
        QueryCliBan.Cancel();
    if (editandoDs(QueryPar))
        QueryPar.Cancel();
    else
        LiberaMarca();
    // Drops every cached change, then reopens the current partner; a code that is not positive, as
    // on a new partner, opens an empty one.
    for (TQuery *q : {&QueryPar, &QueryCli, &QueryCliR, &QueryCliBan})
        q->CancelUpdates();
    const int codigo = QueryPar.Active() && !QueryPar.IsEmpty() ? f(QueryPar, "parcod")->AsInteger() : 0;
    AbreParceiro(codigo > 0 ? codigo : 0);
}

void CadastroApoio::QueryParBeforePost()
{
    TField *documento = f(QueryPar, "parcnpjcpf");
    const QString doc = documento->AsString();
    // The document is reduced to digits only when it changed in this edit and is neither "*" nor
    // empty.
    if (doc != m_documentoAnterior && doc != QLatin1String("*") && !doc.isEmpty())
        documento->SetAsString(SoDigitos(doc));
    // Also true for an insert still cached after a failed save, which RetomaEdicao re-entered as
    // an edit, so the customer row is still linked.
    m_inserindo = QueryPar.State() == dsInsert || QueryPar.UpdateStatus() == usInserted;
    if (f(QueryPar, "parsit")->AsString() != QLatin1String("A"))
        f(QueryPar, "parsit")->SetAsString(QStringLiteral("A"));

    const QString numero = documento->AsString();
    // The full document, address and registration checks run only when the customer's sales area
    // code is above 1.
    if (QueryCli.Active() && f(QueryCli, "cli_av_codigo")->AsInteger() > 1) {
        if (numero != QLatin1String("*") && !ValidaDocumento(numero, QStringLiteral("A")))
            recusa(numero.size() < 12 ? QStringLiteral("CPF inválido!") : QStringLiteral("CNPJ inválido!"));
        const QString uf =
            RetornaValor(QStringLiteral("select munufsigla from mun where muncod = :0"), f(QueryPar, "parmuncod")->AsInteger())
                .toString();
        if (InscricaoEstadualInvalida(f(QueryPar, "parierg")->AsString(), uf))
            recusa(QStringLiteral("Inscrição Estadual Inválida para o estado ") + uf);
        if (vazio(QueryPar, "parfan"))
            recusa(QStringLiteral("INFORME O NOME FANTASIA DO CLIENTE!"));
        if (vazio(QueryCli, "climuncodent"))
            recusa(QStringLiteral("INFORME O MUNICÍPIO DO ENDEREÇO DE ENTREGA DO CLIENTE!"));
        if (vazio(QueryCli, "climuncodcob"))
            recusa(QStringLiteral("INFORME O MUNICÍPIO DO ENDEREÇO DE COBRANÇA DO CLIENTE!"));
        if (vazio(QueryCli, "cliracod"))
            recusa(QStringLiteral("INFORME O RAMO DE ATIVIDADE DO CLIENTE!"));
        const auto algumVazio = [](const TDataSet &ds, std::initializer_list<const char *> colunas) {
            for (const char *c : colunas)
                if (vazio(ds, c))
                    return true;
            return false;
        };
        if (algumVazio(QueryPar, {"parrua", "parbai", "parcep", "parmuncod"}))
            recusa(QStringLiteral("COMPLETE O ENDEREÇO DO CLIENTE!"));
        if (algumVazio(QueryCli, {"cliruaent", "clibaient", "clicepent", "climuncodent"}))
            recusa(QStringLiteral("COMPLETE O ENDEREÇO DE ENTREGA DO CLIENTE!"));
        if (algumVazio(QueryCli, {"cliruacob", "clibaicob", "clicepcob", "climuncodcob"}))
            recusa(QStringLiteral("COMPLETE O ENDEREÇO DE COBRANÇA DO CLIENTE!"));
    }

    const QString ie = f(QueryPar, "parierg")->AsString();
    const QString produtor = f(QueryPar, "par_inscr_produtor")->AsString();
    // The duplicate test runs unless document, state registration and producer registration are
    // all blank. A duplicate must match all three, with empty matching empty, and the partner
    // itself is excluded through ":0". For example, document "12345678901" with both registrations
    // empty binds [parcod, "12345678901"] and tests null-or-empty on the other two columns.
    if (!(numero.trimmed().isEmpty() && ie.trimmed().isEmpty() && produtor.trimmed().isEmpty())) {
        QVariantList params{f(QueryPar, "parcod")->AsInteger()};
        QString docCond = condicao(QStringLiteral("parcnpjcpf"), numero, params);
        if (!numero.trimmed().isEmpty())
            docCond += QStringLiteral(" and (parcnpjcpf <>'*')");
        const QString sql = QStringLiteral("select parcod from par where (parcod<>:0) and ") + docCond
                            + QStringLiteral(" and ") + condicao(QStringLiteral("par_inscr_produtor"), produtor, params)
                            + QStringLiteral(" and ") + condicao(QStringLiteral("parierg"), ie, params);
        if (ExisteRegistro(sql, params))
            recusa(QStringLiteral("Cliente já cadastrado!"));
    }
    if (vazio(QueryPar, "pardes"))
        recusa(QStringLiteral("INFORME A RAZÃO SOCIAL OU NOME DO CLIENTE!"));
    if (vazio(QueryPar, "parfone"))
        recusa(QStringLiteral("INFORME O TELEFONE DO CLIENTE!"));
    if (vazio(QueryPar, "parmuncod"))
        recusa(QStringLiteral("INFORME O MUNICÍPIO DO CLIENTE!"));
    // A birth date is required when the document has at most 11 characters and the company's conf
    // flag is "S".
    if (numero.size() <= 11
        && RetornaValor(QStringLiteral("select conf_clidtnasc_required from conf where confempparcod=:0"), CodigoEmpresa)
                   .toString()
               == QLatin1String("S")
        && QueryCli.Active() && f(QueryCli, "clidnasc")->IsNull())
        recusa(QStringLiteral("Informe a data de nascimento."));

    // Pending reference, bank and customer rows are posted before the partner, so their BeforePost
    // checks run within the same save.
    for (TQuery *q : {&QueryCliR, &QueryCliBan, &QueryCli})
        if (editandoDs(*q))
            q->Post();

    const QDateTime agora = DataHoraServidor();
    f(QueryPar, "pardua")->SetAsDateTime(agora);
    // A new partner gets its registration date and a code from seq_par passed through CodigoComDV.
    if (f(QueryPar, "parcod")->AsInteger() == 0) {
        f(QueryPar, "pardcad")->SetAsDateTime(agora);
        f(QueryPar, "parcod")->SetAsInteger(CodigoComDV(RetornaValor(QStringLiteral("select nextval('seq_par')")).toInt()));
    }
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
}

void CadastroApoio::QueryCliBeforePost()
{
    // A missing location is taken from the partner's municipality, as the loc whose description
    // equals the description of that municipality's state.
    if (f(QueryCli, "cliloccod")->AsInteger() <= 0)
        f(QueryCli, "cliloccod")
            ->SetValue(RetornaValor(QStringLiteral("select loccod from mun join uf on muncod=:0 and munufsigla=ufsigla"
                                                   " join loc on ufdes=locdes"),
                                    f(QueryPar, "parmuncod")->AsInteger()));
    f(QueryCli, "clibeneficio")->SetAsInteger(CodigoBeneficio());
    // Without the callback the satisfaction index is stored as -1.
    f(QueryCli, "cli_satisfacao")->SetAsInteger(IndiceSatisfacao ? IndiceSatisfacao() : -1);
    const int rca = f(QueryCli, "clircaparcod")->AsInteger();
    const int rcaPedido = RCAPedido ? RCAPedido() : 0;
    // An existing representative is replaced by the order's when both are positive, and a missing
    // one becomes the current user. For example, 15 and 22 give 22, 15 and 0 give 15, and 0 gives
    // CodigoUsuario.
    f(QueryCli, "clircaparcod")->SetAsInteger(rca > 0 && rcaPedido > 0 ? rcaPedido : rca > 0 ? rca : CodigoUsuario);
    ValidaEGeraSQL(&DsCli, QStringLiteral("cli"), QStringLiteral("cliparcod"));
}

int CadastroApoio::CodigoBeneficio() const
{
    bool ok = false;
    // Text such as " 12 " gives 12, while empty or non-numeric text gives 0.
    const int codigo = (TextoBeneficio ? TextoBeneficio() : QString()).trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

bool CadastroApoio::Grava()
{
    // Saving is possible only while the partner is being edited.
    if (!editandoDs(QueryPar))
        return false;
    TControleTransacao::IniciarTransacao(this);
    try {
        GravaNaTransacao();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(this);
        RetomaEdicao();
        return false;
    } catch (const kv::BaseException &e) {
        TControleTransacao::DesfazerTransacao(this);
        RetomaEdicao();
        Mensagem(e.message(), 4);
        return false;
    }
    // Caches are committed only after the transaction has committed, so after a rollback the same
    // changes can be applied again.
    ConcluiGravacao();
    return true;
}

void CadastroApoio::GravaNaTransacao()
{
    // Post runs the validations in QueryParBeforePost, and the after-post work is called here
    // directly so it stays inside the transaction.
    QueryPar.Post();
    QueryParAfterPost();
}

void CadastroApoio::RetomaEdicao()
{
    // Everything stays pending and in edit: the attendant corrects and
    // saves again, and the same rows are written then.
    if (QueryPar.Active() && !editandoDs(QueryPar))
        QueryPar.Edit();
}

void CadastroApoio::ConcluiGravacao()
{
    for (TQuery *q : {&QueryPar, &QueryCli, &QueryCliBan, &QueryCliR})
        q->CommitUpdates();
    ObsClienteLida = ObsCliente;
    RefEntregaLida = RefEntrega;
    RefCobrancaLida = RefCobranca;
    // The database mark was already released in QueryParAfterPost, so only the local code is
    // cleared.
    Marcado = 0;
    AbreParceiro(f(QueryPar, "parcod")->AsInteger());
}

void CadastroApoio::QueryParAfterPost()
{
    // The partner is applied first so the rows below can be linked to its code; a new customer row
    // receives it in cliparcod and cliparcodm.
    QueryPar.ApplyUpdates();
    const int codigo = f(QueryPar, "parcod")->AsInteger();
    if (m_inserindo) {
        QueryCli.Edit();
        f(QueryCli, "cliparcod")->SetAsInteger(codigo);
        f(QueryCli, "cliparcodm")->SetAsInteger(codigo);
        QueryCli.Post();
    }
    // Each bank row lacking a customer code or id gets them, its id coming from seq_cliban, and is
    // posted only if something changed.
    for (QueryCliBan.First(); !QueryCliBan.Eof(); QueryCliBan.Next()) {
        if (f(QueryCliBan, "clibancliparcod")->AsInteger() <= 0) {
            QueryCliBan.Edit();
            f(QueryCliBan, "clibancliparcod")->SetAsInteger(codigo);
        }
        if (f(QueryCliBan, "clibanid")->AsInteger() <= 0) {
            QueryCliBan.Edit();
            f(QueryCliBan, "clibanid")->SetValue(RetornaValor(QStringLiteral("select nextval('seq_cliban')")));
        }
        if (editandoDs(QueryCliBan))
            QueryCliBan.Post();
    }
    // A new reference is numbered after the highest stored one, by its
    // position in the list counted from 0.
    const int proximo =
        RetornaValor(QStringLiteral("select coalesce(max(clircod), 0) + 1 from clir where clircliparcod=:0"), codigo)
            .toInt();
    // For example, a highest stored code of 3 gives proximo 4, so a new row at position 2 gets 6;
    // positions count every row, stored ones included.
    int posicao = 0;
    for (QueryCliR.First(); !QueryCliR.Eof(); QueryCliR.Next(), ++posicao) {
        if (f(QueryCliR, "clircliparcod")->AsInteger() <= 0) {
            QueryCliR.Edit();
            f(QueryCliR, "clircliparcod")->SetAsInteger(codigo);
        }
        if (f(QueryCliR, "clircod")->AsInteger() <= 0) {
            QueryCliR.Edit();
            f(QueryCliR, "clircod")->SetAsInteger(proximo + posicao);
        }
        if (editandoDs(QueryCliR))
            QueryCliR.Post();
    }
    // Only the caches that still hold changes are applied.
    for (TQuery *q : {&QueryCli, &QueryCliBan, &QueryCliR})
        if (q->UpdatesPending())
            q->ApplyUpdates();
    // The in-use mark is released inside the same transaction as the save.
    if (Marcado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("cliente"), Marcado, 0);
    GravaObservacoes(codigo);
}

void CadastroApoio::GravaObservacoes(int codigo)
{
    const struct {
        const QString *texto, *lido;
        const char *sql;
    } memos[] = {{&ObsCliente, &ObsClienteLida, "update cli set cliobs = :0 where cliparcod = :1"},
                 {&RefEntrega, &RefEntregaLida, "update cli set clirefent = :0 where cliparcod = :1"},
                 {&RefCobranca, &RefCobrancaLida, "update cli set clirefcob = :0 where cliparcod = :1"}};
    // Each changed memo is written by its own update statement, and unchanged ones are left alone.
    for (const auto &m : memos)
        if (*m.texto != *m.lido)
            ExecutaSQL(QString::fromLatin1(m.sql), QVariantList{*m.texto, codigo});
}

void CadastroApoio::VerificaCNPJCPFExistente()
{
    const QString numero = SoDigitos(f(QueryPar, "parcnpjcpf")->AsString());
    Qcpf.Close();
    Qcpf.ParamByName(QStringLiteral("0"))->SetAsString(numero);
    AbreTabela(&Qcpf);
    int escolhido = 0;
    // The choice is offered only when some partner has the same digits and the EscolheCadastro
    // callback is set; 0 means nothing was chosen.
    if (!Qcpf.IsEmpty() && EscolheCadastro)
        escolhido = EscolheCadastro();
    Qcpf.Close();
    if (escolhido == 0)
        return;
    // The current edit is cancelled before switching. A chosen partner without a cli row gets one
    // with fixed defaults before it is opened.
    if (editandoDs(QueryPar))
        QueryPar.Cancel();
    if (!ExisteRegistro(QStringLiteral("select cliparcod from cli where cliparcod=:0"), escolhido))
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod,clibloq,clista,clicontricms,clibloqauto,cli_aceita_visita,"
                                  "clilpcod,cli_av_codigo,cli_cg_codigo) values (:0,:1,:2,:3,:4,:5,:6,:7,:8)"),
                   QVariantList{escolhido, QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("S"),
                                QStringLiteral("S"), QStringLiteral("S"), 1, 1, 1});
    AbreParceiro(escolhido);
}

void CadastroApoio::CopiaEnderecoEntregaCobranca()
{
    // Only while the customer is being edited; the six delivery fields are copied to the billing
    // fields at the same index.
    if (!editandoDs(QueryCli))
        return;
    const char *const de[] = {"cliruaent", "clibaient", "clicepent", "climuncodent", "clifoneent", "clifaxent"};
    const char *const para[] = {"cliruacob", "clibaicob", "clicepcob", "climuncodcob", "clifonecob", "clifaxcob"};
    for (int i = 0; i < 6; ++i)
        f(QueryCli, para[i])->SetValue(f(QueryCli, de[i])->Value());
}

void CadastroApoio::CopiaEnderecoCadastroEntrega()
{
    if (!editandoDs(QueryCli))
        return;
    // Copies the partner's address, phone and fax to the customer's delivery fields, pairing the
    // two arrays by index.
    const char *const de[] = {"parrua", "parbai", "parcep", "parmuncod", "parfone", "parfax"};
    const char *const para[] = {"cliruaent", "clibaient", "clicepent", "climuncodent", "clifoneent", "clifaxent"};
    for (int i = 0; i < 6; ++i)
        f(QueryCli, para[i])->SetValue(f(QueryPar, de[i])->Value());
}
