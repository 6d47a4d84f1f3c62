// What is done with an assembled loading, apart from the screens: orders
// and invoices taken out (the loading deleted once empty), orders loaded
// directly against a second workstation, and the bulk correction of the
// invoices' loading data with its filters bound and its one transaction.
#include "logistics/loading/PosMontagem.h"

#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct AposMontagem : ::testing::Test, kv::test::BancoDeTela {
    AposMontagem()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~AposMontagem() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    QString pedidos(const char *onde = "true") const
    {
        return noBanco(QStringLiteral("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, -1), ',' "
                                      "order by pvcod) from pv where %1")
                           .arg(QLatin1String(onde)));
    }
    // Invoice nfcod of order pvcod on loading car, with one instalment
    // open ('A') or settled ('E').
    void nota(int nfcod, int pvcod, int car, const char *parcela) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcod, nfpvcarcod, "
                                "nftranspcod, nfveicod, nfmotcod, nf_car_ordenacao, nfsta, nfopnfcod) values "
                                "(%1, %1, '1', 100, 1, %2, %3, 40, 1, 30, 1, 'IM', 5);"
                                "insert into nfi (nfinfcod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
                                "nfippcod, nfiprocod, nfiuvecod) values (%1, %1, '1', 100, 1, %2, 1, 1);"
                                "insert into cpr (cprcod, cprempparcod, cprdevparcod, cprdocnum, cprdocserie) values "
                                "(%1, 1, 100, %1, '1');"
                                "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgsta) values (1, %1, 1, '%4')")
                     .arg(nfcod)
                     .arg(pvcod)
                     .arg(car)
                     .arg(QLatin1String(parcela)));
    }
};

TEST_F(AposMontagem, RetiringOrdersLeavesInvoicedOnesAndDeletesTheEmptyLoading)
{
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (600, 1, 'MT'), (601, 1, 'MT')");
    kv::test::CriaPedido(tdb, 1, 100, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 2, 100, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 3, 101, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 601"));
    // Order 3 was moved to loading 601 since the list was read: it stays.
    EXPECT_FALSE(kv::RetiraPedidosCarregamento(600, 1, {{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(pedidos(), "1:AA:-1,2:FT:600,3:MT:601");
    EXPECT_EQ(noBanco("select carsta from car where carcod = 600"), "MT") << "the invoiced order keeps it";

    tdb.exec("update conf set conf_usa_bloq_pv = 'S' where confempparcod = 1");
    EXPECT_TRUE(kv::RetiraPedidosCarregamento(601, 1, {{3, 1}}));
    EXPECT_EQ(pedidos("pvcod = 3"), "3:AB:-1");
    EXPECT_EQ(noBanco("select carsta || ':' || count(carscarcod) from car left join cars on carscarcod = carcod where carcod = "
                      "601 group by carsta"),
              "EX:0")
        << "no history row";
    EXPECT_EQ(noBanco("select count(*) from pv where pvcarcodorig is not null"), "0");
}

// Another workstation maps loading 600 while this one takes its orders
// out: this one waits for the loading's row, finds it mapped and is
// refused; the orders stay on the loading and it stays mapped. A loading
// mapped or deleted before is refused alike.
TEST_F(AposMontagem, OrdersAreNotTakenOutOfALoadingMappedMeanwhile)
{
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (600, 1, 'MT'), (601, 1, 'MP'), (602, 1, 'EX')");
    kv::test::CriaPedido(tdb, 1, 100, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 2, 100, 1, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 600"));
    kv::test::CriaPedido(tdb, 3, 101, 1, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 601"));
    const char *const recusa = "Este carregamento não está mais disponível para retirada de pedidos.";
    TDatabase outra;
    std::thread termina = kv::test::OutraEstacao(tdb, db, outra, [] {
        ExecutaSQL(QStringLiteral("select carcod from car where carcod = 600 for update"));
        ExecutaSQL(QStringLiteral("update car set carsta = 'MP' where carcod = 600"));
        ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcarcod = 600"));
    });
    QString mensagem;
    try {
        kv::RetiraPedidosCarregamento(600, 1, {{1, 1}, {2, 1}});
    } catch (const kv::ERecusaRetirada &e) {
        mensagem = e.Message();
    }
    termina.join();
    EXPECT_EQ(mensagem, recusa);
    EXPECT_EQ(pedidos(), "1:MP:600,2:MP:600,3:MP:601");
    EXPECT_EQ(noBanco("select carsta from car where carcod = 600"), "MP");
    EXPECT_FALSE(db.InTransaction());

    for (const int car : {601, 602}) {
        SCOPED_TRACE(car);
        try {
            kv::RetiraPedidosCarregamento(car, 1, {{3, 1}});
            ADD_FAILURE() << "taken out";
        } catch (const kv::ERecusaRetirada &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
    }
    EXPECT_EQ(pedidos("pvcod = 3"), "3:MP:601");
}

TEST_F(AposMontagem, RetiringInvoicesReleasesTheirOrderAndDeletesTheEmptyLoadingWithItsHistory)
{
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (700, 1, 'FT');"
             "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
             "(700, 1, 'MT', '2026-03-01 08:00'), (700, 1, 'FT', '2026-03-01 09:00')");
    kv::test::CriaPedido(tdb, 1, 100, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 700"));
    kv::test::CriaPedido(tdb, 2, 100, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 700"));
    nota(11, 1, 700, "A");
    nota(12, 2, 700, "A");
    nota(13, 2, 700, "E");

    // Only invoices with an open instalment are offered.
    TQuery lista;
    lista.SetDatabase(vuzov);
    kv::AbreComValores(lista, kv::SqlNotasRetiraveis(), {700});
    EXPECT_EQ(lista.RecordCount(), 2);
    EXPECT_EQ(lista.FieldByName("cliente")->AsString(), "CLIENTE A");

    // Invoice 13 is settled: even when named it stays.
    EXPECT_FALSE(kv::RetiraNotasCarregamento(700, 1, 3, {11, 13}));
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || coalesce(nfpvcarcod, 0) || ':' || coalesce(nfcarcod, 0) || ':' "
                      "|| coalesce(nftranspcod, 0) || ':' || coalesce(nfveicod, 0) || ':' || coalesce(nfmotcod, 0) "
                      "|| ':' || coalesce(nf_car_ordenacao, 0), ',' order by nfcod) from nf"),
              "11:0:0:0:0:0:0,12:700:700:40:1:30:1,13:700:700:40:1:30:1");
    EXPECT_EQ(pedidos(), "1:FT:-1,2:FT:700");

    // The settled invoice still holds the loading: nothing is deleted.
    EXPECT_FALSE(kv::RetiraNotasCarregamento(700, 1, 3, {12}));
    tdb.exec("update cprpg set cprpgsta = 'A' where cprpgcprcod = 13");
    EXPECT_TRUE(kv::RetiraNotasCarregamento(700, 1, 3, {13}));
    EXPECT_EQ(noBanco("select carsta from car"), "EX");
    EXPECT_EQ(noBanco("select string_agg(carscarsta || ':' || (carsdhf is not null) || ':' || coalesce(carsobs, '') || "
                      "':' || coalesce(carsparcod, 0), ',' order by carsdhi) from cars"),
              "MT:false::0,FT:true::0,EX:false:Carregamento excluido em 'Retirar nota de Carregamento'. Não há mais "
              "notas nesse carregamento.:3");

    // A failure rolls every invoice of the action back.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (701, 1, 'FT');"
             "update nf set nfpvcarcod = 701;"
             "create function falha_nf() returns trigger language plpgsql as $$ begin "
             "if new.nfcod = 12 and new.nfpvcarcod is null then raise exception 'falha injetada'; end if; "
             "return new; end $$;"
             "create trigger falha_nf before update on nf for each row execute function falha_nf()");
    EXPECT_THROW(kv::RetiraNotasCarregamento(701, 1, 3, {11, 12}), kv::BaseException);
    EXPECT_EQ(noBanco("select count(*) from nf where nfpvcarcod = 701"), "3");
    EXPECT_EQ(noBanco("select carsta from car where carcod = 701"), "FT");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(AposMontagem, TwoWorkstationsLoadingTheSameOrderAttachItOnce)
{
    kv::test::CriaPedido(tdb, 1, 100, 1);
    kv::test::CriaPedido(tdb, 2, 101, 1);
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (800, 1, 'MT'), (801, 1, 'MT')");
    const QDateTime horario(QDate(2026, 4, 1), QTime(9, 30));
    // The other workstation attaches order 1 inside its open save.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    vuzov = &outra;
    kv::VinculaPedidosLivres(801, 4, horario, {{1, 1}});
    vuzov = &db;
    std::thread termina([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    db.StartTransaction();
    try {
        kv::VinculaPedidosLivres(800, 3, horario, {{2, 1}, {1, 1}});
        ADD_FAILURE() << "attached a taken order";
    } catch (const kv::EPedidosIndisponiveis &e) {
        EXPECT_EQ(e.Pedidos(), (std::vector<kv::ChavePedido>{{1, 1}}));
    }
    db.Rollback();
    termina.join();
    EXPECT_EQ(pedidos(), "1:MT:801,2:AA:-1");
    EXPECT_EQ(noBanco("select pvaltusuparcod || ' ' || pvalthorario from pv where pvcod = 1"), "4 2026-04-01 09:30:00");
}

struct Administracao : AposMontagem {
    Administracao()
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
                 "update cli set climuncodent = 1, cliruaent = 'RUA A', clibaient = 'CENTRO' where cliparcod <> 102;"
                 "insert into car (carcod, carempparcod, carsta, carcadhorario) values "
                 "(900, 1, 'FT', '2026-03-05 10:00'), (901, 1, 'FT', '2026-03-06 10:00')");
        kv::test::CriaPedido(tdb, 1, 100, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 900"));
        kv::test::CriaPedido(tdb, 2, 101, 1, 5, 1, QStringLiteral("pvsta = 'FT'"));
        // 21 and 22 on loading 900, 23 without a loading, 24 of customer
        // 102 (no delivery municipality) on 901, 25 excluded.
        tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcod, nfcarcod, nfsta, nfopnfcod, "
                 "nfvl, nfpesobruto, nfvol, nfcadhorario, nfdtemi, nfrcaparcod, nfmotparcod, nfveicod) values "
                 "(21, 121, '1', 100, 1, 1, 900, 'IM', 5, 100, 10, 1, '2026-03-05 09:00', '2026-03-05', 60, 30, 1),"
                 "(22, 122, '1', 101, 1, 2, 900, 'IM', 5, 50, 5, 2, '2026-03-05 09:00', '2026-03-05', 60, 30, 1),"
                 "(23, 123, '1', 100, 1, null, null, 'IM', 5, 10, 1, 1, '2026-03-06 09:00', '2026-03-06', 60, null, "
                 "null),"
                 "(24, 124, '1', 102, 1, null, 901, 'IM', 5, 10, 1, 1, '2026-03-06 09:00', '2026-03-06', 60, 30, 1),"
                 "(25, 125, '1', 100, 1, null, null, 'EX', 5, 10, 1, 1, '2026-03-06 09:00', '2026-03-06', 60, null, "
                 "null)");
    }
    QString selecao(const kv::FiltroAdministracao &f)
    {
        QVariantList valores;
        TQuery q;
        q.SetDatabase(vuzov);
        kv::AbreComValores(q, kv::SqlAdministracaoNotas(f, valores), valores);
        QStringList nfs;
        for (; !q.Eof(); q.Next())
            nfs << q.FieldByName("nfnum")->AsString();
        return nfs.join(',');
    }
    QString notas() const
    {
        return noBanco("select string_agg(nfcod || ':' || coalesce(nfcarcod, -1) || ':' || coalesce(nfpvcarcod, -1) || "
                       "':' || coalesce(nftranspcod, -1) || ':' || coalesce(nfmotparcod, -1) || ':' || "
                       "coalesce(nfveicod, -1), ',' order by nfcod) from nf where nfcod < 25");
    }
};

TEST_F(Administracao, TheFiltersSelectTheInvoicesAndBindWhatIsTyped)
{
    kv::FiltroAdministracao todas;
    todas.ordem = 2;
    EXPECT_EQ(selecao(todas), "121,122,123") << "excluded invoices and loaded ones without municipality are not listed";
    struct Caso {
        std::function<void(kv::FiltroAdministracao &)> define;
        const char *esperado;
    };
    const Caso casos[] = {
        {[](auto &f) { f.nota = 122; }, "122"},
        {[](auto &f) { f.pedido = 1; }, "121"},
        {[](auto &f) { f.carregamento = 900; }, "121,122"},
        {[](auto &f) { f.semCarregamento = true; f.carregamento = 900; }, ""},
        {[](auto &f) { f.cliente = 100; }, "121,123"},
        {[](auto &f) { f.motorista = 30; f.veiculo = 1; }, "121,122"},
        {[](auto &f) { f.dataCarregamento = QDate(2026, 3, 5); }, "121,122"},
        {[](auto &f) { f.de = QDate(2026, 3, 6); f.ate = QDate(2026, 3, 6); }, "123"},
        {[](auto &f) { f.tipoData = 1; f.de = QDate(2026, 3, 5); f.ate = QDate(2026, 3, 5); }, "121,122"},
        {[](auto &f) { f.natureza = 0; }, ""},
        {[](auto &f) { f.natureza = 2; f.decrescente = true; }, "123,122,121"},
    };
    for (const Caso &c : casos) {
        kv::FiltroAdministracao f = todas;
        c.define(f);
        EXPECT_EQ(selecao(f), c.esperado);
    }
    // A filter is a value, never statement text.
    QVariantList valores;
    kv::FiltroAdministracao f;
    f.cliente = 100;
    f.dataCarregamento = QDate(2026, 3, 5);
    const QString sql = kv::SqlAdministracaoNotas(f, valores);
    EXPECT_FALSE(sql.contains(QStringLiteral("100"))) << sql.toStdString();
    EXPECT_EQ(valores.size(), 4);
}

TEST_F(Administracao, ApplyingChangesExactlyTheMarkedInvoicesAndTheirOrders)
{
    // Nothing to apply: the marked invoices stay as they are.
    const QString antes = notas();
    kv::AplicaAdministracaoNotas({}, {{21, 1, 1}, {22, 1, 2}}, 1, QDateTime());
    EXPECT_EQ(notas(), antes);

    kv::AplicacaoNotas a;
    a.transportadora = 40;
    a.motorista = 31;
    a.carregamento = 901;
    a.statusCarregamento = QStringLiteral("FT");
    EXPECT_EQ(kv::AplicaAdministracaoNotas(a, {{21, 1, 1}, {23, 1, 0}}, 1, QDateTime()), 0);
    EXPECT_EQ(notas(), "21:901:901:40:31:1,22:900:900:-1:30:1,23:901:901:40:31:-1,24:901:901:-1:30:1");
    EXPECT_EQ(pedidos(), "1:FT:901,2:FT:-1");

    // Without a loading: 0 on invoice and order, not null.
    kv::AplicacaoNotas sem;
    sem.semCarregamento = true;
    kv::AplicaAdministracaoNotas(sem, {{21, 1, 1}}, 1, QDateTime());
    EXPECT_EQ(noBanco("select nfcarcod || ':' || nfpvcarcod || ':' || nfveicod || ':' || nfmotparcod || ':' || "
                      "nftranspcod from nf where nfcod = 21"),
              "0:0:0:0:40");
    EXPECT_EQ(pedidos("pvcod = 1"), "1:FT:0");

    // A new loading: 'FT', numbered, with the driver and the vehicle.
    kv::AplicacaoNotas novo;
    novo.novoCarregamento = true;
    novo.motorista = 30;
    novo.veiculo = 1;
    const int car = kv::AplicaAdministracaoNotas(novo, {{22, 1, 2}}, 1, QDateTime(QDate(2026, 4, 2), QTime(8, 0)));
    ASSERT_GT(car, 0);
    EXPECT_NE(car, 900);
    EXPECT_EQ(noBanco(QStringLiteral("select carsta || ':' || carempparcod || ':' || carnum || ':' || carmotparcod || "
                                     "':' || carveicod || ':' || carcadhorario || ':' || carcadusuparcod from car where "
                                     "carcod = %1")
                          .arg(car)),
              "FT:1:1:30:1:2026-04-02 08:00:00:3");
    EXPECT_EQ(noBanco("select nfcarcod || ':' || nfpvcarcod from nf where nfcod = 22"),
              QStringLiteral("%1:%1").arg(car));
    EXPECT_EQ(noBanco("select count(*) from cars"), "0");
}

// An invoice deleted by another workstation after the selection: the whole
// apply is refused, naming it, with nothing written (its order stays off
// the loading).
TEST_F(Administracao, AnInvoiceDeletedSinceTheSelectionRefusesTheApply)
{
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 23");
    const QString antes = notas() + pedidos();
    kv::AplicacaoNotas a;
    a.carregamento = 901;
    a.statusCarregamento = QStringLiteral("FT");
    a.motorista = 31;
    // The invoice cancelled is named by its number; one whose row is gone by
    // its code, the number being gone with it.
    struct Caso {
        int nfcod;
        const char *recusa;
    };
    const Caso casos[] = {
        {23, "A nota fiscal 123 foi excluída depois da seleção. Selecione as notas novamente."},
        {999, "A nota fiscal de código 999 foi excluída depois da seleção. Selecione as notas novamente."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nfcod);
        QString recusa;
        try {
            kv::AplicaAdministracaoNotas(a, {{21, 1, 1}, {caso.nfcod, 1, 0}}, 1, QDateTime::currentDateTime());
        } catch (const kv::BaseException &e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, QString::fromUtf8(caso.recusa));
        EXPECT_EQ(notas() + pedidos(), antes);
        EXPECT_FALSE(db.InTransaction());
    }
}

// The loading typed in the apply area is excluded, mapped or deleted by
// another workstation after the screen read it, or belongs to another
// company than a marked invoice: the whole apply is refused, naming why,
// and nothing is written (order 1 stays on invoiced loading 900).
TEST_F(Administracao, ALoadingMovedSinceTheScreenReadItReceivesNothing)
{
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (902, 1, 'MT');"
             "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfsta, nfopnfcod) values "
             "(26, 126, '1', 100, 2, 'IM', 5)");
    const QString antes = notas() + pedidos() + noBanco("select string_agg(carcod || carsta, ',' order by carcod) from car");
    const QString movido = QStringLiteral("O carregamento 902 não está mais disponível para alteração.\r\nSituação atual: ");
    struct Caso {
        const char *caso;
        int carregamento;
        const char *outraEstacao; // committed before the apply, or held open while it runs
        bool aberta;
        int outraNota;
        QString recusa;
    };
    const Caso casos[] = {
        {"excluded", 902, "update car set carsta = 'EX' where carcod = 902", false, 23, movido + "EX."},
        {"mapped", 902, "update car set carsta = 'MP' where carcod = 902", false, 23, movido + "MP."},
        {"gone", 999, "", false, 23, "O carregamento 999 não existe mais."},
        {"excluded while the apply waits", 902,
         "select carcod from car where carcod = 902 for update; update car set carsta = 'EX' where carcod = 902", true,
         23, movido + "EX."},
        {"an invoice of another company", 902, "", false, 26,
         "A nota fiscal 126 é de outra empresa: não pode ir para o carregamento 902."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("update car set carsta = 'MT' where carcod = 902");
        kv::AplicacaoNotas a;
        a.carregamento = c.carregamento;
        a.statusCarregamento = QStringLiteral("MT");
        a.motorista = 31;
        TDatabase outra;
        std::thread termina;
        if (c.aberta) {
            outra.SetConnectionString(tdb.conninfo());
            outra.Open();
            outra.StartTransaction();
            vuzov = &outra;
            for (const QString &sql : QString::fromLatin1(c.outraEstacao).split(QLatin1Char(';')))
                ExecutaSQL(sql);
            vuzov = &db;
            termina = std::thread([&] {
                kv::test::waitForLockWaiter(tdb);
                outra.Commit();
            });
        } else if (*c.outraEstacao) {
            tdb.exec(c.outraEstacao);
        }
        QString recusa;
        try {
            kv::AplicaAdministracaoNotas(a, {{21, 1, 1}, {c.outraNota, c.outraNota == 26 ? 2 : 1, 0}}, 1,
                                         QDateTime::currentDateTime());
        } catch (const kv::BaseException &e) {
            recusa = e.message();
        }
        if (termina.joinable())
            termina.join();
        EXPECT_EQ(recusa, c.recusa);
        tdb.exec("update car set carsta = 'MT' where carcod = 902");
        EXPECT_EQ(notas() + pedidos() + noBanco("select string_agg(carcod || carsta, ',' order by carcod) from car"),
                  antes);
        EXPECT_FALSE(db.InTransaction());
    }
    // As read, the loading takes them.
    kv::AplicacaoNotas a;
    a.carregamento = 902;
    a.statusCarregamento = QStringLiteral("MT");
    kv::AplicaAdministracaoNotas(a, {{23, 1, 0}, {21, 1, 1}}, 1, QDateTime::currentDateTime());
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || nfcarcod, ',' order by nfcod) from nf where nfcod in (21, 23)"),
              "21:902,23:902");
    EXPECT_EQ(pedidos("pvcod = 1"), "1:FT:902");
}

TEST_F(Administracao, AFailureOnTheLastInvoiceLeavesEveryInvoiceAsItWasAndNoNewLoading)
{
    tdb.exec("create function falha_nf() returns trigger language plpgsql as $$ begin "
             "if new.nfcod = 23 then raise exception 'falha injetada'; end if; return new; end $$;"
             "create trigger falha_nf before update on nf for each row execute function falha_nf()");
    const QString antes = notas();
    kv::AplicacaoNotas novo;
    novo.novoCarregamento = true;
    novo.motorista = 30;
    novo.veiculo = 1;
    novo.transportadora = 40;
    EXPECT_THROW(kv::AplicaAdministracaoNotas(novo, {{21, 1, 1}, {22, 1, 2}, {23, 1, 0}}, 1, QDateTime::currentDateTime()),
                 kv::BaseException);
    EXPECT_EQ(notas(), antes);
    EXPECT_EQ(noBanco("select count(*) from car"), "2");
    EXPECT_EQ(pedidos(), "1:FT:900,2:FT:-1");
    EXPECT_FALSE(db.InTransaction());
}

} // namespace
