#pragma once
// The gate occurrences (`portariaocorr`): a service trip of a vehicle and
// driver for a company, with a gate service and the value it had when
// chosen. An occurrence is frozen once a gate record uses it. Its last
// action ("INSERCAO"/"ALTERACAO") and its observation are written by a
// statement of their own after the row.

#include "registers/ModuloCadastroSimples.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TDMPortariaOcorr : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMPortariaOcorr(QObject *dono);
    ~TDMPortariaOcorr() override;

    TQuery &QPortariaOcorr = Q;
    TUpdateSQL &USPortariaOcorr = US;
    TDataSource &DsPortariaOcorr = Ds;
    // Stamps the creation and change times.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };
    // The action of the last post and the current record's observation.
    QString Acao;
    QString Observacao;

    void QPortariaOcorrBeforeEdit(TDataSet *DataSet);
    void QPortariaOcorrAfterScroll(TDataSet *DataSet);
    // Writes the pending action and the observation of the current record.
    void GravarAcaoObservacao();
    // Raises `recusa` when a gate record uses the occurrence.
    static void RecusaSeUsada(const QVariant &codigo, const QString &recusa);

    static const QString RecusaAlteracao;
    static const QString RecusaExclusao;
};
