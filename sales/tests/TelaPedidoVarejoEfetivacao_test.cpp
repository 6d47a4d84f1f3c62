// The retail and approval screens after a save, headless: the settlement
// tab on the invoice of the order just invoiced (marks, the Insert key, the
// status bars, "Gravar" with and without the effectivation services) and
// "Imprimir" keeping the printer type the dialog handed back.

#include "core/GanchosImpressao.h"
#include "core/GanchosReceber.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/tests/ApoioPosVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using kv::TelaPedidoVarejo;

// Each test starts from order 700 with status "FN", one item, invoice 4321 and its instalments,
// and effectivation switched on for company 10. The destructor removes the screen and clears the
// three hooks, so no lambda from one test reaches the next.
struct TelaPosGravacao : ::testing::Test, kv::test::BancoPosVendaVarejo, kv::test::MesaDeTeste {
    // A QPointer turns null when the screen is destroyed, so the destructor's delete is harmless
    // after a test deleted the screen itself.
    QPointer<TelaPedidoVarejo> tela;

    TelaPosGravacao()
    {
        gravaPedido(700, "FN");
        // A served total of 80.5 is what the settlement tab later shows as "80,5000". A zero
        // editing user leaves the order free.
        tdb.exec("update pv set pvvtate = 80.5, pvusuparcodalterando = 0 where pvcod = 700");
        gravaItem(700, 1, 101, "2", "2", 12, "30");
        gravaNota(700, 4321);
        gravaParcelas();
        // Without this flag set to 'S', the settlement tab has no reason to open after the order
        // is invoiced.
        tdb.exec("update conf set conf_efetiva_pvvarejo = 'S' where confempparcod = 10");
    }
    ~TelaPosGravacao() override
    {
        delete tela.data();
        kv::EfetivarComBaixaHook = {};
        kv::EscolheTipoImpressoraHook = {};
        kv::ExecutaRaveHook = {};
    }
    TelaPedidoVarejo *abre(bool aprovacao = false)
    {
        // The cast gives both branches of the conditional a common pointer type. Without it the
        // expression does not compile.
        tela = aprovacao ? static_cast<TelaPedidoVarejo *>(new TFormPVAprov) : new TFormPVvarejo;
        kv::test::showActive(tela);
        return tela;
    }
    // Joins every panel's text with '|'. An empty first panel therefore shows up as a leading '|'
    // in the expected strings.
    QString barra(TStatusBar *b) const
    {
        QStringList l;
        for (int i = 0; i < b->PanelCount(); ++i)
            l << b->Panels(i)->Text();
        return l.join(u'|');
    }
};

TEST_F(TelaPosGravacao, SettlementTabOpensOnTheInvoiceOfTheLastInvoicedOrder)
{
    abre();
    EXPECT_FALSE(tela->tbGravarEf->isEnabled());
    EXPECT_EQ(barra(tela->StatusBar2), "|Qtde de documentos:|00|Total Parcelas a Efetivar:|00,00");
    // The tab reads its invoice from the last invoiced order. Pointing it at 700 stands in for a
    // save that just invoiced it.
    tela->UltimoPedidoFaturado = 700;
    tela->EditCxCod->SetText(QString());
    tela->AbreEfetivacaoPedido();
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabEfetivacao);
    EXPECT_TRUE(tela->tbGravarEf->isEnabled());
    EXPECT_TRUE(tela->DBGridCPRPG->isEnabled());
    EXPECT_EQ(tela->Edit_uti_valorAtendido->Text(), "80,5000");
    EXPECT_EQ(tela->DBGridCPRPG->DataSource()->DataSet()->RecordCount(), 2);
    // The cash register may be changed and is empty: it takes the focus.
    EXPECT_TRUE(tela->EditCxCod->hasFocus());

    // A double-click marks the current row only. That is the first instalment of 40,00, so one
    // document is marked and the difference bar also shows 1 and 40,00.
    tela->DBGridCPRPGDblClick(tela->DBGridCPRPG);
    EXPECT_EQ(barra(tela->StatusBar2), "|Qtde de documentos:|01|Total Parcelas a Efetivar:|40,00");
    EXPECT_EQ(barra(tela->StatusBar4), "|Diferença de Qtdes.:|01|Diferença dos Totais:|40,00");
    // A click on the check column's title marks every row. Its caption turns to "X", and the total
    // becomes 40,00 + 40,50 = 80,50.
    tela->DBGridCPRPGTitleClick(tela->DBGridCPRPG->Columns(0));
    EXPECT_EQ(tela->DBGridCPRPG->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(barra(tela->StatusBar2), "|Qtde de documentos:|02|Total Parcelas a Efetivar:|80,50");

    // Insert in the instalment grid makes a document of the current one.
    quint16 tecla = VK_INSERT;
    // The key is passed by reference. The handler sets it to 0 to consume it, so the grid itself
    // never sees the Insert.
    tela->DBGridCPRPGKeyDown(tela->DBGridCPRPG, tecla, 0);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(tela->DBGridDoc->DataSource()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(barra(tela->StatusBar3), "|Qtde de documentos:|1|Total Parcelas:|80,50|Crédito:|");
}

TEST_F(TelaPosGravacao, ADocumentsDueDateIsTypedInTheGridThroughItsMask)
{
    abre();
    tela->UltimoPedidoFaturado = 700;
    tela->AbreEfetivacaoPedido();
    tela->DBGridCPRPGTitleClick(tela->DBGridCPRPG->Columns(0));
    quint16 tecla = VK_INSERT;
    tela->DBGridCPRPGKeyDown(tela->DBGridCPRPG, tecla, 0);
    TDataSet *documentos = tela->DBGridDoc->DataSource()->DataSet();
    // One marked set of instalments becomes exactly one document.
    ASSERT_EQ(documentos->RecordCount(), 1);
    // The instalments' dates are edited through the same mask.
    for (const char *c : {"cprpgdvenc", "cprpgdpag"})
        EXPECT_EQ(tela->DBGridCPRPG->DataSource()->DataSet()->FieldByName(c)->EditMask(), "!99/99/0000;1;_") << c;
    // Typed as bare digits, for example "ddMMyyyy" of today plus 20 days. The mask inserts the
    // slashes, and the field stores the same date.
    const QDate vencimento = QDate::currentDate().addDays(20);
    kv::ModalScript script;
    const kv::test::CelulaDigitada celula =
        kv::test::DigitaNaCelula(tela->DBGridDoc, "docdvenc", vencimento.toString("ddMMyyyy"));
    EXPECT_EQ(celula.mascara, "!99/99/0000;1;_");
    EXPECT_EQ(celula.mostrado, vencimento.toString("dd/MM/yyyy"));
    EXPECT_EQ(documentos->FieldByName("docdvenc")->AsDate(), vencimento);
    // No dialog means the typed date passed the grid's validation silently.
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(TelaPosGravacao, GravarHandsTheCashRegisterAndMarkedRowsToTheServiceThenReloads)
{
    abre();
    tela->UltimoPedidoFaturado = 700;
    tela->AbreEfetivacaoPedido();
    // Cash register 1 is what the service receives as its second argument.
    tela->EditCxCod->SetText(QStringLiteral("1"));
    tela->DBGridCPRPGDblClick(tela->DBGridCPRPG);
    {
        // Not registered: nothing is settled and the user is told.
        kv::ModalScript script;
        // "&Sim" answers the confirmation and "&OK" closes the message that the routine is
        // missing. section(..., 1) drops the message's first line.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        tela->tbGravarEfClick(tela->tbGravarEf);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "A rotina \"EfetivarComBaixa\" não está disponível nesta versão do Kelvora.");
    }
    QString recebido;
    // Records type, cash register, loading and the "parcela" of the row whose check column holds
    // "X". Only the first instalment was marked, so the expected result is "0 1 0 4321-1/1".
    kv::EfetivarComBaixaHook = [&](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        TDataSet *p = parcelas->DataSet();
        recebido = QStringLiteral("%1 %2 %3 %4").arg(tipo).arg(caixa).arg(carregamento).arg(
            p->Lookup(QStringLiteral("check"), QStringLiteral("X"), QStringLiteral("parcela")).toString());
        // The service settles the instalment.
        tdb.exec("update cprpg set cprpgsta = 'E' where cprpgcprcod = 1 and cprpgcod = 1");
    };
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    tela->tbGravarEfClick(tela->tbGravarEf);
    EXPECT_EQ(recebido, "0 1 0 4321-1/1");
    // The tab is reloaded with what is still open.
    EXPECT_EQ(tela->DBGridCPRPG->DataSource()->DataSet()->RecordCount(), 1);
    // After the reload nothing is marked, so the counters return to zero.
    EXPECT_EQ(barra(tela->StatusBar2), "|Qtde de documentos:|00|Total Parcelas a Efetivar:|00,00");
}

TEST_F(TelaPosGravacao, InvoiceWithoutOpenInstalmentsKeepsTheTabClosed)
{
    // With every instalment settled there is nothing to effectivate. The tab stays inactive and
    // its controls stay disabled.
    tdb.exec("update cprpg set cprpgsta = 'E'");
    abre();
    tela->UltimoPedidoFaturado = 700;
    tela->AbreEfetivacaoPedido();
    EXPECT_NE(tela->PageControl1->ActivePage(), tela->TabEfetivacao);
    EXPECT_FALSE(tela->tbGravarEf->isEnabled());
    EXPECT_FALSE(tela->EditCxCod->isEnabled());
    EXPECT_FALSE(tela->bbCx->isEnabled());
}

TEST_F(TelaPosGravacao, PrintKeepsThePrinterTypeChosenForTheScreen)
{
    // Both screens run the same checks. SCOPED_TRACE names the screen in any failure message.
    for (bool aprovacao : {false, true}) {
        SCOPED_TRACE(aprovacao ? "approval" : "retail");
        abre(aprovacao)->MostraPedido(700, 10);
        QStringList rave;
        kv::EscolheTipoImpressoraHook = [] { return QStringLiteral("JATO"); };
        kv::ExecutaRaveHook = [&](const QString &arquivo, const QStringList &, const QStringList &valores,
                                  const kv::ConexoesRave &conexoes) {
            QStringList nomes;
            for (const auto &c : conexoes)
                nomes << c.first;
            // Keeps the report file, the second parameter value and the names of the lent
            // datasets. The expected "30 DIAS" comes from the order's payment term.
            rave << arquivo << valores.value(1) << nomes.join(u',');
        };
        kv::ModalScript script;
        tela->tbImprimirClick(tela->tbImprimir);
        EXPECT_EQ(tela->TipoImpressora, "JATO");
        // The retail screen lends its own order dataset too.
        EXPECT_EQ(rave, (QStringList{"PV.RAV", "30 DIAS",
                                     aprovacao ? "RvQueryPV,RvQueryPVI" : "RvQueryPV,RvQueryPVI,RvQueryPVV"}));
        // The print button is enabled again once printing returns.
        EXPECT_TRUE(tela->tbImprimir->isEnabled());

        // The dot-matrix print to the desktop file, opened for the user.
        kv::EscolheTipoImpressoraHook = [] { return QStringLiteral("MATRICIAL"); };
        // The choice dialog is answered with output to a file. The text lands in Pedido.txt on the
        // desk, and the file is opened through the URL that abertos collects.
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
        };
        abertos.clear();
        tela->tbImprimirClick(tela->tbImprimir);
        EXPECT_EQ(tela->TipoImpressora, "MATRICIAL");
        EXPECT_EQ(abertos, QList<QUrl>{QUrl::fromLocalFile(NaMesa(QStringLiteral("Pedido.txt")))});
        EXPECT_TRUE(Conteudo(NaMesa(QStringLiteral("Pedido.txt"))).contains("Pedido:   700"));
        // The fixture's destructor does not reset this hook, so it is cleared here. The screen is
        // deleted so that the next iteration opens a fresh one.
        kv::MostraEscolhaImpressora = {};
        delete tela.data();
    }
}

} // namespace
