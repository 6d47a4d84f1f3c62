// The counter order search dialog: its default filters and list, typing
// into the customer column, the representative who may not see other
// sales, the status colours, and the chosen order opened in the counter
// screen.

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/counter_order/TFormPVBalcaoBusca.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BuscaBalcaoTela : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPVBalcaoBusca *f = nullptr;

    BuscaBalcaoTela()
    {
        // A fixed clock makes the default date range and the week's list the same on every run.
        const QDateTime hoje(QDate(2026, 3, 10), QTime(9, 0));
        // Relogio is a static hook, so it is replaced before any dialog is built and restored in
        // the destructor.
        TFormPVBalcaoBusca::Relogio = [hoje] { return hoje; };
        // 301 a sale, 302 a quote, 303 at the cash desk of representative
        // 8, 304 invoiced, 305 of last month, 306 an order entry order.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parsit) values (8, 'MARIA VENDEDORA', 'MARIA', 'A');
insert into rca (rcaparcod) values (8);
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvvltotal, pvbloq,
                pvcadhorario) values
  (10, 301, 'AA', 'BL', 50, 7, 1, 10, 'N', '2026-03-09 10:00'),
  (10, 302, 'AP', 'BL', 51, 7, 1, 20, 'N', '2026-03-09 10:00'),
  (10, 303, 'MT', 'BR', 52, 8, 1, 30, 'N', '2026-03-08 10:00'),
  (10, 304, 'FT', 'BL', 50, 7, 1, 40, 'N', '2026-03-09 10:00'),
  (10, 305, 'AA', 'BL', 50, 7, 1, 50, 'N', '2026-02-01 10:00'),
  (10, 306, 'AA', 'TL', 50, 7, 1, 60, 'N', '2026-03-09 10:00');
)");
    }
    ~BuscaBalcaoTela() override
    {
        delete f;
        // Puts the real clock back so later tests do not see the fixed time.
        TFormPVBalcaoBusca::Relogio = [] { return QDateTime::currentDateTime(); };
        kv::LimpaRegistroTelas();
    }
    void abre()
    {
        f = new TFormPVBalcaoBusca;
        kv::test::showActive(f);
    }
    QString listados() const
    {
        QStringList codigos;
        // Rows are read by their 1-based position through ValueAt, so the cursor of QueryBusca is
        // not moved.
        for (int i = 1; i <= f->QueryBusca.RecordCount(); ++i)
            codigos << f->QueryBusca.ValueAt(i, f->QueryBusca.FieldByName(QStringLiteral("pvcod"))).toString();
        return codigos.join(u',');
    }
    void digita(int coluna, const QString &texto)
    {
        // Sets the selected column first: the key handler searches whichever column is selected
        // when the key arrives.
        f->DBGridB->SetSelectedIndex(coluna);
        for (QChar c : texto) {
            QChar k = c;
            f->DBGridBKeyPress(f->DBGridB, k);
        }
    }
};

TEST_F(BuscaBalcaoTela, TheDialogListsTheWeeksSalesAndTypesIntoTheCustomerColumn)
{
    abre();
    // The default range starts seven days before the fixed clock's day and ends on that day.
    EXPECT_EQ(f->DTPVenc1->Date(), QDate(2026, 3, 3));
    EXPECT_EQ(f->DTPVenc2->Date(), QDate(2026, 3, 10));
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Busca por CÓDIGO:");
    // Sale, separating and at the cash desk ticked; quotes and invoiced
    // orders not.
    EXPECT_EQ(listados(), "303,301");
    // The cursor is on the first listed row, 303, whose status 'MT' is shown as "NO CAIXA".
    EXPECT_EQ(f->QueryBusca.FieldByName(QStringLiteral("pvsit"))->AsString(), "NO CAIXA");

    f->cbAP->SetChecked(true);
    f->cbFT->SetChecked(true);
    // Ticking the quote and invoiced boxes adds 302 and 304.
    EXPECT_EQ(listados(), "304,303,302,301");
    // Column 4 is the customer column. The lower-case keys become "MER AZ", and only customer 50's
    // orders in the list match, so 302 and 303 drop out.
    digita(4, QStringLiteral("mer az"));
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Busca por CLIENTE:");
    EXPECT_EQ(f->TextoBusca(), "MER AZ");
    EXPECT_EQ(listados(), "301,304");

    // With every status box cleared, the list is empty rather than unfiltered.
    for (TCheckBox *c : {f->cbAP, f->cbAA, f->cbMP, f->cbMT, f->cbFT})
        c->SetChecked(false);
    EXPECT_EQ(listados(), "");
}

TEST_F(BuscaBalcaoTela, ARepresentativeWithoutTheRightHasTheFilterLockedToHimself)
{
    // User 8 is the representative inserted by the fixture, and no right is granted to him, so the
    // filter locks to his code.
    CodigoUsuario = 8;
    abre();
    EXPECT_EQ(f->EditRca->Text(), "8");
    EXPECT_EQ(f->EditRcaDes->Text(), "MARIA VENDEDORA");
    EXPECT_TRUE(f->EditRca->ReadOnly());
    EXPECT_FALSE(f->bbRCA->Enabled());
    // Only his own order, 303, is listed.
    EXPECT_EQ(listados(), "303");
}

TEST_F(BuscaBalcaoTela, TheLoadingFilterFindsOnlyItsOwnLoading)
{
    tdb.exec("insert into par (parcod, pardes, parsit) values (60, 'PEDRO MOTORISTA', 'A'), (61, 'ANTONIO', 'A');"
             "insert into car (carcod, carempparcod, carnum, carmotparcod, carsta) values "
             "(5, 10, 5, 60, 'MT'), (6, 10, 6, 61, 'MT')");
    abre();
    TQuery q;
    q.SetDatabase(&db);
    // The filter query takes its loading number as parameter 0. Given loading 6, it must return
    // only that loading's driver and not loading 5's.
    q.SQL.SetText(f->MontaSQLBuscaFiltro(f->EditCarCod, 1));
    q.Params[0].SetAsInteger(6);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields()[0]->AsString().trimmed(), "ANTONIO");
}

TEST(BuscaBalcaoCores, RowsTakeTheColourOfTheirStatus)
{
    const struct {
        const char *situacao;
        TColor cor;
    } casos[] = {{"ORÇAMENTO", 0x000080}, {"VENDA", 0x808000},    {"SEPARANDO", 0x0080FF}, {"NO CAIXA", 0x008000},
                 {"FATURADO", 0x808080},  {"EX", 0},               {"", 0}};
    // An unknown status ("EX") and an empty one both give colour 0.
    for (const auto &c : casos)
        EXPECT_EQ(kv::CorSituacaoBuscaBalcao(QString::fromUtf8(c.situacao)), c.cor) << c.situacao;
}

TEST_F(BuscaBalcaoTela, ChoosingOpensTheOrderInTheCounterScreen)
{
    auto *tela = new TFormPVBalcao;
    tela->DefineModo(QStringLiteral("BL"));
    kv::test::showActive(tela);
    // Set to true so the test can see that choosing an order clears it.
    tela->PedidoNovo = true;
    {
        kv::ModalScript script;
        script.with<TFormPVBalcaoBusca>([](TFormPVBalcaoBusca &busca) {
            // The handler runs when the search dialog opens. Locate moves its cursor to 303, and
            // Enter chooses that row.
            ASSERT_TRUE(busca.QueryBusca.Locate(QStringLiteral("pvcod"), 303));
            QChar enter(13);
            busca.DBGridBKeyPress(busca.DBGridB, enter);
        });
        tela->tbBuscar->Click();
    }
    EXPECT_EQ(tela->CodigoPedido(), 303);
    EXPECT_EQ(tela->EmpresaPedido(), 10);
    EXPECT_FALSE(tela->PedidoNovo);
    // Esc leaves the screen on its order.
    {
        kv::ModalScript script;
        script.with<TFormPVBalcaoBusca>([](TFormPVBalcaoBusca &busca) {
            QChar esc(27);
            // Esc closes the search without a choice, so the screen keeps the order it already
            // had.
            busca.DBGridBKeyPress(busca.DBGridB, esc);
        });
        tela->tbBuscar->Click();
    }
    EXPECT_EQ(tela->CodigoPedido(), 303);
    delete tela;
}

} // namespace
