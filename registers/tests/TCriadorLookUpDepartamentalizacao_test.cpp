// The four classification levels bound together: restricted lists, parents
// filled from a chosen child, children cleared below a chosen parent.

#include "registers/TCriadorLookUpDepartamentalizacao.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Four edit/description/button triples, one per level from department down to subcategory. Every
// widget is parented to tela, which deletes them.
struct Departamentalizacao : ::testing::Test, kv::test::BancoDeTela {
    QWidget tela;
    TEdit *cod[4];
    TEdit *des[4];
    TBitBtn *bot[4];
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> criador;

    Departamentalizacao()
    {
        // Departments 1 and 2. Sections 10 and 11 are under 1 and 12 is under 2. Category 20 is
        // under 10 and 22 under 12. Subcategory 30 is under 20.
        tdb.exec("insert into depp values (1, 'BEBIDAS'), (2, 'LIMPEZA')");
        tdb.exec("insert into secp (secpcod, secpdes, secpdeppcod) values (10, 'REFRIGERANTES', 1), "
                 "(11, 'SUCOS', 1), (12, 'SABAO', 2)");
        tdb.exec("insert into cat (catcod, catsecpcod, catdes) values (20, 10, 'COLA'), (22, 12, 'PO')");
        tdb.exec("insert into scat (scatcod, scatdes, scatcatcod) values (30, 'LATA', 20)");
        for (int i = 0; i < 4; ++i) {
            cod[i] = new TEdit(&tela);
            des[i] = new TEdit(&tela);
            bot[i] = new TBitBtn(&tela);
        }
        criador = std::make_unique<TCriadorLookUpDepartamentalizacao>(cod[0], des[0], bot[0], cod[1], des[1], bot[1],
                                                                      cod[2], des[2], bot[2], cod[3], des[3], bot[3]);
    }
    // QStringList::value gives an empty string past the end, so a short or empty list clears the
    // remaining levels.
    void preenche(const QStringList &codigos, const QStringList &descricoes)
    {
        for (int i = 0; i < 4; ++i) {
            cod[i]->SetText(codigos.value(i));
            des[i]->SetText(descricoes.value(i));
        }
    }
    // Each level is shown as code=description, levels separated by spaces.
    QString niveis() const
    {
        QStringList t;
        for (int i = 0; i < 4; ++i)
            t << cod[i]->Text() + QLatin1Char('=') + des[i]->Text();
        return t.join(QLatin1Char(' '));
    }
    // The codes the list of a level offers.
    QString lista(int nivel)
    {
        QString sql;
        criador->RetornaSQL(cod[nivel], 2, sql);
        // The % parameter lets every row the generated statement allows through.
        auto q = AbreConsulta(sql, QStringLiteral("%"));
        QStringList codigos;
        for (; !q->Eof(); q->Next())
            codigos << q->Fields()[0]->AsString();
        return codigos.join(QLatin1Char(','));
    }
};

TEST_F(Departamentalizacao, ChosenParentsRestrictTheListsBelow)
{
    // Ordered by description: REFRIGERANTES, SABAO, SUCOS.
    EXPECT_EQ(lista(1), "10,12,11");  // by description
    cod[0]->SetText("1");
    EXPECT_EQ(lista(1), "10,11");
    // With department 1 chosen, the category list drops 22, whose section 12 belongs to department
    // 2.
    EXPECT_EQ(lista(2), "20");
    cod[0]->SetText("");
    cod[1]->SetText("12");
    // The section alone restricts the categories, even with no department chosen.
    EXPECT_EQ(lista(2), "22");
    // Whatever else the edit holds never reaches the statement as text.
    cod[0]->SetText("1 or 1=1");
    // A non-numeric department code yields no sections at all rather than all of them.
    EXPECT_EQ(lista(1), "");
}

TEST_F(Departamentalizacao, ChosenSectionFillsItsDepartmentAndClearsBelow)
{
    preenche({"", "", "22", "30"}, {"", "", "PO", "LATA"});
    cod[1]->SetText("11");
    // Section 11 fills department 1 and clears the category and subcategory typed below it.
    criador->BuscarSecao(cod[1]);
    EXPECT_EQ(niveis(), "1=BEBIDAS 11=SUCOS = =");
}

TEST_F(Departamentalizacao, ChosenSubcategoryFillsTheThreeAbove)
{
    preenche({"", "", "", "30"}, {});
    // Subcategory 30 leads to category 20, then section 10, then department 1.
    criador->BuscarSubCategoria(cod[3]);
    EXPECT_EQ(niveis(), "1=BEBIDAS 10=REFRIGERANTES 20=COLA 30=LATA");
}

TEST_F(Departamentalizacao, ChosenDepartmentClearsEveryLevelBelow)
{
    preenche({"2", "10", "20", "30"}, {"LIMPEZA", "REFRIGERANTES", "COLA", "LATA"});
    cod[0]->SetText("1");
    criador->BuscarDepartamento(cod[0]);
    EXPECT_EQ(niveis(), "1=BEBIDAS = = =");
}

TEST_F(Departamentalizacao, DataAwareEditsOfARecordNotBeingEditedFillNothing)
{
    // Data-aware variant: the codes live in a cached query, and the row is inserted after the
    // query is set up but before it opens, so it holds only subcategory 30.
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText("select prodeppcod, prosecpcod, procatcod, proscatcod from pro where procod = 1");
    q.SetTableName("pro");
    q.SetKeyFieldNames("procod");
    q.SetCachedUpdates(true);
    TDataSource ds(&q);
    tdb.exec("insert into pro (procod, proscatcod) values (1, 30)");
    q.Open();
    TDBEdit *dbcod[4];
    const char *campos[] = {"prodeppcod", "prosecpcod", "procatcod", "proscatcod"};
    for (int i = 0; i < 4; ++i) {
        dbcod[i] = new TDBEdit(&tela);
        dbcod[i]->SetDataSource(&ds);
        dbcod[i]->SetDataField(campos[i]);
    }
    TCriadorLookUpDepartamentalizacao dataAware(dbcod[0], des[0], bot[0], dbcod[1], des[1], bot[1], dbcod[2], des[2],
                                                bot[2], dbcod[3], des[3], bot[3]);
    // The record is still in browse state, so neither the field nor the description is filled.
    dataAware.PreencherCategoria();
    EXPECT_TRUE(q.FieldByName("procatcod")->IsNull());
    EXPECT_EQ(des[2]->Text(), "");

    q.Edit();
    // In edit state the category is taken from subcategory 30, and the levels above are filled as
    // well.
    dataAware.PreencherCategoria();
    EXPECT_EQ(q.FieldByName("procatcod")->AsInteger(), 20);
    EXPECT_EQ(q.FieldByName("prodeppcod")->AsInteger(), 1);
    EXPECT_EQ(des[0]->Text(), "BEBIDAS");
}

} // namespace
