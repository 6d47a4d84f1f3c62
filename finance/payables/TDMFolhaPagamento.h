#pragma once
// The simple payroll on screen: its header (`QFolha`, cached) and the
// employees listed on it (`QIFolha`), with the register's pay values and the
// month's advances for a new payroll, or the saved items of an existing one.
// The items are written with the header, in its transaction.
//
// Nameless, so that several may live at once; created by the form or by the
// generation service.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

#include <array>

class TDMFolhaPagamento : public QObject
{
public:
    explicit TDMFolhaPagamento(QObject *dono = nullptr);

    TQuery QFolha;
    TUpdateSQL UsFolha;
    TDataSource DsFolha;
    TQuery QIFolha;
    TDataSource DsIFolha;

    void AbrirFolha(int codigo);
    // The employees of the month code and year for the open payroll.
    void AbrirItens(int mes, int ano);

    // Saves the header being inserted or edited and its items, in one
    // transaction: either all is written or nothing, and the screen keeps
    // what was typed for another try.
    void Gravar();
    // Every listed employee's value in `campo` raised (or lowered) by p %.
    void AjustarPercentual(const QString &campo, const kv::Decimal &p);
    // Sums of the saved marked items of the open payroll: salary, fixed and
    // variable additions, discount, advances and net salary.
    std::array<kv::Decimal, 6> TotaisGravados() const;

    void QIFolhaCalcFields(TDataSet *DataSet);

private:
    void GravarItens(int folha, bool nova);
};
