#pragma once
// The gate record of a trip (`portaria`): one exit and, later, one entry of
// a vehicle with its odometer readings, event times, posting users and
// observations. The exit counts as recorded when its user is above 0, and
// the entry likewise. Created by each gate service; user-interface thread.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMPortaria : public QObject
{
    Q_OBJECT
public:
    explicit TDMPortaria(QObject *parent = nullptr);
    ~TDMPortaria() override;

    TQuery QPortaria;
    TUpdateSQL USPortaria;
    TDataSource DsPortaria;
    // Stamps the creation, change and posting times.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void DataModuleCreate();
    void QPortariaNewRecord(TDataSet *DataSet);
    void QPortariaBeforePost(TDataSet *DataSet);
    void QPortariaAfterDelete(TDataSet *DataSet);

    void AbrirPorCodigo(int codigo);
    // The newest gate record of the loading or occurrence (none: an empty
    // dataset, ready for a new exit).
    void AbrirPorCarregamento(int carregamento);
    void AbrirPorOcorrencia(int ocorrencia);
    bool SaidaRegistrada() const;
    bool EntradaRegistrada() const;
    // Writes one of the two observations of the open record.
    void GravarObservacao(const QString &coluna, const QString &texto);
    // The open record's code (0 when none).
    int Codigo() const;
};
