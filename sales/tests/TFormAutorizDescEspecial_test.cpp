// The special authorisation screen: the figures of the pending requests,
// which orders it lists, and the answers by order and by marked item.

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/TFormAutorizDescEspecial.h"
#include "tests/support/QtPrinters.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

struct TelaAutorizDesc : ::testing::Test, kv::test::BancoDeTela {
    // Created in the constructor only after the rows exist, and deleted in the destructor.
    TFormAutorizDescEspecial *f = nullptr;

    TelaAutorizDesc()
    {
        CodigoEmpresa = 10;
        // This code is what an answer records as its author and what the report receives as P_USU.
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO AZUL'), (51, 'PADARIA SOL')");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO')");
        // 700: counter order with one order request; 701: telemarketing
        // order with two item requests; 702: a request against a permitted
        // 0 %; 703 and 704 are pending and still typed: never listed.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvcanal, pvbloq, pvcliparcod, pvvltotal, pvvldesc, "
                 "pvcadhorario) values "
                 "(10, 700, 'AB', 'BLOQUEADO', 'BL', 'S', 50, 950, 50, '2026-03-02 10:00'), "
                 "(20, 701, 'AB', 'BLOQUEADO', 'TL', 'S', 51, 0, 0, '2026-03-02 11:00'), "
                 "(10, 702, 'AB', 'APROVADO', 'FV', 'S', 51, 200, 0, '2026-03-02 12:00'), "
                 "(10, 703, 'AP', 'BLOQUEADO', 'TL', 'S', 51, 100, 0, '2026-03-02 12:00'), "
                 "(10, 704, 'AB', 'DIGITANDO', 'TL', 'S', 51, 100, 0, '2026-03-02 12:00')");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pvivltab, pvivlven, pvivltotal) values "
                 "(10, 700, 1, 1, 100, 95, 950), (20, 701, 1, 1, 10, 9, 90), (20, 701, 2, 2, 20, 18, 36)");
        tdb.exec("insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, descpvdesctab, "
                 "descpvdescsolicitado, descpvparecerusuparcod) values "
                 "(1, 'P', 700, 0, 0, 8, 12, 0), (2, 'I', 701, 1, 1, 5, 10, 0), (3, 'I', 701, 2, 2, 5, 10, 0), "
                 "(4, 'P', 702, 0, 0, 0, 3, 0), (5, 'P', 703, 0, 0, 1, 2, 0), (6, 'P', 704, 0, 0, 1, 2, 0)");
        f = new TFormAutorizDescEspecial;
        kv::test::showActive(f);
    }
    ~TelaAutorizDesc() override
    {
        delete f;
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Compares display text, so amounts come out with a decimal comma and a thousands dot, as
    // "1.000,00".
    QString campo(TQuery &q, const char *nome) { return q.FieldByName(QString::fromLatin1(nome))->DisplayText(); }
    QString pedido(int codigo)
    {
        // concat_ws skips nulls, so an order whose note and attended totals are still null yields
        // just three fields, as "AB|S|950".
        return noBanco(QStringLiteral("select concat_ws('|', pvsta, pvbloq, pvbloqobs, pvvltotal, pvvltotalate, "
                                      "pvvltotalatecar) from pv where pvcod = %1")
                           .arg(codigo));
    }
    // Drops the first line of the dialog text and keeps the message body.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    // Marks the item request of the line in the lower item list, as a
    // double click on its row does.
    void marca(int seq)
    {
        // An ASSERT inside a void helper only leaves the helper, so the calling test goes on after
        // a failed locate.
        ASSERT_TRUE(f->QItens.Locate(QStringLiteral("descpvpviseq"), seq));
        ASSERT_TRUE(f->DBGridItens->OnDblClick);
        f->DBGridItens->OnDblClick(f->DBGridItens);
        EXPECT_EQ(f->QItens.FieldByName(QStringLiteral("marca"))->AsString(), "X");
    }
};

TEST_F(TelaAutorizDesc, FiguresOfTheOrderRequestsAndWhichOrdersAreListed)
{
    // The order tab counts 700 and 702; the item tab counts orders rather than requests, so 701
    // with its two item requests gives 1.
    EXPECT_EQ(f->TabPedido->Caption(), "Requisições por Pedido (2)");
    EXPECT_EQ(f->TabItens->Caption(), "Requisições por Item (1)");
    ASSERT_EQ(f->QPedidos.RecordCount(), 2);
    // Newest request first.
    EXPECT_EQ(campo(f->QPedidos, "pvcod"), "702");
    EXPECT_EQ(campo(f->QPedidos, "canal"), "FORÇA DE VENDAS");
    // With 0 % permitted and 3 % requested, the difference shows as 100,00.
    EXPECT_EQ(campo(f->QPedidos, "percdiferenca"), "100,00");
    f->QPedidos.Next();
    EXPECT_EQ(campo(f->QPedidos, "pvcod"), "700");
    EXPECT_EQ(campo(f->QPedidos, "cliente"), "MERCADO AZUL");
    EXPECT_EQ(campo(f->QPedidos, "canal"), "BALCAO");
    // 700 was sold for 950 with 50 of discount, so 1.000,00 before it; 8 % of that is 80, 12 % is
    // 120, and 12 against 8 is 50 % over the permitted discount.
    for (const auto &[coluna, valor] : {std::pair{"vlsemdesc", "1.000,00"}, std::pair{"vldescpermitido", "80,00"},
                                        std::pair{"vldescsolicitado", "120,00"}, std::pair{"percdiferenca", "50,00"},
                                        std::pair{"vlcomdesc", "950,00"}})
        EXPECT_EQ(campo(f->QPedidos, coluna), QString::fromLatin1(valor)) << coluna;
    // The lines of the order under the cursor, with their discount.
    ASSERT_EQ(f->QItensPedido.RecordCount(), 1);
    // A table value of 100 sold at 95 gives 5,00 a unit, which is 5 %.
    EXPECT_EQ(campo(f->QItensPedido, "vldesc"), "5,00");
    EXPECT_EQ(campo(f->QItensPedido, "percdesc"), "5,00");

    // The item tab: the sums over the requested lines of 701 (another
    // company's order), and its two pending requests.
    EXPECT_EQ(campo(f->QPedidosItens, "pvcod"), "701");
    // These match 5 % and 10 % of the unit table values 10 and 20: 0,50 + 1,00 = 1,50 permitted
    // and 1,00 + 2,00 = 3,00 requested, twice the permitted, hence 100,00.
    EXPECT_EQ(campo(f->QPedidosItens, "vldescpermitido"), "1,50");
    EXPECT_EQ(campo(f->QPedidosItens, "vldescsolicitado"), "3,00");
    EXPECT_EQ(campo(f->QPedidosItens, "percdiferenca"), "100,00");
    EXPECT_EQ(f->QItens.RecordCount(), 2);
}

TEST_F(TelaAutorizDesc, ApprovingTheOnlyRequestOfACounterOrderReleasesIt)
{
    ASSERT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 700));
    {
        kv::ModalScript script;
        // Answering no to the confirmation leaves both the order and the request untouched.
        script.press("&Não");
        f->bbAprovar->Click();
        EXPECT_EQ(corpo(script.last()), "Tem certeza que deseja aprovar a requisição de desconto para o pedido:700 ?");
    }
    EXPECT_EQ(pedido(700), "AB|S|950"); // refused: nothing written
    kv::ModalScript script;
    script.press("&Sim");
    // The order had only one request, so approving it lifts the hold.
    f->bbAprovar->Click();
    // Released from its discount's hold; still blocked for separation.
    EXPECT_EQ(pedido(700), "AB|N||950|950|950");
    // A for approved, the session user as author, and no note.
    EXPECT_EQ(noBanco("select concat_ws('|', descpvparecer, descpvparecerusuparcod, coalesce(descpvparecerobs,'')) "
                      "from descpv where descpvcod = 1"),
              "A|101|");
    // The list no longer holds it, and the cursor stays on what it was on.
    EXPECT_EQ(f->QPedidos.RecordCount(), 1);
    // The caption is recounted after the answer.
    EXPECT_EQ(f->TabPedido->Caption(), "Requisições por Pedido (1)");
}

TEST_F(TelaAutorizDesc, DenyingOneOfTwoItemRequestsKeepsTheOrderBlockedWithTheNote)
{
    // The deny button used here works on the marked lines of the item tab.
    f->PageControl1->SetActivePage(f->TabItens);
    {
        kv::ModalScript script;
        script.press("OK");
        // With no line marked, the click only warns.
        f->bbNegarSelecionados->Click();
        EXPECT_EQ(corpo(script.last()), "Selecione pelo menos um Item");
    }
    // Marks request 3, the beans line of 701.
    marca(2);
    {
        // The denial needs a note.
        kv::ModalScript script;
        script.press("&Sim");
        script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
            EXPECT_EQ(d.windowTitle(), "Parecer");
            // A note made only of blanks counts as none, so the denial stops after the warning.
            d.setTextValue(QStringLiteral("   "));
            d.accept();
        }));
        script.press("OK");
        f->bbNegarSelecionados->Click();
        EXPECT_EQ(corpo(script.shown().front()),
                  "Tem certeza que deseja negar as requisições de desconto para os itens selecionados ?");
        EXPECT_EQ(corpo(script.last()), "Informe uma observação do parecer");
    }
    // The failed denial answered no request.
    EXPECT_EQ(noBanco("select count(*) from descpv where descpvparecerusuparcod > 0"), "0");

    kv::ModalScript script;
    script.press("&Sim");
    script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("ABAIXO DO CUSTO"));
        d.accept();
    }));
    f->bbNegarSelecionados->Click();
    // The order stays blocked while request 2 is pending; the note joins the product's description
    // and the denial note, and the totals become 126, the sum of the line totals 90 and 36, where
    // the order held 0.
    EXPECT_EQ(pedido(701), "AB|S|FEIJAO - ABAIXO DO CUSTO|126|126|126");
    // Only the marked request, 3, has an answer, and that answer is N.
    EXPECT_EQ(noBanco("select concat_ws('|', descpvcod, descpvparecer, descpvparecerobs) from descpv where "
                      "descpvparecerusuparcod > 0"),
              "3|N|ABAIXO DO CUSTO");
    // The other request is still listed, under the same order.
    EXPECT_EQ(campo(f->QPedidosItens, "pvcod"), "701");
    ASSERT_EQ(f->QItens.RecordCount(), 1);
    EXPECT_EQ(campo(f->QItens, "descpvcod"), "2");
}

TEST_F(TelaAutorizDesc, TheReportGoesToTheRunnerOrSaysItIsNotAvailable)
{
    // A sales rep filter of 33 reaches the report as P_RCA=33.
    f->EditRca.codigo->SetText(QStringLiteral("33"));
    // The second format option is passed on as PDF.
    f->RGFormato->SetItemIndex(1);
    {
        kv::ModalScript script;
        script.press("OK");
        // With no runner hooked, the click only says the routine is unavailable.
        f->bbImprimir->Click();
        EXPECT_EQ(corpo(script.last()), kv::RotinaIndisponivel(QStringLiteral("ExecutaRelatorioJasper")));
    }
    QString relatorio, parametros, formato;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &fmt, const QString &) {
        relatorio = r;
        parametros = p;
        formato = fmt;
    };
    f->bbImprimir->Click();
    // The same day from DTDe is expected in both P_DTDE and P_DTATE.
    const QString hoje = f->DTDe->Date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(formato, "PDF");
    // The filters left blank are passed as 0.
    EXPECT_EQ(parametros, QStringLiteral(" P_USU=101 P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_SUP=0 P_RCA=33 P_GRUPOCLI=0 "
                                         "P_AV=0 P_LOC=0")
                              .arg(hoje));
}

} // namespace
