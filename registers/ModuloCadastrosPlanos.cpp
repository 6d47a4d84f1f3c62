/*
 * Sets up flat register datasets from DatasetCadastro descriptions and keeps two process-wide
 * maps: data source to served form, used for the button state, and name to data source, used by
 * other routines. DefineCadastro builds each query's SQL, fields and update statements and hooks
 * its events. The hooks find their description again through cadastroDe, by matching the query
 * pointer. The destructor removes this module's sources from the served-form map.
 */
#include "registers/ModuloCadastrosPlanos.h"

#include "core/CamposCodigo.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"
#include "registers/RotinasCadastros.h"

#include <QHash>

#include <map>
#include <stdexcept>

namespace kv {

namespace {

// This function-local static is created on first use and is keyed by pointer only, so an entry
// must be erased before its source is destroyed.
std::map<const TDataSource *, FormServido> &servidos()
{
    static std::map<const TDataSource *, FormServido> mapa;
    return mapa;
}

QHash<QString, TDataSource *> &fontes()
{
    static QHash<QString, TDataSource *> mapa;
    return mapa;
}

// A register has one key column, plus a second one when segundaChave is set.
QStringList chavesDe(const DatasetCadastro &c)
{
    QStringList chaves{QString::fromLatin1(c.chave)};
    if (c.segundaChave)
        chaves << QString::fromLatin1(c.segundaChave);
    return chaves;
}

} // namespace

// A FormServido with no form unregisters the source instead of storing an empty entry.
void ServeFonte(TDataSource *fonte, const FormServido &form)
{
    if (form.form)
        servidos()[fonte] = form;
    else
        servidos().erase(fonte);
}

// An unknown source gets a shared default FormServido, with no form, rather than an error.
const FormServido &FormDaFonte(const TDataSource *fonte)
{
    static const FormServido nenhum;
    const auto it = servidos().find(fonte);
    return it == servidos().end() ? nenhum : it->second;
}

// Registering a name again replaces the earlier source.
void RegistraFonteCadastro(const QString &nome, TDataSource *fonte)
{
    fontes().insert(nome, fonte);
}

// The name is removed only while it still maps to this source, so a newer registration under the
// same name survives.
void RetiraFonteCadastro(const QString &nome, const TDataSource *fonte)
{
    if (fontes().value(nome) == fonte)
        fontes().remove(nome);
}

// An unknown name throws an Exception with the RotinaIndisponivel message instead of returning
// null.
TDataSource *FonteCadastro(const QString &nome)
{
    TDataSource *fonte = fontes().value(nome);
    if (!fonte)
        throw Exception(RotinaIndisponivel(nome));
    return fonte;
}

ModuloCadastrosPlanos::ModuloCadastrosPlanos(QObject *parent) : QObject(parent) {}

ModuloCadastrosPlanos::~ModuloCadastrosPlanos()
{
    // A form outliving the module must not be found through a data source
    // that is gone.
    for (const DatasetCadastro &c : cadastros_)
        servidos().erase(c.fonte);
}

// For tabela "x", chave "a" and segundaChave "b", the SQL becomes "select * from x where a = :0
// and b = :1". Each parameter is then given the integer 0.
void ModuloCadastrosPlanos::DefineCadastro(DatasetCadastro c)
{
    TQuery &q = *c.query;
    q.SetName(QString::fromLatin1(c.nome));
    q.SetDatabase(vuzov);
    QString sql = QStringLiteral("select * from %1 where %2 = :0").arg(QLatin1String(c.tabela), QLatin1String(c.chave));
    if (c.segundaChave)
        sql += QStringLiteral(" and %1 = :1").arg(QLatin1String(c.segundaChave));
    q.SQL.SetText(sql);
    for (int i = 0; i < q.ParamCount(); ++i)
        q.Params[i].SetAsInteger(0);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(c.atualizacao);
    QStringList colunas;
    for (const ColunaCadastro &col : c.colunas) {
        TField *f = CampoCadastro(q, QString::fromLatin1(col.nome), col.tipo, col.tamanho,
                                  QString::fromUtf8(col.rotulo), col.obrigatorio);
        // The display and edit formats are applied only to the column named as the key.
        if (c.formatoChave && qstrcmp(col.nome, c.chave) == 0) {
            f->SetDisplayFormat(QString::fromLatin1(c.formatoChave));
            f->SetEditFormat(QString::fromLatin1(c.formatoChave));
        }
        colunas << QString::fromLatin1(col.nome);
    }
    DefineAtualizacao(*c.atualizacao, QString::fromLatin1(c.tabela), colunas, chavesDe(c));
    c.fonte->SetDataSet(&q);
    c.fonte->AutoEdit = false;

    TDataSource *fonte = c.fonte;
    // The buttons are refreshed first, and then the description's own hook runs.
    fonte->OnStateChange = [this, depois = c.aoMudarEstado](TDataSource *s) {
        AtualizaBotoes(s);
        if (depois)
            depois(s);
    };
    q.OnNewRecord = [this](TDataSet *ds) { novoRegistro(ds); };
    q.BeforePost = [this](TDataSet *ds) { antesDeGravar(ds); };
    // Each post is passed to GravaPendentes immediately.
    q.AfterPost = [fonte](TDataSet *) { GravaPendentes(fonte, true); };
    // When direitos is false, the buttons follow the served form's flags. When it is true,
    // HabilitaBotoesDireitos runs, but only if a form is served.
    auto refaz = [this, fonte](bool direitos) {
        if (!direitos) {
            AtualizaBotoes(fonte);
        } else if (TForm *form = Servido(fonte).form) {
            HabilitaBotoesDireitos(fonte, form);
        }
    };
    // The buttons are refreshed whether GravaExclusao succeeds or throws, and the exception is
    // then rethrown.
    q.AfterDelete = [fonte, refaz, direitos = c.direitosAposExcluir](TDataSet *) {
        try {
            GravaExclusao(fonte);
        } catch (...) {
            refaz(direitos);
            throw;
        }
        refaz(direitos);
    };
    q.AfterCancel = [refaz, direitos = c.direitosAposCancelar](TDataSet *) { refaz(direitos); };
    q.AfterScroll = [this, fonte, depois = c.aposRolar](TDataSet *ds) {
        MostraCodigo(Servido(fonte).form, ds);
        if (depois)
            depois(ds);
    };
    // The lambdas captured fonte and copies of the hooks, not c itself, so moving c into the list
    // leaves them valid.
    cadastros_.push_back(std::move(c));
}

void ModuloCadastrosPlanos::Serve(TDataSource *fonte, const FormServido &form)
{
    ServeFonte(fonte, form);
}

const FormServido &ModuloCadastrosPlanos::Servido(const TDataSource *fonte) const
{
    return FormDaFonte(fonte);
}

// This is a linear search by query pointer. A dataset not defined here is a logic_error.
const DatasetCadastro &ModuloCadastrosPlanos::cadastroDe(const TDataSet *dataSet) const
{
    for (const DatasetCadastro &c : cadastros_)
        if (c.query == dataSet)
            return c;
    throw std::logic_error("dataset outside its data module");
}

void ModuloCadastrosPlanos::AtualizaBotoes(TDataSource *fonte)
{
    const FormServido &s = Servido(fonte);
    HabilitaBotoes(fonte, s.form, s.incluir, s.excluir, s.alterar);
}

void ModuloCadastrosPlanos::novoRegistro(TDataSet *dataSet)
{
    const DatasetCadastro &c = cadastroDe(dataSet);
    LimpaCodigo(dataSet->FieldByName(QString::fromLatin1(c.foco)));
    // Zero until the post draws the real key, so that the insert lists it.
    if (c.sequencia)
        dataSet->FieldByName(QString::fromLatin1(c.chave))->SetAsInteger(0);
    if (c.aoNovoRegistro)
        c.aoNovoRegistro(dataSet);
}

// antesDeInserir runs only on insert, then the custom validation or ValidaEGeraSQL. The sequence's
// nextval is drawn last, and only for inserts.
void ModuloCadastrosPlanos::antesDeGravar(TDataSet *dataSet)
{
    const DatasetCadastro &c = cadastroDe(dataSet);
    if (c.antesDeInserir && dataSet->State() == dsInsert)
        c.antesDeInserir(dataSet);
    // The checks come first, so that a refused post consumes no number.
    if (c.validacao)
        c.validacao(dataSet);
    else
        ValidaEGeraSQL(c.fonte, QString::fromLatin1(c.tabela), chavesDe(c));
    if (c.sequencia && dataSet->State() == dsInsert)
        dataSet->FieldByName(QString::fromLatin1(c.chave))
            ->SetValue(RetornaValor(QStringLiteral("select nextval ('%1')").arg(QLatin1String(c.sequencia))));
}

} // namespace kv
