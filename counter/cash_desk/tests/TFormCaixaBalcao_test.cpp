// The counter cash desk's window, headless: the rights on the code columns,
// the invoicing leading to the settlement tab filtered on the customer, the
// settlement tab holding the cashier while settlement is mandatory and the
// fiscal document following the settlement then, closing over a loading
// with open instalments, and the settlement report's call.

#include "counter/cash_desk/TFormCaixaBalcao.h"

#include "core/GanchosReceber.h"
#include "core/TFormL.h"
#include "platform/db/Exceptions.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include "platform/db/TField.h"

#include <QInputDialog>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// Fixture for the counter cash desk window. The constructor adds open cash register 1 of company
// 10 and links employee 101 to it. The destructor frees the global form and clears the settlement
// hook, which tests replace with lambdas capturing their locals by reference.
struct TelaCaixaBalcao : ::testing::Test, kv::test::BancoCaixaBalcao {
    TelaCaixaBalcao()
    {
        tdb.exec("insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA UM', 10, 'A');"
                 "insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1)");
    }
    ~TelaCaixaBalcao()
    {
        delete FormCaixaBalcao;
        kv::EfetivarComBaixaHook = {};
    }
    // Creates the form into the global pointer freed by the destructor, then shows and activates
    // it so its lists and edit boxes are filled before the test reads them.
    TFormCaixaBalcao *abre()
    {
        FormCaixaBalcao = new TFormCaixaBalcao();
        kv::test::showActive(FormCaixaBalcao);
        return FormCaixaBalcao;
    }
    // Looks up a grid column by bound field name. It returns nullptr when none matches, so callers
    // assert before use.
    static TColumn *coluna(TDBGrid *g, const char *campo)
    {
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->FieldName() == QLatin1String(campo))
                return g->Columns(i);
        return nullptr;
    }
};

// Only the plan right is granted, so plpgcod must be the one editable column, in window colour.
// The other code columns are read-only and shaded in the info colour.
TEST_F(TelaCaixaBalcao, OnlyTheCodeColumnsTheUserHasTheRightForAreEditable)
{
    direito("ALTERAR_PLPG_CAIXA_BALCAO");
    TFormCaixaBalcao *f = abre();
    const struct {
        const char *campo;
        bool editavel;
    } casos[] = {{"pvcliparcod", false}, {"tccod", false}, {"plpgcod", true}, {"opnfcod", false}, {"cliente", false}};
    for (const auto &k : casos) {
        TColumn *c = coluna(f->DBGridB, k.campo);
        ASSERT_TRUE(c) << k.campo;
        EXPECT_EQ(c->ReadOnly(), !k.editavel) << k.campo;
        // The cliente column is checked only for read-only; its colour is not compared.
        if (QByteArray(k.campo) != "cliente")
            EXPECT_EQ(c->Color(), k.editavel ? clWindow : clInfoBk) << k.campo;
    }
    // The register shown comes from the fixture's link from employee 101 to register 1, and its
    // code box cannot be typed into.
    EXPECT_EQ(f->EditCxCod->Text() + u' ' + f->EditCxDes->Text(), "1 CAIXA UM");
    EXPECT_TRUE(f->EditCxCod->isReadOnly());
}

TEST_F(TelaCaixaBalcao, WithSettlementMandatoryTheFiscalDocumentFollowsTheSettlement)
{
    // Makes settlement mandatory for company 10. This is what sends the invoicing to the
    // settlement tab and holds the cashier there.
    tdb.exec("update conf set confusadesdobramentocxbalcao = 'S' where confempparcod = 10");
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    std::vector<int> carregamentos;
    // The real settlement: the message tells what it wrote.
    kv::EfetivarComBaixaHook = [&](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        carregamentos.push_back(carregamento);
        TServicoEfetivacaoComContas(static_cast<TTipoEfetivacao>(tipo)).EfetivarComBaixa(caixa, carregamento, parcelas);
    };
    TFormCaixaBalcao *f = abre();
    {
        // Sim confirms the question the double-click raises. The scope ends the script before the
        // tab checks.
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->DBGridBDblClick(nullptr);
    }
    // The settlement tab, on the order's customer, with its instalments;
    // nothing started yet.
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabDesdobramento);
    EXPECT_EQ(f->EditDev->Text() + u' ' + f->EditDevDes->Text(), "50 AZUL");
    EXPECT_EQ(f->Efetivacao->QueryCPRPG.RecordCount(), 2);
    // partidas, from the base fixture, is still empty: no external program has been started before
    // the settlement.
    EXPECT_TRUE(partidas.empty());
    {
        // Switching to the invoicing tab with a settlement pending must show a message and return
        // to the settlement tab. OK dismisses that message.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->PageControl1->SetActivePage(f->TabFaturamento);
        f->PageControl1Change(nullptr);
        // section(u'\n', 1) drops the first line of the shown text and keeps everything from the
        // second line on.
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Realize o desdobramento atual.");
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TabDesdobramento);
    }
    // All instalments are marked so the save settles both of them.
    f->Efetivacao->MarcaTodas();
    // The invoice the instalments are of, and their total, as stored.
    const QString nota = tdb.scalar("select string_agg(distinct nfnum || '-' || trim(nfserie), ', ') from nf join nfi "
                                    "on nfinfcod = nfcod where nfippcod = 700");
    const QString total = f->Efetivacao->Total.format(u"#,##0.00");
    {
        kv::ModalScript script;
        // Sim confirms the save and OK dismisses the result. shown().at(1), the second dialog, is
        // the success message.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        // It says what it saved.
        EXPECT_EQ(script.shown().at(1).text.section(u'\n', 1),
                  QStringLiteral("Efetivação gravada com sucesso: 2 parcela(s), total %1, no caixa 1.\nNota(s) "
                                 "Fiscal(is): %2.")
                      .arg(total, nota));
    }
    // The hook ran once, with loading 0 because no loading code was entered.
    EXPECT_EQ(carregamentos, std::vector<int>{0});
    // After the settlement, the fiscal-document program is started exactly once with these
    // arguments in this order.
    const QStringList nfe{kv::CaminhoPrograma(QStringLiteral("kelvora-nfe")), "srv01", "5432", "operador", "s3nha",
                          "kelvora_db", "10", "101", "ana"};
    EXPECT_EQ(partidas, std::vector<QStringList>{nfe});
}

TEST_F(TelaCaixaBalcao, InsertOnAMarkedInstalmentAddsItsDocumentAndTitlesSearch)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    // Invoicing order 700 beforehand creates the instalments that the selection below loads for
    // customer 50.
    kv::CaixaBalcao::RealizaFaturamento(10, 700);
    TFormCaixaBalcao *f = abre();
    f->PageControl1->SetActivePage(f->TabDesdobramento);
    f->EditDev->SetText(QStringLiteral("50"));
    f->tbSelecionarClick(nullptr);
    ASSERT_EQ(f->Efetivacao->QueryCPRPG.RecordCount(), 2);
    // The last instalment is double-clicked before Insert is pressed on it.
    f->Efetivacao->QueryCPRPG.Last();
    f->DBGridCPRPGDblClick(nullptr);
    quint16 tecla = VK_INSERT;
    // Insert is consumed by zeroing the key. It adds one document carrying the instalment's
    // collection type 2, and panel 4 then reads 0,00.
    f->DBGridCPRPGKeyDown(nullptr, tecla, 0);
    EXPECT_EQ(tecla, 0);
    ASSERT_EQ(f->Efetivacao->QueryDoc.RecordCount(), 1);
    EXPECT_EQ(f->Efetivacao->QueryDoc.FieldByName(QStringLiteral("doctccod"))->AsInteger(), 2);
    EXPECT_EQ(f->StatusBar4->Panels(4)->Text(), "0,00");

    // A title searches its column from the start of the text.
    TColumn *parcela = coluna(f->DBGridCPRPG, "cprpgdvenc");
    ASSERT_TRUE(parcela);
    f->Efetivacao->QueryCPRPG.First();
    kv::ModalScript script;
    // The input dialog answers zz, which matches no due date. The OK press then dismisses the
    // not-found message.
    script.with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("zz"));
        d.accept();
    });
    script.press(QStringLiteral("&OK"));
    f->DBGridCPRPGTitleClick(parcela);
    EXPECT_EQ(script.shown()[0].caption, "Busca de Parcelas");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Parcela não encontrada.");
}

TEST_F(TelaCaixaBalcao, ClosingOverALoadingWithOpenInstalmentsAsks)
{
    // Loading 5 of company 10 takes order 700, which is then invoiced, so the loading has
    // instalments not yet settled.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (5, 10, 1, 'MT')");
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    tdb.exec("update pv set pvcarcod = 5");
    kv::CaixaBalcao::RealizaFaturamento(10, 700);
    TFormCaixaBalcao *f = abre();
    f->EditCarCod->SetText(QStringLiteral("5"));
    // fecha starts true so the test can see the handler turn it false.
    bool fecha = true;
    {
        kv::ModalScript script;
        // Answering Não keeps the window open.
        script.press(QStringLiteral("&Não"));
        f->FormCloseQuery(nullptr, fecha);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Carregamento ainda possui parcelas não efetivadas. Continuar mesmo assim?");
    }
    EXPECT_FALSE(fecha);
    // With the loading code cleared, closing is allowed without any question.
    f->EditCarCod->SetText(QString());
    fecha = true;
    kv::ModalScript script;
    f->FormCloseQuery(nullptr, fecha);
    EXPECT_TRUE(fecha);
    EXPECT_TRUE(script.shown().empty());
}

// Each case types a code and fires the box's exit handler, which fills the name box. Unknown or
// wrong-kind codes leave it empty.
TEST_F(TelaCaixaBalcao, FilterCodesShowTheirNamesWhenLeft)
{
    TFormCaixaBalcao *f = abre();
    const struct {
        TEdit *codigo, *nome;
        const char *texto, *esperado;
    } casos[] = {
        {f->EditDev, f->EditDevDes, "50", "MERCADO AZUL"},
        {f->EditDev, f->EditDevDes, "X", ""},
        {f->EditRca, f->EditRcaDes, "60", "RCA"},
        {f->EditRca, f->EditRcaDes, "50", ""},  // a customer is no representative
        {f->EditEmp, f->EditEmpDes, "10", "MATRIZ"},
    };
    for (const auto &k : casos) {
        k.codigo->SetText(QString::fromLatin1(k.texto));
        k.codigo->OnExit(k.codigo);
        EXPECT_EQ(k.nome->Text(), QString::fromLatin1(k.esperado)) << k.texto;
    }
    // EditDevFan stays empty after all these exits.
    EXPECT_EQ(f->EditDevFan->Text(), "");
}

// The date and company become the report's parameters. 5 March 2026 is sent as 05/03/2026, and
// company 10 as P_EMP=10.
TEST_F(TelaCaixaBalcao, TheSettlementReportGoesToThePrintManager)
{
    TFormCaixaBalcao *f = abre();
    f->DtEfet->SetDate(QDate(2026, 3, 5));
    f->EditEmp->SetText(QStringLiteral("10"));
    f->bbImprimirClick(nullptr);
    EXPECT_EQ(impressoes, QStringList{"CAIXA_BALCAO|P_DT=05/03/2026&P_EMP=10"});
}

// The search list answers with the row of that code.
void escolhe(kv::ModalScript &script, int codigo)
{
    // The code is captured by value because the script runs after escolhe has returned, when the
    // list dialog appears.
    script.with<TFormL>([codigo](TFormL &d) {
        ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), codigo));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
}

// Returns the grid position of the column bound to a field, or -1 if none is.
int indice(TDBGrid *g, const char *campo)
{
    for (int i = 0; i < g->ColumnCount(); ++i)
        if (g->Columns(i)->FieldName() == QLatin1String(campo))
            return i;
    return -1;
}

TEST_F(TelaCaixaBalcao, OrderGridSpaceSearchesTheCodeAndEnterSkipsCellsWithoutRight)
{
    direito("ALTERAR_CLIENTE_CAIXA_BALCAO");
    direito("ALTERAR_PLPG_CAIXA_BALCAO");
    kv::test::PedidoBalcao(tdb, 700, 51, 2);
    TFormCaixaBalcao *f = abre();
    TDataSet *pv = &f->Caixa->QueryPV;
    // Enter leaves the customer for the plan: the collection type needs a
    // right this user lacks.
    f->DBGridB->SetSelectedIndex(indice(f->DBGridB, "pvcliparcod"));
    // Character 13 is the carriage return that KeyPress receives for Enter. The selection should
    // skip from the customer straight to the plan.
    QChar enter(13);
    f->DBGridBKeyPress(f->DBGridB, enter);
    EXPECT_EQ(f->DBGridB->SelectedIndex(), indice(f->DBGridB, "plpgcod"));

    // Space: the chosen plan fills its name and reprices the item.
    {
        kv::ModalScript script;
        // Chooses plan 3 from the list that Space opens.
        escolhe(script, 3);
        QChar espaco(u' ');
        f->DBGridBKeyPress(f->DBGridB, espaco);
        EXPECT_TRUE(espaco.isNull());
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(pv->FieldByName("plpgcod")->AsString() + u' ' + pv->FieldByName("plpg")->AsString(), "3 45 DIAS");
    // Under plan 3 the item's sale value becomes 108.
    EXPECT_EQ(f->Caixa->QPvi.FieldByName("pvivlven")->AsDecimal(), kv::Decimal(108));

    // On an order with a promotion the plan is refused before any list.
    pv->Edit();
    pv->FieldByName("tempromocao")->SetAsString("S");
    pv->Post();
    kv::ModalScript script;
    QChar espaco(u' ');
    QString recusa;
    // The refusal escapes the key handler as an exception. Catching it lets the test check that no
    // dialog opened and the plan stayed 3.
    try {
        f->DBGridBKeyPress(f->DBGridB, espaco);
    } catch (const kv::BaseException &e) {
        recusa = e.message();
    }
    EXPECT_EQ(recusa, "Você não tem permissão para alterar Plano/Cobrança para pedidos com promoção");
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(pv->FieldByName("plpgcod")->AsInteger(), 3);
}

TEST_F(TelaCaixaBalcao, SettlementGridsSearchCodesListTheMarkedAndShowTheChangeForCheques)
{
    // Adds collection type 5, CHEQUE, whose flags make the document grid show the change column.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tccom) values (5, 'CHEQUE', 'CH', 'S')");
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    kv::CaixaBalcao::RealizaFaturamento(10, 700);
    TFormCaixaBalcao *f = abre();
    f->PageControl1->SetActivePage(f->TabDesdobramento);
    f->EditDev->SetText(QStringLiteral("50"));
    f->tbSelecionarClick(nullptr);
    TDataSet *p = &f->Efetivacao->QueryCPRPG;
    ASSERT_EQ(p->RecordCount(), 2);
    // Space on a cell without a list marks the instalment.
    f->DBGridCPRPG->SetSelectedIndex(indice(f->DBGridCPRPG, "cprpgdvenc"));
    QChar espaco(u' ');
    // Space on the due-date cell marks the instalment with X, and panel 4 of the second status bar
    // shows 90,00.
    f->DBGridCPRPGKeyPress(f->DBGridCPRPG, espaco);
    EXPECT_EQ(p->FieldByName("check")->AsString(), "X");
    EXPECT_EQ(f->StatusBar2->Panels(4)->Text(), "90,00");
    // On the collection type it opens the list.
    f->DBGridCPRPG->SetSelectedIndex(indice(f->DBGridCPRPG, "cprpgtccod"));
    {
        kv::ModalScript script;
        // Chooses collection type 1 from the list opened on the type cell.
        escolhe(script, 1);
        espaco = u' ';
        f->DBGridCPRPGKeyPress(f->DBGridCPRPG, espaco);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(p->FieldByName("cprpgtccod")->AsString() + u' ' + p->FieldByName("tcdes")->AsString(), "1 DINHEIRO");
    // The row is posted if the choice left it in edit so that entering the documents grid sees
    // stored data.
    if (p->State() == dsEdit)
        p->Post();

    // The documents grid sees the marked instalment only.
    f->DBGridDocEnter(f->DBGridDoc);
    EXPECT_EQ(p->RecordCount(), 1);
    TDataSet *d = &f->Efetivacao->QueryDoc;
    d->Insert();
    TColumn *troco = coluna(f->DBGridDoc, "doctroco");
    EXPECT_FALSE(troco->Visible());
    f->DBGridDoc->SetSelectedIndex(indice(f->DBGridDoc, "doctccod"));
    ASSERT_EQ(f->DBGridDoc->SelectedField()->FieldName(), "doctccod");
    // For each collection type, the column exit fills the type's name. It shows the change column
    // only for the cheque type.
    for (const auto &[cobranca, nome, mostra] : {std::tuple{5, "CHEQUE", true}, std::tuple{1, "DINHEIRO", false}}) {
        d->FieldByName("doctccod")->SetAsInteger(cobranca);
        f->DBGridDocColExit(f->DBGridDoc);
        EXPECT_EQ(d->FieldByName("cobranca")->AsString(), nome);
        EXPECT_EQ(troco->Visible(), mostra) << cobranca;
    }
    // The inserted document is discarded before the grid is left.
    d->Cancel();
    f->DBGridDocExit(f->DBGridDoc);
    EXPECT_EQ(p->RecordCount(), 2);
}

} // namespace
