// The rules of the loading assembly from orders apart from its screen: the
// capacity questions, the refusal texts, the filter lists spliced into the
// candidate query, the save's attach and release of orders for each loading
// configuration, the loading number with two workstations at once, the
// driver's pending settlements and the driver check.
#include "logistics/loading/MontagemCarregamento.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/Carregamento.h"
#include "logistics/loading/ModeloMotorista.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using kv::Decimal;

TEST(MontagemCarregamentoRegras, CapacityQuestions)
{
    // The weight and volume texts differ in more than the measure, so each is spelled out in full.
    const QString superiorPeso = QStringLiteral("O peso do carregamento está SUPERIOR em mais de 10% ao limite "
                                                "estabelecido.\r\nDeseja realmente continuar?");
    const QString inferiorPeso = QStringLiteral("O peso do carregamento está INFERIOR em mais de 10% do limite "
                                                "estabelecido.\r\nDeseja realmente continuar?");
    const QString superiorVolume = QStringLiteral("O volume do carregamento está SUPERIOR em mais de 10% ao limite "
                                                  "estabelecido.\r\nDeseja realmente continuar?");
    const QString inferiorVolume = QStringLiteral("O volume do carregamento está INFERIOR em mais de 10% ao limite "
                                                  "estabelecido.\r\nDeseja realmente continuar?");
    // total is the loading's weight or volume; capacidade is the box exactly as typed.
    const struct {
        bool peso;
        const char *total;
        const char *capacidade;
        QString pergunta;
    } casos[] = {
        {true, "5000", "", QString()},            // an empty box asks nothing
        {true, "5000", "0", QString()},           // nor a capacity of 0
        {true, "1100", "1000", QString()},        // exactly 110 %
        {true, "900", "1000", QString()},         // exactly 90 %
        {true, "1000", "1.000,00", QString()},    // the box as typed
        {true, "1100.01", "1000", superiorPeso},  // just above 110 %
        {true, "899.99", "1000", inferiorPeso},
        {true, "0", "1000", inferiorPeso},
        {false, "111", "100", superiorVolume},
        {false, "0", "100", inferiorVolume},
        {false, "100", "100", QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.capacidade);
        EXPECT_EQ(kv::PerguntaCapacidade(c.peso, Decimal::fromString(QString::fromLatin1(c.total)),
                                         QString::fromUtf8(c.capacidade)),
                  c.pergunta);
    }
}

TEST(MontagemCarregamentoRegras, UnavailableOrdersAreNamedInSingularOrPlural)
{
    // One order uses the singular sentence; several use the plural, with codes joined by ", " in
    // the order given.
    EXPECT_EQ(kv::MensagemIndisponiveis({QStringLiteral("12")}),
              "O pedido 12 não está disponível para esta montagem de carregamento. Complete seu carregamento e "
              "clique novamente em \"Gravar\"");
    EXPECT_EQ(kv::MensagemIndisponiveis({QStringLiteral("12"), QStringLiteral("13")}),
              "Os pedidos 12, 13 não estão disponíveis para esta montagem de carregamento. Complete seu carregamento "
              "e clique novamente em \"Gravar\"");
}

// Each list is spliced as an "in (...)" clause. The unset sellers' list adds no pvrcaparcod
// clause. Anything other than codes separated by single commas, an empty item like "1,,2"
// included, makes both query builders throw.
TEST(MontagemCarregamentoRegras, FilterListsHoldOnlyCodes)
{
    kv::FiltroCarregamento f;
    f.empresas = QStringLiteral("1,2");
    f.operacoes = QStringLiteral("5");
    const QString sql = kv::SqlPedidosCandidatos(f, QStringLiteral(" "));
    EXPECT_TRUE(sql.contains(QStringLiteral(" and pvempparcod in (1,2)")));
    EXPECT_TRUE(sql.contains(QStringLiteral(" and pvopnfcod in (5)")));
    EXPECT_FALSE(sql.contains(QStringLiteral("pvrcaparcod in")));
    // Orders still being typed are left out of the candidates.
    EXPECT_TRUE(sql.contains(QStringLiteral("pvsit <> 'DIGITANDO'")));
    for (const char *ruim : {"1) or (1=1", "1;drop table pv", "1,,2", "a"}) {
        f.vendedores = QLatin1String(ruim);
        EXPECT_THROW(kv::SqlPedidosCandidatos(f, QStringLiteral(" ")), Exception) << ruim;
        EXPECT_THROW(kv::SqlPedidosArvore(true, 0, f, QStringLiteral(" ")), Exception) << ruim;
    }
}

class MontagemCarregamento : public ::testing::Test
{
protected:
    // Company 1 and user 3 are process-wide; the destructor resets both to 0.
    MontagemCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~MontagemCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    QString noBanco(const QString &sql) const { return tdb.scalar(sql); }
    // The save's work in a transaction of its own, as the screen runs it.
    int grava(int carregamento, bool inserindo, const std::vector<kv::SituacaoPedido> &pedidos, int motorista = 30,
              int dias = 0)
    {
        db.StartTransaction();
        try {
            const int numero = kv::GravaPedidosCarregamento(carregamento, 1, inserindo, pedidos, QStringLiteral(" "),
                                                            motorista, dias);
            db.Commit();
            return numero;
        } catch (...) {
            db.Rollback();
            throw;
        }
    }

    // banco is declared before the two references, so they bind to members that are already built.
    kv::test::BancoDeTela banco;
    kv::test::TestDatabase &tdb = banco.tdb;
    TDatabase &db = banco.db;
};

TEST_F(MontagemCarregamento, AttachAndReleaseFollowTheConfiguration)
{
    // Per configuration: the status an offered order starts at, its status once attached, its
    // value to load after attaching, its status after release, and the loading's status.
    const struct {
        const char *config;
        const char *oferecido;
        const char *vinculado;
        const char *valorACarregar;  // after attaching
        const char *liberado;
        const char *carga;
    } casos[] = {
        {"A", "AA", "MT", "50", "AA", "MT"},
        {"M", "MP", "MT", "50", "MP", "MT"},
        {"F", "FT", "FT", "7", "FT", "FT"},
    };
    int carregamento = 500;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.config);
        // Every configuration starts from empty tables, so the first loading number is 1 again.
        tdb.exec("delete from pv; delete from pvi; delete from nf; delete from car");
        tdb.exec(QStringLiteral("update conf set confcarregpvsta = '%1'").arg(QLatin1String(c.config)));
        for (const int pvcod : {7, 9})
            kv::test::CriaPedido(tdb, pvcod, 100, 10, 5, 1,
                                 QStringLiteral("pvsta = '%1', pvvltotalatecar = 7").arg(QLatin1String(c.oferecido)));
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfpvcod, nfsta, nfopnfcod) values "
                 "(1, 1, 100, 71, '1', 7, 'FT', 5), (2, 1, 100, 91, '1', 9, 'FT', 5)");
        // Loadings 501, 502 and 503 keep the three cases apart.
        ++carregamento;
        tdb.exec(QStringLiteral("insert into car (carcod, carempparcod, carsta, carveicod, carmotparcod) values "
                                "(%1, 1, 'MT', 1, 30)")
                     .arg(carregamento));
        const QString car = QString::number(carregamento);

        // A new loading attaches its marked order.
        EXPECT_EQ(grava(carregamento, true, {{7, 1, 0, kv::MarcaMarcado}, {9, 1, 0, kv::MarcaDesmarcado}}), 1);
        EXPECT_EQ(noBanco("select pvsta || '/' || pvcarcod || '/' || trim_scale(pvvltotalatecar) from pv where pvcod = 7"),
                  QStringLiteral("%1/%2/%3").arg(QLatin1String(c.vinculado), car, QLatin1String(c.valorACarregar)));
        EXPECT_EQ(noBanco("select pvsta || '/' || coalesce(pvcarcod, 0) from pv where pvcod = 9"),
                  QLatin1String(c.oferecido) + QStringLiteral("/0"));
        EXPECT_EQ(noBanco("select carsta || '/' || carnum from car"), QLatin1String(c.carga) + QStringLiteral("/1"));
        // Only under F does order 7's invoice get loading and original loading 501+, driver 30 and
        // vehicle 1; otherwise the invoice is left blank.
        const bool faturado = QLatin1String(c.config) == QLatin1String("F");
        EXPECT_EQ(noBanco("select coalesce(nfcarcod, 0) || '/' || coalesce(nfcarcodorig, 0) || '/' || "
                          "coalesce(nfmotparcod, 0) || '/' || coalesce(nfveicod, 0) from nf where nfpvcod = 7"),
                  faturado ? car + QStringLiteral("/") + car + QStringLiteral("/30/1") : QStringLiteral("0/0/0/0"));

        // Editing: the newly marked order joins, the unmarked one of its own
        // is released.
        EXPECT_EQ(grava(carregamento, false,
                        {{7, 1, carregamento, kv::MarcaDesmarcado}, {9, 1, 0, kv::MarcaMarcado}}),
                  0);
        EXPECT_EQ(noBanco("select pvsta || '/' || coalesce(pvcarcod, 0) from pv where pvcod = 7"),
                  QLatin1String(c.liberado) + QStringLiteral("/0"));
        EXPECT_EQ(noBanco("select pvsta || '/' || pvcarcod from pv where pvcod = 9"),
                  QLatin1String(c.vinculado) + QStringLiteral("/") + car);
        // The released order's invoice loses its loading too.
        EXPECT_EQ(noBanco("select coalesce(nfcarcod, 0) from nf where nfpvcod = 7"), "0");
        EXPECT_EQ(noBanco("select carnum from car"), "1") << "an edit keeps the number";
    }
}

TEST_F(MontagemCarregamento, AnOrderTakenMeanwhileIsNamedAndTheOthersStay)
{
    // Order 7 exists twice, in companies 1 and 2, which is why orders are keyed by code and
    // company.
    kv::test::CriaPedido(tdb, 7, 100, 10);
    kv::test::CriaPedido(tdb, 8, 100, 10);
    kv::test::CriaPedido(tdb, 7, 102, 10, 5, 2);
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (500, 1, 'MT')");
    // Under 'F' an attached order keeps its status: the loading tells.
    tdb.exec(KV_CARGA_STATUS "update conf set confcarregpvsta = 'F'; update pv set pvsta = 'FT'; "
             "update pv set pvcarcod = 600 where pvcod = 8");
    try {
        // Order 8 is already on loading 600, so the whole save is refused with its key listed.
        // Neither order 7 is attached and no number is given.
        grava(500, true, {{7, 1, 0, kv::MarcaMarcado}, {8, 1, 0, kv::MarcaMarcado}, {7, 2, 0, kv::MarcaMarcado}});
        // Reached only if grava did not throw.
        ADD_FAILURE() << "order 8 is taken";
    } catch (const kv::EPedidosIndisponiveis &e) {
        EXPECT_EQ(e.Pedidos(), (std::vector<kv::ChavePedido>{{8, 1}}));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O pedido 8 não está disponível")));
    }
    // The rollback in grava undid everything, the attaches and the numbering alike.
    EXPECT_EQ(noBanco("select count(*) from pv where pvcarcod = 500"), "0");
    EXPECT_EQ(noBanco("select coalesce(carnum, 0) from car"), "0");
}

TEST_F(MontagemCarregamento, ReleasingLeavesAnOrderMovedToAnotherLoadingMeanwhile)
{
    // The tree of loading 500 still shows order 7 as its own; meanwhile it
    // was taken off and saved on loading 600, invoice and all.
    tdb.exec("update conf set confcarregpvsta = 'F'");
    kv::test::CriaPedido(tdb, 7, 100, 10, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 8, 100, 10, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 500"));
    tdb.exec("insert into car (carcod, carempparcod, carsta, carnum) values (500, 1, 'FT', 1), (600, 1, 'FT', 2);"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfpvcod, nfsta, nfopnfcod, nfcarcod) "
             "values (1, 1, 100, 71, '1', 7, 'FT', 5, 600), (2, 1, 100, 81, '1', 8, 'FT', 5, 500)");
    // Both orders are unmarked with 500 as the loading shown. Only order 8, still on 500, is
    // released, and its invoice with it. Order 7 and its invoice keep loading 600.
    grava(500, false, {{7, 1, 500, kv::MarcaDesmarcado}, {8, 1, 500, kv::MarcaDesmarcado}}, 0);
    EXPECT_EQ(noBanco("select string_agg(pvcod || '=' || coalesce(pvcarcod, 0), ',' order by pvcod) from pv"),
              "7=600,8=0");
    EXPECT_EQ(noBanco("select string_agg(nfnum || '=' || coalesce(nfcarcod, 0), ',' order by nfnum) from nf"),
              "71=600,81=0");
}

TEST_F(MontagemCarregamento, TheBlindCheckPerOrderKeepsUnreleasedOrdersOut)
{
    kv::test::CriaPedido(tdb, 7, 100, 10);
    kv::test::CriaPedido(tdb, 8, 100, 10, 5, 1, QStringLiteral("pv_conf_cega_liberado = 'S'"));
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(9, 1, 'VENDA C', 'VE', 'S', 'NF', 'C')");
    kv::test::CriaPedido(tdb, 9, 100, 10, 9);
    // With the blind check off, or set per loading (type 1), the clause is a single space and
    // holds nothing back.
    EXPECT_EQ(kv::ClausulaConfCega(1), " ");
    tdb.exec("update conf set conf_usa_conf_cega = 'S', conf_tipo_conf_cega = 1");
    EXPECT_EQ(kv::ClausulaConfCega(1), " ") << "the check per loading does not hold orders back";
    tdb.exec("update conf set conf_tipo_conf_cega = 0");
    // Per order (type 0): order 7, not released, is unavailable; order 8, released with 'S', is
    // available. The clause leaves any order out when its release is missing, unless its operation
    // has status 'C'.
    const QString clausula = kv::ClausulaConfCega(1);
    EXPECT_FALSE(kv::PedidoDisponivel(7, 1, clausula));
    EXPECT_TRUE(kv::PedidoDisponivel(8, 1, clausula));
    EXPECT_TRUE(kv::PedidoDisponivel(9, 1, clausula)) << "an operation of status 'C' needs no release";
    // The empty clause ignores release entirely.
    EXPECT_TRUE(kv::PedidoDisponivel(7, 1, QStringLiteral(" ")));
}

TEST_F(MontagemCarregamento, TwoWorkstationsNumberTheirLoadingsOneAfterTheOther)
{
    // The other workstation numbers its loading the same way and holds its
    // transaction until this one waits for the company's lock.
    TDatabase outra;
    // A second connection to the same database plays the other workstation.
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    std::promise<void> numerou;
    std::thread estacao([&] {
        outra.StartTransaction();
        // A PostgreSQL transaction-scoped advisory lock keyed by hashtext('car.carnum') and
        // company 1, held until this transaction commits.
        outra.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('car.carnum'), 1)"));
        // Numbers as max + 1 within company 1, which gives 1 on an empty table.
        outra.Execute(QStringLiteral("insert into car (carcod, carempparcod, carsta, carnum) values (601, 1, 'MT', "
                                     "(select coalesce(max(carnum), 0) + 1 from car where carempparcod = 1))"));
        numerou.set_value();
        // Commits only once tdb shows a session waiting on a lock, that is, once
        // NumeraCarregamento below is blocked behind it, so the test proves it waits rather than
        // races.
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    // Starts only after the other workstation has taken the lock and its number.
    numerou.get_future().wait();
    db.StartTransaction();
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (602, 1, 'MT')"));
    // Once unblocked it sees 601 committed as number 1 and gives 602 the number 2.
    const int numero = kv::NumeraCarregamento(602, 1);
    db.Commit();
    estacao.join();
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(noBanco("select string_agg(carcod || '=' || carnum, ',' order by carcod) from car"), "601=1,602=2");

    // Another company counts from 1.
    db.StartTransaction();
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (603, 2, 'MT')"));
    // Company 2 has no loadings yet, so its count starts at 1 even while company 1's reaches 2.
    EXPECT_EQ(kv::NumeraCarregamento(603, 2), 1);
    db.Commit();
}

TEST_F(MontagemCarregamento, PendingSettlementsOfADriver)
{
    const struct {
        // diasAtras is the loading's age in days.
        int diasAtras;
        const char *nota;        // the invoice's status and settlement user
        const char *carga;       // the loading's status
        const char *parcelas;    // instalment statuses of its receivable ('' none)
        bool pendente;
    } casos[] = {
        {5, "'FT', null", "MT", "", false},   // exactly the configured days
        {6, "'FT', null", "MT", "", true},    // one day more
        {6, "'FT', 3", "MT", "", false},      // settled
        {6, "'EX', null", "MT", "", false},   // its only invoice excluded
        {6, "'FT', null", "EX", "", false},   // the loading excluded
        {6, "'FT', null", "MT", "EA", true},  // an instalment still open
        {6, "'FT', null", "MT", "EE", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.diasAtras) + " " + c.nota + " " + c.carga + " " + c.parcelas);
        // Each case starts from empty loadings, invoices, receivables and instalments.
        tdb.exec("delete from nf; delete from car; delete from cpr; delete from cprpg");
        tdb.exec(QStringLiteral("insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) values "
                                "(700, 1, '%1', 30, current_date - %2)")
                     .arg(QLatin1String(c.carga))
                     .arg(c.diasAtras));
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfvl, "
                                "nfcarcod, nfsta, nfefetusuparcod) values (1, 1, 100, 10, '1', 5, 100, 700, %1)")
                     .arg(QLatin1String(c.nota)));
        const QString parcelas = QLatin1String(c.parcelas);
        if (!parcelas.isEmpty()) {
            tdb.exec("insert into cpr (cprcod, cprempparcod, cprnfcod) values (80, 1, 1)");
            // One instalment per status letter, numbered from 1, each worth 50.
            for (int i = 0; i < parcelas.size(); ++i)
                tdb.exec(QStringLiteral("insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgv, "
                                        "cprpgsta) values (80, 1, %2, 50, '%1')")
                             .arg(parcelas[i])
                             .arg(i + 1));
        }
        EXPECT_EQ(ModeloMotorista(30).PossuiPendenciaEfetivacao(5), c.pendente);
        // With 0 days nothing is ever pending, and driver 31, who has no loading, never is.
        EXPECT_FALSE(ModeloMotorista(30).PossuiPendenciaEfetivacao(0));
        EXPECT_FALSE(ModeloMotorista(31).PossuiPendenciaEfetivacao(5));
    }
}

TEST_F(MontagemCarregamento, DriverCheck)
{
    const QString vencida = QStringLiteral("Este motorista esta com a CNH vencida");
    // Driver 0 (none chosen) and driver 30 (valid licence) pass. Driver 31 has an expired licence
    // and driver 32 has none recorded, and both get the same refusal.
    EXPECT_EQ(kv::RecusaMotorista(0, 5), "");
    EXPECT_EQ(kv::RecusaMotorista(30, 5), "");
    EXPECT_EQ(kv::RecusaMotorista(31, 5), vencida);
    EXPECT_EQ(kv::RecusaMotorista(32, 5), vencida) << "a licence not recorded counts as expired";
    tdb.exec("update mot set motcnhvalidade = current_date where motparcod = 31");
    // A licence that expires today still passes.
    EXPECT_EQ(kv::RecusaMotorista(31, 5), "") << "a licence is valid through its last day";

    // Settlements pending: refused only with the automatic block on.
    tdb.exec("insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) values "
             "(700, 1, 'MT', 30, current_date - 6);"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfvl, nfcarcod, nfsta) "
             "values (1, 1, 100, 10, '1', 5, 100, 700, 'FT')");
    // The 6-day-old unsettled loading does not refuse driver 30 while the automatic block is off.
    EXPECT_EQ(kv::RecusaMotorista(30, 5), "");
    // Turns the automatic block on for driver 30, and the next line checks that it stuck.
    ModeloMotorista(30).BloquearAutomaticamente();
    EXPECT_TRUE(ModeloMotorista(30).BloqueioAutomatico());
    // With the block on, a 5-day limit refuses him and the text names the days. A 6-day limit does
    // not, because the loading is exactly 6 days old.
    EXPECT_EQ(kv::RecusaMotorista(30, 5),
              "Este motorista possui pendências de acerto (efetivação) de 5 dias.");
    EXPECT_EQ(kv::RecusaMotorista(30, 6), "");
}

} // namespace
