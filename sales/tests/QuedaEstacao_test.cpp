// A workstation that dies (SIGKILL) right after a save commits leaves
// nothing stale: the order entry's save and exclusion leave the
// reservations as a recount gives them, and the retail save leaves the
// order free. An order whose holder died while changing it can be taken
// again by its user on every screen, and by another user once the dead
// session is gone, while a live holder still keeps him out.
//
// The workstation is this test program started again in a mode of its own
// (QuedaEstacaoTrabalhador): it saves through the real screen on the test's
// database. A deferred trigger holds its commit until the test has killed
// it; the server then completes the commit for a client that is gone, so
// nothing the program would have done after the commit happens.

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const char *const kModo = "KV_QUEDA_MODO";
const char *const kBanco = "KV_QUEDA_BANCO";

// The held commit: a save of the workstation (application "kv-queda")
// that has said so (setting kv.queda) waits at its commit for lock 4343.
const char *const kPortao = R"(create function tst_queda() returns trigger language plpgsql as $$
begin
  if current_setting('kv.queda', true) = 'sim' then
    perform pg_advisory_xact_lock(4343);
  end if;
  return null;
end $$;
create constraint trigger tst_queda after insert or update on pv deferrable initially deferred
  for each row execute function tst_queda())";

// Runs `modo` in a workstation of its own and kills it once it waits at the
// held commit (`aoCommit`) or once `pronto` holds (a state it reached
// without committing anything further); then lets the server finish and
// waits until the workstation's connection is gone.
void rodaEMata(const kv::test::TestDatabase &tdb, const char *modo, bool aoCommit, const QString &pronto = QString())
{
    TDatabase portao;
    portao.SetConnectionString(tdb.conninfo());
    portao.Open();
    if (aoCommit) {
        tdb.exec(QString::fromLatin1(kPortao));
        portao.Execute(QStringLiteral("select pg_advisory_lock(4343)"));
    }
    QProcess estacao;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(kModo), QString::fromLatin1(modo));
    ambiente.insert(QString::fromLatin1(kBanco), tdb.conninfo() + QStringLiteral(" application_name=kv-queda"));
    estacao.setProcessEnvironment(ambiente);
    estacao.setProcessChannelMode(QProcess::ForwardedChannels);
    estacao.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=QuedaEstacaoTrabalhador.*")});
    ASSERT_TRUE(estacao.waitForStarted());

    const QString esperando = aoCommit ? QStringLiteral("select count(*) from pg_stat_activity where application_name "
                                                        "= 'kv-queda' and wait_event_type = 'Lock'")
                                       : pronto;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool chegou = false;
    while (!chegou && estacao.state() == QProcess::Running && std::chrono::steady_clock::now() < limite) {
        chegou = tdb.scalar(esperando) == QLatin1String(aoCommit ? "1" : "t");
        if (!chegou)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    estacao.kill();  // SIGKILL
    estacao.waitForFinished();
    EXPECT_TRUE(chegou) << "the workstation never reached the point where it dies (" << modo << ")";
    EXPECT_EQ(estacao.exitStatus(), QProcess::CrashExit);
    if (aoCommit)
        portao.Execute(QStringLiteral("select pg_advisory_unlock(4343)"));
    while (tdb.scalar("select count(*) from pg_stat_activity where application_name = 'kv-queda'") != "0"
           && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The reservations of the company's products, and what a recount gives.
QString reservas(const kv::test::TestDatabase &tdb)
{
    return tdb.scalar("select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) from est "
                      "where estempparcod = 10");
}

QString recontadas(const kv::test::TestDatabase &tdb)
{
    tdb.exec("select f_tratar_reserva(10)");
    return reservas(tdb);
}

// --- the order entry screen ---------------------------------------------

// Killed right after the save or the exclusion commits, the reservations
// are already what a recount gives.
struct CasoQuedaPV {
    const char *modo;
    const char *pedido;  // the order's columns afterwards
    const char *reservas;
};

struct QuedaPV : ::testing::TestWithParam<CasoQuedaPV>, kv::test::BancoPedidoVenda {
    QuedaPV()
    {
        // Order 900, approved: 6 of rice and 2 boxes of 6 beans served, now
        // asking 10 and 5 (its lines were written while it was typed); the
        // stock reserves what it served.
        tdb.exec(R"(
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1), (2, 'FEIJAO', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven, uveun) values
  (101, 1, 'P', 1, 'S', 'UN'), (201, 2, 'P', 6, 'S', 'CX');
insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 1000, 0), (10, 2, 1000, 0);
insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        gravaPedido(900, "AA", "APROVADO", 101);
        tdb.exec("update pv set pvplpgcod = 4, pvtccod = 2, pvdtprog = current_date, pvvltotal = 160, pvvltotalate = "
                 "160, pvvltotalatecar = 160, pvbloq = 'N' where pvcod = 900;"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pviuvemult, pvivltab, pvivlven, pvivltotal) values "
                 "(10, 900, 1, 1, 101, 10, 6, 6, 1, 10, 10, 60), (10, 900, 2, 2, 201, 5, 2, 2, 6, 20, 20, 40);"
                 "select f_tratar_reserva(10)");
    }
};

TEST_P(QuedaPV, ReservationsAreRightTheMomentTheSaveCommits)
{
    EXPECT_EQ(reservas(tdb), "1:6 2:12");
    rodaEMata(tdb, GetParam().modo, true);
    EXPECT_EQ(pedido(900, "pvsta, pvsit, pvusuparcodalterando"), GetParam().pedido);
    EXPECT_EQ(reservas(tdb), GetParam().reservas);
    EXPECT_EQ(recontadas(tdb), GetParam().reservas);
}

INSTANTIATE_TEST_SUITE_P(Salvamentos, QuedaPV,
                         ::testing::Values(CasoQuedaPV{"pv-grava", "AA|APROVADO|0", "1:10 2:30"},
                                           CasoQuedaPV{"pv-exclui", "EX|APROVADO|0", "1:0 2:0"}));

// --- the retail and approval screens --------------------------------------

struct QuedaVarejo : ::testing::Test, kv::test::BancoPedidoVarejo {
    QuedaVarejo()
    {
        kv::test::CriaProdutosVarejo(tdb);
        tdb.exec("create sequence seq_pv10");
        // Order 5, approved: 2 boxes of rice served and reserved.
        pedido(5, "AA", 50);
        tdb.exec("update pv set pvdprog = now(), pvvt = 60, pvvtate = 60 where pvcod = 5;"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pvivv, pvivvate, pviuvemult) values (10, 5, 1, 101, 2, 2, 2, 30, 30, 12);"
                 "select f_tratar_reserva(10)");
    }
    QString marca() const { return noBanco("select pvusuparcodalterando from pv where pvcod = 5"); }
};

TEST_F(QuedaVarejo, KilledRightAfterTheSaveCommitsTheOrderIsLeftFree)
{
    rodaEMata(tdb, "varejo-grava", true);
    EXPECT_EQ(marca(), "0");
    EXPECT_EQ(reservas(tdb), recontadas(tdb));
}

TEST_F(QuedaVarejo, AnOrderWhoseHolderDiedIsHisOnEveryScreenAndAnotherUsersOnceTheSessionIsGone)
{
    rodaEMata(tdb, "varejo-altera", false, QStringLiteral("select pvusuparcodalterando = 101 from pv where pvcod = 5"));
    // Ana's session row outlived her workstation, as a crash leaves it.
    ASSERT_EQ(marca(), "101");
    ASSERT_EQ(noBanco("select count(*) from usuonline where usuonlineusuparcod = 101"), "1");

    // Ana again, on each screen that takes an order for a change.
    for (const char *tela : {"varejo", "aprovacao"}) {
        SCOPED_TRACE(tela);
        kv::TelaPedidoVarejo *t = QLatin1String(tela) == QLatin1String("varejo")
                                  ? static_cast<kv::TelaPedidoVarejo *>(new TFormPVvarejo)
                                  : static_cast<kv::TelaPedidoVarejo *>(new TFormPVAprov);
        kv::test::showActive(t);
        t->MostraPedido(5, 10);
        t->tbAlterarClick(nullptr);
        EXPECT_EQ(t->QueryPV.State(), dsEdit);
        t->QueryPV.Cancel();
        delete t;
        tdb.exec("update pv set pvusuparcodalterando = 101 where pvcod = 5");
    }
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(5, 101), "");  // the order entry screen's taking

    // Another user: kept out while Ana's session is live, let in once the
    // dead session is gone.
    tdb.exec("update pv set pvusuparcodalterando = 101 where pvcod = 5");
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(5, 60),
              "Este pedido não pode ser alterado pois já está sendo pelo usuário :ANA VENDEDORA!");
    EXPECT_FALSE(PedidoLivre(5));
    tdb.exec("delete from usuonline where usuonlineusuparcod = 101");
    EXPECT_TRUE(PedidoLivre(5));
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(5, 60), "");
    EXPECT_EQ(marca(), "60");
}

// --- the workstation --------------------------------------------------------

// Started by the tests above with its mode and database; on its own it has
// nothing to do.
TEST(QuedaEstacaoTrabalhador, SalvaAteSerMorta)
{
    const QString modo = qEnvironmentVariable(kModo);
    if (modo.isEmpty())
        GTEST_SKIP() << "a workstation the crash tests start in a process of their own";
    TDatabase banco;
    banco.SetConnectionString(qEnvironmentVariable(kBanco));
    banco.Open();
    vuzov = &banco;
    TControleTransacao::DefineDatabase(&banco);
    QTemporaryDir registro;
    kv::definirPastaRegistro(registro.path());
    CodigoEmpresa = 10;
    CodigoUsuario = 101;
    LoginUsuario = QStringLiteral("ana");
    kv::test::BancoDeTela::Direitos({QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")});
    kv::RegistraExclusaoPedido();
    const auto seguraCommit = [&] {
        banco.Execute(QStringLiteral("select set_config('kv.queda', 'sim', false)"));
    };
    kv::ModalScript script;
    if (modo.startsWith(QLatin1String("pv-"))) {
        TFormPV::AbrirAnaliseCliente = [](int) {};
        auto *f = new TFormPV;
        f->DefineModo(QVariantList{QStringLiteral("TL"), false});
        kv::test::showActive(f);
        f->AbrePedido(900, 10);
        if (modo == QLatin1String("pv-grava")) {
            f->tbAlterar->Click();
            ASSERT_EQ(f->QueryPV.State(), dsEdit);
            seguraCommit();
            script.press("&Sim");
            f->tbGravar->Click();
        } else {
            seguraCommit();
            script.press("&Sim").with<TFormExc>([](TFormExc &d) {
                d.EditMot->SetText(QStringLiteral("3"));
                d.Memo1->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
                d.ToolButton5Click(nullptr);
            });
            f->tbExcluir->Click();
        }
    } else {
        auto *t = new TFormPVvarejo;
        kv::test::showActive(t);
        t->MostraPedido(5, 10);
        t->tbAlterarClick(nullptr);
        ASSERT_EQ(t->QueryPV.State(), dsEdit);
        if (modo == QLatin1String("varejo-grava")) {
            seguraCommit();
            t->tbGravarClick(nullptr);
        }
    }
    // Reached only when the test did not kill it in time: it waits to be.
    std::this_thread::sleep_for(std::chrono::seconds(120));
    ADD_FAILURE() << "the workstation was not killed";
}

}  // namespace
