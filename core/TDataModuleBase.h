#pragma once
// The base of the financial data modules: one cached-update query Q, its
// update object US and its data source Ds. Everything else is derived from
// them when the module is created: the table (from the insert statement),
// the key fields (the ":OLD_" names of the modify statement), the sequence
// ("seq_" + table), the key and description fields (the first two fields of
// Q) and a listing and a search statement. Saving applies Q and the rows of
// the dependent modules inside one transaction of TControleTransacao, which
// only the outermost module commits.
//
// A descendant writes Q's statement (with parameter :0), US's statements and
// Q's fields in its constructor, and is created with kv::CriaDataModule.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// Follows a module; every operation has an empty default.
class IObservadorDataModule
{
public:
    virtual ~IObservadorDataModule();
    virtual void AoMudarEstado(TDataSource *sender);
    virtual void AposCancelar(TDataSet *dataSet);
    virtual void AposExcluir(TDataSet *dataSet);
    virtual void AposEditar(TDataSet *dataSet);
    // After the post, and once more after the save was applied.
    virtual void AposGravar(TDataSet *dataSet);
    virtual void AposRolar(TDataSet *dataSet);
    virtual void AntesDeExcluir(TDataSet *dataSet);
    virtual void AntesDeGravar(TDataSet *dataSet);
};

class IDataModule
{
public:
    virtual ~IDataModule();
    virtual QObject *DataModule() = 0;
};

class TDataModuleBase : public QObject, public IDataModule
{
    Q_OBJECT
public:
    explicit TDataModuleBase(QObject *dono);
    ~TDataModuleBase() override;

    TUpdateSQL US;
    TQuery Q;
    TDataSource Ds;

    // Derived when the module is created.
    QString Tabela;
    QStringList CamposChave;
    QString Sequencia;
    QString CampoChave;
    QString CampoDescricao;
    QString SqlListagem;
    QString SqlBusca;
    QString SqlProjeto;

    // Required-field messages of the last check.
    QStringList Mensagens;
    // Not owned; null unless a caller attaches one.
    IObservadorDataModule *Observador = nullptr;

    QObject *DataModule() override { return this; }

    // Several instances of one module may live at once: the name is cleared.
    void DataModuleCreate();
    void Derivar();

    // Reopens Q: a list fills parameters 0, 1 ... in order; a single value
    // fills parameter 0.
    void AbrirComParametros(const QVariant &parametros);
    // The designed statement again, then AbrirComParametros.
    void Abrir(const QVariant &parametros);
    // The designed statement cut before its first "where" (the order clause
    // after it goes too) and followed by " where " + the condition; it stays
    // until the next Abrir.
    void AbrirComFiltro(const QString &condicao, const QVariant &parametros);
    void Inserir();
    void Editar();
    // True when no required field is empty; otherwise Mensagens has one text
    // per empty field.
    bool ValidarObrigatorios();
    // Required fields, Post, apply with the dependants in one transaction,
    // the observer, and with `notificar` the AfterScroll handler. False (with
    // Mensagens) when a required field is empty; errors propagate.
    bool Gravar(bool notificar);
    // Applies Q and the dependants inside the transaction of the outermost
    // module; a failure rolls back (when this module owns the transaction),
    // is raised again and leaves every change pending.
    void GravarTransacao();

    void DsStateChange(TDataSource *Sender);
    void QAfterCancel(TDataSet *DataSet);
    void QAfterEdit(TDataSet *DataSet);
    void QAfterDelete(TDataSet *DataSet);
    virtual void QAfterScroll(TDataSet *DataSet);
    void QBeforeDelete(TDataSet *DataSet);
    void QAfterPost(TDataSet *DataSet);
    void QBeforePost(TDataSet *DataSet);
    void QNewRecord(TDataSet *DataSet);

protected:
    // Inside the save transaction: a master copies its key into its
    // dependants' rows and calls their Gravar.
    virtual void GravarDependentes();

private:
    void derivaCampos();
};

namespace kv {

// Creates the module (owned by `dono`) and runs its creation: the
// descendant's constructor has written the statements by then.
template <class TModulo, class... Args>
TModulo *CriaDataModule(QObject *dono, Args &&...args)
{
    auto *modulo = new TModulo(dono, std::forward<Args>(args)...);
    modulo->DataModuleCreate();
    return modulo;
}

} // namespace kv
