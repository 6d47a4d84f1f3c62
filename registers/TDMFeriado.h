#pragma once
// The holidays (feriados) kept by the calendar screen: created at program
// start and kept to the end. A holiday without a year repeats every year.
// Movable holidays (Carnival, Good Friday, Easter, Corpus Christi) are
// inserted per year by the program itself and are never changed or deleted
// here.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMFeriado : public QObject
{
    Q_OBJECT
public:
    explicit TDMFeriado(QObject *dono = nullptr);
    ~TDMFeriado() override;

    // Every holiday but the "second Sunday" rows, with its year as an
    // integer (0 for every year) in fer_ano_inteiro.
    TQuery QFeriado;
    TUpdateSQL USFeriado;
    TDataSource DsFeriado;

    // The month and year the filter keeps: the holidays of that month that
    // repeat every year or belong to that year.
    void FiltraMes(int mes, int ano);

    void QFeriadoNewRecord(TDataSet *DataSet);
    void QFeriadoBeforeEdit(TDataSet *DataSet);
    void QFeriadoBeforeDelete(TDataSet *DataSet);
    void QFeriadoBeforePost(TDataSet *DataSet);

private:
    int m_mes = 0;
    int m_ano = 0;
};

extern TDMFeriado *DMFeriado;
