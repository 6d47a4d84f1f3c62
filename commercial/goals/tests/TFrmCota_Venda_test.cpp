// The sales quotas: the list by product and seller with the names beside
// the codes, the seller filter, each row written as it is posted and by its
// key, the question before a deletion, and the search a code not found opens.

#include "commercial/goals/TFrmCota_Venda.h"

#include "commercial/goals/tests/ApoioMetas.h"
#include "core/CamposCodigo.h"
#include "core/FormBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::TextoMensagem;

// Stores products, stock rows and quotas inserted out of order, then opens the screen, so the
// order of the list comes from the screen's query.
struct CotasVenda : ::testing::Test, kv::test::BancoMetas {
    CotasVenda()
    {
        // Product 101 has stock only in company 2, which is why its description is empty in the
        // list.
        tdb.exec(R"(insert into seg (segcod, segdes) values (1, 'AGUA');
                    insert into marcas (marcascod, marcasdes) values (1, 'CRISTAL');
                    insert into sseg (ssegcod, ssegdes) values (1, '500ML');
                    insert into pro (procod, prodes, prosegcod, promarcascod, prossegcod) values
                      (100, 'AGUA CRISTAL', 1, 1, 1), (101, 'AGUA SEM ESTOQUE', 1, 1, 1);
                    insert into est (estprocod, estempparcod) values (100, 1), (101, 2);
                    insert into cota_venda (cv_ven_id, cv_pro_id, cv_qtde) values
                      (11, 101, 4), (10, 101, 3), (11, 100, 7), (10, 100, 5))");
        kv::MostraTela(QStringLiteral("TFrmCota_Venda"));
        f = FrmCota_Venda;
    }
    ~CotasVenda() override { delete FrmCota_Venda; }

    TFrmCota_Venda *f = nullptr;

    // Walks QueryCota from the first row, which moves its cursor. Each row becomes seller
    // code|seller name|product code|product name|quantity, with one line per row.
    QString listadas()
    {
        QStringList l;
        for (f->QueryCota.First(); !f->QueryCota.Eof(); f->QueryCota.Next()) {
            QStringList v;
            for (const char *c : {"cv_ven_id", "vendedor", "cv_pro_id", "Produto", "cv_qtde"})
                v << f->QueryCota.FieldByName(QLatin1String(c))->AsString();
            l << v.join(QLatin1Char('|'));
        }
        return l.join(QLatin1Char('\n'));
    }
    // Returns the stored quotas as "seller product quantity", sorted by seller then product and
    // joined with ", ".
    QString cotas() const
    {
        return noBanco("select string_agg(concat_ws(' ', cv_ven_id, cv_pro_id, cv_qtde), ', ' order by cv_ven_id, "
                       "cv_pro_id) from cota_venda");
    }
};

TEST_F(CotasVenda, EveryQuotaIsListedByProductThenSellerUnlessASellerIsChosen)
{
    EXPECT_EQ(listadas(), "10|ANA VENDEDORA|100|AGUA CRISTAL 500ML|5\n"
                          "11|BRUNO VENDEDOR|100|AGUA CRISTAL 500ML|7\n"
                          // No stock row in this company: no description.
                          "10|ANA VENDEDORA|101||3\n"
                          "11|BRUNO VENDEDOR|101||4");
    // The typed seller code filters the list only once CarregaCotas reloads it.
    f->EditVen->SetText(QStringLiteral("11"));
    f->CarregaCotas();
    EXPECT_EQ(listadas(), "11|BRUNO VENDEDOR|100|AGUA CRISTAL 500ML|7\n11|BRUNO VENDEDOR|101||4");
}

TEST_F(CotasVenda, EachPostedRowIsWrittenByItsKey)
{
    // Changing 11/100 to product 102 leaves no 11 100 row in the table, which shows the update
    // finds the row by its original key.
    ASSERT_TRUE(f->QueryCota.Locate(QStringLiteral("cv_ven_id;cv_pro_id"), QVariantList{11, 100}));
    f->QueryCota.Edit();
    f->QueryCota.FieldByName(QStringLiteral("cv_pro_id"))->SetAsInteger(102);
    f->QueryCota.FieldByName(QStringLiteral("cv_qtde"))->SetAsInteger(9);
    f->QueryCota.Post();
    EXPECT_EQ(cotas(), "10 100 5, 10 101 3, 11 101 4, 11 102 9");
    // Insert in the grid adds a row.
    quint16 insert = VK_INSERT;
    // The Insert key goes through the grid's OnKeyDown and leaves QueryCota in insert.
    f->DBGrid1->OnKeyDown(nullptr, insert, 0);
    ASSERT_EQ(f->QueryCota.State(), dsInsert);
    f->QueryCota.FieldByName(QStringLiteral("cv_ven_id"))->SetAsInteger(12);
    f->QueryCota.FieldByName(QStringLiteral("cv_pro_id"))->SetAsInteger(100);
    f->QueryCota.FieldByName(QStringLiteral("cv_qtde"))->SetAsInteger(1);
    f->QueryCota.Post();
    EXPECT_EQ(cotas(), "10 100 5, 10 101 3, 11 101 4, 11 102 9, 12 100 1");
    // No updates are pending, so each Post was written at once.
    EXPECT_FALSE(f->QueryCota.UpdatesPending());
}

TEST_F(CotasVenda, DeletingAsksFirstAndNoKeepsTheRow)
{
    ASSERT_TRUE(f->QueryCota.Locate(QStringLiteral("cv_ven_id;cv_pro_id"), QVariantList{10, 101}));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        // Answering No makes Delete throw EAbort, and all 4 rows remain.
        EXPECT_THROW(f->QueryCota.Delete(), EAbort);
        EXPECT_EQ(TextoMensagem(script.last().text), "Deseja realmente excluir esta cota?");
    }
    EXPECT_EQ(f->QueryCota.RecordCount(), 4);
    // Ctrl+Delete in the grid asks the same.
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    quint16 apaga = VK_DELETE;
    // Ctrl+Delete with Yes removes quota 10/101.
    f->DBGrid1->OnKeyDown(nullptr, apaga, ssCtrl);
    EXPECT_EQ(cotas(), "10 100 5, 11 100 7, 11 101 4");
}

TEST_F(CotasVenda, ASellerCodeNotFoundOpensTheSellerSearch)
{
    f->QueryCota.Append();
    f->DBGrid1->SetSelectedIndex(0);
    GuardaCampo(f->QueryCota.FieldByName(QStringLiteral("cv_ven_id")));
    // Seller 99 matches no seller, so leaving the cell opens the seller search.
    f->QueryCota.FieldByName(QStringLiteral("cv_ven_id"))->SetAsInteger(99);
    QStringList vendedores;
    kv::ModalScript script;
    // The search's second field lists every seller, the inactive one included.
    script.with<kv::FormBusca>([&](kv::FormBusca &b) {
        for (b.Consulta().First(); !b.Consulta().Eof(); b.Consulta().Next())
            vendedores << b.Consulta().Fields()[1]->AsString();
        b.reject();
    });
    // Giving the search up keeps the user in the cell.
    EXPECT_THROW(f->DBGrid1ColExit(nullptr), EAbort);
    EXPECT_EQ(vendedores, QStringList({"ANA VENDEDORA", "BRUNO VENDEDOR", "CARLA INATIVA"}));
    EXPECT_EQ(f->QueryCota.State(), dsInsert);
}

} // namespace
