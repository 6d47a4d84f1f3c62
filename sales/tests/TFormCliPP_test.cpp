// The special payment plans of a customer: the entry group and its checks,
// the terms the customer's book offers, the rows kept pending until Gravar
// writes them together (or giving up drops them) while the other screens
// keep saving on their own, the delete of every plan, and the customer list
// with its print.

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "sales/pricing/TFormCliPP.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Book 10 offers columns 1 (cash) and 2 (30 days), not 3 (90 days); terms 1,
// 2 and 3 use those columns. Customers 801 (locality 1, route 1,
// representative 901) and 802 (locality 2, route 2) have special plans, 803
// has none.
struct PlanosCliente : ::testing::Test, kv::test::BancoDeTela {
    // Data module that naTela reads through QueryCliPP, so rows that are pending and not yet in
    // clipp can be seen there.
    TDMVen modulo;
    // Held as a QPointer so a test that closes the form can see it destroyed. After the deferred
    // delete the pointer reads null, and deleting a null pointer in the destructor does nothing.
    QPointer<TFormCliPP> form;

    PlanosCliente()
    {
        // Set before the form is created and reset to 0 in the destructor, so no later test
        // inherits company 1.
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parfan, parsit, parmuncod) values (1, 'MATRIZ', 'MATRIZ', 'A', 1), "
                 "(801, 'CLIENTE A', 'A', 'A', 1), (802, 'CLIENTE B', 'B', 'A', 1), (803, 'CLIENTE C', 'C', 'A', 1), "
                 "(901, 'VENDEDOR X', 'X', 'A', 1)");
        tdb.exec("insert into rca (rcaparcod) values (901)");
        tdb.exec("insert into rota (rotacod, rotades) values (1, 'NORTE'), (2, 'SUL')");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (10, 'BASE', 1)");
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, '30 DIAS', 30), "
                 "(3, '90 DIAS', 90)");
        // Only columns 1 and 2 are linked to book 10. Plan 3 uses column 3, so the plan search for
        // that customer offers plans 1 and 2 only.
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod) values (10, 1), (10, 2)");
        tdb.exec("insert into pp (ppcod, ppdes, ppclpcod) values (1, 'A VISTA', 1), (2, 'TRINTA', 2), "
                 "(3, 'NOVENTA', 3)");
        tdb.exec("insert into loc (loccod, locdes, locrotacod, loclpcod) values (1, 'VILA', 1, 10), "
                 "(2, 'CENTRO', 2, 10)");
        // Customer 803 shares locality 1 and representative 901 with 801 but has no clipp rows.
        // The customer list filtered by locality 1 or by representative 901 therefore still gives
        // only 801.
        tdb.exec("insert into cli (cliparcod, cliloccod, clircaparcod, climuncodent) values (801, 1, 901, 1), "
                 "(802, 2, null, 1), (803, 1, 901, 1)");
        // The insert puts the columns in a different order from gravadas. Read through gravadas,
        // customer 801's row gives plan 1, column 1, conditions '0', average 0, financial 0,
        // discount 1, extension 0, type 1, which is 1|1|0|0|0|1|0|1.
        tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod, clipppercfin, clippdesc, clippprorrog, "
                 "clipptipo, clippparc, clipp_pp_pz_medio) values (801, 1, 1, 0, 1, 0, 1, '0', 0), "
                 "(802, 2, 2, 2, 0, 10, 1, '30;60', 45)");
        // Every test starts with the form shown, active and loaded on customer 801, whose only
        // stored row is plan 1.
        form = new TFormCliPP;
        kv::test::showActive(form);
        form->CarregaCliente(801);
    }
    ~PlanosCliente() override
    {
        // Cleared so that a print hook set during a test does not outlive it.
        kv::ExecutaRaveHook = nullptr;
        delete form.data();
        CodigoEmpresa = 0;
    }

    // The focus in the screen, active again after a dialog.
    void foca(QWidget *w)
    {
        // The form is made the active window again before setFocus, so the focus change is
        // delivered. processEvents then runs the handlers it triggers, such as the exit of the
        // previous field, before the test goes on.
        QApplication::setActiveWindow(form);
        w->setFocus();
        QCoreApplication::processEvents();
    }
    // A code typed into its field and left, as the user does.
    void digita(TEdit *edit, const QString &texto)
    {
        foca(edit);
        edit->SetText(texto);
        // Moving the focus to EditTipo is the field exit that makes the screen check the code and
        // fill its description and column.
        foca(form->EditTipo);
    }
    // Enter in the extension days.
    void adiciona()
    {
        // Enter is sent from the extension days field. It adds the group as a pending row or, for
        // a term the customer already has, changes that row.
        foca(form->EditProrrog);
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    // The customer's rows as the database holds them.
    QString gravadas(int cliente = 801)
    {
        // Returns one string per customer. Each row's fields are joined by '|' as plan, column,
        // conditions, average term, financial percent, discount, extension and type, and the rows
        // are joined by spaces in plan order.
        return tdb.scalar(QStringLiteral("select string_agg(concat_ws('|', clippppcod, clippclpcod, clippparc, "
                                         "clipp_pp_pz_medio, clipppercfin, clippdesc, clippprorrog, clipptipo), ' ' "
                                         "order by clippppcod) from clipp where clippcliparcod = %1")
                              .arg(cliente));
    }
    // The rows the screen holds, pending ones included.
    QStringList naTela()
    {
        QStringList r;
        TQuery &q = modulo.QueryCliPP;
        // Walking the module's own query includes rows that were added but not saved. The loop
        // leaves the cursor at the end.
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("clippppcod")->AsString() + '|' + q.FieldByName("CliPPPPDes")->AsString();
        // Sorted so the comparison does not depend on the order of the query.
        r.sort();
        return r;
    }
};

TEST_F(PlanosCliente, RowsStayPendingUntilGravarAndAnExistingTermIsAlteredNotAdded)
{
    // The panel shows the loaded customer's code padded to eight digits.
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 00000801");
    EXPECT_FALSE(form->PlanoPagamento.codigo->isEnabled());
    form->tbAlterar->Click();
    ASSERT_TRUE(form->Editando());
    // While the form is editing, leaving the form and searching for another customer are both
    // disabled.
    EXPECT_FALSE(form->tbSair->isEnabled());
    EXPECT_FALSE(form->tbBuscar->isEnabled());

    // The term brings its column; the conditions come sorted with their
    // average term.
    digita(form->PlanoPagamento.codigo, "2");
    // Leaving the plan field fills the plan's description, its column from clp and that column's
    // days.
    EXPECT_EQ(form->PlanoPagamento.descricao->Text(), "TRINTA");
    EXPECT_EQ(form->Coluna.codigo->Text(), "2");
    EXPECT_EQ(form->Coluna.descricao->Text(), "30 DIAS");
    EXPECT_EQ(form->EditCLPQtdeDias->Text(), "30");
    foca(form->EditParc);
    form->EditParc->SetText("90;30;60");
    foca(form->EditPercFin);
    // The conditions were typed as 90;30;60. Leaving the field sorts them and sets the average
    // term: (30+60+90)/3 = 60.
    EXPECT_EQ(form->EditParc->Text(), "30;60;90");
    EXPECT_EQ(form->EditPzMedio->Text(), "60");
    form->EditPercFin->SetText("1,5");
    form->EditProrrog->SetText("5");
    adiciona();
    // After the add the group is cleared for the next entry. The new row exists only on the
    // screen, and the database still holds the single seed row.
    EXPECT_EQ(form->PlanoPagamento.codigo->Text(), "");
    EXPECT_EQ(naTela(), (QStringList{"1|A VISTA", "2|TRINTA"}));
    EXPECT_EQ(gravadas(), "1|1|0|0|0|1|0|1");

    // A term the customer has, double-clicked in the grid and left: Alterar
    // loads its row, and Enter changes it.
    {
        // Puts the dataset on plan 1 so the double-click loads that row.
        ASSERT_TRUE(modulo.QueryCliPP.Locate("clippppcod", 1));
        kv::ModalScript script;
        // The screen asks what to do with a term that already exists. Answering Alterar loads the
        // row for change instead of adding it a second time.
        script.press("&Alterar");
        form->DBGridCliPP->OnDblClick(form->DBGridCliPP);
        EXPECT_EQ(form->PlanoPagamento.codigo->Text(), "1");
        foca(form->EditTipo);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Registro já existente. O que deseja fazer?");
    }
    // The loaded row brings back its stored discount 1 and conditions 0.
    EXPECT_EQ(form->EditDesc->Text(), "1");
    EXPECT_EQ(form->EditParc->Text(), "0");
    form->EditDesc->SetText("3");
    adiciona();
    // Enter changed plan 1 in place, so there are still two rows and none is duplicated. Nothing
    // has been written yet.
    EXPECT_EQ(naTela(), (QStringList{"1|A VISTA", "2|TRINTA"}));
    EXPECT_EQ(gravadas(), "1|1|0|0|0|1|0|1");

    form->tbGravar->Click();
    EXPECT_FALSE(form->Editando());
    EXPECT_TRUE(form->tbExcluir->isEnabled());
    // Gravar writes both pending rows together: plan 1 with discount 3, and plan 2 with 30;60;90,
    // average 60, financial 1.5 (stored with a dot) and extension 5. Customer 802's row is
    // untouched.
    EXPECT_EQ(gravadas(), "1|1|0|0|0|3|0|1 2|2|30;60;90|60|1.5|0|5|1");
    EXPECT_EQ(gravadas(802), "2|2|30;60|45|2|0|10|1");
}

TEST_F(PlanosCliente, AnIncompleteGroupIsRefusedWithItsMessage)
{
    form->tbAlterar->Click();
    // Each case leaves one part of the group empty. Conditions made only of separators count as
    // empty.
    const struct {
        const char *plano, *coluna, *condicoes, *mensagem;
    } casos[] = {
        {"", "2", "30", "Informe o plano de pagamento."},
        {"2", "", "30", "Informe o código da coluna do livro de preço."},
        {"2", "2", "", "Informe as condições."},
        {"2", "2", ";", "Informe as condições."},
        {"2", "2", ";;", "Informe as condições."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.plano) + "/" + c.coluna + "/" + c.condicoes);
        form->PlanoPagamento.codigo->SetText(c.plano);
        form->Coluna.codigo->SetText(c.coluna);
        form->EditParc->SetText(c.condicoes);
        kv::ModalScript script;
        script.press("&OK");
        // Called directly, so no focus change runs between setting the fields and the check. The
        // single warning is dismissed with OK.
        form->AdicionaLinha();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith(c.mensagem));
        // A refused group adds nothing, so the screen keeps only the seed row.
        EXPECT_EQ(naTela(), QStringList{"1|A VISTA"});
    }
}

TEST_F(PlanosCliente, ATermWhoseColumnTheCustomersBookLacksCannotBeChosen)
{
    form->tbAlterar->Click();
    QStringList oferecidos;
    kv::ModalScript script;
    // The search opened for plan 3 is read and then cancelled. Its grid's first field lists the
    // plans the customer's book allows.
    script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &f) {
        TDataSet *ds = f.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            oferecidos << ds->Fields()[0]->AsString();
    }));
    digita(form->PlanoPagamento.codigo, "3");
    EXPECT_EQ(oferecidos, (QStringList{"1", "2"}));
    // Cancelling the search leaves both the plan and the column empty.
    EXPECT_EQ(form->PlanoPagamento.codigo->Text(), "");
    EXPECT_EQ(form->Coluna.codigo->Text(), "");
}

TEST_F(PlanosCliente, OtherScreensSaveWhileThePlansAreEditedAndGivingUpDropsOnlyThePlans)
{
    form->tbAlterar->Click();
    digita(form->PlanoPagamento.codigo, "2");
    form->EditParc->SetText("30");
    adiciona();
    ASSERT_EQ(naTela(), (QStringList{"1|A VISTA", "2|TRINTA"}));

    // Another screen of the same program saves a route meanwhile.
    int outraTela = 0;
    // A second transaction owner, keyed by a local's address, begins and commits while this
    // screen's rows are pending. Its insert is committed right away.
    TControleTransacao::IniciarTransacao(&outraTela);
    ExecutaSQL(QStringLiteral("insert into rota (rotacod, rotades) values (3, 'LESTE')"));
    TControleTransacao::ConfirmarTransacao(&outraTela);
    EXPECT_EQ(tdb.scalar("select rotades from rota where rotacod = 3"), "LESTE");

    kv::ModalScript script;
    script.press("&Sim");
    // Esc on the form, answered with Sim, abandons the edit.
    kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), form->EditTipo);
    EXPECT_FALSE(form->Editando());
    // Only the pending plan row is dropped. The route saved by the other screen stays, and no
    // transaction is left open on vuzov.
    EXPECT_EQ(naTela(), QStringList{"1|A VISTA"});
    EXPECT_EQ(gravadas(), "1|1|0|0|0|1|0|1");
    EXPECT_EQ(tdb.scalar("select rotades from rota where rotacod = 3"), "LESTE");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(PlanosCliente, AFailedGravarChangesNoPlanAndKeepsTheChangesForTheNextOne)
{
    // The trigger makes only the insert of plan 2 fail. The save of both rows therefore fails, and
    // the test checks that plan 1's change is not kept either.
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.clippppcod = 2 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger t_falha before insert on clipp for each row execute function t_falha()");
    form->tbAlterar->Click();
    {
        kv::ModalScript script;
        // Plan 1 already exists for the customer, so typing it raises the question. Alterar loads
        // the row.
        script.press("&Alterar");
        digita(form->PlanoPagamento.codigo, "1");
    }
    form->EditDesc->SetText("7");
    adiciona();
    digita(form->PlanoPagamento.codigo, "2");
    form->EditParc->SetText("30");
    adiciona();
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        // The database's error text reaches the user in one message.
        EXPECT_TRUE(script.last().text.contains("falha injetada"));
    }
    // After the failure the form is still editing, the stored row still has discount 1 and no
    // transaction is left open.
    EXPECT_TRUE(form->Editando());
    EXPECT_EQ(gravadas(), "1|1|0|0|0|1|0|1");
    EXPECT_FALSE(vuzov->InTransaction());

    tdb.exec("drop trigger t_falha on clipp");
    form->tbGravar->Click();
    EXPECT_FALSE(form->Editando());
    // With the trigger dropped, a second Gravar writes the changes that were kept: plan 1 with
    // discount 7, and plan 2 with conditions 30.
    EXPECT_EQ(gravadas(), "1|1|0|0|0|7|0|1 2|2|30|0|0|0|0|1");
}

TEST_F(PlanosCliente, ClosingWhileEditingAsksWhetherToSave)
{
    const struct {
        // Each case gives an answer to the save question, whether the form ends destroyed, and
        // what clipp then holds.
        const char *resposta;
        bool fechada;
        const char *gravadas;
    } casos[] = {
        {"&Cancelar", false, "1|1|0|0|0|1|0|1"},
        {"&Não", true, "1|1|0|0|0|1|0|1"},
        {"&Sim", true, "1|1|0|0|0|1|0|1 2|2|30|0|0|0|0|1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        // A case that closed the form leaves it destroyed, so a new form is built and loaded.
        if (!form) {
            form = new TFormCliPP;
            kv::test::showActive(form);
            form->CarregaCliente(801);
        }
        form->tbAlterar->Click();
        digita(form->PlanoPagamento.codigo, "2");
        form->EditParc->SetText("30");
        adiciona();
        kv::ModalScript script;
        script.press(c.resposta);
        form->Close();
        // Close asks the question. Sending the deferred deletes lets a closed form be destroyed,
        // which turns the QPointer null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.fechada);
        EXPECT_EQ(gravadas(), c.gravadas);
        // Cancelar keeps the form open and editing. The edit is dropped here so the next case
        // starts from browse.
        if (form)
            form->DesisteEdicao();
    }
    // The last case closed the form with Sim, and the module's plan query ends up closed too.
    EXPECT_FALSE(modulo.QueryCliPP.Active());
}

TEST_F(PlanosCliente, SearchLoadsTheCustomerAndExcluirRemovesAllItsPlans)
{
    // Gives customer 802 a plan 1 row as well. The delete must then remove two rows for 802 and
    // leave 801's plan 1 alone.
    tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod, clippparc) values (802, 1, 1, '0')");
    {
        kv::ModalScript script;
        // The search dialog is answered by picking customer 802.
        script.answer(apoiobusca::escolhe("parcod", 802));
        form->tbBuscar->Click();
    }
    EXPECT_EQ(form->Cliente(), 802);
    EXPECT_EQ(form->EditCliDes->Text(), "CLIENTE B");
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 00000802");
    EXPECT_EQ(naTela(), (QStringList{"1|A VISTA", "2|TRINTA"}));
    ASSERT_TRUE(form->tbExcluir->isEnabled());

    kv::ModalScript script;
    script.press("&Sim");
    // Excluir, confirmed with Sim, removes every plan of 802 and nothing of 801.
    form->tbExcluir->Click();
    EXPECT_EQ(gravadas(802), "");
    EXPECT_EQ(gravadas(801), "1|1|0|0|0|1|0|1");
    EXPECT_TRUE(naTela().isEmpty());
    // With no plans left, Excluir is disabled and Alterar stays available.
    EXPECT_FALSE(form->tbExcluir->isEnabled());
    EXPECT_TRUE(form->tbAlterar->isEnabled());
}

TEST_F(PlanosCliente, CustomerListFollowsItsFiltersAndItsPrintGetsTheListsFigures)
{
    tdb.exec("insert into tc (tccod, tcdes) values (5, 'BOLETO')");
    // Collection type 5 has sequence 1 for 802 and sequence 2 for 801, so the
    // first-collection-type filter picks only 802.
    tdb.exec("insert into clitc (clitccliparcod, clitctccod, clitcseq) values (802, 5, 1), (801, 5, 2)");
    form->PageControl1->SetActivePage(form->tsClientes);
    {
        kv::ModalScript script;
        script.press("&OK");
        // Nothing has been selected yet, so printing only warns that there is nothing to print.
        form->bbImprCob->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith("Nao há o que ser Impresso"));
    }
    const auto lista = [&] {
        // Runs the selection and returns the listed customer codes in the query's order.
        form->bbSelecionarClick(form);
        QStringList r;
        for (form->QueryClientes.First(); !form->QueryClientes.Eof(); form->QueryClientes.Next())
            r << form->QueryClientes.FieldByName("cliparcod")->AsString();
        return r;
    };
    const struct {
        const char *caso;
        // Pointer to the filter member this case fills, or null for no filter.
        kv::FiltroCodigo TFormCliPP::*filtro;
        const char *codigo;
        QStringList clientes;
    } casos[] = {
        {"no filter", nullptr, "", {"801", "802"}},
        {"route", &TFormCliPP::Rota, "2", {"802"}},
        {"locality", &TFormCliPP::Localidade, "1", {"801"}},
        {"representative", &TFormCliPP::Vendedor, "901", {"801"}},
        {"first collection type", &TFormCliPP::TipoCobranca, "5", {"802"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // All six filters are cleared first, so each case applies its own filter alone.
        for (auto *f : {&form->Vendedor, &form->AreaVenda, &form->Localidade, &form->Rota, &form->RamoAtividade,
                        &form->TipoCobranca})
            f->codigo->SetText("");
        if (c.filtro)
            (form->*c.filtro).codigo->SetText(c.codigo);
        EXPECT_EQ(lista(), c.clientes);
    }
    // The lower grid follows the customer of the list.
    ASSERT_TRUE(form->QueryClientes.Locate("cliparcod", 802));
    EXPECT_EQ(form->QueryPP.FieldByName("ppdes")->AsString(), "TRINTA");
    EXPECT_EQ(form->QueryPP.FieldByName("clipppercfin")->DisplayText(), "2,00");

    form->TipoCobranca.codigo->SetText("");
    form->Vendedor.codigo->SetText("901");
    // The representative's code filters the list, and its description feeds the print's Vendedor
    // value.
    form->Vendedor.descricao->SetText("VENDEDOR X");
    lista();
    // Company data with a city supplies the place at the start of the date line.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
    kv::test::ImpressaoRave impressao;
    form->bbImprCob->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &filtrada = impressao.impressoes[0];
    EXPECT_EQ(filtrada.arquivo, "CliXCliPP.RAV");
    // Three named values go to the report: the date line, the representative line and the customer
    // count, which is 1 here.
    EXPECT_EQ(filtrada.nomes, (QStringList{"Data", "Vendedor", "QtdeClientes"}));
    const QRegularExpression data("^SAO PAULO, \\d\\d de \\w+ de \\d{4}$");
    EXPECT_TRUE(data.match(filtrada.valores.value(0)).hasMatch()) << filtrada.valores.value(0).toStdString();
    EXPECT_EQ(filtrada.valores.mid(1), (QStringList{"Vendedor: VENDEDOR X", "1"}));
    // Faltam returns the texts missing from the printed output, so an empty list means all were
    // found.
    EXPECT_EQ(impressao.Faltam({"Clientes com Planos de Pagamento Especiais", "Vendedor: VENDEDOR X", "CLIENTE A",
                                "A VISTA"}),
              QStringList{});
    // Only the filtered list is printed, so customer B is absent.
    EXPECT_FALSE(filtrada.texto.contains("CLIENTE B"));

    // Each customer with his own plans under him.
    form->Vendedor.codigo->SetText("");
    lista();
    // The list is put on 802 before printing, to check that printing puts it back there.
    ASSERT_TRUE(form->QueryClientes.Locate("cliparcod", 802));
    form->bbImprCob->Click();
    ASSERT_EQ(impressao.impressoes.size(), 2);
    const QString texto = impressao.texto();
    // Each text is searched from where the previous one was found, so the check also proves order.
    // A missing text gives -1, and the max keeps the search position from going back.
    qsizetype desde = 0;
    for (const char *parte : {"CLIENTE A", "A VISTA", "CLIENTE B", "TRINTA", "30;60", "2,00", "Qtde de Clientes:"}) {
        const qsizetype achado = texto.indexOf(QString::fromLatin1(parte), desde);
        EXPECT_GE(achado, 0) << parte << " missing or out of order\n" << texto.toStdString();
        desde = std::max(achado, desde);
    }
    // The grids are back on the customer the user was on.
    EXPECT_EQ(form->QueryClientes.FieldByName("cliparcod")->AsInteger(), 802);
    EXPECT_EQ(form->QueryPP.FieldByName("ppdes")->AsString(), "TRINTA");
}

} // namespace
