// The screens that query the stock themselves, over the schema: the stock
// report's selection (packaging quantities, the quantity choices, the code
// filters bound as values), its buttons' state and the viewer report it
// runs with the screen's filters; the stock position with prices (its
// required book, filters, totals and supplier sums); the managerial
// analysis's parameter texts, checks and default periods.
#include "reports/RegistroRelatorios.h"
#include "reports/TFormGerencial.h"
#include "reports/TFrmRelEst.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <functional>

namespace {

// Company 1 stocks rice (30 base units; a box of 12 beside its bag), beans
// (-5, brand 7) and corn (0); beans are out of line at company 2.
void criaEstoque(const kv::test::TestDatabase &tdb)
{
    // Parties 1 and 2 become the two companies through emp below, and party 50 is the supplier
    // whose name the supplier sums show as "FORNECEDOR A".
    tdb.exec("insert into par (parcod, pardes) values (1, 'MATRIZ'), (2, 'FILIAL'), (50, 'FORNECEDOR A')");
    tdb.exec("insert into emp (empparcod) values (1), (2)");
    tdb.exec("insert into forn (forparcod) values (50)");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (7, 'MARCA SETE')");
    // Only beans carry brand 7, so the brand filter singles them out; rice and corn have no brand
    // at all.
    tdb.exec("insert into pro (procod, prodes, proref, promarcascod) values "
             "(1, 'ARROZ', 'R1', null), (2, 'FEIJAO', 'R2', 7), (3, 'MILHO', 'R3', null)");
    // Each product gets one 'P' packaging with multiplier 1, and rice also gets an 'A' box with
    // multiplier 12. The report divides the base quantity by the multiplier, so rice's 30 units
    // show as 30 / 12 = 2.5 boxes.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
             "(11, 1, 'P', 'SACO', 'SC', 1), (12, 1, 'A', 'CAIXA 12', 'CX', 12), "
             "(21, 2, 'P', 'PACOTE', 'PC', 1), (31, 3, 'P', 'SACO', 'SC', 1)");
    // Quantity, counted quantity and minimum per product and company: rice 30 (minimum 10), beans
    // -5 (minimum 1), corn 0 (minimum 0), and beans 4 at company 2. The two helper functions run
    // in this same statement, in order, with a commit between them.
    tdb.exec("insert into est (estprocod, estempparcod, estforalinha, estdispven, estqtde, estqtdecont, estqtdemin) "
             "values (1, 1, 'N', 'S', 30, 24, 10), (2, 1, 'N', 'S', -5, 0, 1), (3, 1, 'N', 'S', 0, 0, 0), "
             "(2, 2, 'N', 'S', 4, 0, 0); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // Supplier 50 is a 'P' supplier of rice at company 1 only. That is why the supplier filter
    // keeps both rice packagings, and why beans show an empty supplier on the price screen.
    tdb.exec("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (1, 50, 1, 'P')");
}

// One captured call of the report hook: the report name, the parameter text and the format. The
// hook's fourth argument is not kept.
struct ExecucaoVisualizador {
    QString relatorio, parametros, formato;
};

struct TelaRelEstoque : ::testing::Test, kv::test::BancoDeTela {
    // Filled by the hook installed in the constructor, one entry per report run, in call order.
    std::vector<ExecucaoVisualizador> execucoes;

    TelaRelEstoque()
    {
        criaEstoque(tdb);
        // These globals become the screen's default company ("1" in EditEmp) and the P_USU=101 and
        // P_EMP=1 that the print button sends.
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        // The report is recorded instead of run. The lambda captures this, so the destructor must
        // clear the hook before the fixture goes away.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &) { execucoes.push_back({r, p, f}); };
        // Without registration MostraTela cannot build a screen from the class name "TFrmRelEst".
        kv::RegistraTelasRelatorios();
    }
    ~TelaRelEstoque() override
    {
        // Deleting the form first and the registry after leaves the next test with no screen and
        // no registrations; the globals go back to 0.
        delete FrmRelEst;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoUsuario = 0;
        CodigoEmpresa = 0;
    }
    TFrmRelEst *abre()
    {
        // Deleting the previous form makes MostraTela build a fresh one, so filters set in one
        // case never leak into the next. Without the delete, MostraTela hands back the same
        // screen, as the later test shows.
        delete FrmRelEst;
        kv::MostraTela(QStringLiteral("TFrmRelEst"));
        return FrmRelEst;
    }
    // "code packaging quantity" per row of the grid's query.
    static QStringList linhas(TFrmRelEst *f)
    {
        QStringList r;
        TQuery &q = f->QRelEst;
        // The rows come in the query's own order. QString::number prints 2.5 and -5 as they are,
        // which is why the expected strings read "1 CAIXA 12 2.5".
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("estprocod")->AsString() + u' ' + q.FieldByName("uvedes")->AsString() + u' ' +
                     QString::number(q.FieldByName("estqtde")->AsFloat());
        return r;
    }
};

TEST_F(TelaRelEstoque, TheSelectionListsWhatEachFilterAsks)
{
    // Each case names itself for the trace, sets its filters on a freshly opened form, and lists
    // the expected rows in the grid's order.
    struct Caso {
        const char *nome;
        std::function<void(TFrmRelEst *)> filtros;
        QStringList esperado;
    } casos[] = {
        {"every packaging, by description: the box shows base units over 12", [](TFrmRelEst *) {},
         {"1 SACO 30", "1 CAIXA 12 2.5", "2 PACOTE -5", "3 SACO 0"}},
        {"alternative packagings only", [](TFrmRelEst *f) { f->ComboUve->SetItemIndex(2); }, {"1 CAIXA 12 2.5"}},
        {"zeroed stock includes negative stock",
         [](TFrmRelEst *f) {
             // Quantity choice 2 is "zero or below", so beans at -5 and corn at 0 pass while rice
             // at 30 does not.
             f->ComboQtde->SetItemIndex(2);
             f->ComboOrdem->SetItemIndex(0);
         },
         {"2 PACOTE -5", "3 SACO 0"}},
        {"positive stock, main packaging", [](TFrmRelEst *f) {
             // Choice 1 keeps positive stock and packaging choice 1 keeps main packagings, so only
             // rice's bag remains. Beans are negative and corn is zero.
             f->ComboQtde->SetItemIndex(1);
             f->ComboUve->SetItemIndex(1);
         },
         {"1 SACO 30"}},
        {"brand", [](TFrmRelEst *f) { f->EditMarcasCod->SetText("7"); }, {"2 PACOTE -5"}},
        {"product", [](TFrmRelEst *f) { f->EditProCod->SetText("3"); }, {"3 SACO 0"}},
        {"supplier", [](TFrmRelEst *f) { f->EditForn->SetText("50"); }, {"1 SACO 30", "1 CAIXA 12 2.5"}},
        {"quantity below the minimum", [](TFrmRelEst *f) { f->ComboBox1->SetItemIndex(3); }, {"2 PACOTE -5"}},
        {"the other company", [](TFrmRelEst *f) { f->EditEmp->SetText("2"); }, {"2 PACOTE 4"}},
        {"a code that is no number matches no code",
         [](TFrmRelEst *f) { f->EditProCod->SetText("1 or 1=1"); }, {}},
    };
    // The filters run against the seed without changing it, so every case sees the same stock.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFrmRelEst *f = abre();
        ASSERT_NE(f, nullptr);
        // The company edit starts from CodigoEmpresa, and its description is looked up from party
        // 1. The ASSERT stops the case early if the form came up without its default company.
        ASSERT_EQ(f->EditEmp->Text(), "1");
        EXPECT_EQ(f->EditEmpDes->Text(), "MATRIZ");
        caso.filtros(f);
        // Nothing is selected until this button is clicked. Setting the filters alone leaves the
        // grid untouched.
        f->ToolButton1->click();
        EXPECT_EQ(linhas(f), caso.esperado);
        // The counter follows the row count of the last selection, reading "Nº registros: 0" for
        // the empty case.
        EXPECT_EQ(f->contadorRegistro->Caption(), "Nº registros: " + QString::number(caso.esperado.size()));
    }
}

TEST_F(TelaRelEstoque, ExportAndPrintFollowTheLastSelectionAndPrintSendsTheFilters)
{
    TFrmRelEst *f = abre();
    // Before the first selection there is nothing to export or print, so both buttons start
    // disabled.
    EXPECT_FALSE(f->tbExportar->Enabled());
    EXPECT_FALSE(f->tbImprimir->Enabled());
    f->ToolButton1->click();
    EXPECT_TRUE(f->tbExportar->Enabled());
    EXPECT_TRUE(f->tbImprimir->Enabled());

    // Supplier 50 supplies only rice, and brand 7 belongs only to beans, so together they match
    // nothing. The selection comes back empty and both buttons turn off again.
    f->EditForn->SetText("50");
    f->EditMarcasCod->SetText("7");
    f->ToolButton1->click();
    EXPECT_TRUE(f->QRelEst.IsEmpty());
    EXPECT_FALSE(f->tbExportar->Enabled());
    EXPECT_FALSE(f->tbImprimir->Enabled());

    // Clearing the brand and picking quantity choice 1, minimum choice 1, "not available for sale"
    // and main packaging 1 gives the P_QTDE=1, P_ESTMIN=1, P_DISPVENDA=N and P_UVE=1 expected
    // below.
    f->EditMarcasCod->SetText("");
    f->ComboQtde->SetItemIndex(1);
    f->ComboBox1->SetItemIndex(1);
    f->CheckDispVen->SetChecked(false);
    f->ComboUve->SetItemIndex(1);
    f->ToolButton1->click();
    ASSERT_TRUE(f->tbImprimir->Enabled());
    // Captures from earlier steps are dropped, so the size check counts only the print click.
    execucoes.clear();
    f->tbImprimir->click();
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_EQ(execucoes[0].relatorio, "kv_relacao_estoque");
    EXPECT_EQ(execucoes[0].formato, "VIS");
    // Empty code filters go out as 0, and the untouched order and situation choices go out as 1
    // and 0. The text begins with a space before P_USU.
    EXPECT_EQ(execucoes[0].parametros, " P_USU=101 P_EMP=1 P_PRO=0 P_FORN=50 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                                       "P_MARCA=0 P_FAM=0 P_QTDE=1 P_ESTMIN=1 P_DISPVENDA=N P_ORDEM=1 P_SIT=0 P_UVE=1");
}

TEST_F(TelaRelEstoque, ASecondOpeningBringsTheSameScreen)
{
    TFrmRelEst *f = abre();
    // No delete happens here, so MostraTela must return the screen already open rather than a
    // second one.
    kv::MostraTela(QStringLiteral("TFrmRelEst"));
    EXPECT_EQ(FrmRelEst, f);
}

// Company 1's price book 5 (SP) prices rice at 10 and beans at 4; corn has
// no price. Rice costs 6 and had its last entry 40 days ago, beans cost 3
// and had theirs yesterday.
void criaPrecos(const kv::test::TestDatabase &tdb)
{
    // Company 1's party gets a municipality in SP, the same state that price book 5 is tied to.
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (100, 'CAMPINAS', 'SP')");
    tdb.exec("update par set parmuncod = 100 where parcod = 1");
    // The "on conflict do nothing" clause lets the insert pass when the row already exists.
    tdb.exec("insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict do nothing");
    tdb.exec("update emp set empregtribcod = 1 where empparcod = 1");
    tdb.exec("insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod) values ('01', 1) on conflict do nothing");
    tdb.exec("insert into depp (deppcod, deppdes) values (1, 'ALIMENTOS')");
    // Every product gets department 1 and a master pack of 10. The money test later sets beans'
    // pack to 0.
    tdb.exec("update pro set prodeppcod = 1, proembmaster = 10");
    // Rice gets cost 6 and its last entry 40 days back. This is the row the "no entry for more
    // than 30 days" filter keeps.
    tdb.exec("update est set estcstpiscofinscod = '01', estdtultentr = now() - interval '40 days', estcustoreal = 6 "
             "where estprocod = 1");
    tdb.exec("update est set estcstpiscofinscod = '01', estdtultentr = now() - interval '1 day', estcustoreal = 3 "
             "where estprocod = 2");
    // Corn gets only the tax code, with no cost and no entry date.
    tdb.exec("update est set estcstpiscofinscod = '01' where estprocod = 3");
    tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'TABELA SP', 'SP', 1)");
    // Corn has no price in book 5, so the price screen never lists it.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (5, 1, 10), (5, 2, 4)");
}

struct TelaRelEstPreco : ::testing::Test, kv::test::BancoDeTela {
    // This fixture installs no report hook and sets no user, only the company.
    TelaRelEstPreco()
    {
        criaEstoque(tdb);
        criaPrecos(tdb);
        CodigoEmpresa = 1;
        kv::RegistraTelasRelatorios();
    }
    ~TelaRelEstPreco() override
    {
        // The form and the registry are torn down the same way as in the stock fixture.
        delete FrmRelEstPreco;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    TFrmRelEstPreco *abre()
    {
        delete FrmRelEstPreco;
        kv::MostraTela(QStringLiteral("TFrmRelEstPreco"));
        return FrmRelEstPreco;
    }
    // "code supplier total" per product row.
    static QStringList produtos(TFrmRelEstPreco *f)
    {
        QStringList r;
        // A product with no main supplier prints an empty field, hence the double space in "2
        // -20". The total is quantity times sale price: 30 × 10 = 300 for rice and -5 × 4 = -20
        // for beans.
        TQuery &q = f->QRelEstPro;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("estprocod")->AsString() + u' ' + q.FieldByName("fpeforparcod")->AsString() + u' ' +
                     QString::number(q.FieldByName("total")->AsFloat());
        return r;
    }
};

TEST_F(TelaRelEstPreco, WithoutAPriceBookNothingRuns)
{
    kv::ModalScript script;
    // The scripted OK answers the warning, so the click returns, and the script records the
    // message text for the check below.
    script.press("&OK");
    TFrmRelEstPreco *f = abre();
    f->ToolButton1->click();
    EXPECT_EQ(kv::test::textos(script), QStringList{"Selecione pelo menos o livro de preço."});
    // Without a book the query is never opened, and the screen stays on its first page.
    EXPECT_FALSE(f->QRelEstPro.Active());
    EXPECT_EQ(f->PageControl2->ActivePageIndex(), 0);
}

TEST_F(TelaRelEstPreco, AValueOrDaysThatIsNoNumberIsRefusedAndNothingIsListed)
{
    struct Caso {
        const char *campo, *digitado, *mensagem;
    } casos[] = {{"EditValor", "1' or '1'='1", "Valor inválido para o campo \"Valor\"."},
                 {"EditValor", "1,5.3", "Valor inválido para o campo \"Valor\"."},
                 {"EditSemVenda", ",,", "Valor inválido para o campo \"Sem venda a:\"."}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.digitado);
        kv::ModalScript script;
        script.press("&OK");
        TFrmRelEstPreco *f = abre();
        // The form must be shown and active so that SetFocus and the typed keystrokes reach the
        // edit.
        kv::test::showActive(f);
        f->EditLP->SetText("5");
        auto *edit = f->findChild<TEdit *>(caso.campo);
        edit->SetFocus();
        // The text goes in as keystrokes rather than through SetText. Strings like "1,5.3" and
        // ",," still reach the field and must be refused when the button is clicked.
        kv::test::type(QString::fromUtf8(caso.digitado));
        f->ToolButton1->click();
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_FALSE(f->QRelEstPro.Active());
        EXPECT_EQ(f->PageControl2->ActivePageIndex(), 0);
        // After the warning, focus goes back to the field that held the bad value.
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST_F(TelaRelEstPreco, TheProductSelectionListsWhatEachFilterAsks)
{
    struct Caso {
        const char *nome;
        std::function<void(TFrmRelEstPreco *)> filtros;
        QStringList esperado;
    } casos[] = {
        {"the book's priced products only; no main supplier still listed", [](TFrmRelEstPreco *) {},
         {"1 50 300", "2  -20"}},
        {"the product's brand", [](TFrmRelEstPreco *f) { f->EditMarcasCod->SetText("7"); }, {"2  -20"}},
        {"supplier", [](TFrmRelEstPreco *f) { f->EditAV2->SetText("50"); }, {"1 50 300"}},
        {"no entry for more than 30 days", [](TFrmRelEstPreco *f) { f->EditSemVenda->SetText("30"); },
         {"1 50 300"}},
        {"price above 5,5",
         [](TFrmRelEstPreco *f) {
             // ComboV choice 1 compares "above" the typed value, and "5,5" uses the decimal comma.
             // Rice at 10 passes and beans at 4 do not.
             f->ComboV->SetItemIndex(1);
             f->EditValor->SetText("5,5");
         },
         {"1 50 300"}},
        {"real cost below 4",
         [](TFrmRelEstPreco *f) {
             // ComboFlagV choice 1 compares the real cost instead of the price. With the value 4,
             // beans at cost 3 stay and rice at cost 6 goes.
             f->ComboFlagV->SetItemIndex(1);
             f->EditValor->SetText("4");
         },
         {"2  -20"}},
        {"negative quantity", [](TFrmRelEstPreco *f) { f->ComboQtde->SetItemIndex(3); }, {"2  -20"}},
        {"with stock", [](TFrmRelEstPreco *f) { f->cbEstoque->SetItemIndex(1); }, {"1 50 300"}},
        {"above the minimum", [](TFrmRelEstPreco *f) { f->ComboBox1->SetItemIndex(0); }, {"1 50 300"}},
        {"another book's products", [](TFrmRelEstPreco *f) { f->EditLP->SetText("6"); }, {}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFrmRelEstPreco *f = abre();
        // The book is set before the case's filters, so a case such as book 6 can override it.
        f->EditLP->SetText("5");
        caso.filtros(f);
        f->ToolButton1->click();
        EXPECT_EQ(produtos(f), caso.esperado);
        // Export is enabled only when the selection found rows. With book 6 it stays off.
        EXPECT_EQ(f->tbExportar->Enabled(), !caso.esperado.isEmpty());
        // The screen moves to its result page after every run, even when nothing was found.
        EXPECT_EQ(f->PageControl2->ActivePageIndex(), 1);
    }
}

TEST_F(TelaRelEstPreco, TotalsAndSupplierSumsOfTheSameFilters)
{
    TFrmRelEstPreco *f = abre();
    f->EditLP->SetText("5");
    f->ToolButton1->click();
    // Custo Real weighs cost by quantity: 30 × 6 + (-5) × 3 = 165. The sale total is 300 - 20 =
    // 280. Purchase cost is 0 because no purchase cost was seeded.
    const QString totais = "Qtde de Produtos:2     Custo Real: 165,00    Custo Compra: 0,00        Vlr Venda * Qtde: "
                           "280,00";
    EXPECT_EQ(f->Panel2->Caption(), totais);
    // Costs and prices are summed per unit; only the total weighs the quantity.
    f->PageControl1->SetActivePageIndex(1);
    // The same button, with the supplier page active, fills the supplier query from the same
    // filters.
    f->ToolButton1->click();
    QStringList somas;
    TQuery &q = f->QRelEstForn;
    for (q.First(); !q.Eof(); q.Next())
        somas << q.FieldByName("fpeforparcod")->AsString() + u' ' + q.FieldByName("par_forn_pardes")->AsString() +
                     u' ' + QString::number(q.FieldByName("estcustoreal")->AsFloat()) + u' ' +
                     QString::number(q.FieldByName("precovlvendaatual")->AsFloat()) + u' ' +
                     QString::number(q.FieldByName("total")->AsFloat());
    // Supplier 50's row carries rice's unit cost 6, price 10 and total 300. The unsupplied row has
    // an empty code and name, with 3, 4 and -20.
    EXPECT_EQ(somas, (QStringList{"50 FORNECEDOR A 6 10 300", "  3 4 -20"}));
    // Running the supplier page leaves the totals panel as the product run set it.
    EXPECT_EQ(f->Panel2->Caption(), totais);
}

// Rice priced at 1.234,50 (30 units: 37.035,00), beans with a master pack
// of 0: the grids show money in the screen's formats, and the beans, whose
// packs cannot be counted, are listed still.
TEST_F(TelaRelEstPreco, MoneyShowsInItsFormatsAndAMasterPackOfNoneStopsNothing)
{
    // Rice at 1234.5 gives a total of 30 × 1234.5 = 37035, and the overall sale total becomes
    // 37035 - 20 = 37015.
    tdb.exec("update preco set precovlvendaatual = 1234.5 where precoprocod = 1");
    tdb.exec("update pro set proembmaster = 0 where procod = 2");
    TFrmRelEstPreco *f = abre();
    f->EditLP->SetText("5");
    f->ToolButton1->click();
    TQuery &q = f->QRelEstPro;
    ASSERT_EQ(q.RecordCount(), 2);
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (const char *campo : {"estprocod", "estcustoreal", "precovlvendaatual", "total"})
            l << q.FieldByName(QString::fromLatin1(campo))->DisplayText();
        linhas << l.join(u'|');
        // Only beans, with a master pack of 0, get a null embcompra. Rice's pack of 10 yields a
        // value, and both rows are still listed.
        EXPECT_EQ(q.FieldByName("embcompra")->IsNull(), q.FieldByName("estprocod")->AsInteger() == 2);
    }
    // DisplayText uses a dot for thousands and a comma with two decimals, so cost 6 shows as
    // "6,00".
    EXPECT_EQ(linhas, (QStringList{"1|6,00|1.234,50|37.035,00", "2|3,00|4,00|-20,00"}));
    EXPECT_EQ(f->Panel2->Caption(), "Qtde de Produtos:2     Custo Real: 165,00    Custo Compra: 0,00        "
                                    "Vlr Venda * Qtde: 37.015,00");
    f->PageControl1->SetActivePageIndex(1);
    f->ToolButton1->click();
    TQuery &forn = f->QRelEstForn;
    forn.First();
    EXPECT_EQ(forn.FieldByName("precovlvendaatual")->DisplayText(), "1.234,50");
    EXPECT_EQ(forn.FieldByName("total")->DisplayText(), "37.035,00");
}

// The managerial analysis, its runner answering with the report and the
// parameter text as they reached the server.
struct TelaGerencial : ::testing::Test, kv::test::BancoDeTela {
    // Records the arguments a program would have been run with, so the tests check the runner call
    // without starting anything.
    kv::test::ProgramasFalsos falsos;

    TelaGerencial()
    {
        // Replacing this function makes the returned text just the report name and the parameter
        // text with a space between them.
        tdb.exec("create or replace function f_retornar_url_jasperreader(p_empresa integer, p_relatorio text, "
                 "p_parametros text) returns text language sql as $$ select p_relatorio || ' ' || p_parametros $$");
        // Every expected parameter text carries P_USU=33, which is this row's usuid.
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (33, 'ana', 900)");
        CodigoEmpresa = 1;
        kv::RegistraTelasRelatorios();
    }
    ~TelaGerencial() override
    {
        delete FormGerencial;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    TFormGerencial *abre()
    {
        delete FormGerencial;
        kv::MostraTela(QStringLiteral("TFormGerencial"));
        return FormGerencial;
    }
};

TEST_F(TelaGerencial, EachTabSendsItsParameterText)
{
    // Untouched date fields default to the first and last day of the server's current month, so
    // the expected texts are built from the server date.
    const QDate hoje = DataHoraServidor().date();
    const QString ini = QDate(hoje.year(), hoje.month(), 1).toString("dd/MM/yyyy");
    const QString fim = QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString("dd/MM/yyyy");
    struct Caso {
        const char *nome;
        std::function<TBitBtn *(TFormGerencial *)> prepara;
        QString relatorio, parametros;
    } casos[] = {
        {"accumulated sales, empty: begins with &", [](TFormGerencial *f) { return f->bbImprVenAcum; },
         "kv_venda_acumulada",
         "&P_USU=33&P_DTDE=" + ini + "&P_DTATE=" + fim +
             "&P_EMP=0&P_SUP=0&P_RCA=0&P_FORN=0&P_DEPP=0&P_SECP=0&P_CAT=0&P_SCAT=0&P_MARCA=0&P_FAM=0&P_GRUPOCLI=0"
             "&P_LOC=0&P_APR=4"},
        {"accumulated sales, every filter; category and classification go nowhere",
         [](TFormGerencial *f) {
             // The edits get 1 to 13 in list order. The representative category gets 3 and appears
             // nowhere in the text, and location 12 is sent after client group 13.
             int n = 1;
             for (TEdit *e : {f->EditEmpVenAcum, f->EditSupVenAcum, f->EditCatRCAVenAcum, f->EditRCAVenAcum,
                              f->EditFornVenAcum, f->EditDeppVenAcum, f->EditSecpVenAcum, f->EditCatVenAcum,
                              f->EditSCatVenAcum, f->EditMarcaVenAcum, f->EditFamVenAcum, f->EditLocVenAcum,
                              f->EditGrupoCliVenAcum})
                 e->SetText(QString::number(n++));
             // The period is sent as index + 1, so choice 16 gives P_APR=17, and the default
             // P_APR=4 points to choice 3. The classification choice adds nothing to the text.
             f->cbAprVenAcum->SetItemIndex(16);
             f->cbClassifVenAcum->SetItemIndex(1);
             f->D1VenAcum->SetDate(QDate(2026, 2, 3));
             f->D2VenAcum->SetDate(QDate(2026, 2, 28));
             return f->bbImprVenAcum;
         },
         "kv_venda_acumulada",
         "&P_USU=33&P_DTDE=03/02/2026&P_DTATE=28/02/2026&P_EMP=1&P_SUP=2&P_RCA=4&P_FORN=5&P_DEPP=6&P_SECP=7&P_CAT=8"
         "&P_SCAT=9&P_MARCA=10&P_FAM=11&P_GRUPOCLI=13&P_LOC=12&P_APR=17"},
        {"commission summary without representative",
         [](TFormGerencial *f) {
             f->EditEmpComiss->SetText("1");
             return f->bbImprComiss;
         },
         "kv_comissao_vendedor", "P_DTDE=" + ini + "&P_DTATE=" + fim + "&P_EMP=1&P_RCA=0&P_USU=33"},
        {"commission detailed",
         [](TFormGerencial *f) {
             f->EditEmpComiss->SetText("1");
             f->EditRCAComiss->SetText("40");
             // Choice 1 switches to the detailed report, kv_comissao_vendedor_doc. The summary
             // sends P_RCA=0 when no representative is given.
             f->CBAprComiss->SetItemIndex(1);
             return f->bbImprComiss;
         },
         "kv_comissao_vendedor_doc", "P_DTDE=" + ini + "&P_DTATE=" + fim + "&P_EMP=1&P_RCA=40&P_USU=33"},
        {"stock position: section, category and subcategory always 0",
         [](TFormGerencial *f) {
             f->EditEmpPosEst->SetText("1");
             f->EditFornPosEst->SetText("50");
             f->EditAppPosEst->SetText("3");
             f->EditDeppPosEst->SetText("2");
             return f->bbImprPosEst;
         },
         "kv_posicao_estoque", "P_EMP=1&P_FORN=50&P_APP=3&P_DEPP=2&P_SECP=0&P_CAT=0&P_SCAT=0&P_USU=33"},
        {"technical sheet",
         [](TFormGerencial *f) {
             f->EditEmpFichaTec->SetText("1");
             f->EditProCBFichaTec->SetText("77");
             return f->bbImprFichaTec;
         },
         "kv_ficha_tecnica_producao", "P_EMP=1&P_PROCB=77&P_USU=33"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFormGerencial *f = abre();
        caso.prepara(f)->click();
        // The runner's arguments hold the report and the parameter text exactly as the server
        // function built them.
        EXPECT_EQ(falsos.argumentos("JasperReader"), (QStringList{caso.relatorio, caso.parametros}));
    }
}

TEST_F(TelaGerencial, ARequiredFilterIsAskedForAndFocused)
{
    struct Caso {
        const char *nome;
        std::function<TBitBtn *(TFormGerencial *)> prepara;
        const char *mensagem;
        std::function<TEdit *(TFormGerencial *)> campo;
    } casos[] = {
        {"commission without company", [](TFormGerencial *f) { return f->bbImprComiss; }, "Informe a Empresa.",
         [](TFormGerencial *f) { return f->EditEmpComiss; }},
        {"detailed commission without representative",
         [](TFormGerencial *f) {
             f->EditEmpComiss->SetText("1");
             f->CBAprComiss->SetItemIndex(1);
             return f->bbImprComiss;
         },
         "Informe o Vendedor.", [](TFormGerencial *f) { return f->EditRCAComiss; }},
        {"stock position without company", [](TFormGerencial *f) { return f->bbImprPosEst; }, "Informe a Empresa.",
         [](TFormGerencial *f) { return f->EditEmpPosEst; }},
        {"technical sheet without product",
         [](TFormGerencial *f) {
             f->EditEmpFichaTec->SetText("1");
             return f->bbImprFichaTec;
         },
         "Informe o Produto Cesta Básica.", [](TFormGerencial *f) { return f->EditProCBFichaTec; }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFormGerencial *f = abre();
        // The form must be the active window for the check on focus to hold.
        QApplication::setActiveWindow(f);
        kv::ModalScript script;
        script.press("&OK");
        TBitBtn *botao = caso.prepara(f);
        TEdit *campo = caso.campo(f);
        // A field holding "0" counts as missing, just like an empty one.
        campo->SetText("0");
        botao->click();
        EXPECT_EQ(kv::test::textos(script), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(QApplication::focusWidget(), campo);
        // The refused field takes the focus with its text selected, so typing replaces the 0.
        EXPECT_EQ(campo->selectedText(), "0");
        // A refused check stops before the report runner is started.
        EXPECT_FALSE(falsos.executou("JasperReader"));
    }
}

TEST(RelEstoqueConsultaRegistro, TheExportIsNamedAfterTheServerMoment)
{
    const QDateTime momento(QDate(2025, 3, 5), QTime(14, 30, 0));
    // The name is followed directly by the day-month-year, then hours, minutes and seconds with no
    // separators in the time, under the desktop folder. Names ending in a space keep that space
    // before the date.
    for (const char *nome : {"RelatorioDeEstoqueProduto", "RelatorioDeEstoqueFornecedor ", "RelatorioDeEstoque "})
        EXPECT_EQ(kv::ArquivoExportacaoEstoque(QString::fromLatin1(nome), momento),
                  QDir(PastaDesktop()).filePath(QString::fromLatin1(nome) + "05-03-2025 143000"));
}

TEST(RelEstoqueConsultaRegistro, EachScreenOpensOnceByItsClassName)
{
    // This test has no fixture, so it registers the screens itself and clears the registry
    // afterwards, leaving later tests unregistered.
    kv::RegistraTelasRelatorios();
    for (const char *classe : {"TFrmRelEst", "TFrmRelEstPreco", "TFormGerencial"})
        EXPECT_TRUE(kv::TelaRegistrada(QString::fromLatin1(classe))) << classe;
    kv::LimpaRegistroTelas();
}

} // namespace
