// The purchase order screen headless: a new order with the supplier's
// defaults, two products chosen from the suggestion list through the item
// form, the instalments made on entering "Pagamento", the save with its
// questions, the print through the print manager and the deletion; the tab
// checks; and the query screen's list, report, export refusal and copy, the
// copy then shown on the order screen.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TFrameValorMinMax.h"
#include "core/TPainelResizer.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/orders/TFormConsultaPC.h"
#include "purchasing/orders/TFormPedCompra.h"
#include "purchasing/orders/TFormPedCompraIncluiPCI.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Drops the first line of the shown dialog's text and returns everything after the first newline,
// so assertions compare only the message body; a text without a newline yields an empty string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Each test gets a fresh order screen over the purchase-order test database, plus a record of
// every print request the screen sends to the print manager.
struct TelaPedCompra : ::testing::Test, kv::test::BancoPedidoCompra {
    TFormPedCompra *f = nullptr;
    std::vector<QString> impressos;

    // The database update and the print hook are set before the form is built, so the screen sees
    // both from its first load.
    TelaPedCompra()
    {
        tdb.exec("update fpe set fpetipo = 'P'");
        // Instead of opening a print manager, each request is recorded as "report params", which
        // the print step of the first test compares.
        kv::MostraGerenciadorImpressao = [this](const QString &r, const QString &p) {
            impressos.push_back(r + u' ' + p);
        };
        f = new TFormPedCompra;
        kv::test::showActive(f);
    }
    // Resetting the hook matters because the lambda captures this fixture, which dies here; a
    // later call would write into a destroyed vector.
    ~TelaPedCompra() override
    {
        delete f;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    // Reads a field of the order header query in the screen's data module by name.
    TField *campo(const char *nome) const { return f->DM()->QueryPC.FieldByName(QString::fromLatin1(nome)); }
    // Runs a scalar query against the test database and returns the result as text, so database
    // state can be compared as strings.
    QString valor(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
    // Setting the page alone does not run the change handler, and that handler is where tab
    // changes are checked and instalments are built. Both steps are needed to act like a user
    // switching tabs.
    void aba(TTabSheet *t)
    {
        f->PageControl1->SetActivePage(t);
        f->PageControl1Change(f->PageControl1);
    }
    // The product of the list chosen, `quantidade` supplier packagings at
    // `valor` each typed into the item form, and "Incluir".
    void escolhe(int produto, const char *quantidade, const char *valor, kv::ModalScript &script)
    {
        // The double-click works on the current row of the suggestion list, so the product must be
        // located first. The ASSERT stops this helper, not the whole test.
        ASSERT_TRUE(f->QProd.Locate(QStringLiteral("est_pro_cod"), produto));
        // The item form is modal and opens inside the double-click, so its script is queued first.
        // The price is entered and its exit handler run before the quantity, which has its own
        // change handler, and then "Incluir" adds the line.
        script.with<TFormPedCompraIncluiPCI>([=](TFormPedCompraIncluiPCI &i) {
            i.EditVlCompraForn->SetText(QString::fromLatin1(valor));
            i.SairVlCompraForn();
            i.EditQuantidade->SetText(QString::fromLatin1(quantidade));
            i.QuantidadeAlterada();
            i.bbIncluirItemClick(&i);
        });
        f->DBGrid_ListaProdutosDblClick(f);
    }
};

// Rice costs 2 x 60 = 120 and beans 3 x 40 = 120, which gives the 240 checked for the total, the
// stored order and the sum of the instalments.
TEST_F(TelaPedCompra, AnOrderFromTheSuppliersListToItsDeletion)
{
    // A new order starts on the header tab.
    f->tbNovoClick(f);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabCabecalho);
    campo("pcopnfcod")->SetAsInteger(1);
    campo("pcforparcod")->SetAsInteger(20);
    // The supplier button fills the supplier, billing type and payment plan descriptions and the
    // scheduled date from supplier 20's defaults.
    f->bbFornecedorClick(f->DBEditFornecedor);
    EXPECT_EQ(f->EditFornecedorDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(f->EditCobrancaDes->Text(), "DEPOSITO");
    EXPECT_EQ(f->EditPlanoDes->Text(), "30/60 DIAS");
    EXPECT_EQ(campo("pcdtprog")->AsDate(), QDate(2026, 6, 25));

    aba(f->TabBusca);
    f->bbSelProClick(f);
    ASSERT_TRUE(f->QProd.Active());
    // The suggestion list for this supplier holds exactly the two products chosen below.
    EXPECT_EQ(f->QProd.RecordCount(), 2);
    {
        kv::ModalScript script;
        escolhe(1, "2", "60", script);
        escolhe(2, "3", "40", script);
        // Zero remaining shows that both scripted item forms actually opened and were used.
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(f->DM()->QueryPCI.RecordCount(), 2);
    EXPECT_EQ(campo("pcvltotal")->AsDecimal(), kv::Decimal(240));
    EXPECT_EQ(f->ProdutosPedido(), "0, 1, 2");
    // Rice is marked in the list; supplier and operation are locked.
    ASSERT_TRUE(f->QProd.Locate(QStringLiteral("est_pro_cod"), 1));
    EXPECT_EQ(f->QProd.FieldByName(QStringLiteral("presente"))->AsString(), "S");
    EXPECT_FALSE(f->DBEditFornecedor->isEnabled());
    EXPECT_FALSE(f->DBEditOperacao->isEnabled());

    // Entering "Pagamento" turns the 240 into two instalments, the count that the payment plan
    // shown above leads to.
    aba(f->TabPagamento);
    EXPECT_EQ(f->DM()->QueryPCPg.RecordCount(), 2);

    {
        kv::ModalScript script;
        // Answers are used in the order the questions appear: "Não" declines filling in the
        // representative, and "Sim" confirms the save.
        script.press("&Não").press("&Sim");
        f->tbGravarClick(f);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "O campo \"Representante\" não foi preenchido.\nDeseja informar?");
        EXPECT_EQ(corpo(script.shown()[1]), "Tem certeza que deseja gravar esse Pedido de Compra?");
    }
    // The new order's number is the sequence's last value, and the data module must now point at
    // it.
    const QString numero = valor("select last_value from pc_pccod_seq");
    EXPECT_EQ(QString::number(f->DM()->Pedido()), numero);
    EXPECT_EQ(valor("select pcsta || ' ' || pcvltotal || ' ' || pcforparcod from pc"), "AA 240 20");
    EXPECT_EQ(valor("select count(*) || ' ' || sum(pcpgvl) from pcpg"), "2 240");
    // Saving adds the ordered quantity to product 1's "on order" stock for company 10. Deleting
    // the order, checked below, takes it back to 0.
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "12");
    EXPECT_FALSE(f->Editando());

    // Printing goes through the hook, with the order number as the report's only parameter.
    f->tbImprimirClick(f);
    EXPECT_EQ(impressos, std::vector<QString>{QStringLiteral("PEDIDO_COMPRA P_PCCOD=") + numero});

    {
        kv::ModalScript script;
        script.press("&Sim");
        f->tbExcluirClick(f);
        EXPECT_EQ(corpo(script.last()), "Tem certeza que deseja excluir esse pedido de compra?");
    }
    // Deletion is logical. The order keeps its row with status EX and a note, its two lines stay
    // in pci, and only the stock on order is reversed.
    EXPECT_EQ(valor("select pcsta || ' ' || pcobs from pc"), "EX Pedido Excluido na tela de Pedido de compra.");
    EXPECT_EQ(valor("select count(*) from pci"), "2");
    EXPECT_EQ(valor("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "0");
    EXPECT_EQ(campo("pcsta")->AsString(), "EX");
}

// A second data module stands in for another workstation. This screen loads the order before that
// workstation raises rice to 4, so "Alterar" has to reload the stored order rather than edit the
// stale copy.
TEST_F(TelaPedCompra, AlteringAnOrderAnotherWorkstationSavedMeanwhileStartsFromItAsStored)
{
    // Another workstation's order of 2 x 60,00 of rice, shown here as the
    // search leaves it.
    TDMPC outro{nullptr};
    kv::PedidoCompra outroPedido{outro};
    kv::ModalScript script;
    outro.ReabrirPedido(0);
    outroPedido.Novo();
    outro.QueryPC.FieldByName(QStringLiteral("pcforparcod"))->SetAsInteger(20);
    outro.QueryPC.FieldByName(QStringLiteral("pcopnfcod"))->SetAsInteger(1);
    outroPedido.CarregarPadroesFornecedor();
    kv::GravarItem(outro, arroz("2"));
    // The empty first argument and "DEPOSITO" are passed to the save unchanged, as the shown code
    // gives them.
    ASSERT_TRUE(outroPedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    const int numero = outro.Pedido();
    f->DM()->ReabrirPedido(numero);
    // There it becomes 4 x 60,00.
    outroPedido.Alterar();
    kv::GravarItem(outro, arroz("4"));
    // The other workstation's second save asks a question, and this "Sim" is queued to answer it.
    script.press("&Sim");
    ASSERT_TRUE(outroPedido.Gravar(QString(), QStringLiteral("DEPOSITO")));

    // Here: "Alterar", 1 x 40,00 of beans from the list, and "Gravar"
    // with the instalments recalculated.
    f->tbAlterar->Click();
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(campo("pcvltotal")->AsDecimal(), kv::Decimal(240));
    aba(f->TabBusca);
    f->bbSelProClick(f);
    escolhe(2, "1", "40", script);
    // "Não" declines the representative question, and the two "Sim" answers cover the confirmation
    // and the question about instalments that differ from the order value. The last dialog shown
    // is that instalment question.
    script.press("&Não").press("&Sim").press("&Sim");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()).section(u'\n', 0, 0), "Valor do pedido difere do valor das contas a pagar lançadas.");
    EXPECT_FALSE(f->Editando());
    // Beans at 1 x 40 on top of rice at 4 x 60 give 280. This is stored as the total, as the
    // second total field, and as the sum of the recalculated instalments.
    EXPECT_EQ(valor("select pcvltotal || ' ' || pcvt_prcontabil || ' | ' || (select string_agg(pciprocod || 'x' || "
                    "trim_scale(pciqtde), ' ' order by pciprocod) from pci) || ' | ' || (select sum(pcpgvl) from pcpg) "
                    "from pc"),
              "280 280 | 1x4 2x1 | 280");
    EXPECT_EQ(campo("pcvltotal")->AsDecimal(), kv::Decimal(280));
}

TEST_F(TelaPedCompra, TheTabsOfItemsAndPaymentAskForWhatTheyNeed)
{
    f->tbNovoClick(f);
    // Each case names the tab being tried, the refusal it must show, and the field assignment that
    // clears that refusal for the next case. Running them in order checks that supplier, operation
    // and billing type are required one after another.
    const struct {
        TTabSheet *aba;
        const char *mensagem;
        std::function<void()> completa;
    } casos[] = {
        {f->TabBusca, "Selecione o Fornecedor.", [this] { campo("pcforparcod")->SetAsInteger(21); }},
        {f->TabBusca, "Selecione a operação.", [this] { campo("pcopnfcod")->SetAsInteger(1); }},
        {f->TabPagamento, "Selecione o Tipo de Cobrança.", [this] { campo("pctccod")->SetAsInteger(1); }},
    };
    for (const auto &c : casos) {
        kv::ModalScript script;
        // Each refusal is a single "OK" box. Its flags value is pinned so the message style does
        // not change.
        script.press("&OK");
        aba(c.aba);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 4);
        // A refused change sends the page back to the header tab.
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TabCabecalho) << c.mensagem;
        c.completa();
    }
    // With all three fields filled in, both tabs open without any dialog.
    kv::ModalScript script;
    aba(f->TabBusca);
    aba(f->TabPagamento);
    EXPECT_TRUE(script.shown().empty());
    // No products total yet: no instalment.
    EXPECT_EQ(f->DM()->QueryPCPg.RecordCount(), 0);
}

// Order 700, inserted directly, is still to arrive with 5 packagings of rice. Its multiplier of 6
// gives the 30 units shown under orders to arrive.
TEST_F(TelaPedCompra, AProductAlreadyOrderedOpensItsLineAndTheOrdersToArriveShowAlone)
{
    tdb.exec(R"(insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pcvltotal,
                                pcdtprog) values (700, 10, 'AA', 20, 1, 2, 2, 300, '2026-06-30');
                insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciqtde, pciuvemult, pcivl)
                  values (10, 700, 1, 11, 5, 6, 60);)");
    f->tbNovoClick(f);
    campo("pcopnfcod")->SetAsInteger(1);
    campo("pcforparcod")->SetAsInteger(20);
    f->bbFornecedorClick(f->DBEditFornecedor);
    aba(f->TabBusca);
    f->bbSelProClick(f);
    {
        kv::ModalScript script;
        escolhe(1, "2", "60", script);
    }
    ASSERT_EQ(f->DM()->QueryPCI.RecordCount(), 1);

    // Chosen again from the list: its line, removed; the totals and the
    // list's mark go with it and supplier and operation are free again.
    ASSERT_TRUE(f->QProd.Locate(QStringLiteral("est_pro_cod"), 1));
    {
        kv::ModalScript script;
        script.press("&Excluir").press("&Sim");
        // Double-clicking a product that is already on the order offers "Excluir" instead of
        // opening the item form, and "Sim" confirms that the line is removed.
        f->DBGrid_ListaProdutosDblClick(f);
        EXPECT_EQ(script.remaining(), 0);
    }
    // After the removal the screen shows the items tab.
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabItens);
    EXPECT_EQ(f->DM()->QueryPCI.RecordCount(), 0);
    EXPECT_EQ(campo("pcvltotal")->AsDecimal(), kv::Decimal());
    EXPECT_EQ(campo("pesototal")->AsDecimal(), kv::Decimal());
    ASSERT_TRUE(f->QProd.Locate(QStringLiteral("est_pro_cod"), 1));
    EXPECT_EQ(f->QProd.FieldByName(QStringLiteral("presente"))->AsString().trimmed(), QString());
    // With no lines left, supplier and operation can be edited again, the reverse of the lock
    // checked in the first test.
    EXPECT_TRUE(f->DBEditFornecedor->isEnabled());
    EXPECT_TRUE(f->DBEditOperacao->isEnabled());

    // Showing orders to arrive hides the header tab. Hiding them returns to the search tab and
    // hides the orders-to-arrive tab again.
    f->MostrarPedidosAChegar(true);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabPedidosAChegar);
    EXPECT_FALSE(f->TabCabecalho->TabVisible());
    ASSERT_EQ(f->QPedidosAChegar.RecordCount(), 1);
    EXPECT_EQ(f->QPedidosAChegar.FieldByName(QStringLiteral("pccod"))->AsInteger(), 700);
    EXPECT_EQ(f->QPedidosAChegar.FieldByName(QStringLiteral("qtde"))->AsDecimal(), kv::Decimal(30));
    f->MostrarPedidosAChegar(false);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabBusca);
    EXPECT_TRUE(f->TabCabecalho->TabVisible());
    EXPECT_FALSE(f->TabPedidosAChegar->TabVisible());
}

TEST_F(TelaPedCompra, TheFilterBoxStartsFoldedAndCtrlFUnfoldsItsControls)
{
    f->PageControl1->SetActivePage(f->TabBusca);
    // Folded, the filter group is only its caption high, and its controls are hidden.
    EXPECT_EQ(f->GroupFiltros->height(), 12);
    EXPECT_FALSE(f->EditDep->isVisibleTo(f));
    quint16 k = quint16('F');
    // FormKeyDown takes the key code by reference, so it needs a mutable variable.
    f->FormKeyDown(f, k, ssCtrl);
    // Unfolding runs asynchronously. The test waits for it to finish and then processes events so
    // the new height and visibility are applied before they are checked.
    f->Filtros()->AguardarTermino();
    QApplication::processEvents();
    EXPECT_GT(f->GroupFiltros->height(), 160);
    EXPECT_TRUE(f->EditDep->isVisibleTo(f));
    EXPECT_TRUE(f->cbOrdem->isVisibleTo(f));
    // The hidden suggestion range stays hidden.
    EXPECT_FALSE(f->FrameSugestao->isVisibleTo(f));
}

TEST_F(TelaPedCompra, TheInstalmentPanelLoadsChecksStoresAndRemovesAnInstalment)
{
    // A new order with no supplier refuses to look up a representative.
    f->tbNovoClick(f);
    {
        kv::ModalScript script;
        script.press("&OK");
        f->bbRepresentanteClick(f);
        EXPECT_EQ(corpo(script.last()), "Selecione o Fornecedor");
        EXPECT_EQ(script.last().flags, 4);
    }
    campo("pcopnfcod")->SetAsInteger(1);
    campo("pcforparcod")->SetAsInteger(20);
    f->bbFornecedorClick(f->DBEditFornecedor);
    // GravarItem writes the items straight into the data module, without going through the list or
    // the item form.
    kv::GravarItem(*f->DM(), arroz("2"));
    kv::GravarItem(*f->DM(), feijao("3"));
    aba(f->TabPagamento);
    TQuery &pg = f->DM()->QueryPCPg;
    ASSERT_EQ(pg.RecordCount(), 2);

    // The second instalment into the panel, due today: refused.
    ASSERT_TRUE(pg.Locate(QStringLiteral("pcpgcod"), 2));
    {
        kv::ModalScript script;
        // Double-clicking an instalment asks what to do with it, and "Alterar" loads it into the
        // editing panel.
        script.press("&Alterar");
        f->DBGridParcelasDblClick(f);
    }
    EXPECT_EQ(f->EditParcela->Text(), "2");
    EXPECT_EQ(f->EditTC->Text(), "2");
    EXPECT_EQ(f->EditParcVenc->Text(), "14/08/2026");
    f->EditParcValor->SetText(QStringLiteral("100,00"));
    f->EditParcVenc->SetText(QStringLiteral("15/06/2026"));
    {
        kv::ModalScript script;
        script.press("&OK");
        // A due date that is not after today is refused. The panel keeps the instalment so it can
        // be corrected.
        f->ConfirmarParcela();
        EXPECT_EQ(corpo(script.last()), "A data de vencimento da parcela deve ser posterior à data de hoje.");
    }
    EXPECT_EQ(f->EditParcela->Text(), "2");
    // Tomorrow is taken; the panel is emptied.
    f->EditParcVenc->SetText(QStringLiteral("16/06/2026"));
    // With an accepted date, the value and due date are written back to instalment 2, and the
    // panel is cleared.
    f->ConfirmarParcela();
    EXPECT_EQ(f->EditParcela->Text(), QString());
    ASSERT_TRUE(pg.Locate(QStringLiteral("pcpgcod"), 2));
    EXPECT_EQ(pg.FieldByName(QStringLiteral("pcpgvl"))->AsDecimal(), kv::Decimal(100));
    EXPECT_EQ(pg.FieldByName(QStringLiteral("pcpgdtvenc"))->AsDate(), QDate(2026, 6, 16));

    // The first removed by its number: the other becomes the first.
    f->EditParcela->OnEnter(f->EditParcela);
    f->EditParcela->SetText(QStringLiteral("1"));
    {
        kv::ModalScript script;
        // Leaving the number field with an existing instalment number offers "Excluir", and "Sim"
        // removes it. The remaining instalment is renumbered 1 and keeps its due date.
        script.press("&Excluir").press("&Sim");
        f->EditParcelaExit(f->EditParcela);
    }
    ASSERT_EQ(pg.RecordCount(), 1);
    pg.First();
    EXPECT_EQ(pg.FieldByName(QStringLiteral("pcpgcod"))->AsInteger(), 1);
    EXPECT_EQ(pg.FieldByName(QStringLiteral("pcpgdtvenc"))->AsDate(), QDate(2026, 6, 16));
    EXPECT_EQ(f->EditParcela->Text(), QString());
}

// Order 501 of Alimentos with a line of rice and two instalments.
struct TelaConsultaPC : ::testing::Test, kv::test::BancoPedidoCompra {
    TFormConsultaPC *f = nullptr;
    std::vector<QString> relatorios;

    // The inserted order has status FT and a representative, which the copy test needs in order to
    // show that the copy starts as AA but keeps the representative and the note.
    TelaConsultaPC()
    {
        tdb.exec(R"(
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pcrepparcod, pccadusuparcod,
                pccadhorario, pcdtprog, pcvltotal, pctipofrete, pcobs) values
  (501, 10, 'FT', 20, 1, 2, 2, 7, 101, '2026-06-10 09:00', '2026-06-20', 120, 'F', 'URGENTE');
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciuvedes, pciqtde, pciuvemult, pcimultentr, pcivl,
                 pcivlun) values (10, 501, 1, 11, '6 X FARDO 6X5KG', 2, 6, 6, 60, 10);
insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgtccod, pcpgdtvenc) values
  (10, 501, 1, 60, 2, '2026-07-10'), (10, 501, 2, 60, 2, '2026-08-09');
)");
        // Reports are recorded as name followed by parameters instead of being run. The last two
        // hook arguments are ignored.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &, const QString &) {
            relatorios.push_back(r + p);
        };
        f = new TFormConsultaPC;
        kv::test::showActive(f);
        // The "any date" box is checked before each test runs.
        f->CheckQualquerData->SetChecked(true);
    }
    ~TelaConsultaPC() override
    {
        delete f;
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
};

TEST_F(TelaConsultaPC, TheListItsReportAndACopyThatTheOrderScreenShows)
{
    {
        kv::ModalScript script;
        // Before anything is listed, both copying and exporting are refused with an "OK" box each.
        script.press("&OK").press("&OK");
        f->tbSalvarComoClick(f);
        EXPECT_EQ(corpo(script.last()), "Selecione pelo menos um pedido de compra");
        f->tbExportarClick(f);
        EXPECT_EQ(corpo(script.last()), "Não há o que ser Exportado!");
    }
    // Selecting loads the order together with its one line, its two instalments and its note.
    f->tbSelecionarClick(f);
    ASSERT_EQ(f->QPedidos.RecordCount(), 1);
    EXPECT_EQ(f->QItens.RecordCount(), 1);
    EXPECT_EQ(f->QParcelas.RecordCount(), 2);
    EXPECT_EQ(f->MemoObs->Text(), "URGENTE");

    f->tbImprimirClick(f);
    ASSERT_EQ(relatorios.size(), 1u);
    // Only the stable parts of the report parameters are compared: the start, the company and the
    // end. The date parameters in between are not checked.
    EXPECT_TRUE(relatorios[0].startsWith(QStringLiteral("kv_relacao_pedido_compra P_USU=101 P_DTQD=S P_DTDE=")))
        << relatorios[0].toStdString();
    EXPECT_TRUE(relatorios[0].contains(QStringLiteral(" P_EMP=10 ")));
    EXPECT_TRUE(relatorios[0].endsWith(QStringLiteral(" P_TIPOVL=1 P_VLINI=0.00 P_VLFIN=0.00 P_STA='AA','FT','EX' "
                                                      "P_ORDEM=0")))
        << relatorios[0].toStdString();

    // Cancelled: nothing copied.
    {
        // Declining the confirmation leaves pc with its single row.
        kv::ModalScript script;
        script.press("&Não");
        f->tbSalvarComoClick(f);
        EXPECT_EQ(corpo(script.last()), "Tem certeza que deseja copiar o pedido: 501?");
    }
    EXPECT_EQ(tdb.scalar("select count(*) from pc"), "1");
    {
        kv::ModalScript script;
        // Confirming copies the order and then reports the new number, which is the sequence's
        // last value, in a box with different flags.
        script.press("&Sim").press("&OK");
        f->tbSalvarComoClick(f);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().flags, 8);
        EXPECT_EQ(corpo(script.last()), QStringLiteral("O pedido 501 foi copiado com sucesso.\nPedido Novo:")
                                            + tdb.scalar("select last_value from pc_pccod_seq"));
    }
    const int novo = tdb.scalar("select last_value from pc_pccod_seq").toInt();
    // The list is not refreshed.
    EXPECT_EQ(f->QPedidos.RecordCount(), 1);

    TFormPedCompra pedido;
    kv::test::showActive(&pedido);
    // The order screen opens the copy by running its header query with the new number. The copy
    // starts as AA and keeps the supplier, representative, note, line and instalments, and it can
    // be printed.
    kv::AbreComValores(pedido.DM()->QueryPC, pedido.DM()->QueryPC.SQL.Text(), {novo});
    EXPECT_EQ(pedido.DM()->QueryPC.FieldByName(QStringLiteral("pcsta"))->AsString(), "AA");
    EXPECT_EQ(pedido.EditFornecedorDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(pedido.EditRepresentanteDes->Text(), "JOSE VENDEDOR");
    EXPECT_EQ(pedido.MemoObs->Text(), "URGENTE");
    EXPECT_EQ(pedido.DM()->QueryPCI.RecordCount(), 1);
    EXPECT_EQ(pedido.DM()->QueryPCPg.RecordCount(), 2);
    EXPECT_TRUE(pedido.tbImprimir->Enabled());
    // This fixture's destructor does not clear the screen registry, so the test does it after
    // opening an order screen itself.
    kv::LimpaRegistroTelas();
}

} // namespace
