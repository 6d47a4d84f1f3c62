// The telesales attendance form: opened by its routine key with the
// telesales channel and the situations of its status level, the customer's
// statement, the visit and prospect lists and starting a visit; the order
// tab's header, its entry line and items, the order discount fields, the
// stock simulation and the price justification's refusals.

#include "sales/telesales/TFrmApoio.h"

#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/RegistroVendas.h"
#include "sales/orders/StatusPedido.h"
#include "sales/telesales/BuscasApoio.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/PedidoApoio.h"
#include "sales/telesales/ExtratoApoio.h"
#include "sales/telesales/VisitasApoio.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Exercises the attendance form through two fixtures. TelaApoio seeds partners, titles, orders and
// visits for company 10 and user 101. TelaItensApoio works on the retail sales database, with
// helpers that type a product code, post item rows straight into QueryPVI and load a stored order.
// Each test opens the form through its routine key with abre, then calls handlers directly and
// reads the datasets, edits and status panels. Every step that could raise a box runs under a
// ModalScript, which answers it with a scripted button, result or search choice and records what
// was shown. The fixture destructors delete any form left in FrmApoio and clear the screen
// registry, so no test sees another's form.
QString corpo(const kv::ShownDialog &d)
{
    // Keeps everything after the first newline of the recorded text, later lines included; a text
    // with no newline yields an empty string.
    return d.text.section(QLatin1Char('\n'), 1);
}

// Fixture for the form-level tests: BancoDeTela supplies the tdb database the constructor seeds,
// and each test opens the form itself through abre.
struct TelaApoio : ::testing::Test, kv::test::BancoDeTela {
    // Null until abre succeeds; a test that never calls abre must not touch it.
    TFrmApoio *f = nullptr;

    TelaApoio()
    {
        // Seeds company 10's configuration and the rows the tests count on. Customers 60 and 61
        // are in sales area 2 and prospect 62 is in area 1. Title 1 of customer 60 falls due today
        // and title 2 of customer 61 fell due yesterday. Of the five orders of representative 7,
        // only order 1 (AP, three days old) and order 2 (FT) are customer 60's. Of the seven
        // visits, only 1, 2 and 6 are pending visits of user 101 between yesterday and tomorrow: 3
        // is user 102's, 4 is five days old, 5 is done and 7 is representative 7's.
        tdb.exec(R"(insert into conf (confempparcod, conf_lay_col_disp_pvi, conf_usa_clicabecas_gado) values (10, 0, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into par (parcod, pardes, parmuncod, parsit) values (101, 'ANA SOUZA', 3550308, 'A'),
              (102, 'BRUNO LIMA', 3550308, 'A'), (7, 'REPRESENTANTE SETE', 3550308, 'A'),
              (60, 'CLIENTE EM DIA', 3550308, 'A'), (61, 'CLIENTE ATRASADO', 3304557, 'A'),
              (62, 'PROSPECT NOVO', 3550308, 'A');
            insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
            insert into rca (rcaparcod) values (7);
            insert into cli (cliparcod, clista, cli_av_codigo, climuncodent, cliusuparcodalterando) values
              (60, 'M', 2, 3550308, 0), (61, 'M', 2, 3304557, 0), (62, 'M', 1, 3304557, 0);
            insert into tc (tccod, tcdes, tctdoc) values (1, 'CARTEIRA', 'CAR');
            insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docdlan, docv, doctccod, docdevparcod) values
              (10, 1, 'CRC', 'LA', current_date, now(), 100, 1, 60),
              (10, 2, 'CRC', 'LA', current_date - 1, now(), 50, 1, 61);
            insert into pp (ppcod, ppdes) values (1, 'A VISTA');
            insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values (211, 'VENDA', 'S', 'VE', 'NF', 1);
            insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, pvvt) values
              (1, 10, 60, 7, 1, 1, 211, 'AP', now() - interval '3 days', 100),
              (2, 10, 60, 7, 1, 1, 211, 'FT', now() - interval '10 days', 200),
              (3, 10, 61, 7, 1, 1, 211, 'EX', now() - interval '1 day', 10),
              (4, 10, 61, 7, 1, 1, 211, 'NC', now() - interval '1 day', 10),
              (5, 10, 61, 7, 1, 1, 211, 'RJ', now() - interval '1 day', 10);
            insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_data_realizacao,
                                 visitas_cod_vendedor, visitas_cod_vendedor_realizou, visitas_nat, visitas_tipo) values
              (1, 61, current_date + interval '10 hours', null, 101, null, 'E', 'N'),
              (2, 60, current_date + interval '9 hours', null, 101, null, 'I', 'R'),
              (3, 60, current_date + interval '8 hours', null, 102, null, 'I', 'N'),
              (4, 60, current_date - interval '5 days', null, 101, null, 'I', 'N'),
              (5, 62, current_date + interval '11 hours', current_date + interval '11 hours 30 minutes', 101, 101, 'I', 'P'),
              (6, 60, current_date + interval '1 day 7 hours', null, 101, null, 'I', 'N'),
              (7, 62, current_date + interval '12 hours', null, 7, null, 'I', 'N');)");
        // Globals the form is opened under; the destructor puts both back to 0 so later tests do
        // not inherit company 10 or user 101.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Registers the sales screens that AbrirRotina looks the routine key up in; the destructor
        // clears the registry again.
        kv::RegistraTelasVendas();
    }
    ~TelaApoio() override
    {
        // A test that closed the form and let the deferred delete run has already left FrmApoio
        // null, so nothing is deleted twice.
        if (FrmApoio)
            delete FrmApoio;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Opens the form by its routine key and keeps in f the same pointer the global FrmApoio holds.
    void abre()
    {
        ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
        ASSERT_TRUE(FrmApoio);
        f = FrmApoio;
    }
    // Collects one column of every row as text, then rewinds to the first row so fields read
    // afterwards see the first record again; an empty dataset yields an empty list. Example: the
    // visit list seeded for user 101 gives "1", "2", "6".
    static QStringList coluna(TDataSet &ds, const char *nome)
    {
        QStringList valores;
        for (ds.First(); !ds.Eof(); ds.Next())
            valores << ds.FieldByName(QString::fromLatin1(nome))->AsString();
        ds.First();
        return valores;
    }
};

TEST_F(TelaApoio, TheRoutineKeyOpensOneTelesalesFormWithTheSituationsOfItsLevel)
{
    // The stored level is saved here and written back at the end, because the test blanks it to
    // see the form's default level.
    const QString anterior = LeRegistro(QStringLiteral("frmapoio_nivel_status"));
    GravaRegistro(QStringLiteral("frmapoio_nivel_status"), QString());
    abre();
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Apoio - Tavrin Gestão")));
    EXPECT_EQ(f->Canal, "TL");
    // With the stored level blank the form takes level OR, whose two situations fill ComboSit.
    EXPECT_EQ(f->NivelStatus, "OR");
    EXPECT_EQ(f->ComboSit->Items(), (QStringList{QStringLiteral("NC - Orçamento"), QStringLiteral("AP - Aceito Pendente")}));
    EXPECT_EQ(f->PageControlPV->count(), 4);
    EXPECT_EQ(f->PageControlCLI->count(), 6);
    // Read with conf_usa_clicabecas_gado seeded as 'N' for company 10.
    EXPECT_EQ(f->LabelCabecasGado->Caption(), "Qtde. de Funcionarios");
    // The representatives' list starts on its blank item; the user is none.
    EXPECT_EQ(f->ComboVendedor->ItemIndex(), 0);
    // User 101 has no row in rca (only partner 7 has one), so the user is not a representative
    // here.
    EXPECT_FALSE(f->UsuarioRCA);
    // Opening the same key again hands back the form already open; FrmApoio still points at f.
    ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
    EXPECT_EQ(FrmApoio, f);
    // The municipality list buttons do nothing and say nothing.
    kv::ModalScript script;
    // The click runs under a ModalScript so any dialog would be recorded; the empty list shows
    // none opened.
    f->bbCidade->Click();
    EXPECT_TRUE(script.shown().empty());
    f->Close();
    // Close only posts the deletion; processing the deferred-delete events destroys the form,
    // after which the global FrmApoio reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmApoio, nullptr);

    // Each status level offers its two situations; an unknown one none.
    const struct {
        const char *nivel;
        QStringList itens;
    } niveis[] = {{"AC", {QStringLiteral("AP - Aceito Pendente"), QStringLiteral("CA - Crédito Analisado")}},
                  {"AP", {QStringLiteral("CA - Crédito Analisado"), QStringLiteral("AA - Aceito Aprovado")}},
                  {"XX", {}}};
    // SituacoesPedido maps a level to its two situations: AC gives AP and CA, AP gives CA and AA,
    // and an unknown level such as XX gives an empty list; the level is streamed into the failure
    // message to name the case.
    for (const auto &n : niveis)
        EXPECT_EQ(kv::SituacoesPedido(QString::fromLatin1(n.nivel)), n.itens) << n.nivel;
    // Puts back the level read at the start so other tests see the registry as it was.
    GravaRegistro(QStringLiteral("frmapoio_nivel_status"), anterior);
}

TEST_F(TelaApoio, TheStatementShowsTitlesOrdersAndDaysWithoutPurchase)
{
    abre();
    // Loads customer 60 into the register and into its statement queries.
    f->Cadastro->AbreParceiro(60);
    // Due today: no delay.
    EXPECT_EQ(coluna(f->QueryExt, "atraso"), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(kv::PossuiTituloAtrasado(&f->QueryExt));
    // The open-order list holds order 1 (AP) and the history holds order 2 (FT); orders 3 to 5 are
    // customer 61's and appear in neither.
    EXPECT_EQ(coluna(f->QiPV, "pvcod"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(coluna(f->QHistPV, "pvcod"), QStringList{QStringLiteral("2")});
    // Days without purchase count from the most recent order, order 1 of three days ago; order 2
    // is ten days old.
    EXPECT_EQ(f->EditDiasSemCompra->Text(), "3");
    EXPECT_EQ(f->EditValorVendido->Text(), "0,00");
    EXPECT_FALSE(f->EditLimDisp->Text().isEmpty());

    // A quote, a cancelled and a rejected order of today are no purchase:
    // the days still count from the order of three days ago.
    tdb.exec(R"(insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, pvvt)
        values (8, 10, 60, 7, 1, 1, 211, 'EX', now(), 10), (9, 10, 60, 7, 1, 1, 211, 'NC', now(), 10),
               (10, 10, 60, 7, 1, 1, 211, 'RJ', now(), 10))");
    // Reloading the same customer rereads its statement with today's three new orders in place.
    f->Cadastro->AbreParceiro(60);
    EXPECT_EQ(f->EditDiasSemCompra->Text(), "3");

    // Only cancelled, unregistered and rejected orders: no days shown.
    f->Cadastro->AbreParceiro(61);
    // Customer 61's only orders are 3 (EX), 4 (NC) and 5 (RJ), none of them a purchase, so the
    // field stays empty rather than showing 0.
    EXPECT_EQ(f->EditDiasSemCompra->Text(), "");
    // Title 2 fell due yesterday, one day late.
    EXPECT_EQ(coluna(f->QueryExt, "atraso"), QStringList{QStringLiteral("1")});

    // Chosen in the customer search, the overdue title warns.
    f->Cadastro->AbreParceiro(0);
    kv::ModalScript script;
    // The customer search is answered with the row of partner 61; result(1) then closes the box
    // that follows.
    script.answer(apoiobusca::escolhe(QStringLiteral("parcod"), 61));
    script.result(1);
    f->tbclibuscarClick();
    EXPECT_EQ(f->Cadastro->CodigoCliente(), 61);
    // Two boxes were shown: the search list, then the warning about customer 61's overdue title.
    ASSERT_EQ(script.shown().size(), 2u);
    // The warning is told apart by the flags value the script recorded for it.
    EXPECT_EQ(script.shown()[1].flags, 4);
    EXPECT_EQ(corpo(script.shown()[1]), "Este cliente possui pendência financeira.");
}

TEST_F(TelaApoio, TheVisitListsFilterSortAndCount)
{
    abre();
    // Page 2 is the visit list.
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate().addDays(-1));
    f->Dtf->SetDate(QDate::currentDate().addDays(1));
    // Lists user 101's pending visits from yesterday through tomorrow.
    f->bbSelecionarVisitas->Click();
    // The user's own pending visits of the period, by day and then by name.
    EXPECT_EQ(coluna(f->QVisitas, "visitas_cod"), (QStringList{"1", "2", "6"}));
    // The status panel counts the listed rows.
    EXPECT_EQ(f->stVisita->Panels(0)->Text(), "Total de visitas: 3");
    // The agenda popup opens over a pending visit and, once the list shows done visits, is
    // refused.
    EXPECT_TRUE(f->popmenuagendaPopup());

    // Situation index 1 lists done visits instead: visit 5 is the only one with a realization
    // date.
    f->ComboSitV->SetItemIndex(1);
    f->bbSelecionarVisitas->Click();
    EXPECT_EQ(coluna(f->QVisitas, "visitas_cod"), QStringList{"5"});
    EXPECT_EQ(f->stVisita->Panels(0)->Text(), "Total de visitas: 1");
    EXPECT_FALSE(f->popmenuagendaPopup());

    // Prospects of sales area 1, of every representative when none is chosen.
    f->PageControlPV->SetActivePageIndex(3);
    // Date-kind index 1 with both pickers on today narrows the prospect period to today.
    f->ComboData->SetItemIndex(1);
    f->DateTimePicker1->SetDate(QDate::currentDate());
    f->DateTimePicker2->SetDate(QDate::currentDate());
    f->bbSelecionarProspects->Click();
    // Prospect 62 is the only customer in area 1; its pending visit 7 is listed even though it
    // belongs to representative 7, not to the user.
    EXPECT_EQ(coluna(f->QProspect, "visitas_cod"), QStringList{"7"});
    EXPECT_EQ(f->stProspect->Panels(0)->Text(), "Total de visitas: 1");
    // A city filter of the prospects is the customer's delivery city.
    f->Edit12->SetText(QStringLiteral("3550308"));
    f->bbSelecionarProspects->Click();
    EXPECT_TRUE(f->QProspect.IsEmpty());
}

TEST_F(TelaApoio, AVisitOrProspectFilterCodeThatIsNoWholeNumberIsRefusedNamingItsField)
{
    // "1,2" or "12a" (pasted: the keys let only digits through) is no code:
    // never read as 0, which lists every area, group or city.
    abre();
    // Both lists are filled before any bad code is typed, so each case can show them untouched
    // afterwards.
    f->Dti->SetDate(QDate::currentDate().addDays(-1));
    f->Dtf->SetDate(QDate::currentDate().addDays(1));
    f->ComboData->SetItemIndex(1);
    f->DateTimePicker1->SetDate(QDate::currentDate());
    f->DateTimePicker2->SetDate(QDate::currentDate());
    f->PageControlPV->SetActivePageIndex(2);
    f->bbSelecionarVisitas->Click();
    ASSERT_EQ(coluna(f->QVisitas, "visitas_cod"), (QStringList{"1", "2", "6"}));
    f->PageControlPV->SetActivePageIndex(3);
    f->bbSelecionarProspects->Click();
    ASSERT_EQ(coluna(f->QProspect, "visitas_cod"), QStringList{"7"});
    // Each case names the page, the filter field, the label the message must quote, the button
    // that runs the list and the rows that list must still hold.
    const struct {
        int pagina;
        TEdit *campo;
        const char *rotulo;
        TBitBtn *botao;
        TQuery *lista;
        QStringList listados;
    } casos[] = {
        {2, f->EditFAVCod, "Área de Venda", f->bbSelecionarVisitas, &f->QVisitas, {"1", "2", "6"}},
        {2, f->EditFCGCod, "Grupo", f->bbSelecionarVisitas, &f->QVisitas, {"1", "2", "6"}},
        {2, f->Edit15, "Cidade", f->bbSelecionarVisitas, &f->QVisitas, {"1", "2", "6"}},
        {3, f->Edit12, "Cidade", f->bbSelecionarProspects, &f->QProspect, {"7"}},
    };
    // Every filter field is tried with both malformed texts.
    for (const auto &c : casos)
        for (const char *texto : {"1,2", "12a"}) {
            SCOPED_TRACE(std::string(c.rotulo) + " / " + texto);
            f->PageControlPV->SetActivePageIndex(c.pagina);
            // Focus starts on the button, so the field getting it back proves the refusal moved it
            // there.
            c.botao->SetFocus();
            c.campo->SetText(QString::fromLatin1(texto));
            kv::ModalScript script;
            // The single message box is acknowledged with OK.
            script.press("OK");
            EXPECT_NO_THROW(c.botao->Click());
            EXPECT_EQ(script.shown().size(), 1u);
            if (!script.shown().empty())
                EXPECT_EQ(corpo(script.last()),
                          QStringLiteral("Valor inválido para o campo \"%1\".").arg(QString::fromUtf8(c.rotulo)));
            // The refused field regains focus and keeps the typed text for the attendant to
            // correct.
            EXPECT_EQ(f->focusWidget(), c.campo);
            EXPECT_EQ(c.campo->Text(), QString::fromLatin1(texto));
            // The list keeps the rows of the earlier valid selection.
            EXPECT_EQ(coluna(*c.lista, "visitas_cod"), c.listados);
            // Emptied so the next case starts with no filter on this field.
            c.campo->SetText(QString());
        }
}

TEST_F(TelaApoio, StartingAnExternalVisitAsksFirstAndLocksTheCustomer)
{
    abre();
    f->PageControlPV->SetActivePageIndex(2);
    // Only today: pending visits 1 and 2 of user 101, with visit 1 first by customer name.
    f->Dti->SetDate(QDate::currentDate());
    f->Dtf->SetDate(QDate::currentDate());
    f->bbSelecionarVisitas->Click();
    // Visit 1 is customer 61's visit with visitas_nat 'E'.
    ASSERT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 1);
    {
        kv::ModalScript script;
        // Declining the question starts no visit, so VisitaAtendida stays 0.
        script.press(QStringLiteral("&Não"));
        f->RealizarVisita1Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Este atendimento é externo! Deseja realmente realizar esta visita?");
        EXPECT_EQ(f->VisitaAtendida, 0);
    }
    {
        kv::ModalScript script;
        // Accepting starts visit 1: VisitaAtendida takes its code, and a new order opens in insert
        // mode for customer 61 on page 0.
        script.press(QStringLiteral("&Sim"));
        f->RealizarVisita1Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->VisitaAtendida, 1);
        // A new order for the visit's customer.
        EXPECT_EQ(f->QueryPV.State(), dsInsert);
        EXPECT_EQ(f->Cadastro->CodigoCliente(), 61);
        EXPECT_EQ(f->PageControlPV->ActivePageIndex(), 0);
        // The customer can no longer be replaced by a new or searched one while the visit's order
        // is typed.
        EXPECT_FALSE(f->tbclinovo->isEnabled());
        EXPECT_FALSE(f->tbclibuscar->isEnabled());
    }
    // While the order is typed no other visit starts.
    f->PageControlPV->SetActivePageIndex(2);
    // Moves to visit 2, customer 60's visit with visitas_nat 'I'.
    f->QVisitas.Next();
    ASSERT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
    {
        kv::ModalScript script;
        // With QueryPV still inserting, the call shows nothing and keeps visit 1 as the attended
        // one.
        f->RealizarVisita1Click();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(f->VisitaAtendida, 1);
    }
    // An internal visit starts without the question.
    f->QueryPV.Cancel();
    kv::ModalScript script;
    // Visit 2 starts without any question and opens an order for its customer, 60.
    f->RealizarVisita1Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(f->VisitaAtendida, 2);
    EXPECT_EQ(f->QueryPV.State(), dsInsert);
    EXPECT_EQ(f->Cadastro->CodigoCliente(), 60);
}

TEST_F(TelaApoio, TheTitleSearchFindsARowWhoseNameBeginsWithTheText)
{
    abre();
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate().addDays(-1));
    f->Dtf->SetDate(QDate::currentDate().addDays(1));
    f->bbSelecionarVisitas->Click();
    // Builds the answer for the next input dialog: it types the given text and accepts.
    const auto responde = [](const QString &texto) {
        return kv::ModalAnswer::with<QInputDialog>([texto](QInputDialog &d) {
            d.setTextValue(texto);
            d.accept();
        });
    };
    kv::ModalScript script;
    script.answer(responde(QStringLiteral("cliente em")));
    // A click on the razao column title asks for a text and moves to the first row whose name
    // starts with it, ignoring case: 'cliente em' reaches visit 2 of 'CLIENTE EM DIA'.
    f->DBGridVisitasTitleClick(f->DBGridVisitas, QStringLiteral("razao"));
    EXPECT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
    // Text found only further inside the name is not a match.
    script.answer(responde(QStringLiteral("DIA"))).result(1);
    f->DBGridVisitasTitleClick(f->DBGridVisitas, QStringLiteral("razao"));
    // Three boxes in all: the two input dialogs and the not-found message.
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(corpo(script.shown()[2]), "Registro não encontrado.");
    // A failed search leaves the cursor where the previous search put it.
    EXPECT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
}

// The first column of every row of a lookup statement, ":0" bound.
QStringList primeiraColuna(const QString &sql, const QVariant &parametro)
{
    QStringList valores;
    // The single value is bound to the statement's ":0" placeholder.
    const auto q = AbreConsulta(sql, parametro);
    // Reads from the position the opened query starts on and keeps only the first field of each
    // row.
    for (; !q->Eof(); q->Next())
        valores << q->Fields()[0]->AsString();
    return valores;
}

TEST_F(TelaApoio, EveryLookupStatementOfTheFormRunsAndFindsItsRows)
{
    // The price columns come first: each adds its column to the price tables.
    tdb.exec(R"(insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30);
        insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10))");
    // Adds the retail products that the product search further down lists.
    kv::test::CriaProdutosVarejo(tdb);
    // Only customer 60 is user 101's, with clircaparcod 101, group 4, book 5 and term 30; the
    // others go to representative 7 and group 5. Operations 211 and 213 are active sales, 101 is a
    // purchase and 214 is inactive. Customer 60 has collection type 1 and customer 61 type 2. Plan
    // 2 has an average term of 90 days against plan 1's 0.
    tdb.exec(R"(insert into ra (racod, rades) values (1, 'MERCEARIA'), (2, 'PADARIA');
        insert into loc (loccod, locdes) values (1, 'CAPITAL'), (2, 'INTERIOR');
        insert into area_venda (av_codigo, av_descricao) values (2, 'NORTE'), (3, 'SUL');
        insert into cliente_grupo (cg_codigo, cg_descricao) values (4, 'ATACADO'), (5, 'VAREJO');
        update cli set clircaparcod = 101, cli_cg_codigo = 4, clilpcod = 5, clipz = 30 where cliparcod = 60;
        update cli set clircaparcod = 7, cli_cg_codigo = 5 where cliparcod <> 60;
        update par set parcnpjcpf = '52998224725' where parcod = 7;
        update opnf set opnfsta = 'G', opnfsit = 'A' where opnfcod = 211;
        insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, opnf_conta_id) values
          (213, 'VENDA TELE', 'S', 'VE', 'G', 'A', 'NF', 1), (101, 'COMPRA', 'E', 'CO', 'G', 'A', 'NF', 1),
          (214, 'VENDA INATIVA', 'S', 'VE', 'G', 'I', 'NF', 1);
        update tc set tccom = 'S' where tccod = 1;
        insert into tc (tccod, tcdes, tctdoc, tccom) values (2, 'BOLETO', 'BO', 'S');
        insert into clitc (clitccliparcod, clitctccod, clitcseq) values (60, 1, 1), (61, 2, 1);
        update pp set ppcom = 'S', ppclpcod = 1, pp_pz_medio = 0 where ppcod = 1;
        insert into pp (ppcod, ppdes, ppcom, ppclpcod, pp_pz_medio) values (2, 'NOVENTA DIAS', 'S', 1, 90);
        insert into lpclp (lpclplpcod, lpclpclpcod) values (5, 1);)");
    abre();
    // Customer 60 is loaded, so the partner-bound lookups work on its collection types and plans.
    f->Cadastro->AbreParceiro(60);
    // Book 5 is the book lpclp ties plan class 1 to.
    f->LivroCliente = 5;
    // The order side's code fields by name, as the order tab names them.
    const auto controle = [this](const char *nome) {
        auto *w = new QWidget(f);
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    };
    // Kind 1 turns a code into its description and kind 2 lists codes for a LIKE text; a blank
    // descricao means the code is outside that lookup's rows.
    const struct {
        QWidget *controle;
        QVariant codigo;      // kind 1: this code ...
        QString descricao;    // ... reads this description
        QString busca;        // kind 2: this search text ...
        QStringList codigos;  // ... lists these codes
    } casos[] = {
        {f->DBEdit8, 3304557, "RIO DE JANEIRO", "%SAO%", {"3550308"}},
        {f->DBEdit24, 3550308, "SAO PAULO", "%", {"3304557", "3550308"}},
        {f->DBEdit32, 3550308, "SAO PAULO", "RIO%", {"3304557"}},
        {f->Edit15, 3550308, "SAO PAULO", "%", {"3304557", "3550308"}},
        {f->Edit12, 3304557, "RIO DE JANEIRO", "%", {"3304557", "3550308"}},
        {f->DBEdit2, 2, "PADARIA", "%", {"1", "2"}},
        {f->DBEdit36, 1, "CAPITAL", "INT%", {"2"}},
        // Only the areas and groups of the user's own customers.
        {f->EditFAVCod, 2, "NORTE", "%", {"2"}},
        {f->EditFAVCod, 3, "", "%", {"2"}},
        {f->EditFCGCod, 4, "ATACADO", "%", {"4"}},
        {f->EditFCGCod, 5, "", "%", {"4"}},
        {controle("DBEdit46"), 7, "REPRESENTANTE SETE", "%SETE", {"7"}},
        {controle("DBEdit53"), 101, "", "%", {"7"}},
        // Sale operations only, active ones, of the statuses the order may take.
        {controle("DBEdit48"), 213, "VENDA TELE - G", "VENDA%", {"211", "213"}},
        {controle("DBEdit48"), 101, "", "%", {"211", "213"}},
        // The loaded partner's collection types.
        {controle("DBEdit44"), 1, "CARTEIRA", "%", {"1"}},
        {controle("DBEdit44"), 2, "", "%", {"1"}},
        // The plans of the customer's book within the customer's term.
        {controle("DBEdit43"), 1, "A VISTA", "%", {"1"}},
        {controle("DBEdit43"), 2, "", "%", {"1"}},
    };
    // Each case checks both kinds for one control; the control's name labels any failure.
    for (const auto &c : casos) {
        const QString nome = c.controle->objectName();
        // RetornaValor may return several columns as a list; only the first is compared.
        const QVariant lido = RetornaValor(f->SQLBusca(c.controle, 1), c.codigo);
        EXPECT_EQ((lido.typeId() == QMetaType::QVariantList ? lido.toList().value(0) : lido).toString(), c.descricao)
            << nome.toStdString() << " " << c.codigo.toString().toStdString();
        // Kind 2 binds the search text as ":0"; for example the area lookup with '%' lists only
        // area 2, the area of user 101's customer 60.
        EXPECT_EQ(primeiraColuna(f->SQLBusca(c.controle, 2), c.busca), c.codigos) << nome.toStdString();
    }
    // A typed text is a parameter, with its LIKE meaning kept.
    EXPECT_EQ(primeiraColuna(f->SQLBusca(f->DBEdit2, 2), QStringLiteral("X' or 1=1 --")), QStringList());
    // '_' keeps its one-character LIKE meaning, so 'PA_ARIA' finds activity 2, PADARIA.
    EXPECT_EQ(primeiraColuna(f->SQLBusca(f->DBEdit2, 2), QStringLiteral("PA_ARIA")), QStringList{"2"});

    // The product search by layout: 0 and 1 list the book's products, any
    // other layout has no statement; nor has a kind-1 product lookup.
    // Layout 1 prices by the column of the order's plan.
    f->QueryPV.Close();
    // QueryPV's first parameter is the order code and its second the company; order 1 of company
    // 10 is loaded so the product search has an order to price against.
    f->QueryPV.Params[0].SetAsInteger(1);
    f->QueryPV.Params[1].SetAsInteger(10);
    f->QueryPV.Open();
    f->LivroCliente = 5;
    QWidget *produto = controle("Editcodpro");
    // A product has no kind-1 statement at all.
    EXPECT_TRUE(f->SQLBusca(produto, 1).isEmpty());
    for (int layout : {0, 1}) {
        f->LayoutBuscaProduto = layout;
        // Both layouts list product code 1 for 'ARROZ%', in two rows.
        EXPECT_EQ(primeiraColuna(f->SQLBusca(produto, 2), QStringLiteral("ARROZ%")), (QStringList{"1", "1"}))
            << layout;
    }
    // Layout 2 has no statement, so SQLBusca returns an empty string.
    f->LayoutBuscaProduto = 2;
    EXPECT_TRUE(f->SQLBusca(produto, 2).isEmpty());
    // A control without an entry, or a kind other than 1 and 2, has none.
    EXPECT_TRUE(f->SQLBusca(f->DBEditParCNPJCPF, 1).isEmpty());
    // DBEdit8 has lookups, but only for kinds 1 and 2.
    EXPECT_TRUE(f->SQLBusca(f->DBEdit8, 3).isEmpty());
}

TEST_F(TelaApoio, LeavingARegisterCodeFieldLooksTheChangedCodeUp)
{
    tdb.exec("insert into ra (racod, rades) values (1, 'MERCEARIA'), (2, 'PADARIA')");
    abre();
    f->Cadastro->AbreParceiro(60);
    // Customer 60's delivery municipality, 3550308, is shown by name as soon as the customer
    // loads.
    EXPECT_EQ(f->EditMunDesEnt->Text(), "SAO PAULO");
    // For plain edits: enter, type and leave, as the attendant would.
    const auto entraDigitaSai = [](kv::EditBase *e, const QString &texto) {
        e->DoEnter();
        e->SetText(texto);
        e->DoExit();
    };
    // The data-aware edit is driven through EditBase's enter and exit hooks.
    auto *ent = static_cast<kv::EditBase *>(f->DBEdit24);
    TField *entrega = f->Cadastro->QueryCli.FieldByName(QStringLiteral("climuncodent"));
    // A data-aware field: what the attendant types is the column's value.
    const auto entraDigitaSaiCampo = [ent, entrega](int codigo) {
        ent->DoEnter();
        entrega->SetAsInteger(codigo);
        ent->DoExit();
    };
    {
        // Browsing, nothing is looked up.
        kv::ModalScript script;
        // Outside edit mode, leaving the field looks nothing up and opens no list.
        ent->DoEnter();
        ent->DoExit();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(LembrarCodigo);
    }
    // Puts the customer in edit mode, in which leaving a code field does look the code up.
    ASSERT_TRUE(f->Cadastro->Alterar());
    {
        // A known code fills its descriptions without a list.
        kv::ModalScript script;
        // 3304557 exists: its name and state fill in with no dialog.
        entraDigitaSaiCampo(3304557);
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(f->EditMunDesEnt->Text(), "RIO DE JANEIRO");
        EXPECT_EQ(f->EditMunUFEnt->Text(), "RJ");
    }
    {
        // An unknown code opens the municipality list; the chosen row fills
        // the field and its descriptions.
        kv::ModalScript script;
        // The municipality list, opened for the unknown 999, is answered with the row of 3550308,
        // which is written back into the column.
        script.answer(apoiobusca::escolhe(QStringLiteral("muncod"), 3550308));
        entraDigitaSaiCampo(999);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(entrega->AsInteger(), 3550308);
        EXPECT_EQ(f->EditMunDesEnt->Text(), "SAO PAULO");
    }
    {
        // Changed and typed back, the code keeps its descriptions without a
        // lookup.
        kv::ModalScript script;
        // Ends on 3550308, the code it held on entry, so no lookup runs and the descriptions stay.
        ent->DoEnter();
        entrega->SetAsInteger(35503);
        entrega->SetAsInteger(3550308);
        ent->DoExit();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(f->EditMunDesEnt->Text(), "SAO PAULO");
        EXPECT_EQ(f->EditMunUFEnt->Text(), "SP");
    }
    {
        // The activity field and a filter field follow the same pattern.
        kv::ModalScript script;
        auto *ra = static_cast<kv::EditBase *>(f->DBEdit2);
        ra->DoEnter();
        // Activity 2 fills EditRADes with PADARIA from the ra rows seeded at the start of the
        // test.
        f->Cadastro->QueryCli.FieldByName(QStringLiteral("cliracod"))->SetAsInteger(2);
        ra->DoExit();
        EXPECT_EQ(f->EditRADes->Text(), "PADARIA");
        // The filter field Edit15 takes typed text; 3304557 fills the city and state boxes.
        entraDigitaSai(f->Edit15, QStringLiteral("3304557"));
        EXPECT_EQ(f->EditCidDes->Text(), "RIO DE JANEIRO");
        EXPECT_EQ(f->EditUFDes->Text(), "RJ");
        EXPECT_TRUE(script.shown().empty());
    }

    // Space in the municipality fields presses list buttons that have no
    // action: nothing opens, nothing fails and no blank is typed, in edit
    // or not; the filters' own lists do open.
    for (TDBEdit *e : {f->DBEdit8, f->DBEdit24, f->DBEdit32}) {
        kv::ModalScript script;
        QChar espaco(u' ');
        e->OnKeyPress(e, espaco);
        EXPECT_TRUE(espaco.isNull()) << e->Name().toStdString();
        EXPECT_TRUE(script.shown().empty()) << e->Name().toStdString();
    }
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("muncod"), 3550308));
    QChar espaco(u' ');
    // The prospect filter's Space does open its list; the chosen 3550308 lands in the field and
    // its name beside it.
    f->Edit12->OnKeyPress(f->Edit12, espaco);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->Edit12->Text(), "3550308");
    EXPECT_EQ(f->EditCidadeDes->Text(), "SAO PAULO");
    // A filter takes only digits.
    QChar letra(u'A');
    // A letter is swallowed the same way, by nulling the key.
    f->Edit12->OnKeyPress(f->Edit12, letra);
    EXPECT_TRUE(letra.isNull());
}

TEST_F(TelaApoio, TheReferenceGridsMoveOnEnterAndTheBankCodeIsChecked)
{
    // Banks 1 and 237 exist; 99 further down does not.
    tdb.exec("insert into ban (bancod, bandes) values (1, 'BANCO DO BRASIL'), (237, 'BRADESCO')");
    abre();
    f->Cadastro->AbreParceiro(60);
    ASSERT_TRUE(f->Cadastro->Alterar());
    f->PageControlPV->SetActivePageIndex(0);
    // The references tab holds the bank grid DBGrid4 and the commercial references grid DBGrid3.
    f->PageControlCLI->SetActivePage(f->TabReferencias);
    TQuery &ban = f->Cadastro->QueryCliBan;
    TField *codigo = ban.FieldByName(QStringLiteral("clibanbancod"));
    TField *descricao = ban.FieldByName(QStringLiteral("CliBanDes"));
    // A new bank row for the customer, starting on column 0, the code.
    ban.Append();
    f->DBGrid4->SetSelectedIndex(0);
    LembrarCodigo = true;
    // The column-enter handler runs with LembrarCodigo set, as on a real entry into the code
    // column.
    f->DBGrid4ColEnter();
    {
        // A known code: its bank's name, and Enter passes the read-only
        // description on to the branch.
        kv::ModalScript script;
        codigo->SetAsInteger(1);
        QChar enter(u'\r');
        // Enter on a known code fills the name and jumps from column 0, past the read-only
        // description in column 1, to the branch in column 2.
        f->DBGrid4KeyPress(enter);
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(descricao->AsString(), "BANCO DO BRASIL");
        EXPECT_EQ(f->DBGrid4->SelectedIndex(), 2);
    }
    {
        // An unknown code opens the bank list; leaving it without a choice
        // keeps the user on the code.
        f->DBGrid4->SetSelectedIndex(0);
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        codigo->SetAsInteger(99);
        // Trying to leave the changed code column for column 3 opens the bank list; cancelling it
        // sends the selection back to column 0 with no description.
        f->DBGrid4->SetSelectedIndex(3);
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->DBGrid4->SelectedIndex(), 0);
        EXPECT_EQ(descricao->AsString(), "");
    }
    {
        // Space on the code opens the list; the chosen bank is written.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("bancod"), 237));
        QChar espaco(u' ');
        // Still on column 0, Space opens the list and writes the chosen bank 237 and its name.
        f->DBGrid4KeyPress(espaco);
        EXPECT_TRUE(espaco.isNull());
        EXPECT_EQ(codigo->AsInteger(), 237);
        EXPECT_EQ(descricao->AsString(), "BRADESCO");
    }
    {
        // Elsewhere Space only vanishes; an unchanged code is not looked up.
        kv::ModalScript script;
        f->DBGrid4->SetSelectedIndex(0);
        // The code is now 237 and unchanged, so the move from column 0 to 3 goes through with no
        // list.
        f->DBGrid4->SetSelectedIndex(3);
        EXPECT_EQ(f->DBGrid4->SelectedIndex(), 3);
        QChar espaco(u' ');
        // On column 3 Space is swallowed and opens nothing.
        f->DBGrid4KeyPress(espaco);
        EXPECT_TRUE(espaco.isNull());
        EXPECT_TRUE(script.shown().empty());
    }
    // Enter past the last column posts the row.
    f->DBGrid4->SetSelectedIndex(f->DBGrid4->ColumnCount() - 1);
    QChar enter(u'\r');
    f->DBGrid4KeyPress(enter);
    EXPECT_EQ(ban.State(), dsBrowse);
    EXPECT_EQ(f->DBGrid4->SelectedIndex(), 0);

    // The commercial references: Enter goes column by column, and past the
    // last one the row is posted, its checks first.
    TQuery &ref = f->Cadastro->QueryCliR;
    // An empty commercial reference row; Enter first moves from column 0 to 1.
    ref.Append();
    f->DBGrid3->SetSelectedIndex(0);
    QChar tecla(u'\r');
    f->DBGrid3->OnKeyPress(f->DBGrid3, tecla);
    EXPECT_EQ(f->DBGrid3->SelectedIndex(), 1);
    // These three columns are filled so the final Enter can post the row.
    for (const char *c : {"clirtipo", "clircontato", "clirfone"})
        ref.FieldByName(QString::fromLatin1(c))->SetAsString(QStringLiteral("X"));
    f->DBGrid3->SetSelectedIndex(f->DBGrid3->ColumnCount() - 1);
    f->DBGrid3->OnKeyPress(f->DBGrid3, tecla);
    EXPECT_EQ(ref.State(), dsBrowse);
    // The customer now has one reference.
    EXPECT_EQ(ref.RecordCount(), 1);
}

TEST_F(TelaApoio, ANewOrderStartsAsAQuoteOfOperation213WithTheCustomerInFront)
{
    abre();
    f->PageControlPV->SetActivePageIndex(1);
    // A new order started from page 1 switches the form to page 0 and starts filled with defaults.
    f->tbNovoClick();
    ASSERT_EQ(f->QueryPV.State(), dsInsert);
    const auto campo = [this](const char *nome) { return f->QueryPV.FieldByName(QString::fromLatin1(nome)); };
    // The default operation, 213, is both in the column and in DBEdit48.
    EXPECT_EQ(campo("pvopnfcod")->AsInteger(), 213);
    EXPECT_EQ(f->DBEdit48->Text(), "213");
    // Status NC, the situation ComboSit lists as 'NC - Orçamento'.
    EXPECT_EQ(campo("pvsta")->AsString(), "NC");
    EXPECT_EQ(campo("pvca")->AsString(), "CC");
    // Company 10 from the global, programmed date today and zero freight.
    EXPECT_EQ(campo("pvempparcod")->AsInteger(), 10);
    EXPECT_EQ(campo("pvdprog")->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(campo("pvfrete")->AsDecimal(), kv::Decimal());
    // No items yet: a zero count and a zero table value.
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Qtde Itens: 0");
    EXPECT_EQ(f->Edit2->Text(), "0,00");
    EXPECT_EQ(f->PageControlPV->ActivePageIndex(), 0);
    EXPECT_EQ(f->PageControlCLI->ActivePageIndex(), 0);
    // Attendance type, visit status and representative are chosen on a new
    // order only; the customer may be registered or found.
    EXPECT_TRUE(f->ComboAtend->isEnabled());
    EXPECT_TRUE(f->bbRCA->isEnabled());
    EXPECT_FALSE(f->DBEdit46->ReadOnly());
    // No attendance type is preselected.
    EXPECT_EQ(f->ComboAtend->ItemIndex(), -1);
    EXPECT_TRUE(f->ComboSit->isEnabled());
    // Cancelling the insert disables the situation and attendance combos again.
    f->QueryPV.Cancel();
    EXPECT_FALSE(f->ComboSit->isEnabled());
    EXPECT_FALSE(f->ComboAtend->isEnabled());
}

TEST_F(TelaApoio, AnOrderHeldByAnotherUserIsNeitherChangedNorDeleted)
{
    // User 102 is online and holds order 4; order 1 is moved to operation 214, whose opnfsta is
    // 'C'.
    tdb.exec(R"(insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102);
        insert into usu (usuid, usulogin, usufunparcod) values (2, 'bruno', 102);
        update pv set pvusuparcodalterando = 102 where pvcod = 4 and pvempparcod = 10;
        update pv set pvopnfcod = 214 where pvcod = 1 and pvempparcod = 10;
        insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, opnf_conta_id) values
          (214, 'VENDA CONTABIL', 'S', 'VE', 'C', 'A', 'NF', 1);)");
    abre();
    // Loads an order of company 10 into QueryPV by code: parameter 0 is the order and parameter 1
    // the company.
    const auto carrega = [this](int pedido) {
        f->QueryPV.Close();
        f->QueryPV.Params[0].SetAsInteger(pedido);
        f->QueryPV.Params[1].SetAsInteger(10);
        f->QueryPV.Open();
    };
    carrega(4);
    ASSERT_FALSE(f->QueryPV.IsEmpty());
    // The loader brings the order's customer.
    EXPECT_EQ(f->Cadastro->CodigoCliente(), 61);
    // The panel shows the code padded to eight digits: 4 becomes 00000004.
    EXPECT_EQ(f->Panel10->Caption(), " Código => 00000004");
    {
        kv::ModalScript script;
        // result(1) dismisses the refusal box.
        script.result(1);
        f->tbAlterarClick();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Este pedido não pode ser alterado pois já está sendo pelo usuário :BRUNO LIMA!");
        // The refused change leaves the order in browse mode.
        EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    }
    {
        kv::ModalScript script;
        script.result(1);
        // Deleting is refused the same way, and the stored status stays NC.
        f->tbExcluirClick();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]),
                  "Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :BRUNO LIMA!");
        EXPECT_EQ(tdb.scalar("select pvsta from pv where pvcod = 4 and pvempparcod = 10"), "NC");
    }

    // A free order is marked for the user while he changes it, its snapshots
    // taken under its own operation, and freed again on cancel.
    carrega(1);
    // Set to G beforehand to show that changing the order replaces it with the status C of its
    // operation, 214.
    f->StatusOperacao = QStringLiteral("G");
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    // Changing a free order writes user 101 into pvusuparcodalterando before editing starts.
    EXPECT_EQ(tdb.scalar("select pvusuparcodalterando from pv where pvcod = 1 and pvempparcod = 10").toInt(), 101);
    EXPECT_EQ(f->StatusOperacao, "C");
    // The status the order had when the change began, AP, is kept.
    EXPECT_EQ(f->StatusPedidoAnterior, "AP");
    // An existing order keeps its representative.
    EXPECT_TRUE(f->DBEdit46->ReadOnly());
    EXPECT_FALSE(f->ComboAtend->isEnabled());
    // Cancelling clears the mark back to 0.
    f->QueryPV.Cancel();
    EXPECT_EQ(tdb.scalar("select pvusuparcodalterando from pv where pvcod = 1 and pvempparcod = 10").toInt(), 0);

    // Closing the form while it shows the order Bruno is changing leaves
    // the order his.
    carrega(4);
    // The form is closed while showing order 4, which it never marked, and user 102's mark
    // survives the close.
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmApoio, nullptr);
    EXPECT_EQ(tdb.scalar("select pvusuparcodalterando from pv where pvcod = 4 and pvempparcod = 10"), "102");
}

TEST_F(TelaApoio, TheOrderSearchShowsTheTableValueAndDiscountOfItsOwnCompany)
{
    // Company 20 numbers its orders from 1 too.
    tdb.exec(R"(update pv set pvvt = 90, pvvtate = 80 where pvcod = 1 and pvempparcod = 10;
        insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, pvvt) values
          (1, 20, 60, 7, 1, 1, 211, 'AP', now(), 900),
          (6, 10, 60, 7, 1, 1, 211, 'AA', now(), 100), (7, 10, 60, 7, 1, 1, 211, 'NC', now(), 0);
        update pv set pvvtate = 75 where pvcod = 6 and pvempparcod = 10;
        insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pvivv, pviqtde, pviqtdeate) values
          (10, 1, 1, 1, 25, 4, 0), (20, 1, 1, 1, 999, 1, 1), (10, 6, 1, 1, 50, 3, 2);
        insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_cod_pedido, visitas_atend) values
          (20, 60, now(), 1, null);
        -- Company 20's order 7 is another customer's, and its visit was attended.
        insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, pvvt) values
          (7, 20, 61, 7, 1, 1, 211, 'AA', now(), 50);
        insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_cod_pedido, visitas_atend,
                             visitas_obs) values (21, 61, now(), 7, 'A', 'CLIENTE PEDIU RETORNO');)");
    abre();
    // Picks an order in the order search by its code; the ASSERT only ends the lambda, not the
    // test.
    const auto busca = [this](int pedido) {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("pvcod"), pedido));
        f->tbBuscarClick();
        ASSERT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger(), pedido);
    };
    // Level 'OR': quotes and pending orders; the ordered value's discount.
    busca(1);
    // The order loaded is company 10's order 1, not company 20's order with the same code.
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), 10);
    // The table value 4 × 25 = 100,00 comes from company 10's item only; company 20's 999 is not
    // counted.
    EXPECT_EQ(f->Edit2->Text(), "100,00");
    // The discount field reads 10 for the table 100 against the ordered 90.
    EXPECT_EQ(f->Edit1->Text(), "10");
    // The order's last visit has no attendance type: no selection.
    EXPECT_EQ(f->ComboAtend->ItemIndex(), -1);
    // Visit 20 of order 1 has no visitas_atend, so no attendance type is selected.
    EXPECT_EQ(f->ComboStatus->Text(), "Realizada");
    EXPECT_EQ(f->ComboSit->Text(), "AP - Aceito Pendente");
    // Without items: "0,00". The visit of company 20's order 7 is not this
    // order's: no note and no attendance type.
    busca(7);
    // Company 10's order 7 has no items: table value and discount both read 0,00.
    EXPECT_EQ(f->Edit2->Text(), "0,00");
    EXPECT_EQ(f->Edit1->Text(), "0,00");
    // Visit 21 refers to an order 7 too, but to company 20's, of customer 61, so its note is not
    // shown here.
    EXPECT_EQ(f->MemoObsVisita->Text(), "");
    EXPECT_EQ(f->ComboAtend->ItemIndex(), -1);
    // Level 'AP': approved orders, the served quantities and value.
    f->NivelStatus = QStringLiteral("AP");
    // At level AP the served quantities count: 2 × 50 = 100,00 of table value against 75 served
    // gives 25.
    busca(6);
    EXPECT_EQ(f->Edit2->Text(), "100,00");
    EXPECT_EQ(f->Edit1->Text(), "25");
    // FiltroStatusBuscaApoio builds the status clause for the order search; level AC allows AP and
    // CA, the same pair its situations offer.
    EXPECT_EQ(kv::FiltroStatusBuscaApoio(QStringLiteral("AC")), "pvsta in ('AP','CA') ");
}

TEST_F(TelaApoio, TwoAttendantsChangingOneOrderAtOnceOnlyOneGetsIt)
{
    // Both users are online, and user 102 has a login row so the refusal can name the user.
    tdb.exec(R"(insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101), (10, 102);
        insert into usu (usuid, usulogin, usufunparcod) values (2, 'bruno', 102);)");
    abre();
    f->QueryPV.Close();
    f->QueryPV.Params[0].SetAsInteger(4);
    f->QueryPV.Params[1].SetAsInteger(10);
    f->QueryPV.Open();
    kv::ModalScript script;
    script.result(1);
    bool marcouB = false;
    // The first lambda marks order 4 for user 102 with MarcaPedidoEmUso and the second is this
    // form's change of the same order; DuasEstacoes runs them as two stations over tdb and db.
    kv::test::DuasEstacoes(
        tdb, db, [&] { marcouB = kv::MarcaPedidoEmUso(10, 4, 102, false, nullptr); }, [&] { f->tbAlterarClick(); });
    // B's mark was taken first; A waited on the row and was refused.
    EXPECT_TRUE(marcouB);
    // Refused, the form stays in browse mode.
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Este pedido não pode ser alterado pois já está sendo pelo usuário :BRUNO LIMA!");
    // The stored mark is still user 102's.
    EXPECT_EQ(tdb.scalar("select pvusuparcodalterando from pv where pvcod = 4 and pvempparcod = 10"), "102");
}

} // namespace

TEST_F(TelaApoio, TheHeaderRefusesTheMainRepresentativeAsAlternativeAndAPlanBeyondTheTerm)
{
    // Plan 3 is a 60-day plan, used for the refused plan choice.
    tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values "
             "(3, '60 DIAS', 2, 60, '60', 1)");
    abre();
    f->Cadastro->AbreParceiro(60);
    f->tbNovoClick();
    ASSERT_EQ(f->QueryPV.State(), dsInsert);
    const auto campo = [this](const char *nome) { return f->QueryPV.FieldByName(QString::fromLatin1(nome)); };
    // The main representative 7 and the alternative 7 are the same partner.
    campo("pvcliparcod")->SetAsInteger(60);
    campo("pvparcod")->SetAsInteger(7);
    campo("pvrcaaltparcod")->SetAsInteger(7);
    f->EditRCAExtDes->SetText(QStringLiteral("REPRESENTANTE SETE"));
    {
        kv::ModalScript script;
        script.result(1);
        // CabecalhoEscolhido checks the header choice made in DBEdit53, the alternative
        // representative's control.
        f->CabecalhoEscolhido(f->DBEdit53);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown().front()), "O RCA Principal não pode ser igual ao RCA Alternativo .");
    }
    // The refusal clears the alternative and its description.
    EXPECT_TRUE(campo("pvrcaaltparcod")->IsNull());
    EXPECT_EQ(f->EditRCAExtDes->Text(), "");

    campo("pvppcod")->SetAsInteger(3);
    f->EditCPDes->SetText(QStringLiteral("60 DIAS"));
    {
        kv::ModalScript script;
        script.result(1);
        // Plan 3 chosen in DBEdit43 is refused as beyond the allowed term, and both the plan and
        // its description are cleared.
        f->CabecalhoEscolhido(f->DBEdit43);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown().front()), "Prazo maior que o permitido.");
    }
    EXPECT_TRUE(campo("pvppcod")->IsNull());
    EXPECT_EQ(f->EditCPDes->Text(), "");
    f->QueryPV.Cancel();
}

namespace {

// --- the order's items

using kv::test::dv;

QString corpoMensagem(const kv::ModalScript &script)
{
    // Body of the last box shown, after its first line; an empty string when nothing was shown.
    return script.shown().empty() ? QString() : script.last().text.section(u'\n', 1);
}


// Fixture for the item-entry tests on the retail sales database; it adds user 101's login with
// usu_desconto 0 and the active sale operation 213.
struct TelaItensApoio : ::testing::Test, kv::test::BancoVendaVarejo {
    TFrmApoio *f = nullptr;

    TelaItensApoio()
    {
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod, usu_desconto) values (1, 'ana', 101, 0);"
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, "
                 "opnfsit) values (213, 'VENDA TELE', 'S', 'VE', 'NF', 1, 'G', 'A')");
        kv::RegistraTelasVendas();
    }
    ~TelaItensApoio() override
    {
        if (FrmApoio)
            delete FrmApoio;
        kv::LimpaRegistroTelas();
    }
    // A column of the order header dataset.
    TField *campo(const char *nome) { return f->QueryPV.FieldByName(QString::fromLatin1(nome)); }
    void abre()
    {
        ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
        ASSERT_TRUE(FrmApoio);
        f = FrmApoio;
    }
    // A new order for MERCADO AZUL under plan 2 in book 5.
    void novoPedido()
    {
        // The insert is opened first; the customer, book, plan and collection type are then set on
        // the new row.
        f->tbNovoClick();
        // Partner 50 comes from the retail fixture.
        f->Cadastro->AbreParceiro(50);
        f->LivroCliente = 5;
        campo("pvppcod")->SetAsInteger(2);
        campo("pvtccod")->SetAsInteger(1);
    }
    // The code typed in the line and the field left.
    void digita(const QString &codigo)
    {
        // CodigoLembrado is cleared so each call starts without a code remembered from earlier
        // typing.
        CodigoLembrado.clear();
        f->Editcodpro->SetText(codigo);
        // Leaving the code field runs the lookup and fills the line.
        f->EditcodproExit();
    }
    // An item row put straight into the cache.
    void item(int produto, int embalagem, const char *qtde, const char *vv, const char *vvate)
    {
        // Rows go straight into QueryPVI without the entry line and its checks; decimal strings
        // use a dot, as in "12.5", and the packaging multiple is 10.
        f->QueryPVI.Append();
        f->QueryPVI.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(produto);
        f->QueryPVI.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(embalagem);
        f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsDecimal(dv(qtde));
        f->QueryPVI.FieldByName(QStringLiteral("pvivv"))->SetAsDecimal(dv(vv));
        f->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(dv(vvate));
        f->QueryPVI.FieldByName(QStringLiteral("pviuvemult"))->SetAsInteger(10);
        f->QueryPVI.Post();
    }
    // Lists each item as quantity:value of the chosen column, separated by spaces, then rewinds;
    // five at 13 gives "5:13".
    QString itens(const char *coluna = "pvivvate")
    {
        QStringList l;
        for (f->QueryPVI.First(); !f->QueryPVI.Eof(); f->QueryPVI.Next())
            l << f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsDecimal().toString() + ":"
                     + f->QueryPVI.FieldByName(QString::fromLatin1(coluna))->AsDecimal().toString();
        f->QueryPVI.First();
        return l.join(u' ');
    }
    // Order 900, a quote of MERCADO AZUL with ten bundles of beans, stored and
    // shown.
    void pedidoGravado(const char *status = "NC", int operacao = 213)
    {
        // Order 900 is free (pvusuparcodalterando 0) and worth 10 × 13 = 130; the status and the
        // operation are formatted in.
        tdb.exec(QStringLiteral("insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, "
                                "pvopnfcod, pvsta, pvdlanc, pvvt, pvusuparcodalterando) values (900, 10, 50, 60, 2, 1, "
                                "%1, '%2', now(), 130, 0);"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
                                "pviqtdeate, pvivv, pvivvate, pviuvemult) values (10, 900, 2, 201, 10, 0, 13, 13, 10)")
                     .arg(operacao)
                     .arg(QLatin1String(status)));
        f->QueryPV.Close();
        // Parameters 0 and 1 are the order and the company, as in the other loaders.
        f->QueryPV.Params[0].SetValue(900);
        f->QueryPV.Params[1].SetValue(10);
        f->QueryPV.Open();
    }
};

TEST_F(TelaItensApoio, AProductIsFoundByCodeReferenceOrBarcodeWithinTheCustomersBook)
{
    abre();
    novoPedido();
    // The search kind cycles through the three captions.
    QStringList legendas{f->bbPro->Caption()};
    for (int i = 0; i < 3; ++i) {
        // Three clicks take the caption from Pro. through Ref. and C.B. back to Pro.
        f->bbseta->Click();
        legendas << f->bbPro->Caption();
    }
    EXPECT_EQ(legendas, (QStringList{"Pro.", "Ref.", "C.B.", "Pro."}));

    // A product with one sales packaging fills the line at once.
    digita(QStringLiteral("2"));
    EXPECT_EQ(f->EditEmb->Text(), "201");
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO VOVO FD 10");
    EXPECT_EQ(QStringList({f->EditEstoque->Text(), f->EditValor->Text(), f->EditVunvend->Text(),
                           f->EditDesconto->Text(), f->EditVUn->Text(), f->EditQtde->Text()}),
              QStringList({"10", "13,00", "13,00", "0,00", "1,30", "1"}));

    // By reference.
    f->GroupBox19Exit();
    f->bbseta->Click();
    digita(QStringLiteral("R2"));
    EXPECT_EQ(f->Editcodpro->Text() + "/" + f->EditEmb->Text(), "2/201");

    // By barcode: letters and a quote are a value, never part of the statement.
    tdb.exec("update uve set uve_cod_barras = 'X''B-201' where uvecod = 201 or uvessegcod = 201");
    f->GroupBox19Exit();
    f->bbseta->Click();
    ASSERT_EQ(f->bbPro->Caption(), "C.B.");
    // Typed with the caption on C.B., the barcode finds product 2, packaging 201.
    digita(QStringLiteral("X'B-201"));
    EXPECT_EQ(f->Editcodpro->Text() + "/" + f->EditEmb->Text(), "2/201");
    EXPECT_EQ(f->EditValor->Text(), "13,00");
    // An unknown one is cleanly not found: the product list opens, and
    // nothing is loaded.
    f->GroupBox19Exit();
    {
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        // This text matches no barcode: the product list opens once and, once cancelled, nothing
        // is loaded.
        digita(QStringLiteral("Z' or '1'='1"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->EditEmb->Text() + f->EditValor->Text(), "");
    }

    // Two sales packagings: the packaging list opens and the choice loads.
    f->GroupBox19Exit();
    f->bbseta->Click();
    ASSERT_EQ(f->bbPro->Caption(), "Pro.");
    {
        int linhas = 0;
        kv::ModalScript script;
        // The first scripted answer reads the row count of the packaging search grid, and the
        // second picks packaging 102.
        script.answer(kv::ModalAnswer::with<kv::FormBusca>([&linhas](kv::FormBusca &b) {
            linhas = b.DBGridB->DataSource()->DataSet()->RecordCount();
        }));
        script.answer(apoiobusca::escolhe(QStringLiteral("embalagem"), 102));
        digita(QStringLiteral("1"));
        EXPECT_EQ(linhas, 2);
    }
    // Packaging 102 loads with its price, 2,90.
    EXPECT_EQ(f->EditEmb->Text(), "102");
    EXPECT_EQ(f->EditValor->Text(), "2,90");

    // Outside the customer's book the product is not found.
    tdb.exec("update tabelas_preco set tp_disp = 'N' where tp_pro_codigo = 2");
    f->GroupBox19Exit();
    {
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        digita(QStringLiteral("2"));
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->EditEmb->Text(), "");
    }
    f->QueryPV.Cancel();
}

TEST_F(TelaItensApoio, TheLineNeedsARepresentativeAndACustomerBeforeAnySearch)
{
    abre();
    // A new order with no customer loaded and its representative then cleared.
    f->tbNovoClick();
    campo("pvparcod")->Clear();
    {
        kv::ModalScript script;
        script.result(1);
        // With no representative the line refuses the code and empties it.
        digita(QStringLiteral("2"));
        EXPECT_EQ(corpoMensagem(script), "Informe o R.C.A. deste pedido");
        EXPECT_EQ(f->Editcodpro->Text(), "");
    }
    // Once representative 60 is given, the customer is still missing, so the next refusal asks for
    // it.
    campo("pvparcod")->SetAsInteger(60);
    {
        kv::ModalScript script;
        script.result(1);
        digita(QStringLiteral("2"));
        EXPECT_EQ(corpoMensagem(script), "Informe o cliente deste pedido");
        EXPECT_EQ(f->Editcodpro->Text(), "");
    }
    f->QueryPV.Cancel();
}

TEST_F(TelaItensApoio, EnterWritesTheLineOnceAndTheExistingItemCanBeChangedOrDeleted)
{
    abre();
    novoPedido();
    // The first item, then the same product and packaging with another quantity.
    for (const char *qtde : {"3", "5"}) {
        kv::ModalScript script;
        if (QString::fromLatin1(qtde) == "5")
            script.press(QStringLiteral("&Alterar"));
        // The first pass adds product 2; the second types it again, is asked whether to change the
        // existing item, answers Alterar and enters quantity 5.
        digita(QStringLiteral("2"));
        f->EditQtde->SetText(QString::fromLatin1(qtde));
        // Writes the line into the order.
        f->InsereItem();
        // remaining() of 0 shows that any scripted answer was used up.
        EXPECT_EQ(script.remaining(), 0) << qtde;
    }
    // A single item of quantity 5: the change replaced the first quantity instead of adding a row.
    EXPECT_EQ(itens(), "5:13");
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Qtde Itens: 1");
    // 5 × 13,00 = 65,00 in both the table total and pvvt.
    EXPECT_EQ(f->Edit2->Text(), "65,00");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("65"));
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 51");
    EXPECT_EQ(f->Editcodpro->Text(), "") << "the line is emptied";

    // Typed again and changed: the item's quantity and bonus with today's price.
    f->QueryPVI.Edit();
    f->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(dv("12"));
    f->QueryPVI.FieldByName(QStringLiteral("pvi_val_vendido"))->SetAsDecimal(dv("12"));
    f->QueryPVI.FieldByName(QStringLiteral("pvi_qtde_bon"))->SetAsDecimal(dv("2"));
    f->QueryPVI.Post();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        digita(QStringLiteral("2"));
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // Typing product 2 again and choosing Alterar loads the item's quantity 5 and bonus 2, while
    // the price fields show today's 13,00 with no discount.
    EXPECT_EQ(QStringList({f->EditQtde->Text(), f->Edit11->Text(), f->EditVunvend->Text(), f->EditDesconto->Text()}),
              QStringList({"5", "2", "13,00", "0,00"}));

    // Deleted: no items, no value.
    f->GroupBox19Exit();
    {
        kv::ModalScript script;
        // Excluir on the existing item, then Sim to confirm.
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        digita(QStringLiteral("2"));
    }
    EXPECT_EQ(f->QueryPVI.RecordCount(), 0);
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Qtde Itens: 0");
    EXPECT_EQ(f->Edit2->Text(), "0,00");
    EXPECT_EQ(f->Editcodpro->Text(), "");
    f->QueryPV.Cancel();

    // A browsed order: Enter checks the line but writes nothing.
    pedidoGravado();
    ASSERT_EQ(f->QueryPV.State(), dsBrowse);
    // The line is filled by hand with product 1 and packaging 101, but no quantity.
    f->Editcodpro->SetText(QStringLiteral("1"));
    f->EditEmb->SetText(QStringLiteral("101"));
    f->EditVUn->SetText(QStringLiteral("2,75"));
    f->EditValor->SetText(QStringLiteral("33,00"));
    f->EditVunvend->SetText(QStringLiteral("33,00"));
    f->EditDesconto->SetText(QStringLiteral("0,00"));
    f->EditQtde->SetText(QString());
    {
        kv::ModalScript script;
        script.result(1);
        // An empty quantity is refused even while browsing.
        f->InsereItem();
        EXPECT_EQ(corpoMensagem(script), "A quantidade deve ser maior que zero!");
    }
    f->EditQtde->SetText(QStringLiteral("1"));
    {
        kv::ModalScript script;
        // A valid line in browse mode passes the checks without a box, yet the item list is
        // unchanged and the line keeps its text.
        f->InsereItem();
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(itens(), "10:13");
    EXPECT_EQ(f->Editcodpro->Text(), "1");
}

TEST_F(TelaItensApoio, TheTotalsShowTheDiscountAsAShareOfTheSoldValue)
{
    abre();
    // Each case posts one item of one unit, at table price vv and sold price vvate.
    const struct {
        const char *caso, *vv, *vvate;
        const char *tabela, *percentual, *desconto;
    } casos[] = {
        // 10,00 off a sold 90,00 is 11,11 % of it (of the table, 10 %).
        {"table 100, sold 90", "100", "90", "100,00", "11,11", "10"},
        {"a whole figure is shown bare", "100", "80", "100,00", "25", "20"},
        {"nothing taken off", "100", "100", "100,00", "0", "0"},
        {"nothing sold: no percentage", "100", "0", "100,00", "", "0"},
    };
    // Each case runs on its own new order, which is cancelled at the end.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        novoPedido();
        item(1, 101, "1", c.vv, c.vvate);
        // The table total is the sum of pvivv. The percentage is the amount taken off over the
        // sold value: 20 off 80 gives 25, shown without decimals, and 10 off 90 gives 11,11.
        f->RecalculaTotais();
        EXPECT_EQ(f->Edit2->Text(), c.tabela);
        // With nothing sold the percentage stays empty instead of dividing by zero, and pvdesc is
        // 0.
        EXPECT_EQ(f->Edit1->Text(), c.percentual);
        EXPECT_EQ(campo("pvdesc")->AsDecimal(), dv(c.desconto));
        // pvvt ends equal to the sold value.
        EXPECT_EQ(campo("pvvt")->AsDecimal(), dv(c.vvate));
        f->QueryPV.Cancel();
    }
}

TEST_F(TelaItensApoio, TheDiscountFieldsSpreadOverTheItemsWithTheRemainderOnTheFirst)
{
    abre();
    novoPedido();
    // 5 × 30 + 4 × 12,50 = 200,00.
    item(1, 101, "5", "30", "30");
    item(2, 201, "4", "12.5", "12.5");
    f->RecalculaTotais();
    // The table total, 200,00, is the base for both discount fields.
    ASSERT_EQ(f->Edit2->Text(), "200,00");

    // DescontoLembrado holds the field's value on entry; the exit handlers restore that value when
    // they refuse.
    f->DescontoLembrado = f->Edit1->Text();
    f->Edit1->SetText(QStringLiteral("10"));
    // 10 % of 200 is 20 off, leaving 180; each item's sold price drops 10 %, 30 to 27 and 12,50 to
    // 11,25.
    f->Edit1Exit();
    EXPECT_EQ(campo("pvdesc")->AsDecimal(), dv("20"));
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("180"));
    EXPECT_EQ(itens(), "5:27 4:11.25");

    f->DescontoLembrado = campo("pvdesc")->AsString();
    campo("pvdesc")->SetAsDecimal(dv("50"));
    // A discount of 50 in value shows as 25,00 % of 200 and leaves 150.
    f->DBEdit54Exit();
    EXPECT_EQ(f->Edit1->Text(), "25,00");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("150"));

    // Refusals put back what the field held.
    const struct {
        const char *nome;
        std::function<void()> sai;
        const char *mensagem;
    } recusas[] = {
        {"a value equal to the table value",
         [this] {
             f->DescontoLembrado = QStringLiteral("50");
             // 200 equals the whole table value and is refused.
             campo("pvdesc")->SetAsDecimal(dv("200"));
             f->DBEdit54Exit();
         },
         "Só é possível conceder um desconto menor que o valor do pedido"},
        {"a percentage of 100",
         [this] {
             f->DescontoLembrado = f->Edit1->Text();
             // 100 % is refused likewise.
             f->Edit1->SetText(QStringLiteral("100"));
             f->Edit1Exit();
         },
         "Só é possível conceder um desconto menor que 100%"},
    };
    // After either refusal, the discount, percentage and total are still the 50, 25,00 and 150
    // from before.
    for (const auto &r : recusas) {
        kv::ModalScript script;
        script.result(1);
        r.sai();
        EXPECT_EQ(corpoMensagem(script), QString::fromUtf8(r.mensagem)) << r.nome;
        EXPECT_EQ(campo("pvdesc")->AsDecimal(), dv("50")) << r.nome;
        EXPECT_EQ(f->Edit1->Text(), "25,00") << r.nome;
        EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("150")) << r.nome;
    }

    // 50 % of two lines of 0,15: each line would round up to 0,08 and the
    // order take 0,16; the first line keeps the cent, so they add up to 0,15.
    f->QueryPV.Cancel();
    novoPedido();
    // Two lines of 0,15 each, 0,30 in all, for the 50 % case.
    item(1, 101, "1", "0.15", "0.15");
    item(2, 201, "1", "0.15", "0.15");
    f->RecalculaTotais();
    f->DescontoLembrado = f->Edit1->Text();
    f->Edit1->SetText(QStringLiteral("50"));
    f->Edit1Exit();
    // Half of 0,30 is 0,15: the lines end at 0,07 and 0,075, and pvvt at 0,15.
    EXPECT_EQ(itens(), "1:0.07 1:0.075");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("0.15"));
    f->QueryPV.Cancel();
}

TEST_F(TelaItensApoio, TheSimulationShowsWhatTheStockServesWithoutWritingIt)
{
    abre();
    // 40 beans in stock: four bundles of the ten ordered.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 40) from est where estprocod = 2");
    pedidoGravado();
    ASSERT_EQ(f->QueryPVI.RecordCount(), 1);
    {
        kv::ModalScript script;
        // Simulating asks nothing and fills pviqtdeate in the dataset only.
        f->bbSimular->Click();
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(itens("pviqtdeate"), "10:4");
    EXPECT_EQ(f->bbSimular->Caption(), "Desativar");
    // While the simulation runs, the caption reads Desativar and the toolbar is off; the stored
    // pvi row still has 0 served.
    EXPECT_FALSE(f->ToolBar1->isEnabled());
    EXPECT_EQ(tdb.scalar("select pviqtdeate from pvi where pvipvcod = 900"), "0");
    // Meanwhile a pending visit starts no order: with the toolbar off it
    // could never be saved.
    tdb.exec("insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_cod_vendedor, "
             "visitas_nat, visitas_tipo) values (30, 50, current_date + interval '9 hours', 101, 'I', 'N')");
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate());
    f->Dtf->SetDate(QDate::currentDate());
    // Visit 30 is user 101's pending visit today for the same customer.
    f->bbSelecionarVisitas->Click();
    ASSERT_EQ(f->QVisitas.RecordCount(), 1);
    // The popup is refused and starting the visit does nothing: no visit is attended and the order
    // stays in browse mode.
    EXPECT_FALSE(f->popmenuagendaPopup());
    f->RealizarVisita1Click();
    EXPECT_EQ(f->VisitaAtendida, 0);
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(itens("pviqtdeate"), "10:4");
    f->PageControlPV->SetActivePageIndex(1);
    // A second click ends the simulation: served quantities go back to 0, the caption to Ativar
    // and the toolbar on.
    f->bbSimular->Click();
    EXPECT_EQ(itens("pviqtdeate"), "10:0");
    EXPECT_EQ(f->bbSimular->Caption(), "Ativar");
    EXPECT_TRUE(f->ToolBar1->isEnabled());

    // Refused while the order is being changed, and for an order that
    // already reserves its stock.
    f->QueryPV.Edit();
    // In edit mode the button is disabled; calling its handler directly still refuses, with a
    // message.
    EXPECT_FALSE(f->bbSimular->isEnabled());
    {
        kv::ModalScript script;
        script.result(1);
        f->bbSimularClick();
        EXPECT_EQ(corpoMensagem(script), "Não é possivel simular a movimentação de estoque para um pedido que está "
                                         "sendo inserido ou alterado!");
    }
    f->QueryPV.Cancel();
    tdb.exec("delete from pvi; delete from pv");
    // The order is replaced by an AA order of operation 211, which the simulation refuses.
    pedidoGravado("AA", 211);
    {
        kv::ModalScript script;
        script.result(1);
        f->bbSimularClick();
        EXPECT_EQ(corpoMensagem(script), "Não é possível simular a movimentação de estoque para pedidos que já foram "
                                         "aprovados");
    }
    // The refusal leaves the simulation off and the served quantities at 0.
    EXPECT_EQ(f->bbSimular->Caption(), "Ativar");
    EXPECT_EQ(itens("pviqtdeate"), "10:0");
}

TEST_F(TelaItensApoio, TheHeaderChoosesTheRepresentativeAndAsksBeforeRepricing)
{
    abre();
    // In this fixture user 101 is a representative.
    ASSERT_TRUE(f->UsuarioRCA);
    // MERCADO AZUL never bought: the representative user takes the order.
    novoPedido();
    // With no invoice for the customer, the order goes to the user, partner 101, with a
    // representative discount of 7.
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 101);
    EXPECT_EQ(f->EditRCADes->Text(), "ANA VENDEDORA");
    EXPECT_EQ(f->DescontoRCAPedido, dv("7"));
    f->QueryPV.Cancel();
    // It bought last month: its own representative.
    const QDate hoje = QDate::currentDate();
    // An invoice dated the day before the first of the current month, that is, the last day of the
    // previous month.
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) "
                            "values (1, 10, 50, 9, '1', 'NO', 211, '%1')")
                 .arg(QDate(hoje.year(), hoje.month(), 1).addDays(-1).toString(Qt::ISODate)));
    novoPedido();
    // With that purchase on file, the order goes to representative 60 instead of the user.
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 60);
    EXPECT_EQ(f->EditRCADes->Text(), "RCA SESSENTA");

    // Plan 1 prices the box at 30; 27 keeps 10 % off. Choosing plan 2 (30
    // days, within the company's term) asks.
    configura("confchlimcredpzmaior = '30'");
    campo("pvppcod")->SetAsInteger(1);
    // Two boxes priced 30 under plan 1 and sold at 27, which is 10 % off.
    item(1, 101, "2", "30", "27");
    campo("pvppcod")->SetAsInteger(2);
    {
        kv::ModalScript script;
        // Declining keeps both prices.
        script.press(QStringLiteral("&Não"));
        f->CabecalhoEscolhido(f->DBEdit43);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpoMensagem(script),
                  "Deseja recalcular os preços dos itens de acordo com o plano de pagamento selecionado?");
    }
    EXPECT_EQ(itens("pvivv") + " " + itens(), "2:30 2:27");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        // Accepting reprices under plan 2: 33 each, and 33 × 0,9 = 29,70 keeps the 10 % off.
        f->CabecalhoEscolhido(f->DBEdit43);
    }
    EXPECT_EQ(itens("pvivv") + " " + itens(), "2:33 2:29.7");
    // The table total is 2 × 33 = 66,00 at 10,00 % off, and pvvt is 2 × 29,70 = 59,40.
    EXPECT_EQ(f->Edit2->Text(), "66,00");
    EXPECT_EQ(f->Edit1->Text(), "10,00");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("59.4"));
    f->QueryPV.Cancel();
}

TEST_F(TelaItensApoio, TheEntryFollowsTheOrderStateAndThePriceJustificationNeedsItsData)
{
    abre();
    // With no order, the entry line and the search-kind button are disabled and the simulation is
    // available; a new order flips all three.
    EXPECT_FALSE(f->Editcodpro->isEnabled());
    EXPECT_FALSE(f->bbseta->isEnabled());
    EXPECT_TRUE(f->bbSimular->isEnabled());
    novoPedido();
    EXPECT_TRUE(f->Editcodpro->isEnabled());
    EXPECT_TRUE(f->Edit10->isEnabled());
    EXPECT_FALSE(f->bbSimular->isEnabled());

    // The preparations build on each other: each supplies what the previous message asked for, so
    // the missing pieces are reported in order: representative, plan, product, then packaging.
    const struct {
        std::function<void()> prepara;
        const char *mensagem;
    } faltas[] = {
        {[this] { campo("pvparcod")->Clear(); }, "Selecione o RCA."},
        {[this] {
             campo("pvparcod")->SetAsInteger(60);
             campo("pvppcod")->Clear();
         },
         "Selecione o plano de pagamento."},
        {[this] { campo("pvppcod")->SetAsInteger(2); }, "Selecione o Produto."},
        {[this] { f->Editcodpro->SetText(QStringLiteral("2")); }, "Selecione a Embalagem."},
    };
    for (const auto &falta : faltas) {
        falta.prepara();
        kv::ModalScript script;
        script.result(1);
        // Each click reports the first piece still missing.
        f->bbJustificar->Click();
        EXPECT_EQ(corpoMensagem(script), QString::fromUtf8(falta.mensagem));
    }

    // The order memos drop accents as they are typed.
    QChar tecla(u'é');
    // é comes back as E: the accent is dropped and the letter upper-cased.
    f->MemoObs->OnKeyPress(nullptr, tecla);
    EXPECT_EQ(tecla, QChar(u'E'));
    f->QueryPV.Cancel();
}

} // namespace
