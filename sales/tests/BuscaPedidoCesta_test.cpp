// The searches of the basket order: the order list by its status boxes and
// fields with a seller-user kept to his own orders, the re-targeting at the
// customer's name and at the served value's sub-select, typed quotes and
// percent signs searched as themselves, the status column that takes no
// typing, and the product list priced by the order's terms.

#include "core/FormBusca.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/baskets/BuscaPedidoCesta.h"
#include "sales/baskets/TFormPVCBBusca.h"
#include "sales/baskets/TFormPVCBBuscaPro.h"
#include "sales/tests/ApoioPedidoCesta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BuscaPedidoCesta : ::testing::Test, kv::test::BancoPedidoCesta {
    BuscaPedidoCesta()
    {
        tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (52, 'O''BRIEN 100%', 'OB', 'A'), "
                 "(53, 'JOSE 100 X', 'JX', 'A');"
                 "insert into cli (cliparcod, clircaparcod, climuncodent, cliloccod) values (52, 78, 1, 1), (53, 78, 1, 1);"
                 "insert into pv (pvcod, pvempparcod, pvsta, pvcanal, pvrcaparcod, pvcliparcod, pvtccod, pvplpgcod, "
                 "pvvltotal) values "
                 "(120, 10, 'AA', 'BR', 77, 50, 3, 2, 10), (121, 10, 'AA', 'BR', 78, 51, 3, 2, 20), "
                 "(122, 10, 'FT', 'BR', 77, 52, 3, 2, 30), (123, 10, 'MP', 'BL', 78, 53, 3, 2, 40), "
                 "(124, 10, 'AA', 'TL', 77, 50, 3, 2, 50), (125, 10, 'AP', 'BR', 77, 50, 3, 2, 60)");
    }
    static QString coluna(TQuery &q, const char *campo)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QString::fromLatin1(campo))->AsString();
        return l.join(',');
    }
    QString lista(const kv::FiltroBuscaPedidoCesta &f, int restrito = 0, const char *campo = nullptr,
                  const QString &texto = QStringLiteral(""))
    {
        TQuery q;
        q.SetDatabase(vuzov);
        QString sql = kv::SqlBuscaPedidoCesta(f, restrito);
        if (campo)
            sql = kv::AlteraSQLGrade(sql, QString::fromLatin1(campo), false);
        q.SQL.SetText(sql);
        kv::LigaBuscaPedidoCesta(q, f, restrito);
        kv::LigaPadrao(q, kv::PadraoBusca(texto, campo != nullptr, QString::fromLatin1(campo ? campo : "pvcod")));
        q.Open();
        return coluna(q, "pvcod");
    }
};

TEST_F(BuscaPedidoCesta, StatusBoxesFieldsAndChannels)
{
    kv::FiltroBuscaPedidoCesta f;
    // Sale, separating and at the cash desk at start; channel TL is not a basket order's.
    EXPECT_EQ(lista(f), "123,121,120");
    const struct {
        const char *nome;
        std::function<void(kv::FiltroBuscaPedidoCesta &)> muda;
        const char *pedidos;
    } casos[] = {
        {"invoiced too", [](auto &f) { f.faturado = true; }, "123,122,121,120"},
        {"budgets only", [](auto &f) { f = {false, true, false, false, false}; }, "125"},
        {"no box", [](auto &f) { f = {false, false, false, false, false}; }, ""},
        {"customer", [](auto &f) { f.cliente = 51; }, "121"},
        {"seller", [](auto &f) { f.vendedor = 78; }, "123,121"},
    };
    for (const auto &c : casos) {
        kv::FiltroBuscaPedidoCesta g;
        c.muda(g);
        EXPECT_EQ(lista(g), c.pedidos) << c.nome;
    }
}

// An order invoiced twice (an invoice cancelled and issued again) is one
// order: listed once, and found by either invoice's number; an invoice of
// another company with the same order number finds nothing here.
TEST_F(BuscaPedidoCesta, AnOrderWithTwoInvoicesIsListedOnce)
{
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcod) values "
             "(1, 10, 52, 9001, '1', 'EX', 122), (2, 10, 52, 9002, '1', 'FT', 122), (3, 20, 52, 9003, '1', 'FT', 122)");
    kv::FiltroBuscaPedidoCesta f;
    f.faturado = true;
    EXPECT_EQ(lista(f), "123,122,121,120");
    for (const int nota : {9001, 9002}) {
        f.nota = nota;
        EXPECT_EQ(lista(f), "122") << nota;
    }
    f.nota = 9003;
    EXPECT_EQ(lista(f), "");
}

TEST_F(BuscaPedidoCesta, ASellerUserSeesOnlyHisOwnOrders)
{
    EXPECT_EQ(kv::VendedorRestritoBuscaPedidoCesta(77), 0);
    tdb.exec("update conf set confvenvispedoutven = 'N'");
    EXPECT_EQ(kv::VendedorRestritoBuscaPedidoCesta(77), 77);
    EXPECT_EQ(kv::VendedorRestritoBuscaPedidoCesta(50), 0);
    kv::FiltroBuscaPedidoCesta f;
    EXPECT_EQ(lista(f, 77), "120");
    f.vendedor = 78;
    EXPECT_EQ(lista(f, 77), "");
}

TEST_F(BuscaPedidoCesta, RetargetedAtTheCustomerAndAtTheServedValue)
{
    const QString sql = kv::SqlBuscaPedidoCesta({}, 0);
    const QString cliente = kv::AlteraSQLGrade(sql, QStringLiteral("cliente"), false);
    EXPECT_TRUE(cliente.contains(QStringLiteral("UPPER(cast(PAR2.PARDES as varchar(254))) LIKE :0"))) << cliente.toStdString();
    // The former first key goes, its DESC stays with the new one.
    EXPECT_TRUE(cliente.endsWith(QStringLiteral("ORDER BY PAR2.PARDES DESC"))) << cliente.toStdString();
    const QString atendido = kv::AlteraSQLGrade(sql, QStringLiteral("pvvltotalate"), false);
    EXPECT_TRUE(atendido.contains(QStringLiteral("UPPER(cast((SELECT SUM(PVIQTDEATECAR*PVIVLVEN) FROM PVI WHERE "
                                                 "PVIPVEMPPARCOD=PVEMPPARCOD AND PVIPVCOD=PVCOD) as varchar(254))) LIKE :0")))
        << atendido.toStdString();

    kv::FiltroBuscaPedidoCesta todos;
    todos.faturado = true;
    // J and O typed in "Cliente": the names holding JO, by name descending.
    EXPECT_EQ(lista(todos, 0, "cliente", QStringLiteral("JO")), "123,121");
    // A quote and a percent sign are searched as themselves.
    EXPECT_EQ(lista(todos, 0, "cliente", QStringLiteral("O'B")), "122");
    EXPECT_EQ(lista(todos, 0, "cliente", QStringLiteral("100%")), "122");
    EXPECT_EQ(lista(todos, 0, "cliente", QStringLiteral("100")), "122,123");
}

TEST_F(BuscaPedidoCesta, TheDialogListsTypesAndLeavesTheStatusColumnAlone)
{
    TFormPVCBBusca busca;
    busca.FormShow(&busca);
    EXPECT_EQ(coluna(busca.QueryLoc, "pvcod"), "123,121,120");
    busca.cbFaturado->SetChecked(true);
    EXPECT_EQ(coluna(busca.QueryLoc, "pvcod"), "123,122,121,120");
    // "Número": 1, 2 typed find the orders starting with 12.
    busca.DBGridB->SetSelectedIndex(0);
    busca.DBGridBColEnter(busca.DBGridB);
    for (QChar k : {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('2')}) {
        QChar tecla = k;
        busca.DBGridBKeyPress(&busca, tecla);
    }
    EXPECT_EQ(coluna(busca.QueryLoc, "pvcod"), "122");
    const QString antes = busca.QueryLoc.SQL.Text();
    busca.DBGridB->SetSelectedIndex(8);
    busca.DBGridBColEnter(busca.DBGridB);
    QChar tecla = QLatin1Char('V');
    busca.DBGridBKeyPress(&busca, tecla);
    EXPECT_EQ(busca.QueryLoc.SQL.Text(), antes);
    EXPECT_EQ(coluna(busca.QueryLoc, "pvcod"), "122");
    // Customer column: the statement is re-targeted before filtering.
    busca.SetTextoBusca(QString());
    busca.DBGridB->SetSelectedIndex(3);
    busca.DBGridBColEnter(busca.DBGridB);
    for (QChar k : {QLatin1Char('J'), QLatin1Char('O')}) {
        QChar t = k;
        busca.DBGridBKeyPress(&busca, t);
    }
    EXPECT_EQ(coluna(busca.QueryLoc, "pvcod"), "123,121");
    busca.QueryLoc.First();
    busca.DBGridBDblClick(&busca);
    EXPECT_TRUE(busca.Escolhido);
    EXPECT_EQ(busca.pvcod(), 123);
}

TEST_F(BuscaPedidoCesta, ProductsPricedByTheOrdersTermsAndTheSellersList)
{
    TFormPVCBBuscaPro busca;
    busca.Termos = {77, 50, 2, 3, {}};
    busca.FormShow(&busca);
    EXPECT_EQ(coluna(busca.QueryLoc, "procod"), "501,600,9001,502,503");
    busca.QueryLoc.Locate(QStringLiteral("procod"), 9001);
    EXPECT_EQ(busca.QueryLoc.FieldByName(QStringLiteral("vlven"))->AsDecimal(), kv::Decimal(100));
    EXPECT_EQ(busca.QueryLoc.FieldByName(QStringLiteral("estdisp"))->AsInteger(), 50);
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (77, 9001)");
    busca.Termos.clausulaRCA = kv::ClausulaProdutosRCACesta(77);
    busca.Pesquisar();
    EXPECT_EQ(coluna(busca.QueryLoc, "procod"), "9001");
    busca.DBGridBDblClick(&busca);
    EXPECT_TRUE(busca.Escolhido);
    EXPECT_EQ(busca.uvecod(), 4);
    EXPECT_EQ(busca.uvedes(), "CAIXA");
}

TEST_F(BuscaPedidoCesta, ALoadingThatDoesNotExistFindsNoDriver)
{
    tdb.exec("insert into car (carcod, carempparcod, carmotparcod) values (7, 10, 78)");
    EXPECT_EQ(RetornaValor(kv::SqlCarregamentoBuscaPedidoCesta(true), 7).toList().value(0).toString(), "BETO VENDEDOR");
    EXPECT_FALSE(ExisteRegistro(kv::SqlCarregamentoBuscaPedidoCesta(true), 999));
}

} // namespace
