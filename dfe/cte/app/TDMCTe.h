#pragma once
// The program's CT-e tables: the freight document (cte), its access key and
// protocols (ctexml) and its instalments (cteplpg), each a cached query on
// vuzov with its update object. Any number of instances may live at once,
// each with its own cache; the owner applies the updates.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMCTe : public QObject
{
public:
    explicit TDMCTe(QObject *AOwner = nullptr);
    ~TDMCTe() override;

    TQuery QCTe;
    TQuery QCTeXML;
    TQuery QCTePlpg;
    TUpdateSQL UpdCTe;
    TUpdateSQL UpdCTeXML;
    TUpdateSQL UpdCTePlpg;
    TDataSource DsCTe;
    TDataSource DsCTeXML;
    TDataSource DsCTePlpg;

    // The workstation's clock for the new-record defaults and the creation
    // and change moments; the system clock unless a test sets another.
    std::function<QDateTime()> Relogio;

    // Opens the CT-e and, with it, its key row and instalments.
    void Abrir(int Codigo);
    bool TemNumeracao() const;
    bool EnviadoReceita() const;
    // A voiding of the number, or a cancellation event, registered by the
    // authority and stored.
    bool Inutilizado() const;
    bool CancelamentoRegistrado() const;

    void QCTeNewRecord(TDataSet *DataSet);
    // The required fields first; a new CT-e draws its key only when they
    // are all filled.
    void QCTeBeforePost(TDataSet *DataSet);
    void QCTeAfterScroll(TDataSet *DataSet);
    void QCTeXMLNewRecord(TDataSet *DataSet);
    void QCTeXMLBeforePost(TDataSet *DataSet);
    void QCTePlpgBeforePost(TDataSet *DataSet);

private:
    QDateTime agora() const;
};
