// The exchange item dialog as the user types into it: a product typed and
// left takes its table value from the order's book, Enter in "Qtde" adds the
// line (or replaces the line of the same product), incomplete lines are
// refused, and "Finalizar Troca" accepts only lines whose total is the
// replaced component's.

#include "core/RotinasForm.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/baskets/TFormCestaTroca.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString corpo(const kv::ModalScript &s)
{
    return s.shown().empty() ? QString() : s.last().text.section(QLatin1Char('\n'), 1, -1);
}

// Company 10 sells components 502 (book value 3,10) and 503 (2,00) of the
// application 'RE'; the replaced component is 2 × 5,00.
struct TrocaItemCesta : ::testing::Test, kv::test::BancoDeTela {
    std::unique_ptr<TFormCestaTrocaItem> d;

    TrocaItemCesta()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parsit) values (50, 'MERCADO', 'A'), (77, 'ANA', 'A')");
        tdb.exec("insert into app (appcod, appdes, appsigla) values (28, 'ITEM DE CESTA', 'RE')");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
        tdb.exec("insert into plpg (plpgcod, plpgdes) values (1, 'A VISTA')");
        tdb.exec("insert into tc (tccod, tcdes) values (1, 'DINHEIRO')");
        tdb.exec("select setval('uve_uvecod_seq', 100)");
        tdb.exec("insert into pro (procod, prodes) values (502, 'FEIJAO B'), (503, 'OLEO C')");
        tdb.exec("insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
                 "(2, 'P', 502, 'SACO', 'SC', 1, 'S'), (3, 'P', 503, 'LATA', 'LT', 1, 'S')");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod, estqtde, estqtderes, estqtdebloq, "
                 "estqtdepend, estqtdediverg) values (502, 10, 28, 100, 0, 0, 0, 0), (503, 10, 28, 100, 0, 0, 0, 0)"
                 "; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 502, 3.10), "
                 "(1, 503, 2.00)");
        d = std::make_unique<TFormCestaTrocaItem>(1, 50, 1, 1);
        d->TotalOriginal = kv::Decimal(10);
        kv::test::showActive(d.get());
    }
    ~TrocaItemCesta() override
    {
        d.reset();
        CodigoEmpresa = 0;
    }
    // The product code typed and left.
    void produto(const char *codigo)
    {
        LembrarCodigo = true;
        d->EditProCod->SetFocus();
        d->EditProCod->OnEnter(d->EditProCod);
        d->EditProCod->SetText(QString::fromLatin1(codigo));
        d->EditProCod->OnExit(d->EditProCod);
    }
    // "Valor Ven" and "Qtde" typed, Enter in "Qtde".
    void valores(const char *venda, const char *qtde)
    {
        d->EditVlVen->SetText(QString::fromLatin1(venda));
        d->EditQtde->SetText(QString::fromLatin1(qtde));
        QChar enter(13);
        d->EditQtde->OnKeyPress(d->EditQtde, enter);
    }
    QString linhas()
    {
        QStringList l;
        for (const kv::LinhaTroca &t : d->Linhas())
            l << QString::number(t.codigo) + u'/' + t.qtde.toString() + u'/' + t.valorven.toString() + u'/'
                     + t.valortab.toString();
        return l.join(u';');
    }
};

// Three characters may be typed into the code, but the product chosen in the
// lookup keeps its whole code: "280" is no product, leaving the field opens
// the lookup and the clerk picks 28020, which the line then carries.
TEST_F(TrocaItemCesta, ALookedUpFiveDigitProductIsKeptWhole)
{
    tdb.exec("insert into pro (procod, prodes) values (28020, 'ACUCAR D'); "
             "insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
             "(4, 'P', 28020, 'PACOTE', 'PC', 1, 'S'); "
             "insert into est (estprocod, estempparcod, estappcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
             "estqtdediverg) values (28020, 10, 28, 100, 0, 0, 0, 0); "
             "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 28020, 5.00)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    d->EditProCod->setFocus();
    kv::test::type(QStringLiteral("28020"));
    EXPECT_EQ(d->EditProCod->Text(), "280");
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 28020));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(d->EditProCod->Text(), "28020");
    EXPECT_EQ(d->EditProDes->Text(), "ACUCAR D");
    valores("5,00", "2");
    EXPECT_EQ(linhas(), "28020/2/5/5");
}

TEST_F(TrocaItemCesta, LinesAddUpToTheReplacedComponentOrAreRefused)
{
    produto("502");
    EXPECT_EQ(d->EditProDes->Text(), "FEIJAO B");
    EXPECT_EQ(d->EditEmb->Text(), "SACO");
    EXPECT_EQ(d->EditVlTab->Text(), "3,10");
    d->EditVlVen->SetText(QStringLiteral("3"));
    d->EditQtde->SetText(QStringLiteral("2"));
    EXPECT_EQ(d->EditTotal->Text(), "6,00");
    QChar enter(13);
    d->EditQtde->OnKeyPress(d->EditQtde, enter);
    EXPECT_EQ(d->EditValor->Text(), "6,00");
    EXPECT_EQ(d->EditNumItens->Text(), "1");
    EXPECT_EQ(d->EditProCod->Text() + d->EditVlVen->Text(), "");

    // 6,00 and 3,99 fall a cent short.
    produto("503");
    valores("3,99", "1");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        d->bbFinalizar->Click();
        EXPECT_EQ(corpo(script), "O valor total lançado é diferente do valor total do item original.");
    }
    EXPECT_FALSE(d->Aceita);

    // The same product again replaces its line, its old total leaving "Valor".
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        produto("503");
    }
    EXPECT_EQ(d->EditQtde->Text(), "1,00");
    valores("2", "2");
    EXPECT_EQ(linhas(), "502/2/3/3.1;503/2/2/2");
    // The list shows its amounts with two decimals.
    QStringList grade;
    for (int r = 0; r < 2; ++r)
        for (int c = 3; c < 7; ++c)
            grade << d->DBGridLinhas->model()->index(r, c).data().toString();
    EXPECT_EQ(grade.join(u' '), "2,00 3,10 3,00 6,00 2,00 2,00 2,00 4,00");
    EXPECT_EQ(d->EditValor->Text(), "10,00");
    EXPECT_EQ(d->EditNumItens->Text(), "2");
    {
        kv::ModalScript script;
        d->bbFinalizar->Click();
        EXPECT_TRUE(script.shown().empty()) << corpo(script).toStdString();
    }
    EXPECT_TRUE(d->Aceita);
    EXPECT_EQ(d->ModalResult(), mrOk);
}

// The keyboard's way through the entry line: Enter goes from the product to
// "Valor Ven" and on to "Qtde", where it adds the line and brings the focus
// back to the product.
TEST_F(TrocaItemCesta, EnterWalksFromTheProductToTheValueAndTheQuantity)
{
    LembrarCodigo = true;
    d->EditProCod->setFocus();
    kv::test::type(QStringLiteral("502"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), d->EditVlVen);
    EXPECT_EQ(d->EditVlTab->Text(), "3,10");
    kv::test::type(QStringLiteral("5"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), d->EditQtde);
    kv::test::type(QStringLiteral("2"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(linhas(), "502/2/5/3.1");
    EXPECT_EQ(d->EditValor->Text(), "10,00");
    EXPECT_EQ(QApplication::focusWidget(), d->EditProCod);
}

TEST_F(TrocaItemCesta, IncompleteLinesAndAnEmptyExchangeAreRefused)
{
    const struct {
        const char *produto, *venda, *qtde, *mensagem;
    } casos[] = {
        {"", "3", "2", "Informe o produto"},
        {"502", "3", "0", "Informe a Qtde que compoe o produto"},
        {"502", "", "2", "Informe o Valor que compoe o produto"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        if (*c.produto)
            produto(c.produto);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        valores(c.venda, c.qtde);
        EXPECT_EQ(corpo(script), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(d->QueryLinhas.RecordCount(), 0);
        d->EditProCod->Clear();
    }
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    d->bbFinalizar->Click();
    EXPECT_EQ(corpo(script), "O valor total tem que ser maior que zero.");
    EXPECT_FALSE(d->Aceita);
}

TEST_F(TrocaItemCesta, EscAsksBeforeDroppingTheLines)
{
    produto("502");
    valores("3", "2");
    quint16 esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        d->OnKeyDown(d.get(), esc, {});
        EXPECT_EQ(corpo(script), "Deseja realmente desistir da operação?");
    }
    EXPECT_EQ(d->QueryLinhas.RecordCount(), 1);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        d->OnKeyDown(d.get(), esc, {});
    }
    EXPECT_EQ(d->QueryLinhas.RecordCount(), 0);
    // Without lines Esc closes without an exchange.
    d->OnKeyDown(d.get(), esc, {});
    EXPECT_FALSE(d->Aceita);
    EXPECT_FALSE(d->isVisible());
}

} // namespace
