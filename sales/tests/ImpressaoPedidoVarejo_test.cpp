// The order print of the retail and approval screens: the 135-column text
// to the desktop file (a golden file: two pages, the header repeated, no
// form feed) and to a printer port (set-up sequence, form feed between the
// pages), the choice of printer type, the page report with its connections
// and parameters, and the orders each screen finds.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/ImpressaoPedidoVarejo.h"
#include "sales/tests/ApoioPosVendaVarejo.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString golden()
{
    return kv::test::sourceDir() + "/sales/tests/fixtures/pedido_29_itens.txt";
}

// The set-up sequence expected at the head of anything sent to a port; its size, 14, is given
// because the bytes hold a zero byte, where the C-string constructor would stop.
const QByteArray configuracao("\x1bx\x00\x1bM\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);

// The retail order database plus a desktop double whose `abertos` lists the files it was asked to
// open; the two printer hooks are replaced so each test picks the type and sees every dialog it
// reached.
struct ImpressaoVarejo : ::testing::Test, kv::test::BancoPosVendaVarejo, kv::test::MesaDeTeste {
    // The file standing for port LPT1: tests read what was sent to the port with Conteudo and
    // remove it to check that nothing was written.
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));
    // The type the hook answers; tests set it to "JATO" or "" to take the page report instead of
    // the port text.
    QString tipo = QStringLiteral("MATRICIAL");
    // Holds "tipo" and "porta <message>" in the order the hooks ran; an empty list shows no
    // printer dialog was reached.
    QStringList chamadas;

    ImpressaoVarejo()
    {
        gravaPedido(700, "AA");
        // Gives the order a total, so the report must show it formatted as 1.234,50.
        tdb.exec("update pv set pvvt = 1234.5 where pvcod = 700");
        // 29 lines; the fifth description is longer than its column.
        for (int i = 1; i <= 29; ++i)
            tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviprodes, "
                                    "pviuveun, pvivunit, pviqtde, pvivt, pviuvemult, pvivv, pvivvate) values (10, 700, "
                                    "%1, 101, '%2', 'CX', %3, %4, %5, 12, 30, 27)")
                         .arg(1000 + i)
                         .arg(i == 5 ? QStringLiteral("ARROZ TIPO 1 LONGO FINO POLIDO PACOTE DE CINCO QUILOS EMBALAGEM "
                                                      "ECONOMICA")
                                     : QStringLiteral("PRODUTO %1").arg(i, 2, 10, QLatin1Char('0')))
                         .arg(QStringLiteral("%1.2345").arg(i))
                         .arg(i == 7 ? QStringLiteral("1.5") : QString::number(i))
                         .arg(QStringLiteral("%1.5").arg(i * 1000)));
        // Reads `tipo` at call time through `this`, so changing it after construction changes the
        // answer.
        kv::EscolheTipoImpressoraHook = [this] {
            chamadas << QStringLiteral("tipo");
            return tipo;
        };
        // Logs the message, with the user's name, and confirms LPT1; a default EscolhaImpressora
        // stands for a cancelled choice.
        kv::MostraEscolhaImpressora = [this](const QString &mensagem) {
            chamadas << QStringLiteral("porta ") + mensagem;
            return kv::EscolhaImpressora{true, QStringLiteral("LPT1"), 2};
        };
    }
    // The hooks are globals holding lambdas over `this`; they are cleared so no later test calls
    // into a destroyed fixture.
    ~ImpressaoVarejo() override
    {
        kv::EscolheTipoImpressoraHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::ExecutaRaveHook = {};
    }
};

TEST_F(ImpressaoVarejo, TextToTheDesktopFileMatchesTheGoldenFile)
{
    // `false` is the retail layout, `true` the approval one, as the screen table further down
    // pairs them.
    kv::ImpressaoPedidoPV impressao(false);
    // AbrePedido must succeed first: it loads QAuxPV and QAuxPVI, which the text is built from.
    ASSERT_TRUE(impressao.AbrePedido(700));
    // The date line is passed fixed, so the output can be compared byte for byte with the golden
    // file.
    impressao.ImprimePedidoTexto(kv::DestinoArquivo, QStringLiteral("CAMPINAS, 02 de maio de 2024"),
                                 QStringLiteral("30 DIAS"));
    const QByteArray texto = Conteudo(NaMesa(QStringLiteral("Pedido.txt")));
    QFile esperado(golden());
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto, esperado.readAll());
    EXPECT_FALSE(texto.contains('\f'));
    EXPECT_FALSE(texto.contains('\x1b'));
    // The 29 items take two pages, each opening with its own header, so the title appears twice.
    EXPECT_EQ(texto.count("Pedido de Venda"), 2);
    // The file goes to the desktop's program.
    EXPECT_EQ(abertos, QList<QUrl>{QUrl::fromLocalFile(NaMesa(QStringLiteral("Pedido.txt")))});
}

TEST_F(ImpressaoVarejo, TextToAPortStartsWithTheSetUpAndFeedsBetweenPages)
{
    kv::ImpressaoPedidoPV impressao(false);
    ASSERT_TRUE(impressao.AbrePedido(700));
    impressao.ImprimePedidoTexto(QStringLiteral("LPT1"), QStringLiteral("CAMPINAS, 02 de maio de 2024"),
                                 QStringLiteral("30 DIAS"));
    QFile esperado(golden());
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    QByteArray arquivo = esperado.readAll();
    // The second page's header follows a form feed of its own line.
    arquivo.insert(arquivo.indexOf("Pedido de Venda", 10), "\f\r\n");
    EXPECT_EQ(Conteudo(porta), configuracao + arquivo);
    // A port print opens nothing on the desktop.
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ImpressaoVarejo, DotMatrixChoiceAsksForThePortWithTheUsersName)
{
    kv::ImpressaoPedidoPV impressao(false);
    kv::ModalScript script;
    EXPECT_EQ(impressao.Imprime(700, QStringLiteral("30 DIAS")), "MATRICIAL");
    EXPECT_EQ(chamadas, (QStringList{"tipo", "porta ANA, prepare a impressora:"}));
    const QByteArray impresso = Conteudo(porta);
    EXPECT_TRUE(impresso.startsWith(configuracao + "Pedido de Venda"));
    // With no date given, Imprime writes today's; the header line, the first 135 columns, must end
    // with " de 20" and the current two-digit year.
    EXPECT_TRUE(impresso.mid(configuracao.size(), 135).endsWith(" de 20" + QDate::currentDate().toString(u"yy").toLatin1()))
        << impresso.mid(configuracao.size(), 135).constData();
    EXPECT_TRUE(impresso.contains("Forma Pag.:   30 DIAS"));

    // A cancelled port choice prints nothing.
    QFile::remove(porta);
    kv::MostraEscolhaImpressora = [](const QString &) { return kv::EscolhaImpressora{}; };
    // On a cancelled port choice the type is still returned, but no port file is created.
    EXPECT_EQ(impressao.Imprime(700, QStringLiteral("30 DIAS")), "MATRICIAL");
    EXPECT_FALSE(QFile::exists(porta));
}

TEST_F(ImpressaoVarejo, PageReportPrintsTheStoredOrderWithItsLinesAndPaymentPlan)
{
    // Both "JATO" and "" lead to the page report; Imprime returns whatever type was chosen, even
    // empty.
    for (const char *escolha : {"JATO", ""}) {
        SCOPED_TRACE(escolha);
        tipo = QString::fromLatin1(escolha);
        kv::test::ImpressaoRave rave;
        kv::test::PedidoVarejoCache tela(db);
        kv::ImpressaoPedidoPV impressao(false);
        kv::ModalScript script;
        // The screen's own query is passed in, so the report prints that query's order.
        EXPECT_EQ(impressao.Imprime(700, QStringLiteral("30 DIAS"), &tela.QueryPV), tipo);
        ASSERT_EQ(rave.impressoes.size(), 1);
        EXPECT_EQ(rave.impressoes[0].arquivo, "PV.RAV");
        EXPECT_EQ(rave.impressoes[0].nomes, (QStringList{"Data", "FormaPag"}));
        EXPECT_TRUE(rave.impressoes[0].valores.value(0).startsWith("CAMPINAS, "));
        // Faltam lists the expected texts missing from the report; empty means all are present.
        // Item 1 gives unit 1,2345 and total 1.000,50 (1 × 1000 + 0,5); the order total is
        // 1.234,50.
        EXPECT_EQ(rave.Faltam({"Pedido de Venda", rave.impressoes[0].valores.value(0), "30 DIAS", "700",
                               "MERCADO AZUL", "PRODUTO 01", "PRODUTO 29", "1,2345", "1.000,50", "1.234,50"}),
                  QStringList{});
        // A description longer than its column is cut, never run into the
        // next one.
        EXPECT_TRUE(rave.texto().contains("ARROZ TIPO 1 LONGO")) << rave.texto().toStdString();
        EXPECT_FALSE(rave.texto().contains("EMBALAGEM ECONOMICA"));
    }
    // Without the report layer the print says so.
    kv::ImpressaoPedidoPV impressao(false);
    // No ImpressaoRave is alive here and `tipo` is still "" from the last pass, so the report has
    // no layer to run in and Imprime throws.
    EXPECT_THROW(impressao.Imprime(700, QString()), Exception);
}

TEST_F(ImpressaoVarejo, ApprovalPrintsItsOwnLineColumnsThroughTheSameReport)
{
    // One line: 3 packs of multiple 12, sale value 30, attended value 27.
    tdb.exec("delete from pvi; insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
             "pviuvemult, pvivv, pvivvate) values (10, 700, 1, 101, 3, 12, 30, 27)");
    tipo = QStringLiteral("JATO");
    kv::test::ImpressaoRave rave;
    kv::ImpressaoPedidoPV impressao(true);
    kv::ModalScript script;
    EXPECT_EQ(impressao.Imprime(700, QStringLiteral("A VISTA")), "JATO");
    // The unit price is 27 / 12 = 2,2500 and the line total 3 × 27 = 81,00; the description
    // carries unit and multiple.
    EXPECT_EQ(rave.Faltam({"Pedido de Venda", "A VISTA", "MERCADO AZUL", "ARROZ TIO CX 12", "2,2500", "81,00"}),
              QStringList{});
}

TEST_F(ImpressaoVarejo, EveryScreenPrintsTheCurrentCompanysOrderAndNoneOfAnotherCompanyOfTheSameCode)
{
    // Each company numbers these orders from its own sequence: company 20
    // has an order 700 too, and order 701 of company 20 alone.
    tdb.exec("insert into par (parcod, pardes, parmuncod) values (20, 'FILIAL', 1); insert into emp (empparcod) "
             "values (20); insert into est (estempparcod, estprocod, estqtde) values (20, 1, 0);"
             "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvopnfcod, pvvt) select 20, "
             "c, 'AA', pvcliparcod, pvparcod, pvtccod, pvopnfcod, 99 from pv, (values (700), (701)) v(c) where pvcod "
             "= 700 and pvempparcod = 10;"
             "delete from pvi; insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
             "pviuvemult, pvivv, pvivvate) values (10, 700, 1, 101, 3, 12, 30, 27), (20, 700, 1, 101, 5, 12, 30, 27);"
             "select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos()");
    // The retail, approval and coupon screens, as ImpressaoPedidoPV's two flags select them.
    const struct {
        const char *tela;
        bool aprovacao, cupom;
    } telas[] = {{"retail", false, false}, {"approval", true, false}, {"coupon", true, true}};
    for (const auto &t : telas) {
        SCOPED_TRACE(t.tela);
        kv::ImpressaoPedidoPV impressao(t.aprovacao, t.cupom);
        ASSERT_TRUE(impressao.AbrePedido(700));
        // Only company 10's order 700 and its one line, quantity 3, are loaded, not company 20's
        // line of 5.
        EXPECT_EQ(impressao.QAuxPV.RecordCount(), 1);
        EXPECT_EQ(impressao.QAuxPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), 10);
        EXPECT_EQ(impressao.QAuxPVI.RecordCount(), 1);
        EXPECT_EQ(impressao.QAuxPVI.FieldByName(QStringLiteral("pviqtde"))->AsInteger(), 3);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Order 701 exists only for company 20, so the current company has nothing to print and
        // says so.
        EXPECT_EQ(impressao.Imprime(701, QString()), "");
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Nestas condições não há o que ser impresso.");
    }
    // No screen reached a type or port dialog.
    EXPECT_TRUE(chamadas.isEmpty());
}

TEST_F(ImpressaoVarejo, ApprovalLinesShowTheSalePricePerUnitAndTheSaleTotal)
{
    // A second company stocking the product must not repeat the line.
    tdb.exec("insert into par (parcod, pardes, parmuncod) values (20, 'FILIAL', 1); insert into emp (empparcod) "
             "values (20); insert into est (estempparcod, estprocod, estqtde) values (20, 1, 0);"
             "delete from pvi; insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
             "pviuvemult, pvivv, pvivvate) values (10, 700, 1, 101, 3, 12, 30, 27)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    kv::ImpressaoPedidoPV impressao(true);
    ASSERT_TRUE(impressao.AbrePedido(700));
    impressao.ImprimePedidoTexto(kv::DestinoArquivo, QStringLiteral("CAMPINAS, 02 de maio de 2024"), QString());
    const QList<QByteArray> linhas = Conteudo(NaMesa(QStringLiteral("Pedido.txt"))).split('\n');
    // One item gives 15 lines; splitting on '\n' leaves each line's carriage return, hence the
    // final "\r".
    ASSERT_EQ(linhas.size(), 15);
    // The approval columns are 10, 55, 10, 25, 20 and 30 wide: code, description, unit, unit price
    // 27 / 12 = 2,2500, quantity and total 3 × 27 = 81,00.
    EXPECT_EQ(linhas[10], QStringLiteral("1").leftJustified(10).toLatin1()
                              + QStringLiteral("ARROZ TIO CX 12").leftJustified(55).toLatin1() + "CX        "
                              + QStringLiteral("2,2500").leftJustified(25).toLatin1()
                              + QStringLiteral("3").leftJustified(20).toLatin1()
                              + QStringLiteral("81,00").leftJustified(30).toLatin1() + "\r");
}

} // namespace
