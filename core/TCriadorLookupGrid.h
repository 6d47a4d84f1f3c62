#pragma once
// Code columns of a data grid checked like code edits: a code typed into a
// lookup column is looked up when the user leaves the column (its row's
// description fields filled, or the grid search opened for an unknown code),
// and Space opens the grid search over the column's table.
//
//     lookups = std::make_unique<TCriadorLookupGrid>(DBGrid1);
//     lookups->AdicionarColuna(DBGrid1->Columns(1), provedorProduto,
//                              {q->FieldByName("prodes")});

#include "platform/ui/Controls.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class TColumn;
class TDBGrid;
class TDataSet;
class TField;

// Gives the by-code statement (kind 1, parameter: the typed code) or the
// search statement (kind 2, parameter: the search text) of a column.
using TProvedorSQLGrade = std::function<void(QObject *Sender, int coluna, quint8 tipo, QString &sql)>;

class TColunaLookup
{
public:
    TColumn *Coluna;
    QList<TField *> Alvos;  // filled from the statement's columns, in order
    TProvedorSQLGrade Provedor;
    bool Habilitado = true;
};

class TCriadorLookupGrid
{
public:
    // Hooks the grid's column enter, column exit and key press, each only
    // when the screen left it free, and goes in front of the dataset's
    // after-scroll (the previous handler still runs).
    explicit TCriadorLookupGrid(TDBGrid *grade);
    ~TCriadorLookupGrid();
    TCriadorLookupGrid(const TCriadorLookupGrid &) = delete;
    TCriadorLookupGrid &operator=(const TCriadorLookupGrid &) = delete;

    TColunaLookup *AdicionarColuna(TColumn *coluna, TProvedorSQLGrade provedor, const QList<TField *> &alvos);

    void GridColEnter(TObject *Sender);
    void GridColExit(TObject *Sender);
    void GridKeyPress(TObject *Sender, QChar &Key);
    void DataSetAfterScroll(TDataSet *DataSet);

private:
    TColunaLookup *colunaSelecionada() const;
    QString sql(const TColunaLookup *c, quint8 tipo) const;

    TDBGrid *m_grade;
    bool m_codigoInalterado = false;
    TDataSet *m_dados;
    std::vector<std::unique_ptr<TColunaLookup>> m_colunas;
    std::function<void(TDataSet *)> m_aposRolarAnterior;
};
