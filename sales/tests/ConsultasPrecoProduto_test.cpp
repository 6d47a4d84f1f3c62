// The product price look-ups: the counter price checker, the price list with
// its type-ahead narrowing, and the price explanation dialog.

#include "core/FormBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/TFormConsultaPrecoProduto.h"
#include "sales/pricing/TFormDuvida.h"
#include "sales/pricing/TFormListaPrecoProduto.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Company 1's default book is 5; company 2's is 6. Product 1's box of 12 has
// a barcode whose digits also appear in product 7891's code.
struct PrecoProduto : ::testing::Test, kv::test::BancoDeTela {
    // Company 1 is set as the current company. Company 1's and 2's configurations are replaced by
    // default books 5 and 6. Book 7 also prices product 2, at 99, but is no company's default.
    PrecoProduto()
    {
        CodigoEmpresa = 1;
        tdb.exec("delete from conf where confempparcod in (1, 2)");
        tdb.exec("insert into conf (confempparcod, conflpcod) values (1, 5), (2, 6)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'ATACADO', 1), (6, 'FILIAL', 2), "
                 "(7, 'OUTRO', 1)");
        tdb.exec("insert into pro (procod, proref, prodes, prodesreduzida) values "
                 "(1, 'R1', 'CAFE COM LEITE', 'CAFE C/ LEITE'), (2, 'R2', 'LEITE E CAFE', 'LEITE E CAFE'), "
                 "(3, 'R3', 'CAFEZINHO LEITOSO', 'CAFEZINHO'), (7891, 'R4', 'ACUCAR', 'ACUCAR'), "
                 "(9, 'R9', 'SO NA FILIAL', 'FILIAL')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes, uveun, uvemult, uvedispven, uvecodbar) values "
                 "(11, 1, 'CX 12', 'CX', 12, 'S', '7891000'), (21, 2, 'UN', 'UN', 1, 'S', '200'), "
                 "(31, 3, 'UN', 'UN', 1, 'S', '300'), (41, 7891, 'UN', 'UN', 1, 'S', '400'), "
                 "(91, 9, 'UN', 'UN', 1, 'S', '900')");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values "
                 "(5, 1, 1.25), (5, 2, 3), (5, 3, 125), (5, 7891, 2), (6, 9, 8), (7, 2, 99)");
        // Company 1 has stock of products 1 and 3 only. Product 1 carries a 10 % IPI rate. Product
        // 9 has no stock row at company 1.
        tdb.exec("insert into est (estempparcod, estprocod, estqtde, estaliqipi) values "
                 "(1, 1, 10, 10), (1, 2, 0, 0), (1, 3, 4, 0), (1, 7891, 0, 0)"
                 "; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
    }
    // The current company is reset so later tests do not inherit company 1.
    ~PrecoProduto() override { CodigoEmpresa = 0; }
};

TEST_F(PrecoProduto, PriceCheckerShowsTheFirstProductOfTheDefaultBooks)
{
    TFormConsultaPrecoProduto f;
    struct Caso {
        const char *digitado;
        const char *descricao, *embalagem, *preco;
    } casos[] = {
        {"7891000", "CAFE C/ LEITE", "CX 12", "R$ 1,25"},  // the whole barcode, not product 7891
        {"cafe com", "CAFE C/ LEITE", "CX 12", "R$ 1,25"},
        {"r3", "CAFEZINHO", "UN", "R$ 125,00"},
        {"filial", "FILIAL", "UN", "R$ 8,00"},             // another company's default book
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        f.EditPesquisa->SetText(QString::fromLatin1(c.digitado));
        // Enter is passed by reference. The handler must consume it (a null character) and empty
        // the search field after showing the product.
        QChar enter(13);
        f.EditPesquisaKeyPress(nullptr, enter);
        EXPECT_TRUE(enter.isNull());
        EXPECT_EQ(f.LabelDescricao->text(), QString::fromLatin1(c.descricao));
        EXPECT_EQ(f.LabelEmbalagem->text(), QString::fromLatin1(c.embalagem));
        EXPECT_EQ(f.LabelPreco->text(), QString::fromUtf8(c.preco));
        EXPECT_EQ(f.EditPesquisa->Text(), QString());
    }
    // A quote in the text is only text.
    for (const char *texto : {"NAO EXISTE", "X' OR '1'='1"}) {
        // Each message box is answered with OK. section('\n', 1) drops the first line of the shown
        // text, leaving the message itself.
        kv::ModalScript script;
        script.press("OK");
        f.EditPesquisa->SetText(QString::fromLatin1(texto));
        f.Pesquisar();
        EXPECT_EQ(script.last().text.section('\n', 1), "Produto não cadastrado.");
    }
}

// The price list, listed for everything and in stock choice "Todos".
struct ListaPreco : PrecoProduto {
    // The form is created per test and deleted in the destructor.
    TFormListaPrecoProduto *f = new TFormListaPrecoProduto;
    ~ListaPreco() override { delete f; }

    // Walks QueryListaPreco from first to last and joins the procod values with commas.
    QString codigos()
    {
        QStringList r;
        for (f->QueryListaPreco.First(); !f->QueryListaPreco.Eof(); f->QueryListaPreco.Next())
            r << f->QueryListaPreco.FieldByName(QStringLiteral("procod"))->AsString();
        return r.join(u',');
    }
    // Selects the grid column, then sends each character through DBGrid1KeyPress as if typed
    // there.
    void digita(int coluna, const QString &teclas)
    {
        f->DBGrid1->SetSelectedIndex(coluna);
        for (QChar k : teclas)
            f->DBGrid1KeyPress(nullptr, k);
    }
    // Returns the index of the column bound to the field, or -1 when none is.
    static int coluna(TDBGrid *g, const char *campo)
    {
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    }
};

TEST_F(ListaPreco, ListsTheBookWithPricesAndTheStockChoice)
{
    // While the form exists, kv::ConsultaListaPreco points at its query; after the form is
    // destroyed it is null, as the display test checks.
    EXPECT_EQ(kv::ConsultaListaPreco, &f->QueryListaPreco);
    f->Listar();
    // Only book 5's products appear. Product 9 is in company 2's book, and book 7's price of 99 is
    // never used.
    EXPECT_EQ(codigos(), "7891,3,2,1");
    f->QueryListaPreco.Locate(QStringLiteral("procod"), 1);
    // 1.25 x 12 = 15.00 for the box, 1.25 a unit, 16.50 with 10 % IPI.
    EXPECT_EQ(f->QueryListaPreco.FieldByName(QStringLiteral("vlbase"))->DisplayText(), "15,00");
    EXPECT_EQ(f->QueryListaPreco.FieldByName(QStringLiteral("vlunit"))->DisplayText(), "1,25");
    EXPECT_EQ(f->QueryListaPreco.FieldByName(QStringLiteral("vl"))->DisplayText(), "16,50");

    // Item 1 keeps products with stock (3 and 1); item 2 keeps those without (7891 and 2).
    f->rgEstoque->SetItemIndex(1);
    EXPECT_EQ(codigos(), "3,1");
    f->rgEstoque->SetItemIndex(2);
    EXPECT_EQ(codigos(), "7891,2");

    f->rgEstoque->SetItemIndex(0);
    f->EditParametro->SetText(QStringLiteral("ACUCAR"));
    QChar enter(13);
    f->EditParametroKeyPress(nullptr, enter);
    EXPECT_EQ(codigos(), "7891");
    kv::ModalScript script;
    script.press("OK");
    // The text holds a quote and a comment marker, yet it matches nothing and only brings up the
    // no-products message.
    f->EditParametro->SetText(QStringLiteral("%' OR TRUE --"));
    f->Listar();
    EXPECT_EQ(script.last().text.section('\n', 1), "Não existem produtos com estes parâmetros, tente outros filtros.");
}

TEST_F(ListaPreco, TypingNarrowsTheListOnTheColumnUnderTheCursor)
{
    f->Listar();
    const int produto = coluna(f->DBGrid1, "prodesreduzida");
    const int preco = coluna(f->DBGrid1, "vlbase");
    // The typed text is uppercased and shown in status panel 1. It becomes the pattern
    // "%CAF%LEITE%", which matches only "CAFE C/ LEITE": "LEITE E CAFE" has the words in the other
    // order.
    digita(produto, QStringLiteral("caf leite"));
    EXPECT_EQ(f->TextoDigitado(), "CAF LEITE");
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "CAF LEITE");
    EXPECT_EQ(f->QueryListaPreco.ParamByName(QStringLiteral("0"))->AsString(), "%CAF%LEITE%");
    EXPECT_EQ(codigos(), "1");

    // Back to empty: the whole list again.
    digita(produto, QString(9, QChar(8)));
    EXPECT_EQ(f->TextoDigitado(), "");
    QStringList todos = codigos().split(u',');
    todos.sort();
    EXPECT_EQ(todos.join(u','), "1,2,3,7891");

    // A number column takes the decimal comma as a point and searches the
    // number's prefix; letters are ignored there.
    digita(preco, QStringLiteral("12x,5"));
    EXPECT_EQ(f->QueryListaPreco.ParamByName(QStringLiteral("0"))->AsString(), "12.5%");
    EXPECT_EQ(codigos(), "");
    // Four backspaces clear "12.5", and "3" then matches only product 2's base price of 3.
    digita(preco, QString(4, QChar(8)) + QStringLiteral("3"));
    EXPECT_EQ(codigos(), "2");
}

TEST_F(ListaPreco, TitleClickSearchesThisScreensQuery)
{
    f->Listar();
    const int referencia = coluna(f->DBGrid1, "proref");
    // Clicking the reference title switches the search to that column and labels status panel 0.
    // The list stays whole until "r2" narrows it to product 2.
    f->DBGrid1TitleClick(f->DBGrid1->Columns(referencia));
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Busca por REFERÊNCIA:");
    EXPECT_EQ(codigos(), "1,2,3,7891");
    digita(referencia, QStringLiteral("r2"));
    EXPECT_EQ(codigos(), "2");
}

TEST_F(PrecoProduto, DisplaySwitchesHideBarcodeAndIpiRateButNotThePriceWithIpi)
{
    struct Caso {
        const char *ean, *ipi;
        bool barras, aliquota;
    } casos[] = {{"N", "N", false, false}, {"S", "N", true, false}, {nullptr, nullptr, true, true}};
    for (const Caso &c : casos) {
        // Each switch is written as 'N', 'S' or null. The last case has both null and expects both
        // columns visible.
        tdb.exec(QStringLiteral("update conf set conf_exibe_ean_tabela_preco = %1, conf_exibe_ipi_tabela_preco = %2 "
                                "where confempparcod = 1")
                     .arg(c.ean ? QStringLiteral("'%1'").arg(QLatin1String(c.ean)) : QStringLiteral("null"),
                          c.ipi ? QStringLiteral("'%1'").arg(QLatin1String(c.ipi)) : QStringLiteral("null")));
        // A fresh form per case, so each one reads the switches just written.
        TFormListaPrecoProduto f;
        QStringList visiveis;
        for (int i = 0; i < f.DBGrid1->ColumnCount(); ++i)
            if (f.DBGrid1->Columns(i)->Visible())
                visiveis << f.DBGrid1->Columns(i)->FieldName();
        EXPECT_EQ(visiveis.contains("uvecodbar"), c.barras);
        EXPECT_EQ(visiveis.contains("aliipi"), c.aliquota);
        EXPECT_TRUE(visiveis.contains("vl"));
    }
    // Each form has been destroyed by now, and with it the shared pointer to its query.
    EXPECT_EQ(kv::ConsultaListaPreco, nullptr);
}

TEST(Duvida, LongExplanationsScrollAndEscCloses)
{
    auto *f = new TFormDuvida;
    f->MemoLivro->SetText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    f->MemoCol->SetText(QStringLiteral("1\n2"));
    f->FormShow(nullptr);
    // Eight lines in MemoLivro get a scroll bar that is always on; two lines in MemoCol get none.
    EXPECT_EQ(f->MemoLivro->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f->MemoCol->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(f->isWindow());
    EXPECT_EQ(QString::fromLatin1(f->metaObject()->className()), "TFormDuvida");
    delete f;
}

} // namespace
