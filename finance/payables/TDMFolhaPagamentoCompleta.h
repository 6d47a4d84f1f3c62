#pragma once
// The complete payroll on screen: its header (`QFolha`, cached, without
// account and collection type) and the employees that take part in the
// payroll (`QIFolha`), with every pay component from the saved item or the
// employee's register and the calculated charges, discounts and net.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

#include <array>
#include <functional>

class TPoliticaFolhaPagamentoCompleta;

class TDMFolhaPagamentoCompleta : public QObject
{
public:
    explicit TDMFolhaPagamentoCompleta(QObject *dono = nullptr);

    TQuery QFolha;
    TUpdateSQL UsFolha;
    TDataSource DsFolha;
    TQuery QIFolha;
    TDataSource DsIFolha;

    void AbrirFolha(int codigo);
    // The employees of the month code and year, then the totals.
    void AbrirItens(int mes, int ano);
    // Saves the header and its items in one transaction.
    void Gravar();
    // Sums over the marked rows of S, receipts, discounts, advances and net,
    // handed to OnTotais; the current row stays current.
    void AtualizarTotais();
    std::function<void(const std::array<kv::Decimal, 5> &)> OnTotais;

    // The pay rules of the current row.
    static TPoliticaFolhaPagamentoCompleta Politica(const TDataSet *linha);
    void QIFolhaCalcFields(TDataSet *DataSet);

private:
    void GravarItens(int folha, bool nova);
};
