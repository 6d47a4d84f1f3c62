// The SQL console: a statement's rows in the grid, a second statement
// replacing them, the export of an empty result, and a statement without
// rows to show that still runs and then fails.
#include "core/TFormValidaQuery.h"

#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include "ApoioTelas.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>

#include <gtest/gtest.h>

TEST(TFormValidaQuery, RunsTypedStatementsAndExportsTheirRows)
{
    kv::test::BancoDeTela banco;
    QPointer<TFormValidaQuery> f = new TFormValidaQuery();
    f->DoCreate();

    f->Memo1->SetText("select tmecod, tmedes from tme where tmecod < 0");
    f->bbSelecionarClick(f->bbSelecionar);
    EXPECT_TRUE(f->QExecutaQuery.Active());
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
    kv::ModalScript script;
    script.result(1);
    f->BitBtn1Click(f->BitBtn1);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith("\nNão há o que ser Exportado!"));

    f->Memo1->SetText("select g as codigo from generate_series(1, 3) g");
    f->bbSelecionarClick(f->bbSelecionar);
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 3);
    f->Memo1->SetText("select 'A' as letra, 2 as numero");
    f->bbSelecionarClick(f->bbSelecionar);
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(f->QExecutaQuery.FieldCount(), 2);
    EXPECT_EQ(f->QExecutaQuery.FieldByName("letra")->AsString(), "A");

    // An update is opened like a query: it runs, then the engine's error
    // arrives and the grid stays empty.
    banco.tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (5, 'ANTES', 'P')");
    f->Memo1->SetText("update tme set tmedes = 'DEPOIS' where tmecod = 5");
    try {
        f->bbSelecionarClick(f->bbSelecionar);
        ADD_FAILURE() << "expected the engine's error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().endsWith("Error creating cursor handle")) << e.Message().toStdString();
    }
    EXPECT_FALSE(f->QExecutaQuery.Active());
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(banco.noBanco("select tmedes from tme where tmecod = 5"), "DEPOIS");
    delete f.data();
}
