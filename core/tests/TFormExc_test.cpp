// The deletion-reason dialog: its refusals, the reason kinds, the routines
// registered by origin, and the counter-sale deletion that marks the loading
// in one locked transaction, also with two workstations at once.
#include "core/TFormExc.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/PgResult.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include "ApoioTelas.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace exclusao_teste {

// Each test gets reasons 1, 2 and 3 with different kind codes, user 55 logged in as ANA, and
// loading 70 with orders 1 and 2 and loading 71 with order 3, all in company 10. q lists the
// orders so that fonte, the source the dialog reads, points at one of them.
class Exclusao : public ::testing::Test
{
protected:
    Exclusao()
    {
        tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (1, 'DESISTENCIA', 'P'), "
                 "(2, 'CARGA CANCELADA', 'C'), (3, 'ESTORNO', 'L')");
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (901, 'ANA', 55)");
        // Loading 70 carries orders 1 and 2; loading 71 only order 3.
        tdb.exec("insert into car (carcod, carempparcod, carsta) values (70, 10, 'AB'), (71, 10, 'AB')");
        tdb.exec("insert into pv (pvcod, pvempparcod, pvcarcod, pvsta) values (1, 10, 70, 'AA'), (2, 10, 70, 'AA'), "
                 "(3, 10, 71, 'AA')");
        // These session values outlive the fixture, so the destructor resets them.
        CodigoEmpresa = 10;
        CodigoUsuario = 55;
        LoginUsuario = QStringLiteral("ANA");
        q.SetDatabase(&db);
        q.SQL.SetText("select pvcod, pvempparcod from pv order by pvcod");
        q.Open();
        fonte.SetDataSet(&q);
    }
    // Unregisters every origin the tests register, so a routine kept from one test never runs in
    // the next.
    ~Exclusao() override
    {
        for (const char *o : {"formpv", "formpvbalcao", "formlanccx"})
            kv::RetiraExclusao(QString::fromLatin1(o));
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Gives the dialog its origin and source, runs its show step, then fills the reason and the
    // observation as the user would.
    std::unique_ptr<TFormExc> dialogo(const QString &origem, const QString &motivo, const QString &obs)
    {
        auto f = std::make_unique<TFormExc>();
        f->Origem = origem;
        f->Fonte = &fonte;
        f->FormShow(f.get());
        f->EditMot->SetText(motivo);
        f->Memo1->SetText(obs);
        return f;
    }
    // Drops the message's first line and returns the rest.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section('\n', 1); }
    // The counter-sale deletion as the orders subsystem registers it (here
    // the order row goes, so a count that misses a concurrent deletion shows).
    void registraBalcao()
    {
        // The first callback deletes the order by its code and document company; no refresh
        // callback is given.
        kv::RegistraExclusao("formpvbalcao", {[](const TExclusao &x) {
                                                  ExecutaSQL("delete from pv where pvcod = :0 and pvempparcod = :1",
                                                             QVariantList{x.Codigo, x.EmpresaDocumento});
                                              },
                                              {}});
    }

    kv::test::BancoDeTela banco;
    kv::test::TestDatabase &tdb = banco.tdb;
    TDatabase &db = banco.db;
    TQuery q;
    TDataSource fonte;
};

} // namespace exclusao_teste

using namespace exclusao_teste;

// Refusals come in order: an empty reason, a reason that is no whole number, and an observation of
// 14 characters. Each leaves ModalResult at mrNone and never calls the routine. "15 CARACTERES.."
// has exactly 15 characters and is accepted.
TEST_F(Exclusao, ReasonAndAnObservationOfFifteenCharactersAreRequired)
{
    int chamadas = 0;
    kv::RegistraExclusao("formpv", {[&](const TExclusao &) { ++chamadas; }, {}});
    kv::ModalScript script;

    auto f = dialogo("FORMPV", "", "OBSERVACAO LONGA O BASTANTE");
    // A result is armed before each confirm for the message that confirm raises.
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(corpo(script.last()), "Informe o motivo da exclusão.");
    EXPECT_EQ(script.last().flags, 4);

    // A reason typed that is no whole number is refused, never reason 0.
    f->EditMot->SetText("1,2");
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(corpo(script.last()), "Valor inválido para o campo \"Motivo\".");
    EXPECT_EQ(f->ModalResult(), mrNone);

    f->EditMot->SetText("1");
    f->Memo1->SetText("14 CARACTERES.");
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(corpo(script.last()), "Informe a observação da exclusão com no mínimo 15 caracteres.");
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(f->ModalResult(), mrNone);

    f->Memo1->SetText("15 CARACTERES..");
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(corpo(script.last()), "Exclusão efetuada.");
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_EQ(f->ModalResult(), mrOk);
}

// The statement returned for an origin accepts only reasons of that origin's kind. For example,
// formpv accepts reason 1 but not 2, and formcarpv accepts 2. An origin with no statement gets an
// empty string.
TEST_F(Exclusao, ReasonStatementsFollowTheKindOfTheOrigin)
{
    struct {
        const char *origem;
        int motivo;
        const char *descricao;
    } casos[] = {
        {"formpv", 1, "DESISTENCIA"}, {"formpv", 2, ""},  // a loading reason is no order reason
        {"formpc2", 1, "DESISTENCIA"}, {"formcarpv", 2, "CARGA CANCELADA"}, {"formcar", 1, ""},
        {"formlanccx", 3, "ESTORNO"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RetornaValor(kv::SqlMotivoExclusao(c.origem, 1), c.motivo).toString(), c.descricao)
            << c.origem << " " << c.motivo;
    EXPECT_EQ(kv::SqlMotivoExclusao("formoutra", 1), "");

    // The dialog's reason field: a loading reason typed in an order deletion
    // is unknown, so the search opens over the order reasons only.
    auto f = dialogo("formpv", "2", "");
    kv::ModalScript script;
    // Rejecting the search leaves the description empty.
    script.call([](QDialog &d) { d.reject(); });
    f->LookupMot->ExecutarLookup(f->EditMot);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->EditMotDes->Text(), "");
}

// Selecting order 2 gives the routine code 2 and document company 10. The origin typed as FormPV
// arrives as formpv. The refresh callback runs once after the routine.
TEST_F(Exclusao, RegisteredRoutineGetsTheRowsKeyReasonAndObservationThenTheCallerRefreshes)
{
    TExclusao recebido;
    int atualizacoes = 0;
    kv::RegistraExclusao("formpv", {[&](const TExclusao &x) { recebido = x; },
                                    [&](const TExclusao &) { ++atualizacoes; }});
    q.Locate("pvcod", 2);
    auto f = dialogo("FormPV", "1", "CLIENTE DESISTIU DA COMPRA");
    kv::ModalScript script;
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(recebido.Origem, "formpv");
    EXPECT_EQ(recebido.Codigo, 2);
    EXPECT_EQ(recebido.EmpresaDocumento, 10);
    EXPECT_EQ(recebido.Motivo, 1);
    EXPECT_EQ(recebido.Observacao, "CLIENTE DESISTIU DA COMPRA");
    EXPECT_EQ(recebido.Empresa, 10);
    EXPECT_EQ(corpo(script.last()), "Exclusão efetuada.");
    EXPECT_EQ(atualizacoes, 1);
}

// No routine is registered for formlanccx in this test, so confirming shows one message, throws
// EAbort and leaves the dialog open.
TEST_F(Exclusao, UnregisteredOriginDeletesNothingAndSaysSo)
{
    auto f = dialogo("formlanccx", "3", "ESTORNO DO LANCAMENTO ERRADO");
    kv::ModalScript script;
    script.result(1);
    EXPECT_THROW(f->ToolButton5Click(f->ToolButton5), EAbort);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "A exclusão de \"formlanccx\" ainda não está disponível nesta versão do Kelvora.");
    EXPECT_EQ(f->ModalResult(), mrNone);
}

// A generic failure is reported as "Problema na exclusão!". The message from formlanccx's routine
// is shown as thrown. Both throw EAbort and keep the dialog open.
TEST_F(Exclusao, AnErrorInTheRoutineLeavesTheDialogOpen)
{
    kv::RegistraExclusao("formpv", {[](const TExclusao &) { throw Exception("falha interna"); }, {}});
    kv::RegistraExclusao("formlanccx", {[](const TExclusao &) { throw Exception("Caixa fechado."); }, {}});
    kv::ModalScript script;
    auto f = dialogo("formpv", "1", "OBSERVACAO SUFICIENTE");
    script.result(1);
    EXPECT_THROW(f->ToolButton5Click(f->ToolButton5), EAbort);
    EXPECT_EQ(corpo(script.last()), "Problema na exclusão!");
    EXPECT_EQ(f->ModalResult(), mrNone);

    auto g = dialogo("formlanccx", "3", "OBSERVACAO SUFICIENTE");
    script.result(1);
    EXPECT_THROW(g->ToolButton5Click(g->ToolButton5), EAbort);
    EXPECT_EQ(corpo(script.last()), "Caixa fechado.");
    EXPECT_EQ(g->ModalResult(), mrNone);
}

// Deleting order 1 leaves order 2 on loading 70, so that loading stays AB. Deleting order 3, the
// only order of 71, marks the loading with reason 1, user 55 and the action text in the same
// transaction.
TEST_F(Exclusao, CounterSaleDeletionMarksTheLoadingOnlyWithItsLastOrder)
{
    registraBalcao();
    kv::ModalScript script;
    q.Locate("pvcod", 1);
    auto f = dialogo("formpvbalcao", "1", "VENDA DE BALCAO CANCELADA");
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    EXPECT_EQ(tdb.scalar("select carsta from car where carcod = 70"), "AB");

    // Refreshing after a deletion lets Locate find the current rows.
    q.Refresh();
    q.Locate("pvcod", 3);
    auto g = dialogo("formpvbalcao", "1", "VENDA DE BALCAO CANCELADA");
    script.result(1);
    g->ToolButton5Click(g->ToolButton5);
    EXPECT_EQ(tdb.scalar("select carsta || '/' || cartmecod || '/' || caraltusuparcod || '/' || caracao "
                         "from car where carcod = 71"),
              "EX/1/55/EXCLUSÃO");
    EXPECT_EQ(tdb.scalar("select count(*) from pv where pvcod = 3"), "0");
    // No owner remains once the unit has ended.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    // A failing routine undoes the whole unit.
    kv::RegistraExclusao("formpvbalcao", {[](const TExclusao &x) {
                                              ExecutaSQL("delete from pv where pvcod = :0", x.Codigo);
                                              throw Exception("falhou depois de apagar");
                                          },
                                          {}});
    q.Refresh();
    q.Locate("pvcod", 2);
    auto h = dialogo("formpvbalcao", "1", "VENDA DE BALCAO CANCELADA");
    script.result(1);
    EXPECT_THROW(h->ToolButton5Click(h->ToolButton5), EAbort);
    EXPECT_EQ(tdb.scalar("select count(*) from pv where pvcod = 2"), "1");
    EXPECT_FALSE(db.InTransaction());
}

// Another connection locks loading 70, deletes order 2 and still sees one other order, then waits.
// This connection's deletion of order 1 must wait for that lock. After the commit it finds no
// order left and marks the loading EX, which is the serial result.
TEST_F(Exclusao, TwoWorkstationsDeletingBothOrdersOfALoadingGetTheSerialResult)
{
    registraBalcao();
    // The other workstation deletes order 2 the same way and holds its
    // transaction open until this one is waiting for the loading's lock.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    TDatabase observador;
    observador.SetConnectionString(tdb.conninfo());
    observador.Open();
    // The backend pid of this test's connection is kept, so the observer can see when that
    // connection waits.
    const QString pidDeste = QString::fromLatin1(db.Execute(QStringLiteral("select pg_backend_pid()"))->value(0, 0));
    std::promise<void> bloqueou;
    std::thread estacao([&] {
        outra.StartTransaction();
        // The row lock taken here is the one the dialog's transaction has to wait for.
        outra.Execute(QStringLiteral("select carcod from car where carcod = 70 and carempparcod = 10 for update"));
        outra.Execute(QStringLiteral("delete from pv where pvcod = 2 and pvempparcod = 10"));
        const int outros = QString::fromLatin1(
            outra.Execute(QStringLiteral("select count(pvcod) from pv where pvcarcod = 70 and pvcod <> 2 "
                                         "and pvempparcod = 10"))->value(0, 0)).toInt();
        EXPECT_EQ(outros, 1);
        // The main thread starts the dialog only after the lock is held and the delete is done.
        bloqueou.set_value();
        // Commits once this workstation waits on the loading row.
        for (int i = 0; i < 2000; ++i) {
            const auto r = observador.Execute(
                QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'")
                    .arg(pidDeste));
            if (QString::fromLatin1(r->value(0, 0)) == QLatin1String("1"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        outra.Commit();
    });
    bloqueou.get_future().wait();

    q.Locate("pvcod", 1);
    auto f = dialogo("formpvbalcao", "1", "VENDA DE BALCAO CANCELADA");
    kv::ModalScript script;
    script.result(1);
    f->ToolButton5Click(f->ToolButton5);
    // Joining first makes sure the other workstation has committed before the results are read.
    estacao.join();
    // Serially, the second deletion finds no other order and marks the loading.
    EXPECT_EQ(tdb.scalar("select carsta from car where carcod = 70"), "EX");
    EXPECT_EQ(tdb.scalar("select count(*) from pv where pvcarcod = 70"), "0");
}
