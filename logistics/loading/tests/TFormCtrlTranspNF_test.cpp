// Transport control of invoices: which invoices the list offers, its
// filters (typed texts bound), the marks and their count in the status bar,
// and the driver change: its refusals, each invoice by its own key, and a
// failure part-way that leaves every invoice as it was.
#include "logistics/loading/TFormCtrlTranspNF.h"

#include "core/tests/ApoioTelas.h"
#include "logistics/loading/TransporteNotas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ControleTransporteNotas : ::testing::Test, kv::test::BancoDeTela {
    ControleTransporteNotas()
    {
        kv::test::CriaBaseCarregamento(tdb);
        // Operation 9 has nature 'E', so invoice 105 here and invoice 7 in the driver test are
        // entries the list leaves out.
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(9, 1, 'COMPRA', 'VE', 'E', 'NF', 'GC')");
        // Listed (company 1, the session's): 101 of customers 100 and 101
        // (series 1), 102 (series 2, left today, driver 31). Never listed: 103
        // deleted, 104 a bonus, 105 an entry, and company 2's 101 of customer
        // 100 (its own numbering).
        const struct {
            // One row per invoice: codigo becomes nfcod, numero the printed number, operacao the
            // nfopnfcod; motorista 0 stands for no driver.
            int codigo, numero, empresa, cliente, operacao;
            const char *serie, *status, *saida;
            int motorista;
        } notas[] = {
            {1, 101, 1, 100, 5, "1", "FT", "2026-05-03", 0}, {2, 101, 1, 101, 5, "1", "FT", "2026-05-03", 0},
            {3, 102, 1, 102, 5, "2", "FT", "today", 31},     {4, 103, 1, 100, 5, "1", "EX", "2026-05-03", 0},
            {5, 104, 1, 100, 6, "1", "FT", "2026-05-03", 0}, {6, 105, 1, 100, 9, "1", "FT", "2026-05-03", 0},
            {8, 101, 2, 100, 5, "1", "FT", "2026-05-03", 0},
        };
        // Each invoice becomes one insert: %2 fills both nfnum and nfvc, the two-argument arg
        // fills series and status, 'today' inside date '...' is read by PostgreSQL as the current
        // date, and nullif turns driver 0 into a null nfmotcod. The third row, for example, gets
        // nfdsai = current date and nfmotcod = 31.
        for (const auto &n : notas)
            tdb.exec(QStringLiteral("insert into nf (nfcod, nfnum, nfempparcod, nfparcod, nfserie, nfsta, nfopnfcod, "
                                    "nfvc, nfdemi, nfdsai, nfdlan, nfmotcod) values (%1, %2, %3, %4, '%5', '%6', %7, "
                                    "%2, date '2026-05-02', date '%8', timestamp '2026-05-01 08:00', nullif(%9, 0))")
                         .arg(n.codigo)
                         .arg(n.numero)
                         .arg(n.empresa)
                         .arg(n.cliente)
                         .arg(QLatin1String(n.serie), QLatin1String(n.status))
                         .arg(n.operacao)
                         .arg(QLatin1String(n.saida))
                         .arg(n.motorista));
        // Set after the data so the screen, created later in Abre, takes company 1 as the
        // session's; the destructor puts both codes back to 0.
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~ControleTransporteNotas() override
    {
        // Deletes the form Abre stored in the global pointer before the session codes are cleared.
        delete FormCtrlTranspNF;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TFormCtrlTranspNF *Abre()
    {
        // The screen lives in its global pointer, and "any date" is checked so the default date
        // range filters nothing until a case turns it off.
        FormCtrlTranspNF = new TFormCtrlTranspNF();
        kv::test::showActive(FormCtrlTranspNF);
        FormCtrlTranspNF->CheckQualquerData->SetChecked(true);
        return FormCtrlTranspNF;
    }
    // Each row reads number/customer followed by the trimmed "check" field, so a marked row looks
    // like 101/100X. An inactive query gives an empty list rather than being opened, and the
    // cursor is put back on the first row afterwards.
    static QStringList listadas(TFormCtrlTranspNF *f)
    {
        QStringList n;
        if (!f->QNF.Active())
            return n;
        for (f->QNF.First(); !f->QNF.Eof(); f->QNF.Next())
            n << f->QNF.FieldByName("nfnum")->AsString() + '/' + f->QNF.FieldByName("nfparcod")->AsString()
                     + f->QNF.FieldByName("check")->AsString().trimmed();
        f->QNF.First();
        return n;
    }
    static void marca(TFormCtrlTranspNF *f, int numero, int cliente)
    {
        // Number 101 exists for customers 100 and 101, so the row is found by both fields; the
        // double click then toggles its mark. A failed ASSERT here ends only this helper, not the
        // calling test.
        ASSERT_TRUE(f->QNF.Locate("nfnum;nfparcod", QVariantList{numero, cliente}));
        f->DBGridNotasDblClick(f->DBGridNotas);
    }
    static QString barra(TFormCtrlTranspNF *f)
    {
        // The three panels joined with '|': the invoice count, the label, and the marked count.
        return f->StatusBar1->Panels(0)->Text() + '|' + f->StatusBar1->Panels(1)->Text() + '|'
               + f->StatusBar1->Panels(2)->Text();
    }
    QString motoristas()
    {
        // Drivers of invoices 1 to 3 in nfcod order, a null driver shown as 0; right after setup
        // it reads 101/100:0,101/101:0,102/102:31.
        return noBanco("select string_agg(nfnum || '/' || nfparcod || ':' || coalesce(nfmotcod, 0), ',' order by nfcod) "
                       "from nf where nfcod <= 3");
    }
};

TEST_F(ControleTransporteNotas, ListsOutgoingSalesInvoicesOfTheSessionCompanyUnderTheFilters)
{
    TFormCtrlTranspNF *f = Abre();
    EXPECT_TRUE(f->Caption().startsWith("Controle do Transporte de Notas Fiscais"));
    f->bbSelecionar->Click();
    EXPECT_EQ(listadas(f), (QStringList{"101/100", "101/101", "102/102"}));
    EXPECT_EQ(barra(f), "Qtde de Notas: 3|Notas Selecionadas:|0");
    ASSERT_TRUE(f->QNF.Locate("nfnum", 102));
    EXPECT_EQ(f->QNF.FieldByName("mot")->AsString(), "MOTORISTA VENCIDO");
    EXPECT_EQ(f->QNF.FieldByName("cliente")->AsString(), "CLIENTE C");

    const struct {
        const char *numero, *serie, *cliente;
        int data;  // -1: any date
        QStringList notas;
    } casos[] = {
        {"101", "", "", -1, {"101/100", "101/101"}},
        {"", "2", "", -1, {"102/102"}},
        {"", "1'", "", -1, {}},  // the series is the user's text, quote and all
        {"", "", "101", -1, {"101/101"}},
        {"", "", "", 2, {"102/102"}},  // left today, whatever the entry date
        {"", "", "", 0, {}},           // none entered today
    };
    // Every case sets all filters, so nothing from the previous case carries over; the range is
    // today to today, read against the entry date for option 0 and the exit date for option 2.
    for (const auto &c : casos) {
        f->EditNum->SetText(QLatin1String(c.numero));
        f->EditSerie->SetText(QLatin1String(c.serie));
        f->EditCli->SetText(QLatin1String(c.cliente));
        f->CheckQualquerData->SetChecked(c.data < 0);
        f->RGData->SetItemIndex(c.data < 0 ? 0 : c.data);
        f->DtIni->SetDate(QDate::currentDate());
        f->DtFim->SetDate(QDate::currentDate());
        f->bbSelecionar->Click();
        EXPECT_EQ(listadas(f), c.notas) << c.numero << "|" << c.serie << "|" << c.cliente << "|" << c.data;
    }
}

TEST_F(ControleTransporteNotas, MarksAreCountedInTheStatusBar)
{
    TFormCtrlTranspNF *f = Abre();
    f->bbSelecionar->Click();
    marca(f, 101, 100);
    marca(f, 101, 101);
    marca(f, 102, 102);
    // Three double clicks mark three rows; a second one on 101/101 unmarks it, bringing the count
    // down to 2.
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "3");
    marca(f, 101, 101);
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "2");
    EXPECT_EQ(listadas(f), (QStringList{"101/100X", "101/101", "102/102X"}));
    // The title marks every row afresh, then clears them.
    f->DBGridNotasTitleClick(f->DBGridNotas->Columns(0));
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "3");
    EXPECT_EQ(listadas(f), (QStringList{"101/100X", "101/101X", "102/102X"}));
    f->DBGridNotasTitleClick(f->DBGridNotas->Columns(0));
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "0");
    EXPECT_EQ(listadas(f), (QStringList{"101/100", "101/101", "102/102"}));
}

TEST_F(ControleTransporteNotas, TheNewDriverGoesToEachMarkedInvoiceByItsOwnKey)
{
    // Number 101, series 1 of customer 100 once more, not listed: an entry
    // the customer issued and numbered.
    tdb.exec("insert into nf (nfcod, nfnum, nfempparcod, nfparcod, nfserie, nfsta, nfopnfcod, nfvc, nfdemi, nfdlan, "
             "nftipoemissao) values (7, 101, 1, 100, '1', 'FT', 9, 5, date '2026-05-02', timestamp '2026-05-01 08:00', "
             "'T')");
    TFormCtrlTranspNF *f = Abre();
    // Before Selecionar the list is closed, so Aplicar refuses with the first message; after it,
    // the empty new-driver field brings the second.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->bbAplicar, {"&OK"}), QStringList{"Não há notas para serem alteradas"});
    f->bbSelecionar->Click();
    EXPECT_EQ(kv::test::ClicaRespondendo(f->bbAplicar, {"&OK"}),
              QStringList{"Selecione o novo motorista para as notas"});
    f->EditNovoMot->SetText(QStringLiteral("30"));
    marca(f, 101, 100);
    marca(f, 101, 101);
    // Any answer but Sim changes nothing.
    kv::test::ClicaRespondendo(f->bbAplicar, {"&Não"});
    EXPECT_EQ(motoristas(), "101/100:0,101/101:0,102/102:31");
    EXPECT_EQ(kv::test::ClicaRespondendo(f->bbAplicar, {"&Sim", "&OK"}),
              (QStringList{"Tem certeza que deseja alterar o motorista da(s) nota(s) selecionada(s)?",
                           "Notas alteradas com sucesso"}));
    EXPECT_EQ(motoristas(), "101/100:30,101/101:30,102/102:31");
    // Invoice 7 shares number 101, series 1 and customer 100 with invoice 1; its driver staying
    // null shows the update did not pick rows by those three fields.
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || coalesce(nfmotcod, 0), ',' order by nfcod) from nf where "
                      "nfcod = 7"),
              "7:0")
        << "the entry sharing number, series and customer keeps its driver";
    EXPECT_FALSE(f->QNF.Active()) << "the list is empty until selected again";
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "0");
}

TEST_F(ControleTransporteNotas, AFailureOnTheSecondInvoiceLeavesTheFirstAsItWas)
{
    // The trigger raises on any update of a row of customer 101, so changing 101/101 fails;
    // whatever order the updates run in, 101/100 must still read driver 0 afterwards.
    tdb.exec("create function falha_nf() returns trigger language plpgsql as $$ begin "
             "if new.nfparcod = 101 then raise exception 'falha injetada'; end if; return new; end $$;"
             "create trigger falha_nf before update on nf for each row execute function falha_nf()");
    TFormCtrlTranspNF *f = Abre();
    f->bbSelecionar->Click();
    f->EditNovoMot->SetText(QStringLiteral("30"));
    marca(f, 101, 100);
    marca(f, 101, 101);
    kv::ModalScript script;
    script.press("&Sim");
    // The database error leaves the click as kv::BaseException once Sim has confirmed.
    EXPECT_THROW(f->bbAplicar->Click(), kv::BaseException);
    EXPECT_EQ(motoristas(), "101/100:0,101/101:0,102/102:31");
    // The failure leaves no transaction open on the connection.
    EXPECT_FALSE(vuzov->InTransaction());
    EXPECT_EQ(listadas(f), (QStringList{"101/100X", "101/101X", "102/102"})) << "the list stays open";
}

} // namespace
