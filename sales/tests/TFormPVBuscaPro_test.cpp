// The order form's product search: the products the company sells with the
// customer's prices, the stock and promotion filters, typing into a column,
// the text handed in by the order screen, choosing and leaving, and the
// result kept for the next opening.

#include "core/tests/ApoioBusca.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/TDMPVBuscaPro.h"
#include "sales/counter_order/TFormPVBuscaPro.h"
#include "sales/tests/ApoioItensPV.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class BuscaProdutoPV : public kv::test::ItensPVTest
{
protected:
    // Shows the search with the text handed in, lets `olhar` act on it and
    // answers with the key given (Enter chooses, Esc leaves).
    bool busca(const QString &texto, const QString &coluna, const std::function<void(TFormPVBuscaPro &)> &olhar,
               int tecla = Qt::Key_Escape)
    {
        TFormPVBuscaPro f;
        f.TextoBusca = texto;
        f.ColunaBusca = coluna;
        f.EmpresaBusca = 10;
        f.Pedido = {60, 50, 1, 1, filtroRCA};
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<TFormPVBuscaPro>([&](TFormPVBuscaPro &d) {
            olhar(d);
            apoiobusca::teclaNaGrade(d, tecla, tecla == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar(27)));
        }));
        f.ShowModal();
        return f.Escolhido;
    }
    // The rows as "product/packaging".
    static QStringList linhas()
    {
        QStringList l;
        TQuery &q = DMPVBuscaPro->QueryPro;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("procod"))->AsString() + QLatin1Char('/')
                     + q.FieldByName(QStringLiteral("uvecod"))->AsString();
        return l;
    }
    static void digita(TFormPVBuscaPro &d, int coluna, const QString &texto)
    {
        d.DBGridB->SetSelectedIndex(coluna);
        d.DBGridBColEnter(d.DBGridB);
        for (QChar c : texto)
            apoiobusca::teclaNaGrade(d, c.toUpper().unicode(), QString(c));
    }

    QString filtroRCA;
};

TEST_F(BuscaProdutoPV, ListsWhatTheCompanySellsWithTheCustomersPrices)
{
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 5");
    tdb.exec("update est set estforalinha = 'S' where estprocod = 4");
    tdb.exec("update uve set uvedispven = 'N' where uvecod = 12");
    busca({}, {}, [](TFormPVBuscaPro &d) {
        // By description, then packaging multiple; out of line, without
        // stock and not saleable packagings are left out.
        EXPECT_EQ(linhas(), (QStringList{"1/11", "6/61", "2/21", "7/71", "7/72", "3/31"}));
        TQuery &q = DMPVBuscaPro->QueryPro;
        ASSERT_TRUE(q.Locate(QStringLiteral("uvecod"), 11));
        EXPECT_EQ(q.FieldByName(QStringLiteral("vlven"))->DisplayText(), "12,00");
        EXPECT_EQ(q.FieldByName(QStringLiteral("vlvenunit"))->DisplayText(), "1,00");
        EXPECT_EQ(q.FieldByName(QStringLiteral("percdesc"))->DisplayText(), "10,00");
        EXPECT_EQ(q.FieldByName(QStringLiteral("estdisp"))->AsString(), "100");
        // A product the book does not price is listed without a price.
        ASSERT_TRUE(q.Locate(QStringLiteral("uvecod"), 21));
        EXPECT_TRUE(q.FieldByName(QStringLiteral("vlven"))->IsNull());
        // Ticking "Sem estoque" lists only what has none.
        d.cbSemEstoque->SetChecked(true);
        EXPECT_EQ(linhas(), (QStringList{"5/51"}));
        d.cbSemEstoque->SetChecked(false);
    });

    // The representative's restriction and the promotion filter.
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (60, 6), (60, 7)");
    tdb.exec("insert into promocao (promcod, promdes, promsta, promtipo, promtipovalor, promvalor, promdtini, "
             "promdtfim, promprocod) values (3, 'QUEIMA', 'A', 'G', 'P', 10, current_date, current_date, 6)");
    filtroRCA = QStringLiteral("join rcapro on rcaproprocod = procod and rcaprorcaparcod = 60");
    // A closed result makes the next opening search afresh.
    DMPVBuscaPro->QueryPro.Close();
    busca({}, {}, [](TFormPVBuscaPro &d) {
        EXPECT_EQ(linhas(), (QStringList{"6/61", "7/71", "7/72"}));
        d.cbPromocao->SetChecked(true);
        EXPECT_EQ(linhas(), (QStringList{"6/61"}));
    });
}

TEST_F(BuscaProdutoPV, TypingSearchesTheCurrentColumn)
{
    busca({}, {}, [](TFormPVBuscaPro &d) {
        // Descriptions from three characters on, anywhere in the text.
        digita(d, 3, QStringLiteral("ca"));
        EXPECT_EQ(linhas().size(), 9);
        digita(d, 3, QStringLiteral("f"));
        EXPECT_EQ(d.StatusBar1->Panels(1)->Text(), "CAF");
        EXPECT_EQ(linhas(), (QStringList{"6/61"}));
        // A number column from its start; a double quote is only a character.
        d.SetTextoBusca(QString());
        digita(d, 0, QStringLiteral("7"));
        EXPECT_EQ(linhas(), (QStringList{"7/71", "7/72"}));
        d.SetTextoBusca(QString());
        digita(d, 1, QStringLiteral("R\""));
        EXPECT_TRUE(linhas().isEmpty());
    });
}

TEST_F(BuscaProdutoPV, HandedTextChoosingAndTheKeptResult)
{
    // A text handed in lists only what matches it in its column.
    EXPECT_TRUE(busca(QStringLiteral("7"), QStringLiteral("procod"),
                      [](TFormPVBuscaPro &) {
                          EXPECT_EQ(linhas(), (QStringList{"7/71", "7/72"}));
                          ASSERT_TRUE(DMPVBuscaPro->QueryPro.Locate(QStringLiteral("uvecod"), 72));
                      },
                      Qt::Key_Return));
    EXPECT_EQ(DMPVBuscaPro->QueryPro.FieldByName(QStringLiteral("uvedes"))->AsString(), "FARDO 20");
    // Esc leaves with nothing chosen.
    EXPECT_FALSE(busca(QStringLiteral("R6"), QStringLiteral("proref"),
                       [](TFormPVBuscaPro &) { EXPECT_EQ(linhas(), (QStringList{"6/61"})); }));
    // Without a text the open result and its column come back.
    busca({}, {}, [](TFormPVBuscaPro &d) {
        EXPECT_EQ(linhas(), (QStringList{"6/61"}));
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 1);
    });
    // Another column than the three the screen searches is refused.
    TFormPVBuscaPro f;
    f.TextoBusca = QStringLiteral("1");
    f.ColunaBusca = QStringLiteral("procod) or (1=1");
    EXPECT_THROW(f.MontaSQLBusca(), Exception);
}

TEST(BuscaProdutoPVCores, FirstRuleThatAppliesGivesTheColour)
{
    const struct {
        int estoque, promocao, campanha, brinde;
        const char *desconto;
        TColor cor;
    } casos[] = {
        {0, 1, 1, 1, "5", clMaroon}, {3, 1, 1, 1, "5", clBlue}, {3, 0, 1, 1, "5", clTeal},
        {3, 0, 0, 1, "5", clGreen},  {3, 0, 0, 0, "5", clWindowText}, {3, 0, 0, 0, "0", clBlack},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::CorLinhaBuscaProduto(c.estoque, c.promocao, c.campanha, c.brinde, QString::fromLatin1(c.desconto)),
                  c.cor)
            << c.estoque << c.promocao << c.campanha << c.brinde << c.desconto;
}

} // namespace
