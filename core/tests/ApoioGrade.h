#pragma once
// What the grid tests share: a database of their own (as for screens), a
// cached query over a statement that needs no table, and a data grid on a
// form showing it, with a column of its own per field.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

#include "ApoioTelas.h"

#include <initializer_list>

namespace kv::test {

struct GradeDeTeste {
    BancoDeTela banco;
    TestDatabase &tdb = banco.tdb;
    TDatabase &db = banco.db;
    TQuery q;
    TDataSource fonte;
    TForm form;
    TDBGrid *grade = nullptr;

    // Opens the statement with cached updates and shows its fields in the
    // grid, in the order given.
    void abre(const char *sql, std::initializer_list<const char *> colunas)
    {
        q.SetDatabase(&db);
        q.SetCachedUpdates(true);
        q.SQL.SetText(QString::fromUtf8(sql));
        q.Open();
        fonte.SetDataSet(&q);
        grade = new TDBGrid(&form);
        grade->SetDataSource(&fonte);
        for (const char *campo : colunas)
            grade->AddColumn(QString::fromLatin1(campo));
    }
};

} // namespace kv::test
