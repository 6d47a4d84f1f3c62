// The counter's product search: the products priced in the customer's book
// with a whole package in store 1 (all of them with "Sem estoque"), typing
// into the description from three characters and into the bar code from
// five, the limit of the list, a handed text, leaving with Esc and the
// result kept for the next opening, and the caption's timer.

#include "core/tests/ApoioBusca.h"
#include "platform/db/ObservaComandos.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/tests/ApoioItensPV.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class BuscaProdutoBalcao : public kv::test::ItensPVTest
{
protected:
    BuscaProdutoBalcao()
    {
        modulo = std::make_unique<TDMPVBalcaoBuscaPro>();
        // Macaroni: 10 units in store, so half a bale of 20 and no whole one.
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 10) from est where estprocod = 7");
    }
    ~BuscaProdutoBalcao() override { kv::ObservaComandos(vuzov, {}); }

    // Shows the search with the text handed in, lets `olhar` act on it and
    // leaves with Esc.
    bool busca(const QString &texto, const QString &coluna, const std::function<void(TFormPVBalcaoBuscaPro &)> &olhar)
    {
        TFormPVBalcaoBuscaPro f;
        f.TextoBusca = texto;
        f.ColunaBusca = coluna;
        f.EmpresaBusca = 10;
        f.Pedido = {60, 50, 1, 1, QString()};
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<TFormPVBalcaoBuscaPro>([&](TFormPVBalcaoBuscaPro &d) {
            olhar(d);
            apoiobusca::teclaNaGrade(d, Qt::Key_Escape, QString(QChar(27)));
        }));
        f.ShowModal();
        return f.Escolhido;
    }
    // The rows as "product/packaging".
    static QStringList linhas()
    {
        QStringList l;
        TQuery &q = DMPVBalcaoBuscaPro->QueryPro;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("procod"))->AsString() + QLatin1Char('/')
                     + q.FieldByName(QStringLiteral("uvecod"))->AsString();
        return l;
    }
    // Types into the column, counting the statements sent.
    int digita(TFormPVBalcaoBuscaPro &d, int coluna, const QString &texto)
    {
        int comandos = 0;
        kv::ObservaComandos(vuzov,
                            [&comandos](const char *, int, const unsigned *, const char *const *) { ++comandos; });
        d.DBGridB->SetSelectedIndex(coluna);
        d.DBGridBColEnter(d.DBGridB);
        for (QChar c : texto)
            apoiobusca::teclaNaGrade(d, c.toUpper().unicode(), QString(c));
        kv::ObservaComandos(vuzov, {});
        return comandos;
    }

    std::unique_ptr<TDMPVBalcaoBuscaPro> modulo;
};

TEST_F(BuscaProdutoBalcao, ListsPricedProductsWithAWholePackageUnlessSemEstoqueIsTicked)
{
    busca({}, {}, [](TFormPVBalcaoBuscaPro &d) {
        EXPECT_EQ(d.windowTitle(), "Busca Produto Balcão [v23.03.23.01]");
        EXPECT_EQ(d.StatusBar1->Panels(2)->Text(), "F5 para recarregar busca.");
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 3);
        // By description and packaging multiple; beans have no price and
        // the bale of macaroni no whole package.
        EXPECT_EQ(linhas(), (QStringList{"5/51", "1/12", "1/11", "6/61", "7/71", "4/41", "3/31"}));
        TQuery &q = DMPVBalcaoBuscaPro->QueryPro;
        ASSERT_TRUE(q.Locate(QStringLiteral("uvecod"), 11));
        EXPECT_EQ(q.FieldByName(QStringLiteral("vlven"))->AsDecimal(), kv::Decimal(12));
        EXPECT_EQ(q.FieldByName(QStringLiteral("vlvenunit"))->AsDecimal(), kv::Decimal(1));
        EXPECT_EQ(q.FieldByName(QStringLiteral("estdisp"))->AsString(), "100");
        d.cbSemEstoque->SetChecked(true);
        EXPECT_EQ(linhas(), (QStringList{"5/51", "1/12", "1/11", "6/61", "7/71", "7/72", "4/41", "3/31"}));
        d.cbSemEstoque->SetChecked(false);
        EXPECT_EQ(linhas().size(), 7);
    });
}

TEST_F(BuscaProdutoBalcao, TypingSearchesTheDescriptionFromThreeCharactersAndTheBarCodeFromFive)
{
    tdb.exec("update uve set uvecodbar = '7891234' where uvecod = 61");
    busca({}, {}, [this](TFormPVBalcaoBuscaPro &d) {
        // Two characters run nothing; the third finds the upper-cased
        // fragment anywhere in the description.
        EXPECT_EQ(digita(d, 3, QStringLiteral("ca")), 0);
        EXPECT_EQ(linhas().size(), 7);
        EXPECT_GT(digita(d, 3, QStringLiteral("f")), 0);
        EXPECT_EQ(d.StatusBar1->Panels(1)->Text(), "CAF");
        EXPECT_EQ(linhas(), (QStringList{"6/61"}));
        // The bar code from its start, from five characters on: the price
        // function is then asked for the whole book.
        d.SetTextoBusca(QString());
        EXPECT_EQ(digita(d, 2, QStringLiteral("7891")), 0);
        EXPECT_GT(digita(d, 2, QStringLiteral("2")), 0);
        EXPECT_EQ(linhas(), (QStringList{"6/61"}));
        // A code column from its start; in a number column the decimal
        // comma is typed as a point, and every key searches the same column.
        d.SetTextoBusca(QString());
        digita(d, 0, QStringLiteral("7"));
        EXPECT_EQ(linhas(), (QStringList{"7/71"}));
        d.SetTextoBusca(QString());
        digita(d, 5, QStringLiteral("12,"));
        EXPECT_EQ(d.StatusBar1->Panels(1)->Text(), "12.");
        EXPECT_EQ(linhas(), (QStringList{"1/11"}));
        // F5 lists everything again.
        quint16 f5 = VK_F1 + 4;
        d.DBGridBKeyDown(d.DBGridB, f5, 0);
        EXPECT_EQ(linhas().size(), 7);
    });
}

TEST_F(BuscaProdutoBalcao, TheListStopsAtTheLimit)
{
    tdb.exec("insert into pro (procod, prodes, proref, promarcascod, proncm, proembmaster) "
             "select g, 'BISCOITO ' || g, 'B' || g, 1, '10063021', 1 from generate_series(100, 229) g;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvedispven) "
             "select g, g, 'P', 'PACOTE', 'PC', 1, 1, 'S' from generate_series(100, 229) g;"
             "insert into est (estempparcod, estprocod, estqtde, estdispven) select 10, g, 5, 'S' "
             "from generate_series(100, 229) g;"
             "insert into preco (precolpcod, precoprocod, precovlvendaatual) select 5, g, 2 "
             "from generate_series(100, 229) g; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    busca({}, {}, [this](TFormPVBalcaoBuscaPro &d) {
        EXPECT_EQ(linhas().size(), 100);
        digita(d, 3, QStringLiteral("bis"));
        EXPECT_EQ(linhas().size(), 100);
        EXPECT_TRUE(linhas().first().startsWith(QStringLiteral("100/")));
    });
}

TEST_F(BuscaProdutoBalcao, AHandedTextEscAndTheResultKeptForTheNextOpening)
{
    // A reference with its text handed in; Esc takes nothing.
    EXPECT_FALSE(busca(QStringLiteral("R7"), QStringLiteral("proref"), [](TFormPVBalcaoBuscaPro &d) {
        EXPECT_EQ(linhas(), (QStringList{"7/71"}));
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 1);
    }));
    // Without a text, the open result and its column come back.
    busca({}, {}, [](TFormPVBalcaoBuscaPro &d) {
        EXPECT_EQ(linhas(), (QStringList{"7/71"}));
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 1);
        EXPECT_TRUE(d.Timer1->Enabled());
        EXPECT_EQ(d.Timer1->Interval(), 300);
    });
    // A handed text searches afresh.
    busca(QStringLiteral("6"), QStringLiteral("procod"),
          [](TFormPVBalcaoBuscaPro &) { EXPECT_EQ(linhas(), (QStringList{"6/61"})); });
}

} // namespace
