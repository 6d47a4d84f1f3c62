#pragma once
// The custom reports' data module: the report row (relatorio) and its menu
// entry (menurel), both cached and saved together in one transaction with
// the filter definition, which goes to the working XML file and from it to
// the report's column.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDadosRelatorioJasper;

class TDMRelatorio : public QObject
{
    Q_OBJECT
public:
    explicit TDMRelatorio(QObject *dono = nullptr);
    ~TDMRelatorio() override;

    TQuery QRelatorio;
    TDataSource DsRelatorio;
    TQuery QMenuRel;
    TDataSource DsMenuRel;

    // Opens the report of the code (0: none) and its menu entry.
    void AbreRelatorio(int codigo);
    void AbreMenuRel();
    // Both rows in insert, or in edit.
    void Novo();
    void Alterar();
    void Cancelar();
    // Posts the report (and its menu entry), then in one transaction
    // applies both tables and saves the definition (file and column). On a
    // failure everything is undone and the changes stay pending.
    void Gravar(TDadosRelatorioJasper &definicao);
    // Removes the report; deleting its row (also through the data source)
    // removes the menu entry and applies both in one transaction.
    void Excluir();

    QString MenuForm() const;

private:
    void antesGravarRelatorio();
    void antesGravarMenuRel();
    void salvaFiltros(TDadosRelatorioJasper &definicao);
    void aplicaExclusao();
};
