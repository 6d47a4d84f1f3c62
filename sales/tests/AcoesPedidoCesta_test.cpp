// The actions on a stored basket order: alteration, the deletion check and
// the separation map as one table of statuses, the map against another
// workstation's change, the reservation request against a local TCP
// service, and the produced production orders a new order can import.

#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/AcoesPedidoCesta.h"
#include "sales/baskets/ImportacaoProducaoCesta.h"
#include "sales/baskets/ReservaPedidoCesta.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/tests/ApoioAcoesPedidoCesta.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioReservaCesta.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorTcp.h"

#include <QElapsedTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using kv::Decimal;

struct AcoesCesta : ::testing::Test, kv::test::BancoAcoesCesta {
    QList<QUrl> abertos;
    AcoesCesta()
    {
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~AcoesCesta() override { kv::AbreEnderecoHook = {}; }

    QString status() const { return noBanco("select pvsta from pv where pvcod = 900"); }
    QString erro(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

struct CasoStatus {
    const char *status;
    bool altera, exclui, mapeia;
};

TEST_F(AcoesCesta, StatusDecidesAlterationDeletionAndMapping)
{
    const CasoStatus casos[] = {
        {"AA", true, true, true},   {"AP", true, true, false}, {"MP", false, true, true},
        {"MT", false, true, false}, {"FT", false, false, false},
        // Handed to the station, refused, rejected or held for separation:
        // none goes (back) to separation.
        {"EP", false, true, false}, {"RE", false, true, false}, {"RJ", false, true, false},
        {"AB", false, true, false},
    };
    for (const CasoStatus &c : casos) {
        SCOPED_TRACE(c.status);
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1', pvusuparcodalterando = 0, pvusuparcod = null where "
                                "pvcod = 900")
                     .arg(QString::fromLatin1(c.status)));
        abertos.clear();

        const QString alteracao = erro([] { kv::AlteraPedidoCesta(900, 10, 77); });
        EXPECT_EQ(alteracao, c.altera ? QString() : QStringLiteral("Pedido não pode ser alterado!"));
        EXPECT_EQ(noBanco("select pvusuparcodalterando from pv where pvcod = 900"), c.altera ? "77" : "0");

        EXPECT_EQ(kv::RecusaExclusaoPedidoCesta(900, 10),
                  c.exclui ? QString() : QStringLiteral("Não é permitido excluir pedido já faturado."));

        // Mapped by the user who holds it, if anyone.
        const QString mapa = erro([&] { kv::MapeiaPedidoCesta(900, 10, QString::fromLatin1(c.status), 77); });
        if (c.mapeia) {
            EXPECT_EQ(mapa, QString());
            EXPECT_EQ(status(), "MP");
            EXPECT_EQ(noBanco("select pvusuparcod from pv where pvcod = 900"), "77");
            ASSERT_EQ(abertos.size(), 1);
            EXPECT_EQ(abertos[0].toString(),
                      "http://relatorios.local:8080/wc_jr/gerar_relatorio?db=kelvora&formato=pdf"
                      "&relatorio=wc_mapa_sep_pv_balcao&P_CAR=0");
        } else {
            EXPECT_EQ(mapa, "Pedido não pode ser mapeado!");
            EXPECT_EQ(status(), c.status);
            EXPECT_TRUE(abertos.isEmpty());
        }
    }
}

TEST_F(AcoesCesta, AnotherUsersMarkNamesThatUser)
{
    ASSERT_TRUE(MarcaRegistroEmUso(true, QStringLiteral("pedido"), 900, 78));
    EXPECT_EQ(erro([] { kv::AlteraPedidoCesta(900, 10, 77); }),
              "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO VENDEDOR!");
    EXPECT_EQ(noBanco("select pvusuparcodalterando from pv where pvcod = 900"), "78");
    // His own mark does not stop him; a mark of a session that is gone
    // stops nobody.
    EXPECT_EQ(erro([] { kv::AlteraPedidoCesta(900, 10, 78); }), QString());
    tdb.exec("delete from usuonline where usuonlineusuparcod = 78");
    EXPECT_EQ(erro([] { kv::AlteraPedidoCesta(900, 10, 77); }), QString());
    EXPECT_EQ(noBanco("select pvusuparcodalterando from pv where pvcod = 900"), "77");
}

TEST_F(AcoesCesta, MapCarriesTheLoadingAndRefusesAStatusChangedMeanwhile)
{
    tdb.exec("update pv set pvcarcod = 4711 where pvcod = 900");
    // The screen read "AA"; another workstation invoices the order first.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 900");
    EXPECT_NE(erro([] { kv::MapeiaPedidoCesta(900, 10, QStringLiteral("AA"), 77); }), QString());
    EXPECT_EQ(status(), "FT");
    EXPECT_TRUE(abertos.isEmpty());

    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA' where pvcod = 900");
    kv::MapeiaPedidoCesta(900, 10, QStringLiteral("AA"), 77);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(abertos[0].toString().endsWith("&P_CAR=4711"));
    EXPECT_EQ(status(), "MP");
    // Mapping again rewrites "MP".
    kv::MapeiaPedidoCesta(900, 10, QStringLiteral("MP"), 77);
    EXPECT_EQ(abertos.size(), 2);
}

TEST_F(AcoesCesta, TheMapMovesNoOrderAnotherWorkstationMovedOrAnotherClerkHasOpen)
{
    // The order reserves 8 of rice; the screen shows it approved. Meanwhile
    // another workstation hands it to the station, refuses or rejects it
    // (its reservation released), or another clerk opens it. The map waits
    // for that workstation, then moves nothing, opens no map and says why.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
             "pviqtdeatecar, pviuvemult) values (10, 900, 1, 501, 13, 4, 4, 4, 2)");
    const QString naoMapeado = QStringLiteral("Pedido não pode ser mapeado!\r\n");
    const QString indisponivel = QStringLiteral("Este pedido não está mais disponível para alteração.\r\n");
    const struct {
        const char *caso, *status;  // what the other workstation leaves ("" keeps "AA")
        QString recusa;
    } casos[] = {
        {"handed to the station", "EP", naoMapeado + indisponivel + "Situação atual: EP."},
        {"refused", "RE", naoMapeado + indisponivel + "Situação atual: RE."},
        {"rejected", "RJ", naoMapeado + indisponivel + "Situação atual: RJ."},
        {"opened by another clerk", "",
         naoMapeado + "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO VENDEDOR!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0, pvusuparcod = null where pvcod = 900;"
                 "select f_tratar_reserva(10)");
        abertos.clear();
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                if (!*c.status) {
                    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 78 where pvcod = 900"));
                    return;
                }
                // Moved as that workstation's own routine left it, its
                // products recounted.
                ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1' where pvcod = 900; select "
                                                          "f_tratar_reserva(10, array(select distinct pviprocod from "
                                                          "pvi where pvipvempparcod = 10 and pvipvcod = 900))")
                               .arg(QLatin1String(c.status)));
            },
            [&] { recusa = erro([] { kv::MapeiaPedidoCesta(900, 10, QStringLiteral("AA"), 77); }); });
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(status(), *c.status ? c.status : "AA");
        EXPECT_EQ(noBanco("select coalesce(pvusuparcod, 0) from pv where pvcod = 900"), "0");
        EXPECT_TRUE(abertos.isEmpty());
        EXPECT_EQ(kv::test::ReservasCesta(tdb), kv::test::ReservasContadasCesta(tdb));
    }
    // Sent while approved, the order reserves in separation what it did.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0 where pvcod = 900; select f_tratar_reserva(10)");
    kv::MapeiaPedidoCesta(900, 10, QStringLiteral("AA"), 77);
    EXPECT_EQ(status(), "MP");
    EXPECT_EQ(kv::test::ReservasCesta(tdb), "501=8,9001=2");
    EXPECT_EQ(kv::test::ReservasCesta(tdb), kv::test::ReservasContadasCesta(tdb));
}

TEST_F(AcoesCesta, MapWithoutTheReportServiceConfiguredSaysSoAndWritesNothing)
{
    for (const char *coluna : {"conf_jasper_ip", "conf_jasper_porta", "conf_jasper_banco"}) {
        SCOPED_TRACE(coluna);
        tdb.exec(QStringLiteral("update conf set conf_jasper_ip = 'relatorios.local', conf_jasper_porta = '8080', "
                                "conf_jasper_banco = 'kelvora'; update conf set %1 = ' '")
                     .arg(QString::fromLatin1(coluna)));
        EXPECT_TRUE(erro([] { kv::MapeiaPedidoCesta(900, 10, QStringLiteral("AA"), 77); })
                        .startsWith("O serviço de relatórios não está configurado"));
        EXPECT_EQ(status(), "AA");
        EXPECT_TRUE(abertos.isEmpty());
    }
    // A database name is a query value, never a piece of the address.
    tdb.exec("update conf set conf_jasper_ip = 'rel', conf_jasper_porta = '80', conf_jasper_banco = 'a&relatorio=x'");
    EXPECT_EQ(kv::EnderecoMapaSeparacaoCesta(10, 7),
              "rel:80/wc_jr/gerar_relatorio?db=a%26relatorio%3Dx&formato=pdf&relatorio=wc_mapa_sep_pv_balcao&P_CAR=7");
}

// The reservation service: records the request's lines, then answers.
struct ServicoReserva {
    std::mutex trava;
    QStringList linhas;
    QByteArray resposta = "ok\r\nreservado\r\nfim\r\n";
    kv::test::ServidorTcp servidor{[this](int fd) {
        QByteArray lido;
        char buf[4096];
        while (!lido.contains("i!\r\n") && servidor.espera(fd, 3000)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            lido.append(buf, n);
        }
        {
            std::lock_guard<std::mutex> g(trava);
            for (const QByteArray &l : lido.split('\n'))
                if (!l.isEmpty())
                    linhas << QString::fromLatin1(l.chopped(l.endsWith('\r') ? 1 : 0));
        }
        if (!resposta.isEmpty())
            kv::test::ServidorTcp::envia(fd, resposta.constData(), resposta.size());
        // Keep the connection open: the client must end it itself (a client
        // that waited for more would wait thirty seconds).
        servidor.espera(fd, 30000);
    }};
};

TEST_F(AcoesCesta, ReservationRequestFollowsTheOrderAndReadsUntilFim)
{
    ServicoReserva servico;
    const QStringList esperadas{
        "pvcabv2", "200", "077", "900", "900", "1234.50",
        // The order's own customer and tax number.
        "50", "12345678000199", "1",
        // Operation 213 sells as "1"; plan 2, collection type 3 as "BK".
        "1", "2", "3", "BK", "PC-77", "obs1", "50", "2026-05-02", "F",
        // One group per basket row, the quantity attended and the row's
        // sale value.
        "pvdet", "9001", "10", "95.50", "0", "pvdet", "9002", "2.5", "80.00", "0", "pvfim", "i!"};
    EXPECT_EQ(kv::LinhasReservaPedidoCesta(900, 10), esperadas);
    kv::EnviaReservaPedidoCesta(kv::LinhasReservaPedidoCesta(900, 10), QStringLiteral("127.0.0.1"),
                                static_cast<quint16>(servico.servidor.porta), 5000);
    ASSERT_TRUE(servico.servidor.aguardaAtendimento(5000));
    std::lock_guard<std::mutex> g(servico.trava);
    EXPECT_EQ(servico.linhas, esperadas);
}

TEST_F(AcoesCesta, ReservationSaleTypeAndCollectionLineFollowTheOrder)
{
    struct Caso {
        int operacao, cobranca;
        const char *tipoVenda, *cobrancaLinha;
    } casos[] = {{213, 1, "1", "DH"}, {223, 2, "5", "CH"}, {300, 3, "0", "BK"}, {213, 4, "1", nullptr}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cobranca);
        tdb.exec(QStringLiteral("update pv set pvopnfcod = %1, pvtccod = %2 where pvcod = 900")
                     .arg(c.operacao)
                     .arg(c.cobranca));
        const QStringList l = kv::LinhasReservaPedidoCesta(900, 10);
        EXPECT_EQ(l.value(9), c.tipoVenda);
        EXPECT_EQ(l.value(11), QString::number(c.cobranca));
        // Without a kind for code 4 the order's customer reference follows
        // the collection type directly.
        EXPECT_EQ(l.value(12), c.cobrancaLinha ? QString::fromLatin1(c.cobrancaLinha) : QStringLiteral("PC-77"));
    }
    EXPECT_THROW(kv::LinhasReservaPedidoCesta(999, 10), Exception);
}

TEST_F(AcoesCesta, ReservationFailuresAreErrorsWithinTheTimeOut)
{
    const QStringList linhas = kv::LinhasReservaPedidoCesta(900, 10);
    QElapsedTimer relogio;
    relogio.start();
    try {
        kv::EnviaReservaPedidoCesta(linhas, QStringLiteral("127.0.0.1"),
                                    static_cast<quint16>(kv::test::ServidorTcp::portaFechada()), 20000);
        ADD_FAILURE() << "a refused connection passed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível conectar ao serviço de reservas")) << e.Message().toStdString();
    }
    // A refusal ends the request at once, not at the time-out.
    EXPECT_LT(relogio.elapsed(), 10000);

    // A service that answers but never ends with "fim".
    ServicoReserva mudo;
    mudo.resposta = "ok\r\nfi";
    relogio.restart();
    try {
        kv::EnviaReservaPedidoCesta(linhas, QStringLiteral("127.0.0.1"), static_cast<quint16>(mudo.servidor.porta),
                                    1000);
        ADD_FAILURE() << "a reply without fim passed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("não respondeu em 1 segundos")) << e.Message().toStdString();
    }
    // The request's own time-out, not the service's thirty seconds.
    EXPECT_LT(relogio.elapsed(), 15000);
    EXPECT_GE(relogio.elapsed(), 900);

    // Without the host in the user's settings the request says so.
    EXPECT_THROW(kv::ServidorReservaBalcao(), Exception);
}

TEST_F(AcoesCesta, ChooserOffersProducedOrdersNoOrderRefersTo)
{
    auto oferecidas = [this](const QString &padrao) {
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(kv::SqlEscolhaProducaoCesta(10));
        q.Params[0].SetAsString(padrao);
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("OP"))->AsString() + ":" + q.FieldByName(QStringLiteral("Cliente"))->AsString()
                     + ":" + q.FieldByName(QStringLiteral("Vendedor"))->AsString();
        return l;
    };
    // 301 is open and 303 is sold by order 900.
    EXPECT_EQ(oferecidas(QStringLiteral("%")), (QStringList{"302:SEMRCA:BETO", "300:AZUL:BETO"}));
    EXPECT_EQ(oferecidas(QStringLiteral("300%")), QStringList{"300:AZUL:BETO"});
    // The typed text is a value, not a piece of the statement.
    EXPECT_EQ(oferecidas(QStringLiteral("%' or '1'='1")), QStringList{});
    // Whatever the status of the order that refers to it; deleting the
    // order clears the reference and offers it again.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 900");
    EXPECT_FALSE(oferecidas(QStringLiteral("303")).contains("303:AZUL:BETO"));
    tdb.exec("update pv set pvcbopcod = null where pvcod = 900");
    EXPECT_EQ(oferecidas(QStringLiteral("303")), QStringList{"303:AZUL:BETO"});
}

TEST_F(AcoesCesta, ImportReadsTheProducedOrderAndItsProposal)
{
    kv::ProducaoCestaImportada d;
    ASSERT_TRUE(kv::LeProducaoCesta(300, 10, d));
    EXPECT_EQ(d.cbpropcod, 40);
    EXPECT_EQ(d.cliparcod, 50);
    EXPECT_EQ(d.plano, 2);
    EXPECT_EQ(d.cobranca, 3);
    EXPECT_EQ(d.produto, 9001);
    EXPECT_EQ(d.embalagem, 11);
    EXPECT_EQ(d.produzida, Decimal(12));
    EXPECT_EQ(d.vltab, Decimal(100));
    EXPECT_EQ(d.vlven, Decimal(90));
    EXPECT_EQ(d.percDesc, Decimal(10));
    // 40 in stock less 2 reserved, 1 blocked and 1 divergent.
    EXPECT_EQ(d.estoqueDisponivel, Decimal(36));
    EXPECT_EQ(d.appsigla, "CB");
    EXPECT_EQ(d.uvedes, "CAIXA");
    EXPECT_EQ(d.custoReal, Decimal(70));
    EXPECT_EQ(d.obsPedido, "OBS PEDIDO");
    EXPECT_EQ(d.obsSeparacao, "OBS MAPA");
    EXPECT_EQ(d.obsNota, "OBS NOTA");
    EXPECT_EQ(kv::RcaPrincipalCliente(d.cliparcod), 77);

    // Open, another company's, or missing: nothing to import.
    kv::ProducaoCestaImportada nada;
    EXPECT_FALSE(kv::LeProducaoCesta(301, 10, nada));
    EXPECT_FALSE(kv::LeProducaoCesta(300, 11, nada));
    EXPECT_FALSE(kv::LeProducaoCesta(999, 10, nada));

    ASSERT_TRUE(kv::LeProducaoCesta(302, 10, d));
    try {
        kv::RcaPrincipalCliente(d.cliparcod);
        ADD_FAILURE() << "a customer without main representative passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "RCA principal não informado no cadastro do cliente.");
    }
}

TEST_F(AcoesCesta, InformationStatementsRunForTheCustomer)
{
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi, nfvl) values "
             "(1, 10, 50, 11, '1', 'IM', 213, '2026-04-01', 50), (2, 10, 50, 12, '1', 'IM', 213, '2026-04-02', 70)");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfiuveun) values (2, 501, 13, 0, 0, 'PC'), "
             "(2, 9001, 11, 2, 70, 'CX')");
    TQuery nf;
    nf.SetDatabase(&db);
    nf.SQL.SetText(kv::SqlHistoricoComprasCesta());
    nf.Params[0].SetAsInteger(50);
    nf.Open();
    ASSERT_EQ(nf.RecordCount(), 2);
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nfnum"))->AsInteger(), 12);
    TQuery itens;
    itens.SetDatabase(&db);
    itens.SQL.SetText(kv::SqlItensNotaCesta());
    itens.Params[0].SetAsInteger(50);
    itens.Params[1].SetAsInteger(12);
    itens.Params[2].SetAsString(QStringLiteral("1"));
    itens.Params[3].SetAsInteger(10);
    itens.Open();
    // A line of no quantity has no unit value instead of failing the list.
    ASSERT_EQ(itens.RecordCount(), 2);
    EXPECT_EQ(noBanco("select count(*) from nfi where nfinfnum = 12"), "2");
}

} // namespace
