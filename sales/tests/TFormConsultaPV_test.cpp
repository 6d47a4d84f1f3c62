// The order consultation: what each filter keeps, the totals, lines and
// products of what is listed, the colours, the sales-force order, the
// re-use of an order and the reports.

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/ConsultaPedido.h"
#include "sales/orders/TFormConsultaPV.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct ConsultaPV : ::testing::Test, kv::test::BancoDeTela {
    ConsultaPV()
    {
        // These globals stay set for the whole test; the destructor puts them back to 0.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Operations 2 and 3 carry status 'G'. With operacoes 4 only 902, on operation 3, is kept,
        // and with tipoOperacao 'VE' only the orders on operation 1 are kept.
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id, opnfsta) values "
                 "(1, 'VENDA', 'NF', 'S', 'VE', 1, 'C'), (2, 'DEVOLUCAO', 'NF', 'E', 'DC', 1, 'G'), "
                 "(3, 'VENDA G', 'NF', 'S', 'VV', 1, 'G')");
        // Partner 50 has a 14-digit document and 51 an 11-digit one; the company and
        // private-person cases split on this.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf) values (50, 'MERCADO AZUL', '12345678000199'), "
                 "(51, 'JOAO DA SILVA', '12345678901')");
        tdb.exec("insert into cli (cliparcod) values (50), (51)");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO')");
        // Sums of the three listed orders: 50 + 150 + 300 = 500 asked and 45 + 150 + 300 = 495
        // served, which the totals query and the status bar report. Only 902 is blocked, on
        // channel 'FV' and with sales-force code '77'; only 901 has notes. Order 903, on operation
        // 2, and 904, of company 20, appear in no expected list.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvopnfcod, pvvltotal, pvvltotalate, "
                 "pvcanal, pvrcaparcod, pvnomecliente, pvobsped, pvbloq, pvfvcodrem, pvcadhorario) values "
                 "(10, 900, 'AA', 50, 1, 50, 45, 'TL', 7, 'BAR D''AGUA', null, 'N', null, '2026-03-02 10:00'), "
                 "(10, 901, 'AP', 51, 1, 150, 150, 'BL', 8, null, 'ENTREGAR CEDO', 'N', null, '2026-03-02 11:00'), "
                 "(10, 902, 'FT', 50, 3, 300, 300, 'FV', 7, null, null, 'S', '77', '2026-02-10 09:00'), "
                 "(10, 903, 'AA', 50, 2, 70, 70, 'TL', 7, null, null, 'N', null, '2026-03-02 10:00'), "
                 "(20, 904, 'AA', 50, 1, 80, 80, 'TL', 7, null, null, 'N', null, '2026-03-02 10:00')");
        // Order 900's line was served 9 of 10 and 902's was loaded 4 of 5, so both count as cut;
        // 901's two lines are complete. Product 2 sits on 901 and 902 only.
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivltotal) values (10, 900, 1, 1, 10, 9, 9, 45), (10, 901, 1, 1, 10, 10, 10, 100), "
                 "(10, 901, 2, 2, 5, 5, 5, 50), (10, 902, 1, 2, 5, 5, 4, 300), (10, 903, 1, 1, 1, 1, 1, 70), "
                 "(20, 904, 1, 1, 1, 1, 1, 80)");
    }
    ~ConsultaPV() override
    {
        // Clearing the hook leaves each test starting with no report runner, which the reports
        // test relies on in its first step.
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The orders the list shows for the filter, by code.
    QString lista(const kv::FiltroConsultaPV &f)
    {
        // Company 10 and the filter go to the builder, which returns the SQL text together with
        // its parameter values.
        const kv::SqlComParametros s = kv::SqlConsultaPedidos(10, f, 0, false);
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(s.texto);
        // Parameters are bound by position, so the returned list must match the placeholders one
        // to one.
        for (int i = 0; i < s.parametros.size(); ++i)
            q.Params[i].SetValue(s.parametros[i]);
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("pvcod"))->AsString();
        // Sorting makes the expected strings independent of the query's own order, which the
        // screen test shows is newest first.
        std::sort(codigos.begin(), codigos.end());
        // An empty result joins to an empty string, which the no-status and wildcard cases expect.
        return codigos.join(u',');
    }
    // Keeps the dialog text from its second line on, so the checks compare only what follows the
    // first line.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1, -1); }
};

TEST_F(ConsultaPV, EachFilterKeepsItsOrders)
{
    using F = kv::FiltroConsultaPV;
    // Value cases traced on totals 50, 150 and 300. At least 150,00 keeps 150 and 300, so that
    // bound is inclusive and a comma decimal is read. Below 150 keeps only 50, so that bound is
    // strict. Between with only the upper 200 keeps 50 and 150. Between with neither bound keeps
    // all three.
    const struct {
        const char *caso;
        // Changes only the fields its case is about, on top of the defaults the loop sets.
        std::function<void(F &)> escolhe;
        // The codes expected, sorted and comma-joined as lista returns them.
        const char *pedidos;
    } casos[] = {
        {"any date, every status", [](F &) {}, "900,901,902"},
        {"no status ticked", [](F &f) { f.status.clear(); }, ""},
        {"pending only", [](F &f) { f.status = {QStringLiteral("AP")}; }, "901"},
        {"between, only the second value", [](F &f) { f.tipoValor = 2; f.valor2 = QStringLiteral("200"); }, "900,901"},
        {"between, no value", [](F &f) { f.tipoValor = 2; }, "900,901,902"},
        {"at least", [](F &f) { f.valor1 = QStringLiteral("150,00"); }, "901,902"},
        {"below", [](F &f) { f.tipoValor = 1; f.valor1 = QStringLiteral("150"); }, "900"},
        {"name with a quote", [](F &f) { f.apelido = QStringLiteral("D'AGUA"); }, "900"},
        {"name with a wildcard", [](F &f) { f.apelido = QStringLiteral("%"); }, ""},
        {"one representative", [](F &f) { f.rca = QStringLiteral("7"); }, "900,902"},
        {"several representatives",
         [](F &f) {
             // With 'VÁRIOS' the representatives come from rcaLista. Here 8 matches 901 and 99
             // matches nothing, which adds no order.
             f.rca = QStringLiteral("VÁRIOS");
             f.rcaLista = QStringLiteral("8,99");
         },
         "901"},
        {"private persons", [](F &f) { f.tipoPessoa = 0; }, "901"},
        {"companies", [](F &f) { f.tipoPessoa = 1; }, "900,902"},
        {"document typed with its mask", [](F &f) { f.cnpjCpf = QStringLiteral("123.456.789-01"); }, "901"},
        {"sales force channel", [](F &f) { f.canal = 3; }, "902"},
        {"sales force code", [](F &f) { f.codigoFV = QStringLiteral("77"); }, "902"},
        {"lines cut in the loading", [](F &f) { f.cortes = 1; }, "900,902"},
        {"lines not cut", [](F &f) { f.cortes = 2; }, "901"},
        {"product", [](F &f) { f.produto = QStringLiteral("2"); }, "901,902"},
        {"operation kinds G", [](F &f) { f.operacoes = 4; }, "902"},
        {"operation type", [](F &f) { f.tipoOperacao = QStringLiteral("VE"); }, "900,901"},
        {"blocked", [](F &f) { f.bloqueados = true; }, "902"},
        {"creation date",
         [](F &f) {
             // Creation date 2026-03-02 on both ends keeps 900 and 901 and drops 902, made on
             // 2026-02-10.
             f.qualquerData = false;
             f.de = f.ate = QDate(2026, 3, 2);
         },
         "900,901"},
        {"no kind of date",
         [](F &f) {
             f.qualquerData = false;
             // With tipoData 2 the same day range filters nothing, so 902 stays.
             f.tipoData = 2;
             f.de = f.ate = QDate(2026, 3, 2);
         },
         "900,901,902"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        F f;
        // Every case starts from any date and the full status list, so its result differs from the
        // first case only through its own field.
        f.qualquerData = true;
        f.status = kv::StatusConsultaPV();
        c.escolhe(f);
        EXPECT_EQ(lista(f), QString::fromUtf8(c.pedidos));
    }
    // The clause lists the codes sorted and quoted, with spaces on both sides so it can be
    // appended to the query text: EX and AB give 'AB','EX'.
    EXPECT_EQ(kv::FiltroStatusConsultaPV({QStringLiteral("EX"), QStringLiteral("AB")}), " and pvsta in ('AB','EX') ");
}

// Order 902 must come out once in the list and once in each aggregate, though company 10 holds
// three of its invoices.
TEST_F(ConsultaPV, AnOrderOfSeveralInvoicesIsListedAndCountedOnce)
{
    // The invoiced order went out in two invoices (more lines than one
    // holds) after a cancelled one; another company's invoice shares its
    // order code.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcod) values "
             "(1, 10, 50, 500, '1', 'EX', 902), (2, 10, 50, 501, '1', 'FT', 902), (3, 10, 50, 502, '1', 'FT', 902), "
             "(4, 20, 50, 400, '1', 'FT', 902)");
    kv::FiltroConsultaPV f;
    f.qualquerData = true;
    f.status = kv::StatusConsultaPV();
    EXPECT_EQ(lista(f), "900,901,902");
    // Binds and opens a query as lista does, but hands the open query back so other columns can be
    // read.
    const auto abre = [this](const kv::SqlComParametros &s) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabase(&db);
        q->SQL.SetText(s.texto);
        for (int i = 0; i < s.parametros.size(); ++i)
            q->Params[i].SetValue(s.parametros[i]);
        q->Open();
        return q;
    };
    // The 902 row shows invoice 501. It skips the cancelled 500 and company 20's 400, and it shows
    // 501 rather than 502.
    const auto pedidos = abre(kv::SqlConsultaPedidos(10, f, 0, false));
    for (; !pedidos->Eof(); pedidos->Next())
        if (pedidos->FieldByName(QStringLiteral("pvcod"))->AsInteger() == 902)
            EXPECT_EQ(pedidos->FieldByName(QStringLiteral("nfnum"))->AsInteger(), 501);
    const auto totais = abre(kv::SqlTotaisConsultaPedidos(10, f));
    // Columns by position: asked total, served total, number of orders. The values 500, 495 and 3
    // are the seeded sums, so the invoice rows did not multiply them.
    EXPECT_EQ(QStringLiteral("%1 %2 %3")
                  .arg(totais->Fields()[0]->AsFloat())
                  .arg(totais->Fields()[1]->AsFloat())
                  .arg(totais->Fields()[2]->AsInteger()),
              "500 495 3");
    // Product 2 adds 901's 5 to 902's 5, and 50 to 300; counting a line once per invoice would
    // give more.
    const auto produtos = abre(kv::SqlProdutosConsultaPedidos(10, f));
    ASSERT_TRUE(produtos->Locate(QStringLiteral("pviprocod"), 2));
    EXPECT_EQ(produtos->FieldByName(QStringLiteral("pviqtde"))->AsString(), "10");
    EXPECT_EQ(produtos->FieldByName(QStringLiteral("pvivltotal"))->AsString(), "350");
}

// A line is red when served below asked; equal, more, or both zero stay black.
TEST(ConsultaPVCores, ShortLinesAreRedAndNotedOrdersGreen)
{
    const struct {
        int pedida, atendida;
        TColor cor;
    } linhas[] = {{10, 9, clRed}, {9, 10, clBlack}, {10, 10, clBlack}, {0, 0, clBlack}};
    for (const auto &l : linhas)
        EXPECT_EQ(kv::CorLinhaConsultaPV(l.pedida, l.atendida), l.cor) << l.pedida << " " << l.atendida;
    // A Decimal variant compared against the text '2.4' still compares by value: 2.4 is below 2.5,
    // so the line is red.
    EXPECT_EQ(kv::CorLinhaConsultaPV(kv::Decimal::fromString(u"2.5").toVariant(), QStringLiteral("2.4")), clRed);

    const struct {
        bool nota;
        const char *status, *bloqueado;
        TColor cor;
    } pedidos[] = {{true, "AP", "S", clGreen}, {false, "AP", "N", clRed}, {false, "AA", "S", clRed},
                   {false, "AA", "N", clBlack}};
    // With a note the order is green even when pending and blocked. Without one, status AP or
    // blocked 'S' makes it red, and AA not blocked is black.
    for (const auto &p : pedidos)
        EXPECT_EQ(kv::CorPedidoConsultaPV(p.nota, QLatin1String(p.status), QLatin1String(p.bloqueado)), p.cor)
            << p.status << p.bloqueado;
}

// Adds the shown form and ticks any date, so the seeded 2026 dates are not cut by a date range.
struct TelaConsultaPV : ConsultaPV {
    TFormConsultaPV *f = nullptr;

    TelaConsultaPV()
    {
        f = new TFormConsultaPV;
        kv::test::showActive(f);
        f->CheckQualquerData->SetChecked(true);
    }
    // The form is deleted before the base destructor resets the globals.
    ~TelaConsultaPV() override { delete f; }
};

TEST_F(TelaConsultaPV, TheListItsTotalsLinesNotesAndProducts)
{
    // Selecting runs the listing and switches to the results page. The status bar matches the
    // totals query: 3 orders, 500,00 and 495,00.
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabResultado);
    EXPECT_EQ(f->QPedidos.RecordCount(), 3);
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(),
              "Numero de Pedidos: 3    Valor Total: 500,00   Valor Total Atendido: 495,00");
    // Newest first; the lines and the notes of the order under the cursor.
    EXPECT_EQ(f->QPedidos.FieldByName(QStringLiteral("pvcod"))->AsInteger(), 901);
    EXPECT_EQ(f->QItens.RecordCount(), 2);
    EXPECT_EQ(f->MemoObsPed->Text(), "ENTREGAR CEDO");
    // The products grid covers every listed order. Its first row, product 1, asks 10 + 10 = 20 and
    // was served 9 + 10 = 19 over 2 orders.
    ASSERT_EQ(f->QProdutos.RecordCount(), 2);
    EXPECT_EQ(f->QProdutos.FieldByName(QStringLiteral("pviprocod"))->AsInteger(), 1);
    EXPECT_EQ(f->QProdutos.FieldByName(QStringLiteral("pviqtde"))->AsString(), "20");
    EXPECT_EQ(f->QProdutos.FieldByName(QStringLiteral("pviqtdeate"))->AsString(), "19");
    EXPECT_EQ(f->QProdutos.FieldByName(QStringLiteral("pedidos"))->AsInteger(), 2);

    // Nothing ticked: nothing listed.
    f->CheckMarcarTodos->SetChecked(false);
    // With CheckMarcarTodos off, none of AA, AP or FT stays ticked, matching the empty-status case
    // of the query.
    f->tbSelecionarClick(nullptr);
    EXPECT_TRUE(f->QPedidos.IsEmpty());
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(),
              "Numero de Pedidos: 0    Valor Total: 0,00   Valor Total Atendido: 0,00");
}

// Order 902 carries sales-force code '77' and representative 7. Of the two sales-force orders
// numbered 77, only number 5, of representative 7, is shown. Of its items, only representative 7's
// line, product 2, is shown.
TEST_F(TelaConsultaPV, TheOrderAsTheSalesForceApplicationHoldsIt)
{
    tdb.exec("create schema forcavendas");
    tdb.exec("create table forcavendas.pedido (ped_codigo integer, ped_numped integer, ped_rcacod integer, ped_dtlan "
             "timestamp, ped_importado char(1), ped_clicod integer, ped_filcod integer, ped_cobcod integer, "
             "ped_plpgcod integer, ped_tvcod integer, ped_numpedcli varchar(20), ped_obs text, ped_vltotal numeric, "
             "ped_staretorno varchar(2), ped_obsretorno text)");
    tdb.exec("create table forcavendas.pedido_item (pedi_pedcodigo integer, pedi_rcacod integer, pedi_procod integer, "
             "pedi_uvecod integer, pedi_qtde numeric, pedi_vlunit numeric)");
    tdb.exec("insert into forcavendas.pedido (ped_codigo, ped_numped, ped_rcacod, ped_vltotal) values (5, 77, 7, 300), "
             "(6, 77, 8, 10)");
    tdb.exec("insert into forcavendas.pedido_item values (5, 7, 2, null, 5, 60), (5, 8, 1, null, 1, 10)");
    // The form is built again after the schema exists, then set up as the fixture does.
    delete f;
    f = new TFormConsultaPV;
    kv::test::showActive(f);
    f->CheckQualquerData->SetChecked(true);
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 902));
    ASSERT_EQ(f->QFVPedido.RecordCount(), 1);
    EXPECT_EQ(f->QFVPedido.FieldByName(QStringLiteral("ped_codigo"))->AsInteger(), 5);
    ASSERT_EQ(f->QFVItens.RecordCount(), 1);
    EXPECT_EQ(f->QFVItens.FieldByName(QStringLiteral("prodes"))->AsString(), "FEIJAO");
    // An order without a sales-force code shows nothing of it.
    ASSERT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 900));
    EXPECT_FALSE(f->QFVPedido.Active());

    // A text with more than two parts gives no orders table.
    EXPECT_EQ(kv::TabelasDaForcaVendas(QStringLiteral("fv.ped;fv.ped; drop table pv")).pedidos, "");
    // An items name without a schema also leaves the orders table empty, though 'fv.ped' on its
    // own is well formed.
    EXPECT_EQ(kv::TabelasDaForcaVendas(QStringLiteral("fv.ped;pedi")).pedidos, "");
    // Spaces around the parts are trimmed: the items table comes back as 'fv.pedi'.
    EXPECT_EQ(kv::TabelasDaForcaVendas(QStringLiteral(" FV.Ped ; fv.pedi")).itens, "fv.pedi");
}

TEST_F(TelaConsultaPV, ReUsingAnOrder)
{
    // The next sequence value is 100000071, the code the copy of 901 is given below.
    tdb.exec("select setval('pv_pvcod_seq', 100000070)");
    // Order 900 now refers to order 800, and it is the order refused below.
    tdb.exec("update pv set pvrefpvcod = 800 where pvcod = 900");
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 900));
    {
        kv::ModalScript script;
        // Answers the confirmation with Sim, then closes the result message.
        script.press("&Sim").press("OK");
        f->tbSalvarComoClick(nullptr);
        // The confirmation names the order and its customer; the refusal is the last dialog shown.
        EXPECT_EQ(corpo(script.shown().front()), "Deseja reaproveitar o pedido: 900\ndo cliente: 50 -  MERCADO AZUL?");
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Esse pedido não pode ser reaproveitado"));
    }
    ASSERT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 901));
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    f->tbSalvarComoClick(nullptr);
    EXPECT_EQ(corpo(script.last()), "Pedido 901 copiado - Novo pedido: 100000071");
    EXPECT_EQ(script.last().flags, 8);
}

// Without a hook, a report button shows the unavailable-routine message. With a hook, each
// report's name and parameter text reach it.
TEST_F(TelaConsultaPV, TheReportsGoToTheRunnerOrSayTheyAreNotAvailable)
{
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbImprimirSintetico->Click();
        EXPECT_EQ(corpo(script.last()), kv::RotinaIndisponivel(QStringLiteral("ExecutaRelatorioJasper")));
    }
    QStringList relatorios, parametros;
    // Records each call's report name and parameter text; the other two arguments are ignored.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        relatorios << r;
        parametros << p;
    };
    // Status boxes 0 and 6 are unticked. The five left reach P_PVSTA as 'AB','AA','MP','MT','FT',
    // an order that is not sorted, unlike the listing's status clause.
    f->CheckStatus[0]->SetChecked(false);
    f->CheckStatus[6]->SetChecked(false);
    // Channel index 2 reaches the analytic report as the code BL and the product report as the
    // number 2.
    f->cbCanal->SetItemIndex(2);
    f->tbImprimirAnalitico->Click();
    f->tbImprimirProdutos->Click();
    ASSERT_EQ(parametros.size(), 2);
    EXPECT_EQ(relatorios, (QStringList{"RelConsultaPVAnalitico", "RelConsultaPVProduto"}));
    // Each value is matched with its surrounding spaces, so a longer value would not pass.
    // P_DTQD=S follows from the any-date box the fixture ticks.
    for (const char *esperado : {" P_DTQD=S ", " P_EMP=10 ", " P_TC=0 ", " P_TOPNF=Todos ", " P_CANAL=BL ",
                                 " P_PVSTA='AB','AA','MP','MT','FT' ", " P_TIPOPESSOA=0 ", " P_CNPJCPF=0", " P_PROM=0 "})
        EXPECT_TRUE(parametros[0].contains(QLatin1String(esperado))) << esperado << " in " << parametros[0].toStdString();
    EXPECT_TRUE(parametros[1].contains(QLatin1String(" P_CANAL=2 ")));
    // Only the analytic report carries P_PROM.
    EXPECT_FALSE(parametros[1].contains(QLatin1String("P_PROM")));
}

} // namespace
