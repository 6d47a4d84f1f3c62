// A write to an order outside its save, only while the stored order is what
// the screen loaded: the statuses that refuse it, who the refusal names, the
// order held by another user, nothing written on a refusal or a failure, and
// a second workstation moving the order while the write waits for its row.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace {

struct PedidoCarregadoTeste : ::testing::Test, kv::test::BancoPedidoVenda {
    // The write of the test: the order's freight.
    static void escreveFrete(int pedido)
    {
        ExecutaSQL(QStringLiteral("update pv set pvvlfrete = 9 where pvcod = :0 and pvempparcod = 10"), pedido);
    }
    // The refusal raised by the write, or "" when it went through.
    static QString altera(const kv::PedidoCarregado &p)
    {
        try {
            kv::AlteraPedidoCarregado(p, [&] { escreveFrete(p.pedido); });
            return QString();
        } catch (const kv::EPedidoIndisponivel &e) {
            return e.message();
        }
    }
};

TEST_F(PedidoCarregadoTeste, TheStoredOrderMustStillBeInTheLoadedStatusAndNotClosed)
{
    const QString indisponivel = QStringLiteral("Este pedido não está mais disponível para alteração.\r\n");
    const struct {
        const char *carregado, *gravado, *recusa;
    } casos[] = {
        {"AA", "AA", ""},
        {"MP", "MP", ""},
        {"AB", "AB", ""},
        {"AA", "MP", "Situação atual: MP."},
        {"AA", "FT", "Situação atual: FT."},
        {"AA", "EX", "Situação atual: EX."},
        {"MP", "EP", "Situação atual: EP."},
        {"AA", "CX", "Situação atual: CX."},
        {"MP", "AA", "Situação atual: AA."},
        // A closed order is refused even by a screen that loaded it so.
        {"FT", "FT", "Situação atual: FT."},
        {"EP", "EP", "Situação atual: EP."},
    };
    int codigo = 600;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.carregado) + " -> " + c.gravado);
        gravaPedido(++codigo, c.gravado, "APROVADO", 101);
        const QString recusa = altera({10, codigo, QString::fromLatin1(c.carregado), 101});
        const bool aceito = *c.recusa == '\0';
        EXPECT_EQ(recusa, aceito ? QString() : indisponivel + QString::fromUtf8(c.recusa));
        EXPECT_EQ(pedido(codigo, "pvvlfrete::int, pvsta"),
                  QStringLiteral("%1|%2").arg(aceito ? 9 : 0).arg(QLatin1String(c.gravado)));
    }
    // An order that is not there.
    EXPECT_EQ(altera({10, 699, QStringLiteral("AA"), 101}), indisponivel.trimmed());
    // Another company's order of the same number is not this one.
    EXPECT_EQ(altera({11, 601, QStringLiteral("AA"), 101}), indisponivel.trimmed());
}

TEST_F(PedidoCarregadoTeste, TheRefusalNamesWhoPutTheOrderInItsStatusWhereTheDataSays)
{
    const struct {
        const char *caso, *preparo, *situacao;
    } casos[] = {
        // The status history names the invoicing user.
        {"history", KV_CARGA_STATUS "update pv set pvsta = 'FT', pvaltusuparcod = 101 where pvcod = 610; "
                    "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi) values "
                    "(10, 610, 102, 'AA', '2025-03-10 08:00'), (10, 610, 102, 'FT', '2025-03-12 10:15')",
         "Situação atual: FT, alterada por BETO OPERADOR em 12/03/2025 10:15."},
        // Without history, the order's last change by someone else.
        {"last change", KV_CARGA_STATUS "update pv set pvsta = 'EX', pvaltusuparcod = 102, pvalthorario = '2025-03-11 17:05' "
                        "where pvcod = 610",
         "Situação atual: EX, alterada por BETO OPERADOR em 11/03/2025 17:05."},
        // The writer's own last change says nothing of who moved it.
        {"own change", KV_CARGA_STATUS "update pv set pvsta = 'EP', pvaltusuparcod = 101, pvalthorario = now() where pvcod = 610",
         "Situação atual: EP."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pvs; delete from pv");
        gravaPedido(610, "AA", "APROVADO", 101);
        tdb.exec(c.preparo);
        EXPECT_EQ(altera({10, 610, QStringLiteral("AA"), 101}),
                  QStringLiteral("Este pedido não está mais disponível para alteração.\r\n") + QString::fromUtf8(c.situacao));
    }
}

TEST_F(PedidoCarregadoTeste, AnotherUsersLiveHoldRefusesTheWriterWhenHeIsNamed)
{
    gravaPedido(620, "AA", "APROVADO", 101);
    tdb.exec("update pv set pvusuparcodalterando = 102 where pvcod = 620");
    EXPECT_EQ(altera({10, 620, QStringLiteral("AA"), 101}),
              "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO OPERADOR!");
    EXPECT_EQ(kv::TitularPedidoEmUso(10, 620, 101), "BETO OPERADOR");
    // The holder himself, a routine that names no user, and a hold left by
    // a session that is gone all write.
    EXPECT_EQ(altera({10, 620, QStringLiteral("AA"), 102}), "");
    EXPECT_EQ(altera({10, 620, QStringLiteral("AA"), 0}), "");
    tdb.exec("delete from usuonline where usuonlineusuparcod = 102");
    EXPECT_EQ(altera({10, 620, QStringLiteral("AA"), 101}), "");
    EXPECT_EQ(kv::TitularPedidoEmUso(10, 620, 101), "");
}

TEST_F(PedidoCarregadoTeste, AFailureOfTheWriteRollsItBackWhole)
{
    gravaPedido(630, "AA", "APROVADO", 101);
    EXPECT_THROW(kv::AlteraPedidoCarregado({10, 630, QStringLiteral("AA"), 101},
                                           [] {
                                               escreveFrete(630);
                                               ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'XXX' where pvcod = 630"));
                                           }),
                 kv::BaseException);
    EXPECT_EQ(pedido(630, "pvvlfrete::int, pvsta"), "0|AA");
}

TEST_F(PedidoCarregadoTeste, AWriteWaitingForAnInvoicingOfTheOrderFindsItInvoiced)
{
    // Workstation B moves the order and has not committed; this one's write
    // waits for the row and is then judged on what B left. A change of B
    // that keeps the status lets it through.
    const struct {
        const char *outra, *recusa;
    } casos[] = {
        {KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 640", "Este pedido não está mais disponível para alteração."},
        {"update pv set pvobscx = 'CONFERIDO' where pvcod = 640", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.outra);
        tdb.exec("delete from pv");
        gravaPedido(640, "AA", "APROVADO", 101);
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db, [&] { ExecutaSQL(QString::fromLatin1(c.outra)); },
            [&] { recusa = altera({10, 640, QStringLiteral("AA"), 101}).section(QStringLiteral("\r\n"), 0, 0); });
        EXPECT_EQ(recusa, QString::fromUtf8(c.recusa));
        EXPECT_EQ(pedido(640, "pvvlfrete::int"), *c.recusa ? "0" : "9");
    }
}

} // namespace
