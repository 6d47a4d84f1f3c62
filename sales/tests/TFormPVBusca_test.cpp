// The order search of the order entry screen: which orders each filter
// keeps, the type-ahead on any column, the limit, the colours, the seller
// fixed for a representative and the chosen order loaded into the screen.

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/TFormPVBusca.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/QtPrinters.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Checks the order search dialog against a seeded set of orders. The search SQL built from a
// filter is run directly to see which orders each filter keeps and in what order. The dialog
// itself is also shown, to check its default dates, the type-ahead into a grid column, the
// status-bar caption and the loading of the chosen order into the screen's query. The fixture pins
// the dialog's static clock and resets its static search column and text flag, because these
// statics outlive any one dialog; the destructor puts the real clock back. Row colours are checked
// through a free function that needs no fixture.
struct BuscaPV : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPVBusca *f = nullptr;
    TQuery pedidoTela;

    BuscaPV()
    {
        const QDateTime hoje(QDate(2026, 3, 10), QTime(9, 0));
        // The clock is a static hook, so pinning it makes the default range and the "old" order
        // 106 predictable. The destructor must undo it, or every later test would see this fixed
        // time.
        TFormPVBusca::Relogio = [hoje] { return hoje; };
        // These statics carry over from one dialog to the next (the type-ahead test reopens and
        // finds the column kept), so each test starts on column 0 in non-text mode.
        TFormPVBusca::ColunaBusca = 0;
        TFormPVBusca::ColunaTexto = false;
        // 102 excluded, 103 a counter order and 105 without a customer are
        // never listed; 104 is invoiced; 106 is old; 107 is blocked with a
        // note; 108 has two invoices, and company 20 an
        // invoice of an order of its own numbered 108.
        tdb.exec(R"(
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (2, 'VENDA CONTABIL', 'C', 'NF', 'S', 'A', 'VE', 1);
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvvltotal, pvbloq,
                pvobsped, pvcarcod, pvcadhorario) values
  (10, 100, 'AA', 'TL', 50, 7, 1, 12.5, 'N', null, 3, '2026-03-09 10:00'),
  (10, 101, 'AP', 'FV', 51, 8, 1, 125, 'N', null, null, '2026-03-08 10:00'),
  (10, 102, 'EX', 'TL', 50, 7, 1, 10, 'N', null, null, '2026-03-09 10:00'),
  (10, 103, 'AA', 'BL', 50, 7, 1, 10, 'N', null, null, '2026-03-09 10:00'),
  (10, 104, 'FT', 'TL', 50, 7, 1, 10, 'N', null, null, '2026-03-09 10:00'),
  (10, 105, 'AA', 'TL', 0, 7, 1, 10, 'N', null, null, '2026-03-09 10:00'),
  (10, 106, 'MP', 'TL', 50, 7, 1, 10, 'N', null, null, '2026-02-20 10:00'),
  (20, 107, 'AB', 'TL', 51, 7, 2, 312.5, 'S', 'LIGAR ANTES', null, '2026-03-03 10:00'),
  (10, 108, 'AA', 'TL', 52, 7, 1, 40, 'N', null, null, '2026-03-10 08:00');
insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfpvcod) values
  (1, 10, 501, '1', 52, 108), (2, 10, 502, '1', 52, 108), (3, 20, 503, '1', 52, 108);
)");
        // The query the dialog fills when an order is chosen. Its two parameters pick one order by
        // code and company, and the choosing test reads both back.
        pedidoTela.SetDatabase(&db);
        pedidoTela.SQL.SetText(QStringLiteral("select * from pv where pvcod = :0 and pvempparcod = :1"));
    }
    ~BuscaPV() override
    {
        delete f;
        // Restores the real clock so the static hook does not leak into later tests.
        TFormPVBusca::Relogio = [] { return QDateTime::currentDateTime(); };
    }
    // The filter the tests start from: the open statuses ticked, with FT (invoiced) not among
    // them; all three operation kinds; and the same week the dialog shows by default. Seeded as
    // above, it lists 108,107,101,100.
    static kv::FiltroBuscaPedido padrao()
    {
        kv::FiltroBuscaPedido filtro;
        filtro.status = {QStringLiteral("AP"), QStringLiteral("AB"), QStringLiteral("AA"), QStringLiteral("MP"),
                         QStringLiteral("MT")};
        filtro.operacoes = {QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")};
        filtro.de = QDate(2026, 3, 3);
        filtro.ate = QDate(2026, 3, 10);
        return filtro;
    }
    // The orders listed, in the list's order.
    QString lista(const kv::FiltroBuscaPedido &filtro) const
    {
        TQuery q;
        q.SetDatabase(const_cast<TDatabase *>(&db));
        q.SQL.SetText(kv::SqlBuscaPedidos(filtro));
        // The first parameter is the type-ahead text; a lone '%' narrows nothing, so only the
        // filter decides what is listed.
        q.Params[0].SetAsString(QStringLiteral("%"));
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("pvcod"))->AsString();
        return codigos.join(u',');
    }
    QString listados() const
    {
        QStringList codigos;
        // Reads the dialog's own search query by 1-based record number, so it reports exactly what
        // the grid holds, in its order.
        for (int i = 1; i <= f->QueryBusca.RecordCount(); ++i)
            codigos << f->QueryBusca.ValueAt(i, f->QueryBusca.FieldByName(QStringLiteral("pvcod"))).toString();
        return codigos.join(u',');
    }
    void abre()
    {
        // The dialog is handed the fixture's query and shown active. A second abre() needs f
        // deleted first, as the type-ahead test does before reopening.
        f = new TFormPVBusca;
        f->QueryPedido = &pedidoTela;
        kv::test::showActive(f);
    }
    // Types the text into the grid in the given column.
    void digita(int coluna, const QString &texto)
    {
        // The column is selected first because the type-ahead searches the grid's selected column.
        f->DBGridB->SetSelectedIndex(coluna);
        for (QChar c : texto) {
            // The handler takes the character by reference, so each typed character is copied into
            // a local before it is passed.
            QChar k = c;
            f->DBGridBKeyPress(f->DBGridB, k);
        }
    }
};

TEST_F(BuscaPV, WhatEachFilterKeeps)
{
    using F = kv::FiltroBuscaPedido;
    // Each case starts from padrao() and changes one thing. Traced through the seed: 108 appears
    // once despite its two invoices; 104 comes in only with FT ticked and 106 only with any date;
    // customer 51 keeps 107 and 101; invoice 503 is company 20's and 20 has no order 108, so
    // nothing is found; a quoted text that is no code is ignored and the default list stays.
    const struct {
        const char *caso;
        std::function<void(F &)> escolhe;
        const char *pedidos;
    } casos[] = {
        // Newest first; the order with two invoices once.
        {"default", [](F &) {}, "108,107,101,100"},
        {"no status ticked", [](F &f) { f.status.clear(); }, ""},
        {"no operation kind ticked", [](F &f) { f.operacoes.clear(); }, ""},
        {"invoiced ticked", [](F &f) { f.status << QStringLiteral("FT"); }, "108,107,104,101,100"},
        {"any date", [](F &f) { f.qualquerData = true; }, "108,107,106,101,100"},
        {"one day", [](F &f) { f.de = f.ate = QDate(2026, 3, 9); }, "100"},
        {"automatic block only", [](F &f) { f.somenteBloqueado = true; }, "107"},
        {"with a note only", [](F &f) { f.somenteComObservacao = true; }, "107"},
        {"customer", [](F &f) { f.cliente = QStringLiteral("51"); }, "107,101"},
        {"seller", [](F &f) { f.vendedor = QStringLiteral("8"); }, "101"},
        {"loading", [](F &f) { f.carregamento = QStringLiteral("3"); }, "100"},
        {"company", [](F &f) { f.empresa = QStringLiteral("20"); }, "107"},
        {"invoice number", [](F &f) { f.nota = QStringLiteral("502"); }, "108"},
        {"another company's invoice number", [](F &f) { f.nota = QStringLiteral("503"); }, ""},
        {"order entry channel", [](F &f) { f.canal = 1; }, "108,107,100"},
        {"sales force channel", [](F &f) { f.canal = 2; }, "101"},
        {"accounting operations only", [](F &f) { f.operacoes = {QStringLiteral("C")}; }, "107"},
        {"typed text that is no code", [](F &f) { f.cliente = QStringLiteral("' or 'a'='a"); }, "108,107,101,100"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case works on a fresh copy, so no choice carries over to the next case.
        F filtro = padrao();
        c.escolhe(filtro);
        EXPECT_EQ(lista(filtro), QString::fromLatin1(c.pedidos));
    }
}

TEST_F(BuscaPV, AtMost200OrdersInTheSearchColumnsOrder)
{
    // Adds 205 orders, codes 1000 to 1204, all inside the default week.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvopnfcod, pvcadhorario) "
             "select 10, g, 'AA', 'TL', 50, 1, '2026-03-09 10:00' from generate_series(1000, 1204) g");
    // With search column 0 (the order number) set in the fixture, the list runs from the highest
    // code down. The 200th entry is therefore 1204 − 199 = 1005, and codes 1000–1004 and the
    // seeded orders fall past the cap.
    const QStringList codigos = lista(padrao()).split(u',');
    EXPECT_EQ(codigos.size(), 200);
    EXPECT_EQ(codigos.first(), "1204");
    EXPECT_EQ(codigos.last(), "1005");
}

TEST_F(BuscaPV, TheDialogListsTheLastWeekAndTypesIntoAnyColumn)
{
    abre();
    // The default range ends on the pinned day and starts seven days before it.
    EXPECT_EQ(f->DTPVenc1->Date(), QDate(2026, 3, 3));
    EXPECT_EQ(f->DTPVenc2->Date(), QDate(2026, 3, 10));
    EXPECT_EQ(listados(), "108,107,101,100");
    // The status bar names the search column; column 0 is the number.
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Busca por NÚMERO:");

    // Two words in the customer column: the first, then the second later.
    digita(4, QStringLiteral("mer az"));
    EXPECT_EQ(listados(), "100");
    EXPECT_EQ(f->TextoBusca(), "MER AZ");
    EXPECT_TRUE(f->ColunaTexto);
    // Character 8 is backspace; six presses clear the six typed characters before new text is
    // typed.
    QChar apaga(8);
    for (int i = 0; i < 6; ++i)
        f->DBGridBKeyPress(f->DBGridB, apaga);
    digita(4, QStringLiteral("az mer"));
    EXPECT_EQ(listados(), "");
    // Nothing listed, the typing stays in its column.
    EXPECT_EQ(TFormPVBusca::ColunaBusca, 4);
    // The user's wildcards match only themselves.
    f->SelecionarPedidos();
    digita(4, QStringLiteral("_"));
    EXPECT_EQ(listados(), "");

    // A decimal comma in a number column matches the number's start.
    f->SelecionarPedidos();
    // In the total column, "12,5" is read with its comma as the decimal point and matched against
    // the start of the total. So 12.5 (order 100) is found, while 125 (order 101) does not start
    // with "12.5".
    digita(5, QStringLiteral("12,5"));
    EXPECT_FALSE(f->ColunaTexto);
    EXPECT_EQ(listados(), "100");
    // The search column survives a new selection and carries over.
    f->cbFT->SetChecked(true);
    EXPECT_EQ(TFormPVBusca::ColunaBusca, 5);
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Busca por TOTAL:");
    // A new dialog picks up the static column and selects it in its grid.
    delete f;
    f = nullptr;
    abre();
    EXPECT_EQ(f->DBGridB->SelectedIndex(), 5);
}

TEST_F(BuscaPV, ChoosingLoadsTheOrderIntoTheScreen)
{
    abre();
    // Positions the search query on order 101, the row Enter will choose.
    ASSERT_TRUE(f->QueryBusca.Locate(QStringLiteral("pvcod"), 101));
    kv::ModalScript script;
    // Enter is pressed from inside the modal loop, so ShowModal returns mrOk only if Enter chooses
    // the row and closes the dialog.
    script.call([this](QDialog &) {
        QChar enter(13);
        f->DBGridBKeyPress(f->DBGridB, enter);
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    ASSERT_TRUE(pedidoTela.Active());
    // Order 101 belongs to company 10, so both parameters of the screen's query were filled from
    // the chosen row.
    EXPECT_EQ(pedidoTela.FieldByName(QStringLiteral("pvcod"))->AsInteger(), 101);
    EXPECT_EQ(pedidoTela.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), 10);
}

TEST_F(BuscaPV, ARepresentantSeesOnlyHisOwnSales)
{
    // Makes user 8 a representative with a name, so that logging in as 8 fixes the seller filter.
    tdb.exec("insert into rca (rcaparcod) values (8)");
    tdb.exec("insert into par (parcod, pardes, parsit) values (8, 'MARIA VENDEDORA', 'A')");
    CodigoUsuario = 8;
    abre();
    EXPECT_EQ(f->EditRca->Text(), "8");
    EXPECT_EQ(f->EditRcaDes->Text(), "MARIA VENDEDORA");
    EXPECT_TRUE(f->EditRca->ReadOnly());
    EXPECT_FALSE(f->bbRCA->Enabled());
    // Only order 101 has seller 8, so the fixed seller narrows the default list to it.
    EXPECT_EQ(listados(), "101");
}

TEST(BuscaPVCores, RowsTakeTheColourOfTheirSituation)
{
    const struct {
        const char *situacao;
        TColor cor;
    } casos[] = {{"ORÇAMENTO", 4210688}, {"PENDENTE", 128},    {"APROVADO", 12615680}, {"SEPARANDO", 33023},
                 {"MONTADO", 32768},     {"FATURADO", 8421504}, {"BLOQUEADO", 8388736}, {"EX", 0}, {"", 0}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::CorSituacaoBuscaPedido(QString::fromUtf8(c.situacao)), c.cor) << c.situacao;
}

} // namespace
