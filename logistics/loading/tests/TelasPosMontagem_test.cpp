// The screens that act on an assembled loading, driven headless: the
// dispatch and the map reprints over the shared loading viewer (two bound
// forms in step), loading by order (its save, its refusals, a second
// workstation taking an order), taking orders and invoices out, and the
// administration's apply.
#include "logistics/loading/TFormAdmCarreg.h"
#include "logistics/loading/TFormCarPV.h"
#include "logistics/loading/TFormExped.h"
#include "logistics/loading/TFormReImprMapa.h"
#include "logistics/loading/TFormRetCar.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/RotinasDesktop.h"
#include "core/FormBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TDMCarregamento.h"
#include "logistics/loading/TServicoCarregamento.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Answers the loading search of the button with the row of `codigo`;
// returns the codes the search listed.
QStringList escolhe(TControl *botao, int codigo)
{
    // Collects the first column of every row the search offers, so a test can check which loadings
    // the screen allows, not only the one it picks.
    QStringList listados;
    kv::ModalScript script;
    // The script answers the search form when the button shows it modally; a code not in the list
    // cancels the search, so the button returns with nothing chosen.
    script.with<kv::FormBusca>([&](kv::FormBusca &l) {
        TQuery &q = l.Consulta();
        for (q.First(); !q.Eof(); q.Next())
            listados << q.Fields()[0]->AsString();
        if (!q.Locate("carcod", codigo)) {
            l.done(mrCancel);
            return;
        }
        // A Return press and release on the grid is how the search accepts the row that Locate
        // left current.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(l.DBGridB, &tecla);
        }
    });
    // The click opens the search modally and the script answers it; the list is complete by the
    // time the click returns.
    botao->Click();
    return listados;
}

QString painel(TForm *f)
{
    // Screens show the chosen loading as " Código => " followed by the zero-padded code, and a run
    // of zeros when none is shown.
    return dynamic_cast<TPanel *>(f->FindComponent(QStringLiteral("PanelCodigo")))->Caption();
}

QString campo(TForm *f, const char *nome)
{
    // Reads what a bound edit shows, so values are compared as the screen formats them: padded
    // counts and comma decimals.
    return dynamic_cast<TDBEdit *>(f->FindComponent(QLatin1String(nome)))->Text();
}

// Loadings of company 1: 500 mapped and invoiced with two invoices, 501
// invoiced and never mapped, 502 mapped and invoiced without invoices.
struct TelasCarregamentoMontado : ::testing::Test, kv::test::BancoDeTela {
    TelasCarregamentoMontado()
    {
        // Company 1 and user 3 are process-wide values that the screens read; the destructor sets
        // them back to 0 for the next fixture.
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Worked numbers for loading 500: invoices 1 and 2 give a count of 2, a value of 100.50 +
        // 49.50 = 150.00 and a weight of 12 + 3. Its history has a closed MT row, then open FT and
        // MP rows.
        tdb.exec("insert into car (carcod, carempparcod, carsta) values (500, 1, 'MP'), (501, 1, 'FT'), "
                 "(502, 1, 'MP');"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsdhf) values "
                 "(500, 1, 'MT', '2026-03-01 08:15', '2026-03-01 09:00'), (500, 1, 'FT', '2026-03-01 09:00', null), "
                 "(500, 1, 'MP', '2026-03-01 10:00', null), (501, 1, 'FT', '2026-03-01 09:00', null), "
                 "(502, 1, 'FT', '2026-03-01 09:00', null), (502, 1, 'MP', '2026-03-01 10:00', null);"
                 "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcarcod, nfvc, nfpesob, nfvol) "
                 "values (1, 10, '1', 100, 1, 500, 100.50, 12, 2), (2, 11, '1', 101, 1, 500, 49.50, 3, 1)");
        // Connects the sales module to the loading screens, so the forms read the current loading
        // from its QueryCar.
        kv::LigaModuloVendas(modulo);
        // Each call to the mapping routine is recorded as "loading|orders", so tests can compare
        // exactly what the reprints passed.
        kv::MapeiaCarregamentoHook = [this](const QString &c, const QString &p) { mapas << c + '|' + p; };
    }
    // Deletes the globals that abre filled and clears the hook, so no screen or callback outlives
    // the test.
    ~TelasCarregamentoMontado() override
    {
        delete FormExped;
        delete FormReImprMapa;
        delete FormImprMapaNF;
        kv::MapeiaCarregamentoHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Creates the screen into its global pointer, which other code refers to, and shows it as the
    // active window.
    template <class T>
    T *abre(T *&global)
    {
        global = new T();
        kv::test::showActive(global);
        return global;
    }

    // The module the reprint and dispatch screens share; in the first test both forms follow its
    // QueryCar.
    TDMVen modulo;
    QStringList mapas;
};

TEST_F(TelasCarregamentoMontado, TwoBoundFormsFollowTheChoiceAndTheDispatchClosesTheHistory)
{
    TFormExped *expedicao = abre(FormExped);
    TFormReImprMapa *mapa = abre(FormReImprMapa);
    // Dispatch waits for a chosen loading, while the map reprint is already enabled when it is
    // shown.
    EXPECT_FALSE(expedicao->tbExpedir->Enabled());
    EXPECT_TRUE(mapa->tbImprimir->Enabled()) << "enabled when shown";
    EXPECT_EQ(painel(expedicao), " Código => 0000000000");

    // Invoiced and never mapped: not offered.
    EXPECT_EQ(escolhe(expedicao->tbBuscar, 500), (QStringList{"500", "502"}));
    // Only the dispatch screen ran the search, yet both panels change, because both forms are
    // bound to the same QueryCar.
    for (TForm *f : std::initializer_list<TForm *>{expedicao, mapa})
        EXPECT_EQ(painel(f), " Código => 0000000500");
    EXPECT_TRUE(expedicao->tbExpedir->Enabled());
    EXPECT_TRUE(mapa->tbImprimir->Enabled());
    EXPECT_EQ(campo(mapa, "DBEditQtde"), "00002");
    EXPECT_EQ(campo(mapa, "DBEditValor"), "150,00");
    // The date shown is the start of the earliest history row, MT at 08:15, not the later FT or MP
    // rows.
    EXPECT_EQ(campo(expedicao, "DBEditData").left(16), "01/03/2026 08:15");

    EXPECT_EQ(kv::test::ClicaRespondendo(expedicao->tbExpedir, {"&OK"}), QStringList{"Carregamento aguardando trânsito."});
    // Dispatch closes only the open MP row and leaves FT open. It adds an open AT row with its
    // note and user 3.
    EXPECT_EQ(noBanco("select string_agg(carscarsta || ':' || (carsdhf is not null) || ':' || coalesce(carsobs, '') || "
                      "':' || coalesce(carsparcod, 0), ',' order by carsdhi) from cars where carscarcod = 500"),
              "MT:true::0,FT:false::0,MP:true::0,AT:false:Carregamento Expedido.:3");
    EXPECT_EQ(noBanco("select carsta from car where carcod = 500"), "AT");
    // After dispatch, both forms go back to the empty code because the shared query no longer
    // shows the loading.
    for (TForm *f : std::initializer_list<TForm *>{expedicao, mapa})
        EXPECT_EQ(painel(f), " Código => 0000000000");
    EXPECT_FALSE(expedicao->tbExpedir->Enabled());

    // Shown again (another workstation's search was older): refused.
    modulo.QueryCar.Close();
    modulo.QueryCar.Params[0].SetAsInteger(500);
    modulo.QueryCar.Params[1].SetAsInteger(1);
    modulo.QueryCar.Open();
    EXPECT_EQ(kv::test::ClicaRespondendo(expedicao->tbExpedir, {"&OK"}), QStringList{"Este carregamento já foi Expedido."});
    EXPECT_EQ(kv::test::ClicaRespondendo(mapa->tbImprimir, {"&OK"}), QStringList{"Este carregamento já foi Expedido."});
    // The refused reprint never reached the mapping routine.
    EXPECT_TRUE(mapas.isEmpty());

    // A loading without invoices: the empty date and zeros.
    EXPECT_EQ(escolhe(expedicao->tbBuscar, 502), QStringList{"502"});
    // With no invoices, the date shows as 01/01/1500 00:00 and the counts as zeros rather than
    // blanks.
    EXPECT_EQ(campo(expedicao, "DBEditData").left(16), "01/01/1500 00:00");
    EXPECT_EQ(campo(expedicao, "DBEditQtde"), "00000");
    EXPECT_EQ(campo(expedicao, "DBEditPeso"), "0,00");

    // Closing with a loading shown: Yes dispatches it first.
    kv::ModalScript script;
    // Closing with a loading shown asks first; Sim dispatches it and OK closes the message that
    // follows.
    script.press("&Sim").press("&OK");
    expedicao->Close();
    EXPECT_EQ(noBanco("select carsta from car where carcod = 502"), "AT");
    // Closing the screen also closes the shared query.
    EXPECT_FALSE(modulo.QueryCar.Active());
}

TEST_F(TelasCarregamentoMontado, ReprintsHandTheLoadingAndOrderTextsToTheMappingRoutine)
{
    // Order 7 is mapped on loading 500, order 8 is invoiced and order 9 has status AA. These cover
    // the order lookup's three cases.
    kv::test::CriaPedido(tdb, 7, 100, 1, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
    kv::test::CriaPedido(tdb, 8, 101, 1, 5, 1, QStringLiteral("pvsta = 'FT'"));
    kv::test::CriaPedido(tdb, 9, 101, 1, 5, 1, QStringLiteral("pvsta = 'AA'"));
    TFormReImprMapa *mapa = abre(FormReImprMapa);
    // Without a loading shown any order in separation or approved is
    // accepted; with one, only its own.
    const QString porCodigo = mapa->LookupPedido->SQLPorCodigo();
    EXPECT_TRUE(ExisteRegistro(porCodigo, 9));
    EXPECT_FALSE(ExisteRegistro(porCodigo, 8)) << "invoiced";
    EXPECT_EQ(escolhe(mapa->tbBuscar, 500), (QStringList{"500", "502"})) << "mapped loadings only";
    // Once loading 500 is chosen, only its own order 7 resolves, here to its client's name, and
    // order 9 no longer does.
    EXPECT_EQ(RetornaValor(mapa->LookupPedido->SQLPorCodigo(), 7).toString(), "CLIENTE A");
    EXPECT_FALSE(ExisteRegistro(mapa->LookupPedido->SQLPorCodigo(), 9));
    mapa->EditPedido->SetText(QStringLiteral("7"));
    // A successful reprint shows no dialog. The hook receives "500|(7)", with the order list in
    // parentheses.
    EXPECT_EQ(kv::test::ClicaRespondendo(mapa->tbImprimir), QStringList());
    // After printing, the shared viewer is closed and only search and exit remain enabled.
    EXPECT_FALSE(modulo.QueryCar.Active()) << "the shared viewer is closed after printing";
    EXPECT_TRUE(mapa->tbBuscar->Enabled());
    EXPECT_TRUE(mapa->tbSair->Enabled());
    EXPECT_FALSE(mapa->tbImprimir->Enabled());
    // Without a loading the routine gets an empty loading text.
    mapa->EditPedido->Clear();
    // Printing left the button disabled, so it is re-enabled by hand to show the routine getting
    // empty texts for both the loading and the order ("|").
    mapa->tbImprimir->SetEnabled(true);
    kv::test::ClicaRespondendo(mapa->tbImprimir);

    // The invoice map reprint offers every invoiced loading, including 501, which was never
    // mapped.
    TFormImprMapaNF *nota = abre(FormImprMapaNF);
    EXPECT_EQ(escolhe(nota->tbBuscar, 501), (QStringList{"500", "501", "502"})) << "invoiced loadings";
    EXPECT_EQ(painel(nota), " Código => 0000000501");
    // The invoice screen uses its own viewer, so choosing 501 there leaves the other screen empty.
    EXPECT_EQ(painel(mapa), " Código => 0000000000") << "its own viewer";
    // The order text must be a plain code. Anything else is refused with a message before the
    // routine is called.
    nota->EditPedido->SetText(QStringLiteral("8) or (1=1"));
    EXPECT_EQ(kv::test::ClicaRespondendo(nota->tbImprimir, {"&OK"}),
              QStringList{"Código inválido no campo \"Pedido\": 8) or (1=1."});
    nota->EditPedido->SetText(QStringLiteral("8"));
    kv::test::ClicaRespondendo(nota->tbImprimir);
    // Worked list: the first screen's two prints give "500|(7)" and "|", and the invoice screen
    // passes order 8 without parentheses, giving "501|8".
    EXPECT_EQ(mapas, (QStringList{"500|(7)", "|", "501|8"}));

    // A dispatched loading is refused; without the routine the user is told.
    tdb.exec("insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (501, 1, 'AT', now())");
    EXPECT_EQ(kv::test::ClicaRespondendo(nota->tbImprimir, {"&OK"}), QStringList{"Este carregamento já foi Expedido."});
    // With no routine set, the print tells the user that MapeiaCarregamento is unavailable instead
    // of failing silently.
    kv::MapeiaCarregamentoHook = nullptr;
    nota->EditPedido->Clear();
    escolhe(nota->tbBuscar, 500);
    const QStringList textos = kv::test::ClicaRespondendo(nota->tbImprimir, {"&OK"});
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0], kv::RotinaIndisponivel(QStringLiteral("MapeiaCarregamento")));
    // Neither the refusal nor the missing routine added a call.
    EXPECT_EQ(mapas.size(), 3);
}

// Orders 1 and 2 free, 3 blocked, 4 on another loading.
struct TelaCarregamentoPorPedido : ::testing::Test, kv::test::BancoDeTela {
    // Each fixture starts with a fresh loading base, company 1 and user 3.
    TelaCarregamentoPorPedido()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        kv::test::CriaPedido(tdb, 1, 100, 10);
        kv::test::CriaPedido(tdb, 2, 101, 4, 6);
        // Order 3 is blocked and order 4 is already MT on loading 999; neither may be offered for
        // marking.
        kv::test::CriaPedido(tdb, 3, 102, 1, 5, 1, QStringLiteral("pvbloq = 'S'"));
        kv::test::CriaPedido(tdb, 4, 102, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 999"));
        f = new TFormCarPV();
        // The screen is also stored in the global FormCarPV, like the screens of the other
        // fixtures.
        FormCarPV = f;
        kv::test::showActive(f);
        // A fixed workstation clock makes the written timestamps comparable as exact strings.
        f->DM()->RelogioEstacao = [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 30)); };
    }
    ~TelaCarregamentoPorPedido() override
    {
        delete f;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Starts a new loading with vehicle 1 and driver 30. With marca set, it toggles every listed
    // order, so both free orders are marked.
    void novo(bool marca)
    {
        f->tbNovo->Click();
        TQuery &car = f->DM()->QCar;
        car.FieldByName("carveicod")->SetAsInteger(1);
        car.FieldByName("carmotparcod")->SetAsInteger(30);
        if (!marca)
            return;
        for (f->QPedidos.First(); !f->QPedidos.Eof(); f->QPedidos.Next())
            f->AlternaPedido();
    }
    // Lists every order as code:status:loading, using 0 for no loading, ordered by code.
    QString pedidos() const
    {
        return noBanco("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, 0), ',' order by pvcod) "
                       "from pv");
    }

    TFormCarPV *f;
};

TEST_F(TelaCarregamentoPorPedido, TwoMarkedOrdersMakeOneLoading)
{
    novo(false);
    // Only orders 1 and 2 are markable; the blocked order 3 appears in its own list, and order 4
    // is in neither.
    EXPECT_EQ(f->QPedidos.RecordCount(), 2);
    EXPECT_EQ(f->QBloqueados.RecordCount(), 1);
    EXPECT_EQ(f->QBloqueados.FieldByName("pvcod")->AsInteger(), 3);
    // The driver lookup button is active only while a loading is being entered.
    EXPECT_TRUE(f->bbMot->Enabled());
    // Without a mark nothing is written.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbGravar, {"&Sim", "&OK"}).value(1), "Selecione pelo menos um pedido.");
    EXPECT_EQ(noBanco("select count(*) from car"), "0");

    for (f->QPedidos.First(); !f->QPedidos.Eof(); f->QPedidos.Next())
        f->AlternaPedido();
    // A checker typed and not yet left is checked before the save.
    f->DBEditConf->SetFocus();
    f->DBEditConf->SetText(QStringLiteral("51"));
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbGravar, {"&Sim", "&OK"}).value(1), "Conferente não cadastrado(a): 51.");
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
    f->DBEditConf->SetText(QStringLiteral("50"));
    // The totals follow the marked orders: two orders, weight 35 and a single delivery.
    EXPECT_EQ(f->DM()->QCar.FieldByName("Qtde")->AsInteger(), 2);
    EXPECT_EQ(f->DM()->QCar.FieldByName("Peso")->AsString(), "35");
    EXPECT_EQ(f->DM()->QCar.FieldByName("Entregas")->AsInteger(), 1) << "the bonus order is no delivery";
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbGravar, {"&Sim", "&OK"}),
              (QStringList{"Tem certeza que deseja montar o(s) pedido(s)?", "Número de pedidos montados: 2"}));
    const QString car = noBanco("select carcod from car");
    // The new loading has status MT, the order-counter action and note, flag F, number 1, the
    // fixed clock and user 3.
    EXPECT_EQ(noBanco("select carsta || ':' || caracao || ':' || cartf || ':' || carobs || ':' || carnum || ':' || "
                      "carcadhorario || ':' || carcadusuparcod from car"),
              "MT:CARREGAMENTO VIA PEDIDO BALCAO:F:Carregamento por Pedido:1:2026-04-01 09:30:00:3");
    // Both marked orders are now MT on the new loading; the blocked order and order 4 are
    // unchanged.
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:%1,2:MT:%1,3:AA:0,4:MT:999").arg(car));
    EXPECT_EQ(noBanco("select count(*) from pv where pvaltusuparcod = 3 and pvalthorario = '2026-04-01 09:30'"), "2");
    // Saving by order writes no status history rows.
    EXPECT_EQ(noBanco("select count(*) from cars"), "0");
    EXPECT_FALSE(f->bbMot->Enabled()) << "lookups only while entering";

    // The map through the print manager.
    QStringList impressoes;
    // Captures the report name and its parameters instead of opening the print manager.
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &p) { impressoes << r + '|' + p; };
    f->tbImprimir->Click();
    kv::MostraGerenciadorImpressao = nullptr;
    EXPECT_EQ(impressoes, QStringList{QStringLiteral("MAPA_SEP_CAR|P_CARCOD=%1&P_EMP=1").arg(car)});

    // Deleted through the reason dialog, for this screen's routine.
    kv::RegistraExclusaoCarregamento();
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (7, 'CARGA CANCELADA', 'C')");
    {
        kv::ModalScript script;
        // The reason dialog must be opened for this screen's own routine. It is filled with reason
        // 7 and a note, then confirmed.
        script.with<TFormExc>([](TFormExc &d) {
            EXPECT_EQ(d.Origem, "formcarpv");
            d.EditMot->SetText(QStringLiteral("7"));
            d.Memo1->SetText(QStringLiteral("CARGA CANCELADA PELO CLIENTE"));
            d.ToolButton5->Click();
        });
        // OK answers the message shown after the deletion.
        script.press("&OK");
        f->tbExcluir->Click();
    }
    kv::RetiraExclusao(QStringLiteral("formcar"));
    kv::RetiraExclusao(QStringLiteral("formcarpv"));
    // Deleting marks the loading EX with the reason, frees both orders back to AA, and keeps the
    // old loading in pvcarcodorig.
    EXPECT_EQ(noBanco("select carsta || ':' || cartmecod from car"), "EX:7");
    EXPECT_EQ(pedidos(), QStringLiteral("1:AA:0,2:AA:0,3:AA:0,4:MT:999"));
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pv where pvcarcodorig = %1").arg(car)), "2");
    EXPECT_FALSE(f->QPedidos.Active());
}

TEST_F(TelaCarregamentoPorPedido, ASecondWorkstationTakingAnOrderLeavesNothingWritten)
{
    // Both free orders are marked before the other connection takes order 1.
    novo(true);
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    // The second connection locks order 1 and moves it to loading 998 inside an open transaction,
    // so the save must wait on the lock.
    outra.Execute(QStringLiteral("select pvcod from pv where pvcod = 1 and pvempparcod = 1 for update"));
    outra.Execute(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'MT', pvcarcod = 998 where pvcod = 1 and pvempparcod = 1"));
    // Commits only once the save is seen waiting on the lock, so the save then reads order 1 as
    // already taken.
    std::thread termina([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    const QStringList textos = kv::test::ClicaRespondendo(f->tbGravar, {"&Sim", "&OK"});
    termina.join();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[1].startsWith("O pedido 1 não está disponível")) << textos[1].toStdString();
    // The refusal leaves no loading row and no order moved. The one committed change is the other
    // workstation's.
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
    EXPECT_EQ(pedidos(), "1:MT:998,2:AA:0,3:AA:0,4:MT:999");

    // The user takes the order off and saves again.
    ASSERT_TRUE(f->QPedidos.Locate("pvcod", 1));
    // Toggling the current row unmarks order 1; the second save then assembles only order 2.
    f->AlternaPedido();
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbGravar, {"&Sim", "&OK"}).value(1), "Número de pedidos montados: 1");
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:998,2:MT:%1,3:AA:0,4:MT:999").arg(noBanco("select carcod from car")));
}

TEST_F(TelaCarregamentoPorPedido, TheDriverWithPendingSettlementIsRefusedOnlyThroughTheButtonAndTheBlock)
{
    // Driver 30 has an old loading whose invoice is not settled.
    tdb.exec("update conf set confbloqmotefetpend = 5;"
             "insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) values "
             "(990, 1, 'AT', 30, now() - interval '10 days');"
             "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfcarcod, nfsta, nfopnfcod, nfvl) values "
             "(90, 90, '1', 100, 1, 990, 'IM', 5, 100)");
    f->tbNovo->Click();
    // Chooses driver 30 in the lookup and answers any message with OK. It returns each shown
    // message that has flags, from its second line on.
    auto escolheMotorista = [this] {
        kv::ModalScript script;
        script.with<kv::FormBusca>([](kv::FormBusca &l) {
            ASSERT_TRUE(l.Consulta().Locate("parcod", 30));
            for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(l.DBGridB, &tecla);
            }
        });
        script.press("&OK");
        f->bbMot->Click();
        QStringList textos;
        for (const auto &m : script.shown())
            if (m.flags)
                textos << m.text.section('\n', 1);
        return textos;
    };
    // Without the driver's automatic block, the pending settlement is ignored and the driver is
    // kept.
    EXPECT_EQ(escolheMotorista(), QStringList()) << "no automatic block";
    EXPECT_EQ(f->DM()->QCar.FieldByName("carmotparcod")->AsInteger(), 30);
    tdb.exec("update mot set motbloqauto = 'S' where motparcod = 30");
    // With motbloqauto set, the same choice is refused and both the driver code and its
    // description are cleared.
    EXPECT_EQ(escolheMotorista(), QStringList{"Este motorista possui pendências de acerto (efetivação) de 5 dias."});
    EXPECT_TRUE(f->DM()->QCar.FieldByName("carmotparcod")->IsNull());
    EXPECT_TRUE(f->EditMotDes->Text().isEmpty());
}

struct TelasRetirada : ::testing::Test, kv::test::BancoDeTela {
    TelasRetirada()
    {
        // Only the base is created here; each test inserts its own loadings and opens its screen.
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~TelasRetirada() override
    {
        // Both globals are deleted whichever one the test created.
        delete FormRetPedCar;
        delete FormRetNFCar;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
};

TEST_F(TelasRetirada, RetiringEveryOrderDeletesTheLoadingAndKeepsTheInvoicedOnes)
{
    // Loading 601 is FT, so the order retirement screen must not offer it.
    tdb.exec("insert into car (carcod, carempparcod, carsta, carveicod) values (600, 1, 'MT', 1), (601, 1, 'FT', 1)");
    kv::test::CriaPedido(tdb, 1, 100, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 2, 101, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 600"));
    FormRetPedCar = new TFormRetPedCar();
    kv::test::showActive(FormRetPedCar);
    TFormRetPedCar *f = FormRetPedCar;
    EXPECT_FALSE(f->tbRetirar->Enabled());
    EXPECT_EQ(escolhe(f->tbBuscar, 600), QStringList{"600"}) << "assembled loadings only";
    // This screen pads the code to six digits, unlike the ten of the dispatch screens.
    EXPECT_EQ(painel(f), " Código => 000600");
    EXPECT_TRUE(f->tbRetirar->Enabled());
    EXPECT_EQ(f->QLista.RecordCount(), 2);
    EXPECT_EQ(f->QLista.FieldByName("cliente")->AsString(), "CLIENTE A");

    // No: nothing happens.
    kv::MarcaTodas(&f->QLista, f->DBGridLista->Columns(0));
    // Answering Não ends after the one question and leaves both orders on the loading.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbRetirar, {"&Não"}).size(), 1);
    EXPECT_EQ(noBanco("select count(*) from pv where pvcarcod = 600"), "2");

    // Removing every order also excludes the loading, which is announced in a third message.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbRetirar, {"&Sim", "&OK", "&OK"}),
              (QStringList{"Tem certeza que deseja retirar esse(s) pedido(s) desse carregamento?",
                           "Pedidos removidos do carregamento com sucesso!",
                           "Carregamento excluido por não haver mais podidos."}));
    EXPECT_EQ(noBanco("select carsta from car where carcod = 600"), "EX");
    EXPECT_FALSE(f->tbRetirar->Enabled());
    // Both orders return to AA without a loading.
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, 0), ',' order by pvcod) "
                      "from pv"),
              "1:AA:0,2:AA:0");
}

TEST_F(TelasRetirada, RetiringTheLastInvoicesDeletesTheLoading)
{
    // Loading 700 has two printed invoices, each with an open receivable instalment.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (700, 1, 'FT');"
             "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (700, 1, 'FT', now());"
             "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcarcod, nfsta, nfopnfcod) values "
             "(11, 11, '1', 100, 1, 700, 'IM', 5), (12, 12, '1', 100, 1, 700, 'IM', 5);"
             "insert into cpr (cprcod, cprempparcod, cprdevparcod, cprdocnum, cprdocserie) values "
             "(11, 1, 100, 11, '1'), (12, 1, 100, 12, '1');"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgsta) values (1, 11, 1, 'A'), "
             "(1, 12, 1, 'A')");
    FormRetNFCar = new TFormRetNFCar();
    kv::test::showActive(FormRetNFCar);
    TFormRetNFCar *f = FormRetNFCar;
    EXPECT_EQ(escolhe(f->tbBuscar, 700), QStringList{"700"});
    EXPECT_EQ(f->QLista.RecordCount(), 2);
    // Clicking the first column's title marks every invoice, and the progress bar reaches 100.
    f->DBGridLista->OnTitleClick(f->DBGridLista->Columns(0));
    EXPECT_EQ(f->Prgss->value(), 100);
    EXPECT_EQ(kv::CodigosMarcados(&f->QLista, QStringLiteral("nfcod")), (QList<int>{11, 12}));
    // Only the confirmation is shown; taking the last invoices out marks the loading EX and adds
    // one EX history row.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbRetirar, {"&Sim"}).size(), 1);
    EXPECT_EQ(noBanco("select carsta from car"), "EX");
    EXPECT_EQ(noBanco("select count(*) from cars where carscarsta = 'EX'"), "1");
    EXPECT_FALSE(f->tbRetirar->Enabled());
    EXPECT_FALSE(f->QLista.Active());
}

struct TelaAdministracao : ::testing::Test, kv::test::BancoDeTela {
    TelaAdministracao()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Invoice 21 has value 100, weight 10 and 1 volume; invoice 22 has value 50, weight 5 and
        // 2 volumes. Both clients deliver to city 1.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
                 "update cli set climuncodent = 1;"
                 "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfsta, nfopnfcod, nfvl, nfpesobruto, "
                 "nfvol) values (21, 121, '1', 100, 1, 'IM', 5, 100, 10, 1), (22, 122, '1', 101, 1, 'IM', 5, 50, 5, "
                 "2)");
        FormAdmCarreg = new TFormAdmCarreg();
        kv::test::showActive(FormAdmCarreg);
        f = FormAdmCarreg;
        // A fixed clock for the apply's timestamps.
        f->RelogioEstacao = [] { return QDateTime(QDate(2026, 4, 2), QTime(8, 0)); };
        f->CheckQualquerData->SetChecked(true);
    }
    ~TelaAdministracao() override
    {
        delete FormAdmCarreg;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TFormAdmCarreg *f;
};

TEST_F(TelaAdministracao, ApplyingANewLoadingNamesItAndANoMarkRefuses)
{
    f->tbSelecionar->Click();
    EXPECT_EQ(f->QNotas.RecordCount(), 2);
    EXPECT_EQ(f->LabelQtde->Caption(), "Qtde Notas : 0");
    // With both invoices listed and none marked, the apply refuses after its confirmation.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->bbAplicar, {"&Sim", "&OK"}).value(1), "Marque as Notas para alteração.");

    f->tbSelecionar->Click();
    // Toggles the current row, invoice 21, so the labels read a two-digit count of 01 and its
    // value of 100,00.
    f->AlternaNota();
    EXPECT_EQ(f->LabelQtde->Caption(), "Qtde Notas : 01");
    EXPECT_EQ(f->LabelValor->Caption(), "Valor : 100,00");
    f->CheckANovoCarregamento->SetChecked(true);
    // A new loading disables the typed loading code.
    EXPECT_FALSE(f->EditACar->Enabled());
    f->EditAMot->SetText(QStringLiteral("30"));
    f->EditAVei->SetText(QStringLiteral("1"));
    const QStringList textos = kv::test::ClicaRespondendo(f->bbAplicar, {"&Sim", "&OK"});
    const QString car = noBanco("select carcod from car");
    EXPECT_EQ(textos.value(1), "As notas selecionadas foram associadas ao novo carregamento: " + car);
    EXPECT_EQ(noBanco("select carsta from car"), "FT");
    // Only the marked invoice 21 gets the new loading and driver 30; invoice 22 keeps none.
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || coalesce(nfcarcod, 0) || ':' || coalesce(nfmotparcod, 0), ',' "
                      "order by nfcod) from nf"),
              QStringLiteral("21:%1:30,22:0:0").arg(car));
    // After the apply the new-loading option is cleared and the list is closed, so every later
    // apply starts with a new selection.
    EXPECT_FALSE(f->CheckANovoCarregamento->Checked());
    EXPECT_FALSE(f->QNotas.Active());

    // A code typed that is not in its register stops the apply before any
    // write.
    f->tbSelecionar->Click();
    f->AlternaNota();
    // A carrier code not in its register must be refused before any invoice is written.
    f->EditATransp->SetText(QStringLiteral("41"));
    EXPECT_EQ(kv::test::ClicaRespondendo(f->bbAplicar, {"&Sim", "&OK"}).value(1), "Transportadora não cadastrado(a): 41.");
    EXPECT_EQ(noBanco("select count(*) from nf where nftranspcod is not null"), "0");
}

// The loading typed into the apply area must be the company's and live:
// an excluded one, or another company's, stops the apply before any write;
// the company's assembled loading takes the marked invoice.
TEST_F(TelaAdministracao, ATypedLoadingMustBeTheCompanysAndNotExcluded)
{
    // 902 is the company's MT loading, 903 is excluded and 904 belongs to company 2.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (902, 1, 'MT'), (903, 1, 'EX'), (904, 2, 'MT')");
    // Reselects, marks the first invoice and types the code into the focused edit. It returns the
    // second message, which is empty when only the confirmation was shown.
    const auto aplicaNoCarregamento = [this](const char *codigo) {
        f->tbSelecionar->Click();
        f->AlternaNota();
        f->EditACar->setFocus();
        kv::test::type(QString::fromLatin1(codigo));
        return kv::test::ClicaRespondendo(f->bbAplicar, {"&Sim", "&OK"}).value(1);
    };
    EXPECT_EQ(aplicaNoCarregamento("903"), "Carregamento não cadastrado(a): 903.");
    EXPECT_EQ(aplicaNoCarregamento("904"), "Carregamento não cadastrado(a): 904.");
    EXPECT_EQ(noBanco("select count(*) from nf where nfcarcod is not null"), "0");
    // An empty second message means the apply went through without a refusal.
    EXPECT_EQ(aplicaNoCarregamento("902"), "");
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || coalesce(nfcarcod, 0), ',' order by nfcod) from nf"),
              "21:902,22:0");
}

} // namespace
