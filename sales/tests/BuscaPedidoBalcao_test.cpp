// The counter's order search without its dialog: which counter orders each
// filter keeps, the typed search on the customer's name, and the
// representative who sees only his own orders.

#include "core/FormBusca.h"
#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BuscaBalcao : ::testing::Test, kv::test::BancoPedidoVenda {
    BuscaBalcao()
    {
        // 203 has a total of 0 and 206 is not a counter order: never
        // listed. 202 has no operation, 204 (kind 'C') two invoices, 205 is
        // Maria's.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parsit) values (8, 'MARIA VENDEDORA', 'MARIA', 'A'),
  (53, 'D''AVILA ATACADO', 'DAVILA', 'A');
insert into rca (rcaparcod) values (8);
insert into cli (cliparcod, clircaparcod, climuncodent) values (53, 7, 1);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (2, 'VENDA CONTABIL', 'C', 'NF', 'S', 'A', 'VE', 1);
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvvltotal, pvbloq,
                pvcadhorario) values
  (10, 201, 'AA', 'BL', 50, 7, 1, 10, 'N', now()),
  (10, 202, 'AP', 'BL', 51, 7, null, 20, 'N', now()),
  (10, 203, 'AA', 'BL', 50, 7, 1, 0, 'N', now()),
  (10, 204, 'MT', 'BR', 52, 7, 2, 30, 'N', now()),
  (10, 205, 'FT', 'BL', 50, 8, 1, 40, 'N', now()),
  (10, 206, 'AA', 'TL', 50, 7, 1, 50, 'N', now()),
  (10, 207, 'AA', 'BL', 53, 7, 1, 60, 'N', now());
insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfpvcod) values
  (1, 10, 501, '1', 52, 204), (2, 10, 502, '1', 52, 204);
)");
    }
    // Counter orders over the last seven days. Every order is stamped now(), so the date window
    // never removes any.
    static kv::FiltroBuscaPedido filtro(QStringList status, QStringList operacoes)
    {
        kv::FiltroBuscaPedido f;
        f.balcao = true;
        f.status = std::move(status);
        f.operacoes = std::move(operacoes);
        f.de = QDate::currentDate().addDays(-7);
        f.ate = QDate::currentDate();
        return f;
    }
    // The orders listed, in the list's order; with a column, the typed text
    // searched in it as the dialog searches it (the list then in code
    // order: the column orders it, and equal names in any order).
    QString lista(const kv::FiltroBuscaPedido &f, const char *coluna = nullptr, const QString &digitado = {}) const
    {
        TQuery q;
        // The method is const but the query needs a non-const database.
        q.SetDatabase(const_cast<TDatabase *>(&db));
        QString sql = kv::SqlBuscaPedidos(f);
        if (coluna)
            sql = kv::ReconstroiBusca(sql, QString::fromLatin1(coluna), kv::ReconstrucaoBusca::DigitacaoL2L4, false);
        q.SQL.SetText(sql);
        // Without a column the pattern "%" matches every row, so only the filter decides.
        kv::LigaPadrao(q, coluna ? kv::PadraoBusca(digitado, true, QString::fromLatin1(coluna)) : QStringLiteral("%"));
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("pvcod"))->AsString();
        // Sorted because the column's own ordering leaves equal values in any order.
        if (coluna)
            codigos.sort();
        return codigos.join(u',');
    }
};

const QStringList Todos{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT"),
                        QStringLiteral("FT")};
const QStringList Tipos{QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")};

TEST_F(BuscaBalcao, WhatEachFilterKeeps)
{
    // Without AP and FT, 202 and 205 drop out. Without kind C, 204 drops out too, so 207 and 201
    // remain, highest code first.
    const QStringList padrao{QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT")};
    const QStringList padraoTipos{QStringLiteral("G"), QStringLiteral("GC")};
    kv::FiltroBuscaPedido cliente = filtro(Todos, Tipos);
    cliente.cliente = QStringLiteral("50");
    kv::FiltroBuscaPedido vendedor = filtro(Todos, Tipos);
    // Limited to representative 8, only Maria's 205 remains.
    vendedor.somenteVendedor = 8;
    const struct {
        const char *caso;
        kv::FiltroBuscaPedido filtro;
        const char *pedidos;
    } casos[] = {
        {"the dialog's defaults", filtro(padrao, padraoTipos), "207,201"},
        {"no status ticked", filtro({}, Tipos), ""},
        {"every status, every kind", filtro(Todos, Tipos), "207,205,204,202,201"},
        {"kind C only: the order without operation too", filtro(Todos, {QStringLiteral("C")}), "204,202"},
        {"one customer", cliente, "205,201"},
        {"a representative limited to his own", vendedor, "205"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(lista(c.filtro), c.pedidos);
    }
}

TEST_F(BuscaBalcao, TypedWordsSearchTheCustomerNameInTheirOrderAndAQuoteIsJustSearchedFor)
{
    const struct {
        const char *digitado, *pedidos;
    } casos[] = {{"mer az", "201,205"}, {"AZ MER", ""}, {"D'AV", "207"}, {"'", "207"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // The typed text is upper-cased before the pattern is built from it.
        EXPECT_EQ(lista(filtro(Todos, Tipos), "cliente", QString::fromUtf8(c.digitado).toUpper()), c.pedidos);
    }
}

TEST_F(BuscaBalcao, ARepresentativeSeesOnlyHisOwnOrdersWhenTheCompanyHidesTheOthers)
{
    // Login maria is linked to party 8, which is a representative; ana's party 101 is given no
    // representative row here.
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (108, 'maria', 8), (101, 'ana', 101)");
    const QString login = LoginUsuario;
    const struct {
        const char *oculta, *login;
        int vendedor;
    } casos[] = {{"N", "maria", 8}, {"S", "maria", 0}, {"N", "ana", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.oculta) + " " + c.login);
        tdb.exec(QStringLiteral("update conf set confvenvispedoutven = '%1'").arg(QLatin1String(c.oculta)));
        LoginUsuario = QString::fromLatin1(c.login);
        EXPECT_EQ(kv::VendedorRestritoBuscaBalcao(), c.vendedor);
    }
    // Restores the session login changed by the loop.
    LoginUsuario = login;
}

} // namespace
