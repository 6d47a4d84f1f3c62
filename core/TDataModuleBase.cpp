/*
 * Implements the module's derived settings, its ways of opening, its save and its dataset events.
 * Derivar parses US's insert and modify statements and Q's statement and fields; the listing and
 * search statements follow from those. Gravar posts, then GravarTransacao applies Q and calls
 * GravarDependentes inside TControleTransacao's transaction, with the two globals recording the
 * owning module and the dependants whose caches wait for its commit. Every dataset event forwards
 * to the optional observer, and before-post also checks required fields and draws a new key.
 */
#include "core/TDataModuleBase.h"

#include "core/ModeloBase.h"
#include "core/ParticipacaoTransacao.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/util/Texto.h"

#include <QRegularExpression>

#include <vector>

namespace {

// The module that began the save transaction, and the dependants that
// applied inside it: their caches are committed only with the owner's
// commit, so a later failure in the same save leaves them pending too.
TDataModuleBase *g_donoGravacao = nullptr;
// QPointer, so a dependant destroyed before the owner's commit is skipped instead of being
// dereferenced.
std::vector<QPointer<TDataModuleBase>> g_aConfirmar;

// After the rollback of an operation's transaction the module took part in:
// its pending changes dropped and its rows read again, so that repeating the
// operation neither applies them twice nor believes them written.
void descartaPendentes(TDataModuleBase *m)
{
    TQuery &q = m->Q;
    if (q.State() == dsEdit || q.State() == dsInsert)
        q.Cancel();
    if (q.UpdatesPending())
        q.CancelUpdates();
    // Reopened so the rows show what is stored after the rollback; a closed query stays closed.
    if (q.Active()) {
        q.Close();
        q.Open();
    }
}

} // namespace

IObservadorDataModule::~IObservadorDataModule() = default;
void IObservadorDataModule::AoMudarEstado(TDataSource *) {}
void IObservadorDataModule::AposCancelar(TDataSet *) {}
void IObservadorDataModule::AposExcluir(TDataSet *) {}
void IObservadorDataModule::AposEditar(TDataSet *) {}
void IObservadorDataModule::AposGravar(TDataSet *) {}
void IObservadorDataModule::AposRolar(TDataSet *) {}
void IObservadorDataModule::AntesDeExcluir(TDataSet *) {}
void IObservadorDataModule::AntesDeGravar(TDataSet *) {}

IDataModule::~IDataModule() = default;

TDataModuleBase::TDataModuleBase(QObject *dono) : QObject(dono)
{
    Q.SetName(QStringLiteral("Q"));
    Q.SetDatabase(vuzov);
    Q.SetCachedUpdates(true);
    Q.SetUpdateObject(&US);
    Ds.SetDataSet(&Q);
    Ds.AutoEdit = false;

    Ds.OnStateChange = [this](TDataSource *s) { DsStateChange(s); };
    Q.AfterCancel = [this](TDataSet *d) { QAfterCancel(d); };
    Q.AfterEdit = [this](TDataSet *d) { QAfterEdit(d); };
    Q.AfterDelete = [this](TDataSet *d) { QAfterDelete(d); };
    Q.AfterScroll = [this](TDataSet *d) { QAfterScroll(d); };
    Q.BeforeDelete = [this](TDataSet *d) { QBeforeDelete(d); };
    Q.AfterPost = [this](TDataSet *d) { QAfterPost(d); };
    Q.BeforePost = [this](TDataSet *d) { QBeforePost(d); };
    Q.OnNewRecord = [this](TDataSet *d) { QNewRecord(d); };
}

TDataModuleBase::~TDataModuleBase()
{
    // Keeps no dangling owner when a module is destroyed during a save.
    if (g_donoGravacao == this)
        g_donoGravacao = nullptr;
}

void TDataModuleBase::DataModuleCreate()
{
    setObjectName(QString());
    Derivar();
}

void TDataModuleBase::Derivar()
{
    const QString insercao = US.InsertSQL.Text();
    // Example: "insert into conta (a, b) values ..." gives "conta", the text after the first
    // "into" up to the first "(", trimmed; with no parenthesis the rest of the statement is taken,
    // and with no "into" Tabela keeps its value.
    const qsizetype into = insercao.indexOf(QLatin1String("into"), 0, Qt::CaseInsensitive);
    if (into >= 0) {
        const qsizetype inicio = into + 4;
        const qsizetype parentese = insercao.indexOf(u'(', inicio);
        Tabela = insercao.mid(inicio, parentese < 0 ? -1 : parentese - inicio).trimmed();
    }

    CamposChave.clear();
    // Each ":OLD_" parameter adds one name, in order of appearance: "where a = :OLD_a and b =
    // :OLD_b" gives a, b.
    static const QRegularExpression chaveAntiga(QStringLiteral(":OLD_(\\S*)"));
    for (const QRegularExpressionMatch &m : chaveAntiga.globalMatch(US.ModifySQL.Text()))
        CamposChave << m.captured(1).trimmed();

    Sequencia = QStringLiteral("seq_") + Tabela;
    // The designed statement, which Abrir restores after AbrirComFiltro changed it.
    SqlProjeto = Q.SQL.Text();
    derivaCampos();
}

void TDataModuleBase::derivaCampos()
{
    // Needs Q's fields to exist already; a module whose fields come only with the result gets
    // empty names here and derives them at its first opening.
    CampoChave = Q.FieldCount() > 0 ? Q.Fields()[0]->FieldName() : QString();
    CampoDescricao = Q.FieldCount() > 1 ? Q.Fields()[1]->FieldName() : QString();
    if (CampoChave.isEmpty())
        return;
    const QString campos = CampoChave + u',' + CampoDescricao;
    // Example: key id, description nome and table t give "select id,nome from t order by nome" and
    // the search "... where nome like :0 order by nome".
    SqlListagem = QStringLiteral("select ") + campos + QStringLiteral(" from ") + Tabela + QStringLiteral(" order by ")
                  + CampoDescricao;
    SqlBusca = QStringLiteral("select ") + campos + QStringLiteral(" from ") + Tabela + QStringLiteral(" where ")
               + CampoDescricao + QStringLiteral(" like :0 order by ") + CampoDescricao;
}

void TDataModuleBase::AbrirComParametros(const QVariant &parametros)
{
    Q.Close();
    // A string list counts as a list too; values beyond Q's parameter count are ignored, and
    // parameters beyond the list's length are not set here.
    if (parametros.typeId() == QMetaType::QVariantList || parametros.typeId() == QMetaType::QStringList) {
        const QVariantList lista = parametros.toList();
        for (qsizetype i = 0; i < lista.size() && i < Q.ParamCount(); ++i)
            Q.Params[int(i)].SetValue(lista[i]);
    } else if (Q.ParamCount() > 0) {
        // A single value, an invalid QVariant included, goes to parameter 0; a query without
        // parameters gets nothing.
        Q.Params[0].SetValue(parametros);
    }
    Q.Open();
    // A module whose fields come only with the result learns its key and
    // description at the first opening.
    if (CampoChave.isEmpty())
        derivaCampos();
}

void TDataModuleBase::Abrir(const QVariant &parametros)
{
    if (Q.SQL.Text() != SqlProjeto)
        Q.SQL.SetText(SqlProjeto);
    AbrirComParametros(parametros);
}

void TDataModuleBase::AbrirComFiltro(const QString &condicao, const QVariant &parametros)
{
    // Found in a lower-case, accent-free copy of the same length, so the
    // position holds in the statement itself.
    QString busca = SqlProjeto;
    for (QChar &c : busca) {
        const QChar base = kv::letraSemAcento(c);
        c = (base.isNull() ? c : base).toLower();
    }
    // Example: "select * from Conta WHERE ..." is cut at its upper-case WHERE; with no "where",
    // indexOf gives -1, left(-1) keeps the whole statement and the condition is appended to it.
    const qsizetype where = busca.indexOf(QLatin1String("where"));
    Q.SQL.SetText(SqlProjeto.left(where) + QStringLiteral(" where ") + condicao);
    AbrirComParametros(parametros);
}

void TDataModuleBase::Inserir()
{
    if (!Q.Active())
        Q.Open();
    Q.Insert();
}

void TDataModuleBase::Editar()
{
    if (Q.State() != dsEdit && Q.State() != dsInsert)
        Q.Edit();
}

bool TDataModuleBase::ValidarObrigatorios()
{
    Mensagens = kv::CamposObrigatoriosVazios(&Q);
    return Mensagens.isEmpty();
}

bool TDataModuleBase::Gravar(bool notificar)
{
    // Checked before Post, so an empty required field returns false without posting or raising.
    if (!ValidarObrigatorios())
        return false;
    if (Q.State() == dsEdit || Q.State() == dsInsert)
        Q.Post();
    // A transaction is begun only for pending cached changes; with none, the observer is still
    // notified.
    if (Q.UpdatesPending())
        GravarTransacao();
    if (Observador)
        Observador->AposGravar(&Q);
    // Fires the after-scroll handler without moving the row, so the virtual QAfterScroll and the
    // observer run for the current row.
    if (notificar && Q.AfterScroll)
        Q.AfterScroll(&Q);
    return true;
}

void TDataModuleBase::GravarTransacao()
{
    TControleTransacao::IniciarTransacao(this);
    const bool dono = TControleTransacao::Dono() == this;
    if (dono) {
        // An owner starts a fresh list of dependants; a module saved inside the owner's save finds
        // g_donoGravacao set and queues itself.
        g_donoGravacao = this;
        g_aConfirmar.clear();
    } else if (!g_donoGravacao) {
        // Inside an operation's transaction: its rollback takes back what this
        // save writes, and the module must not keep it as written (nor as
        // still to write, after a failure here) for the operation's repeat.
        kv::ParticipaTransacao(this, [this] { descartaPendentes(this); });
    }
    try {
        Q.ApplyUpdates();
        GravarDependentes();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // On any failure no cache is committed, so a repeat applies the same rows again; the owner
        // clears both globals before raising again, so the next save starts with no stale owner.
        TControleTransacao::DesfazerTransacao(this);
        if (dono) {
            g_donoGravacao = nullptr;
            g_aConfirmar.clear();
        }
        throw;
    }
    if (dono) {
        g_donoGravacao = nullptr;
        // Caches are committed only after the transaction committed, Q first, then each queued
        // dependant still alive; std::exchange empties the global before the loop.
        Q.CommitUpdates();
        const std::vector<QPointer<TDataModuleBase>> dependentes = std::exchange(g_aConfirmar, {});
        for (const QPointer<TDataModuleBase> &m : dependentes)
            if (m)
                m->Q.CommitUpdates();
    } else if (g_donoGravacao) {
        // Queued for the owner's commit; its cache stays pending until then.
        g_aConfirmar.emplace_back(this);
    } else {
        // Inside a transaction that no module owns: its owner decides, as
        // it does for every other dataset it applies.
        Q.CommitUpdates();
    }
}

void TDataModuleBase::GravarDependentes() {}



void TDataModuleBase::DsStateChange(TDataSource *Sender)
{
    if (Observador)
        Observador->AoMudarEstado(Sender);
}

void TDataModuleBase::QAfterCancel(TDataSet *DataSet)
{
    if (Observador)
        Observador->AposCancelar(DataSet);
}

void TDataModuleBase::QAfterEdit(TDataSet *DataSet)
{
    if (Observador)
        Observador->AposEditar(DataSet);
}

void TDataModuleBase::QAfterDelete(TDataSet *DataSet)
{
    if (Observador)
        Observador->AposExcluir(DataSet);
}

void TDataModuleBase::QAfterScroll(TDataSet *DataSet)
{
    if (Observador)
        Observador->AposRolar(DataSet);
}

void TDataModuleBase::QBeforeDelete(TDataSet *DataSet)
{
    if (Observador)
        Observador->AntesDeExcluir(DataSet);
}

void TDataModuleBase::QAfterPost(TDataSet *DataSet)
{
    if (Observador)
        Observador->AposGravar(DataSet);
}

void TDataModuleBase::QBeforePost(TDataSet *DataSet)
{
    if (Observador)
        Observador->AntesDeGravar(DataSet);
    VerificarCamposObrigatorios(&Ds);
    TField *chave = DataSet->FindField(CampoChave);
    // Example: an insert into table conta whose key is 0 gets "select nextval ('seq_conta')"; a
    // key set by the caller is kept, and an edit never draws one.
    if (DataSet->State() == dsInsert && chave && chave->AsInteger() == 0)
        chave->SetValue(RetornaValor(QStringLiteral("select nextval ('") + Sequencia + QStringLiteral("')")));
}

void TDataModuleBase::QNewRecord(TDataSet *DataSet)
{
    TField *descricao = DataSet->FindField(CampoDescricao);
    if (descricao && IsTextLikeType(descricao->DataType()))
        descricao->SetAsString(QString());
    if (TField *chave = DataSet->FindField(CampoChave))
        chave->SetAsInteger(0);
    // Every field that kv::TipoNumerico accepts starts at 0, the key included.
    for (TField *f : DataSet->Fields())
        if (kv::TipoNumerico(f->DataType()))
            f->SetAsInteger(0);
}
