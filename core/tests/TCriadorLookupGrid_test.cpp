// Lookup columns of an item grid: codes checked on leaving the column (not
// again for an unchanged code of an existing row, always in a new row), the
// descriptions filled, Enter moving one column, Space opening the search.
#include "core/TCriadorLookupGrid.h"

#include "core/FormBusca.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include "ApoioGrade.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace colunas_teste {

// Grid over one item row whose columns are, in order, item, procod, prodes, opcod and opdes;
// columns 1 and 3 get lookups into the product and operation tables, each filling its description
// field.
class ColunasLookup : public ::testing::Test, public kv::test::GradeDeTeste
{
protected:
    ColunasLookup()
    {
        tdb.exec("create table tst_pro (procod integer primary key, prodes varchar(40))");
        tdb.exec("insert into tst_pro values (10, 'ARROZ'), (11, 'FEIJAO'), (12, 'ACUCAR')");
        tdb.exec("create table tst_op (opcod integer primary key, opdes varchar(40))");
        tdb.exec("insert into tst_op values (5, 'VENDA'), (6, 'BONIFICACAO')");
        abre("select 1 as item, 10 as procod, cast('ARROZ' as varchar(40)) as prodes, "
             "5 as opcod, cast('VENDA' as varchar(40)) as opdes",
             {"item", "procod", "prodes", "opcod", "opdes"});
        lookups = std::make_unique<TCriadorLookupGrid>(grade);
        lookups->AdicionarColuna(grade->Columns(1), provedor("tst_pro", "procod", "prodes"), {q.FieldByName("prodes")});
        lookups->AdicionarColuna(grade->Columns(3), provedor("tst_op", "opcod", "opdes"), {q.FieldByName("opdes")});
        kv::test::showActive(&form);
        grade->SetFocus();
    }
    // SQL provider for a lookup: type 1 asks for the by-code statement, counted in porCodigo, and
    // type 2 for the search listing key and description filtered by the key's text; any other type
    // leaves sql as it is.
    TProvedorSQLGrade provedor(const char *tabela, const char *chave, const char *descricao)
    {
        return [=, this](QObject *, int, quint8 tipo, QString &sql) {
            if (tipo == 1) {
                ++porCodigo;
                sql = QStringLiteral("select %1 from %2 where %3 = :0").arg(descricao, tabela, chave);
            } else if (tipo == 2) {
                sql = QStringLiteral("select %1, %2 from %3 where cast(%1 as varchar(20)) like :0 order by %1")
                          .arg(chave, descricao, tabela);
            }
        };
    }
    // The selected row's cell moved to another column, as the keyboard would.
    void vaiPara(int coluna) { grade->SetSelectedIndex(coluna); }

    std::unique_ptr<TCriadorLookupGrid> lookups;
    // Number of by-code statements asked for, that is, of codes checked.
    int porCodigo = 0;
};

} // namespace colunas_teste

using namespace colunas_teste;

TEST_F(ColunasLookup, AnUnchangedCodeOfAnExistingRowIsNotLookedUpAgain)
{
    vaiPara(1);
    q.First();  // the scroll remembers the selected cell's code
    EXPECT_EQ(CodigoLembrado, "10");
    vaiPara(2);
    // Leaving the column with the remembered code unchanged asks for no statement and lets the
    // cell move.
    EXPECT_EQ(porCodigo, 0);
    EXPECT_EQ(grade->SelectedIndex(), 2);

    // A changed code is checked and fills the description.
    vaiPara(1);
    q.Edit();
    q.FieldByName("procod")->SetAsInteger(11);
    vaiPara(2);
    // The changed code 11 is looked up once and fills prodes with FEIJAO.
    EXPECT_EQ(porCodigo, 1);
    EXPECT_EQ(q.FieldByName("prodes")->AsString(), "FEIJAO");
}

TEST_F(ColunasLookup, ANewRowsCodeIsCheckedOnEveryExit)
{
    q.Append();
    q.FieldByName("procod")->SetAsInteger(12);
    vaiPara(1);
    vaiPara(2);
    EXPECT_EQ(porCodigo, 1);
    EXPECT_EQ(q.FieldByName("prodes")->AsString(), "ACUCAR");
    vaiPara(1);
    vaiPara(2);
    // In a new row the code is checked again on each exit, even when unchanged.
    EXPECT_EQ(porCodigo, 2);
}

TEST_F(ColunasLookup, AnUnknownCodeOpensTheSearchAndCancellingKeepsTheColumn)
{
    q.Edit();
    q.FieldByName("procod")->SetAsInteger(99);
    vaiPara(1);
    kv::ModalScript script;
    script.call([](QDialog &d) { d.reject(); });
    vaiPara(2);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().dialogClass, "TFormL");
    // After the search is cancelled, the cell stays on the code column.
    EXPECT_EQ(grade->SelectedIndex(), 1);
}

TEST_F(ColunasLookup, EnterMovesOneColumnAndSpaceSearchesOnlyAWritableColumn)
{
    vaiPara(1);
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), grade);
    // Enter moves one column without moving the record.
    EXPECT_EQ(grade->SelectedIndex(), 2);
    EXPECT_EQ(q.RecNo(), 1);
    vaiPara(3);

    kv::ModalScript script;
    QString listagem;
    script.call([&](QDialog &d) {
        if (auto *f = dynamic_cast<kv::FormBusca *>(&d))
            listagem = f->DBGridB->DataSource()->DataSet()->Fields()[1]->AsString();
        d.reject();
    });
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), grade);
    ASSERT_EQ(script.shown().size(), 1u);
    // Column 3 holds operation code 5, so the listing's current row shows VENDA.
    EXPECT_EQ(listagem, "VENDA");

    grade->Columns(3)->SetReadOnly(true);
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), grade);
    // A read-only column ignores Space: no second dialog is shown.
    EXPECT_EQ(script.shown().size(), 1u);
}
