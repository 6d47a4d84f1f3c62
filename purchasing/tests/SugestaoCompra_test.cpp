// The purchase suggestion list of an order's supplier on a small fixture of
// products, stock, an open order and sales of the current and the three
// previous months: the ideal, suggested and excess quantities in product
// and supplier packagings, the month buckets, the filters and orders (typed
// text bound, the empty order with "Decrescente"), the products already in
// the order, and the products out of line never listed.

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/orders/SugestaoCompra.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Alimentos (20) delivers rice (1, principal, 6 per packaging), beans (2,
// principal, 10 per packaging), corn (4, principal, out of line) and oats
// (5, alternative, 4 per packaging). Rice: 12 in stock, no minimum, one
// supplier packaging on an open order, 180 sold today (2 a day over the 90
// days of the turnover). Beans: 200 in stock, sold in each of the three
// previous months and today. An invoice deleted and a customer return of
// rice count for nothing. The server's clock stands at today's noon, as the
// stock view's turnover runs on the server's date.
struct ListaSugestao : ::testing::Test, kv::test::BancoPedidoCompra {
    TQuery q;

    ListaSugestao()
    {
        kv::test::FixaRelogio(tdb, tdb.scalar("select to_char(current_date, 'YYYY-MM-DD') || ' 12:00:00-03'"));
        tdb.exec(R"(
update fpe set fpetipo = 'P';
insert into pro (procod, prodes, proref, promarcascod, proncm) values
  (4, 'MILHO', 'MLH', 1, '10059010'), (5, 'AVEIA', 'AVE', 1, '11041200');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr, uvedispven) values
  (41, 4, 'P', 'SACO 1KG', 'SC', 1, 'S', 'S'), (51, 5, 'P', 'PACOTE 500G', 'PC', 1, 'S', 'S');
insert into est (estprocod, estempparcod, estforalinha) values (4, 10, 'S'), (5, 10, 'N');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn, fpetipo) values
  (10, 4, 20, 1, 'A-4', 'P'), (10, 5, 20, 4, 'A-5', 'A');
select teste_estoque(estempparcod, estprocod, 'estqtde', 12) from est where estprocod = 1 and estempparcod = 10;
select teste_estoque(estempparcod, estprocod, 'estqtde', 200) from est where estprocod = 2 and estempparcod = 10;
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcvltotal, pcdtprog) values
  (900, 10, 'AA', 20, 1, 60, current_date + 10), (901, 10, 'EX', 20, 1, 600, current_date + 10);
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciqtde, pciuvemult, pcivl) values
  (10, 900, 1, 11, 1, 6, 60), (10, 901, 1, 11, 10, 6, 60);
select f_tratar_estoquecompra(10);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (1, 10, 30, 1, '1', 'SA', 40, current_date + time '09:00'),
  (2, 10, 30, 2, '1', 'SA', 40, date_trunc('month', current_date) - interval '1 month' + interval '14 days'),
  (3, 10, 30, 3, '1', 'SA', 40, date_trunc('month', current_date) - interval '2 month' + interval '14 days'),
  (4, 10, 30, 4, '1', 'SA', 40, date_trunc('month', current_date) - interval '3 month' + interval '14 days'),
  (5, 10, 30, 5, '1', 'EX', 40, current_date + time '09:00'),
  (6, 10, 30, 6, '1', 'SA', 3, current_date + time '09:00'),
  (7, 10, 30, 7, '1', 'SA', 40, date_trunc('month', current_date) - interval '4 month' + interval '14 days');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values
  (1, 1, 11, 30, 6), (1, 2, 21, 5, 1), (2, 2, 21, 30, 1), (3, 2, 21, 20, 1), (4, 2, 21, 10, 1),
  (5, 1, 11, 999, 1), (6, 1, 11, 999, 1), (7, 2, 21, 777, 1);
)");
    }
    void abre(const kv::FiltroSugestao &f)
    {
        const kv::ConsultaSugestao c = kv::SQLSugestaoCompra(f);
        q.Close();
        q.SetDatabase(vuzov);
        kv::AbreComValores(q, c.sql, c.valores);
    }
    static kv::FiltroSugestao filtro()
    {
        kv::FiltroSugestao f;
        f.empresa = 10;
        f.fornecedor = 20;
        return f;
    }
    // The products listed, in the list's order; a product already in the
    // order with a '*'.
    QString produtos()
    {
        QStringList s;
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(QStringLiteral("est_pro_cod"))->AsString()
                     + (q.FieldByName(QStringLiteral("presente"))->AsString() == QLatin1String("S") ? QStringLiteral("*")
                                                                                                     : QString());
        return s.join(u' ');
    }
    QString figuras(int produto, std::initializer_list<const char *> colunas)
    {
        EXPECT_TRUE(q.Locate(QStringLiteral("est_pro_cod"), produto));
        QStringList s;
        for (const char *c : colunas)
            s << q.FieldByName(QString::fromLatin1(c))->AsDecimal().round(4, kv::Rounding::HalfEven).format(u"0.####");
        return s.join(u' ');
    }
};

TEST_F(ListaSugestao, IdealSuggestionAndExcessInProductAndSupplierPackagings)
{
    const char *const unidades[] = {"est_qtdisp", "est_qtcompra", "est_girodia", "est_qtmin", "qtideal", "qtsug",
                                    "qtexesso"};
    const char *const fornecedor[] = {"for_est_qtdisp", "for_est_qtcompra", "for_est_qtmin", "for_qtideal",
                                      "for_qtsug", "for_qtexesso"};
    const struct {
        const char *estoque, *minimo, *unidades, *fornecedor;
    } casos[] = {
        // Minimum 10 days × 2 = 20; ideal 20 + 5 days × 2 = 30.
        {"12", "0", "12 6 2 20 30 12 0", "2 1 3 5 2 0"},
        {"40", "0", "40 6 2 20 30 0 16", "6,6667 1 3 5 0 2,6667"},
        // A minimum of its own takes the lead time's place.
        {"0", "50", "0 6 2 50 60 54 0", "0 1 8 10 9 0"},
    };
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("update est set estqtdemin = %2 where estprocod = 1; select teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est where estprocod = 1")
                     .arg(QString::fromLatin1(c.estoque), QString::fromLatin1(c.minimo)));
        abre(filtro());
        QStringList u, f;
        for (const char *col : unidades)
            u << figuras(1, {col});
        for (const char *col : fornecedor)
            f << figuras(1, {col});
        EXPECT_EQ(u.join(u' '), QString::fromLatin1(c.unidades)) << c.estoque;
        EXPECT_EQ(f.join(u' '), QString::fromLatin1(c.fornecedor)) << c.estoque;
    }
    // Values per supplier packaging, quantities over it.
    tdb.exec("update est set estvlnfultentr = 2.5, estcustocompra = 2.75 where estprocod = 1");
    abre(filtro());
    EXPECT_EQ(figuras(1, {"for_est_vlultentr", "for_est_custocompra", "for_qtatual", "for_est_girodia"}),
              "15 16,5 30 0,3333");
    EXPECT_EQ(q.FieldByName(QStringLiteral("est_uve_des"))->AsString(), "6 X FARDO 6X5KG");
    EXPECT_EQ(q.FieldByName(QStringLiteral("fpecodproforn"))->AsString(), "A-1");
}

TEST_F(ListaSugestao, SalesOfTheCurrentAndTheThreePreviousMonthsOnly)
{
    abre(filtro());
    // Rice: 30 bales of 6 today; the deleted invoice and the return count
    // for nothing.
    EXPECT_EQ(figuras(1, {"qtant3", "qtant2", "qtant1", "qtatual"}), "0 0 0 180");
    // Beans: the month four back is outside.
    EXPECT_EQ(figuras(2, {"qtant3", "qtant2", "qtant1", "qtatual"}), "10 20 30 5");
    EXPECT_EQ(figuras(2, {"for_qtant3", "for_qtant2", "for_qtant1", "for_qtatual"}), "1 2 3 0,5");
    EXPECT_EQ(q.FieldByName(QStringLiteral("des_mes_atual"))->AsString(),
              tdb.scalar("select to_char(current_date, 'TMMon')"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("des_mes_ant3"))->AsString(),
              tdb.scalar("select to_char(current_date - interval '3 month', 'TMMon')"));
}

TEST_F(ListaSugestao, FiltersOrdersAndTheProductsAlreadyInTheOrder)
{
    using T = kv::TipoFornecedorSugestao;
    using O = kv::OrdemSugestao;
    using C = kv::CondicaoSugestao;
    const struct {
        const char *caso;
        std::function<void(kv::FiltroSugestao &)> altera;
        const char *lista;
    } casos[] = {
        // Turnover, greatest first (oats have none: first, as nulls are).
        {"default", [](kv::FiltroSugestao &) {}, "5 1* 2"},
        {"principal by code", [](kv::FiltroSugestao &f) { f.tipoFornecedor = T::Principal; f.ordem = O::Codigo;
                                                         f.decrescente = false; }, "1* 2"},
        {"alternative", [](kv::FiltroSugestao &f) { f.tipoFornecedor = T::Alternativo; }, "5"},
        {"by description", [](kv::FiltroSugestao &f) { f.ordem = O::Descricao; f.decrescente = false; },
         "1* 5 2"},
        {"with suggestion", [](kv::FiltroSugestao &f) { f.condicao = C::ComSugestao; }, "1*"},
        {"in excess", [](kv::FiltroSugestao &f) { f.condicao = C::ComExcesso; }, "2"},
        {"search", [](kv::FiltroSugestao &f) { f.busca = QStringLiteral("RROZ"); }, "1*"},
        {"search by packaging", [](kv::FiltroSugestao &f) { f.busca = QStringLiteral("500G"); }, "5"},
        {"search by code", [](kv::FiltroSugestao &f) { f.busca = QStringLiteral("2"); }, "2"},
        {"search text is data", [](kv::FiltroSugestao &f) { f.busca = QStringLiteral("' or ''='%"); }, ""},
        {"product", [](kv::FiltroSugestao &f) { f.produto = 2; }, "2"},
        {"other supplier", [](kv::FiltroSugestao &f) { f.fornecedor = 21; f.produtosPedido = QStringLiteral("0"); },
         "3"},
    };
    for (const auto &c : casos) {
        kv::FiltroSugestao f = filtro();
        f.produtosPedido = QStringLiteral("0, 1");
        c.altera(f);
        abre(f);
        EXPECT_EQ(produtos(), QString::fromLatin1(c.lista)) << c.caso;
    }
    // The empty order with "Decrescente" ticked orders nothing and runs.
    kv::FiltroSugestao f = filtro();
    f.ordem = O::Nenhuma;
    f.decrescente = true;
    EXPECT_FALSE(kv::SQLSugestaoCompra(f).sql.contains(QStringLiteral("desc")));
    abre(f);
    QStringList lista = produtos().split(u' ');
    lista.sort();
    EXPECT_EQ(lista.join(u' '), "1 2 5");
}

} // namespace
