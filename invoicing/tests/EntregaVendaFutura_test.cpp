// Deliveries of future-delivery sales on the database: the chooser's list,
// the delivery built from the sale, its checks in order, the shares of
// values and taxes, the save in one transaction (the number drawn in it, so
// a failure gives the number back), two workstations delivering the last
// units of one sale or numbering in the same series, and the cancel button.

#include "invoicing/issue/EntregaVendaFutura.h"
#include "invoicing/returns/RateioDevolucao.h"
#include "invoicing/issue/TFormLNFVF.h"
#include "invoicing/issue/TFormVendFut.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "invoicing/tests/ApoioVendaFutura.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDateTime>
#include <QInputDialog>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using kv::Decimal;
using kv::ShownDialog;

// The message without the login line Mensagem puts in front of it.
QString corpo(const ShownDialog &dialogo)
{
    // QString::section with start 1 and no end keeps every line after the first, so a message
    // spanning several lines keeps all of them. A text with no line break yields an empty string.
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// Screen fixture whose database is the invoicing world followed by the future-delivery data,
// joined by a newline so the two scripts run as one. It also sets the process-wide company and
// user that the screens and posting code read.
struct VendaFutura : ::testing::Test, kv::test::BancoDeTela {
    VendaFutura()
        : kv::test::BancoDeTela(QString::fromLatin1(kv::test::kMundoFaturamento) + QLatin1Char('\n')
                                + QString::fromLatin1(kv::test::kVendaFutura))
    {
        // Company 10 is the one whose layout-41 sequence sequencia() reads, and whose stock and
        // batch rows the tests query.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    // Everything reset here is process-wide: screens registered with RegistraTela, the report
    // hook, and the company and user. Clearing them keeps one test's stubs from reaching the next
    // test.
    ~VendaFutura() override
    {
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // The defaults describe the ordinary case: future-delivery operation 260, customer 50, own
    // emission "P", status FT, CFOP 5922. Each test changes one argument to build the case it
    // needs, such as 261 (managerial), "T" (partner-issued), "EX" (cancelled) or CFOP 5923.
    void venda(int codigo, int operacao = 260, int cliente = 50, const char *emissao = "P", const char *status = "FT",
               int cfop = 5922)
    {
        kv::test::VendaFuturaNoBanco(tdb, codigo, operacao, cliente, emissao, status, cfop);
    }
    // The arroz and sal arguments are the box quantities typed for the sale's ARROZ and SAL rows,
    // under the given operation.
    static kv::EntregaVendaFutura entrega(int codigo, int operacao, int arroz, int sal)
    {
        return kv::test::EntregaDaVendaFutura(codigo, operacao, arroz, sal);
    }
    // A new partial delivery on the screen, from the chooser's first sale.
    static void novaParcial(TFormVendFut *f)
    {
        // The script must be armed before the click because tbNovo opens the chooser modally. Its
        // handler runs inside that modal loop, picks RGDev's second option and accepts with mrOk,
        // so the screen starts from whichever row the chooser shows first.
        kv::ModalScript script;
        script.with<TFormLNFVF>([](TFormLNFVF &c) {
            c.RGDev->SetItemIndex(1);
            c.SetModalResult(mrOk);
        });
        f->tbNovo->Click();
    }
    // Only Exception is caught and turned into its message. A run without an error returns "(sem
    // erro)", so success and failure can both be compared as strings.
    static QString falha(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("(sem erro)");
    }
    // elseq holds the last number given out, not the next one: it reads "100" before any delivery
    // is stored and "101" once delivery 101 is saved. A refused or rolled-back save must leave it
    // unchanged.
    QString sequencia() const { return noBanco("select elseq from el where elempparcod = 10 and ellaycod = 41"); }
    // Counts only the rows a delivery writes: nf rows that point at a sale, their items, every nfe
    // row, every stock and batch movement, and each customer's estcli quantities in customer and
    // product order. With only sale 9001 present it reads "0 nf, 0 nfi, 1 nfe, 0 estmv, 0
    // estlotemv, estcli 7/4/7/4"; the single nfe row is the sale's own.
    QString escrito() const
    {
        return noBanco("select (select count(*) from nf where nfvendfutnfcod is not null) || ' nf, ' || (select "
                       "count(*) from nfi where nfinfcod in (select nfcod from nf where nfvendfutnfcod is not null)) "
                       "|| ' nfi, ' || (select count(*) from nfe) || ' nfe, ' || (select count(*) from estmv) || ' "
                       "estmv, ' || (select count(*) from estlotemv) || ' estlotemv, estcli ' || (select "
                       "string_agg(trim_scale(estcliest)::text, '/' order by estcliparcod, estcliprocod) from estcli)");
    }
};

// Each sale below differs from 9001 in one respect, so every code missing from an expected list is
// missing for that one reason.
TEST_F(VendaFutura, TheChooserListsSalesWithALiveNfeAndOnlyDeliveriesInModeL)
{
    venda(9001);                       // offered
    venda(9002);                       // no NF-e row
    tdb.exec("delete from nfe where nfenfcod = 9002");
    venda(9003);                       // fiscal sale, NF-e cancelled
    tdb.exec("update nfe set nfe_infcanc_nprot = '135' where nfenfcod = 9003");
    venda(9004, 261);                  // managerial sale: the NF-e protocol does not count
    tdb.exec("update nfe set nfe_infdeneg_nprot = '301' where nfenfcod = 9004");
    venda(9005, 268);                  // not a future-delivery operation
    venda(9006, 260, 50, "T");         // issued by the partner
    venda(9007, 260, 50, "P", "EX");   // cancelled
    venda(9008);                       // voided NF-e
    tdb.exec("update nfe set nfe_infinut_nprot = '102' where nfenfcod = 9008");
    // Only 9004 is tied to loading 5, which lets the loading case narrow the list to that sale.
    tdb.exec("update nf set nfcarcod = 5 where nfcod = 9004");
    // Delivery 9100 of sale 9001, on operation 265 and with no NF-e row. It is the only row mode
    // 'L' is expected to list, and it never appears among the sales of mode 'N'.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
             "nfvendfutnfcod) values (9100, 10, 50, 9100, '1', 'FT', 265, 'P', 9001)");

    // modo is the chooser's mode, propria restricts the list to own emissions, and carregamento,
    // when above 0, filters by that loading code. esperado holds the sorted codes expected back.
    struct Caso {
        char modo;
        bool propria;
        int carregamento;
        const char *esperado;
    } casos[] = {
        {'N', true, 0, "9001 9004"},
        {'N', false, 0, "9001 9004 9006"},
        {'N', true, 5, "9004"},
        {'L', true, 0, "9100"},
    };
    // The extra filter is left empty and the fourth argument only says whether a loading parameter
    // is bound. The query's placeholders therefore depend on carregamento, and the parameter list
    // below must follow it.
    for (const Caso &c : casos) {
        const QString sql = kv::SQLNotasVendaFutura(QLatin1Char(c.modo), c.propria, QString(), c.carregamento > 0,
                                                    kv::JuncaoNFeVendaFutura());
        // Company 10 is always the first parameter. The loading code is appended only when the
        // filter is on, so the number of values matches the placeholders the SQL was built with.
        QVariantList parametros{10};
        if (c.carregamento > 0)
            parametros << c.carregamento;
        // A std::set sorts the codes and collapses repeated rows, so the check ignores the query's
        // order and any row repeated by its joins.
        std::set<int> codigos;
        for (auto q = AbreConsulta(sql, parametros); !q->Eof(); q->Next())
            codigos.insert(q->FieldByName(QStringLiteral("nfcod"))->AsInteger());
        QStringList texto;
        for (int n : codigos)
            texto << QString::number(n);
        EXPECT_EQ(texto.join(QLatin1Char(' ')), QLatin1String(c.esperado)) << c.modo << c.propria << c.carregamento;
    }
}

// Two sales let the test see the ordering, the title-click search, and the rule that Enter closes
// the chooser only after Total or Partial is picked.
TEST_F(VendaFutura, TheChooserAsksTotalOrPartialAndChoosesOnlyARow)
{
    venda(9001);
    venda(9002);
    // A later registration time for 9002 makes it the first row, which shows that the list is
    // ordered newest first.
    tdb.exec("update nf set nfcadhorario = '2024-05-03 10:00' where nfcod = 9002");
    TFormLNFVF f;
    f.Modo = QLatin1Char('N');
    f.SoEmissaoPropria = true;
    f.JuncaoAdicional = kv::JuncaoNFeVendaFutura();
    kv::test::showActive(&f);
    EXPECT_EQ(f.windowTitle(), "Lançamento de Venda Futura");
    EXPECT_TRUE(f.RGDev->isVisible());
    // Newest first, with its items.
    EXPECT_EQ(f.QueryNF.RecordCount(), 2);
    EXPECT_EQ(f.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 9002);
    EXPECT_EQ(f.QueryNFItens.RecordCount(), 2);

    // No row starts with 77: the current row stays.
    {
        // Clicking the first column's title opens an input dialog, which the script fills with
        // "77". The "&OK" press then dismisses the "not found" message that follows, so the cursor
        // must not move.
        kv::ModalScript script;
        script.call([](QDialog &d) {
            static_cast<QInputDialog &>(d).setTextValue(QStringLiteral("77"));
            d.accept();
        });
        script.press(QStringLiteral("&OK"));
        f.DBGridNFTitleClick(f.DBGridNF->Columns(0));
        EXPECT_EQ(corpo(script.last()), "Nota não encontrada.");
        EXPECT_EQ(f.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 9002);
    }
    {
        // A code that exists moves the cursor to its row, here from 9002 back to 9001.
        kv::ModalScript script;
        script.call([](QDialog &d) {
            static_cast<QInputDialog &>(d).setTextValue(QStringLiteral("9001"));
            d.accept();
        });
        f.DBGridNFTitleClick(f.DBGridNF->Columns(0));
        EXPECT_EQ(f.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 9001);
    }

    // With no option chosen, Enter in the grid is refused with a message and ModalResult stays 0.
    // After choosing index 0, the same Enter closes the chooser with mrOk.
    f.RGDev->SetItemIndex(-1);
    f.DBGridNF->setFocus();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(corpo(script.last()), "Selecione Devolução Total/Parcial");
        EXPECT_EQ(f.ModalResult(), 0);
    }
    f.RGDev->SetItemIndex(0);
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(f.ModalResult(), mrOk);

    // Mode 'L' with a loading that holds nothing: Enter leaves it open, Esc
    // cancels.
    TFormLNFVF l;
    // In mode 'L' the title changes and no option is preselected. Loading 5 holds no delivery, so
    // the list opens empty, Enter does nothing and only Esc leaves, with mrCancel.
    l.Modo = QLatin1Char('L');
    l.EditCarCod->SetText(QStringLiteral("5"));
    kv::test::showActive(&l);
    EXPECT_EQ(l.windowTitle(), "Listando Notas de Venda Futura");
    EXPECT_EQ(l.RGDev->ItemIndex(), -1);
    EXPECT_TRUE(l.QueryNF.IsEmpty());
    l.DBGridNF->setFocus();
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(l.ModalResult(), 0);
    kv::test::key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(l.ModalResult(), mrCancel);
}

// The loading code of the chooser: digits only, Space for the search, a
// known code on exit fills the loading's date and driver and narrows the
// list, an unknown one opens the search; each row names its customer.
TEST_F(VendaFutura, TheChooserTakesALoadingCodeAndNamesEachCustomer)
{
    venda(9001);
    venda(9002);
    // Loading 5 has party 54 as its driver and carries only sale 9001, so a valid code should
    // narrow the list from two rows to one.
    tdb.exec("insert into car (carcod, carempparcod, carsta, carcadhorario, carmotparcod) values "
             "(5, 10, 'FT', '2024-05-02 08:00', 54); update nf set nfcarcod = 5 where nfcod = 9001");
    TFormLNFVF f;
    f.Modo = QLatin1Char('N');
    kv::test::showActive(&f);
    ASSERT_EQ(f.QueryNF.RecordCount(), 2);
    EXPECT_EQ(f.QueryNF.FieldByName(QStringLiteral("ParDes"))->AsString(),
              noBanco("select pardes from par where parcod = 50"));
    EXPECT_EQ(f.DBGridNF->Columns(3)->Title()->Caption(), "Descrição");

    // The loading code box takes the initial focus, which is why the typed keys below land in it.
    ASSERT_EQ(QApplication::focusWidget(), f.EditCarCod);
    QString busca;
    {
        // Typing "x5 " feeds the box three keys. The letter is refused, the digit is kept, and the
        // space opens the search dialog, whose class name the script records before rejecting it.
        kv::ModalScript script;
        script.call([&busca](QDialog &d) {
            busca = QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        kv::test::type(QStringLiteral("x5 "));
    }
    EXPECT_FALSE(busca.isEmpty());
    EXPECT_EQ(f.EditCarCod->Text(), "5");
    // Moving the focus to the grid is what triggers the box's exit check. processEvents delivers
    // the focus change before the driver, date and list are read.
    f.DBGridNF->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.EditMotorista->Text(), "LOJA BRASILIA");
    EXPECT_FALSE(f.EditCarData->Text().isEmpty());
    ASSERT_EQ(f.QueryNF.RecordCount(), 1);
    EXPECT_EQ(f.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 9001);

    // An unknown code is not taken: the search opens and, left without a
    // choice, the list stays closed.
    kv::test::showActive(&f);
    f.EditCarCod->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f.EditCarCod);
    // SetText alone does not run the exit check, so the driver name stays empty and the list stays
    // closed until the focus leaves the box.
    f.EditCarCod->SetText(QStringLiteral("77"));
    EXPECT_TRUE(f.EditMotorista->Text().isEmpty());
    EXPECT_FALSE(f.QueryNF.Active());
    busca.clear();
    {
        kv::ModalScript script;
        script.call([&busca](QDialog &d) {
            busca = QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        // Leaving the box with the unknown code opens the search instead of accepting it.
        // Rejected, the search leaves the driver empty and the list inactive.
        f.DBGridNF->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(busca.isEmpty());
    EXPECT_TRUE(f.EditMotorista->Text().isEmpty());
    EXPECT_FALSE(f.QueryNF.Active());
    // Cleared, the code lists every sale again.
    kv::test::showActive(&f);
    f.EditCarCod->setFocus();
    f.EditCarCod->SetText(QString());
    f.DBGridNF->setFocus();
    QCoreApplication::processEvents();
    // The ternary yields -1 when the query is closed, so a list that never reopened fails with a
    // value distinct from a wrong count.
    EXPECT_EQ(f.QueryNF.Active() ? f.QueryNF.RecordCount() : -1, 2);
}

TEST_F(VendaFutura, TheScreenIssuesADeliveryFindsItWithItsSaleAndSendsItToCancellation)
{
    // The TFormCancNF stub only counts how often it is opened, so the cancel button's effect can
    // be checked without the real cancellation screen.
    int aberturas = 0;
    kv::RegistraTela(QStringLiteral("TFormCancNF"),
                     kv::Tela{[&aberturas](const QVariant &) { ++aberturas; }, [] { return false; }});
    venda(9001);
    // The form is created on the heap and deleted at the end of the test by hand.
    auto *f = new TFormVendFut;
    kv::test::showActive(f);
    novaParcial(f);
    EXPECT_EQ(f->EditVendaNum->Text(), "9001");
    EXPECT_EQ(f->Mobs->Text(), " Nota de venda futura referente à nota: 9001 Serie:1 De:02/05/2024");
    ASSERT_EQ(f->QueryNFIDev.RecordCount(), 2);
    // A quantity above what remains does not stay in the row.
    f->QueryNFIDev.First();
    // Eight boxes exceed the seven of the sale, so Post throws and the row keeps none of it. The
    // next value, 3, is accepted.
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(8));
    EXPECT_THROW(f->QueryNFIDev.Post(), Exception);
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(3));
    f->QueryNFIDev.Post();
    // 42,86 is ARROZ's share of the sale: 100.00 × 3 / 7 = 42.857…, rounded to 42.86.
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 42,86");
    // The item takes the return CFOP configured for the sale's 5922, namely 5117.
    EXPECT_EQ(f->QueryNFIDev.FieldByName(QStringLiteral("nficfopcod"))->AsInteger(), 5117);
    // ARROZ has no batches; SAL shows its two.
    EXPECT_TRUE(f->GBLotes->isHidden());
    f->QueryNFIDev.Next();
    EXPECT_FALSE(f->GBLotes->isHidden());
    EXPECT_EQ(f->QueryNfiLoteDev.RecordCount(), 2);
    f->DBEditOPNFCod->SetText(QStringLiteral("265"));
    f->tbGravar->Click();
    // 49.4 is the 42.86 share plus ARROZ's 5.00 of freight, kept whole, plus 1.54 of ICMS ST. SAL
    // was left at zero and is not stored.
    EXPECT_EQ(noBanco("select nfnum || ' ' || trim_scale(nfvl) from nf where nfvendfutnfcod = 9001"), "101 49.4");
    EXPECT_EQ(f->EditNum->Text(), "101");

    // Found again: the sale box names the sale, not the delivery.
    f->EditVendaNum->SetText(QString());
    {
        kv::ModalScript script;
        // In this search the chooser lists only the stored delivery, one row.
        script.with<TFormLNFVF>([](TFormLNFVF &c) {
            EXPECT_EQ(c.QueryNF.RecordCount(), 1);
            c.SetModalResult(mrOk);
        });
        f->tbBuscar->Click();
    }
    EXPECT_EQ(f->EditNum->Text(), "101");
    EXPECT_EQ(f->EditVendaNum->Text(), "9001");
    // Only the ARROZ row was stored, so the found delivery has one item.
    EXPECT_EQ(f->QueryNFIDev.RecordCount(), 1);
    {
        kv::ModalScript script;
        // Answering "&Sim" to the confirmation hands the note to the registered cancellation
        // screen, which the counter shows was opened once.
        script.press(QStringLiteral("&Sim"));
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.last()), "Deseja realmente cancelar esta nota fiscal?");
    }
    EXPECT_EQ(aberturas, 1);
    delete f;
}

// The screen's guards around a delivery being typed: the toolbar follows the
// rights and the state, the items tab needs an operation, refused input
// brings the user to its field, Esc drops the delivery, and closing asks to
// save (a refused save keeps the screen open).
TEST_F(VendaFutura, TheScreenGuardsTheTypedDeliveryItsTabsAndItsExits)
{
    venda(9001);
    // The rights hook is installed only around construction, so whatever the form takes from it,
    // it takes then. It is cleared at once so that no later code sees it.
    kv::DireitosRotinaAtual = [] { return kv::DireitosRotina{"S", "S", "N"}; };
    auto *f = new TFormVendFut;
    kv::DireitosRotinaAtual = {};
    kv::test::showActive(f);
    EXPECT_TRUE(f->tbNovo->Enabled());
    EXPECT_FALSE(f->tbGravar->Enabled());
    novaParcial(f);
    ASSERT_TRUE(f->Inserindo());
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_TRUE(f->bbOpnf->Enabled());
    // While a delivery is being typed, every button that would leave or replace it is off, and
    // only save and the operation search stay on.
    for (TToolButton *b : {f->tbNovo, f->tbBuscar, f->tbExcluir, f->tbImprimir, f->tbSair})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    // Typed cell by cell, the sale's first four columns in the window colour.
    EXPECT_EQ(f->DBGridNFIDev->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_FALSE(f->DBGridNfiLotes->ReadOnly());
    EXPECT_EQ(f->DBGridNFIDev->Columns(3)->Color(), clWindow);
    EXPECT_NE(f->DBGridNFIDev->Columns(4)->Color(), clInfoBk);

    // Rows are neither added nor removed by hand.
    EXPECT_THROW(f->QueryNFIDev.Append(), EAbort);
    EXPECT_THROW(f->QueryNFIDev.Delete(), EAbort);
    f->QueryNfiLoteDev.SetFiltered(false);
    EXPECT_THROW(f->QueryNfiLoteDev.Delete(), EAbort);
    f->QueryNfiLoteDev.SetFiltered(true);
    EXPECT_EQ(f->QueryNFIDev.RecordCount(), 2);

    // Without an operation the items tab sends the user back.
    {
        // Switching to the items tab without an operation shows exactly one message and puts the
        // first page back.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->PageControl1->setCurrentIndex(1);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Informe a Operação para prosseguir.");
    }
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    // Saving without it focuses the operation field.
    {
        // A save with no operation stops at the operation check and leaves the focus in the
        // operation field.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "Informe a operação da nota fiscal de venda futura.");
    }
    EXPECT_EQ(QApplication::focusWidget(), f->DBEditOPNFCod);
    f->DBEditOPNFCod->SetText(QStringLiteral("265"));
    f->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    // A refused quantity leaves the cursor in its column.
    f->PageControl1->SetActivePageIndex(0);
    f->DBGridNFIDev->SetSelectedIndex(0);
    f->QueryNFIDev.First();
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(8));
    EXPECT_THROW(f->QueryNFIDev.Post(), Exception);
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    EXPECT_EQ(f->DBGridNFIDev->SelectedField()->FieldName(), "nfiqtde");
    f->QueryNFIDev.Cancel();

    // Esc asks; "Não" keeps the delivery, "Sim" drops it and leaves the screen open.
    for (const char *resposta : {"&Não", "&Sim"}) {
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta));
        quint16 tecla = VK_ESCAPE;
        f->OnKeyDown(f, tecla, {});
        EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(f->Inserindo());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->QueryNFIDev.Active());
    EXPECT_EQ(f->EditVendaNum->Text(), "");
    EXPECT_FALSE(f->tbGravar->Enabled());

    // Closing while typing: Cancel stays; Yes with a refused save stays with
    // what was typed; Yes with a good one saves and closes.
    novaParcial(f);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Cancelar"));
        EXPECT_THROW(f->Close(), EAbort);
        EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
    }
    {
        kv::ModalScript script;
        // "&Sim" starts a save, which fails on the operation check because the new delivery has
        // none. The "OK" dismisses that message, the close is aborted and nothing is stored.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("OK"));
        EXPECT_THROW(f->Close(), EAbort);
        EXPECT_EQ(corpo(script.last()), "Informe a operação da nota fiscal de venda futura.");
    }
    EXPECT_TRUE(f->Inserindo());
    EXPECT_EQ(noBanco("select count(*) from nf where nfvendfutnfcod = 9001"), "0");
    // With an operation and a quantity the same close saves as 101 and hides the form.
    f->DBEditOPNFCod->SetText(QStringLiteral("265"));
    f->QueryNFIDev.First();
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(3));
    f->QueryNFIDev.Post();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->Close();
    }
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(noBanco("select nfnum from nf where nfvendfutnfcod = 9001"), "101");
    // The saved delivery is read-only, whole rows selected, the sale's
    // columns in the information colour.
    EXPECT_EQ(f->DBGridNFIDev->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(f->DBGridNfiLotes->ReadOnly());
    EXPECT_EQ(f->DBGridNFIDev->Columns(0)->Color(), clInfoBk);
    delete f;
}

// The grids' calculated columns read the sale and what its other deliveries
// already took: after a delivery of 3 ARROZ and 1 SAL (batch 31), a new one
// shows what remains, row by row, and the value follows the typed quantity.
TEST_F(VendaFutura, TheGridsShowTheSaleRowsWhatRemainsAndTheDeliveredValue)
{
    venda(9001);
    // Gives each product the reference "R" plus its code, so the rows show R1 and R3.
    tdb.exec(QStringLiteral("update pro set proref = 'R' || procod"));
    kv::EntregaVendaFutura primeira = entrega(9001, 265, 3, 1);
    kv::PostaEntrega(primeira, QStringLiteral("ENTREGA FUTURA"));
    kv::GravaEntrega(primeira);

    auto *f = new TFormVendFut;
    kv::test::showActive(f);
    novaParcial(f);
    // Joins the display text of the chosen fields with "|", so each row is compared as one string.
    const auto linha = [](TQuery &q, std::initializer_list<const char *> campos) {
        QStringList l;
        for (const char *c : campos)
            l << q.FieldByName(QLatin1String(c))->DisplayText();
        return l.join(QLatin1Char('|'));
    };
    TQuery &itens = f->QueryNFIDev;
    const std::initializer_list<const char *> colunas = {"Des", "proref", "qtde", "qtde_restante", "nfiqtde", "preco"};
    itens.First();
    // Sold 7, remaining 4 (7 minus the 3 already delivered). The quantity is empty and the value
    // stays 0,00 until a quantity is typed.
    EXPECT_EQ(linha(itens, colunas), "ARROZ|R1|7|4||0,00");
    itens.Edit();
    itens.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(3));
    // Enter in the quantity column posts the row.
    f->PageControl1->SetActivePageIndex(1);
    f->DBGridNFIDev->SetSelectedIndex(5);
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->DBGridNFIDev);
    EXPECT_EQ(itens.State(), dsBrowse);
    EXPECT_EQ(linha(itens, colunas), "ARROZ|R1|7|4|3|42,86");
    itens.Next();
    // SAL: 4 sold, 3 left after the 1 already delivered.
    EXPECT_EQ(linha(itens, colunas), "SAL|R3|4|3||0,00");
    TQuery &lotes = f->QueryNfiLoteDev;
    QStringList vistos;
    for (lotes.First(); !lotes.Eof(); lotes.Next())
        vistos << linha(lotes, {"nfilotelotecod", "lotedes", "qtde", "qtde_restante"});
    // Batch 31 sold 3 with 2 left after the earlier box; batch 32 sold 1 with 1 left.
    EXPECT_EQ(vistos.join(QLatin1Char(' ')), "31|L31|3|2 32|L32|1|1");

    // A found delivery reads its own sale, not itself.
    {
        // "&Sim" to the Esc prompt drops the typed delivery, so MostraEntrega starts from an idle
        // screen.
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        quint16 tecla = VK_ESCAPE;
        f->OnKeyDown(f, tecla, {});
    }
    f->MostraEntrega(primeira.cabecalho.value(QStringLiteral("nfcod")).toInt());
    itens.First();
    // Sale and remaining still read 7 and 4 from the sale, while 3 and 42,86 are the stored
    // delivery's own quantity and value.
    EXPECT_EQ(linha(itens, colunas), "ARROZ|R1|7|4|3|42,86");
    delete f;
}

// A save refused inside its transaction has already dropped the rows left
// empty: the screen shows that delivery without a number (the rollback gave
// it back), and the next save stores it with the number the first drew.
TEST_F(VendaFutura, AfterARefusedSaveTheGridShowsTheDeliveryTheNextSaveStores)
{
    venda(9001);
    // The trigger makes every stock-movement insert raise, so the save fails inside its
    // transaction after the number has been drawn.
    tdb.exec(R"(create function tst_falha() returns trigger language plpgsql as $$
begin raise exception 'estoque bloqueado para teste'; end $$;
create trigger tst_falha before insert on estmv for each row execute function tst_falha();)");
    auto *f = new TFormVendFut;
    kv::test::showActive(f);
    novaParcial(f);
    ASSERT_EQ(f->QueryNFIDev.RecordCount(), 2);
    f->QueryNFIDev.First();
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(3));
    f->QueryNFIDev.Post();
    f->DBEditOPNFCod->SetText(QStringLiteral("265"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        EXPECT_TRUE(corpo(script.last()).contains("estoque bloqueado para teste"));
    }
    // The failed save leaves the screen inserting, with no number shown. The sequence is still 100
    // because the rollback returned the drawn number.
    EXPECT_TRUE(f->Inserindo());
    EXPECT_EQ(f->EditNum->Text(), "");
    EXPECT_EQ(sequencia(), "100");
    // The zero-quantity SAL row was already removed before the failure, so one ARROZ row remains
    // with the same 42,86 total.
    ASSERT_EQ(f->QueryNFIDev.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFIDev.FieldByName(QStringLiteral("nfiprocod"))->AsInteger(), 1);
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 42,86");
    EXPECT_EQ(noBanco("select count(*) from nf where nfvendfutnfcod = 9001"), "0");

    // With the trigger gone, the same typed delivery is stored as 101 with one item, and the
    // sequence moves to 101.
    tdb.exec("drop trigger tst_falha on estmv");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select nfnum || ' ' || (select count(*) from nfi where nfinfcod = nfcod) from nf where "
                      "nfvendfutnfcod = 9001"),
              "101 1");
    EXPECT_EQ(sequencia(), "101");
    EXPECT_FALSE(f->Inserindo());
    delete f;
}

// Proporcional gives value × qtde / total, rounded to the cent with halves going to the even cent.
// For example, 0.25 × 1 / 2 = 0.125 becomes 0.12, and 18 × 3 / 7 = 7.714… becomes 7.71.
TEST(ProporcionalEntrega, SharesRoundHalvesToTheEvenCent)
{
    struct Caso {
        const char *valor, *qtde, *total, *esperado;
    } casos[] = {
        {"100.00", "3", "7", "42.86"},
        {"0.25", "1", "2", "0.12"},  // half a cent down to the even cent
        {"0.27", "1", "2", "0.14"},  // half a cent up to the even cent
        {"100.00", "7", "7", "100.00"},
        {"18.00", "3", "7", "7.71"},
        {"5.00", "0", "7", "0.00"},
    };
    // The case's inputs are printed with a failure so a wrong share names its inputs.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::Proporcional(Decimal::fromString(QString::fromLatin1(c.valor)),
                                        Decimal::fromString(QString::fromLatin1(c.qtde)),
                                        Decimal::fromString(QString::fromLatin1(c.total)))
                      .toString(2),
                  QLatin1String(c.esperado))
            << c.valor << " " << c.qtde << "/" << c.total;
}

TEST_F(VendaFutura, APartialDeliveryCarriesItsShareAndMovesStockOnce)
{
    venda(9001);
    // Three boxes of ARROZ and two of SAL; the helper takes SAL's units from batch 31.
    kv::EntregaVendaFutura e = entrega(9001, 265, 3, 2);
    kv::PostaEntrega(e, QStringLiteral("ENTREGA FUTURA"));
    kv::GravaEntrega(e);

    const QString nota = QString::number(e.cabecalho.value(QStringLiteral("nfcod")).toInt());
    // nfvlpro 62.86 = 42.86 (3 of 7 of ARROZ) + 20 (2 of 4 boxes of SAL). nfvl 69.4 adds ARROZ's
    // 5.00 of freight and 1.54 of ST. The header's own freight stays 0.
    EXPECT_EQ(noBanco("select nfnum || '/' || nfserie || ' ' || nfsta || ' ' || nfmodelo || ' ' || nfespecie || ' ' || "
                      "nfvendfutnfcod || ' ' || nfvendfutnum || ' ' || nftipoemissao || ' ' || trim_scale(nfvl) || ' ' "
                      "|| trim_scale(nfvlpro) || ' ' || trim_scale(nfvlicmsst) || ' ' || trim_scale(nfvlfrete) from "
                      "nf where nfcod = "
                      + nota),
              "101/1 FT 55 NF 9001 9001 P 69.4 62.86 1.54 0");
    EXPECT_EQ(noBanco("select nfobs from nf where nfcod = " + nota),
              " Nota de venda futura referente à nota: 9001 Serie:1 De:02/05/2024");
    // ARROZ: 3 of 7; the freight stays whole on the item; SAL had no CST.
    EXPECT_EQ(noBanco("select string_agg(nfiseq || ':' || nfiprocod || ' ' || trim_scale(nfiqtde) || ' ' || "
                      "trim_scale(nfivl) || ' ' || trim_scale(nfivlicms) || ' ' || trim_scale(nfibcicmsst) || ' ' || "
                      "trim_scale(nfivlicmsst) || ' ' || trim_scale(nfivlfrete) || ' ' || nficfopcod || ' ' || "
                      "nficstcod || ' ' || nficstpiscofinscod || ' ' || coalesce(nficstipicod, '-') || ' ' || "
                      "trim_scale(nfipqtde), ' | ' order by nfiseq) from nfi where nfinfcod = "
                      + nota),
              "1:1 3 42.86 7.71 51.43 1.54 5 5117 000 49 99 36 | 2:3 2 20 3.6 0 0 0 5117 102 49 - 12");
    // Only batch 31 is written for SAL's two boxes.
    EXPECT_EQ(noBanco("select string_agg(nfilotelotecod || ':' || trim_scale(nfiloteqtde), ' ') from nfilote where "
                      "nfilotenfcod = "
                      + nota),
              "31:2");
    // The delivery gets its own NF-e row, with the same number and series and no cancellation
    // protocol.
    EXPECT_EQ(noBanco("select nfenfnum || '/' || nfenfserie || ' ' || coalesce(nfe_infcanc_nprot, '-') from nfe where "
                      "nfenfcod = "
                      + nota),
              "101/1 -");
    // Two nfe rows (the sale's and the delivery's) and one movement per item. Customer 50's
    // balance falls from 7/4 to 4/2, which is 7 − 3 ARROZ and 4 − 2 SAL; the other customer keeps
    // 7/4.
    EXPECT_EQ(escrito(), "1 nf, 2 nfi, 2 nfe, 2 estmv, 1 estlotemv, estcli 4/2/7/4");
    QString relatorio, parametros;
    // The hook captures the report name and its parameter string instead of running the report.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        relatorio = r;
        parametros = p;
    };
    kv::ImprimeEntregaVendaFutura(nota.toInt());
    EXPECT_EQ(relatorio, "th_mapa_sep_nf");
    EXPECT_TRUE(parametros.contains(QStringLiteral("P_NFCOD=") + nota)) << parametros.toStdString();
    // ARROZ falls from 1200 to 1164, the 36 units of three boxes of 12, which shows the stock
    // moved once.
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || trim_scale(estqtde), ' ' order by estprocod) from est "
                      "where estempparcod = 10"),
              "1:1164 2:1000 3:588");
    EXPECT_EQ(noBanco("select string_agg(estlotelotecod || ':' || trim_scale(estloteqtde), ' ' order by "
                      "estlotelotecod) from estlote"),
              "31:88 32:100");
}

TEST_F(VendaFutura, ASecondTotalDeliveryTakesWhatRemainsAndAFullyDeliveredSaleHasNothingLeft)
{
    venda(9001);
    kv::EntregaVendaFutura primeira = entrega(9001, 265, 3, 2);
    kv::PostaEntrega(primeira, QStringLiteral("ENTREGA FUTURA"));
    kv::GravaEntrega(primeira);

    kv::EntregaVendaFutura resto;
    // With true the delivery is built with every remaining quantity: ARROZ 7 − 3 = 4 and SAL 4 − 2
    // = 2.
    kv::MontaEntrega(resto, 9001, true);
    ASSERT_EQ(resto.itens.size(), 2u);
    EXPECT_EQ(resto.itens[0].value(QStringLiteral("nfiqtde")).value<Decimal>(), Decimal(4));
    EXPECT_EQ(resto.itens[1].value(QStringLiteral("nfiqtde")).value<Decimal>(), Decimal(2));
    // Batch 31 had 3 boxes and gave 2, so 1 is left; batch 32 still has its 1.
    EXPECT_EQ(resto.lotes[0].value(QStringLiteral("nfiloteqtde")).value<Decimal>(), Decimal(1));
    EXPECT_EQ(resto.lotes[1].value(QStringLiteral("nfiloteqtde")).value<Decimal>(), Decimal(1));
    kv::DefineOperacaoEntrega(resto, 265);
    kv::PostaEntrega(resto, QStringLiteral("ENTREGA FUTURA"));
    kv::GravaEntrega(resto);
    // The two shares add up to the sale: 42.86 + 57.14.
    EXPECT_EQ(noBanco("select trim_scale(sum(nfivl)) from nfi join nf on nfcod = nfinfcod where nfvendfutnfcod = 9001 "
                      "and nfiprocod = 1"),
              "100");

    // After the second total delivery nothing is left, so posting fails on quantity before any
    // number is drawn.
    kv::EntregaVendaFutura nada;
    kv::MontaEntrega(nada, 9001, true);
    kv::DefineOperacaoEntrega(nada, 265);
    const QString antes = sequencia();
    EXPECT_EQ(falha([&] { kv::PostaEntrega(nada, QString()); }), "Informe a qtde do(s) produto(s).");
    EXPECT_EQ(sequencia(), antes);
}

TEST_F(VendaFutura, PostingChecksComeInOrderBeforeAnyNumberIsDrawn)
{
    venda(9001);
    // 9002 is sold on operation 261, which the case using operation 265 needs.
    venda(9002, 261);
    // Each case breaks one rule. Its message shows which check runs first when several could
    // apply: a missing operation wins over quantities, and quantities over the batch sum.
    struct Caso {
        int venda, operacao, arroz, sal, lote31;
        const char *mensagem;
    } casos[] = {
        {9001, 0, 3, 0, 0, "Informe a operação da nota fiscal de venda futura."},
        {9001, 265, 0, 0, 0, "Informe a qtde do(s) produto(s)."},
        {9002, 265, 3, 0, 0, "Esta operação não é compatível com a venda futura parcial."},
        {9001, 265, 0, 2, 1,
         " A quantitdade devolvida do produto está inferior às somas das quantidades devolvidas nos lotes. \n Produto "
         ": 3\n Quantidade devolvida calculada nos lotes  : 1\n Quantidade devolvida no item : 2"},
        {9001, 267, 3, 0, 0,
         "Não foi encontrado um layout para esta operação 267 - ENTREGA SEM LAYOUT que esteja associado à "
         "empresa.\nContate o suporte técnico."},
    };
    for (const Caso &c : casos) {
        kv::EntregaVendaFutura e;
        kv::MontaEntrega(e, c.venda, false);
        kv::DefineOperacaoEntrega(e, c.operacao);
        if (c.arroz)
            kv::DefineQuantidadeItem(e, 0, c.arroz);
        if (c.sal)
            kv::DefineQuantidadeItem(e, 1, c.sal);
        // Batch 31's quantity is always set, even to 0. Only the case with 2 SAL against 1 in the
        // batch makes the batch sum disagree with its item.
        kv::DefineQuantidadeLote(e, 0, c.lote31);
        EXPECT_EQ(falha([&] { kv::PostaEntrega(e, QStringLiteral("ENTREGA SEM LAYOUT")); }),
                  QString::fromUtf8(c.mensagem));
        // Every refusal comes before the number is drawn, so the sequence stays at 100 in each
        // case.
        EXPECT_EQ(sequencia(), "100") << c.mensagem;
    }
    // A managerial sale delivered under a managerial operation passes; the
    // number is left to the save.
    kv::EntregaVendaFutura g = entrega(9002, 266, 3, 0);
    kv::PostaEntrega(g, QString());
    EXPECT_EQ(sequencia(), "100");
    EXPECT_EQ(escrito(), "0 nf, 0 nfi, 2 nfe, 0 estmv, 0 estlotemv, estcli 7/4/7/4");
}

TEST_F(VendaFutura, TypedQuantitiesAreCheckedAgainstWhatRemains)
{
    venda(9001);
    kv::EntregaVendaFutura e;
    kv::MontaEntrega(e, 9001, false);
    kv::DefineOperacaoEntrega(e, 265);
    // Eight exceeds the seven boxes remaining; a negative quantity is refused with its own
    // message.
    EXPECT_EQ(falha([&] { kv::DefineQuantidadeItem(e, 0, 8); }),
              "Não se pode entregar mais do que a quantidade restante a ser vendida.");
    EXPECT_EQ(falha([&] { kv::DefineQuantidadeItem(e, 0, -1); }),
              "A Quantidade entregar pendente não pode ser maior que a quantidade vendida.");
    // The second batch row had one box in the sale, so two are refused.
    EXPECT_EQ(falha([&] { kv::DefineQuantidadeLote(e, 1, 2); }),
              "Não se pode devolver mais do que a quantidade restante.");
    EXPECT_EQ(falha([&] { kv::DefineQuantidadeItem(e, 0, 7); }), "(sem erro)");
}

TEST_F(VendaFutura, BuildingFromACouponSaleOrOneWithoutReturnCfop)
{
    // Operation 262 makes the sale a coupon, and series 0123 is shown as PDV 123.
    venda(9001, 262);
    tdb.exec("update nf set nfserie = '0123' where nfcod = 9001");
    kv::EntregaVendaFutura cupom;
    kv::MontaEntrega(cupom, 9001, false);
    // The coupon's customer is the company itself.
    EXPECT_EQ(cupom.cabecalho.value(QStringLiteral("nfparcod")).toInt(), 10);
    EXPECT_EQ(cupom.observacao, " Nota de venda futura referente ao Cupom Fiscal: 9001 PDV:123 De:02/05/2024");

    venda(9002, 260, 50, "P", "FT", 5923);
    kv::EntregaVendaFutura semCfop;
    kv::ModalScript script;
    // The CFOP message is dismissed with OK and building aborts. Items built before the failing
    // one stay, so the first item is present but has no CFOP.
    script.press(QStringLiteral("&OK"));
    EXPECT_THROW(kv::MontaEntrega(semCfop, 9002, true), EAbort);
    EXPECT_TRUE(script.last().text.contains("CFOP de devolução não configurado. Verificar:"));
    // The building stopped at the first item.
    EXPECT_EQ(semCfop.itens.size(), 1u);
    EXPECT_FALSE(semCfop.itens[0].contains(QStringLiteral("nficfopcod")));
}

TEST_F(VendaFutura, AFederalDistrictCustomerGetsNoStAndItsShareAsOtherExpenses)
{
    venda(9001, 260, 54);
    tdb.exec("update estcli set estcliest = 7 where estcliparcod = 54");
    kv::EntregaVendaFutura e = entrega(9001, 265, 3, 0);
    kv::PostaEntrega(e, QString());
    kv::GravaEntrega(e);
    // For this customer the ST rate, base and value are zero, and the 1.54 of ST becomes other
    // expenses. The note's total stays 49.4, the same as for an ordinary three-box delivery.
    EXPECT_EQ(noBanco("select trim_scale(nfialiqicmsst) || ' ' || trim_scale(nfibcicmsst) || ' ' || "
                      "trim_scale(nfivlicmsst) || ' ' || trim_scale(nfivloutrasdesp) from nfi join nf on nfcod = "
                      "nfinfcod where nfvendfutnfcod = 9001"),
              "0 0 0 1.54");
    EXPECT_EQ(noBanco("select trim_scale(nfvl) || ' ' || trim_scale(nfvlicmsst) || ' ' || trim_scale(nfvloutrasdesp) "
                      "from nf where nfvendfutnfcod = 9001"),
              "49.4 0 1.54");
}

TEST_F(VendaFutura, AFailingMovementRollsAllBackTheNumberIncludedAndTheNextSaveDrawsItAgain)
{
    venda(9001);
    // Only batch movements fail, so the delivery has to carry SAL from a batch (two boxes) for the
    // save to reach the trigger.
    tdb.exec(R"(create function tst_falha() returns trigger language plpgsql as $$
begin raise exception 'lote bloqueado para teste'; end $$;
create trigger tst_falha before insert on estlotemv for each row execute function tst_falha();)");
    kv::EntregaVendaFutura e = entrega(9001, 265, 3, 2);
    kv::PostaEntrega(e, QString());
    EXPECT_TRUE(falha([&] { kv::GravaEntrega(e); }).contains("lote bloqueado para teste"));
    // Everything rolled back: no rows, the sequence at 100, the header's number back to 0, no
    // batch rows beyond the sale's, and ARROZ's stock at 1200.
    EXPECT_EQ(escrito(), "0 nf, 0 nfi, 1 nfe, 0 estmv, 0 estlotemv, estcli 7/4/7/4");
    EXPECT_EQ(sequencia(), "100");
    EXPECT_EQ(e.cabecalho.value(QStringLiteral("nfnum")).toInt(), 0);
    EXPECT_EQ(noBanco("select count(*) from nfilote where nfilotenfcod <> 9001"), "0");
    EXPECT_EQ(noBanco("select trim_scale(estqtde) from est where estprocod = 1 and estempparcod = 10"), "1200");

    tdb.exec("drop trigger tst_falha on estlotemv");
    // The same delivery object saves once the trigger is dropped, drawing 101 again.
    kv::GravaEntrega(e);
    EXPECT_EQ(noBanco("select nfnum from nf where nfvendfutnfcod = 9001"), "101");
    EXPECT_EQ(sequencia(), "101");
    EXPECT_EQ(escrito(), "1 nf, 2 nfi, 2 nfe, 2 estmv, 1 estlotemv, estcli 4/2/7/4");
    // Once stored it is never stored again.
    EXPECT_EQ(falha([&] { kv::GravaEntrega(e); }), "Esta entrega já foi gravada.");
    EXPECT_EQ(escrito(), "1 nf, 2 nfi, 2 nfe, 2 estmv, 1 estlotemv, estcli 4/2/7/4");
}

TEST_F(VendaFutura, TwoWorkstationsDeliveringTheLastUnitsSaveOnlyOne)
{
    venda(9001);
    // Both read 7 boxes of ARROZ left; this one prepares its delivery of all 7.
    kv::EntregaVendaFutura e = entrega(9001, 265, 7, 0);
    kv::PostaEntrega(e, QString());
    // The other workstation is saving its delivery of the same 7 boxes: it
    // holds the sale and has written its rows, not committed yet.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    // FOR UPDATE on the sale row makes this connection hold the sale. A save from the test's own
    // connection has to wait for it.
    outra.Execute(QStringLiteral("select nfcod from nf where nfcod = 9001 for update"));
    outra.Execute(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                 "nfvendfutnfcod) values (9200, 10, 50, 900, '1', 'FT', 265, 9001);"
                                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (9200, 1, 101, 7)"));
    bool esperou = false;
    // The thread commits only once exactly one connection is waiting. This ensures the save
    // started and blocked before the other's rows became visible.
    std::thread confirma([&] {
        kv::test::EsperaConexoesEsperando(tdb, 1);
        esperou = kv::test::ConexoesEsperando(tdb) == 1;
        outra.Commit();
    });
    // After the commit the save sees the other's 7 boxes already delivered and is refused with the
    // remaining-quantity message.
    const QString erro = falha([&] { kv::GravaEntrega(e); });
    confirma.join();
    EXPECT_TRUE(esperou);
    EXPECT_EQ(erro, "Não se pode entregar mais do que a quantidade restante a ser vendida.");
    // Only the other's delivery stands; this one wrote nothing.
    EXPECT_EQ(noBanco("select string_agg(nfcod::text, ' ') from nf where nfvendfutnfcod = 9001"), "9200");
    // The other workstation's rows were inserted by hand without movements, so zero movements and
    // customer stock still at 7 mean this save wrote nothing.
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
    EXPECT_EQ(noBanco("select trim_scale(estcliest) from estcli where estcliparcod = 50 and estcliprocod = 1"), "7");
}

// The delivery's save holds its series from its number to its end: another
// workstation numbering meanwhile waits, and when the save fails it takes
// the number the save gave back; the delivery then takes the next one.
TEST_F(VendaFutura, AnotherWorkstationNumberingWaitsForTheSaveAndTakesTheNumberAFailureGivesBack)
{
    venda(9001);
    kv::EntregaVendaFutura e = entrega(9001, 265, 3, 0);
    kv::PostaEntrega(e, QString());
    QString erro;
    // The helper makes the save fail on a stock movement while another workstation numbers on
    // operation 265, and returns that other's number. 101 means the other waited and then took the
    // number the rollback gave back.
    const int outro = kv::test::NumeroDeOutraDuranteGravacaoQueFalha(
        tdb, 265, QStringLiteral("estmv"), [&] { erro = falha([&] { kv::GravaEntrega(e); }); });
    EXPECT_TRUE(erro.contains(QStringLiteral("gravação interrompida para teste"))) << erro.toStdString();
    EXPECT_EQ(outro, 101);
    EXPECT_EQ(sequencia(), "101");
    EXPECT_EQ(escrito(), "0 nf, 0 nfi, 1 nfe, 0 estmv, 0 estlotemv, estcli 7/4/7/4");

    kv::GravaEntrega(e);
    // The retried save draws 102 and writes it to the note, its items and its NF-e row alike.
    EXPECT_EQ(noBanco("select nfnum || ' ' || (select string_agg(distinct nfinfnum::text, ' ') from nfi where nfinfcod "
                      "= nfcod) || ' ' || (select nfenfnum from nfe where nfenfcod = nfcod) from nf where "
                      "nfvendfutnfcod = 9001"),
              "102 102 102");
    EXPECT_EQ(sequencia(), "102");
}

TEST_F(VendaFutura, CancellingTellsACancelledDeliveryAndOpensTheCancellationScreenOtherwise)
{
    int aberturas = 0;
    kv::RegistraTela(QStringLiteral("TFormCancNF"),
                 kv::Tela{[&aberturas](const QVariant &) { ++aberturas; }, [] { return false; }});
    venda(9001);
    kv::EntregaVendaFutura e = entrega(9001, 265, 3, 0);
    kv::PostaEntrega(e, QString());
    kv::GravaEntrega(e);
    const int nota = e.cabecalho.value(QStringLiteral("nfcod")).toInt();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        // "&Sim" confirms and opens the cancellation screen once. "&Não" below opens nothing.
        kv::CancelaEntregaVendaFutura(nota);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Deseja realmente cancelar esta nota fiscal?");
        EXPECT_EQ(aberturas, 1);
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        kv::CancelaEntregaVendaFutura(nota);
        EXPECT_EQ(aberturas, 1);
    }
    // Once the note is marked EX, the button only reports it as cancelled. No confirmation is
    // shown and the screen is not opened.
    tdb.exec(QStringLiteral("update nf set nfsta = 'EX' where nfcod = %1").arg(nota));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    kv::CancelaEntregaVendaFutura(nota);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Esta nota fical já está cancelada");
    EXPECT_EQ(aberturas, 1);
}

// The two header boxes are labelled: a new delivery shows its sale's number,
// customer, value, operation type and status and the launch time it will be
// stored with; a delivery found again shows the launch time it was stored
// with, its sale still in the sale box.
TEST_F(VendaFutura, TheHeaderShowsTheSaleAndTheDeliveryLaunchTime)
{
    venda(9001);
    auto *f = new TFormVendFut;
    kv::test::showActive(f);
    QStringList rotulos;
    // Captions from both group boxes are collected together, so each expected label only has to
    // exist in one of them.
    for (const TLabel *l : f->GBVenda->findChildren<TLabel *>())
        rotulos << l->Caption();
    for (const TLabel *l : f->GBDev->findChildren<TLabel *>())
        rotulos << l->Caption();
    for (const char *r : {"Número", "Série", "Cliente", "Valor", "Tipo Operação", "Status", "Data Lançamento",
                          "Operação da Nota Fiscal"})
        EXPECT_TRUE(rotulos.contains(QString::fromUtf8(r))) << r;

    novaParcial(f);
    // Reads the seven sale boxes as one "|"-joined string, to be compared before the save and
    // after the search.
    const auto caixaVenda = [f] {
        return QStringList{f->EditVendaNum->Text(), f->EditVendaSerie->Text(), f->EditVendaParcod->Text(),
                           f->EditVendaCliente->Text(), f->EditVendaVl->Text(), f->EditVendaTipo->Text(),
                           f->EditVendaSta->Text()}
            .join(u'|');
    };
    EXPECT_EQ(caixaVenda(), "9001|1|50|" + noBanco("select pardes from par where parcod = 50") + "|140,00|VE|GC");
    // A new delivery's launch time is the current time. Only the date part is compared, against
    // the server's date.
    const QString lancamento = f->EditCadHorario->Text();
    EXPECT_TRUE(QDateTime::fromString(lancamento, QStringLiteral("dd/MM/yyyy HH:mm:ss")).isValid()) << lancamento.toStdString();
    EXPECT_EQ(lancamento.left(10), noBanco("select to_char(now(), 'DD/MM/YYYY')"));

    f->QueryNFIDev.First();
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(Decimal(3));
    f->QueryNFIDev.Post();
    f->DBEditOPNFCod->SetText(QStringLiteral("265"));
    f->tbGravar->Click();
    // Backdating the stored time makes the found value differ from now, so the box below can only
    // show the stored value.
    tdb.exec("update nf set nfcadhorario = '2024-06-03 14:25:07' where nfvendfutnfcod = 9001");

    // The time box is emptied so that the search has to fill it again.
    f->EditCadHorario->SetText(QString());
    {
        kv::ModalScript script;
        script.with<TFormLNFVF>([](TFormLNFVF &c) { c.SetModalResult(mrOk); });
        f->tbBuscar->Click();
    }
    EXPECT_EQ(f->EditNum->Text(), "101");
    EXPECT_EQ(f->EditCadHorario->Text(), "03/06/2024 14:25:07");
    EXPECT_EQ(caixaVenda(), "9001|1|50|" + noBanco("select pardes from par where parcod = 50") + "|140,00|VE|GC");
    delete f;
}

} // namespace
