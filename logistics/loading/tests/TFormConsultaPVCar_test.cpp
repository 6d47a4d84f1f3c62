// The orders-for-loading query: routes, localities and orders with the
// totals of each level (each order once), the filters and their choices,
// the product filter, typed texts taken literally, the order of the list,
// the master-detail moves, the loading list's driver, the landscape report's
// pages, and the refusals of an empty export or print.
#include "logistics/loading/TFormConsultaPVCar.h"

#include "core/TFormL.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct ConsultaPedidosCarregamento : ::testing::Test, kv::test::BancoDeTela {
    ConsultaPedidosCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        kv::test::CriaBaseProdutos(tdb);
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(8, 1, 'VENDA G', 'VE', 'S', 'NF', 'G')");
        const QString comum = QStringLiteral("pvtccod = 1, pvplpgcod = 1");
        // Route 1: order 1 (locality 10, three items, total 600), order 2
        // (locality 11), order 6 (locality 10, operation kind 'G'); route 2:
        // order 3 (pending). Never listed by default: order 4 of company 2,
        // order 5 invoiced.
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1,
                             comum + QStringLiteral(", pvvltotal = 600, pv_apelido = 'D''AVILA 50%', pvdtprog = date "
                                                    "'2026-03-06', pvcadhorario = timestamp '2026-03-04 09:00', "
                                                    "pvcarcod = 3"));
        tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivlven) values (1, 1, 2, 2, 4, 4, 4, 1), (1, 1, 3, 3, 2, 2, 2, 1)");
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, comum + QStringLiteral(", pv_apelido = 'D''AVILA 500'"));
        kv::test::CriaPedido(tdb, 3, 102, 8, 5, 1, comum + QStringLiteral(", pvsta = 'AP'"));
        kv::test::CriaPedido(tdb, 4, 100, 1, 5, 2, comum);
        kv::test::CriaPedido(tdb, 5, 100, 2, 5, 1, comum + QStringLiteral(", pvsta = 'FT'"));
        kv::test::CriaPedido(tdb, 6, 100, 6, 8, 1,
                             comum + QStringLiteral(", pvrcaparcod = 50, pvdtprog = date '2026-03-05', pvcarcod = 7"));
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~ConsultaPedidosCarregamento() override
    {
        delete FormConsultaPVCar;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TFormConsultaPVCar *Abre()
    {
        FormConsultaPVCar = new TFormConsultaPVCar();
        kv::test::showActive(FormConsultaPVCar);
        FormConsultaPVCar->CheckQualquerData->SetChecked(true);
        return FormConsultaPVCar;
    }
    static QStringList codigos(TDataSet &d, const char *campo)
    {
        QStringList c;
        for (d.First(); !d.Eof(); d.Next())
            c << d.FieldByName(QLatin1String(campo))->AsString();
        d.First();
        return c;
    }
    // Every order listed, walking the routes and their localities.
    static QStringList todos(TFormConsultaPVCar *f)
    {
        QStringList c;
        for (f->QueryRota.First(); !f->QueryRota.Eof(); f->QueryRota.Next())
            for (f->QueryLoc.First(); !f->QueryLoc.Eof(); f->QueryLoc.Next())
                c << codigos(f->QueryPV, "pvcod");
        c.sort();
        return c;
    }
    static QString totais(TEdit *pedidos, TEdit *valor, TEdit *peso, TEdit *clientes, TEdit *itens)
    {
        return QStringList{pedidos->Text(), valor->Text(), peso->Text(), clientes->Text(), itens->Text()}.join('|');
    }
};

TEST_F(ConsultaPedidosCarregamento, EachLevelTotalsItsOwnOrdersOnce)
{
    TFormConsultaPVCar *f = Abre();
    EXPECT_TRUE(f->Caption().startsWith("Consulta Pedido de Venda Carregamento"));
    EXPECT_FALSE(f->QueryRota.Active()) << "nothing is queried before Selecionar";
    f->tbSelecionar->Click();
    // Only approved orders of company 1: route 2 holds a pending one.
    EXPECT_EQ(codigos(f->QueryRota, "rotacod"), QStringList{"1"});
    EXPECT_EQ(codigos(f->QueryLoc, "loccod"), (QStringList{"10", "11"}));
    // Order 1 weighs 10 x 2.5 + 4 x 1 + 2 x 6 and its served value 50
    // counts once, not once per item.
    EXPECT_EQ(totais(f->EditRotaQtdPed, f->EditRotaValor, f->EditRotaPeso, f->EditRotaQtdCli, f->EditRotaQtdItens),
              "3|100,00|66,00|2|5");
    EXPECT_EQ(totais(f->EditLocQtdPed, f->EditLocValor, f->EditLocPeso, f->EditLocQtdCli, f->EditLocQtdItens),
              "2|80,00|56,00|1|4");
    ASSERT_EQ(codigos(f->QueryPV, "pvcod"), (QStringList{"1", "6"}));
    EXPECT_EQ(f->QueryPV.FieldByName("valor")->AsString(), "50");
    EXPECT_EQ(f->QueryPV.FieldByName("peso")->AsString(), "41");
    EXPECT_EQ(f->QueryPV.FieldByName("qtde_itens")->AsInteger(), 3);
    EXPECT_EQ(f->QueryPV.FieldByName("Vendedor")->AsString(), "VENDEDOR");
    EXPECT_EQ(f->QueryPV.FieldByName("tcdes")->AsString(), "BOLETO");

    // Moving to the next locality shows its own totals and orders.
    f->QueryLoc.Next();
    EXPECT_EQ(totais(f->EditLocQtdPed, f->EditLocValor, f->EditLocPeso, f->EditLocQtdCli, f->EditLocQtdItens),
              "1|20,00|10,00|1|1");
    EXPECT_EQ(codigos(f->QueryPV, "pvcod"), QStringList{"2"});

    // With every status, moving through the routes reloads the first
    // locality of each and its orders.
    f->cbStatus->SetItemIndex(0);
    f->tbSelecionar->Click();
    ASSERT_EQ(codigos(f->QueryRota, "rotacod"), (QStringList{"1", "2"}));
    f->QueryRota.Next();
    EXPECT_EQ(totais(f->EditRotaQtdPed, f->EditRotaValor, f->EditRotaPeso, f->EditRotaQtdCli, f->EditRotaQtdItens),
              "1|40,00|20,00|1|1");
    EXPECT_EQ(codigos(f->QueryLoc, "loccod"), QStringList{"20"});
    EXPECT_EQ(codigos(f->QueryPV, "pvcod"), QStringList{"3"});

    // A filter that finds nothing empties all three lists and both boxes.
    f->EditCli->SetText(QStringLiteral("999"));
    f->tbSelecionar->Click();
    EXPECT_TRUE(f->QueryRota.IsEmpty());
    EXPECT_FALSE(f->QueryLoc.Active());
    EXPECT_FALSE(f->QueryPV.Active());
    EXPECT_EQ(f->EditLocValor->Text(), "");
}

TEST_F(ConsultaPedidosCarregamento, StatusAndOperationKindChoices)
{
    const struct {
        int status, operacoes;
        QStringList pedidos;
    } casos[] = {
        {0, 0, {"1", "2", "3", "5", "6"}},  // "Todos" and "Todas" add no condition
        {1, 0, {"1", "2", "6"}},
        {2, 0, {"3"}},
        {6, 0, {"5"}},
        {1, 4, {"6"}},        // "G"
        {1, 5, {"1", "2"}},   // "GC"
        {1, 3, {"6"}},        // "G e C"
    };
    TFormConsultaPVCar *f = Abre();
    for (const auto &c : casos) {
        f->cbStatus->SetItemIndex(c.status);
        f->cbOperacoes->SetItemIndex(c.operacoes);
        f->tbSelecionar->Click();
        EXPECT_EQ(todos(f), c.pedidos) << c.status << "/" << c.operacoes;
    }
}

TEST_F(ConsultaPedidosCarregamento, ValueRangeReadsATotalWithoutValueAsZero)
{
    const struct {
        int tipo;
        const char *v1, *v2;
        QStringList pedidos;
    } casos[] = {
        {2, "", "500", {"2", "6"}},  // "Entre :" with the second value only: 0 to 500
        {2, "100", "700", {"1"}},
        {0, "600", "", {"1"}},
        {1, "600", "", {"2", "6"}},
        {0, "", "", {"1", "2", "6"}},     // not given
    };
    TFormConsultaPVCar *f = Abre();
    for (const auto &c : casos) {
        f->cbValor->SetItemIndex(c.tipo);
        f->EditValor1->SetText(QString::fromLatin1(c.v1));
        f->EditValor2->SetText(QString::fromLatin1(c.v2));
        f->tbSelecionar->Click();
        EXPECT_EQ(todos(f), c.pedidos) << c.tipo << " " << c.v1 << " " << c.v2;
    }
    // A value that is no number (it can only arrive pasted: the keys take
    // digits and the comma) is refused naming the field, focused, and the
    // list stays as it was; never read as 0.
    f->cbValor->SetItemIndex(1);
    f->EditValor1->SetText(QStringLiteral("600"));
    f->tbSelecionar->Click();
    ASSERT_EQ(todos(f), (QStringList{"2", "6"}));
    for (const auto &[tipo, v1, v2] : {std::tuple{0, "abc", ""}, std::tuple{2, "100", "7,0,0"}}) {
        kv::test::showActive(f);
        f->cbValor->SetItemIndex(tipo);
        emit f->cbValor->activated(tipo);
        f->EditValor1->SetText(QString::fromLatin1(v1));
        f->EditValor2->SetText(QString::fromLatin1(v2));
        kv::ModalScript script;
        script.press("OK");
        f->tbSelecionar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << v1 << " " << v2;
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Valor\".");
        EXPECT_EQ(f->focusWidget(), *v2 ? f->EditValor2 : f->EditValor1);
        EXPECT_EQ(todos(f), (QStringList{"2", "6"}));
    }
    // The second value shows for "Entre :" only.
    for (const int tipo : {2, 0}) {
        f->cbValor->SetItemIndex(tipo);
        emit f->cbValor->activated(tipo);
        EXPECT_EQ(f->EditValor2->isVisible(), tipo == 2);
        EXPECT_EQ(f->LabelE->isVisible(), tipo == 2);
    }
}

TEST_F(ConsultaPedidosCarregamento, ProductFilterKeepsOrdersHoldingThatPackagingWithTheirFullTotals)
{
    TFormConsultaPVCar *f = Abre();
    // Product 2 has one sale packaging: it completes at once.
    f->EditPro->SetText(QStringLiteral("2"));
    f->EditProExit(f->EditPro);
    EXPECT_EQ(f->EditEmb->Text(), "2");
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO TIO UN");
    f->tbSelecionar->Click();
    EXPECT_EQ(f->EditRotaValor->Text(), "100,00") << "the route totals ignore the product";
    ASSERT_EQ(codigos(f->QueryPV, "pvcod"), QStringList{"1"});
    EXPECT_EQ(f->QueryPV.FieldByName("qtde_itens")->AsInteger(), 3);
    EXPECT_EQ(f->QueryPV.FieldByName("peso")->AsString(), "41");

    // Product 3 has two: the list of its packagings decides.
    for (const auto &[embalagem, pedidos] : {std::pair{3, QStringList{"1"}}, {4, QStringList{}}}) {
        f->EditPro->SetText(QString());
        f->EditPro->SetText(QStringLiteral("3"));
        EXPECT_EQ(f->EditEmb->Text(), "");
        kv::ModalScript script;
        script.with<TFormL>([embalagem](TFormL &l) {
            EXPECT_EQ(l.QueryLoc.RecordCount(), 2);
            ASSERT_TRUE(l.QueryLoc.Locate("embalagem", embalagem));
            l.DBGridBDblClick(l.DBGridB);
        });
        f->EditProExit(f->EditPro);
        EXPECT_EQ(f->EditEmb->Text(), QString::number(embalagem));
        f->tbSelecionar->Click();
        EXPECT_EQ(codigos(f->QueryPV, "pvcod"), pedidos) << embalagem;
    }
}

TEST_F(ConsultaPedidosCarregamento, TypedTextsMatchLiterally)
{
    TFormConsultaPVCar *f = Abre();
    const struct {
        const char *apelido;
        QStringList pedidos;
    } casos[] = {
        {"D'AVILA 50%", {"1"}},  // the quote and the percent sign are the user's characters
        {"D'AVILA", {"1", "2"}},
        {"X' OR '1'='1", {}},
    };
    for (const auto &c : casos) {
        f->EditApelido->SetText(QString::fromLatin1(c.apelido));
        f->tbSelecionar->Click();
        EXPECT_EQ(todos(f), c.pedidos) << c.apelido;
    }
    // Codes are read as their digits.
    f->EditApelido->Clear();
    f->EditCli->SetText(QStringLiteral("101"));
    f->tbSelecionar->Click();
    EXPECT_EQ(todos(f), QStringList{"2"});
}

TEST_F(ConsultaPedidosCarregamento, OrderListSortsByTheChosenColumn)
{
    const struct {
        int ordenacao;
        bool crescente;
        QStringList pedidos;
    } casos[] = {
        {0, true, {"1", "6"}},   // launch time
        {1, true, {"1", "6"}},   // "Dt. Emissão": launch time as well
        {2, true, {"6", "1"}},   // "Dt. Saída": programmed date
        {3, true, {"6", "1"}},   // "Parceiro": seller 50 before 60
        {3, false, {"1", "6"}},
        {4, true, {"1", "6"}},   // loading 3 before 7
        {4, false, {"6", "1"}},
    };
    TFormConsultaPVCar *f = Abre();
    for (const auto &c : casos) {
        f->RGOrdenar->SetItemIndex(c.ordenacao);
        f->CheckCrescente->SetChecked(c.crescente);
        f->tbSelecionar->Click();
        EXPECT_EQ(codigos(f->QueryPV, "pvcod"), c.pedidos) << c.ordenacao << " " << c.crescente;
    }
}

TEST_F(ConsultaPedidosCarregamento, ReportPutsThirtyOrderLinesOnAPage)
{
    // 40 approved orders of customer 102, the only one of locality 20 in
    // route 2.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvbloq, pvdtprog, pvcanal, pvsit, "
             "pvvltotalate, pvrcaparcod, pvcadhorario, pvtccod, pvplpgcod) select 100 + i, 1, 102, 5, 'AA', 'N', "
             "current_date, 'TL', 'APROVADO', 10, 60, timestamp '2026-03-04 10:00', 1, 1 from generate_series(1, 40) i;"
             "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar) "
             "select 100 + i, 1, 1, 1, 2, 2, 2 from generate_series(1, 40) i");
    TFormConsultaPVCar *f = Abre();
    f->EditRota->SetText(QStringLiteral("2"));
    f->tbSelecionar->Click();
    ASSERT_EQ(f->QueryPV.RecordCount(), 40);
    kv::CanvasGravacao canvas(1.0, QSizeF(kv::Mm(297), kv::Mm(210)));
    f->DesenhaRelatorio(canvas);
    // The order lines of each page: the order code at x 1.5.
    QList<int> porPagina{0};
    QStringList textos;
    for (const QString &r : canvas.Registro) {
        if (r == QLatin1String("P"))
            porPagina << 0;
        else if (r.startsWith(QLatin1String("E 1.50 ")) && r.section('|', 1).trimmed().toInt() > 100)
            ++porPagina.last();
        if (r.startsWith(QLatin1Char('E')))
            textos << r.section('|', 1).trimmed();
    }
    EXPECT_EQ(porPagina, (QList<int>{30, 10}));
    EXPECT_TRUE(canvas.Registro.first().startsWith(QLatin1String("E 0.30 0.50 Verdana 10 N|ROTA: ROTA SUL-2")))
        << canvas.Registro.first().toStdString();
    EXPECT_TRUE(textos.contains("LOCALIDADE: VILA-20"));
    EXPECT_TRUE(textos.contains("Subtotal Localidade:"));
    EXPECT_TRUE(textos.contains("400,00")) << "the locality's and the route's value";
    EXPECT_EQ(textos.filter("Total Rota:").size(), 1);
    // The locality's rule, level, from 1.5 to 11 inches.
    const QStringList reguas = canvas.Registro.filter(QRegularExpression("^L "));
    ASSERT_EQ(reguas.size(), 1);
    const QStringList regua = reguas[0].split(' ');
    EXPECT_EQ(regua[1], "1.50");
    EXPECT_EQ(regua[3], "11.00");
    EXPECT_EQ(regua[2], regua[4]);
    // Every text is written above the page's 8-inch limit.
    for (const QString &r : canvas.Registro) {
        if (r.startsWith(QLatin1Char('E'))) {
            EXPECT_LT(r.section(' ', 2, 2).toDouble(), 8.0) << r.toStdString();
        }
    }
}

TEST_F(ConsultaPedidosCarregamento, EmptyListsRefuseExportAndPrintAndTheLoadingListNamesItsDriver)
{
    TFormConsultaPVCar *f = Abre();
    {
        kv::ModalScript script;
        script.press("&OK").press("&OK");
        f->tbExportar->Click();
        f->tbImprimir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Não há o que ser Exportado!");
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Nestas condições não há o que ser impresso.");
    }
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta, carparcod, carmotparcod) values "
             "(900, 1, 1, 'MT', 40, 30)");
    QStringList linhas;
    kv::ModalScript script;
    script.with<TFormL>([&linhas](TFormL &l) {
        for (l.QueryLoc.First(); !l.QueryLoc.Eof(); l.QueryLoc.Next())
            linhas << l.QueryLoc.Fields()[0]->AsString() + ":" + l.QueryLoc.Fields()[1]->AsString();
        l.QueryLoc.First();
        l.DBGridBDblClick(l.DBGridB);
    });
    f->bbCar->Click();
    EXPECT_EQ(linhas, QStringList{"900:MOTORISTA OK"});
    EXPECT_EQ(f->EditCar->Text(), "900");
}

} // namespace
